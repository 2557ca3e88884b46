/*
 * Implements the stream sources and the ozStream calls built on them. A FILE source owns its stdio
 * file, a memory source owns a byte vector that it zeroes on close, and a plain-file source reads
 * a borrowed span. Each stream is made through storage.add, and every later call reaches its
 * source through src, which asserts that the stream is still open. Fixed-size values are read into
 * zero-initialized buffers and decoded through ByteCursor, so a short read yields zeros for the
 * missing bytes.
 */
#include "storage/support.h"

#include <sys/stat.h>

#include <algorithm>
#include <cassert>
#include <cstring>

#include "storage/error.h"

namespace {

class FileSource : public oz::StreamSource {
public:
    explicit FileSource(FILE* f) : f_(f) {}
    ~FileSource() override { close(); }
    size_t read(uint8_t* dst, size_t n) override { return f_ ? fread(dst, 1, n, f_) : 0; }
    int seek(uint64_t pos) override {
        // Positions above INT64_MAX are refused before the cast to off_t.
        if (!f_ || pos > static_cast<uint64_t>(INT64_MAX)) return -1;
        return fseeko(f_, static_cast<off_t>(pos), SEEK_SET) == 0 ? 0 : -1;
    }
    uint64_t tell() const override {
        if (!f_) return 0;
        off_t p = ftello(f_);
        // A failed ftello reads as position 0.
        return p < 0 ? 0 : static_cast<uint64_t>(p);
    }
    uint64_t size() const override {
        struct stat st;
        // The size comes from fstat on the descriptor, so the stream position is left alone; any
        // failure gives 0.
        if (!f_ || fstat(fileno(f_), &st) != 0 || st.st_size < 0) return 0;
        return static_cast<uint64_t>(st.st_size);
    }
    int close() override {
        int r = 0;
        // Clearing f_ makes a second close, such as the destructor's, return 0 without touching
        // the file.
        if (f_) r = fclose(f_);
        f_ = nullptr;
        return r;
    }

private:
    FILE* f_;
};

class MemorySource : public oz::StreamSource {
public:
    explicit MemorySource(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
    size_t read(uint8_t* dst, size_t n) override {
        size_t k = pos_ < bytes_.size() ? std::min(n, bytes_.size() - pos_) : 0;
        if (k) std::memcpy(dst, bytes_.data() + pos_, k);
        pos_ += k;
        return k;
    }
    int seek(uint64_t pos) override {
        // Seeking to exactly the end is allowed and seeking beyond it is refused; PlainFileSource
        // accepts both.
        if (pos > bytes_.size()) return -1;
        pos_ = static_cast<size_t>(pos);
        return 0;
    }
    uint64_t tell() const override { return pos_; }
    uint64_t size() const override { return bytes_.size(); }
    int close() override {
        // Decrypted plaintext lives here: wipe it before the memory goes back.
        volatile uint8_t* p = bytes_.data();
        for (size_t i = 0; i < bytes_.size(); ++i) p[i] = 0;
        // After the wipe the buffer is empty, so reads deliver nothing and only seek(0) succeeds.
        bytes_.clear();
        bytes_.shrink_to_fit();
        return 0;
    }

private:
    std::vector<uint8_t> bytes_;
    size_t pos_ = 0;
};

// A plain file's bytes read in place, positioned as the file itself would be:
// a position past the end is accepted, and nothing is read there.
class PlainFileSource : public oz::StreamSource {
public:
    explicit PlainFileSource(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    size_t read(uint8_t* dst, size_t n) override {
        // pos_ may lie past the end after a seek; then k is 0 and pos_ stays where it is.
        size_t k = pos_ < bytes_.size() ? std::min<uint64_t>(n, bytes_.size() - pos_) : 0;
        if (k) std::memcpy(dst, bytes_.data() + pos_, k);
        pos_ += k;
        return k;
    }
    int seek(uint64_t pos) override {
        if (pos > static_cast<uint64_t>(INT64_MAX)) return -1;
        pos_ = pos;
        return 0;
    }
    uint64_t tell() const override { return pos_; }
    uint64_t size() const override { return bytes_.size(); }

private:
    std::span<const uint8_t> bytes_;
    uint64_t pos_ = 0;
};

oz::StreamSource* src(ozStream* s) {
    // A closed stream has a null handle and fails this assertion.
    assert(s && s->handle && "in->kind==FILE_STREAM");
    return s->handle.get();
}

}  // namespace

int ozStream_create(oz::DocumentStorage& storage, ozStream** out, int kind, std::unique_ptr<oz::StreamSource> handle) {
    *out = storage.add(kind, std::move(handle));
    return 0;
}

int ozStream_FILE_create(oz::DocumentStorage& storage, ozStream** out, FILE* file) {
    return ozStream_create(storage, out, FILE_STREAM, std::make_unique<FileSource>(file));
}

int oz::streamMemoryCreate(oz::DocumentStorage& storage, ozStream** out, std::vector<uint8_t> bytes) {
    return ozStream_create(storage, out, MEMORY_STREAM, std::make_unique<MemorySource>(std::move(bytes)));
}

ozStream* oz::plainFileStream(DocumentStorage& storage, std::span<const uint8_t> bytes) {
    return storage.add(FILE_STREAM, std::make_unique<PlainFileSource>(bytes));
}

int ozStream_close(ozStream* s) {
    if (!s || !s->owner) return -1;
    return s->owner->close(s);
}

void oz::streamCloseAll(oz::DocumentStorage& storage) { storage.closeAll(); }

size_t oz::streamRegistered(const oz::DocumentStorage& storage) { return storage.openStreams(); }

void ozStream_rewind(ozStream* s) { src(s)->seek(0); }

int ozStream_goto(ozStream* s, uint32_t pos) {
    int r = src(s)->seek(pos);
    // Only streams whose kind is not FILE_STREAM warn on a failed seek; the result is returned
    // either way.
    if (r != 0 && s->kind != FILE_STREAM) ozWarning("Invalid seek\n");
    return r;
}

int ozStream_offset(ozStream* s, int32_t offset) {
    // Tell 10 with offset -20 gives -10, which is refused. Tell 10 with offset 5 goes on to
    // ozStream_goto with 15, which may warn again if the source refuses it.
    int64_t target = static_cast<int64_t>(src(s)->tell()) + offset;
    if (target < 0 || target > UINT32_MAX) {
        if (s->kind != FILE_STREAM) ozWarning("Invalid seek\n");
        return -1;
    }
    return ozStream_goto(s, static_cast<uint32_t>(target));
}

int ozStream_offset_from_end(ozStream* s, int32_t offset) {
    int64_t target = static_cast<int64_t>(src(s)->size()) + offset;
    // Unlike ozStream_offset, a refused target here does not warn.
    if (target < 0) return -1;
    return src(s)->seek(static_cast<uint64_t>(target));
}

uint32_t ozStream_tell(ozStream* s) {
    uint64_t p = src(s)->tell();
    // Positions past 32 bits are reported as UINT32_MAX.
    return p > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(p);
}

uint64_t oz::streamSize(ozStream* s) { return src(s)->size(); }

// A value from a stream starts as zeros; the read overwrites the bytes it
// delivers, so bytes past the end count as 0.
uint8_t read_8ubit(ozStream* s) {
    uint8_t b[1] = {0};
    src(s)->read(b, 1);
    return oz::ByteCursor(b, sizeof b).u8();
}

uint16_t read_16ubit(ozStream* s) {
    uint8_t b[2] = {0, 0};
    src(s)->read(b, 2);
    return oz::ByteCursor(b, sizeof b).u16();
}

uint32_t read_32ubit(ozStream* s) {
    uint8_t b[4] = {0, 0, 0, 0};
    src(s)->read(b, 4);
    return oz::ByteCursor(b, sizeof b).u32();
}

size_t ozStream_read(void* dst, size_t size, size_t count, ozStream* s) {
    if (size == 0 || count == 0) return 0;
    // A size*count product that would overflow reads nothing and returns 0.
    if (count > SIZE_MAX / size) return 0;
    size_t n = size * count;
    size_t got = src(s)->read(static_cast<uint8_t*>(dst), n);
    if (got < n) std::memset(static_cast<uint8_t*>(dst) + got, 0, n - got);
    // With size 4, count 3 and 10 bytes delivered, bytes 10 and 11 are zeroed and 2 items are
    // returned.
    return got / size;
}

uint8_t sread_8ubit(const uint8_t* p) { return oz::ByteCursor(p, 1).u8(); }
uint16_t sread_16ubit(const uint8_t* p) { return oz::ByteCursor(p, 2).u16(); }
uint32_t sread_32ubit(const uint8_t* p) { return oz::ByteCursor(p, 4).u32(); }

// When the stream is used, the cursor is not advanced.
uint8_t dread_8ubit(ozStream* s, oz::ByteCursor& c) { return s ? read_8ubit(s) : c.u8(); }
uint16_t dread_16ubit(ozStream* s, oz::ByteCursor& c) { return s ? read_16ubit(s) : c.u16(); }
uint32_t dread_32ubit(ozStream* s, oz::ByteCursor& c) { return s ? read_32ubit(s) : c.u32(); }

namespace oz {

bool readTable(ozStream* s, uint64_t fc, uint64_t lcb, std::vector<uint8_t>& out, const char* what) {
    out.clear();
    // An empty table succeeds even without a stream.
    if (lcb == 0) return true;
    if (!s) {
        ozWarning("%s: no stream to read the table from\n", what ? what : "table");
        return false;
    }
    uint64_t size = streamSize(s);
    if (!fits(fc, lcb, size)) {
        ozWarning("%s at %llu (%llu bytes) lies outside its stream of %llu bytes; ignored\n",
                  what ? what : "table", static_cast<unsigned long long>(fc),
                  static_cast<unsigned long long>(lcb), static_cast<unsigned long long>(size));
        return false;
    }
    // A refused seek returns false without a warning and leaves out empty.
    if (src(s)->seek(fc) != 0) return false;
    out.resize(static_cast<size_t>(lcb));
    size_t got = src(s)->read(out.data(), out.size());
    out.resize(got);
    // A short read returns false, with out holding the bytes that were delivered.
    return got == lcb;
}

std::vector<uint8_t> readAll(ozStream* s) {
    std::vector<uint8_t> out;
    if (!s) return out;
    uint64_t size = streamSize(s);
    src(s)->seek(0);
    out.resize(static_cast<size_t>(size));
    // Sized to the stream first, then cut to what the read delivered.
    out.resize(src(s)->read(out.data(), out.size()));
    return out;
}

}  // namespace oz
