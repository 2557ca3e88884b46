/*
 * Runs commands for the tests with posix_spawn and gathers what they print. run, runOzrune and
 * runOzruneTo all go through runWith. runWith always captures standard error, and captures
 * standard output unless a target is given. It polls both pipes until they close or the deadline
 * passes, then reaps the child for its status and peak memory. convertInTempDir and convertFixture
 * build on runOzrune with a TempDir removed at scope end.
 */
#include "support/run.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

namespace oztest {

namespace {

// `target` null: standard output is captured.
//
// The run starts with every signal at its default action and none blocked,
// whatever this process inherited. A signal ignored or blocked here (by a
// shell's `trap '' XFSZ`, a CI runner, Python's os.system) would pass through
// exec to the program, and through a shell command to what it starts, and
// hide whether the program sets up its own signals: without its own SIGXFSZ
// guard a write past the file-size limit must kill it here as it would a
// user's run.
RunResult runWith(const std::vector<std::string>& argv, const std::string& cwd, int timeoutSeconds,
                  const OutputTarget* target) {
    RunResult r;
    int outPipe[2], errPipe[2];
    // If a pipe cannot be made, status stays -1, which keeps it apart from the 127 of a failed
    // spawn.
    if (pipe(outPipe) != 0) return r;
    if (pipe(errPipe) != 0) {
        close(outPipe[0]); close(outPipe[1]);
        return r;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard output goes to the pipe, to a closed descriptor, or to the target's file opened
    // write-only without creating or truncating it.
    if (!target) posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
    else if (target->closed) posix_spawn_file_actions_addclose(&actions, 1);
    else posix_spawn_file_actions_addopen(&actions, 1, target->path.c_str(), O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
    // The child must not keep the pipe ends after the dup2 calls: a stray write end would keep the
    // parent's reads from ever reaching end of file.
    for (int fd : {outPipe[0], outPipe[1], errPipe[0], errPipe[1]}) posix_spawn_file_actions_addclose(&actions, fd);
    // Opened at descriptor 0 itself (closed first, the lowest number), so no
    // other number is taken on the way: one the run must find closed stays so.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t all, none;
    sigfillset(&all);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    // posix_spawn does not search PATH, so args[0] must be a path, such as the one findProgram
    // returns.
    int failed = posix_spawn(&pid, args[0], &actions, &attr, args.data(), environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) {
        // What a shell says of a command it cannot run.
        for (int fd : {outPipe[0], outPipe[1], errPipe[0], errPipe[1]}) close(fd);
        r.status = 127;
        r.err = "cannot start " + argv[0] + ": " + std::strerror(failed) + "\n";
        return r;
    }
    // The parent closes its write ends, so each read reaches end of file once the child, and
    // anything it started, has closed its own.
    close(outPipe[1]);
    close(errPipe[1]);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    int open_ = 2;
    bool killed = false;
    char buf[65536];
    while (open_ > 0) {
        // The time left is recomputed on every turn, so a poll that returns early never stretches
        // the overall timeout.
        int ms = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count());
        if (ms <= 0) {
            // After the kill the loop ends and wait4 below reaps the child; output read up to that
            // point is kept.
            kill(pid, SIGKILL);
            killed = true;
            break;
        }
        // A poll that times out or is interrupted goes round again, and the deadline check above
        // decides whether to stop.
        if (poll(fds, 2, ms) <= 0) continue;
        for (int i = 0; i < 2; ++i) {
            // POLLHUP and POLLERR are handled as readable too: the read then returns 0 or fails,
            // and that pipe is closed.
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            ssize_t n = read(fds[i].fd, buf, sizeof buf);
            if (n <= 0) {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open_;
            } else {
                (i == 0 ? r.out : r.err).append(buf, static_cast<size_t>(n));
            }
        }
    }
    for (auto& f : fds)
        if (f.fd >= 0) close(f.fd);
    int st = 0;
    struct rusage usage {};
    // On Linux ru_maxrss is already in KiB; if wait4 fails, peakKiB stays -1.
    if (wait4(pid, &st, 0, &usage) == pid) r.peakKiB = usage.ru_maxrss;
    // A kill on timeout takes precedence over what wait4 reports, so a timeout always reads as 128
    // + 9 = 137; a child that died of SIGSEGV (11) reads as 139.
    if (killed) r.status = 128 + SIGKILL;
    else if (WIFEXITED(st)) r.status = WEXITSTATUS(st);
    else if (WIFSIGNALED(st)) r.status = 128 + WTERMSIG(st);
    return r;
}

}  // namespace

RunResult run(const std::vector<std::string>& argv, const std::string& cwd, int timeoutSeconds) {
    return runWith(argv, cwd, timeoutSeconds, nullptr);
}

RunResult runOzrune(const std::vector<std::string>& args, const std::string& cwd, int timeoutSeconds) {
    std::vector<std::string> argv{OZ_BINARY};
    argv.insert(argv.end(), args.begin(), args.end());
    return run(argv, cwd, timeoutSeconds);
}

RunResult runOzruneTo(const std::vector<std::string>& args, const OutputTarget& target, int timeoutSeconds) {
    std::vector<std::string> argv{OZ_BINARY};
    argv.insert(argv.end(), args.begin(), args.end());
    // No working directory is given here, so the program runs in the tests' own.
    return runWith(argv, "", timeoutSeconds, &target);
}

RunResult convertInTempDir(const std::string& config, const std::string& doc, const std::vector<std::string>& extra) {
    TempDir dir;
    std::vector<std::string> args = {"--config", config};
    args.insert(args.end(), extra.begin(), extra.end());
    // The temporary directory serves as both the working directory and --dir, and it is removed
    // when dir goes out of scope after the run returns.
    args.insert(args.end(), {"--dir", dir.path(), doc});
    return runOzrune(args, dir.path());
}

std::string convertFixture(const std::string& fixture, const std::string& config, std::string* err) {
    RunResult r = convertInTempDir(config, std::string(OZ_FIXTURES_DIR) + "/" + fixture);
    // A failed conversion is recorded but not fatal: the output is still returned, and at most
    // 2000 characters of standard error go into the message.
    EXPECT_EQ(r.status, 0) << r.err.substr(0, 2000);
    if (err) *err = r.err;
    return r.out;
}

std::string findProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        // An empty PATH entry stands for the current directory, as shells treat it. The first
        // executable match, in PATH order, wins.
        std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return "";
}

std::string readFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    // A file that cannot be opened reads as empty.
    return std::string(std::istreambuf_iterator<char>(f), {});
}

std::vector<uint8_t> readBytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

std::string readBack(FILE* f) {
    // The flush comes first, so buffered writes reach the file before it is rewound and read from
    // its start.
    fflush(f);
    rewind(f);
    std::string s;
    for (int c; (c = fgetc(f)) != EOF;) s += static_cast<char>(c);
    return s;
}

bool exists(const std::string& path) {
    struct stat st;
    // Any kind of file counts, including one that a symbolic link leads to.
    return stat(path.c_str(), &st) == 0;
}

std::string tempBase() {
    const char* base = getenv("TMPDIR");
    // An empty TMPDIR is treated as unset.
    return base && *base ? base : "/tmp";
}

TempDir::TempDir() {
    std::string tmpl = tempBase() + "/ozrune-test-XXXXXX";
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    // mkdtemp fills in the XXXXXX in place and creates the directory readable only by its owner.
    char* d = mkdtemp(buf.data());
    if (!d) throw std::runtime_error("cannot make a temporary directory under " + tempBase());
    path_ = d;
}

TempDir::~TempDir() {
    if (path_.empty()) return;
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path_, ec);
}

}  // namespace oztest
