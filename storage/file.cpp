/*
 * Reads a file, or a byte range of it, into a vector, and turns each system failure into a message
 * with the path and the strerror text. readFile opens the path read-only with close-on-exec, and
 * Descriptor closes it on every return. It then hands the descriptor to readOpenFile, which checks
 * it with fstat, refuses directories and reads to the end. readOpenFileAt uses pread, so the
 * descriptor's own offset does not move.
 */
#include "storage/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>

namespace oz {

namespace {

std::string failure(const char* what, const char* path, int err) {
    return std::string("Failed to ") + what + " " + path + ": " + std::strerror(err);
}

struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

// Reads to the end of the file. The size fstat gave is read in one piece,
// then on to the real end, so a file that is not regular, or that changes
// meanwhile, is still read whole. 0, or the errno of the failed read.
int readAll(int fd, const struct stat& st, std::vector<uint8_t>& bytes) {
    // Only a regular, non-empty file gets a preallocated size; anything else starts at 0 and is
    // read entirely through the 64 KiB tail buffer.
    size_t want = S_ISREG(st.st_mode) && st.st_size > 0 ? static_cast<size_t>(st.st_size) : 0;
    bytes.resize(want);
    size_t got = 0;
    uint8_t tail[1 << 16];
    for (;;) {
        uint8_t* dst = got < want ? bytes.data() + got : tail;
        size_t room = got < want ? want - got : sizeof tail;
        ssize_t n = ::read(fd, dst, room);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) break;
        // For a regular file of 100 bytes the first read fills bytes[0..99]. If the file has grown
        // by 10 bytes, the next read lands in tail and is appended, and a read of 0 ends the loop.
        if (dst == tail) bytes.insert(bytes.end(), tail, tail + n);
        got += static_cast<size_t>(n);
    }
    bytes.resize(got);
    return 0;
}

}  // namespace

bool readFile(const char* path, std::vector<uint8_t>& bytes, std::string& error) {
    bytes.clear();
    error.clear();
    if (!path) {
        error = "Failed to open: no file name";
        return false;
    }
    Descriptor file{::open(path, O_RDONLY | O_CLOEXEC)};
    if (file.fd < 0) {
        error = failure("open", path, errno);
        return false;
    }
    return readOpenFile(file.fd, path, bytes, error);
}

bool readOpenFile(int fd, const char* path, std::vector<uint8_t>& bytes, std::string& error) {
    bytes.clear();
    error.clear();
    struct stat st;
    int err = fstat(fd, &st) != 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : 0;
    if (err == 0) {
        try {
            err = readAll(fd, st, bytes);
        } catch (const std::bad_alloc&) {
            err = ENOMEM;
        } catch (const std::length_error&) {
            err = ENOMEM;
        }
    }
    if (err != 0) {
        // Assigning an empty vector drops the partial data and its capacity.
        bytes = {};
        error = failure("read", path ? path : "", err);
        return false;
    }
    return true;
}

bool readOpenFileStart(int fd, const char* path, size_t n, std::vector<uint8_t>& bytes, std::string& error) {
    return readOpenFileAt(fd, path, 0, n, bytes, error);
}

bool readOpenFileAt(int fd, const char* path, uint64_t offset, size_t n, std::vector<uint8_t>& bytes,
                    std::string& error) {
    bytes.assign(n, 0);
    error.clear();
    size_t got = 0;
    while (got < n) {
        // An offset beyond the off_t range stops the loop, giving a short result rather than an
        // error.
        if (offset + got > static_cast<uint64_t>(std::numeric_limits<off_t>::max())) break;
        ssize_t r = ::pread(fd, bytes.data() + got, n - got, static_cast<off_t>(offset + got));
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) {
            int err = errno;
            bytes = {};
            error = failure("read", path ? path : "", err);
            return false;
        }
        if (r == 0) break;
        got += static_cast<size_t>(r);
    }
    bytes.resize(got);
    return true;
}

}  // namespace oz
