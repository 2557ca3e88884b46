// Ozrune: converts one Word binary document to the markup its XML
// configuration describes, on standard output.
#include <getopt.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/cli.h"
#include "graphics/picturefiles.h"
#include "storage/error.h"

namespace {

const struct option long_options[] = {
    {"charset", required_argument, nullptr, 'c'},
    {"config", required_argument, nullptr, 'x'},
    {"password", required_argument, nullptr, 'p'},
    {"dir", required_argument, nullptr, 'd'},
    {nullptr, 0, nullptr, 0},
};

[[noreturn]] void usage() {
    printf("Usage: Ozrune [--config config.xml] [--charset charset] [--password password] [--dir dir] filename.doc\n");
    fflush(stdout);
    exit(-1);
}

}  // namespace

int main(int argc, char** argv) {
    ozInitError();
    if (argc <= 1) usage();

    oz::RunOptions opts;
    for (;;) {
        int index = 0;
        int c = getopt_long(argc, argv, "c:x:p:d:", long_options, &index);
        if (c == -1) break;
        switch (c) {
            case 'c': opts.charset = optarg; opts.charsetGiven = true; break;
            case 'x': opts.config = optarg; opts.configGiven = true; break;
            case 'p': opts.password = optarg; break;
            case 'd': opts.outputDir = optarg; break;
            default: usage();
        }
    }
    if (optind >= argc) {
        fprintf(stderr, "No file name given to open\n");
        return -1;
    }
    opts.fileName = argv[optind];
    // The image library gets its limits before any picture reaches it.
    oz::setImageLimits();

    // Probe: a file we cannot even open gets the system's reason, not a
    // vaguer complaint from deeper down.
    FILE* probe = fopen(opts.fileName, "rb");
    if (!probe) {
        fprintf(stderr, "Failed to open %s: %s\n", opts.fileName, strerror(errno));
        return -1;
    }
    fclose(probe);

    int status = oz::convertDocument(opts);
    if (opts.password) {
        // The password has done its work; do not leave it in the argument vector.
        volatile char* p = const_cast<char*>(opts.password);
        while (*p) *p++ = '\0';
    }
    return status;
}
