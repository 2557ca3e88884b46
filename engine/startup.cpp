/*
 * Runs the checks and setup that come before a conversion. These are confirming that descriptors 0
 * to 2 are open, opening the document only when it is a regular file and taking its size from the
 * same descriptor, and moving a command-line secret into a private copy.
 */
#include "engine/startup.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace oz {

bool standardDescriptorsOpen() {
    static constexpr const char* kNames[] = {"input", "output", "error"};
    for (int fd = 0; fd <= 2; ++fd) {
        // Only EBADF counts as closed; a descriptor that answers, or fails for any other reason,
        // is taken as open.
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // The message goes out only when descriptor 2 itself answers, so with input closed and
        // error open it reads "Standard input is not open".
        if (fcntl(2, F_GETFD) != -1) fprintf(stderr, "Standard %s is not open; not converting\n", kNames[fd]);
        return false;
    }
    return true;
}

int openDocument(const char* name, uint64_t& size) {
    // Not blocking: opening a named pipe would otherwise wait for a writer.
    int fd = open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        fprintf(stderr, "Failed to open %s: %s\n", name, strerror(errno));
        return -1;
    }
    struct stat st {};
    bool ok = fstat(fd, &st) == 0;
    if (!ok) {
        fprintf(stderr, "Failed to open %s: %s\n", name, strerror(errno));
    } else if (S_ISDIR(st.st_mode)) {
        fprintf(stderr, "Failed to open %s: it is a directory\n", name);
        ok = false;
    } else if (!S_ISREG(st.st_mode)) {
        fprintf(stderr, "Failed to open %s: it is not a regular file\n", name);
        ok = false;
    }
    if (ok) {
        // `size` is written only on success and keeps the caller's value on every failure.
        size = static_cast<uint64_t>(st.st_size);
        return fd;
    }
    close(fd);
    return -1;
}

void wipe(char* p, size_t n) {
    // Writing through a volatile pointer stops the compiler from dropping stores to memory that is
    // never read again.
    volatile char* v = p;
    for (size_t i = 0; i < n; ++i) v[i] = '\0';
}

SecretArgument::SecretArgument(char* argument) {
    if (!argument) return;
    text_ = argument;
    present_ = true;
    // The copy is taken first; only strlen bytes are cleared, so the terminator stays and the
    // argument reads as empty.
    wipe(argument, std::strlen(argument));
}

SecretArgument::~SecretArgument() { wipe(text_.data(), text_.size()); }

}  // namespace oz
