/*
 * Keeps borrowed pointers in an unbalanced binary search tree whose nodes hold Parent links.
 * Insertion and lookup test CompEQ before CompLT at each node while descending. Deletion moves
 * whole nodes rather than swapping Data, and NextNode climbs Parent links for in-order walks.
 * Nodes are freed by DeleteNode, InitBintree and the destructor, never the data they point to.
 */
#include "model/bintree.h"

#include <cstdio>
#include <cstdlib>
#include <new>

namespace {
BintreeNode* leftmost(BintreeNode* n) {
    while (n && n->Left) n = n->Left;
    return n;
}

// Each child is unlinked before the walk descends into it, and its Parent is set to the node it
// came from. A finished leaf is deleted and the walk climbs back to a parent that no longer points
// at it.
void freeAll(BintreeNode* n) {
    // Iterative so that a degenerate (list-shaped) tree cannot exhaust the stack.
    while (n) {
        if (n->Left) {
            BintreeNode* l = n->Left;
            n->Left = nullptr;
            l->Parent = n;
            n = l;
        } else if (n->Right) {
            BintreeNode* r = n->Right;
            n->Right = nullptr;
            r->Parent = n;
            n = r;
        } else {
            BintreeNode* up = n->Parent;
            delete n;
            n = up;
        }
    }
}

void replaceLink(Bintree* tree, BintreeNode* parent, BintreeNode* old, BintreeNode* repl) {
    if (!parent)
        tree->Root = repl;
    else if (parent->Left == old)
        parent->Left = repl;
    else
        parent->Right = repl;
}
}  // namespace

Bintree::~Bintree() {
    if (Root) {
        // freeAll climbs until Parent is null, so the root's null Parent is what stops it.
        Root->Parent = nullptr;
        freeAll(Root);
    }
}

void InitBintree(Bintree* tree, oz::BintreeCompare lt, oz::BintreeCompare eq) {
    if (tree->Root) freeAll(tree->Root);
    tree->Root = nullptr;
    tree->CompLT = lt;
    tree->CompEQ = eq;
    tree->no_in_tree = 0;
}

BintreeNode* InsertNode(Bintree* tree, void* data) {
    BintreeNode* parent = nullptr;
    BintreeNode* cur = tree->Root;
    while (cur) {
        // An equal key returns before allocating, leaving no_in_tree and every link unchanged.
        if (tree->CompEQ(data, cur->Data)) return nullptr;
        parent = cur;
        cur = tree->CompLT(data, cur->Data) ? cur->Left : cur->Right;
    }
    auto* node = new (std::nothrow) BintreeNode;
    if (!node) {
        std::fprintf(stderr, "insufficient memory (InsertNode)\n");
        std::exit(1);
    }
    node->Data = data;
    node->Parent = parent;
    tree->no_in_tree++;
    if (!parent)
        tree->Root = node;
    else if (tree->CompLT(data, parent->Data))
        parent->Left = node;
    else
        parent->Right = node;
    return node;
}

void DeleteNode(Bintree* tree, BintreeNode* z) {
    if (!z) return;
    tree->no_in_tree--;
    // y is the node actually unlinked: z itself when z has at most one child, else z's successor,
    // which has no left child.
    BintreeNode* y = (!z->Left || !z->Right) ? z : leftmost(z->Right);
    BintreeNode* x = y->Left ? y->Left : y->Right;
    if (x) x->Parent = y->Parent;
    replaceLink(tree, y->Parent, y, x);
    if (y != z) {
        // y takes z's place as a whole node, so pointers to y stay valid.
        y->Left = z->Left;
        // If y was z's right child, the splice above already set z->Right to x, so y keeps x as
        // its right child.
        y->Right = z->Right;
        if (y->Left) y->Left->Parent = y;
        if (y->Right) y->Right->Parent = y;
        y->Parent = z->Parent;
        replaceLink(tree, z->Parent, z, y);
    }
    delete z;
}

BintreeNode* FindNode(Bintree* tree, const void* data) {
    BintreeNode* cur = tree->Root;
    while (cur) {
        if (tree->CompEQ(data, cur->Data)) return cur;
        cur = tree->CompLT(data, cur->Data) ? cur->Left : cur->Right;
    }
    return nullptr;
}

BintreeNode* NextNode(Bintree* tree, BintreeNode* node) {
    if (!node) return leftmost(tree->Root);
    if (node->Right) return leftmost(node->Right);
    BintreeNode* cur = node;
    BintreeNode* up = cur->Parent;
    // The successor is the first ancestor reached from its left side; reaching the root's null
    // Parent means node was last.
    while (up && up->Right == cur) {
        cur = up;
        up = up->Parent;
    }
    return up;
}
