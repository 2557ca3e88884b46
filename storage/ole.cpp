// Document storage: the five streams a Word document may hold, through the
// compound-file library or, when it refuses the file, the fallback reader.
#include "storage/ole.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "storage/cfb.h"
#include "storage/support.h"

namespace {

const char* const kSummaryName = "\005SummaryInformation";

}  // namespace

int ozOLEDecode(oz::DocumentStorage& storage, std::span<const uint8_t> bytes, ozStream** mainStream,
                ozStream** table0, ozStream** table1, ozStream** data, ozStream** summary) {
    // outs and names are paired by index. The second slot is the table1 output with "1Table", and
    // the third is table0 with "0Table".
    ozStream** outs[5] = {mainStream, table1, table0, data, summary};
    const char* names[5] = {"WordDocument", "1Table", "0Table", "Data", kSummaryName};
    for (ozStream** o : outs)
        if (o) *o = nullptr;
    // A second document in the same storage replaces the first.
    if (storage.container() || storage.fallbackTree()) ozOLEFree(storage);

    Cfb* fs = nullptr;
    // The compound-file library is tried first; the fallback reader runs only when the library
    // refuses the bytes.
    int r = cfb_open_bytes(&fs, bytes, storage.name.c_str());
    if (r == 0) {
        storage.adoptContainer(fs);
        for (int k = 0; k < 5; ++k) {
            CfbStream* s = nullptr;
            if (cfb_stream_open(&s, fs, "/", names[k], 'r') != 0) continue;
            ozStream* z = nullptr;
            if (ozStream_cfb_create(storage, &z, s) != 0) {
                // A library stream that cannot be wrapped is closed here, since no ozStream owns
                // it.
                cfb_stream_close(&s);
                continue;
            }
            // A stream that was found but not asked for is closed at once; its record stays in the
            // storage until release.
            if (outs[k]) *outs[k] = z;
            else ozStream_close(z);
        }
        return 0;
    }

    // The entries stay in the storage whatever the verdict, so release frees them.
    auto& tree = storage.makeFallbackTree();
    uint32_t root = 0;
    int rr = cfbFallbackDecode(bytes, &tree, &root, 1);
    if (rr != 0) return rr;

    std::vector<bool> seen(tree.size(), false);
    // Walks the root's child chain through next links; seen stops a loop, and the size check stops
    // an index outside the tree.
    for (uint32_t i = tree.empty() ? kPpsNone : tree[root].child; i != kPpsNone && i < tree.size() && !seen[i];
         i = tree[i].next) {
        seen[i] = true;
        pps_entry& e = tree[i];
        // Only entries directly under the root that are not storages can be the named streams.
        if (e.type == kPpsStorage || e.level != 1) continue;
        for (int k = 0; k < 5; ++k) {
            if (e.name != names[k]) continue;
            ozStream* z = nullptr;
            if (outs[k] && e.extracted && oz::streamMemoryCreate(storage, &z, e.data) == 0) *outs[k] = z;
        }
    }
    return 0;
}

void ozOLEFree(oz::DocumentStorage& storage) { storage.release(); }

pps_entry* myfind(oz::DocumentStorage& storage, const char* name, uint32_t index) {
    if (!storage.fallbackTree() || !name) return nullptr;
    auto& tree = *storage.fallbackTree();
    std::vector<bool> seen(tree.size(), false);
    // Depth first: an entry, then (for a storage) its children, then its
    // next siblings.
    std::vector<uint32_t> work{index};
    while (!work.empty()) {
        uint32_t i = work.back();
        work.pop_back();
        if (i >= tree.size() || seen[i]) continue;
        seen[i] = true;
        pps_entry& e = tree[i];
        if (e.name == name) return &e;
        // next is pushed before child, so a storage's children are searched before its later
        // siblings; indexes outside the tree, and ones already seen, are skipped.
        work.push_back(e.next);
        if (e.type != kPpsStream) work.push_back(e.child);
    }
    return nullptr;
}

pps_entry* ozFindObject(oz::DocumentStorage& storage, int number) {
    char name[32];
    snprintf(name, sizeof name, "_%d", number);
    return myfind(storage, name, 0);
}
