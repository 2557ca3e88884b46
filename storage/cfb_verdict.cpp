// Judging a compound file from its header: the refusals of the two readers
// (cfb.cpp with cfb_dir.cpp, and cfb_fallback.cpp) that the first 512 bytes,
// the file's size and the directory's first entry already decide. The
// command line asks before it reads a file whole, so that a file neither
// reader could open (the signature and then gigabytes of zeros) costs no time
// or memory in proportion to its size.
//
// Each rule is a check one reader makes, taken in that reader's order; a file
// is refused only when both readers would refuse it, since the fallback opens
// files the main reader turns away. Neither reader looks at the byte order or
// the block-size shifts (blocks are 512 and 64 bytes whatever they say), so
// they decide nothing here either.
#include <algorithm>
#include <string>

#include "storage/bytecursor.h"
#include "storage/cfb.h"

namespace {

// What is wrong, the plainest first: of the two readers' faults the verdict
// names the plainer.
enum class Fault {
    None,
    FatTooBig,
    FatExtension,
    NoFat,
    DirectoryOutside,
    NoRoot,
    MiniFatOutside,
    MiniStreamOutside,
};

const char* faultText(Fault f) {
    switch (f) {
        case Fault::FatTooBig: return "its compound-file header lists a FAT the file cannot hold";
        case Fault::FatExtension: return "its compound-file header lists a FAT extension the file cannot hold";
        case Fault::NoFat: return "its compound-file header lists no FAT";
        case Fault::DirectoryOutside: return "its compound-file header places the directory outside the file";
        case Fault::NoRoot: return "its compound-file directory has no root entry";
        case Fault::MiniFatOutside: return "its compound-file header places the small-block FAT outside the file";
        case Fault::MiniStreamOutside:
            return "its compound-file root entry places the small-block stream outside the file";
        default: return "";
    }
}

constexpr uint64_t kHeaderLinks = static_cast<uint64_t>(kHeaderDepotSlots) * kLinksPerBlock;

struct Header {
    std::span<const uint8_t> bytes;
    uint64_t size = 0;
    uint64_t fileBlocks = 0;  // what both readers check block numbers against
    uint64_t links = 0;       // the main reader's link table
    uint32_t numbbd = 0, numxbbd = 0, xbbdStart = 0, dirStart = 0, sbdStart = 0;

    Header(std::span<const uint8_t> b, uint64_t fileSize) : bytes(b), size(fileSize) {
        numbbd = oz::u32At(bytes, kHeaderNumBbd);
        numxbbd = oz::u32At(bytes, kHeaderNumXbbd);
        xbbdStart = oz::u32At(bytes, kHeaderXbbdStart);
        dirStart = oz::u32At(bytes, kHeaderRootStart);
        sbdStart = oz::u32At(bytes, kHeaderSbdStart);
        fileBlocks = oz::cfbFileBlocks(size);
        links = oz::cfbLinkCount(size, numxbbd);
    }
    BLP depotBlock(uint32_t k) const { return oz::u32At(bytes, kHeaderBbdList + 4 * static_cast<size_t>(k)); }
};

// The directory's first entry, which both readers take for the root.
struct RootEntry {
    uint16_t nameLength = 0;
    uint8_t type = 0;
    BLP start = END_OF_CHAIN;
    uint32_t size = 0;

    explicit RootEntry(std::span<const uint8_t> p)
        : nameLength(oz::u16At(p, 0x40)),
          type(oz::ByteCursor(p).window(0x42, 1).u8()),
          start(oz::u32At(p, 0x74)),
          size(oz::u32At(p, 0x78)) {}
};

// The main reader (read_bb, then read_pps up to the directory's first block).
Fault mainHeaderFault(const Header& h) {
    if (h.numbbd > kHeaderDepotSlots + static_cast<uint64_t>(kExtensionDepotSlots) * h.numxbbd)
        return Fault::FatTooBig;
    if (h.numbbd > h.fileBlocks) return Fault::FatTooBig;
    if (h.numxbbd > h.fileBlocks) return Fault::FatExtension;
    // The header's depot blocks that the link table reaches.
    const uint64_t first = std::min(h.links, kHeaderLinks);
    for (uint32_t k = 0; k < std::min(h.numbbd, kHeaderDepotSlots) && k * uint64_t{kLinksPerBlock} < first; ++k)
        if (h.depotBlock(k) >= h.fileBlocks) return Fault::FatTooBig;
    if (h.numxbbd != 0) {
        // Extension blocks in a file the header's slots map whole, or a first
        // one outside the file when the depot needs it.
        if (first != kHeaderLinks) return Fault::FatExtension;
        if (h.links > kHeaderLinks && h.numbbd > kHeaderDepotSlots && h.xbbdStart >= h.fileBlocks)
            return Fault::FatExtension;
    }
    // A directory chain that starts outside the link table is empty.
    if (h.dirStart >= h.links) return Fault::DirectoryOutside;
    return Fault::None;
}

// The main reader on the directory's first entry (read_pps, read_sb), once
// its header has passed: the directory's first block is then whole in the file.
Fault mainRootFault(const Header& h, const RootEntry& e) {
    // A name of no characters, or of more than 32, is a blank entry: no root.
    if (e.nameLength == 0 || e.nameLength > 64) return Fault::NoRoot;
    if (e.start == END_OF_CHAIN) return Fault::None;
    if (e.start >= h.links) return Fault::MiniStreamOutside;
    // With a small-block file there must be a small-block depot to read.
    if (h.sbdStart != END_OF_CHAIN && h.sbdStart >= h.links) return Fault::MiniFatOutside;
    return Fault::None;
}

// The fallback reader (decode) up to the directory's first block.
Fault fallbackHeaderFault(const Header& h) {
    if (h.numbbd > kHeaderDepotSlots) return Fault::FatTooBig;
    for (uint32_t k = 0; k < h.numbbd; ++k)
        if (h.depotBlock(k) >= h.fileBlocks) return Fault::FatTooBig;
    // Its chains run through the depot's own links only.
    const uint64_t depotLinks = static_cast<uint64_t>(h.numbbd) * kLinksPerBlock;
    if (h.sbdStart != END_OF_CHAIN && h.sbdStart >= depotLinks)
        return h.numbbd == 0 ? Fault::NoFat : Fault::MiniFatOutside;
    if (h.dirStart >= depotLinks) return h.numbbd == 0 ? Fault::NoFat : Fault::DirectoryOutside;
    if (h.dirStart >= h.fileBlocks) return Fault::DirectoryOutside;
    return Fault::None;
}

// The fallback reader on the directory's first entry: it must be a named
// root, and the root's first block (the small-block file) must be in the file.
Fault fallbackRootFault(const Header& h, const RootEntry& e) {
    if (e.nameLength == 0 || e.type != kPpsRoot) return Fault::NoRoot;
    if (e.size > 0 && e.start != END_OF_CHAIN &&
        !oz::fits((static_cast<uint64_t>(e.start) + 1) * BB_BLOCK_SIZE, std::min<uint64_t>(BB_BLOCK_SIZE, e.size),
                  h.size))
        return Fault::MiniStreamOutside;
    return Fault::None;
}

constexpr size_t kEntrySize = 128;

}  // namespace

namespace oz {

std::string compoundHeaderRefusal(std::span<const uint8_t> header, uint64_t fileSize, const CfbReadPiece& readPiece) {
    if (header.size() < std::min<uint64_t>(fileSize, BB_BLOCK_SIZE)) return {};
    // The fallback reader needs the whole header; the main one, a block after it.
    if (fileSize < BB_BLOCK_SIZE)
        return "its compound-file header is cut short (" + std::to_string(fileSize) + " bytes)";
    const Header h(header, fileSize);
    Fault main = mainHeaderFault(h);
    Fault fallback = fallbackHeaderFault(h);
    if (main == Fault::None || fallback == Fault::None) {
        // A reader that has not refused yet has the directory's first block
        // in the file.
        const uint64_t at = (static_cast<uint64_t>(h.dirStart) + 1) * BB_BLOCK_SIZE;
        std::vector<uint8_t> entry;
        if (at >= fileSize || !readPiece || !readPiece(at, kEntrySize, entry)) return {};
        // What lies past the end of a short last block reads as zeros.
        entry.resize(kEntrySize, 0);
        const RootEntry root(entry);
        if (main == Fault::None) main = mainRootFault(h, root);
        if (fallback == Fault::None) fallback = fallbackRootFault(h, root);
    }
    if (main == Fault::None || fallback == Fault::None) return {};
    return faultText(std::min(main, fallback));
}

}  // namespace oz
