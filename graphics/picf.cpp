/*
 * Reads the picture descriptor and the picture bytes after it, and turns an old Windows metafile
 * into a BMP file. ozGetPICF reads the fixed fields, skips the rest of the declared header, then
 * cuts the picture bytes at lcb or at the data's end. Other pictures are kept raw. A metafile is
 * walked by ozEatOldGraphicHeader to its first bitmap record, and the bytes from there get a BMP
 * file header whose pixel offset bmpPixelOffset computes. The stream overload copies a window of
 * the stream, parses it with the cursor overload and moves the stream past what was read.
 */
#include "graphics/picf.h"

#include <algorithm>

#include "graphics/streamwindow.h"
#include "storage/error.h"

namespace {

constexpr uint32_t kMetaHeaderType = 0x00090001;  // mtType 1, mtHeaderSize 9 words
constexpr uint16_t kMetaVersion = 0x0300;
constexpr uint16_t kMetaStretchDIB = 0x0F43;
constexpr uint16_t kMetaDIBStretchBlt = 0x0B41;
constexpr uint32_t kSrcCopy = 0x00CC0020;
constexpr size_t kMetaHeaderSize = 18;
constexpr size_t kBmpFileHeaderSize = 14;

// Appends v little-endian, as BMP headers store it.
void put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

}  // namespace

void ozGetBITMAP(std::array<uint8_t, 14>& block, oz::ByteCursor& cur) { cur.read(block.data(), block.size()); }

void ozGetrc(std::array<uint8_t, 14>& block, oz::ByteCursor& cur) { cur.read(block.data(), block.size()); }

uint32_t ozEatOldGraphicHeader(oz::ByteCursor& cur, uint32_t n) {
    if (cur.u32() != kMetaHeaderType) ozError(("Old Graphic\n"));
    if (cur.u16() != kMetaVersion) ozError(("Old Graphic\n"));
    cur.u32();  // mtSize
    if (cur.u16() != 0) ozError(("Old Graphic\n"));
    uint32_t maxRecord = cur.u32();
    ozError(("X is %x\n", maxRecord));
    if (cur.u16() != 0) ozError(("Old Graphic\n"));
    // c counts bytes from the metafile's start, beginning after its 18-byte header.
    uint64_t c = kMetaHeaderSize;
    do {
        uint32_t rdSize = cur.u32();
        c += 4;
        // A record shorter than its own size and function words cannot be
        // stepped over: the search ends without a bitmap.
        if (rdSize < 3) return n;
        uint16_t function = cur.u16();
        c += 2;
        // A record of only its size and function words has no parameters to step over.
        if (rdSize == 3) continue;
        if (function == kMetaStretchDIB || function == kMetaDIBStretchBlt) {
            if (cur.u32() != kSrcCopy) ozError(("Old Graphic\n"));
            c += 4;
            if (function == kMetaStretchDIB) {
                if (cur.u16() != 0) ozError(("Old Graphic\n"));
                c += 2;
            }
            cur.u16();  // source height
            cur.u16();  // source width
            if (cur.u32() != 0) ozError(("Old Graphic\n"));  // source y and x
            cur.u16();  // destination height
            cur.u16();  // destination width
            if (cur.u32() != 0) ozError(("Old Graphic\n"));  // destination y and x
            // For StretchDIB this gives 4 + 2 + 4 + 2 + 16 = 28 bytes past the record's start, so
            // a first record of that kind returns 18 + 28 = 46.
            c += 16;
            return static_cast<uint32_t>(std::min<uint64_t>(c, n));
        }
        // The parameters of any other record are stepped over at once.
        uint64_t rest = (static_cast<uint64_t>(rdSize) - 3) * 2;
        cur.skip(static_cast<size_t>(std::min<uint64_t>(rest, cur.remaining())));
        c += rest;
    } while (c + 1 < n);
    return static_cast<uint32_t>(std::min<uint64_t>(c, n));
}

namespace oz {

uint32_t bmpPixelOffset(std::span<const uint8_t> dib) {
    ByteCursor cur(dib);
    uint32_t headerSize = cur.u32();
    uint64_t colours = 0;
    if (headerSize == 12) {  // the old core header: three-byte colour entries
        cur.skip(6);
        uint16_t bitCount = cur.u16();
        // Example: a 4-bit core bitmap has 16 three-byte entries, so the offset is 14 + 12 + 48 =
        // 74.
        if (bitCount <= 8) colours = (uint64_t{1} << bitCount) * 3;
    } else {
        cur.skip(10);
        uint16_t bitCount = cur.u16();
        uint32_t compression = cur.u32();
        cur.skip(12);
        uint32_t clrUsed = cur.u32();
        if (clrUsed != 0)
            colours = uint64_t{clrUsed} * 4;
        else if (bitCount <= 8)
            colours = (uint64_t{1} << bitCount) * 4;
        // With the 40-byte header, bit-field masks follow it before the pixels.
        if (headerSize == 40 && compression == 3) colours += 12;
        if (headerSize == 40 && compression == 6) colours += 16;
    }
    // Example: a 40-byte header, 8 bits and clrUsed 0 give 14 + 40 + 1024 = 1078; 24 bits
    // uncompressed give 54.
    uint64_t offset = kBmpFileHeaderSize + uint64_t{headerSize} + colours;
    return static_cast<uint32_t>(std::min<uint64_t>(offset, UINT32_MAX));
}

}  // namespace oz

int ozGetPICF(int version, PICF* picf, oz::ByteCursor& cur) {
    size_t start = cur.pos();
    picf->lcb = cur.u32();
    picf->cbHeader = cur.u16();
    picf->mm = cur.s16();
    picf->xExt = cur.u16();
    picf->yExt = cur.u16();
    picf->hMF = cur.u16();
    if (picf->mm == 99)
        ozGetBITMAP(picf->bm, cur);
    else
        ozGetrc(picf->bm, cur);
    picf->dxaGoal = cur.s16();
    picf->dyaGoal = cur.s16();
    picf->mx = cur.u16();
    picf->my = cur.u16();
    picf->dxaCropLeft = cur.s16();
    picf->dyaCropTop = cur.s16();
    picf->dxaCropRight = cur.s16();
    picf->dyaCropBottom = cur.s16();
    uint8_t flags = cur.u8();
    picf->brcl = flags & 0x0F;
    picf->fFrameEmpty = (flags >> 4) & 1;
    picf->fBitmap = (flags >> 5) & 1;
    picf->fDrawHatch = (flags >> 6) & 1;
    picf->fError = (flags >> 7) & 1;
    picf->bpp = cur.u8();
    ozGetBRCFromBucket(version, picf->brcTop, cur);
    ozGetBRCFromBucket(version, picf->brcLeft, cur);
    ozGetBRCFromBucket(version, picf->brcBottom, cur);
    ozGetBRCFromBucket(version, picf->brcRight, cur);
    picf->dxaOrigin = cur.u16();
    picf->dyaOrigin = cur.u16();
    // Only version 7 has cProps; earlier descriptors leave it 0.
    picf->cProps = version == 7 ? cur.u16() : 0;
    size_t consumed = cur.pos() - start;
    // Header bytes beyond the known fields are stepped over, never past the data's end.
    if (consumed < picf->cbHeader) cur.skip(std::min<size_t>(picf->cbHeader - consumed, cur.remaining()));

    picf->pictureStream.reset();
    bool oldMetafile = picf->mm <= 89;
    // A metafile still returns 1 here, with pictureStream left empty by the reset above.
    if (picf->lcb < picf->cbHeader) {
        ozWarning("picture descriptor: size %u is below its header's %u bytes; no picture\n", picf->lcb,
                  picf->cbHeader);
        return oldMetafile ? 1 : 0;
    }
    uint64_t n = picf->lcb - picf->cbHeader;
    if (n > cur.remaining()) {
        ozWarning("picture descriptor: %llu picture bytes claimed, %zu there; the picture ends there\n",
                  static_cast<unsigned long long>(n), cur.remaining());
        n = cur.remaining();
    }
    oz::ByteCursor bytes = cur.sub(static_cast<size_t>(n));
    if (!oldMetafile) {
        auto all = bytes.take(bytes.remaining());
        picf->pictureStream.emplace(all.begin(), all.end());
        return 0;
    }
    uint32_t n32 = static_cast<uint32_t>(n);
    uint64_t k = ozEatOldGraphicHeader(bytes, n32);
    // No bitmap record was found, so the metafile yields 1 and no picture.
    if (k + 1 >= n) return 1;
    // A BMP file: its 14-byte header, then the bitmap and what follows it.
    oz::ByteCursor dib = bytes.window(static_cast<size_t>(k), static_cast<size_t>(n - k));
    std::vector<uint8_t> bmp;
    bmp.reserve(kBmpFileHeaderSize + dib.size());
    bmp.push_back('B');
    bmp.push_back('M');
    // The file size is the 14-byte header plus the bitmap: n 1000 and k 46 give 14 + 954 = 968.
    put32(bmp, static_cast<uint32_t>(std::min<uint64_t>(kBmpFileHeaderSize + (n - k), UINT32_MAX)));
    // The two 16-bit reserved fields, both zero, written as one 32-bit value.
    put32(bmp, 0);
    put32(bmp, oz::bmpPixelOffset(std::span<const uint8_t>(dib.data(), dib.size())));
    bmp.insert(bmp.end(), dib.data(), dib.data() + dib.size());
    picf->pictureStream = std::move(bmp);
    return 1;
}

int ozGetPICF(int version, PICF* picf, ozStream* stream) {
    uint32_t at = ozStream_tell(stream);
    uint32_t lcb = read_32ubit(stream);
    // The window is the whole picture as the descriptor claims it, but never
    // less than the fixed fields; it ends at the stream's end.
    uint64_t want = std::max<uint64_t>(lcb, oz::picfFieldsSize(version));
    std::vector<uint8_t> bytes = oz::streamWindow(stream, at, want);
    oz::ByteCursor cur(bytes);
    int r = ozGetPICF(version, picf, cur);
    // The window starts at `at`, so the cursor's position is the count of bytes read from the
    // stream.
    ozStream_goto(stream, static_cast<uint32_t>(std::min<uint64_t>(uint64_t{at} + cur.pos(), UINT32_MAX)));
    return r;
}
