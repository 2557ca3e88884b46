// Byte streams over a plain file, a compound-file stream or a memory buffer,
// each registered with the document's storage (storage/docstorage.h), which
// closes them all at the end of the conversion, and the little-endian readers
// on top of them.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <vector>

#include "storage/bytecursor.h"
#include "storage/docstorage.h"

enum { CFB_STREAM = 0, FILE_STREAM = 1, MEMORY_STREAM = 2 };

namespace oz {
// What a stream reads from. Every kind delivers the bytes that exist and
// leaves the rest to the caller's zero fill, so a read across the end gives
// the same value whatever the kind.
struct StreamSource {
    virtual ~StreamSource() = default;
    virtual size_t read(uint8_t* dst, size_t n) = 0;     // bytes delivered
    virtual int seek(uint64_t pos) = 0;                  // 0, or -1 outside the stream
    virtual uint64_t tell() const = 0;
    virtual uint64_t size() const = 0;
    virtual int close() { return 0; }
};
}  // namespace oz

struct ozStream {
    int kind = FILE_STREAM;
    std::unique_ptr<oz::StreamSource> handle;  // null once the stream is closed
    oz::DocumentStorage* owner = nullptr;    // the storage it is registered with
};

// Each makes a stream registered with `storage`, which owns it.
int ozStream_create(oz::DocumentStorage& storage, ozStream** out, int kind, std::unique_ptr<oz::StreamSource> handle);
int ozStream_FILE_create(oz::DocumentStorage& storage, ozStream** out, FILE* file);  // takes ownership of the file
namespace oz {
int streamMemoryCreate(oz::DocumentStorage& storage, ozStream** out, std::vector<uint8_t> bytes);
}  // namespace oz
// Closes the stream through the storage that holds it; -1 when it is not open.
int ozStream_close(ozStream* s);
namespace oz {
// Closes every stream of the storage, newest first.
void streamCloseAll(oz::DocumentStorage& storage);
// Number of streams of the storage still open (for tests and the end-of-run check).
size_t streamRegistered(const oz::DocumentStorage& storage);
}  // namespace oz

namespace oz {
// A stream over a plain file's bytes, read in place: the caller keeps them
// alive as long as the stream. Positioned as a plain file is (kind
// FILE_STREAM): a position past the end is accepted and reads nothing there.
ozStream* plainFileStream(DocumentStorage& storage, std::span<const uint8_t> bytes);
}  // namespace oz

void ozStream_rewind(ozStream* s);
int ozStream_goto(ozStream* s, uint32_t pos);
int ozStream_offset(ozStream* s, int32_t offset);
int ozStream_offset_from_end(ozStream* s, int32_t offset);
uint32_t ozStream_tell(ozStream* s);
namespace oz {
uint64_t streamSize(ozStream* s);
}  // namespace oz

uint8_t read_8ubit(ozStream* s);
uint16_t read_16ubit(ozStream* s);
uint32_t read_32ubit(ozStream* s);
// Copies size*count bytes; what the stream cannot deliver is zero-filled.
// Returns the number of whole items delivered.
size_t ozStream_read(void* dst, size_t size, size_t count, ozStream* s);

// Memory readers for bytes the caller has already bounded (through the
// byte cursor, like every other little-endian read).
uint8_t sread_8ubit(const uint8_t* p);
uint16_t sread_16ubit(const uint8_t* p);
uint32_t sread_32ubit(const uint8_t* p);

// From the stream when one is given, else from the cursor: lets one record
// reader serve a record in a stream and the same record inside a buffer.
uint8_t dread_8ubit(ozStream* s, oz::ByteCursor& c);
uint16_t dread_16ubit(ozStream* s, oz::ByteCursor& c);
uint32_t dread_32ubit(ozStream* s, oz::ByteCursor& c);

namespace oz {
// Reads the table at (fc, lcb) of a stream into `out`. A table that does not
// lie wholly inside the stream is refused: `out` is empty, one warning names
// `what`, and the result is false. lcb 0 gives an empty table silently.
bool readTable(ozStream* s, uint64_t fc, uint64_t lcb, std::vector<uint8_t>& out, const char* what);
// The whole stream's bytes (from position 0); the position is left at the end.
std::vector<uint8_t> readAll(ozStream* s);
}  // namespace oz
