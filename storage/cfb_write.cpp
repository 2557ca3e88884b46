// Creating compound files: allocation, stream writes, writing the tables
// out, and the debugging aids.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "storage/cfb.h"

namespace {

// Stores v as four bytes, lowest first: 0x12345678 becomes 78 56 34 12, the byte order every
// header, table and entry field below is written in.
void put32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}
// Same low-byte-first order for 16-bit fields: 0x3E becomes 3E 00.
void put16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

// Upper-cases ASCII letters only; every other byte, including values above 0x7F, is compared by
// its raw value.
unsigned char upper(unsigned char c) { return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 32) : c; }

// The order siblings are searched in by readers of the format: shorter
// names first, then the upper-cased names.
bool formatLess(const PPS* a, const PPS* b) {
    // Length decides first, so "Zz" sorts before "aaa" whatever the letters.
    if (a->name.size() != b->name.size()) return a->name.size() < b->name.size();
    for (size_t i = 0; i < a->name.size(); ++i) {
        unsigned char x = upper(static_cast<unsigned char>(a->name[i]));
        unsigned char y = upper(static_cast<unsigned char>(b->name[i]));
        // Letters are compared upper-cased, so "abc" and "ABC" are equal and neither is less;
        // stable_sort then keeps their insertion order.
        if (x != y) return x < y;
    }
    return false;
}

// Allocates n big blocks chained in order; their numbers in `out`.
void allocChain(Cfb* fs, size_t n, std::vector<BLP>& out) {
    // Any previous contents of out are dropped; with n of 0 out stays empty.
    out.clear();
    for (size_t i = 0; i < n; ++i) {
        BLP b = next_free_bb(fs);
        // The block is marked END_OF_CHAIN before the next call, otherwise next_free_bb would hand
        // the same unused block out again; it also leaves the chain terminated at every step.
        fs->bb[b] = END_OF_CHAIN;
        // Links the previous block to this one: free blocks 5, 6, 9 give bb[5]=6, bb[6]=9,
        // bb[9]=END_OF_CHAIN.
        if (!out.empty()) fs->bb[out.back()] = b;
        out.push_back(b);
    }
}

// Writes 32-bit values into a block, the rest of the block 0xFF.
bool writeLinks(Cfb* fs, BLP blk, const BLP* v, size_t n) {
    uint8_t* p = get_block_ptr(fs, blk, true);
    if (!p) return false;
    // Slots past n read back as 0xFFFFFFFF, so a partly used table block has no stray links.
    std::memset(p, 0xFF, BB_BLOCK_SIZE);
    for (size_t i = 0; i < n && i < kLinksPerBlock; ++i) put32(p + 4 * i, v[i]);
    return true;
}

// The first entry of fs->pps is taken as the root; an empty list gives null, which write_sb and
// write_pps turn into failure.
PPS* rootOf(Cfb* fs) { return fs->pps.empty() ? nullptr : fs->pps.front().get(); }

}  // namespace

// Returns 0 on success, 8 when out is null, 4 when the file can't be created and 6 when it can't
// be grown to one block; *out stays null on every failure.
int cfb_create_vfs(Cfb** out, const char* path, bool try_mmap, const CfbWrappers* wrappers) {
    cfb_return_val_if_fail(out != NULL, 8);
    *out = nullptr;
    auto fs = std::make_unique<Cfb>();
    fs->wrappers = take_wrapper_functions(wrappers);
    fs->path = path ? path : "";
    // O_TRUNC drops any existing contents, so an existing file is rewritten from nothing.
    int fd = path ? fs->wrappers.open3(path, O_CREAT | O_TRUNC | O_RDWR | O_CLOEXEC, 0660) : -1;
    if (fd < 0) {
        cfb_message("Can't create file '%s'\n", fs->path.c_str());
        return 4;
    }
    fs->fd = fd;
    uint8_t zero = 0;
    // Seeking to 511 and writing one byte makes the file exactly 512 bytes, room for the header
    // block.
    if (fs->wrappers.lseek(fd, 511, SEEK_SET) < 0 || fs->wrappers.write(fd, &zero, 1) != 1) {
        cfb_message("Serious error extending file to %d bytes\n", 512);
        fs->wrappers.close(fd);
        return 6;
    }
    fs->mode = 'w';
    uint64_t len = 0;
    // When the size can't be read, the header's 512 bytes are assumed.
    if (fs->wrappers.getfilesize(fd, &len) != 0) {
        cfb_message("Warning couldn't get the size of the file '%s'\n", fs->path.c_str());
        len = 512;
    } else if (len % BB_BLOCK_SIZE != 0) {
        cfb_message("Warning file %llu non-integer number of blocks\n", static_cast<unsigned long long>(len));
    }
    fs->length = len;
    cfb_message(try_mmap ? "I can't mmap that file, falling back to slower method\n"
                         : "I won't mmap that file, using a slower method\n");

    // The header is built in fs->mem; its first 0x50 bytes are zeroed and the rest set to 0xFF, so
    // header slots that are never written read as 0xFFFFFFFF.
    uint8_t* h = fs->mem.data();
    std::memset(h, 0, 0x50);
    std::memset(h + 0x50, 0xFF, BB_BLOCK_SIZE - 0x50);
    std::memcpy(h, kCompoundSignature, sizeof kCompoundSignature);
    put16(h + 0x18, 0x3E);
    put16(h + 0x1A, 3);
    put16(h + 0x1C, 0xFFFE);
    // The two shift fields, 9 and 6, give 2^9 = 512-byte big blocks and 2^6 = 64-byte small
    // blocks, matching BB_BLOCK_SIZE and SB_BLOCK_SIZE.
    put16(h + 0x1E, 9);
    put16(h + 0x20, 6);
    put32(h + 0x38, 0x1000);
    // A new file starts with no depot blocks and empty directory, small-depot and extension
    // chains; cfb_cleanup fills these in.
    put32(h + kHeaderNumBbd, 0);
    put32(h + kHeaderRootStart, END_OF_CHAIN);
    put32(h + kHeaderSbdStart, END_OF_CHAIN);
    put32(h + kHeaderXbbdStart, END_OF_CHAIN);
    fs->header_read = true;

    // The root starts without a small-block file; next_free_sb sets its start when the first small
    // block is needed.
    auto root = std::make_unique<PPS>();
    root->name = "Root Entry";
    root->type = kPpsRoot;
    root->start = END_OF_CHAIN;
    fs->pps.push_back(std::move(root));
    fs->entry_count = 1;
    *out = fs.release();
    return 0;
}

bool cfb_cleanup(Cfb* fs) {
    cfb_return_val_if_fail(fs != NULL, false);
    // Files not opened for writing have nothing to flush and count as success.
    if (fs->mode != 'w') return true;
    // The order matters: write_sb sets the root's start and size before write_pps encodes the root
    // entry, and write_bb runs last because its depot must cover every big block the first two
    // allocate; && stops at the first failure.
    return write_sb(fs) && write_pps(fs) && write_bb(fs);
}

int pps_create(Cfb* fs, PPS** out, PPS* parent, const char* name, int type) {
    if (!fs || !out || !parent || !name) {
        cfb_message("duff arguments to pps_create\n");
        return 8;
    }
    // A directory entry holds 31 characters and the terminator.
    if (std::strlen(name) > 31) {
        cfb_message("Name '%s' is longer than 31 characters\n", name);
        return 8;
    }
    auto e = std::make_unique<PPS>();
    e->name = name;
    e->type = type;
    e->size = 0;
    e->start = END_OF_CHAIN;
    *out = ppsInsertSorted(parent, std::move(e));
    // The count is raised here, but write_pps recounts the tree before writing.
    fs->entry_count++;
    fs->dirty = true;  // a new entry is a change to write out
    return 0;
}

int cfb_unlink(Cfb* /*fs*/, const char* /*path*/) {
    cfb_message("Unimplemented\n");
    return 7;
}

int cfb_directory(std::vector<std::string>* names, Cfb* fs, const char* path) {
    cfb_return_val_if_fail(fs != NULL, 8);
    cfb_return_val_if_fail(path != NULL, 8);
    cfb_return_val_if_fail(names != NULL, 8);
    PPS* p = nullptr;
    // The lookup must succeed and find an entry before names is touched, so on any error the
    // caller's list keeps its old contents.
    int r = path_to_pps(&p, fs, path, "", false);
    if (r != 0) return r;
    if (!p) return 2;
    names->clear();
    for (auto& c : p->children)
        if (!c->name.empty()) names->push_back(c->name);
    return 0;
}

int cfb_stat(oz::CfbStat* stat, Cfb* fs, const char* path, const char* name) {
    cfb_return_val_if_fail(stat != NULL, 8);
    cfb_return_val_if_fail(fs != NULL, 8);
    cfb_return_val_if_fail(path != NULL, 8);
    PPS* p = nullptr;
    int r = path_to_pps(&p, fs, path, name, false);
    if (r != 0) return r;
    if (!p) return 2;
    stat->type = p->type;
    stat->size = p->size;
    return 0;
}

BLP next_free_bb(Cfb* fs) {
    // The search starts at bb_free_hint; the block found is not marked, so the caller must set its
    // link before the next call or it is returned again.
    for (size_t i = fs->bb_free_hint; i < fs->bb.size(); ++i) {
        if (fs->bb[i] == UNUSED_BLOCK) {
            fs->bb_free_hint = static_cast<BLP>(i);
            return static_cast<BLP>(i);
        }
    }
    // Extend the file by one block.
    BLP b = static_cast<BLP>(fs->bb.size());
    fs->bb.push_back(UNUSED_BLOCK);
    // Block b lives at (b + 1) * 512 because the header takes the first 512 bytes: b = 3 needs a
    // length of at least 2560; max keeps the length from ever shrinking.
    fs->length = std::max<uint64_t>(fs->length, (static_cast<uint64_t>(b) + 2) * BB_BLOCK_SIZE);
    fs->bb_free_hint = b;
    return b;
}

BLP next_free_sb(Cfb* fs) {
    // UNUSED_BLOCK doubles as the "none found" marker, since no index takes that value.
    BLP idx = UNUSED_BLOCK;
    for (size_t i = fs->sb_free_hint; i < fs->sb.size(); ++i) {
        if (fs->sb[i] == UNUSED_BLOCK) {
            idx = static_cast<BLP>(i);
            break;
        }
    }
    if (idx == UNUSED_BLOCK) {
        idx = static_cast<BLP>(fs->sb.size());
        fs->sb.push_back(UNUSED_BLOCK);
    }
    fs->sb_free_hint = idx;
    // Each big block carries 8 small blocks (512 / 64), so the small-block file grows until it
    // spans ceil(sb.size() / 8) big blocks: 9 small blocks need 2.
    while (fs->sbf.size() < (fs->sb.size() + 7) / 8) {
        BLP b = next_free_bb(fs);
        fs->bb[b] = END_OF_CHAIN;
        if (!fs->sbf.empty()) fs->bb[fs->sbf.back()] = b;
        else if (PPS* root = rootOf(fs)) root->start = b;
        fs->sbf.push_back(b);
    }
    return idx;
}

bool cfb_append_block(CfbStream* s) {
    cfb_return_val_if_fail(s != NULL, false);
    Cfb* fs = s->file;
    if (!fs || !s->pps) return false;
    // block_type 1 selects big blocks; any other value uses small blocks.
    const bool big = s->block_type == 1;
    BLP b = big ? next_free_bb(fs) : next_free_sb(fs);
    std::vector<BLP>& table = big ? fs->bb : fs->sb;
    // The new block is terminated before it is linked, for the same reason as in allocChain: an
    // unmarked block would be handed out again.
    table[b] = END_OF_CHAIN;
    if (!s->blocks.empty()) table[s->blocks.back()] = b;
    else s->pps->start = b;
    s->blocks.push_back(b);
    s->has_blocks = true;
    return true;
}

void free_allocation(Cfb* fs, BLP start, bool big) {
    if (!fs) return;
    std::vector<BLP>& table = big ? fs->bb : fs->sb;
    const char* kind = big ? "BB" : "SB";
    if (big) cfb_message("FIXME: this should also free up blocks\n");
    BLP cur = start;
    // Each block on the chain goes back to UNUSED_BLOCK; the walk stops at END_OF_CHAIN or at an
    // index past the table.
    while (cur != END_OF_CHAIN && cur < table.size()) {
        BLP nxt = table[cur];
        // A block that links to itself is freed and ends the walk.
        if (nxt == cur) {
            cfb_message("Serious bug: cyclic ring in %s allocation\n", kind);
            table[cur] = UNUSED_BLOCK;
            break;
        }
        // A special or unused link ends the walk with the current block left as it is.
        if (nxt == SPECIAL_BLOCK || nxt == UNUSED_BLOCK) {
            cfb_message("Serious bug: Special / Unused block in %s allocation\n", kind);
            break;
        }
        table[cur] = UNUSED_BLOCK;
        cur = nxt;
    }
    if (big) {
        // The hint goes back to 0 so the freed blocks, which may lie below it, can be found again.
        fs->bb_free_hint = 0;
        return;
    }
    fs->sb_free_hint = 0;
    // Shrink the small-block file to what the last used small block needs.
    long long last = -1;
    for (size_t i = fs->sb.size(); i-- > 0;)
        if (fs->sb[i] != UNUSED_BLOCK) {
            last = static_cast<long long>(i);
            break;
        }
    // Big blocks still needed: ceil((last + 1) / 8); last = 9 gives 2, and last = -1 (nothing
    // used) gives 0.
    size_t needBig = static_cast<size_t>((last + 1 + 7) / 8);
    for (size_t i = needBig; i < fs->sbf.size(); ++i)
        if (fs->sbf[i] < fs->bb.size()) fs->bb[fs->sbf[i]] = UNUSED_BLOCK;
    if (fs->sbf.size() > needBig) {
        fs->sbf.resize(needBig);
        fs->bb_free_hint = 0;
    }
    // The shortened chain is terminated at its new last block, or, when nothing is left, the root
    // loses its small-block file.
    if (!fs->sbf.empty()) fs->bb[fs->sbf.back()] = END_OF_CHAIN;
    else if (PPS* root = rootOf(fs)) root->start = END_OF_CHAIN;
    // The small-block table is cut to the last used block; with none used it becomes empty.
    fs->sb.resize(static_cast<size_t>(last + 1));
}

int64_t cfb_write_bb(CfbStream* s, const uint8_t* src, uint32_t length) {
    cfb_return_val_if_fail(s != NULL, -1);
    cfb_return_val_if_fail(src != NULL || length == 0, -1);
    Cfb* fs = s->file;
    if (!fs || !s->pps) return -1;
    // Stream sizes and positions are 32-bit, so a write that would end past UINT32_MAX is refused
    // before anything changes.
    if (static_cast<uint64_t>(s->position) + length > UINT32_MAX) return -1;
    fs->dirty = true;
    uint32_t written = 0;
    while (written < length) {
        // Position 1000 lies in block 1 at offset 488, so at most 24 bytes go there before the
        // next block.
        size_t idx = s->position / BB_BLOCK_SIZE;
        // Blocks are appended until the target index exists, so a write past the end also
        // allocates every block in between.
        while (idx >= s->blocks.size())
            if (!cfb_append_block(s)) return -1;
        uint8_t* p = get_block_ptr(fs, s->blocks[idx], true);
        if (!p || fs->write_failed) return -1;
        uint32_t off = s->position % BB_BLOCK_SIZE;
        uint32_t chunk = std::min(BB_BLOCK_SIZE - off, length - written);
        std::memcpy(p + off, src + written, chunk);
        s->position += chunk;
        written += chunk;
        // The size only grows; overwriting inside the stream leaves it as it was.
        s->size = std::max(s->size, s->position);
    }
    // The entry's size is updated only after a complete write; an early -1 leaves it at its old
    // value.
    s->pps->size = s->size;
    return fs->write_failed ? -1 : written;
}

int64_t cfb_write_sb(CfbStream* s, const uint8_t* src, uint32_t length) {
    cfb_return_val_if_fail(s != NULL, -1);
    cfb_return_val_if_fail(src != NULL || length == 0, -1);
    Cfb* fs = s->file;
    if (!fs || !s->pps) return -1;
    fs->dirty = true;
    uint64_t end = static_cast<uint64_t>(s->position) + length;
    // Either the write's end or the stream's current size passing kSmallStreamMax moves the whole
    // stream to big blocks.
    if (std::max<uint64_t>(end, s->size) > kSmallStreamMax) {
        // The stream outgrows small blocks: move what it has to big blocks,
        // then write the rest there.
        std::vector<uint8_t> old(s->size);
        // The caller's position is kept so the new data still lands where asked once the old
        // contents are rewritten.
        uint32_t pos = s->position;
        if (s->size > 0) {
            s->position = 0;
            // read_copy reads from the stream's position, which is why it is set to 0 first.
            if (!s->read_copy(s, old.data(), s->size)) return -1;
        }
        // Freeing the small chain also shrinks the small-block file, as free_allocation does for
        // small blocks.
        free_allocation(fs, s->pps->start, false);
        s->pps->start = END_OF_CHAIN;
        s->blocks.clear();
        s->has_blocks = true;
        // After this switch the stream's methods and cfb_append_block use big blocks.
        cfb_stream_set_methods(s, true);
        s->size = 0;
        s->position = 0;
        // The old contents go back at offset 0, in newly allocated big blocks.
        if (!old.empty() && cfb_write_bb(s, old.data(), static_cast<uint32_t>(old.size())) < 0) return -1;
        s->position = pos;
        return cfb_write_bb(s, src, length);
    }
    uint32_t written = 0;
    while (written < length) {
        size_t idx = s->position / SB_BLOCK_SIZE;
        while (idx >= s->blocks.size())
            if (!cfb_append_block(s)) return -1;
        BLP n = s->blocks[idx];
        // Small block n lies in big block sbf[n / 8] at offset (n % 8) * 64: n = 10 is in sbf[1]
        // at byte 128.
        if (n / 8 >= fs->sbf.size()) return -1;
        uint8_t* p = get_block_ptr(fs, fs->sbf[n / 8], true);
        if (!p || fs->write_failed) return -1;
        uint32_t off = s->position % SB_BLOCK_SIZE;
        uint32_t chunk = std::min(SB_BLOCK_SIZE - off, length - written);
        std::memcpy(p + (n % 8) * SB_BLOCK_SIZE + off, src + written, chunk);
        s->position += chunk;
        written += chunk;
        s->size = std::max(s->size, s->position);
    }
    s->pps->size = s->size;
    return fs->write_failed ? -1 : written;
}

int cfb_stream_duplicate(CfbStream** out, CfbStream* s) {
    cfb_return_val_if_fail(out != NULL, 8);
    cfb_return_val_if_fail(s != NULL, 8);
    cfb_message("Do NOT use this function, it is unsafe with the blocks array\n");
    // The copy has its own blocks vector and position but refers to the same file and entry.
    auto d = std::make_unique<CfbStream>(*s);
    if (d->file) {
        // The copy is counted and registered with the file as an open stream.
        d->file->open_streams++;
        d->file->live.push_back(d.get());
    }
    *out = d.release();
    return 0;
}

bool write_sb(Cfb* fs) {
    PPS* root = rootOf(fs);
    if (!root) return false;
    if (fs->sbf.size() * 8 < fs->sb.size())
        cfb_message("Not enough descriptor / blocks being written %d %d\n", static_cast<int>(fs->sbf.size()),
                    static_cast<int>(fs->sb.size()));
    long long last = -1;
    // Only the table up to the last used small block is written; trailing unused blocks are
    // dropped.
    for (size_t i = fs->sb.size(); i-- > 0;)
        if (fs->sb[i] != UNUSED_BLOCK) {
            last = static_cast<long long>(i);
            break;
        }
    uint8_t* h = fs->mem.data();
    // With no small blocks the header records an empty small depot and the root gets no
    // small-block file.
    if (last < 0) {
        put32(h + kHeaderSbdStart, END_OF_CHAIN);
        put32(h + kHeaderNumSbd, 0);
        root->start = END_OF_CHAIN;
        root->size = 0;
    } else {
        size_t n = static_cast<size_t>(last) + 1;
        // Depot blocks needed: ceil(n / kLinksPerBlock); with 128 links per block, 130 small
        // blocks need 2.
        size_t nblocks = (n + kLinksPerBlock - 1) / kLinksPerBlock;
        std::vector<BLP> links(fs->sb.begin(), fs->sb.begin() + static_cast<long>(n));
        // Padding the last depot block with UNUSED_BLOCK lets every depot block be written whole.
        links.resize(nblocks * kLinksPerBlock, UNUSED_BLOCK);
        std::vector<BLP> depot;
        allocChain(fs, nblocks, depot);
        for (size_t i = 0; i < nblocks; ++i)
            if (!writeLinks(fs, depot[i], links.data() + i * kLinksPerBlock, kLinksPerBlock)) return false;
        put32(h + kHeaderSbdStart, depot.front());
        put32(h + kHeaderNumSbd, static_cast<uint32_t>(nblocks));
        root->start = fs->sbf.empty() ? END_OF_CHAIN : fs->sbf.front();
        // The small-block file's size: every big block it spans.
        root->size = static_cast<uint32_t>(fs->sbf.size() * BB_BLOCK_SIZE);
    }
    // Both small tables are consumed here, so this must run once, before write_pps encodes the
    // root entry with these values.
    fs->sb.clear();
    fs->sbf.clear();
    return !fs->write_failed;
}

// Entries are numbered in preorder with an explicit stack; children are pushed in reverse so the
// first child is popped, and numbered, first; the root gets 0.
void pps_encode_tree_initial(Cfb* fs, PPS* e, unsigned* counter) {
    // Tree order: an entry, its children, then its following siblings.
    std::vector<PPS*> work{e};
    while (!work.empty()) {
        PPS* p = work.back();
        work.pop_back();
        p->index = (*counter)++;
        uint8_t* slot = get_pps_ptr(fs, p->index, true);
        if (!slot) {
            fs->write_failed = true;
            return;
        }
        // Every slot starts zeroed, so fields not set below are 0.
        std::memset(slot, 0, 128);
        size_t n = std::min<size_t>(p->name.size(), 31);
        if (p->name.empty()) cfb_message("No name %u\n", *counter);
        for (size_t i = 0; i < n; ++i) {
            // Each byte becomes one UTF-16 unit with a zero high byte, written low byte first.
            slot[2 * i] = static_cast<uint8_t>(p->name[i]);  // unsigned: no sign extension
            slot[2 * i + 1] = 0;
        }
        // The length is in bytes with the terminator: "Root Entry" (10 characters) gives 22; an
        // empty name gives 0, which readers take as a blank entry.
        put16(slot + 0x40, p->name.empty() ? 0 : static_cast<uint16_t>((n + 1) * 2));
        slot[0x42] = static_cast<uint8_t>(p->type);
        // The three links start empty; pps_encode_tree_chain fills them once every entry has its
        // index.
        put32(slot + 0x44, kPpsNone);
        put32(slot + 0x48, kPpsNone);
        put32(slot + 0x4C, kPpsNone);
        put32(slot + 0x74, p->start);
        put32(slot + 0x78, p->size);
        if (p->type == kPpsRoot) {
            const uint8_t clsid[16] = {0x00, 0x09, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                       0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};
            std::memcpy(slot + 0x50, clsid, 16);
        } else if (p->size > kSmallStreamMax) {
            put32(slot + 0x50, 0x00020900);
        } else {
            put32(slot + 0x64, 0x09299C3C);
            put32(slot + 0x6C, 0x09299C3C);
        }
        // Reverse pushing makes the stack pop children in their list order.
        for (auto it = p->children.rbegin(); it != p->children.rend(); ++it) work.push_back(it->get());
    }
}

void pps_encode_tree_chain(Cfb* fs, PPS* root) {
    // Each storage's children become a balanced search tree in the format's
    // name order, linked through previous (smaller) and next (larger); the
    // deepest level is red, the rest black, which keeps the tree a valid
    // red-black tree and its depth logarithmic.
    std::vector<PPS*> storages{root};
    // Only storages are queued, starting from the root; streams have no children to link.
    while (!storages.empty()) {
        PPS* st = storages.back();
        storages.pop_back();
        std::vector<PPS*> kids;
        for (auto& c : st->children) {
            kids.push_back(c.get());
            if (c->type == kPpsStorage) storages.push_back(c.get());
        }
        uint32_t childLink = kPpsNone;
        std::vector<uint32_t> prev(kids.size(), kPpsNone), next(kids.size(), kPpsNone);
        std::vector<uint8_t> color(kids.size(), 1);
        if (!kids.empty()) {
            // Sorting in the format's name order makes prev/next links a valid search tree for
            // readers.
            std::stable_sort(kids.begin(), kids.end(), formatLess);
            int depthMax = 0;
            while ((size_t(1) << (depthMax + 1)) - 1 < kids.size()) ++depthMax;
            struct Range {
                size_t lo, hi;
                int depth;
                long parent;  // kid position, or -1 for the storage
                bool right;
            };
            std::vector<Range> work{{0, kids.size(), 0, -1, false}};
            while (!work.empty()) {
                Range r = work.back();
                work.pop_back();
                if (r.lo >= r.hi) continue;
                // Splitting at midpoints balances the tree: 5 kids give 2 at the top, 1 and 4
                // below, then 0 and 3 at depth 2, which are colored red.
                size_t mid = r.lo + (r.hi - r.lo) / 2;
                uint32_t idx = kids[mid]->index;
                // The subtree's top becomes the storage's child link, or its parent's prev or
                // next.
                if (r.parent < 0) childLink = idx;
                else if (r.right) next[static_cast<size_t>(r.parent)] = idx;
                else prev[static_cast<size_t>(r.parent)] = idx;
                // A single child (depthMax 0) stays black.
                color[mid] = (r.depth == depthMax && depthMax > 0) ? 0 : 1;
                work.push_back({r.lo, mid, r.depth + 1, static_cast<long>(mid), false});
                work.push_back({mid + 1, r.hi, r.depth + 1, static_cast<long>(mid), true});
            }
        }
        uint8_t* self = get_pps_ptr(fs, st->index, true);
        if (!self) {
            fs->write_failed = true;
            return;
        }
        // The storage's own entry gets color 1, the value used for black here.
        self[0x43] = 1;
        put32(self + 0x4C, childLink);
        for (size_t k = 0; k < kids.size(); ++k) {
            uint8_t* slot = get_pps_ptr(fs, kids[k]->index, true);
            if (!slot) {
                fs->write_failed = true;
                return;
            }
            put32(slot + 0x44, prev[k]);
            put32(slot + 0x48, next[k]);
            slot[0x43] = color[k];
        }
    }
}

bool write_pps(Cfb* fs) {
    PPS* root = rootOf(fs);
    if (!root) return false;
    // Count the entries as they stand (the tree is the truth).
    unsigned count = 0;
    std::vector<PPS*> work{root};
    while (!work.empty()) {
        PPS* p = work.back();
        work.pop_back();
        ++count;
        for (auto& c : p->children) work.push_back(c.get());
    }
    fs->entry_count = count;
    std::vector<BLP> blocks;
    // Four 128-byte entries fit in a 512-byte block: 5 entries need 2 blocks; the root alone makes
    // count at least 1, so blocks is never empty.
    allocChain(fs, (count + 3) / 4, blocks);
    put32(fs->mem.data() + kHeaderRootStart, blocks.front());
    fs->dir_chain = blocks;
    fs->dir_stop = END_OF_CHAIN;
    // Unused slots of the last block are empty entries without links.
    for (unsigned i = count; i < blocks.size() * 4; ++i) {
        uint8_t* slot = get_pps_ptr(fs, i, true);
        if (!slot) return false;
        std::memset(slot, 0, 128);
        put32(slot + 0x44, kPpsNone);
        put32(slot + 0x48, kPpsNone);
        put32(slot + 0x4C, kPpsNone);
    }
    unsigned counter = 0;
    // Indices must be assigned first, because the chain pass reads each child's index to build
    // links.
    pps_encode_tree_initial(fs, root, &counter);
    pps_encode_tree_chain(fs, root);
    // The tree is released once encoded; the directory now lives only in the blocks.
    destroy_pps(fs->pps);
    return !fs->write_failed;
}

bool write_bb(Cfb* fs) {
    // Depot blocks hold the links of every block, themselves included, and
    // beyond the header's 109 slots their numbers go to extension blocks,
    // which need links of their own: allocate until everything is covered.
    std::vector<BLP> depot, ext;
    for (;;) {
        // Each allocation below grows bb, so the need is recomputed every pass until the allocated
        // blocks cover themselves too.
        size_t needD = (fs->bb.size() + kLinksPerBlock - 1) / kLinksPerBlock;
        // Depot blocks past the header's slots need ceil((needD - kHeaderDepotSlots) /
        // kExtensionDepotSlots) extension blocks.
        size_t needX = needD > kHeaderDepotSlots
                           ? (needD - kHeaderDepotSlots + kExtensionDepotSlots - 1) / kExtensionDepotSlots
                           : 0;
        if (depot.size() >= needD && ext.size() >= needX) break;
        BLP b = next_free_bb(fs);
        // Depot blocks are added before extension blocks; depot blocks are marked SPECIAL_BLOCK
        // and extension blocks ADDITIONAL_SPECIAL_BLOCK in the table they describe.
        if (depot.size() < needD) {
            fs->bb[b] = SPECIAL_BLOCK;
            depot.push_back(b);
        } else {
            fs->bb[b] = ADDITIONAL_SPECIAL_BLOCK;
            ext.push_back(b);
        }
    }
    uint8_t* h = fs->mem.data();
    put32(h + kHeaderNumBbd, static_cast<uint32_t>(depot.size()));
    for (uint32_t k = 0; k < kHeaderDepotSlots; ++k)
        put32(h + kHeaderBbdList + 4 * k, k < depot.size() ? depot[k] : UNUSED_BLOCK);
    put32(h + kHeaderXbbdStart, ext.empty() ? END_OF_CHAIN : ext.front());
    put32(h + kHeaderNumXbbd, static_cast<uint32_t>(ext.size()));
    for (size_t x = 0; x < ext.size(); ++x) {
        BLP v[kLinksPerBlock];
        std::fill(v, v + kLinksPerBlock, UNUSED_BLOCK);
        for (size_t k = 0; k < kExtensionDepotSlots; ++k) {
            size_t d = kHeaderDepotSlots + x * kExtensionDepotSlots + k;
            if (d < depot.size()) v[k] = depot[d];
        }
        // The slot after the depot numbers links to the next extension block, or ends the chain.
        v[kExtensionDepotSlots] = x + 1 < ext.size() ? ext[x + 1] : END_OF_CHAIN;
        if (!writeLinks(fs, ext[x], v, kLinksPerBlock)) return false;
    }
    for (size_t i = 0; i < depot.size(); ++i) {
        size_t from = i * kLinksPerBlock;
        // The last depot block takes only the remaining links; writeLinks fills the rest with
        // 0xFF.
        size_t n = std::min<size_t>(kLinksPerBlock, fs->bb.size() - from);
        if (!writeLinks(fs, depot[i], fs->bb.data() + from, n)) return false;
    }
    // The table is consumed once written, so a second write_bb would have nothing to cover.
    fs->bb.clear();
    return !fs->write_failed;
}

// ---------------------------------------------------------------------------
// Debugging aids

void characterise_block(Cfb* /*fs*/, BLP blk, std::string* text) {
    if (!text) return;
    // Only the special markers are named; an ordinary block number prints as "unknown".
    switch (blk) {
    case UNUSED_BLOCK: *text = "unused"; break;
    case SPECIAL_BLOCK: *text = "special"; break;
    case ADDITIONAL_SPECIAL_BLOCK: *text = "additional special"; break;
    case END_OF_CHAIN: *text = "end of chain"; break;
    default: *text = "unknown"; break;
    }
}

void dump_tree(const std::vector<std::unique_ptr<PPS>>& list, int indent, FILE* out) {
    // Depth is capped at 60 levels, which bounds both the recursion and the indent width.
    cfb_return_val_if_fail(indent < 60, );
    for (const auto& e : list) {
        if (!e) {
            fprintf(out, "%s NULL!\n", std::string(static_cast<size_t>(indent), '-').c_str());
            continue;
        }
        fprintf(out, "%s '%s' - %u\n", std::string(static_cast<size_t>(indent), '-').c_str(), e->name.c_str(),
                e->size);
        if (indent + 1 < 60) dump_tree(e->children, indent + 1, out);
    }
}

void dump_header(Cfb* fs, FILE* out) {
    if (!fs) return;
    fprintf(out, "--------------------------Cfb HEADER-------------------------\n");
    fprintf(out, "Num BBD Blocks : %d Root %%d, SB blocks %d\n", static_cast<int>(fs->bb.size()),
            static_cast<int>(fs->sb.size()));
    fprintf(out, "%s\n", std::string(61, '-').c_str());
}

void dump_allocation(Cfb* fs, FILE* out) {
    if (!fs) return;
    std::string text;
    for (size_t i = 0; i < fs->bb.size(); ++i) {
        characterise_block(fs, fs->bb[i], &text);
        fprintf(out, "Block %d -> block %d ( '%s' )\n", static_cast<int>(i), static_cast<int>(fs->bb[i]), text.c_str());
    }
    if (!fs->pps.empty()) {
        fprintf(out, "Root blocks : %d\n", static_cast<int>(fs->entry_count));
        dump_tree(fs->pps, 0, out);
    } else {
        fprintf(out, "No root yet\n");
    }
    fprintf(out, "%s\n", std::string(61, '-').c_str());
}

void cfb_debug(Cfb* fs, int selector, FILE* out) {
    cfb_return_val_if_fail(fs != NULL, );
    // Selector 2 prints only the entry tree; any other value prints the header summary and the
    // allocation.
    if (selector == 2) {
        if (!fs->pps.empty()) dump_tree(fs->pps, 0, out);
        else fprintf(out, "There are no tree (no pps)\n");
        return;
    }
    dump_header(fs, out);
    dump_allocation(fs, out);
}

void cfb_dump(const uint8_t* bytes, size_t length, FILE* out) {
    // A null buffer with a nonzero length prints nothing; a null, empty buffer prints nothing too
    // since the loop never runs.
    if (!bytes && length) return;
    for (size_t line = 0; line < length; line += 16) {
        // Each line shows its offset in hex, then 16 bytes; a short last line is padded with "XX"
        // and "*".
        fprintf(out, "%8zx | ", line);
        for (size_t k = 0; k < 16; ++k) {
            if (line + k < length) fprintf(out, "%2x ", bytes[line + k]);
            else fprintf(out, "XX ");
        }
        fprintf(out, "| ");
        for (size_t k = 0; k < 16; ++k) {
            if (line + k < length) {
                uint8_t c = bytes[line + k];
                // Bytes from 0x22 to 0x7E print as themselves, others as '.'.
                fputc(c >= 0x22 && c <= 0x7E ? c : '.', out);
            } else {
                fputc('*', out);
            }
        }
        fprintf(out, "\n");
    }
}
