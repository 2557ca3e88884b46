// Compound file container: open, header, block allocation tables and the
// block cache every read of file contents goes through.
#include "storage/cfb.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstring>

#include "storage/bytecursor.h"
#include "storage/file.h"

namespace {

// Both open wrappers add O_CLOEXEC to the caller's flags, so the descriptor is not inherited
// across exec.
int open2_wrap(const char* path, int flags) { return ::open(path, flags | O_CLOEXEC); }
int open3_wrap(const char* path, int flags, mode_t perm) { return ::open(path, flags | O_CLOEXEC, perm); }
ssize_t read_wrap(int fd, void* buf, size_t count) { return ::read(fd, buf, count); }
int close_wrap(int fd) { return ::close(fd); }
ssize_t write_wrap(int fd, const void* buf, size_t count) { return ::write(fd, buf, count); }
off_t lseek_wrap(int fd, off_t offset, int whence) { return ::lseek(fd, offset, whence); }
// A failed fstat also counts as "not a regular file".
bool isregfile_wrap(int fd) {
    struct stat st;
    return fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}
// Returns -1, leaving *size untouched, when fstat fails or reports a negative size; otherwise
// stores the size and returns 0.
int getfilesize_wrap(int fd, uint64_t* size) {
    struct stat st;
    if (fstat(fd, &st) != 0 || st.st_size < 0) return -1;
    *size = static_cast<uint64_t>(st.st_size);
    return 0;
}

// Reads a 32-bit header field from the in-memory header copy `mem`, which openImage fills before
// any caller runs.
uint32_t hdr32(const Cfb* fs, size_t off) { return oz::u32At(fs->mem, off); }

// Reads count bytes at offset; what the file does not hold stays zero.
// False on a positioning or read error. A container being read takes them
// from its bytes; one being written from the file it writes.
bool readImageAt(Cfb* fs, uint64_t offset, uint8_t* buf, size_t count) {
    // Zeroing first is what leaves bytes past the end of the data, or after a short read, as zero.
    std::memset(buf, 0, count);
    // A negative fd means the container is being read, so the bytes come from `image`; an offset
    // at or past its end yields an all-zero buffer and still succeeds.
    if (fs->fd < 0) {
        if (offset < fs->image.size())
            std::memcpy(buf, fs->image.data() + offset, std::min<uint64_t>(count, fs->image.size() - offset));
        return true;
    }
    if (fs->wrappers.lseek(fs->fd, static_cast<off_t>(offset), SEEK_SET) < 0) return false;
    size_t got = 0;
    // Partial reads are accumulated, EINTR is retried, and a zero-length read (end of file) ends
    // the loop with the remainder still zero.
    while (got < count) {
        ssize_t r = fs->wrappers.read(fs->fd, buf + got, count - got);
        if (r < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (r == 0) break;
        got += static_cast<size_t>(r);
    }
    return true;
}

// Writes one block's bytes at a file offset; false (with the message) on failure.
bool writeImageAt(Cfb* fs, uint64_t offset, const uint8_t* data, long long blk) {
    // Always writes exactly BB_BLOCK_SIZE bytes. The header goes through here with blk -1. A write
    // of zero bytes counts as failure so the loop cannot spin forever.
    bool ok = fs->wrappers.lseek(fs->fd, static_cast<off_t>(offset), SEEK_SET) >= 0;
    size_t done = 0;
    while (ok && done < BB_BLOCK_SIZE) {
        ssize_t w = fs->wrappers.write(fs->fd, data + done, BB_BLOCK_SIZE - done);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) ok = false;
        else done += static_cast<size_t>(w);
    }
    if (!ok) {
        cfb_message("Fatal error writing block %lld at %llu\n", blk, static_cast<unsigned long long>(offset));
        // The flag stays set; cfb_destroy turns it into its -1 result even when the failed write
        // happened during an earlier cache eviction.
        fs->write_failed = true;
    }
    return ok;
}

bool write_cache_block(Cfb* fs, BBBlkAttr& attr) {
    // The header takes the first 512 bytes, so block b starts at (b+1)*512: block 0 at 512, block
    // 3 at 2048.
    uint64_t offset = (static_cast<uint64_t>(attr.blk) + 1) * BB_BLOCK_SIZE;
    bool ok = writeImageAt(fs, offset, attr.data.get(), attr.blk);
    // The block is marked clean even when the write fails; that failure survives only through
    // write_failed.
    attr.dirty = false;
    return ok;
}

// One link of a depot block: entry idx of block d.
BLP readLink(Cfb* fs, BLP d, uint32_t idx, bool* err) {
    // Entry idx sits at byte idx*4, so idx must be below kLinksPerBlock. On failure this sets *err
    // but never clears it, so callers start with err false.
    const uint8_t* p = cfb_block_view(fs, d);
    if (!p) {
        *err = true;
        return UNUSED_BLOCK;
    }
    return oz::u32At(std::span<const uint8_t>(p, BB_BLOCK_SIZE), idx * 4);
}

// Frees the entry only when it holds the expected marker; a block number outside the table is
// ignored silently.
void markUnused(Cfb* fs, BLP blk, BLP expect) {
    if (blk >= fs->bb.size()) return;
    if (fs->bb[blk] == expect) fs->bb[blk] = UNUSED_BLOCK;
    else cfb_message("Tried to mark as unused the block %u which has %d\n", blk, static_cast<int>(fs->bb[blk]));
}

}  // namespace

// The initialiser order must follow the field order of CfbWrappers.
const CfbWrappers default_wrappers = {open2_wrap, open3_wrap, read_wrap, close_wrap,
                                      write_wrap, lseek_wrap, isregfile_wrap, getfilesize_wrap};

const CfbWrappers& take_wrapper_functions(const CfbWrappers* w) { return w ? *w : default_wrappers; }

void cfb_message(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    vfprintf(stderr, fmt, ap);
    va_end(ap);
    // Flushing makes each message appear at once, even if the process stops soon after.
    fflush(stderr);
}

BBBlkAttr bb_blk_attr_new(BLP blk) {
    BBBlkAttr a;
    a.blk = blk;
    return a;
}

// Counts blocks after the header, rounding a partial last block up. Length 512 gives 0; length
// 1025 gives (1025-512+511)/512 = 2.
uint64_t oz::cfbFileBlocks(uint64_t length) {
    if (length <= BB_BLOCK_SIZE) return 0;
    return (length - BB_BLOCK_SIZE + BB_BLOCK_SIZE - 1) / BB_BLOCK_SIZE;
}

// Unlike cfbFileBlocks, this counts only whole blocks: length 1025 gives 2-1 = 1 link. Without
// extension blocks the count is capped at 109*128 = 13952.
uint64_t oz::cfbLinkCount(uint64_t length, uint32_t numxbbd) {
    uint64_t links = length / BB_BLOCK_SIZE;
    links = links > 1 ? links - 1 : 0;
    const uint64_t headerLinks = static_cast<uint64_t>(kHeaderDepotSlots) * kLinksPerBlock;
    return numxbbd == 0 ? std::min(links, headerLinks) : links;
}

uint64_t cfb_file_blocks(const Cfb* fs) { return fs ? oz::cfbFileBlocks(fs->length) : 0; }

// The returned pointer stays valid only until a later miss evicts that block.
uint8_t* get_block_ptr(Cfb* fs, BLP b, bool forWrite) {
    cfb_return_val_if_fail(fs != nullptr, nullptr);
    if (b >= cfb_file_blocks(fs)) return nullptr;
    auto hit = fs->bbattr.find(b);
    if (hit != fs->bbattr.end()) {
        hit->second.usage++;
        if (forWrite) hit->second.dirty = true;
        return hit->second.data.get();
    }
    // Miss: choose the least used resident block (ties: the lowest number),
    // comparing each record with the candidate as already decayed in this
    // pass, and decay every usage. Non-resident records have usage 0, so only
    // the resident ones need visiting.
    BBBlkAttr* candidate = nullptr;
    for (BLP r : fs->resident) {
        BBBlkAttr& rec = fs->bbattr[r];
        if (!candidate || rec.usage < candidate->usage) candidate = &rec;
        // Integer truncation makes usage die out quickly: 10 becomes 7, 4, 2, 1, then 0 over five
        // misses.
        rec.usage = static_cast<uint32_t>(rec.usage * 0.707);
    }
    std::unique_ptr<uint8_t[]> buf;
    // Below 32 resident blocks a fresh buffer is allocated; otherwise the victim's buffer is
    // reused. The candidate is null only when nothing is resident.
    if (fs->resident.size() < kCacheResidentMax || !candidate) {
        buf = std::make_unique<uint8_t[]>(BB_BLOCK_SIZE);
    } else {
        BLP victim = candidate->blk;
        bool ok = true;
        // The victim is written back before its buffer is reused. If that write fails, the victim
        // still leaves the cache and the call returns null.
        if (candidate->dirty) ok = write_cache_block(fs, *candidate);
        buf = std::move(candidate->data);
        fs->bbattr.erase(victim);
        // The resident list is sorted and holds the victim, so lower_bound lands exactly on it.
        fs->resident.erase(std::lower_bound(fs->resident.begin(), fs->resident.end(), victim));
        if (!ok) return nullptr;
    }
    uint64_t offset = (static_cast<uint64_t>(b) + 1) * BB_BLOCK_SIZE;
    // A failed read gives an all-zero block rather than an error, because the partial data
    // readImageAt may have left is wiped.
    if (!readImageAt(fs, offset, buf.get(), BB_BLOCK_SIZE)) std::memset(buf.get(), 0, BB_BLOCK_SIZE);
    fs->block_reads++;
    BBBlkAttr rec = bb_blk_attr_new(b);
    rec.usage = 1;
    rec.dirty = forWrite;
    rec.data = std::move(buf);
    // The pointer is taken before the move; moving the unique_ptr keeps the same heap array, so it
    // stays valid inside the map.
    uint8_t* p = rec.data.get();
    fs->bbattr.emplace(b, std::move(rec));
    // Inserting at upper_bound keeps `resident` ascending, which the eviction tie-break and the
    // lower_bound removal rely on.
    fs->resident.insert(std::upper_bound(fs->resident.begin(), fs->resident.end(), b), b);
    return p;
}

const uint8_t* cfb_block_view(Cfb* fs, BLP b) {
    // The copy-free path needs a container being read, a block inside the file, no cached copy (a
    // dirty cached copy must win), and the whole block present in `image`. With a 1000-byte image,
    // block 0 would need bytes 512 to 1024, so it goes through the cache, which pads it with
    // zeros.
    if (fs && fs->fd < 0 && b < cfb_file_blocks(fs) && !fs->bbattr.contains(b)) {
        uint64_t offset = (static_cast<uint64_t>(b) + 1) * BB_BLOCK_SIZE;
        if (offset + BB_BLOCK_SIZE <= fs->image.size()) return fs->image.data() + offset;
    }
    return get_block_ptr(fs, b, false);
}

BLP get_next_block(Cfb* fs, BLP b, bool* err) {
    bool e = false;
    BLP r = UNUSED_BLOCK;
    // Only the header's 109 depot slots are consulted. For example, b = 300 uses the depot block
    // number at 0x4C + 4*2 and entry 300 % 128 = 44; any b of 13952 or more is an error.
    if (b / kLinksPerBlock >= kHeaderDepotSlots) {
        e = true;
    } else {
        BLP d = hdr32(fs, kHeaderBbdList + 4 * (b / kLinksPerBlock));
        if (d >= cfb_file_blocks(fs)) e = true;
        else r = readLink(fs, d, b % kLinksPerBlock, &e);
    }
    // err is optional; the link is UNUSED_BLOCK whenever e is true.
    if (err) *err = e;
    return r;
}

// `out` is appended to, never cleared, so the caller decides whether it starts empty.
oz::ChainEnd cfb_follow_chain(Cfb* fs, bool big, BLP start, size_t limit, std::vector<BLP>& out, BLP* last) {
    std::vector<BLP>& table = big ? fs->bb : fs->sb;
    std::vector<uint32_t>& mark = big ? fs->bb_mark : fs->sb_mark;
    uint32_t& epoch = big ? fs->bb_epoch : fs->sb_epoch;
    if (mark.size() < table.size()) mark.resize(table.size(), 0);
    // A fresh stamp per walk avoids clearing marks. When the counter wraps to 0, all marks are
    // reset and the stamp restarts at 1, so stale marks cannot match.
    if (++epoch == 0) {
        std::fill(mark.begin(), mark.end(), 0);
        epoch = 1;
    }
    BLP cur = start;
    size_t taken = 0;
    oz::ChainEnd why = oz::ChainEnd::Limit;
    while (taken < limit) {
        if (cur == END_OF_CHAIN) {
            why = oz::ChainEnd::EndOfChain;
            break;
        }
        if (cur >= table.size()) {
            why = oz::ChainEnd::Invalid;
            break;
        }
        if (mark[cur] == epoch) {
            why = oz::ChainEnd::Revisit;
            break;
        }
        mark[cur] = epoch;
        out.push_back(cur);
        ++taken;
        cur = table[cur];
    }
    // A chain that exactly fills the limit still reports EndOfChain: three blocks with limit 3
    // leave cur at END_OF_CHAIN after the third.
    if (why == oz::ChainEnd::Limit && cur == END_OF_CHAIN) why = oz::ChainEnd::EndOfChain;
    if (last) *last = cur;
    return why;
}

// Validates the header counts, builds `bb` from the header's depot slots and then the extension
// chain, and finally frees the entries of the depot's own blocks.
bool read_bb(Cfb* fs) {
    const uint64_t fileBlocks = cfb_file_blocks(fs);
    const uint32_t numbbd = hdr32(fs, kHeaderNumBbd);
    const uint32_t numxbbd = hdr32(fs, kHeaderNumXbbd);
    BLP xstart = hdr32(fs, kHeaderXbbdStart);

    // The header's counts must agree with each other and with the file.
    if (static_cast<uint64_t>(numbbd) > kHeaderDepotSlots + static_cast<uint64_t>(kExtensionDepotSlots) * numxbbd) {
        cfb_message("Depot of %u blocks needs more than the %u extension blocks the header lists\n", numbbd, numxbbd);
        return false;
    }
    if (numbbd > fileBlocks || numxbbd > fileBlocks) {
        cfb_message("Depot of %u blocks (%u extension blocks) does not fit a file of %llu blocks\n", numbbd, numxbbd,
                    static_cast<unsigned long long>(fileBlocks));
        return false;
    }

    const uint64_t nlinks = oz::cfbLinkCount(fs->length, numxbbd);
    const uint64_t headerLinks = static_cast<uint64_t>(kHeaderDepotSlots) * kLinksPerBlock;
    fs->bb.clear();
    fs->bb.reserve(static_cast<size_t>(nlinks));

    // Links beyond the depot's declared blocks are not described by it: free.
    bool err = false;
    uint64_t first = std::min(nlinks, headerLinks);
    for (uint64_t i = 0; i < first; ++i) {
        // A link whose depot block index is numbbd or more is not covered by any listed depot
        // block.
        if (i / kLinksPerBlock >= numbbd) {
            fs->bb.push_back(UNUSED_BLOCK);
            continue;
        }
        BLP link = get_next_block(fs, static_cast<BLP>(i), &err);
        if (err) {
            cfb_message("Depot block %u of the header lies outside the file\n",
                        hdr32(fs, kHeaderBbdList + 4 * static_cast<size_t>(i / kLinksPerBlock)));
            return false;
        }
        fs->bb.push_back(link);
    }
    if (numxbbd != 0) {
        // Extension blocks only make sense once the header's slots are full.
        if (first != headerLinks) {
            cfb_message("Header lists %u depot extension blocks for a file of %llu links\n", numxbbd,
                        static_cast<unsigned long long>(nlinks));
            return false;
        }
        // Each extension block holds 127 depot block numbers covering 127*128 = 16256 links; its
        // entry 127 gives the next extension block.
        uint64_t rest = nlinks - headerLinks;
        const uint64_t perExt = static_cast<uint64_t>(kExtensionDepotSlots) * kLinksPerBlock;
        BLP ext = xstart;
        // Counts the extension blocks in use; xstart is the first.
        uint32_t extSeen = 1;
        for (uint64_t j = 0; j < rest; ++j) {
            uint64_t depotIndex = kHeaderDepotSlots + j / kLinksPerBlock;
            if (depotIndex >= numbbd) {
                fs->bb.push_back(UNUSED_BLOCK);
                continue;
            }
            // At each 16256-link boundary the walk moves to the next extension block, so j = 16256
            // is the first link served by the second one.
            if (j != 0 && j % perExt == 0) {
                if (++extSeen > numxbbd) {
                    cfb_message("Depot extension chain is longer than the header says (%u blocks)\n", numxbbd);
                    return false;
                }
                ext = readLink(fs, ext, kExtensionDepotSlots, &err);
            }
            if (err || ext >= fileBlocks) {
                cfb_message("Depot extension block %u lies outside the file\n", ext);
                return false;
            }
            // The depot slot within the current extension block: j = 16300 gives 16300/128 = 127,
            // and 127 % 127 = 0, the second block's first slot.
            BLP d = readLink(fs, ext, static_cast<uint32_t>((j / kLinksPerBlock) % kExtensionDepotSlots), &err);
            if (err || d >= fileBlocks) {
                cfb_message("Depot block %u lies outside the file\n", d);
                return false;
            }
            BLP link = readLink(fs, d, static_cast<uint32_t>(j % kLinksPerBlock), &err);
            // A depot block that cannot be read fails without a message.
            if (err) return false;
            fs->bb.push_back(link);
        }
    }

    // The depot's own blocks are free space as far as streams are concerned.
    for (uint32_t k = 0; k < std::min(numbbd, kHeaderDepotSlots); ++k)
        markUnused(fs, hdr32(fs, kHeaderBbdList + 4 * k), SPECIAL_BLOCK);
    // The extension chain is walked the same way as above: extension blocks were marked
    // ADDITIONAL_SPECIAL_BLOCK, and the depot blocks they list SPECIAL_BLOCK.
    if (numxbbd != 0) {
        BLP ext = xstart;
        markUnused(fs, ext, ADDITIONAL_SPECIAL_BLOCK);
        uint32_t extra = numbbd > kHeaderDepotSlots ? numbbd - kHeaderDepotSlots : 0;
        for (uint32_t k = 0; k < extra; ++k) {
            if (k != 0 && k % kExtensionDepotSlots == 0) {
                if (ext >= fileBlocks) break;
                ext = readLink(fs, ext, kExtensionDepotSlots, &err);
                markUnused(fs, ext, ADDITIONAL_SPECIAL_BLOCK);
            }
            if (ext >= fileBlocks) break;
            BLP d = readLink(fs, ext, k % kExtensionDepotSlots, &err);
            markUnused(fs, d, SPECIAL_BLOCK);
        }
    }
    return true;
}

// The small-block file is the root entry's big-block chain, and the small-block depot is another
// big-block chain. It needs read_pps to have filled `pps`, whose first entry is taken as the root.
bool read_sb(Cfb* fs) {
    fs->sbf.clear();
    fs->sb.clear();
    if (fs->pps.empty()) return false;
    PPS* root = fs->pps.front().get();
    // Only a chain ending at END_OF_CHAIN is accepted; an invalid link or a revisited block
    // rejects the file.
    if (cfb_follow_chain(fs, true, root->start, SIZE_MAX, fs->sbf) != oz::ChainEnd::EndOfChain) {
        cfb_message("Corrupt small block file: serious error, invalid block in chain\n");
        fs->sbf.clear();
        return false;
    }
    BLP sbdStart = hdr32(fs, kHeaderSbdStart);
    // Returning true here leaves `sb` empty. With no small-block file and no depot start, the
    // depot walk ends at once and `sb` stays empty too.
    if (fs->sbf.empty() && sbdStart != END_OF_CHAIN) {
        cfb_message(
            "No small block file, but small block depot start block exists!: ignore depot, since there's no small "
            "block files after all.\n");
        return true;
    }
    std::vector<BLP> depot;
    if (cfb_follow_chain(fs, true, sbdStart, SIZE_MAX, depot) != oz::ChainEnd::EndOfChain) {
        cfb_message("Corrupt file descriptor: serious error, invalid block in chain\n");
        return false;
    }
    // Trailing free links are trimmed. If the last used link is at 40, `sb` keeps 41 entries; if
    // every link is free, all of them are kept.
    long long lastUsed = -1;
    bool err = false;
    for (BLP d : depot) {
        for (uint32_t k = 0; k < kLinksPerBlock; ++k) {
            BLP link = readLink(fs, d, k, &err);
            if (err) return false;
            if (link != UNUSED_BLOCK) lastUsed = static_cast<long long>(fs->sb.size());
            fs->sb.push_back(link);
        }
    }
    if (lastUsed >= 0) fs->sb.resize(static_cast<size_t>(lastUsed) + 1);
    // Each big block holds 8 small blocks: an `sbf` of 2 blocks fits 16 small blocks, so an `sb`
    // of 41 links would be cut to 16.
    if (static_cast<uint64_t>(fs->sbf.size()) * BB_BLOCK_SIZE < static_cast<uint64_t>(fs->sb.size()) * SB_BLOCK_SIZE) {
        cfb_message("Not enough small block file for descriptors\nsbf->len == %d, sb->len == %d\n",
                    static_cast<int>(fs->sbf.size()), static_cast<int>(fs->sb.size()));
        // Real writers leave the depot's slack as END_OF_CHAIN rather than
        // free; links past the small-block file cannot lead to data, so they
        // are dropped and the streams that are there stay readable.
        fs->sb.resize(fs->sbf.size() * (BB_BLOCK_SIZE / SB_BLOCK_SIZE));
    }
    return true;
}

namespace {

// The open sequence over the container's bytes (`image`, already set): the
// open container, or null when the bytes are not a compound file or a sound one.
Cfb* openImage(std::unique_ptr<Cfb> fs) {
    fs->mode = 'r';
    const uint64_t len = fs->image.size();
    fs->length = len;
    // Images of 76 bytes or fewer are refused here; the unique_ptr frees the container without
    // cfb_destroy.
    if (len <= 76) return nullptr;
    // A file shorter than the header leaves the rest of it zero.
    readImageAt(fs.get(), 0, fs->mem.data(), BB_BLOCK_SIZE);
    // header_read is set before the signature check, so cfb_destroy later clears the cache;
    // nothing is written because the container is not dirty.
    fs->header_read = true;
    if (std::memcmp(fs->mem.data(), kCompoundSignature, sizeof kCompoundSignature) != 0) {
        Cfb* raw = fs.release();
        cfb_destroy(&raw);
        return nullptr;
    }
    // Only a warning: the partial last block counts in cfbFileBlocks but not in cfbLinkCount.
    if (len % BB_BLOCK_SIZE != 0)
        cfb_message("Warning file '%s':%llu non-integer number of blocks\n", fs->path.c_str(),
                    static_cast<unsigned long long>(len));
    // The order matters. read_pps uses the `bb` table that read_bb builds, and read_sb needs the
    // root entry from read_pps. The first failure stops the rest.
    if (!read_bb(fs.get()) || !read_pps(fs.get()) || !read_sb(fs.get())) {
        cfb_message("'%s' : duff file !\n", fs->path.c_str());
        Cfb* raw = fs.release();
        cfb_destroy(&raw);
        return nullptr;
    }
    return fs.release();
}

}  // namespace

int cfb_open_bytes(Cfb** out, std::span<const uint8_t> bytes, const char* name) {
    cfb_return_val_if_fail(out != nullptr, 8);
    *out = nullptr;
    auto fs = std::make_unique<Cfb>();
    fs->wrappers = default_wrappers;
    fs->path = name ? name : "";
    fs->image = bytes;
    *out = openImage(std::move(fs));
    return *out ? 0 : 3;
}

// try_mmap is ignored. On a read failure 1 is returned and the unique_ptr frees the container.
int cfb_open_vfs(Cfb** out, const char* path, bool /*try_mmap*/, const CfbWrappers* wrappers) {
    cfb_return_val_if_fail(out != nullptr, 8);
    *out = nullptr;
    auto fs = std::make_unique<Cfb>();
    fs->wrappers = take_wrapper_functions(wrappers);
    fs->path = path ? path : "";
    // Reading never changes the document: it is read whole, and the
    // container works on those bytes.
    std::string error;
    if (!path || !oz::readFile(path, fs->ownedImage, error)) {
        cfb_message("No such file '%s'\n", fs->path.c_str());
        return 1;
    }
    // `image` points into ownedImage; the Cfb itself never moves, because only its unique_ptr is
    // moved, but resizing ownedImage later would leave `image` dangling.
    fs->image = fs->ownedImage;
    *out = openImage(std::move(fs));
    return *out ? 0 : 3;
}

void cfb_ref(Cfb* fs) {
    cfb_return_val_if_fail(fs != NULL, );
    // A bare counter: cfb_destroy checks only whether it is above zero, and unref does not guard
    // against going negative.
    fs->open_streams++;
}

void cfb_unref(Cfb* fs) {
    cfb_return_val_if_fail(fs != NULL, );
    fs->open_streams--;
}

// Writes every dirty cached block back; false when one failed.
static bool cfb_flush_cache(Cfb* fs) {
    bool ok = true;
    // Every dirty block is attempted even after a failure; the result reports whether any write
    // failed.
    for (BLP r : fs->resident) {
        BBBlkAttr& rec = fs->bbattr[r];
        if (rec.dirty && !write_cache_block(fs, rec)) ok = false;
    }
    return ok;
}

int cfb_destroy(Cfb** handle) {
    if (!handle || !*handle) return 0;
    Cfb* fs = *handle;
    // Streams are detached only when the counter shows some are still open.
    if (fs->open_streams > 0) {
        cfb_message("Unclosed files exist on this OLE stream\n");
        // The handles stay with their owners; cut them loose so that a later
        // read fails instead of touching freed memory.
        for (CfbStream* s : fs->live) {
            s->file = nullptr;
            s->pps = nullptr;
        }
        fs->live.clear();
    }
    bool ok = true;
    // cfb_cleanup runs before the cache is flushed and the header written, so whatever it changes
    // in them reaches the file.
    if (fs->dirty && !cfb_cleanup(fs)) ok = false;
    if (fs->header_read) {
        if (fs->dirty) {
            if (!cfb_flush_cache(fs)) ok = false;
            // The header goes to offset 0; blk -1 is only what the failure message shows.
            if (!writeImageAt(fs, 0, fs->mem.data(), -1)) ok = false;
            // Blocks that were allocated but never written still belong to
            // the file: make it as long as the container says.
            uint64_t disk = 0;
            // The file is extended by writing one zero byte at length-1: for length 5120 and 4096
            // bytes on disk, the byte goes at offset 5119. This is tried only if everything before
            // succeeded.
            if (ok && fs->wrappers.getfilesize(fs->fd, &disk) == 0 && disk < fs->length) {
                uint8_t zero = 0;
                if (fs->wrappers.lseek(fs->fd, static_cast<off_t>(fs->length - 1), SEEK_SET) < 0 ||
                    fs->wrappers.write(fs->fd, &zero, 1) != 1) {
                    cfb_message("Serious error extending file to %llu bytes\n",
                                static_cast<unsigned long long>(fs->length));
                    ok = false;
                }
            }
        }
        fs->bbattr.clear();
        fs->resident.clear();
    }
    destroy_pps(fs->pps);
    // A close failure counts only for a container that was written.
    if (fs->fd >= 0 && fs->wrappers.close(fs->fd) != 0 && fs->dirty) ok = false;
    fs->fd = -1;
    // Catches write failures from any earlier point, such as evictions during use.
    if (fs->write_failed) ok = false;
    delete fs;
    *handle = nullptr;
    return ok ? 0 : -1;
}
