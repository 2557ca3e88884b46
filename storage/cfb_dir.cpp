// Compound file directory: decoding the entry array into a tree, and finding
// entries by path and name.
#include <algorithm>
#include <cstring>

#include "storage/bytecursor.h"
#include "storage/cfb.h"

namespace {

// Builds and searches the in-memory directory tree of a compound file. read_pps follows the
// directory chain named in the header and walks the 128-byte entries depth-first with an explicit
// stack, attaching each entry to a parent through its previous, next and child links. It then
// sorts each entry's children into descending case-folded name order, the same order that
// ppsInsertSorted keeps on insertion. find_in_pps and path_to_pps look entries up by name and by
// '/'-separated path, creating storages and streams on request. destroy_pps frees a tree
// iteratively, and read_pps calls it to drop any earlier tree before rebuilding fs->pps,
// dir_chain, dir_stop and entry_count.
unsigned char fold(unsigned char c) { return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c; }

// Case-insensitive comparison folding ASCII letters only.
int nameCompare(const std::string& a, const std::string& b) {
    // Only 'A'..'Z' are folded; other bytes compare raw. For example "ab" and "AB" compare equal,
    // and when one name is a prefix of the other the shorter sorts first, so "a" against "ab"
    // gives -1.
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        int d = fold(static_cast<unsigned char>(a[i])) - fold(static_cast<unsigned char>(b[i]));
        if (d) return d;
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

// Children stand in descending name order; among equal names the one
// inserted later stands first.
void sortChildren(PPS* p) {
    // stable_sort keeps the existing order among equal names, so reversing first puts entries that
    // were pushed later (read_pps appends children in traversal order) ahead of earlier ones.
    std::reverse(p->children.begin(), p->children.end());
    std::stable_sort(p->children.begin(), p->children.end(),
                     [](const auto& a, const auto& b) { return nameCompare(a->name, b->name) > 0; });
}

}  // namespace

// The arguments are swapped, so a negative result means a sorts before b in the descending order
// used for children; a null argument yields 0.
int pps_compare_func(const PPS* a, const PPS* b) {
    cfb_return_val_if_fail(a, 0);
    cfb_return_val_if_fail(b, 0);
    return nameCompare(b->name, a->name);
}

// Requires kids to be sorted already. partition_point finds the first child whose name is not
// greater than the new one, so the new entry lands before any existing equal names, as
// sortChildren orders them. The parent's vector takes ownership and the raw pointer is returned.
PPS* ppsInsertSorted(PPS* parent, std::unique_ptr<PPS> child) {
    child->parent = parent;
    auto& kids = parent->children;
    auto at = std::partition_point(kids.begin(), kids.end(),
                                   [&](const auto& e) { return nameCompare(e->name, child->name) > 0; });
    PPS* raw = child.get();
    kids.insert(at, std::move(child));
    return raw;
}

bool pps_get_text(const uint8_t* field, int lengthBytes, std::string* out) {
    // lengthBytes counts bytes including the terminator; it is rounded up to UTF-16 units, so 22
    // gives 11. Zero, negative or over 64 bytes (more than 32 units) is rejected. Only the low
    // byte of each unit is kept, and the first zero unit ends the name.
    int n = (lengthBytes + 1) / 2;
    if (n < 1 || n > 32) return false;
    std::string s;
    for (int i = 0; i < n; ++i) {
        uint8_t lo = field[2 * i];
        uint8_t hi = field[2 * i + 1];
        if (lo == 0 && hi == 0) break;
        s.push_back(static_cast<char>(lo));
    }
    *out = std::move(s);
    return true;
}

uint8_t* get_pps_ptr(Cfb* fs, uint32_t index, bool forWrite) {
    // Four 128-byte entries share a directory block: index 9 is in dir_chain[2] at offset 128. The
    // message depends on whether the chain ended normally (index past the end) or stopped on a bad
    // link.
    size_t k = index / 4;
    if (k >= fs->dir_chain.size()) {
        if (fs->dir_stop == END_OF_CHAIN) cfb_message("Serious error finding pps %u\n", index);
        else cfb_message("Duff block in root chain\n");
        return nullptr;
    }
    uint8_t* b = get_block_ptr(fs, fs->dir_chain[k], forWrite);
    if (!b) {
        cfb_message("Duff block in root chain\n");
        return nullptr;
    }
    return b + (index % 4) * 128;
}

bool read_pps(Cfb* fs) {
    // Resets all directory state so that a second call rebuilds from scratch.
    fs->entry_count = 0;
    destroy_pps(fs->pps);
    fs->dir_chain.clear();
    BLP start = oz::u32At(fs->mem, kHeaderRootStart);
    cfb_follow_chain(fs, true, start, SIZE_MAX, fs->dir_chain, &fs->dir_stop);

    // Depth-first in the order next, previous, child, without recursion: an
    // explicit stack, and a visited set so that a link back into the tree
    // is a damaged directory rather than a loop.
    struct Item {
        uint32_t index;
        PPS* parent;
    };
    // Entry 0 has no parent, so it lands in fs->pps as the root.
    std::vector<Item> stack{{0, nullptr}};
    // An index that passes get_pps_ptr is below dir_chain.size()*4, so the write to visited
    // further down stays in range even though the check here is bounded.
    std::vector<bool> visited(fs->dir_chain.size() * 4, false);
    std::vector<PPS*> storages;
    while (!stack.empty()) {
        Item it = stack.back();
        stack.pop_back();
        // kPpsNone marks an absent link.
        if (it.index == kPpsNone) continue;
        if (it.index < visited.size() && visited[it.index]) {
            cfb_message("Serious directory error %u\n", it.index);
            destroy_pps(fs->pps);
            return false;
        }
        const uint8_t* p = get_pps_ptr(fs, it.index, false);
        if (!p) {
            cfb_message("Serious directory error %u\n", it.index);
            destroy_pps(fs->pps);
            return false;
        }
        visited[it.index] = true;
        uint8_t raw[128];
        std::memcpy(raw, p, sizeof raw);  // the cache may reuse the buffer
        std::string name;
        // An entry whose name fails is dropped together with everything reachable only through its
        // links, because those are never pushed.
        if (!pps_get_text(raw, oz::u16At(raw, 0x40), &name)) {
            cfb_message("how odd: blank named file in directory\n");
            continue;
        }
        auto e = std::make_unique<PPS>();
        e->name = std::move(name);
        e->type = raw[0x42];
        e->start = oz::u32At(raw, 0x74);
        e->size = oz::u32At(raw, 0x78);
        uint32_t prev = oz::u32At(raw, 0x44), next = oz::u32At(raw, 0x48), child = oz::u32At(raw, 0x4C);
        fs->entry_count++;
        PPS* self = e.get();
        // Entries without a parent (the root and anything linked to it as a sibling) go to the top
        // level, which must end up with exactly one entry.
        if (it.parent) {
            e->parent = it.parent;
            it.parent->children.push_back(std::move(e));
        } else {
            fs->pps.push_back(std::move(e));
        }
        // Every entry is recorded, streams included; those with fewer than two children are left
        // unsorted below.
        storages.push_back(self);
        // Pushed in reverse of the order they are popped: next first, then previous, then child.
        // Siblings keep the current parent, and the child gets this entry.
        stack.push_back({child, self});
        stack.push_back({prev, it.parent});
        stack.push_back({next, it.parent});
    }
    for (PPS* s : storages)
        if (s->children.size() > 1) sortChildren(s);

    if (fs->pps.size() != 1) {
        cfb_message("Invalid root chain\n");
        destroy_pps(fs->pps);
        return false;
    }
    // The root's stored name is replaced whatever it was.
    fs->pps.front()->name = "Root Entry";
    for (BLP b : fs->dir_chain)
        if (b < fs->bb.size()) fs->bb[b] = UNUSED_BLOCK;
    return true;
}

PPS* find_in_pps(PPS* storage, const char* name) {
    // Returns the first case-insensitive match; since equal names keep the most recently inserted
    // first, that is the newest of any duplicates.
    if (!storage || !name) return nullptr;
    std::string want(name);
    for (auto& c : storage->children)
        if (nameCompare(c->name, want) == 0) return c.get();
    return nullptr;
}

int path_to_pps(PPS** out, Cfb* fs, const char* path, const char* name, bool create) {
    // Returns 8 for a null fs or path, 1 when a component is missing or is a stream, 2 when IS_PPS
    // fails, pps_create's code when creating the final stream fails, and 0 on success.
    cfb_return_val_if_fail(fs != NULL, 8);
    cfb_return_val_if_fail(path != NULL, 8);
    PPS* cur = fs->pps.empty() ? nullptr : fs->pps.front().get();
    std::string p(path);
    size_t i = 0;
    // The condition i <= size lets the final component (after the last '/') be handled; empty
    // components are skipped, so "/a//b/" walks the same way as "a/b".
    while (cur && i <= p.size()) {
        size_t j = p.find('/', i);
        if (j == std::string::npos) j = p.size();
        std::string part = p.substr(i, j - i);
        i = j + 1;
        if (part.empty()) continue;
        if (cur->type != kPpsStorage && cur->type != kPpsRoot) {
            cfb_message("trying to enter a stream '%s'\n", cur->name.empty() ? "no name" : cur->name.c_str());
            cur = nullptr;
            break;
        }
        PPS* next = find_in_pps(cur, part.c_str());
        // With create set, a missing component becomes a storage; a failed create leaves cur null
        // and the result is 1, not pps_create's code.
        if (!next && create && pps_create(fs, &next, cur, part.c_str(), kPpsStorage) != 0) next = nullptr;
        cur = next;
    }
    if (!cur) return 1;
    // With no name, the storage reached by the path is itself the result.
    if (!name || !*name) {
        if (out) *out = cur;
        return 0;
    }
    PPS* found = find_in_pps(cur, name);
    // A stream is only created inside a storage or the root.
    if (!found && create && (cur->type == kPpsStorage || cur->type == kPpsRoot)) {
        int r = pps_create(fs, &found, cur, name, kPpsStream);
        if (r != 0) return r;
    }
    if (!found) return 1;
    cfb_return_val_if_fail(IS_PPS(found), 2);
    if (out) *out = found;
    return 0;
}

void destroy_pps(std::vector<std::unique_ptr<PPS>>& list) {
    // Iterative, so that a deep tree cannot exhaust the stack on release.
    std::vector<std::unique_ptr<PPS>> work;
    for (auto& e : list) work.push_back(std::move(e));
    list.clear();
    while (!work.empty()) {
        std::unique_ptr<PPS> e = std::move(work.back());
        work.pop_back();
        // Children are moved onto the work list before e goes out of scope, so each node is
        // destroyed with an empty child list and destruction never recurses down the tree.
        for (auto& c : e->children) work.push_back(std::move(c));
        e->children.clear();
        e->signature = 0;
    }
}
