// BLIP store entries and the pictures (BLIPs) they describe: a metafile or a
// bitmap image with its identifiers. A picture's bytes are held in memory
// only while it is written; an entry of the document's store keeps the place
// of its picture in the main stream until then.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "graphics/msofbh.h"
#include "storage/bytecursor.h"
#include "storage/support.h"

// Picture kinds (the BLIP record's type less 0xF018).
enum {
    msoblipERROR = 0,
    msoblipUNKNOWN = 1,
    msoblipEMF = 2,
    msoblipWMF = 3,
    msoblipPICT = 4,
    msoblipJPEG = 5,
    msoblipPNG = 6,
    msoblipDIB = 7,
};
constexpr uint16_t msofbtBlipFirst = 0xF018;

// BLIP store entry (36 bytes).
struct FBSE {
    uint8_t btWin32 = 0;
    uint8_t btMacOS = 0;
    std::array<uint8_t, 16> rgbUid{};
    uint16_t tag = 0;
    uint32_t size = 0;     // of the BLIP record
    uint32_t cRef = 0;
    uint32_t foDelay = 0;  // the BLIP record's offset in the main stream
    uint8_t usage = 0;
    uint8_t cbName = 0;    // bytes of the name that follows
    uint8_t unused2 = 0;
    uint8_t unused3 = 0;
};
constexpr size_t cbFBSE = 36;

struct Metafile {
    std::array<uint8_t, 16> rgbUid{};
    std::array<uint8_t, 16> rgbUidPrimary{};  // first byte 0 when absent
    uint32_t cb = 0;                          // size of the metafile
    std::array<int32_t, 4> rcBounds{};
    std::array<int32_t, 2> ptSize{};
    uint32_t cbSave = 0;  // size as stored
    uint8_t compression = 0;  // 0: deflate
    uint8_t filter = 0;
    std::vector<uint8_t> data;  // the metafile, inflated when it was stored compressed
    bool damaged = false;       // compressed data that did not inflate: no picture
};

struct Bitmap {
    std::array<uint8_t, 16> rgbUid{};
    std::array<uint8_t, 16> rgbUidPrimary{};
    uint8_t tag = 0;
    std::vector<uint8_t> data;  // a JPEG or PNG file, a DIB, or a BMP file
};

struct Blip {
    FBSE fbse;
    uint16_t type = msoblipERROR;  // picture kind; 2 to 7 are known
    std::vector<uint16_t> name;
    Metafile metafile;  // kinds 2 to 4
    Bitmap bitmap;      // kinds 5 to 7
    // The BLIP record is still in the main stream at fbse.foDelay.
    bool delayed = false;
};

size_t ozGetFBSE(FBSE* fbse, oz::ByteCursor& cur);
// Reads a store entry at the cursor. With a delay stream (the main stream)
// only the entry is read and its picture stays where foDelay puts it; the
// result is 36 + cbName. Without one, the BLIP record follows the entry's
// name at the cursor and is read too; the result counts it.
size_t ozGetBlip(Blip* blip, oz::ByteCursor& cur, ozStream* delay);
size_t ozGetMetafile(Metafile* metafile, const MSOFBH& header, oz::ByteCursor& body);
size_t ozGetBitmap(Bitmap* bitmap, const MSOFBH& header, oz::ByteCursor& body);
void ozCopyFBSE(FBSE* target, const FBSE& source);
void ozCopyBlip(Blip* target, const Blip& source);
void ozReleaseBlip(Blip* blip);

// Inflates a deflate-compressed metafile: at most `cb` bytes, never more
// than kMaxMetafileBytes. 0 on success; 1 (reported once) for damaged data
// or a size past the ceiling, and `output` is then empty.
int decompress(std::span<const uint8_t> input, std::vector<uint8_t>& output, uint32_t cbSave, uint32_t cb);
constexpr uint32_t kMaxMetafileBytes = 64u << 20;

namespace oz {
// Reads a BLIP record (header and body) at the cursor into the Blip; returns
// the bytes it took.
size_t readBlipRecord(Blip* blip, ByteCursor& cur);
// Reads the picture of a delayed store entry from the delay stream. False
// when its record does not lie inside the stream (no picture; reported).
bool loadDelayedBlip(Blip* blip, ozStream* delay);
// True when the Blip holds a picture that can be written.
bool blipHasData(const Blip& blip);
}  // namespace oz
