// libFuzzer entry: one whole conversion of the input bytes (compound-file
// open, verdict, walk, properties, template output) with the shipped HTML
// configuration, its output discarded.
//
// The conversion opens its document by name, so each input is written to a
// private temporary file first. The state the program keeps for the length of
// a run (page caches, output charset, entity converter, the character
// callbacks' memory, the stream registry) is put back to its start before
// every input, so no input depends on the ones before it.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/chars.h"
#include "engine/cli.h"
#include "engine/entities.h"
#include "engine/text.h"
#include "graphics/picturefiles.h"
#include "model/fkp.h"
#include "storage/error.h"
#include "storage/ole.h"

namespace {

struct Session {
    std::string dir;       // private folder: the input file and any exported pictures
    std::string input;     // where each input is written
    FILE* sink = nullptr;  // the converted document goes nowhere

    Session() {
        const char* base = getenv("TMPDIR");
        std::string tmpl = std::string(base && *base ? base : "/tmp") + "/ozrune-fuzz-XXXXXX";
        if (!mkdtemp(tmpl.data())) abort();
        dir = tmpl;
        input = dir + "/input.doc";
        sink = fopen("/dev/null", "wb");
        if (!sink) abort();
        oz::setOutputSink(sink);
        ozInitError();
        oz::setImageLimits();
        oz::config = std::string(OZ_SOURCE_DIR) + "/config/ozHtml.xml";
        oz::configGiven = true;
    }
    ~Session() {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
};

Session& session() {
    static Session s;
    return s;
}

void resetRunState() {
    oz::flushCharOutput();
    ozOLEFree();
    ozResetFKPCaches();
    oz::resetCharCallbacks();
    oz::charset.clear();
    oz::charsetGiven = false;
    ozConvertUnicodeToEntity = nullptr;
}

bool writeInput(const std::string& path, const uint8_t* data, size_t size) {
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = size == 0 || fwrite(data, 1, size, f) == size;
    return fclose(f) == 0 && ok;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Session& s = session();
    if (!writeInput(s.input, data, size)) abort();
    resetRunState();
    oz::RunOptions opts;
    opts.fileName = s.input.c_str();
    opts.outputDir = s.dir.c_str();
    char password[] = "password";
    opts.password = password;
    oz::convertDocument(opts);
    resetRunState();
    return 0;
}
