/*
 * Exercises a binary search tree that holds pointers to data the caller owns and orders them with
 * the less-than and equality callbacks given to InitBintree. InsertNode returns null for a datum
 * the equality callback matches to one already in the tree, so the first datum inserted for a key
 * is the one that stays. NextNode(tree, nullptr) gives the smallest node and NextNode(tree, n)
 * gives the next one in order. DeleteNode unlinks a node and keeps no_in_tree in step, which lets
 * a caller empty the tree while walking it.
 */
#include "model/bintree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

// Each callback reads both pointers as int and returns nonzero for true.
int intLT(const void* a, const void* b) { return *static_cast<const int*>(a) < *static_cast<const int*>(b); }
int intEQ(const void* a, const void* b) { return *static_cast<const int*>(a) == *static_cast<const int*>(b); }
// The table grid's rule: edges within 3 twips are one edge.
int nearEQ(const void* a, const void* b) {
    // With this as the equality test, 1442 counts as equal to 1440 (a gap of 2), so whichever of
    // the two is inserted first is the one kept.
    return std::abs(*static_cast<const int*>(a) - *static_cast<const int*>(b)) <= 3;
}

std::vector<int> inOrder(Bintree& t) {
    std::vector<int> out;
    // The walk starts with NextNode(nullptr) for the smallest node and stops when NextNode returns
    // null after the largest.
    for (BintreeNode* n = NextNode(&t, nullptr); n; n = NextNode(&t, n)) out.push_back(*static_cast<int*>(n->Data));
    return out;
}

TEST(Bintree, InsertKeepsFirstOfEqualKeysAndWalksInOrder) {
    // 20 and 50 each appear twice, so 10 keys hold 8 distinct values and two of the inserts must
    // return null.
    std::vector<int> keys = {50, 20, 80, 20, 10, 30, 70, 90, 50, 60};
    Bintree t;
    InitBintree(&t, intLT, intEQ);
    EXPECT_EQ(NextNode(&t, nullptr), nullptr);
    int accepted = 0;
    for (int& k : keys) {
        BintreeNode* n = InsertNode(&t, &k);
        if (n) {
            ++accepted;
            // The node holds the very pointer that was passed in, so keys must not move or die
            // while the tree is in use.
            EXPECT_EQ(n->Data, &k);
        }
    }
    EXPECT_EQ(accepted, 8);
    EXPECT_EQ(t.no_in_tree, 8);
    EXPECT_EQ(inOrder(t), (std::vector<int>{10, 20, 30, 50, 60, 70, 80, 90}));
    // The datum that stays for a repeated key is the first one inserted.
    EXPECT_EQ(FindNode(&t, &keys[3])->Data, &keys[1]);
    int absent = 55;
    EXPECT_EQ(FindNode(&t, &absent), nullptr);
}

TEST(Bintree, TolerantEqualityMergesNearKeys) {
    // 1442, 3 and 2877 each lie within 3 of 1440, 0 and 2880, which were inserted earlier, so they
    // are rejected and four edges remain.
    std::vector<int> edges = {1440, 0, 1442, 2880, 3, 2877, 4320};
    Bintree t;
    InitBintree(&t, intLT, nearEQ);
    for (int& e : edges) InsertNode(&t, &e);
    EXPECT_EQ(inOrder(t), (std::vector<int>{0, 1440, 2880, 4320}));
}

// Deleting behind the walk (take the successor, then delete) is how the
// merge and the table grid empty their trees; deleting arbitrary nodes,
// those with two children included, must keep the rest in order.
TEST(Bintree, DeletionKeepsOrderAndNodePointers) {
    struct Case {
        const char* name;
        std::vector<int> keys;
        std::vector<int> remove;
    };
    const Case cases[] = {
        {"root with two children", {50, 30, 70, 20, 40, 60, 80}, {50}},
        {"successor is the right child", {50, 30, 70, 80}, {50}},
        {"inner nodes", {50, 30, 70, 20, 40, 60, 80, 35, 45, 65}, {30, 70, 40}},
        {"leaf and single-child nodes", {10, 20, 30, 40, 5}, {40, 20, 10}},
        {"everything", {3, 1, 2, 5, 4}, {3, 1, 2, 5, 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The case's keys are copied into a local vector because the tree stores pointers into it.
        std::vector<int> keys = c.keys;
        Bintree t;
        InitBintree(&t, intLT, intEQ);
        for (int& k : keys) ASSERT_NE(InsertNode(&t, &k), nullptr);
        std::vector<int> want = keys;
        for (int r : c.remove) {
            BintreeNode* n = FindNode(&t, &r);
            ASSERT_NE(n, nullptr);
            DeleteNode(&t, n);
            // want tracks the expected contents: one copy of each removed key leaves it, and the
            // vector is then sorted to match the walk's order.
            want.erase(std::find(want.begin(), want.end(), r));
        }
        std::sort(want.begin(), want.end());
        EXPECT_EQ(inOrder(t), want);
        EXPECT_EQ(t.no_in_tree, static_cast<int>(want.size()));
        if (want.empty()) {
            EXPECT_EQ(t.Root, nullptr);
        }
        // Every remaining key is still found through the links.
        for (int k : want) EXPECT_NE(FindNode(&t, &k), nullptr);
    }

    std::vector<int> keys = {50, 30, 70, 20, 40, 60, 80, 35, 45, 65, 75, 85};
    Bintree t;
    InitBintree(&t, intLT, intEQ);
    for (int& k : keys) InsertNode(&t, &k);
    std::vector<int> seen;
    BintreeNode* n = NextNode(&t, nullptr);
    while (n) {
        // The successor is taken while n is still linked, because the walk cannot go on from a
        // node that has been deleted.
        BintreeNode* next = NextNode(&t, n);
        seen.push_back(*static_cast<int*>(n->Data));
        DeleteNode(&t, n);
        n = next;
    }
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(seen, keys);
    EXPECT_EQ(t.Root, nullptr);
    EXPECT_EQ(t.no_in_tree, 0);
    // A null node is accepted and changes nothing: the count stays 0.
    DeleteNode(&t, nullptr);
    EXPECT_EQ(t.no_in_tree, 0);
}

}  // namespace
