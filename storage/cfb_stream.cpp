// Compound-file streams: a stream's block list, reads through the block
// cache, positioning, and the ozStream source over it.
#include <algorithm>
#include <cstring>

#include "storage/cfb.h"
#include "storage/support.h"

namespace {

// Where byte `pos` of the stream lives, for reading: a pointer into the
// container's bytes (or a cached block), or null when the block list or
// the file does not hold it. No block is copied for a read.
const uint8_t* locateForRead(CfbStream* s, uint32_t pos) {
    // Reads compound-file streams through their block lists. cfb_stream_open resolves the entry
    // with path_to_pps, creating it when opening for write. It picks big or small blocks by the
    // entry's size, collects the chain into s->blocks (trimming size when the chain is short), and
    // installs the method pointers through cfb_stream_set_methods. read_copy and read_ptr map
    // positions to bytes through locateForRead. CfbSource wraps an open stream as an ozStream
    // source and closes it with cfb_stream_close. That call undoes the open's registration in
    // fs->live and open_streams and, in a container opened for write, stores the stream's size
    // back into its entry.
    Cfb* fs = s->file;
    if (!fs) return nullptr;
    // A nonzero block_type means the blocks index the big-block table.
    const uint32_t B = s->block_type ? BB_BLOCK_SIZE : SB_BLOCK_SIZE;
    size_t idx = pos / B;
    if (idx >= s->blocks.size()) return nullptr;
    BLP n = s->blocks[idx];
    if (s->block_type) {
        const uint8_t* b = cfb_block_view(fs, n);
        return b ? b + pos % B : nullptr;
    }
    // Small block n lies in big block sbf[n/8] at offset (n%8)*SB_BLOCK_SIZE; n = 19 is in sbf[2]
    // at 3*SB_BLOCK_SIZE.
    size_t big = n / 8;
    if (big >= fs->sbf.size()) return nullptr;
    const uint8_t* b = cfb_block_view(fs, fs->sbf[big]);
    return b ? b + (n % 8) * SB_BLOCK_SIZE + pos % B : nullptr;
}

bool read_copy(CfbStream* s, uint8_t* dst, uint32_t length) {
    cfb_return_val_if_fail(s != NULL, false);
    cfb_return_val_if_fail(dst != NULL || length == 0, false);
    if (!s->has_blocks) {
        cfb_message("Reading from NULL file\n");
        return false;
    }
    const uint32_t B = s->block_type ? BB_BLOCK_SIZE : SB_BLOCK_SIZE;
    while (length > 0) {
        // Copies at most to the end of the current block: with 64-byte blocks, position 54 and
        // length 30 copy 10 bytes and then 20.
        uint32_t chunk = std::min(B - s->position % B, length);
        // A read that would pass size fails before copying that chunk. Earlier chunks stay copied
        // and position stays advanced past them.
        if (static_cast<uint64_t>(s->position) + chunk > s->size) return false;
        const uint8_t* src = locateForRead(s, s->position);
        if (!src) return false;
        std::memcpy(dst, src, chunk);
        dst += chunk;
        s->position += chunk;
        length -= chunk;
    }
    return true;
}

const uint8_t* read_ptr(CfbStream* s, uint32_t length) {
    cfb_return_val_if_fail(s != NULL, nullptr);
    const uint32_t B = s->block_type ? BB_BLOCK_SIZE : SB_BLOCK_SIZE;
    if (!s->has_blocks || s->position / B >= s->blocks.size()) {
        cfb_message("Reading from NULL file\n");
        return nullptr;
    }
    // The pointer is only given when all length bytes sit in the current block; otherwise null is
    // returned and position is unchanged.
    if (length > B - s->position % B) return nullptr;
    const uint8_t* p = locateForRead(s, s->position);
    if (!p) return nullptr;
    s->lseek(s, length, 1);
    return p;
}

// The ozStream source: delivers the bytes that exist, like every other kind.
class CfbSource : public oz::StreamSource {
public:
    explicit CfbSource(CfbStream* s) : s_(s) {}
    ~CfbSource() override { close(); }
    size_t read(uint8_t* dst, size_t n) override {
        // Returns the bytes actually consumed, which can be fewer than asked if read_copy stops
        // partway.
        if (!s_ || s_->position >= s_->size) return 0;
        uint32_t k = static_cast<uint32_t>(std::min<uint64_t>(n, s_->size - s_->position));
        uint32_t before = s_->position;
        s_->read_copy(s_, dst, k);
        return s_->position - before;
    }
    int seek(uint64_t pos) override {
        // Any position up to and including size is accepted.
        if (!s_ || pos > s_->size) return -1;
        s_->position = static_cast<uint32_t>(pos);
        return 0;
    }
    uint64_t tell() const override { return s_ ? s_->position : 0; }
    uint64_t size() const override { return s_ ? s_->size : 0; }
    // cfb_stream_close nulls s_, so a second close and the destructor do nothing.
    int close() override { return s_ ? cfb_stream_close(&s_) : 0; }

private:
    CfbStream* s_;
};

}  // namespace

// Both variants are the same; read_copy and read_ptr take the block size from s->block_type.
bool cfb_read_copy_bb(CfbStream* s, uint8_t* dst, uint32_t length) { return read_copy(s, dst, length); }
bool cfb_read_copy_sb(CfbStream* s, uint8_t* dst, uint32_t length) { return read_copy(s, dst, length); }
const uint8_t* cfb_read_ptr_bb(CfbStream* s, uint32_t length) { return read_ptr(s, length); }
const uint8_t* cfb_read_ptr_sb(CfbStream* s, uint32_t length) { return read_ptr(s, length); }

int64_t cfb_lseek(CfbStream* s, int64_t offset, int whence) {
    cfb_return_val_if_fail(s != NULL, -1);
    int64_t target;
    if (whence == 0) target = offset;
    else if (whence == 1) target = static_cast<int64_t>(s->position) + offset;
    else target = static_cast<int64_t>(s->size) - offset;
    // On failure the position is left unchanged.
    if (target < 0 || target > static_cast<int64_t>(s->size)) {
        cfb_message("Invalid seek\n");
        return -1;
    }
    s->position = static_cast<uint32_t>(target);
    return target;
}

uint32_t tell_pos(CfbStream* s) {
    cfb_return_val_if_fail(s != NULL, 0);
    return s->position;
}

void cfb_stream_set_methods(CfbStream* s, bool big) {
    // block_type must match the table that s->blocks was read from.
    s->block_type = big ? 1 : 0;
    s->read_copy = big ? cfb_read_copy_bb : cfb_read_copy_sb;
    s->read_ptr = big ? cfb_read_ptr_bb : cfb_read_ptr_sb;
    s->lseek = cfb_lseek;
    s->tell = tell_pos;
    s->write = big ? cfb_write_bb : cfb_write_sb;
}

int cfb_stream_open(CfbStream** out, Cfb* fs, const char* path, const char* name, char mode) {
    cfb_return_val_if_fail(out != NULL, 8);
    *out = nullptr;
    cfb_return_val_if_fail(fs != NULL, 8);
    cfb_return_val_if_fail(path != NULL, 8);
    if (mode == 'w' && fs->mode != 'w') {
        cfb_message("Opening stream '%c' when file is '%c' only\n", mode, fs->mode);
        return 4;
    }
    PPS* p = nullptr;
    int r = path_to_pps(&p, fs, path, name, mode == 'w');
    if (r != 0) return r;

    auto s = std::make_unique<CfbStream>();
    s->size = p->size;
    s->file = fs;
    s->pps = p;
    s->mode = mode;
    s->position = 0;
    // The block size is chosen from the entry's stored size alone.
    const bool big = p->size > kSmallStreamMax;
    cfb_stream_set_methods(s.get(), big);
    const uint32_t B = big ? BB_BLOCK_SIZE : SB_BLOCK_SIZE;

    // Only here is has_blocks set; a small stream of size 0 gets no blocks.
    if (big || p->size > 0) {
        s->has_blocks = true;
        // Rounded up: size 130 with 64-byte blocks needs 3.
        size_t needed = (static_cast<size_t>(p->size) + B - 1) / B;
        std::vector<BLP>& table = big ? fs->bb : fs->sb;
        // Never more blocks than the table has: a chain cannot be longer.
        size_t limit = std::min(needed, table.size());
        BLP last = END_OF_CHAIN;
        oz::ChainEnd why = cfb_follow_chain(fs, big, p->start, limit, s->blocks, &last);
        // A short chain trims this stream's size to whole blocks held, capped at the entry's size;
        // in write mode close stores the trimmed size back.
        if (s->blocks.size() < needed) {
            cfb_message("Panic: broken stream, truncating to block %d\n", static_cast<int>(s->blocks.size()));
            s->size = static_cast<uint32_t>(std::min<uint64_t>(p->size, static_cast<uint64_t>(s->blocks.size()) * B));
        } else if (why != oz::ChainEnd::EndOfChain) {
            cfb_message("Panic: extra unused blocks on end of '%s', wiping it\n", p->name.c_str());
            // Only a container being written owns its tables enough to cut
            // the excess; a reader leaves them for the other streams.
            if (fs->mode == 'w') {
                BLP cur = last;
                // Starting from last, every link met is set to END_OF_CHAIN until a value outside
                // the table.
                while (cur < table.size()) {
                    BLP nxt = table[cur];
                    table[cur] = END_OF_CHAIN;
                    cur = nxt;
                }
                if (!big && cur != END_OF_CHAIN) cfb_message("Panic: even more serious block error\n");
            }
        }
    }
    // Registration here is undone by cfb_stream_close.
    fs->open_streams++;
    fs->live.push_back(s.get());
    *out = s.release();
    return 0;
}

int cfb_stream_close(CfbStream** handle) {
    cfb_return_val_if_fail(handle != NULL, 8);
    cfb_return_val_if_fail(*handle != NULL, 8);
    CfbStream* s = *handle;
    if (Cfb* fs = s->file) {
        // Only a container opened for write gets the size written back.
        if (fs->mode == 'w' && s->pps) s->pps->size = s->size;
        fs->open_streams--;
        auto it = std::find(fs->live.begin(), fs->live.end(), s);
        if (it != fs->live.end()) fs->live.erase(it);
    }
    delete s;
    *handle = nullptr;
    return 0;
}

int ozStream_cfb_create(oz::DocumentStorage& storage, ozStream** out, CfbStream* s) {
    if (!out || !s) return -1;
    // The CfbSource takes s and closes it when the source is closed or destroyed.
    return ozStream_create(storage, out, CFB_STREAM, std::make_unique<CfbSource>(s));
}
