// Office drawing records: the drawing-group data of a Word 97 document (its
// BLIP store and the shapes of its drawings) and the records around an
// inline picture's BLIP. Each record's body is read through a cursor over
// exactly its declared bytes, cut at its parent's end, so a damaged record
// never shifts its neighbours.
#pragma once

#include <cstdint>
#include <vector>

#include "graphics/blip.h"
#include "graphics/msofbh.h"
#include "storage/bytecursor.h"
#include "storage/support.h"

// Record types.
enum : uint16_t {
    msofbtDggContainer = 0xF000,
    msofbtBstoreContainer = 0xF001,
    msofbtDgContainer = 0xF002,
    msofbtSpgrContainer = 0xF003,
    msofbtSpContainer = 0xF004,
    msofbtDgg = 0xF006,
    msofbtBSE = 0xF007,
    msofbtDg = 0xF008,
    msofbtSpgr = 0xF009,
    msofbtSp = 0xF00A,
    msofbtOPT = 0xF00B,
    msofbtTextbox = 0xF00C,
    msofbtClientTextbox = 0xF00D,
    msofbtAnchor = 0xF00E,
    msofbtChildAnchor = 0xF00F,
    msofbtClientAnchor = 0xF010,
    msofbtClientData = 0xF011,
    msofbtColorMRU = 0xF11A,
    msofbtRegroupItems = 0xF11D,
    msofbtDeletedPspl = 0xF11F,
    msofbtSplitMenuColors = 0xF11E,
};

// The shape property that names the shape's picture: a 1-based index into the BLIP store.
constexpr uint16_t kPropPib = 0x104;

struct FDGG {
    uint32_t spidMax = 0;
    uint32_t cidcl = 0;
    uint32_t cspSaved = 0;
    uint32_t cdgSaved = 0;
};
struct FIDCL {
    uint32_t dgid = 0;
    uint32_t cspidCur = 0;
};
struct Dgg {
    FDGG fdgg;
    std::vector<FIDCL> fidcls;
};
struct SplitMenuColors {
    std::vector<uint32_t> colors;
};
struct BstoreContainer {
    std::vector<Blip> blips;
};
struct DggContainer {
    SplitMenuColors splitMenuColors;
    Dgg dgg;
    BstoreContainer bstoreContainer;
};

struct FDG {
    uint32_t csp = 0;
    uint32_t spidCur = 0;
};
struct FSPGR {
    uint32_t left = 0, top = 0, right = 0, bottom = 0;
};
struct FSP {
    uint32_t spid = 0;
    uint32_t grfPersistent = 0;
};
struct FOPTE {
    uint16_t pid : 14 = 0;
    uint16_t fBid : 1 = 0;
    uint16_t fComplex : 1 = 0;  // op is the length of complex data
    uint32_t op = 0;
    std::vector<uint8_t> complexData;
};
struct FAnchor {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};
struct ClientData {
    std::vector<uint8_t> data;
};
struct ClientTextbox {
    std::vector<uint8_t> data;
};
struct FSPContainer {
    FSPGR fspgr;
    FSP fsp;
    bool hasFsp = false;  // only a shape with an FSP record has an id to be found by
    std::vector<FOPTE> fopte;
    FAnchor anchor;
    ClientData clientData;
    ClientTextbox clientTextbox;
};
struct SpgrContainer {
    std::vector<FSPContainer> shapes;
    std::vector<SpgrContainer> groups;
};
struct DgContainer {
    FDG fdg;
    std::vector<SpgrContainer> groups;
};
struct Escher {
    DggContainer dggContainer;
    DgContainer dgContainer;
};

// Shape groups nested deeper than this are skipped (reported once).
constexpr int kMaxShapeGroupDepth = 32;

// Readers: each takes the record's header and a cursor over its body and
// returns the body bytes it used.
size_t ozGetDggContainer(DggContainer* container, const MSOFBH& header, oz::ByteCursor& body, ozStream* delay);
size_t ozGetDgg(Dgg* dgg, const MSOFBH& header, oz::ByteCursor& body);
size_t ozGetFDGG(FDGG* fdgg, oz::ByteCursor& cur);
size_t ozGetFIDCL(FIDCL* fidcl, oz::ByteCursor& cur);
size_t ozGetFDG(FDG* fdg, oz::ByteCursor& cur);
size_t ozGetFSP(FSP* fsp, oz::ByteCursor& cur);
size_t ozGetFSPGR(FSPGR* fspgr, oz::ByteCursor& cur);
size_t ozGetSplitMenuColors(SplitMenuColors* colors, const MSOFBH& header, oz::ByteCursor& body);
size_t ozGetBstoreContainer(BstoreContainer* store, const MSOFBH& header, oz::ByteCursor& body, ozStream* delay);
size_t ozGetDgContainer(DgContainer* container, const MSOFBH& header, oz::ByteCursor& body);
size_t ozGetSpgrContainer(SpgrContainer* group, const MSOFBH& header, oz::ByteCursor& body, int depth = 1);
size_t ozGetFSPContainer(FSPContainer* shape, const MSOFBH& header, oz::ByteCursor& body);
size_t ozGetFOPTEArray(std::vector<FOPTE>& entries, const MSOFBH& header, oz::ByteCursor& body);
// One entry without its complex data; returns 6, or 6 + op for a complex entry.
size_t ozGetFOPTE(FOPTE* entry, oz::ByteCursor& cur);
size_t ozGetFAnchor(FAnchor* anchor, oz::ByteCursor& body);
size_t ozGetClientData(ClientData* data, const MSOFBH& header, oz::ByteCursor& body);
size_t ozGetClientTextbox(ClientTextbox* textbox, const MSOFBH& header, oz::ByteCursor& body);

void ozInitEscher(Escher* escher);
void ozReleaseEscher(Escher* escher);
// Reads drawing-group data: the drawing-group container, then each drawing
// (a label byte and a drawing container). Store entries keep the place of
// their pictures in the delay stream.
void ozGetEscher(Escher* escher, oz::ByteCursor& data, ozStream* delay);
// The same for the lcb bytes at fc of the table stream; data that does not
// lie inside the stream is no data (one warning).
void ozGetEscher(Escher* escher, uint32_t fc, uint32_t lcb, ozStream* tableStream, ozStream* delay);

// The shape with this id: the group's own shapes first, then its sub-groups.
const FSPContainer* ozFindSPID(const SpgrContainer& group, uint32_t spid);

// A drawn object: the shape `spid` of the drawing, the store entry its
// picture property names, and that entry's picture read from the delay
// stream into `blip`. 1 when the Blip was filled, else 0.
int oz0x08(Blip* blip, uint32_t spid, const Escher& escher, ozStream* delay);

namespace oz {
// The store entry a drawn object shows: the 1-based index into the BLIP
// store that the picture property of the shape `spid` names (its first one
// inside the store). 0 when the drawing has no such shape (reported) or the
// shape names no entry. Shapes that name one entry show one picture.
uint32_t shapeStoreEntry(const Escher& escher, uint32_t spid);
// The picture of store entry `entry` (1-based), read from the delay stream
// into `blip`. 1 when the Blip was filled, else 0.
int loadStoreEntry(Blip* blip, const Escher& escher, uint32_t entry, ozStream* delay);
}  // namespace oz
// An inline picture's bytes after its PICF: a shape container and a store
// entry with its BLIP, or a BMP file made of an old metafile. 1 when the
// Blip was filled, else 0 (also when there are no bytes).
int oz0x01(Blip* blip, const std::vector<uint8_t>* picture, uint32_t length);
