// Opening a document: its streams, its FIB, its table stream and the
// verdict the command line acts on.
#include <cstdio>
#include <cstring>

#include "model/oz.h"
#include "model/tokentree.h"
#include "storage/cfb.h"
#include "storage/error.h"
#include "storage/generic.h"
#include "storage/ole.h"

namespace {

// The code of each entry is its index.
const char* const reasons[] = {
    "Nothing wrong",
    "This is an unsupported (as of yet) pre word 6 doc, sorry",
    "This is an unsupported (as of yet) word 6 doc",
    "This is an unsupported (as of yet) word 7 doc",
    "This is an unsupported (as of yet) encrypted document",
    "This is not a word document",
};

const char* const word5Reason = "This is a Word 5 document, which is not supported";

// The first U16 of a plain Word 2 file.
constexpr uint16_t kWord2Ident = 0xA5DB;

}  // namespace

const char* ozReason(int index) {
    if (index < 0 || index >= static_cast<int>(sizeof reasons / sizeof reasons[0])) return reasons[5];
    return reasons[index];
}

// A plain Word 2 file: the document's bytes as one stream in all five roles.
int ozOpenPreOLE(oz::DocumentStorage& storage, std::span<const uint8_t> bytes, ozStream** main, ozStream** table0,
                 ozStream** table1, ozStream** data, ozStream** summary) {
    *main = oz::plainFileStream(storage, bytes);
    *table0 = *table1 = *data = *summary = *main;
    uint16_t wIdent = read_16ubit(*main);
    if (wIdent != kWord2Ident) return -1;
    uint16_t nFib = read_16ubit(*main);
    ozError(("Theres a good chance that this is a word 2 doc of nFib %d\n", nFib));
    ozStream_rewind(*main);
    return 0;
}

namespace oz {

static_assert(kDocumentStartLength >= BB_BLOCK_SIZE);

namespace {

bool startsLikeCompoundFile(std::span<const uint8_t> start) {
    return start.size() >= sizeof kCompoundSignature &&
           std::memcmp(start.data(), kCompoundSignature, sizeof kCompoundSignature) == 0;
}

// A plain Word 2 file is its FIB followed by the text the FIB places: one
// too short to hold the FIB its nFib calls for (or even wIdent and nFib) has
// no text to place, and opening it would give an empty page.
std::string word2Refusal(std::span<const uint8_t> start, uint64_t fileSize) {
    constexpr uint64_t kIdentAndVersion = 4;
    if (fileSize >= kIdentAndVersion) {
        if (start.size() < kIdentAndVersion) return {};
        uint16_t nFib = static_cast<uint16_t>(start[2] | start[3] << 8);
        if (fileSize >= fibLength(kWord2Ident, nFib)) return {};
    }
    return "it is too short to hold a Word 2 FIB (" + std::to_string(fileSize) + " bytes)";
}

}  // namespace

bool startsLikeDocument(std::span<const uint8_t> start) {
    if (startsLikeCompoundFile(start)) return true;
    return start.size() >= 2 && (start[0] | start[1] << 8) == kWord2Ident;
}

std::string refusalFromStart(std::span<const uint8_t> start, uint64_t fileSize, const CfbReadPiece& readPiece) {
    if (start.empty()) return "the file is empty";
    if (!startsLikeDocument(start)) return "it is neither an OLE2 compound file nor a Word 2 file";
    if (startsLikeCompoundFile(start)) return compoundHeaderRefusal(start, fileSize, readPiece);
    return word2Refusal(start, fileSize);
}

}  // namespace oz

int ozInitParser(ozParseState* ps, std::span<const uint8_t> bytes) {
    ps->handlerData = nullptr;
    ps->lsts.clear();
    ps->tableAnalysed = 0;
    ps->cellEnded = 0;
    ps->rowSpans.clear();
    ps->tableRowCount = 0;
    ps->cellEdges.clear();
    ps->cellEdgeCount = 0;
    ps->fieldDepth = 0;
    ps->fieldSeparatorSeen = 0;
    ps->mainStream = ps->tableStream = ps->dataStream = ps->summaryStream = nullptr;
    ps->table0Stream = ps->table1Stream = nullptr;
    int reason = 0;

    ozInitError();
    ps->password[0] = 0;
    tokenTreeInit(ps);

    ps->storage.name = ps->fileName ? ps->fileName : "";
    int ret = ozOLEDecode(ps->storage, bytes, &ps->mainStream, &ps->table0Stream, &ps->table1Stream,
                          &ps->dataStream, &ps->summaryStream);
    if (ret == 2) {
        if (ozOpenPreOLE(ps->storage, bytes, &ps->mainStream, &ps->table0Stream, &ps->table1Stream,
                         &ps->dataStream, &ps->summaryStream) != 0)
            return -1;
    } else if (ret != 0) {
        return -1;
    }
    if (!ps->mainStream) {
        ozOLEFree(ps->storage);
        ozError(("Not a word document\n"));
        return -1;
    }

    ozGetFIB(&ps->fib, ps->mainStream);
    ps->tableStream = ozWhichTableStream(&ps->fib, ps);
    int v = ozQuerySupported(&ps->fib, &reason);
    if ((v & ~FORMAT_ENCRYPTED) != FORMAT_WORD8) ps->dataStream = ps->mainStream;

    if ((v & ~FORMAT_ENCRYPTED) == FORMAT_WORD8 && !ps->tableStream) {
        // Every table of a Word 97 document lives in its table stream: without
        // one there is nothing to read the text's structure from.
        ozError(("This document has neither a \"0Table\" nor a \"1Table\" stream; it cannot be read\n"));
        return -1;
    }
    if (v & FORMAT_ENCRYPTED) {
        // The FIB of an encrypted document is partly ciphertext: it is checked
        // once decryption has read it again.
        return v;
    }
    if (v == FORMAT_WORD5) {
        ozError(("%s\n", word5Reason));
        return FORMAT_WORD5;
    }
    oz::checkFIB(&ps->fib, ps->mainStream, ps->tableStream);
    return 0;
}

void ozSetPassword(const char* password, ozParseState* ps) {
    size_t n = 0;
    if (password) {
        size_t len = std::strlen(password);
        size_t at = 0;
        while (n < 16 && at < len) {
            uint16_t unit = 0;
            int took = our_mbtowc(&unit, password + at, std::min<size_t>(5, len - at));
            if (took <= 0) {
                // A byte that does not start a whole UTF-8 character stands
                // for itself.
                unit = static_cast<unsigned char>(password[at]);
                took = 1;
            }
            ps->password[n++] = unit;
            at += static_cast<size_t>(took);
        }
    }
    ps->password[n] = 0;
}

int ozHtml(ozParseState* ps) {
    // The FIB read now is the readable one (after decryption, when there was
    // any): make it safe for every reader of the walk.
    oz::checkFIB(&ps->fib, ps->mainStream, ps->tableStream);
    if (ps->fib.fComplex) {
        ozDecodeComplex(ps);
        return 0;
    }
    ozDecodeSimple(ps, 0);
    return 0;
}
