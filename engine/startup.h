// What the command line checks and takes care of before a conversion starts.
#pragma once

#include <cstdint>
#include <string>

namespace oz {

// True when descriptors 0 to 2 are open. A run that starts with one of them
// closed must not go on: the next file opened (the document, a picture)
// would take its number and receive what was meant for that stream. A
// message says which one is missing when standard error is there to carry it.
bool standardDescriptorsOpen();

// Opens the document `name` for reading: its descriptor when it is a regular
// file (and its size in `size`), else -1 after the reason is reported
// ("Failed to open ...", "... is a directory", "... is not a regular file").
// The file checked is the file read.
int openDocument(const char* name, uint64_t& size);

// A secret given on the command line (a password): the argument itself is
// cleared at once, so that it does not stay readable in the process's
// argument list, and the copy is wiped when the holder goes.
class SecretArgument {
public:
    SecretArgument() = default;
    explicit SecretArgument(char* argument);
    ~SecretArgument();
    SecretArgument(const SecretArgument&) = delete;
    SecretArgument& operator=(const SecretArgument&) = delete;

    // The secret, or nullptr when none was given.
    const char* get() const { return present_ ? text_.c_str() : nullptr; }

private:
    std::string text_;
    bool present_ = false;
};

// Overwrites n bytes with zeros in a way the compiler keeps.
void wipe(char* p, size_t n);

}  // namespace oz
