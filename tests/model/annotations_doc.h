// A real document's main and table streams as memory streams, with its FIB,
// for the tests of the tables the walk reads at its start.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/fib.h"
#include "storage/cfb.h"
#include "storage/support.h"

namespace oztest {

class TestDoc {
public:
    // Loads tests/fixtures/<name>; ok() tells whether it worked.
    explicit TestDoc(const std::string& name) {
        std::string path = std::string(OZ_FIXTURES_DIR) + "/" + name;
        Cfb* fs = nullptr;
        if (cfb_open_vfs(&fs, path.c_str(), false, nullptr) != 0) return;
        std::vector<uint8_t> mainBytes = streamBytes(fs, "WordDocument");
        oz::streamMemoryCreate(storage_, &main_, mainBytes);
        ozGetFIB(&fib_, main_);
        if (fib_.nFib >= 0xC0) {
            table_ = nullptr;
            oz::streamMemoryCreate(storage_, &table_, streamBytes(fs, fib_.fWhichTblStm ? "1Table" : "0Table"));
        } else {
            table_ = main_;  // Word 6/95 keep their tables in the main stream
        }
        cfb_destroy(&fs);
        ok_ = !mainBytes.empty();
    }
    ~TestDoc() {
        if (table_ && table_ != main_) ozStream_close(table_);
        if (main_) ozStream_close(main_);
    }
    TestDoc(const TestDoc&) = delete;
    TestDoc& operator=(const TestDoc&) = delete;

    bool ok() const { return ok_; }
    const FIB& fib() const { return fib_; }
    ozStream* main() const { return main_; }
    ozStream* table() const { return table_; }
    int version() const { return fib_.nFib >= 0xC0 ? 7 : 5; }

private:
    static std::vector<uint8_t> streamBytes(Cfb* fs, const char* name) {
        CfbStream* cs = nullptr;
        if (cfb_stream_open(&cs, fs, "/", name, 'r') != 0) return {};
        oz::DocumentStorage storage;
        ozStream* s = nullptr;
        ozStream_cfb_create(storage, &s, cs);
        return oz::readAll(s);
    }

    oz::DocumentStorage storage_;
    bool ok_ = false;
    FIB fib_{};
    ozStream* main_ = nullptr;
    ozStream* table_ = nullptr;
};

}  // namespace oztest
