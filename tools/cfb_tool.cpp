// A small command-line front end to the compound-file library, for the
// storage benchmark and for looking into documents by hand.
//
//   cfb_tool write FILE MEGABYTES   create a compound file with streams of
//                                   every size class totalling about MEGABYTES
//   cfb_tool read FILE              open FILE and read every stream; prints
//                                   path, size and CRC-32 of each
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "storage/cfb.h"

namespace {

// Bitwise CRC-32 over the reflected polynomial 0xEDB88320, with the usual inversion before and
// after, so passing an earlier result as crc continues a checksum across several buffers.
uint32_t crc32(const uint8_t* p, size_t n, uint32_t crc = 0) {
    crc = ~crc;
    for (size_t i = 0; i < n; ++i) {
        crc ^= p[i];
        // 0u - (crc & 1) is all ones when the low bit is set and zero otherwise, so the polynomial
        // is XORed in only for odd values, without a branch.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

int write_file(const char* path, long megabytes) {
    Cfb* fs = nullptr;
    if (cfb_create_vfs(&fs, path, false, nullptr) != 0) return 1;
    // Megabytes become bytes by shifting left 20 bits, so 3 gives 3,145,728.
    uint64_t target = static_cast<uint64_t>(megabytes) << 20;
    uint64_t done = 0;
    std::vector<uint8_t> chunk(1 << 16);
    // One 64 KiB patterned chunk is reused for every write; byte i is the low 8 bits of i*131+7,
    // so byte 2 is 269 mod 256 = 13.
    for (size_t i = 0; i < chunk.size(); ++i) chunk[i] = static_cast<uint8_t>(i * 131 + 7);
    int n = 0;
    // A few small streams, then big ones of up to 8 MB each.
    const uint64_t sizes[] = {0, 100, 4095, 4096, 100000};
    for (uint64_t sz : sizes) {
        CfbStream* s = nullptr;
        std::string name = "small" + std::to_string(n++);
        if (cfb_stream_open(&s, fs, "/", name.c_str(), 'w') != 0) return 1;
        for (uint64_t w = 0; w < sz; w += chunk.size()) {
            // Each write is a whole chunk or what remains, so 100000 is written as 65536 then
            // 34464.
            uint32_t k = static_cast<uint32_t>(std::min<uint64_t>(chunk.size(), sz - w));
            if (s->write(s, chunk.data(), k) < 0) return 1;
        }
        done += sz;
        cfb_stream_close(&s);
    }
    while (done < target) {
        // A 20 MB target leaves 20,867,229 bytes after the small streams, written as 8 MiB, 8 MiB
        // and 4,090,013.
        uint64_t sz = std::min<uint64_t>(8u << 20, target - done);
        CfbStream* s = nullptr;
        std::string name = "big" + std::to_string(n++);
        if (cfb_stream_open(&s, fs, "/", name.c_str(), 'w') != 0) return 1;
        for (uint64_t w = 0; w < sz; w += chunk.size()) {
            uint32_t k = static_cast<uint32_t>(std::min<uint64_t>(chunk.size(), sz - w));
            if (s->write(s, chunk.data(), k) < 0) return 1;
        }
        done += sz;
        cfb_stream_close(&s);
    }
    return cfb_destroy(&fs) == 0 ? 0 : 1;
}

// Storages recurse with their name and a slash added to path. Each stream is opened by that path,
// read whole and listed; streams that fail to open are skipped without a message.
void read_tree(Cfb* fs, PPS* dir, const std::string& path, bool quiet) {
    for (auto& c : dir->children) {
        if (c->type == kPpsStorage) {
            read_tree(fs, c.get(), path + c->name + "/", quiet);
            continue;
        }
        CfbStream* s = nullptr;
        if (cfb_stream_open(&s, fs, path.c_str(), c->name.c_str(), 'r') != 0) continue;
        std::vector<uint8_t> buf(s->size);
        // An empty stream counts as read without calling read_copy; a false result adds "
        // (short)".
        bool ok = s->size == 0 || s->read_copy(s, buf.data(), s->size);
        if (!quiet) {
            std::string shown;
            // Control characters in names are shown as \x followed by their decimal value, so 5
            // prints as \x5.
            for (unsigned char ch : c->name) shown += ch < 0x20 ? "\\x" + std::to_string(ch) : std::string(1, ch);
            printf("%s%s %u %08x%s\n", path.c_str(), shown.c_str(), s->size, crc32(buf.data(), buf.size()),
                   ok ? "" : " (short)");
        }
        cfb_stream_close(&s);
    }
}

int read_file(const char* path, bool quiet) {
    Cfb* fs = nullptr;
    int r = cfb_open_vfs(&fs, path, false, nullptr);
    if (r != 0) {
        printf("open: %d\n", r);
        return 1;
    }
    // The walk starts from the first entry in fs->pps, using "/" as its path.
    read_tree(fs, fs->pps.front().get(), "/", quiet);
    // In quiet mode every stream is still read, but only the block-read count is printed.
    if (quiet) printf("block reads: %llu\n", static_cast<unsigned long long>(fs->block_reads));
    cfb_destroy(&fs);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "write") == 0) return write_file(argv[2], std::atol(argv[3]));
    if (argc == 3 && std::strcmp(argv[1], "read") == 0) return read_file(argv[2], false);
    // readq is the quiet form of read, and any other arguments exit with status 2.
    if (argc == 3 && std::strcmp(argv[1], "readq") == 0) return read_file(argv[2], true);
    fprintf(stderr, "usage: cfb_tool write FILE MEGABYTES | read FILE | readq FILE\n");
    return 2;
}
