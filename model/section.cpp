/*
 * Reads a section's exception from the main stream, applies its sprms to a SEP, and expresses an
 * object's size as a share of the section's text area. readSectionSEP drives the read. It resets
 * the SEP, seeks to the exception and lets ozGetSEPX copy the length-prefixed grpprl. It then
 * hands the grpprl to the Word 97 or Word 6 apply function, frees it, and puts the stream back
 * where it was.
 */
#include "model/section.h"

#include <algorithm>

#include "model/sprm.h"
#include "storage/error.h"
#include "storage/generic.h"

void ozGetSEPX(int /*ver*/, SEPX* sepx, ozStream* s) {
    *sepx = SEPX{};
    if (!s) return;
    uint64_t pos = ozStream_tell(s);
    uint64_t size = oz::streamSize(s);
    uint16_t cb = read_16ubit(s);
    // Bytes left after the two-byte length, or 0 when the stream ends before them. Example: size
    // 100 at position 90 leaves 8, so a claimed cb of 20 is cut to 8 with a warning.
    uint64_t there = size > pos + 2 ? size - (pos + 2) : 0;
    size_t n = cb;
    if (n > there) {
        ozWarning("section exception at %llu claims %u bytes, %llu are there\n", static_cast<unsigned long long>(pos),
                  cb, static_cast<unsigned long long>(there));
        n = static_cast<size_t>(there);
    }
    sepx->grpprl.resize(n);
    if (n) ozStream_read(sepx->grpprl.data(), 1, n, s);
    // cb records the bytes actually read, not the claimed length, so anything bounded by cb stays
    // inside grpprl.
    sepx->cb = static_cast<uint16_t>(n);
}

void ozReleaseSEPX(SEPX* sepx) {
    // Clearing and shrinking frees the buffer, and cb 0 means a later apply sees no sprms.
    sepx->grpprl.clear();
    sepx->grpprl.shrink_to_fit();
    sepx->cb = 0;
}

namespace {

// Applies a section grpprl (version 7: Word 97, 5: Word 6); true when a
// section sprm was among its sprms.
bool applySectionGrpprl(int version, SEP* sep, const SEPX* sepx, const STSH* stsh) {
    // Bounded by both cb and the vector size, so a SEPX whose cb exceeds its bytes is read only as
    // far as the bytes go.
    size_t n = std::min<size_t>(sepx->cb, sepx->grpprl.size());
    bool changed = false;
    oz::forEachSprm(version, std::span<const uint8_t>(sepx->grpprl.data(), n),
                    [&](uint16_t code, oz::ByteCursor& operand) {
                        // Only the SEP is given, so sprms of other groups act on a scratch record
                        // inside applySprm and are lost.
                        Sprm sprm = ozApplySprmFromBucket(version, code, nullptr, nullptr, sep, stsh, operand, nullptr);
                        // Group 4 is the one applySprm sends to the SEP.
                        if (sprm.sgc == 4) changed = true;
                    });
    return changed;
}

}  // namespace

int ozAddSEPXFromBucket(SEP* sep, const SEPX* sepx, const STSH* stsh) {
    // A null SEPX leaves the SEP untouched and reports no change.
    if (!sepx) return 0;
    return applySectionGrpprl(7, sep, sepx, stsh) ? 1 : 0;
}

int ozAddSEPXFromBucket6(SEP* sep, const SEPX* sepx, const STSH* stsh) {
    if (!sepx) return 0;
    return applySectionGrpprl(5, sep, sepx, stsh) ? 1 : 0;
}

namespace {

// The share of `extent` in `text`, both in twips, as a percentage clamped to
// 0..100. Page sizes and margins come from the document: a text area of no
// size has no meaningful share, so the object takes it all.
float share(int16_t extent, int64_t text) {
    if (text <= 0) return 100.0f;
    // Example: 1440 twips against the default text width of 8640 gives 16.67. Negative extents
    // clamp to 0, and extents wider than the text clamp to 100.
    double r = 100.0 * static_cast<double>(extent) / static_cast<double>(text);
    return static_cast<float>(std::clamp(r, 0.0, 100.0));
}

}  // namespace

float ozRelativeWidth(int16_t width, const SEP* sep) {
    if (!sep) return 100.0f;
    // Computed in 64 bits so that margins wider than the page give a negative width, which share
    // turns into 100, instead of wrapping round in uint32_t. The defaults give 12240 - 1800 - 1800
    // = 8640.
    int64_t text = static_cast<int64_t>(sep->xaPage) - static_cast<int64_t>(sep->dxaLeft) -
                   static_cast<int64_t>(sep->dxaRight);
    return share(width, text);
}

float ozRelativeHeight(int16_t height, const SEP* sep) {
    if (!sep) return 100.0f;
    // The defaults give 15840 - 1440 - 1440 = 12960. The top and bottom margins are signed, so a
    // negative one adds to the height.
    int64_t text = static_cast<int64_t>(sep->yaPage) - static_cast<int64_t>(sep->dyaTop) -
                   static_cast<int64_t>(sep->dyaBottom);
    return share(height, text);
}

bool oz::readSectionSEP(int ver, SEP* sep, uint32_t fcSepx, ozStream* mainStream, const STSH* stsh) {
    // Reset first, so every early return leaves the defaults.
    ozInitSEP(sep);
    if (fcSepx == 0xFFFFFFFF || !mainStream) return false;
    // Saved here and restored below, so the caller's reading position survives the seek.
    uint32_t back = ozStream_tell(mainStream);
    bool changed = false;
    uint32_t at = ozNormFC(fcSepx, nullptr);
    if (at >= oz::streamSize(mainStream)) {
        ozWarning("section exception at %u lies past the end of the main stream; section keeps its defaults\n", at);
    } else {
        ozStream_goto(mainStream, at);
        SEPX sepx;
        ozGetSEPX(ver, &sepx, mainStream);
        // Version 7 uses two-byte codes; any other version takes the Word 6 path.
        changed = (ver == 7 ? ozAddSEPXFromBucket(sep, &sepx, stsh) : ozAddSEPXFromBucket6(sep, &sepx, stsh)) != 0;
        ozReleaseSEPX(&sepx);
    }
    ozStream_goto(mainStream, back);
    return changed;
}
