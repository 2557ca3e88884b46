// libFuzzer entry: one whole conversion of the input bytes (compound-file
// open, verdict, walk, properties, template output) with the shipped HTML
// configuration, its output discarded.
//
// A conversion keeps all of its state in its own objects, so each input is
// converted straight from memory and no input depends on the ones before it.
// Pictures go to a private folder removed when the fuzzer ends.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <string>

#include "engine/cli.h"
#include "graphics/imagelibrary.h"
#include "storage/error.h"

namespace {

struct Session {
    std::string dir;       // private folder for any exported pictures
    FILE* sink = nullptr;  // the converted document goes nowhere
    // Loaded on the first bitmap and kept for every input.
    oz::ImageLibrary images{oz::ImageLimits{}, {OZ_IMAGE_MODULE}};

    Session() {
        const char* base = getenv("TMPDIR");
        std::string tmpl = std::string(base && *base ? base : "/tmp") + "/ozrune-fuzz-XXXXXX";
        if (!mkdtemp(tmpl.data())) abort();
        dir = tmpl;
        sink = fopen("/dev/null", "wb");
        if (!sink) abort();
        ozInitError();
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Session& s = session();
    oz::RunOptions opts;
    opts.fileName = "input.doc";
    opts.outputDir = s.dir.c_str();
    opts.config = std::string(OZ_SOURCE_DIR) + "/config/ozHtml.xml";
    opts.configGiven = true;
    opts.password = "password";
    opts.sink = s.sink;
    opts.images = &s.images;
    oz::convertBytes(std::span<const uint8_t>(data, size), opts);
    return 0;
}
