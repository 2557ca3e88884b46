/*
 * Parses BLIP store entries and the BLIP records they point to, filling the Blip structures
 * declared in the header. ozGetBlip reads an entry's fixed fields and name. It then either reads
 * the BLIP record that follows at the cursor or, given a delay stream, marks the entry delayed so
 * that loadDelayedBlip fetches the record later from the stream at foDelay. readBlipRecord
 * dispatches on the record type to ozGetMetafile, which inflates deflate-compressed metafiles
 * through decompress, or to ozGetBitmap, which copies the bytes as stored. blipHasData then tells
 * a writer whether the Blip ended up holding a usable picture.
 */
#include "graphics/blip.h"

#include <zlib.h>

#include <algorithm>

#include "graphics/streamwindow.h"
#include "storage/error.h"

namespace {

// The record instance that marks a BLIP with a single identifier, by kind.
uint16_t singleIdInstance(uint16_t type) {
    // Only the six known picture kinds have an instance value; any other type yields 0, which
    // readUids then compares against.
    switch (type) {
        case msoblipEMF: return 0x3D4;
        case msoblipWMF: return 0x216;
        case msoblipPICT: return 0x542;
        case msoblipJPEG: return 0x46A;
        case msoblipPNG: return 0x6E0;
        case msoblipDIB: return 0x7A8;
        default: return 0;
    }
}

// Compression byte value that selects inflation; any other value keeps the metafile bytes as
// stored.
constexpr uint8_t kDeflate = 0;
// Fixed metafile header after the identifiers: cb, four rcBounds, two ptSize and cbSave at 4 bytes
// each (32 bytes), plus the compression and filter bytes.
constexpr size_t kMetafileHeaderSize = 34;

// Reads the identifier that begins a BLIP's body, and the primary one when
// the record's instance says there are two (first byte 0 when absent).
// Returns the bytes they take.
size_t readUids(const MSOFBH& header, oz::ByteCursor& body, std::array<uint8_t, 16>& uid,
                std::array<uint8_t, 16>& primary) {
    // An fbt below 0xF018 wraps in 16 bits to a large value that matches no kind.
    uint16_t type = static_cast<uint16_t>(header.fbt - msofbtBlipFirst);
    body.read(uid.data(), uid.size());
    primary[0] = 0;
    // A single-identifier instance leaves primary marked absent and counts 16 bytes; any other
    // instance reads a second identifier and counts 32.
    if (header.inst == singleIdInstance(type)) return uid.size();
    body.read(primary.data(), primary.size());
    return uid.size() + primary.size();
}

}  // namespace

// Fields are read in on-disk order, and the result is always 36, the entry's size without its
// name, whatever the cursor held.
size_t ozGetFBSE(FBSE* fbse, oz::ByteCursor& cur) {
    fbse->btWin32 = cur.u8();
    fbse->btMacOS = cur.u8();
    cur.read(fbse->rgbUid.data(), fbse->rgbUid.size());
    fbse->tag = cur.u16();
    fbse->size = cur.u32();
    fbse->cRef = cur.u32();
    fbse->foDelay = cur.u32();
    fbse->usage = cur.u8();
    fbse->cbName = cur.u8();
    fbse->unused2 = cur.u8();
    fbse->unused3 = cur.u8();
    return cbFBSE;
}

void ozCopyFBSE(FBSE* target, const FBSE& source) { *target = source; }

size_t ozGetBitmap(Bitmap* bitmap, const MSOFBH& header, oz::ByteCursor& body) {
    size_t f = readUids(header, body, bitmap->rgbUid, bitmap->rgbUidPrimary);
    bitmap->tag = body.u8();
    f += 1;
    // Everything after the tag, to the end of the body cursor, is the picture file.
    auto rest = body.take(body.remaining());
    bitmap->data.assign(rest.begin(), rest.end());
    // f counts only the bytes read before the picture, so the result is the declared cbLength
    // unless that claims fewer bytes than the identifiers and tag took.
    return std::max<size_t>(header.cbLength, f);
}

int decompress(std::span<const uint8_t> input, std::vector<uint8_t>& output, uint32_t cbSave, uint32_t cb) {
    output.clear();
    // A zero size is refused, and so is a size past kMaxMetafileBytes, before any allocation.
    if (cb == 0 || cb > kMaxMetafileBytes) {
        ozWarning("compressed metafile: its size %u is %s; no picture\n", cb, cb == 0 ? "zero" : "past the ceiling");
        return 1;
    }
    // Input past cbSave is never offered to the inflater, and a cbSave larger than the input is
    // cut to what is there.
    input = input.first(std::min<size_t>(input.size(), cbSave));
    z_stream z{};
    if (inflateInit(&z) != Z_OK) {
        ozWarning("compressed metafile: the inflater could not start; no picture\n");
        return 1;
    }
    z.next_in = const_cast<Bytef*>(input.data());
    z.avail_in = static_cast<uInt>(input.size());
    // The output grows as the data inflates, so that a size the document
    // merely claims costs nothing.
    size_t got = 0;
    int r = Z_OK;
    while (got < cb) {
        // Each step is at least 64 KiB and otherwise doubles the buffer, capped at what is left of
        // cb: for cb 200000 the steps are 65536, 65536 and 68928.
        size_t step = std::min<size_t>(cb - got, std::max<size_t>(size_t{1} << 16, got));
        output.resize(got + step);
        z.next_out = output.data() + got;
        z.avail_out = static_cast<uInt>(step);
        r = inflate(&z, Z_NO_FLUSH);
        // got grows only by the bytes the inflater actually wrote into this step.
        got += step - z.avail_out;
        if (r != Z_OK) break;
        if (z.avail_out != 0 && z.avail_in == 0) break;  // the input is used up before the end
    }
    // z.msg is read before inflateEnd releases the stream's state.
    const char* why = z.msg;
    inflateEnd(&z);
    // Drops the unfilled tail of the last step.
    output.resize(got);
    // Done when the compressed data ended, or when the metafile's declared
    // size is reached; anything else is damaged or cut short.
    if (r != Z_STREAM_END && got < cb) {
        ozWarning("compressed metafile: damaged data (%s); no picture\n", why ? why : "cut short");
        output.clear();
        return 1;
    }
    return 0;
}

size_t ozGetMetafile(Metafile* metafile, const MSOFBH& header, oz::ByteCursor& body) {
    size_t f = readUids(header, body, metafile->rgbUid, metafile->rgbUidPrimary);
    // Fields follow the fixed header's order; with 16 or 32 identifier bytes, f ends at 50 or 66.
    metafile->cb = body.u32();
    for (auto& v : metafile->rcBounds) v = body.s32();
    for (auto& v : metafile->ptSize) v = body.s32();
    metafile->cbSave = body.u32();
    metafile->compression = body.u8();
    metafile->filter = body.u8();
    f += kMetafileHeaderSize;
    auto rest = body.take(body.remaining());
    // damaged is reset for each record, so a reused Blip carries only the verdict for the last one
    // read.
    metafile->damaged = false;
    if (metafile->compression == kDeflate) {
        metafile->damaged = decompress(rest, metafile->data, metafile->cbSave, metafile->cb) != 0;
    } else {
        // cb and cbSave are not checked against the stored bytes kept here.
        metafile->data.assign(rest.begin(), rest.end());
    }
    return std::max<size_t>(header.cbLength, f);
}

namespace oz {

size_t readBlipRecord(Blip* blip, ByteCursor& cur) {
    MSOFBH header;
    ozGetMSOFBH(&header, cur);
    // The parsers below read only from this body cursor, not from cur.
    ByteCursor body = recordBody(header, cur);
    blip->type = static_cast<uint16_t>(header.fbt - msofbtBlipFirst);
    size_t used = 0;
    switch (blip->type) {
        case msoblipEMF:
        case msoblipWMF:
        case msoblipPICT: used = ozGetMetafile(&blip->metafile, header, body); break;
        case msoblipJPEG:
        case msoblipPNG:
        case msoblipDIB: used = ozGetBitmap(&blip->bitmap, header, body); break;
        // Unknown kinds read nothing from the body, so the result counts only the header.
        default: break;
    }
    // Reading the record is what clears delayed, which is why loadDelayedBlip ends by calling
    // this.
    blip->delayed = false;
    return cbMSOFBH + used;
}

bool loadDelayedBlip(Blip* blip, ozStream* delay) {
    // An entry read in place has no stream offset to follow, so it succeeds at once.
    if (!blip->delayed) return true;
    uint64_t at = blip->fbse.foDelay;
    // Without a stream the size is taken as 0.
    uint64_t size = delay ? streamSize(delay) : 0;
    std::vector<uint8_t> head = streamWindow(delay, at, cbMSOFBH);
    if (head.size() < cbMSOFBH) {
        ozWarning("picture store: a picture at %llu lies past the main stream's %llu bytes; no picture\n",
                  static_cast<unsigned long long>(at), static_cast<unsigned long long>(size));
        return false;
    }
    ByteCursor hc(head);
    MSOFBH header;
    ozGetMSOFBH(&header, hc);
    // The declared body length after the header is tested against the stream size before the whole
    // record is fetched.
    if (!fits(at + cbMSOFBH, header.cbLength, size)) {
        ozWarning("picture store: the picture at %llu claims %u bytes past the main stream's end; no picture\n",
                  static_cast<unsigned long long>(at), header.cbLength);
        return false;
    }
    // The record is fetched whole, header included, so readBlipRecord parses it from its start.
    std::vector<uint8_t> record = streamWindow(delay, at, cbMSOFBH + uint64_t{header.cbLength});
    ByteCursor cur(record);
    readBlipRecord(blip, cur);
    return true;
}

bool blipHasData(const Blip& blip) {
    if (blip.delayed) return false;
    switch (blip.type) {
        case msoblipEMF:
        case msoblipWMF:
        // A metafile counts unless inflation failed; an uncompressed one counts even when its data
        // is empty.
        case msoblipPICT: return !blip.metafile.damaged;
        case msoblipJPEG:
        case msoblipPNG:
        // Bitmaps always count, even with empty data.
        case msoblipDIB: return true;
        default: return false;
    }
}

}  // namespace oz

size_t ozGetBlip(Blip* blip, oz::ByteCursor& cur, ozStream* delay) {
    ozGetFBSE(&blip->fbse, cur);
    blip->name.clear();
    uint8_t cbName = blip->fbse.cbName;
    // The name is read in 16-bit units: cbName 7 reads three units (i 0, 2, 4), and the odd last
    // byte is skipped below.
    for (size_t i = 0; i + 1 < cbName; i += 2) blip->name.push_back(cur.u16());
    if (cbName & 1) cur.u8();
    if (delay) {
        blip->delayed = true;
        // A delayed entry's type stays msoblipERROR until loadDelayedBlip reads its record.
        blip->type = msoblipERROR;
        // Only the entry and its name are counted; the record stays at foDelay.
        return cbFBSE + cbName;
    }
    return cbFBSE + cbName + oz::readBlipRecord(blip, cur);
}

void ozCopyBlip(Blip* target, const Blip& source) { *target = source; }

// Frees the name and both picture buffers but keeps the entry, type and flags.
void ozReleaseBlip(Blip* blip) {
    blip->name.clear();
    blip->name.shrink_to_fit();
    blip->metafile.data.clear();
    blip->metafile.data.shrink_to_fit();
    blip->bitmap.data.clear();
    blip->bitmap.data.shrink_to_fit();
}
