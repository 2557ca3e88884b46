#include "support/stderr_capture.h"

#include <unistd.h>

namespace oztest {

StderrCapture::StderrCapture() : file_(tmpfile()) {
    fflush(stderr);
    saved_ = dup(2);
    if (file_) dup2(fileno(file_), 2);
}

StderrCapture::~StderrCapture() {
    fflush(stderr);
    if (saved_ >= 0) {
        dup2(saved_, 2);
        close(saved_);
    }
    if (file_) fclose(file_);
}

std::string StderrCapture::text() {
    std::string out;
    fflush(stderr);
    if (!file_) return out;
    // Read through a descriptor of our own: the capture's file position is
    // shared with descriptor 2, which keeps appending at its end.
    char buf[4096];
    off_t at = 0;
    ssize_t n;
    while ((n = pread(fileno(file_), buf, sizeof buf, at)) > 0) {
        out.append(buf, static_cast<size_t>(n));
        at += n;
    }
    return out;
}

}  // namespace oztest
