// The compound-file library: a 512-byte header, 512-byte big blocks linked
// through a block allocation table, a directory tree of storages and streams,
// and 64-byte small blocks for small streams. It opens a compound file for
// reading (through a bounded block cache), serves the bytes of its streams,
// creates new compound files, and has a second, simpler reader for files the
// main reader refuses.
//
// Every number in a compound file is untrusted: block numbers are checked
// against the file's block count, chains end at a revisited block, the
// directory is decoded without recursion. All messages go to standard error.
#pragma once

#include <sys/types.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

struct ozStream;
namespace oz {
class DocumentStorage;
}

using BLP = uint32_t;

inline constexpr BLP UNUSED_BLOCK = 0xFFFFFFFFu;
inline constexpr BLP END_OF_CHAIN = 0xFFFFFFFEu;
inline constexpr BLP SPECIAL_BLOCK = 0xFFFFFFFDu;
inline constexpr BLP ADDITIONAL_SPECIAL_BLOCK = 0xFFFFFFFCu;
inline constexpr uint32_t BB_BLOCK_SIZE = 512;
// The first eight bytes of every compound file.
inline constexpr uint8_t kCompoundSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
inline constexpr uint32_t SB_BLOCK_SIZE = 64;
inline constexpr uint32_t kPpsSignature = 0x13579753u;
inline constexpr uint32_t kPpsNone = 0xFFFFFFFFu;
// A stream above this many bytes lives in big blocks, otherwise in small ones.
inline constexpr uint32_t kSmallStreamMax = 0xFFF;
// Depot block numbers kept in the header; the rest stand in extension blocks.
inline constexpr uint32_t kHeaderDepotSlots = 109;
inline constexpr uint32_t kExtensionDepotSlots = 127;
inline constexpr uint32_t kLinksPerBlock = 128;
inline constexpr size_t kCacheResidentMax = 32;

enum { kPpsStorage = 1, kPpsStream = 2, kPpsRoot = 5 };

// Header offsets.
inline constexpr size_t kHeaderNumBbd = 0x2C;
inline constexpr size_t kHeaderRootStart = 0x30;
inline constexpr size_t kHeaderSbdStart = 0x3C;
inline constexpr size_t kHeaderNumSbd = 0x40;
inline constexpr size_t kHeaderXbbdStart = 0x44;
inline constexpr size_t kHeaderNumXbbd = 0x48;
inline constexpr size_t kHeaderBbdList = 0x4C;

// Library messages: standard error, no prefix, always on.
void cfb_message(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// Argument checks print the failed condition and return the failure value.
#define cfb_return_val_if_fail(cond, val)                                         \
    do {                                                                        \
        if (!(cond)) {                                                          \
            cfb_message("Assertion (%s) failed: ", #cond);                      \
            cfb_message(" FILE %s: LINE %d\n", "./cfb", __LINE__);              \
            return val;                                                         \
        }                                                                       \
    } while (0)

// ---------------------------------------------------------------------------
// System operations (replaceable, e.g. to make writes fail in tests)

struct CfbWrappers {
    int (*open2)(const char* path, int flags) = nullptr;
    int (*open3)(const char* path, int flags, mode_t perm) = nullptr;
    ssize_t (*read)(int fd, void* buf, size_t count) = nullptr;
    int (*close)(int fd) = nullptr;
    ssize_t (*write)(int fd, const void* buf, size_t count) = nullptr;
    off_t (*lseek)(int fd, off_t offset, int whence) = nullptr;
    bool (*isregfile)(int fd) = nullptr;
    int (*getfilesize)(int fd, uint64_t* size) = nullptr;
};

extern const CfbWrappers default_wrappers;
// The caller's table, or the default one for null.
const CfbWrappers& take_wrapper_functions(const CfbWrappers* w);

// ---------------------------------------------------------------------------
// Directory entries in memory

struct PPS {
    uint32_t signature = kPpsSignature;
    std::string name;                           // empty: the entry has no name
    std::vector<std::unique_ptr<PPS>> children;  // descending case-insensitive name order
    PPS* parent = nullptr;
    uint32_t size = 0;
    BLP start = END_OF_CHAIN;
    int type = 0;
    unsigned index = 0;  // used while the directory is written
};

inline bool IS_PPS(const PPS* p) { return p && p->signature == kPpsSignature; }

// ---------------------------------------------------------------------------
// The container

struct BBBlkAttr {
    BLP blk = 0;
    bool dirty = false;
    uint32_t usage = 0;
    std::unique_ptr<uint8_t[]> data;  // null when the block is not resident
};
BBBlkAttr bb_blk_attr_new(BLP blk);

struct CfbStream;

struct Cfb {
    int open_streams = 0;
    bool mapped = false;  // the file is always read through the cache
    std::array<uint8_t, BB_BLOCK_SIZE> mem{};
    bool header_read = false;
    uint64_t length = 0;
    CfbWrappers wrappers;
    char mode = 'r';
    int fd = -1;  // the file being written; reading works on `image`
    bool dirty = false;
    std::string path;  // the name that messages show
    // The bytes of the compound file being read: the caller's, or
    // `ownedImage` when the container read the file itself.
    std::span<const uint8_t> image;
    std::vector<uint8_t> ownedImage;

    std::vector<BLP> bb;   // big-block link table
    std::vector<BLP> sb;   // small-block link table
    std::vector<BLP> sbf;  // big blocks of the small-block file, in order
    unsigned entry_count = 0;
    std::vector<std::unique_ptr<PPS>> pps;  // the root list
    // The block cache. A block that is not resident has usage 0 and is
    // clean, so only resident records are kept, found by number in O(1).
    std::unordered_map<BLP, BBBlkAttr> bbattr;
    // Their block numbers, ascending: the eviction scan visits only these,
    // so a miss costs O(resident) rather than O(file blocks).
    std::vector<BLP> resident;
    uint64_t block_reads = 0;  // blocks fetched from the file (tests, benchmark)
    // Chain walks mark visited blocks with a per-walk stamp, so a walk needs
    // no clearing and a revisit is found in O(1).
    std::vector<uint32_t> bb_mark, sb_mark;
    uint32_t bb_epoch = 0, sb_epoch = 0;
    // Streams still open on this container; detached when it is destroyed.
    std::vector<CfbStream*> live;
    bool write_failed = false;
    // The directory chain, built once while the directory is read.
    std::vector<BLP> dir_chain;
    BLP dir_stop = END_OF_CHAIN;  // the number that ended it
    // Where the search for a free block starts: every entry below it is in
    // use, so appending n blocks costs O(n), not O(n^2).
    BLP bb_free_hint = 0, sb_free_hint = 0;
};

// Blocks that lie (at least partly) in the file after the header.
uint64_t cfb_file_blocks(const Cfb* fs);
namespace oz {
// The same for a file of `length` bytes: what both readers check block
// numbers against.
uint64_t cfbFileBlocks(uint64_t length);
// The links of the main reader's table for a file of `length` bytes: one per
// whole block after the header, no more than the header's depot slots map
// unless it lists `numxbbd` extension blocks. Every chain it follows stays
// within them.
uint64_t cfbLinkCount(uint64_t length, uint32_t numxbbd);
}  // namespace oz

// Opens the compound file in `bytes` for reading; the caller keeps the bytes
// alive as long as the container. `name` is what messages call the file.
// 0 opened; 3 not a compound file or a corrupt one; 8 null out-pointer.
int cfb_open_bytes(Cfb** out, std::span<const uint8_t> bytes, const char* name);
// The same for a file: it is read whole into the container first. Also 1
// when it cannot be read (no such file, a directory). The wrappers serve
// only a container that is written.
int cfb_open_vfs(Cfb** out, const char* path, bool try_mmap, const CfbWrappers* wrappers);
// Closes the container (writing it out when it was written to). 0, or -1
// when writing the container back failed.
int cfb_destroy(Cfb** fs);
void cfb_ref(Cfb* fs);
void cfb_unref(Cfb* fs);

// The block's 512 bytes through the cache; null for a block outside the
// file (reading) or when a write-back failed.
uint8_t* get_block_ptr(Cfb* fs, BLP b, bool forWrite);
// The block's 512 bytes for reading only. A container being read serves a
// block it holds whole straight from its bytes, with no copy; a block that
// is resident in the cache (or one a container being written holds) comes
// through get_block_ptr. Null as get_block_ptr gives it.
const uint8_t* cfb_block_view(Cfb* fs, BLP b);
// The link of block b through the header's depot numbers (the first 13952 links).
BLP get_next_block(Cfb* fs, BLP b, bool* err);

bool read_bb(Cfb* fs);
bool read_sb(Cfb* fs);
bool read_pps(Cfb* fs);

namespace oz {
// How a chain walk ended.
enum class ChainEnd { EndOfChain, Invalid, Revisit, Limit };
}  // namespace oz
// Follows a chain of big (`big`) or small blocks from `start`, appending each
// block to `out`, for at most `limit` blocks. Stops at END_OF_CHAIN, at a link
// that is not a block of the table, or at a block already passed. `last`
// receives the number that stopped the walk.
oz::ChainEnd cfb_follow_chain(Cfb* fs, bool big, BLP start, size_t limit, std::vector<BLP>& out, BLP* last = nullptr);

// ---------------------------------------------------------------------------
// Directory

uint8_t* get_pps_ptr(Cfb* fs, uint32_t index, bool forWrite);
// The entry name of a 64-byte name field with its byte length; false when there is none.
bool pps_get_text(const uint8_t* field, int lengthBytes, std::string* out);
// Case-insensitive comparison of b's name with a's (ASCII letters folded).
int pps_compare_func(const PPS* a, const PPS* b);
PPS* find_in_pps(PPS* storage, const char* name);
// 0 found, 1 not found, 2 the entry lacks the signature, 8 null container or path.
int path_to_pps(PPS** out, Cfb* fs, const char* path, const char* name, bool create);
void destroy_pps(std::vector<std::unique_ptr<PPS>>& list);
// Inserts into a storage's children at the place the sorted order gives it.
PPS* ppsInsertSorted(PPS* parent, std::unique_ptr<PPS> child);

// ---------------------------------------------------------------------------
// Streams

struct CfbStream {
    uint32_t size = 0;
    bool (*read_copy)(CfbStream* s, uint8_t* dst, uint32_t length) = nullptr;
    const uint8_t* (*read_ptr)(CfbStream* s, uint32_t length) = nullptr;
    int64_t (*lseek)(CfbStream* s, int64_t offset, int whence) = nullptr;
    uint32_t (*tell)(CfbStream* s) = nullptr;
    int64_t (*write)(CfbStream* s, const uint8_t* src, uint32_t length) = nullptr;
    int block_type = 1;  // 1 big blocks, 0 small blocks
    Cfb* file = nullptr;
    PPS* pps = nullptr;
    bool has_blocks = false;  // an empty small stream has no block list
    std::vector<BLP> blocks;
    uint32_t position = 0;
    char mode = 'r';
};

// 0 opened; 1 no such entry; 2 entry without signature; 4 mode 'w' on a
// read-only container; 8 a null argument.
int cfb_stream_open(CfbStream** out, Cfb* fs, const char* path, const char* name, char mode);
int cfb_stream_close(CfbStream** s);
// Installs the big-block or small-block methods.
void cfb_stream_set_methods(CfbStream* s, bool big);

bool cfb_read_copy_bb(CfbStream* s, uint8_t* dst, uint32_t length);
bool cfb_read_copy_sb(CfbStream* s, uint8_t* dst, uint32_t length);
const uint8_t* cfb_read_ptr_bb(CfbStream* s, uint32_t length);
const uint8_t* cfb_read_ptr_sb(CfbStream* s, uint32_t length);
int64_t cfb_lseek(CfbStream* s, int64_t offset, int whence);
uint32_t tell_pos(CfbStream* s);
// Writes return the length written, or -1 when a block could not be written.
int64_t cfb_write_bb(CfbStream* s, const uint8_t* src, uint32_t length);
int64_t cfb_write_sb(CfbStream* s, const uint8_t* src, uint32_t length);

// Wraps an open container stream as an ozStream (kind CFB_STREAM) registered
// with the storage; the ozStream owns it and closes it with cfb_stream_close.
int ozStream_cfb_create(oz::DocumentStorage& storage, ozStream** out, CfbStream* s);

// ---------------------------------------------------------------------------
// Writing

// 0 created; 4 cannot create the file; 6 cannot extend it; 8 null out-pointer.
int cfb_create_vfs(Cfb** out, const char* path, bool try_mmap, const CfbWrappers* wrappers);
bool cfb_cleanup(Cfb* fs);
// 0 created; 5 no memory; 8 bad arguments (also a name longer than 31 bytes).
int pps_create(Cfb* fs, PPS** out, PPS* parent, const char* name, int type);
int cfb_unlink(Cfb* fs, const char* path);
int cfb_directory(std::vector<std::string>* names, Cfb* fs, const char* path);
namespace oz {
struct CfbStat {
    int type = 0;
    uint32_t size = 0;
};
}  // namespace oz
int cfb_stat(oz::CfbStat* stat, Cfb* fs, const char* path, const char* name);
int cfb_stream_duplicate(CfbStream** out, CfbStream* s);

bool write_sb(Cfb* fs);
bool write_pps(Cfb* fs);
bool write_bb(Cfb* fs);
// Numbers the entries in tree order and writes each one's slot.
void pps_encode_tree_initial(Cfb* fs, PPS* root, unsigned* counter);
// Writes the child and sibling links of every storage.
void pps_encode_tree_chain(Cfb* fs, PPS* root);
BLP next_free_bb(Cfb* fs);
BLP next_free_sb(Cfb* fs);
bool cfb_append_block(CfbStream* s);
void free_allocation(Cfb* fs, BLP start, bool big);

// Debugging aids; they print to `out` (standard error unless given).
void cfb_debug(Cfb* fs, int selector, FILE* out = stderr);
void dump_header(Cfb* fs, FILE* out = stderr);
void dump_allocation(Cfb* fs, FILE* out = stderr);
void characterise_block(Cfb* fs, BLP blk, std::string* text);
void dump_tree(const std::vector<std::unique_ptr<PPS>>& list, int indent, FILE* out = stderr);
void cfb_dump(const uint8_t* bytes, size_t length, FILE* out = stderr);

// ---------------------------------------------------------------------------
// Judging a compound file from its header, before it is read

// Reads up to `n` bytes of the file at `offset` into `out` (fewer where the
// file ends); false when the file cannot be read.
using CfbReadPiece = std::function<bool(uint64_t offset, size_t n, std::vector<uint8_t>& out)>;

namespace oz {
// Why neither reader (the main one nor the fallback) can open a compound file
// of `fileSize` bytes whose first bytes, signature included, are `header`
// (BB_BLOCK_SIZE of them, all of the file when it is shorter); empty when
// one of them may (the file may still be refused once it is read). Judged
// from the header, the size and at most one read through `readPiece`, of
// the directory's first entry: never in proportion to the file's size. A
// header shorter than the size calls for, or a read that fails, judges
// nothing.
std::string compoundHeaderRefusal(std::span<const uint8_t> header, uint64_t fileSize, const CfbReadPiece& readPiece);
}  // namespace oz

// ---------------------------------------------------------------------------
// Fallback reader: reads header, depot and directory plainly and extracts
// every stream up to a tree level into memory.

struct pps_entry {
    std::string name;  // at most 31 characters
    bool extracted = false;
    std::vector<uint8_t> data;  // the extracted stream
    uint8_t type = 0;
    uint32_t size = 0;
    uint32_t next = kPpsNone;
    uint32_t child = kPpsNone;
    uint16_t level = 0xFFFF;
    std::array<uint32_t, 4> times{};
    uint32_t previous = kPpsNone;
    uint32_t own_index = 0;
    uint32_t start = END_OF_CHAIN;
};

// Reads the compound file in `bytes`. 0 read; 2 first byte 0xDB; 4 no entry
// array to fill; 5 empty/short/chain/directory error; 8 text file; 9 not a
// compound file; 10 no memory. (7, a temporary file that cannot be made,
// does not arise: streams are extracted into memory.) maxLevel 0 means no
// limit. The entry array is handed out whatever the result.
int cfbFallbackDecode(std::span<const uint8_t> bytes, std::vector<pps_entry>* tree, uint32_t* root,
                      uint16_t maxLevel);
void freeOLEtree(std::vector<pps_entry>* tree);
void closeOLEtreefiles(std::vector<pps_entry>& tree, uint32_t index);
void verbosePPSTree(const std::vector<pps_entry>& tree, uint32_t start, int level, FILE* out = stderr);
