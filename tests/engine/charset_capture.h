// Captures what the character output writes, and what is reported, while a
// test runs.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/entities.h"
#include "engine/text.h"
#include "storage/error.h"
#include "support/stderr_capture.h"
#include "support/count.h"

namespace chartest {

class MemFile {
public:
    MemFile() : f_(open_memstream(&buf_, &len_)) {}
    ~MemFile() {
        std::fclose(f_);
        std::free(buf_);
    }
    MemFile(const MemFile&) = delete;
    MemFile& operator=(const MemFile&) = delete;
    FILE* file() const { return f_; }
    std::string text() {
        std::fflush(f_);
        return std::string(buf_, len_);
    }

private:
    char* buf_ = nullptr;
    size_t len_ = 0;
    FILE* f_;
};

// Output and error channel redirected for the life of the object; no entity
// converter and the language-id decoding of 8-bit text unless a test sets them.
class Capture {
public:
    Capture() {
        o.setSink(out_.file());
    }
    std::string out() {
        o.flushChar();
        o.flush();
        for (oz::Output* other : attached_) other->flush();
        return out_.text();
    }
    std::string err() { return err_.text(); }

private:
    MemFile out_;
    oztest::StderrCapture err_;

public:
    oz::Output o;  // the character output under test, writing into out()
    // Another output (a run's) writing into out() as well.
    void attach(oz::Output& other) {
        other.setSink(out_.file());
        attached_.push_back(&other);
    }

private:
    std::vector<oz::Output*> attached_;
};

using oztest::count;

}  // namespace chartest
