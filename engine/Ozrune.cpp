// Ozrune: converts one Word binary document to the markup its XML
// configuration describes, on standard output.
#include <getopt.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/cli.h"
#include "engine/startup.h"
#include "graphics/imagelibrary.h"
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
    // With this signal ignored, a write beyond the file-size limit fails with
    // EFBIG and is reported like any failed write (a picture, the output)
    // instead of killing the run without a word.
    signal(SIGXFSZ, SIG_IGN);
    if (!oz::standardDescriptorsOpen()) return -1;
    ozInitError();
    if (argc <= 1) usage();

    oz::RunOptions opts;
    char* passwordArg = nullptr;
    for (;;) {
        int index = 0;
        int c = getopt_long(argc, argv, "c:x:p:d:", long_options, &index);
        if (c == -1) break;
        switch (c) {
            case 'c': opts.charset = optarg; opts.charsetGiven = true; break;
            case 'x': opts.config = optarg; opts.configGiven = true; break;
            case 'p':
                // A later one replaces it: the earlier one is not needed, nor left readable.
                if (passwordArg) oz::wipe(passwordArg, strlen(passwordArg));
                passwordArg = optarg;
                break;
            case 'd': opts.outputDir = optarg; break;
            default: usage();
        }
    }
    // Taken out of the argument list before anything else happens.
    oz::SecretArgument password(passwordArg);
    opts.password = password.get();
    if (optind >= argc) {
        fprintf(stderr, "No file name given to open\n");
        return -1;
    }
    opts.fileName = argv[optind];
    // The image library, with its limits, is loaded when a picture first
    // needs it: most documents never pay for it.
    oz::ImageLibrary images;
    opts.images = &images;

    // A file we cannot even open, or one that is not a file, gets the
    // system's reason, not a vaguer complaint from deeper down.
    return oz::convertDocument(opts);
}
