// Runs the real Ozrune (or any command) and captures what it printed.
#pragma once

#include <string>
#include <vector>

namespace oztest {

struct RunResult {
    int status = -1;        // exit status, or 128 + signal
    std::string out;        // standard output
    std::string err;        // standard error
};

// Runs `argv[0]` with the arguments, in `cwd` when given; waits at most
// `timeoutSeconds` before killing it (status then 128 + SIGKILL).
RunResult run(const std::vector<std::string>& argv, const std::string& cwd = "", int timeoutSeconds = 120);

// Runs the Ozrune binary built with the tests.
RunResult runOzrune(const std::vector<std::string>& args, const std::string& cwd = "", int timeoutSeconds = 120);

std::string readFile(const std::string& path);
std::vector<uint8_t> readBytes(const std::string& path);
bool exists(const std::string& path);
// A fresh private directory under the system's temporary directory.
std::string makeTempDir();

}  // namespace oztest
