// Runs the real Ozrune (or any command) and captures what it printed.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace oztest {

struct RunResult {
    int status = -1;        // exit status, or 128 + signal
    std::string out;        // standard output
    std::string err;        // standard error
    long peakKiB = -1;      // the run's peak resident memory in KiB, -1 when unknown
};

// Runs `argv[0]` with the arguments, in `cwd` when given, with every signal
// at its default action and none blocked whatever the tests inherited; waits
// at most `timeoutSeconds` before killing it (status then 128 + SIGKILL).
// Status 127, and a line in `err`, when it cannot be started.
RunResult run(const std::vector<std::string>& argv, const std::string& cwd = "", int timeoutSeconds = 120);

// Runs the Ozrune binary built with the tests.
RunResult runOzrune(const std::vector<std::string>& args, const std::string& cwd = "", int timeoutSeconds = 120);

// Where a run's standard output goes when it is not captured.
struct OutputTarget {
    bool closed = false;  // the run starts with descriptor 1 closed
    std::string path;     // else this file, opened for writing ("/dev/full")
};

// Runs the Ozrune binary with its standard output sent to `target`;
// standard error is captured, `out` stays empty.
RunResult runOzruneTo(const std::vector<std::string>& args, const OutputTarget& target, int timeoutSeconds = 120);

// Converts `doc` with the configuration `config` in a fresh private
// directory, the run's working directory and its --dir: picture files go
// there and go with it. `extra` options come before the file name.
RunResult convertInTempDir(const std::string& config, const std::string& doc,
                           const std::vector<std::string>& extra = {});

// What tests/fixtures/<fixture> converts to with `config`; the conversion
// must succeed (checked). `err`, when given, receives what it reported.
std::string convertFixture(const std::string& fixture, const std::string& config, std::string* err = nullptr);

// The program's path in PATH, or empty.
std::string findProgram(const std::string& name);

std::string readFile(const std::string& path);
std::vector<uint8_t> readBytes(const std::string& path);
// Everything written so far to `f`, a temporary file open for update.
std::string readBack(FILE* f);
bool exists(const std::string& path);
// The directory temporary files go to: $TMPDIR, else /tmp.
std::string tempBase();

// A fresh private directory under tempBase(). It and everything in it are
// removed when the holder goes, whether the test passed or failed.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

}  // namespace oztest
