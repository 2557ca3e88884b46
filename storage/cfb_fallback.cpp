// The fallback compound-file reader: for files the main reader refuses. It
// reads the header's depot, the small-block depot and the directory plainly
// from the file's bytes, classifies files that are no compound files at all,
// and extracts every stream up to a tree level into memory.
#include <algorithm>
#include <cstring>
#include <new>

#include "storage/cfb.h"
#include "storage/bytecursor.h"
#include "storage/error.h"

namespace {

// Reads a compound file straight from its bytes into a flat vector of pps_entry. decode first
// sorts out non-compound input by its first byte and signature, then loads the big-block depot
// from the header's slots, the small-block depot chain and the directory chain, and decodes each
// 128-byte directory entry. reorder then walks from entry 0 to assign levels and splice previous
// subtrees into next chains. After that, every reached stream is copied into its data, with the
// root's chain becoming the small-block file that small streams read from. Return codes are 5 for
// damage, 8, 2 or 9 for inputs that are not compound files, 4 for a null tree and 10 when memory
// runs out. closeOLEtreefiles and freeOLEtree release the extracted data, and verbosePPSTree
// prints the tree.
constexpr int kDepthLimit = 50;

struct Reader {
    std::span<const uint8_t> file;
    uint64_t fileLen = 0;
    uint64_t fileBlocks = 0;
    std::vector<uint8_t> block;     // header, then the copy buffer
    std::vector<uint32_t> bdepot;   // big-block depot links
    std::vector<uint32_t> sdepot;   // small-block depot links
    bool haveSdepot = false;
    std::vector<uint8_t> root;      // directory blocks
    std::vector<uint32_t> sbdList, rootList;
    std::vector<uint8_t> sbfile;    // the small-block file
    std::vector<pps_entry>* tree = nullptr;
    int depth = 0;
    uint32_t lastNext = kPpsNone;  // entry whose next field receives the previous sibling

    // Reads n bytes at offset; false when they are not all in the file.
    bool readAt(uint64_t offset, uint8_t* dst, size_t n) {
        if (!oz::fits(offset, n, fileLen)) return false;
        if (n) std::memcpy(dst, file.data() + offset, n);
        return true;
    }
    // A whole big block, zero-filled where a short last block ends.
    bool readBlock(uint32_t b, uint8_t* dst) {
        // The header occupies the first block, so block b starts at (b+1)*BB_BLOCK_SIZE; block 3
        // is at 4*BB_BLOCK_SIZE. A block starting at or past the end fails, and a short final
        // block is zero-padded.
        uint64_t off = (static_cast<uint64_t>(b) + 1) * BB_BLOCK_SIZE;
        if (off >= fileLen) return false;
        size_t n = static_cast<size_t>(std::min<uint64_t>(BB_BLOCK_SIZE, fileLen - off));
        std::memset(dst, 0, BB_BLOCK_SIZE);
        return readAt(off, dst, n);
    }
    // A chain through the big-block depot, checked link by link.
    bool chain(uint32_t start, std::vector<uint32_t>& out) {
        // A start of END_OF_CHAIN yields an empty list and true; callers must check for emptiness
        // themselves.
        out.clear();
        uint32_t cur = start;
        while (cur != END_OF_CHAIN) {
            if (cur == SPECIAL_BLOCK || cur == UNUSED_BLOCK || cur >= bdepot.size()) return false;
            if (out.size() >= fileBlocks) return false;  // longer than the file: a loop
            out.push_back(cur);
            cur = bdepot[cur];
        }
        return true;
    }
    bool readChain(const std::vector<uint32_t>& blocks, std::vector<uint8_t>& out) {
        out.assign(blocks.size() * BB_BLOCK_SIZE, 0);
        for (size_t i = 0; i < blocks.size(); ++i)
            if (!readBlock(blocks[i], out.data() + i * BB_BLOCK_SIZE)) return false;
        return true;
    }

    void reorder(uint32_t i, uint16_t level);
    // Reads an entry's chain into its data (the root's into the small-block
    // file); false when the chain is damaged.
    bool extract(pps_entry& e, bool isRoot);
};

void Reader::reorder(uint32_t i, uint16_t level) {
    auto& t = *tree;
    // depth counts every nested call, including siblings reached through next or previous, so a
    // long sibling chain also reaches the limit. An entry cut off here keeps level 0xFFFF and is
    // never extracted.
    if (++depth >= kDepthLimit) {
        ozError(("this ole tree appears far too deep\n"));
        --depth;
        return;
    }
    pps_entry& e = t[i];
    e.level = level;
    if (e.child != kPpsNone) {
        // Indices are below n because decode maps out-of-range links to kPpsNone. A link to an
        // entry that already has a level is cut, which breaks cycles and shared subtrees.
        if (t[e.child].level != 0xFFFF) t[i].child = kPpsNone;  // already reached
        else reorder(e.child, static_cast<uint16_t>(level + 1));
    }
    if (t[i].next != kPpsNone) {
        if (t[t[i].next].level != 0xFFFF) t[i].next = kPpsNone;
        else reorder(t[i].next, level);
    }
    // lastNext is shared across the whole walk, but after the next-chain recursion returns it
    // names the tail of the current level's chain.
    if (t[i].next == kPpsNone) lastNext = i;
    // The previous link is always cleared. An unreached previous subtree is appended to that
    // tail's next, so each level becomes a single list through next alone.
    if (t[i].previous != kPpsNone) {
        uint32_t p = t[i].previous;
        t[i].previous = kPpsNone;
        if (t[p].level == 0xFFFF && lastNext != kPpsNone) {
            t[lastNext].next = p;
            reorder(p, level);
        }
    }
    --depth;
}

bool Reader::extract(pps_entry& e, bool isRoot) {
    // The root's chain holds the small-block file, so it always uses big blocks. Any other entry
    // uses small blocks at kSmallStreamMax bytes or fewer, which needs a small-block depot.
    const bool big = isRoot || e.size > kSmallStreamMax;
    if (!big && !haveSdepot) return false;
    const uint32_t B = big ? BB_BLOCK_SIZE : SB_BLOCK_SIZE;
    const std::vector<uint32_t>& depot = big ? bdepot : sdepot;
    // A chain cannot be longer than the container it points into; for small blocks that is the
    // small-block file read from the root.
    const uint64_t maxSteps = big ? fileBlocks : sbfile.size() / SB_BLOCK_SIZE;
    std::vector<uint8_t>& out = isRoot ? sbfile : e.data;
    out.clear();
    uint64_t left = e.size;
    uint32_t cur = e.start;
    uint64_t steps = 0;
    uint8_t buf[BB_BLOCK_SIZE];
    std::vector<bool> seen(depot.size(), false);
    // A chain that reaches END_OF_CHAIN before size bytes still succeeds, with shorter data.
    while (cur != END_OF_CHAIN && left > 0) {
        if (++steps > maxSteps) return false;  // more blocks than there are: a loop
        if (cur < seen.size()) {
            if (seen[cur]) return false;  // a chain that comes back on itself
            seen[cur] = true;
        }
        // The last block contributes only the bytes still owed; for example, a 100-byte small
        // stream with 64-byte blocks reads 64 and then 36.
        uint32_t chunk = static_cast<uint32_t>(std::min<uint64_t>(B, left));
        if (big) {
            if (!readAt((static_cast<uint64_t>(cur) + 1) * BB_BLOCK_SIZE, buf, chunk)) return false;
        } else {
            uint64_t off = static_cast<uint64_t>(cur) * SB_BLOCK_SIZE;
            if (!oz::fits(off, chunk, sbfile.size())) return false;
            std::memcpy(buf, sbfile.data() + off, chunk);
        }
        out.insert(out.end(), buf, buf + chunk);
        left -= chunk;
        if (left == 0) break;
        // The link is checked only when more bytes are owed, so a final block may lie outside the
        // depot.
        if (cur >= depot.size()) return false;
        cur = depot[cur];
        if (cur == SPECIAL_BLOCK || cur == UNUSED_BLOCK) return false;
    }
    e.extracted = true;
    return true;
}

int decode(Reader& r, std::vector<pps_entry>& tree, uint32_t* rootIndex, uint16_t maxLevel) {
    if (r.file.empty()) return 5;
    const uint8_t c = r.file[0];
    // A printable first byte returns 8 and 0xDB returns 2; anything other than 0xD0 returns 9
    // without reading further.
    if (c >= 0x20 && c <= 0x7E) return 8;
    if (c == 0xDB) return 2;
    if (c != 0xD0) return 9;

    r.fileLen = r.file.size();
    r.fileBlocks = oz::cfbFileBlocks(r.fileLen);
    r.block.assign(BB_BLOCK_SIZE, 0);
    // The whole header block must be present.
    if (!r.readAt(0, r.block.data(), BB_BLOCK_SIZE)) return 5;
    if (std::memcmp(r.block.data(), kCompoundSignature, sizeof kCompoundSignature) != 0) return 9;
    const std::span<const uint8_t> h(r.block);

    uint32_t numbbd = oz::u32At(h, kHeaderNumBbd);
    // Only depot blocks listed in the header are read. The depot starts as UNUSED_BLOCK, so links
    // into unfilled slots fail later.
    if (numbbd > kHeaderDepotSlots) return 5;
    r.bdepot.assign(static_cast<size_t>(numbbd) * kLinksPerBlock, UNUSED_BLOCK);
    uint8_t buf[BB_BLOCK_SIZE];
    for (uint32_t k = 0; k < numbbd; ++k) {
        if (!r.readBlock(oz::u32At(h, kHeaderBbdList + 4 * k), buf)) return 5;
        for (uint32_t j = 0; j < kLinksPerBlock; ++j) r.bdepot[k * kLinksPerBlock + j] = oz::u32At(buf, 4 * j);
    }

    if (!r.chain(oz::u32At(h, kHeaderSbdStart), r.sbdList)) return 5;
    // Without a small-block depot, any small stream makes extract fail and the whole decode
    // returns 5.
    if (!r.sbdList.empty()) {
        std::vector<uint8_t> bytes;
        if (!r.readChain(r.sbdList, bytes)) return 5;
        r.sdepot.resize(bytes.size() / 4);
        for (size_t j = 0; j < r.sdepot.size(); ++j) r.sdepot[j] = oz::u32At(bytes, 4 * j);
        r.haveSdepot = true;
    }
    if (!r.chain(oz::u32At(h, kHeaderRootStart), r.rootList)) return 5;
    if (r.rootList.empty()) return 5;
    if (!r.readChain(r.rootList, r.root)) return 5;

    // Each directory block holds four entries, so the entry count follows from the chain length.
    const uint32_t n = static_cast<uint32_t>(r.rootList.size() * 4);
    tree.assign(n, pps_entry{});
    for (uint32_t i = 0; i < n; ++i) {
        const auto p = std::span<const uint8_t>(r.root).subspan(static_cast<size_t>(i) * 128, 128);
        pps_entry& e = tree[i];
        e.own_index = i;
        uint16_t L = oz::u16At(p, 0x40);
        std::string name;
        // Takes low bytes of UTF-16 units while 2*k < L; L = 5 gives three characters. The name is
        // then cut at the first NUL and at 31 characters.
        for (uint32_t k = 0; k < 32 && 2 * k < L; ++k) name.push_back(static_cast<char>(p[2 * k]));
        name = name.substr(0, std::min<size_t>(name.find('\0'), 31));
        if (!name.empty()) {
            unsigned char c0 = static_cast<unsigned char>(name[0]);
            // A control character in first place is shifted up: 0x05 becomes 'f'.
            if ((c0 >= 0x01 && c0 <= 0x1F) || c0 == 0x7F) name[0] = static_cast<char>(c0 + 0x61);
        }
        // L == 0 marks a free slot; its empty name keeps it out of extraction.
        if (L == 0) {
            e.name.clear();
            e.type = 0;
            e.size = 0;
            e.start = END_OF_CHAIN;
            continue;
        }
        e.name = name;
        e.type = p[0x42];
        // A root type is only allowed at index 0, and the check after the loop requires entry 0 to
        // be the root.
        if (e.type == kPpsRoot) {
            if (i != 0) return 5;
            e.name = "Root Entry";
            *rootIndex = 0;
        }
        // A link outside the directory is no link.
        auto link = [n](uint32_t v) { return v < n ? v : kPpsNone; };
        e.previous = link(oz::u32At(p, 0x44));
        e.next = link(oz::u32At(p, 0x48));
        e.child = link(oz::u32At(p, 0x4C));
        e.start = oz::u32At(p, 0x74);
        e.size = oz::u32At(p, 0x78);
        e.times = {oz::u32At(p, 0x64), oz::u32At(p, 0x6C), oz::u32At(p, 0x68), oz::u32At(p, 0x70)};
    }
    if (tree[0].type != kPpsRoot) return 5;

    // 0xFFFF means not yet reached; entries still unreached after reorder are skipped.
    for (auto& e : tree) e.level = 0xFFFF;
    r.depth = 0;
    r.lastNext = kPpsNone;
    r.reorder(0, 0);

    // Streams that share blocks in a damaged file could multiply the bytes
    // extracted; a sound file's streams add up to less than the file.
    const uint64_t budget = 2 * r.fileLen + (1u << 20);
    uint64_t total = 0;
    for (uint32_t i = 0; i < n; ++i) {
        pps_entry& e = tree[i];
        // Storages carry no data, and free or unnamed slots are skipped.
        if (e.type == kPpsStorage || e.name.empty() || e.level == 0xFFFF) continue;
        // maxLevel 0 means no limit.
        if (maxLevel != 0 && e.level > maxLevel) continue;
        // Index 0 is exempt and is the first entry extracted, so the small-block file exists
        // before any small stream reads from it.
        if (i != 0 && total + e.size > budget) {
            ozWarning("stream '%s' of %u bytes not extracted: the streams exceed the file's size\n", e.name.c_str(),
                      e.size);
            continue;
        }
        // One damaged chain fails the whole decode, leaving the tree partly filled.
        if (!r.extract(e, i == 0)) return 5;
        total += e.data.size();
    }
    return 0;
}

}  // namespace

int cfbFallbackDecode(std::span<const uint8_t> bytes, std::vector<pps_entry>* tree, uint32_t* root,
                      uint16_t maxLevel) {
    // On any later failure the tree keeps whatever decode had filled in.
    if (tree) tree->clear();
    if (!tree) return 4;
    uint32_t dummyRoot = 0;
    Reader r;
    r.file = bytes;
    r.tree = tree;
    // Sizes taken from the file can make vector growth throw; those two exceptions become code 10,
    // and any other propagates.
    try {
        return decode(r, *tree, root ? root : &dummyRoot, maxLevel);
    } catch (const std::bad_alloc&) {
        return 10;
    } catch (const std::length_error&) {
        return 10;
    }
}

void closeOLEtreefiles(std::vector<pps_entry>& tree, uint32_t index) {
    std::vector<uint32_t> work{index};
    std::vector<bool> seen(tree.size(), false);
    while (!work.empty()) {
        uint32_t i = work.back();
        work.pop_back();
        // Out-of-range links and revisits are ignored, so damaged or cyclic links end the walk.
        if (i >= tree.size() || seen[i]) continue;
        seen[i] = true;
        pps_entry& e = tree[i];
        work.push_back(e.previous);
        work.push_back(e.next);
        // A non-stream entry with a child is descended into. Streams and childless entries have
        // their data released, capacity included, and are marked not extracted.
        if (e.type != kPpsStream && e.child != kPpsNone) {
            work.push_back(e.child);
        } else {
            e.data.clear();
            e.data.shrink_to_fit();
            e.extracted = false;
        }
    }
}

// Releases data reachable from entry 0, then empties the vector and frees its capacity.
void freeOLEtree(std::vector<pps_entry>* tree) {
    if (!tree) return;
    if (!tree->empty()) closeOLEtreefiles(*tree, 0);
    tree->clear();
    tree->shrink_to_fit();
}

void verbosePPSTree(const std::vector<pps_entry>& tree, uint32_t start, int level, FILE* out) {
    // Previous links are not followed; after reorder they are cleared for reached entries, so next
    // and child reach every entry reorder placed.
    std::vector<bool> seen(tree.size(), false);
    struct Item {
        uint32_t index;
        int level;
    };
    std::vector<Item> work{{start, level}};
    while (!work.empty()) {
        Item it = work.back();
        work.pop_back();
        if (it.index >= tree.size() || seen[it.index]) continue;
        seen[it.index] = true;
        const pps_entry& e = tree[it.index];
        std::string indent(static_cast<size_t>(std::max(0, it.level)) * 3, ' ');
        // Next is pushed before child, so a storage's children print right after it, indented
        // three more spaces per level.
        work.push_back({e.next, it.level});
        if (e.type == kPpsStream) {
            fprintf(out, "%sFILE %02lx %5ld %s\n", indent.c_str(), static_cast<unsigned long>(it.index),
                    static_cast<long>(e.size), e.name.c_str());
        } else {
            fprintf(out, "%sDIR  %02lx %s\n", indent.c_str(), static_cast<unsigned long>(it.index), e.name.c_str());
            work.push_back({e.child, it.level + 1});
        }
    }
}
