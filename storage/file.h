// The one place a document file is read: its first bytes, to see whether it
// can be a document at all, then all of it, once, into memory. The
// container, the fallback reader and the plain-file reader then work on
// those bytes, so no descriptor stays open during a conversion.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace oz {

// Reads the whole file at `path` into `bytes`. False, with `error` naming the
// file and the system's reason ("Failed to open x: No such file or
// directory"), when it cannot be opened or read; a directory cannot be read.
bool readFile(const char* path, std::vector<uint8_t>& bytes, std::string& error);
// The same for a file already open as `fd` (left open), named `path` in `error`.
bool readOpenFile(int fd, const char* path, std::vector<uint8_t>& bytes, std::string& error);
// Reads the first `n` bytes of the file open as `fd` into `bytes` (fewer when
// the file is shorter) without moving its offset, so that a later read still
// starts at the beginning. False, with `error` as above, when it cannot be read.
bool readOpenFileStart(int fd, const char* path, size_t n, std::vector<uint8_t>& bytes, std::string& error);
// The same for the `n` bytes at `offset` (none when the file ends before it).
bool readOpenFileAt(int fd, const char* path, uint64_t offset, size_t n, std::vector<uint8_t>& bytes,
                    std::string& error);

}  // namespace oz
