// Reports go straight to standard error; a test that wants to see them sends
// standard error to a private file for a while.
#pragma once

#include <cstdio>
#include <string>

namespace oztest {

// Standard error (descriptor 2) goes to a private file while this lives, and
// comes back to where it was after. Captures nest: each puts back what it found.
class StderrCapture {
public:
    StderrCapture();
    ~StderrCapture();
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;
    // Everything written to standard error since the capture began.
    std::string text();

private:
    FILE* file_ = nullptr;
    int saved_ = -1;
};

}  // namespace oztest
