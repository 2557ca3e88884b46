/*
 * Parses drawing records from the table stream into the Escher tree. That tree holds a
 * drawing-group container (cluster data, split-menu colors and the BLIP store) and a drawing
 * container (shape groups and their shapes). Every record begins with an 8-byte header read by
 * ozGetMSOFBH. Each container body is walked record by record, with known children parsed into
 * fields and the rest skipped with a report. The store is filled through ozGetBlip with the delay
 * stream, so pictures stay unread until needed. Lookups go from a shape id to its shape, from the
 * shape's properties to a store entry, and from that entry to a loaded Blip.
 */
#include "graphics/escher.h"

#include <algorithm>

#include "storage/error.h"

namespace {

// Walks the records of a container body, handing each record's own body to
// `handle`; a record it does not take (false) is stepped over and reported.
// A tail too short for a header ends the walk.
template <class Handle>
size_t walkContainer(oz::ByteCursor& body, Handle handle) {
    // The loop stops when fewer bytes than a header remain, so a trailing partial record is never
    // parsed.
    while (body.remaining() >= cbMSOFBH) {
        MSOFBH header;
        ozGetMSOFBH(&header, body);
        oz::ByteCursor child = oz::recordBody(header, body);
        // An unhandled record is only reported, and the walk goes on with the next header.
        if (!handle(header, child)) ozError(("Eating type 0x%x\n", static_cast<unsigned>(header.fbt)));
    }
    // A tail shorter than a header is consumed as well, so the result is the body's full length.
    body.skip(body.remaining());
    return body.pos();
}

}  // namespace

// The first word packs a 4-bit version in its low bits and a 12-bit instance above it: 0x0F2F
// gives ver 0xF and inst 0x0F2.
size_t ozGetMSOFBH(MSOFBH* header, oz::ByteCursor& cur) {
    uint16_t w = cur.u16();
    header->ver = w & 0xF;
    header->inst = w >> 4;
    header->fbt = cur.u16();
    header->cbLength = cur.u32();
    return cbMSOFBH;
}

// Skips no more than the cursor holds but returns the declared length, so a cut-short record still
// reports its full claimed size.
size_t ozEatmsofbt(const MSOFBH& header, oz::ByteCursor& cur) {
    cur.skip(std::min<size_t>(header.cbLength, cur.remaining()));
    return header.cbLength;
}

// This and the fixed-size readers below always return their structure's size, whatever the cursor
// held.
size_t ozGetFDGG(FDGG* fdgg, oz::ByteCursor& cur) {
    fdgg->spidMax = cur.u32();
    fdgg->cidcl = cur.u32();
    fdgg->cspSaved = cur.u32();
    fdgg->cdgSaved = cur.u32();
    return 16;
}

size_t ozGetFIDCL(FIDCL* fidcl, oz::ByteCursor& cur) {
    fidcl->dgid = cur.u32();
    fidcl->cspidCur = cur.u32();
    return 8;
}

size_t ozGetFDG(FDG* fdg, oz::ByteCursor& cur) {
    fdg->csp = cur.u32();
    fdg->spidCur = cur.u32();
    return 8;
}

size_t ozGetFSP(FSP* fsp, oz::ByteCursor& cur) {
    fsp->spid = cur.u32();
    fsp->grfPersistent = cur.u32();
    return 8;
}

size_t ozGetFSPGR(FSPGR* fspgr, oz::ByteCursor& cur) {
    fspgr->left = cur.u32();
    fspgr->top = cur.u32();
    fspgr->right = cur.u32();
    fspgr->bottom = cur.u32();
    return 16;
}

size_t ozGetDgg(Dgg* dgg, const MSOFBH& header, oz::ByteCursor& body) {
    ozGetFDGG(&dgg->fdgg, body);
    dgg->fidcls.clear();
    // With cidcl 0 no clusters are read, whatever the record's length.
    if (dgg->fdgg.cidcl == 0) return 16;
    // The clusters the record really holds, whatever it claims.
    size_t n = header.cbLength >= 16 ? (header.cbLength - 16) / 8 : 0;
    // n is also capped by the bytes left: a cbLength of 40 gives (40-16)/8 = 3 clusters if at
    // least 24 bytes remain.
    n = std::min(n, body.remaining() / 8);
    // A mismatch with cidcl is only reported; the count computed from the record wins.
    if (n != dgg->fdgg.cidcl)
        ozWarning("Must be %d, not %d as specs, test algor gives %d\n", static_cast<int>(n),
                  static_cast<int>(dgg->fdgg.cidcl), static_cast<int>(dgg->fdgg.cspSaved - dgg->fdgg.cidcl));
    dgg->fidcls.resize(n);
    for (auto& f : dgg->fidcls) ozGetFIDCL(&f, body);
    return 16 + 8 * n;
}

size_t ozGetSplitMenuColors(SplitMenuColors* colors, const MSOFBH& header, oz::ByteCursor& body) {
    // Each color takes 4 bytes, and n is limited by both the declared length and the bytes
    // present, so a trailing 1 to 3 bytes are left unread.
    size_t n = std::min<size_t>(header.cbLength / 4, body.remaining() / 4);
    colors->colors.resize(n);
    for (auto& c : colors->colors) c = body.u32();
    return 4 * n;
}

// Each BSE child adds one Blip in record order, so store entry number k names blips[k-1]; with a
// delay stream the pictures are not read here.
size_t ozGetBstoreContainer(BstoreContainer* store, const MSOFBH&, oz::ByteCursor& body, ozStream* delay) {
    return walkContainer(body, [&](const MSOFBH& h, oz::ByteCursor& child) {
        if (h.fbt != msofbtBSE) return false;
        store->blips.emplace_back();
        ozGetBlip(&store->blips.back(), child, delay);
        return true;
    });
}

// A repeated Dgg or split-menu record overwrites the earlier one, while a repeated store appends
// to the same blips list.
size_t ozGetDggContainer(DggContainer* container, const MSOFBH&, oz::ByteCursor& body, ozStream* delay) {
    return walkContainer(body, [&](const MSOFBH& h, oz::ByteCursor& child) {
        switch (h.fbt) {
            case msofbtDgg: ozGetDgg(&container->dgg, h, child); return true;
            case msofbtSplitMenuColors: ozGetSplitMenuColors(&container->splitMenuColors, h, child); return true;
            case msofbtBstoreContainer: ozGetBstoreContainer(&container->bstoreContainer, h, child, delay); return true;
            default: return false;
        }
    });
}

// The id word keeps pid in the low 14 bits, fBid in bit 14 and fComplex in bit 15: 0xC104 gives
// pid 0x104, fBid 1 and fComplex 1.
size_t ozGetFOPTE(FOPTE* entry, oz::ByteCursor& cur) {
    uint16_t w = cur.u16();
    entry->pid = w & 0x3FFF;
    entry->fBid = (w >> 14) & 1;
    entry->fComplex = (w >> 15) & 1;
    entry->op = cur.u32();
    entry->complexData.clear();
    // A complex entry counts its 6 bytes plus op, the length of its data after the table;
    // ozGetFOPTEArray fills that data in.
    return entry->fComplex ? 6 + size_t{entry->op} : 6;
}

size_t ozGetFOPTEArray(std::vector<FOPTE>& entries, const MSOFBH& header, oz::ByteCursor& body) {
    entries.clear();
    // The entries come first, then the complex data of the complex ones in
    // entry order. The declared sizes are counted as the table claims them,
    // but no entry and no complex data is read past the body.
    uint64_t sum = 0;
    // sum advances by declared sizes: with cbLength 18 and a first entry that is complex with op
    // 6, sum reaches 12 and then 18, so the loop reads two entries.
    while (sum < header.cbLength && body.remaining() >= 6) {
        FOPTE e;
        sum += ozGetFOPTE(&e, body);
        entries.push_back(std::move(e));
    }
    for (auto& e : entries) {
        if (!e.fComplex) continue;
        // Complex data is taken in entry order and cut to what the body still holds, so a short
        // body leaves later entries with partial or empty data.
        auto bytes = body.take(std::min<size_t>(e.op, body.remaining()));
        e.complexData.assign(bytes.begin(), bytes.end());
    }
    // The result is what was actually read, which can be less than cbLength.
    return body.pos();
}

size_t ozGetFAnchor(FAnchor* anchor, oz::ByteCursor& body) {
    // The body's length picks the layout: 16 bytes or more give four signed 32-bit values, and
    // anything shorter gives the byte form below.
    if (body.remaining() >= 16) {
        anchor->left = body.s32();
        anchor->top = body.s32();
        anchor->right = body.s32();
        anchor->bottom = body.s32();
        return 16;
    }
    // The 4-byte client anchor Word writes: one byte into each value.
    anchor->left = body.u8();
    anchor->top = body.u8();
    anchor->right = body.u8();
    anchor->bottom = body.u8();
    return 4;
}

// The body is kept as raw bytes, unparsed; ozGetClientTextbox below does the same.
size_t ozGetClientData(ClientData* data, const MSOFBH&, oz::ByteCursor& body) {
    auto bytes = body.take(body.remaining());
    data->data.assign(bytes.begin(), bytes.end());
    return bytes.size();
}

size_t ozGetClientTextbox(ClientTextbox* textbox, const MSOFBH&, oz::ByteCursor& body) {
    auto bytes = body.take(body.remaining());
    textbox->data.assign(bytes.begin(), bytes.end());
    return bytes.size();
}

// The shape is reset first, so hasFsp stays false unless an Sp record appears; all three anchor
// kinds write the same anchor, and the last one read wins.
size_t ozGetFSPContainer(FSPContainer* shape, const MSOFBH&, oz::ByteCursor& body) {
    *shape = FSPContainer{};
    return walkContainer(body, [&](const MSOFBH& h, oz::ByteCursor& child) {
        switch (h.fbt) {
            case msofbtSpgr: ozGetFSPGR(&shape->fspgr, child); return true;
            case msofbtSp:
                ozGetFSP(&shape->fsp, child);
                shape->hasFsp = true;
                return true;
            case msofbtOPT: ozGetFOPTEArray(shape->fopte, h, child); return true;
            case msofbtAnchor:
            case msofbtChildAnchor:
            case msofbtClientAnchor: ozGetFAnchor(&shape->anchor, child); return true;
            case msofbtClientData: ozGetClientData(&shape->clientData, h, child); return true;
            case msofbtClientTextbox: ozGetClientTextbox(&shape->clientTextbox, h, child); return true;
            case msofbtTextbox:
            case msofbtDeletedPspl:
            // These kinds are reported as unimplemented yet counted as handled, so the walk issues
            // no skip report for them.
            case msofbtRegroupItems: ozError(("unimp\n")); return true;
            default: return false;
        }
    });
}

size_t ozGetSpgrContainer(SpgrContainer* group, const MSOFBH&, oz::ByteCursor& body, int depth) {
    return walkContainer(body, [&](const MSOFBH& h, oz::ByteCursor& child) {
        switch (h.fbt) {
            case msofbtSpContainer:
                group->shapes.emplace_back();
                ozGetFSPContainer(&group->shapes.back(), h, child);
                return true;
            case msofbtSpgrContainer:
                // Top groups start at depth 1, so groups are kept down to kMaxShapeGroupDepth
                // levels; deeper ones are dropped with all their shapes, which bounds the
                // recursion.
                if (depth >= kMaxShapeGroupDepth) {
                    ozWarning("drawing: shape groups nested more than %d deep; the deeper ones are left out\n",
                              kMaxShapeGroupDepth);
                    return true;
                }
                group->groups.emplace_back();
                ozGetSpgrContainer(&group->groups.back(), h, child, depth + 1);
                return true;
            default: return false;
        }
    });
}

size_t ozGetDgContainer(DgContainer* container, const MSOFBH&, oz::ByteCursor& body) {
    return walkContainer(body, [&](const MSOFBH& h, oz::ByteCursor& child) {
        switch (h.fbt) {
            case msofbtDg: ozGetFDG(&container->fdg, child); return true;
            case msofbtSpgrContainer:
                container->groups.emplace_back();
                ozGetSpgrContainer(&container->groups.back(), h, child, 1);
                return true;
            default: return false;
        }
    });
}

// Both init and release reset the tree to a default Escher, dropping every shape and store entry.
void ozInitEscher(Escher* escher) { *escher = Escher{}; }

void ozReleaseEscher(Escher* escher) { *escher = Escher{}; }

void ozGetEscher(Escher* escher, oz::ByteCursor& data, ozStream* delay) {
    ozInitEscher(escher);
    while (data.remaining() >= cbMSOFBH) {
        MSOFBH header;
        ozGetMSOFBH(&header, data);
        oz::ByteCursor body = oz::recordBody(header, data);
        // Only the two container kinds are accepted at top level; the first other record stops the
        // parse and keeps what was read so far.
        if (header.fbt == msofbtDggContainer) {
            ozGetDggContainer(&escher->dggContainer, header, body, delay);
        } else if (header.fbt == msofbtDgContainer) {
            // A second drawing container goes into the same dgContainer, with its groups appended
            // after the first one's and its FDG overwritten.
            ozGetDgContainer(&escher->dgContainer, header, body);
        } else {
            ozError(("Not a container, panic (%x)\n", static_cast<unsigned>(header.fbt)));
            break;
        }
        if (data.remaining() > 0) data.u8();  // the next drawing's label
    }
}

void ozGetEscher(Escher* escher, uint32_t fc, uint32_t lcb, ozStream* tableStream, ozStream* delay) {
    std::vector<uint8_t> bytes;
    ozInitEscher(escher);
    // The tree was already reset, so a missing table stream or a failed read leaves it empty.
    if (!tableStream || !oz::readTable(tableStream, fc, lcb, bytes, "drawing data")) return;
    oz::ByteCursor cur(bytes);
    ozGetEscher(escher, cur, delay);
}

// Depth-first: a group's own shapes are searched before its subgroups and the first match wins;
// shapes without an Sp record never match.
const FSPContainer* ozFindSPID(const SpgrContainer& group, uint32_t spid) {
    for (const auto& shape : group.shapes)
        if (shape.hasFsp && shape.fsp.spid == spid) return &shape;
    for (const auto& sub : group.groups)
        if (const FSPContainer* found = ozFindSPID(sub, spid)) return found;
    return nullptr;
}

uint32_t oz::shapeStoreEntry(const Escher& escher, uint32_t spid) {
    const FSPContainer* shape = nullptr;
    for (const auto& group : escher.dgContainer.groups)
        if ((shape = ozFindSPID(group, spid))) break;
    if (!shape) {
        ozError(("Damn found nothing\n"));
        // 0 means no entry, both for a missing shape and for a shape without a usable property.
        return 0;
    }
    size_t stored = escher.dggContainer.bstoreContainer.blips.size();
    // The first kPropPib property whose op lies from 1 to the store's size gives the entry; other
    // values are passed over.
    for (const auto& e : shape->fopte)
        if (e.pid == kPropPib && e.op >= 1 && e.op <= stored) return e.op;
    return 0;
}

int oz::loadStoreEntry(Blip* blip, const Escher& escher, uint32_t entry, ozStream* delay) {
    const auto& blips = escher.dggContainer.bstoreContainer.blips;
    // Entry numbers are 1-based, as shapeStoreEntry returns them.
    if (entry < 1 || entry > blips.size()) return 0;
    // A delayed picture loads into this copy, so the store entry itself stays delayed.
    ozCopyBlip(blip, blips[entry - 1]);
    return oz::loadDelayedBlip(blip, delay) ? 1 : 0;
}

int oz0x08(Blip* blip, uint32_t spid, const Escher& escher, ozStream* delay) {
    uint32_t entry = oz::shapeStoreEntry(escher, spid);
    // 0 when the shape has no store entry; otherwise whether that entry's picture loaded.
    return entry ? oz::loadStoreEntry(blip, escher, entry, delay) : 0;
}

int oz0x01(Blip* blip, const std::vector<uint8_t>* picture, uint32_t length) {
    if (!picture) return 0;
    oz::ByteCursor cur(picture->data(), std::min<size_t>(picture->size(), length));
    // The bytes are checked only after the cursor, cut to length, holds at least 2 of them.
    if (cur.size() >= 2 && picture->at(0) == 'B' && picture->at(1) == 'M') {
        // The BMP file made of an old metafile.
        blip->type = msoblipDIB;
        blip->bitmap.data.assign(cur.data(), cur.data() + cur.size());
        return 1;
    }
    int found = 0;
    while (cur.remaining() >= cbMSOFBH) {
        MSOFBH header;
        ozGetMSOFBH(&header, cur);
        oz::ByteCursor body = oz::recordBody(header, cur);
        if (header.fbt == msofbtSpContainer) {
            FSPContainer shape;
            // Shape containers are parsed only to step over them; the parsed shape is discarded.
            ozGetFSPContainer(&shape, header, body);
        } else if (header.fbt == msofbtBSE) {
            // Each BSE body is read into the same blip with no delay stream, so its picture is
            // read in place, and a later BSE overwrites an earlier one.
            ozGetBlip(blip, body, nullptr);
            found = 1;
        } else {
            // Any other record ends the search with 0, even after a BSE was found.
            ozError(("Not a shape container\n"));
            return 0;
        }
    }
    return found;
}
