// A small unbalanced ordered tree of borrowed data pointers, ordered by two
// caller-supplied comparisons. Equality is tested before order at every node,
// so the equality may be looser than "neither is less" (the table grid merges
// cell edges within a tolerance); that is why this is not a std::set.
#pragma once

#include <cstdint>

struct BintreeNode {
    BintreeNode* Left = nullptr;
    BintreeNode* Right = nullptr;
    BintreeNode* Parent = nullptr;
    void* Data = nullptr;
};

namespace oz {
// Both comparisons get the new or searched datum first, the node's second.
using BintreeCompare = int (*)(const void* a, const void* b);
}  // namespace oz

struct Bintree {
    BintreeNode* Root = nullptr;
    oz::BintreeCompare CompLT = nullptr;
    oz::BintreeCompare CompEQ = nullptr;
    int32_t no_in_tree = 0;

    Bintree() = default;
    Bintree(const Bintree&) = delete;
    Bintree& operator=(const Bintree&) = delete;
    ~Bintree();  // frees the nodes still in the tree, never the data
};

void InitBintree(Bintree* tree, oz::BintreeCompare lt, oz::BintreeCompare eq);
// The new node, or nullptr when an equal key is present (the first stays).
BintreeNode* InsertNode(Bintree* tree, void* data);
// Unlinks and frees the node; every other node stays where it is in memory.
void DeleteNode(Bintree* tree, BintreeNode* node);
BintreeNode* FindNode(Bintree* tree, const void* data);
// In-order successor; the first node when given nullptr; nullptr after the last.
BintreeNode* NextNode(Bintree* tree, BintreeNode* node);
