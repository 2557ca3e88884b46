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

// One document per run: the open container and the fallback reader's tree.
Cfb* ole_file = nullptr;
std::unique_ptr<std::vector<pps_entry>> stream_tree;

const char* const kSummaryName = "\005SummaryInformation";

}  // namespace

Cfb* ozOLEContainer() { return ole_file; }

int ozOLEDecode(const char* path, ozStream** mainStream, ozStream** table0, ozStream** table1, ozStream** data,
                ozStream** summary) {
    ozStream** outs[5] = {mainStream, table1, table0, data, summary};
    const char* names[5] = {"WordDocument", "1Table", "0Table", "Data", kSummaryName};
    for (ozStream** o : outs)
        if (o) *o = nullptr;
    // A second document in the same run replaces the first.
    if (ole_file || stream_tree) ozOLEFree();

    int r = cfb_open_vfs(&ole_file, path, true, nullptr);
    if (r == 0) {
        for (int k = 0; k < 5; ++k) {
            CfbStream* s = nullptr;
            if (cfb_stream_open(&s, ole_file, "/", names[k], 'r') != 0) continue;
            ozStream* z = nullptr;
            if (ozStream_cfb_create(&z, s) != 0) {
                cfb_stream_close(&s);
                continue;
            }
            if (outs[k]) *outs[k] = z;
            else ozStream_close(z);
        }
        return 0;
    }

    FILE* f = path ? fopen(path, "rb") : nullptr;
    if (!f) return 1;
    stream_tree = std::make_unique<std::vector<pps_entry>>();
    uint32_t root = 0;
    int rr = cfbFallbackDecode(f, stream_tree.get(), &root, 1);
    fclose(f);  // nothing reads the document itself after this
    if (rr != 0) return rr;

    auto& tree = *stream_tree;
    std::vector<bool> seen(tree.size(), false);
    for (uint32_t i = tree.empty() ? PPS_NONE : tree[root].child; i != PPS_NONE && i < tree.size() && !seen[i];
         i = tree[i].next) {
        seen[i] = true;
        pps_entry& e = tree[i];
        if (e.type == PPS_STORAGE || e.level != 1) continue;
        for (int k = 0; k < 5; ++k) {
            if (e.name != names[k]) continue;
            ozStream* z = nullptr;
            if (outs[k] && e.extracted && ozStream_memory_create(&z, e.data) == 0) *outs[k] = z;
        }
    }
    return 0;
}

void ozOLEFree() {
    if (stream_tree) freeOLEtree(stream_tree.get());
    stream_tree.reset();
    ozStream_closeAll();
    if (ole_file) cfb_destroy(&ole_file);
    ole_file = nullptr;
}

pps_entry* myfind(const char* name, uint32_t index) {
    if (!stream_tree || !name) return nullptr;
    auto& tree = *stream_tree;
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
        work.push_back(e.next);
        if (e.type != PPS_STREAM) work.push_back(e.child);
    }
    return nullptr;
}

pps_entry* ozFindObject(int number) {
    char name[32];
    snprintf(name, sizeof name, "_%d", number);
    return myfind(name, 0);
}
