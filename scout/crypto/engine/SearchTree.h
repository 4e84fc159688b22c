#pragma once

// The key store's unbalanced binary search tree on a 32-bit id. Each node owns
// a copy of its value's bytes.

#include <cstdint>
#include <vector>

struct PLUM_TreeValue {
    uint32_t flags;
    uint32_t capacity;
    uint32_t length;
    uint8_t* bytes;
};

struct PLUM_TreeNode {
    uint32_t id;
    PLUM_TreeNode* parent;
    PLUM_TreeNode* left;
    PLUM_TreeNode* right;
    PLUM_TreeValue value;
};

struct PLUM_Tree {
    PLUM_TreeNode* root;
    uint32_t count;
};

// Store results shared with the key store.
enum : int {
    PLUM_KMM_OK = 0,
    PLUM_KMM_UNKNOWN_CLASS = 1,
    PLUM_KMM_NO_MEMORY = 2,
    PLUM_KMM_MISSING_ARGUMENT = 3,
    PLUM_KMM_ID_PRESENT = 4,
    PLUM_KMM_ID_NOT_FOUND = 5,
    PLUM_KMM_CLASS_MISMATCH = 7,
};

PLUM_TreeNode* PLUM_treeFind(const PLUM_Tree* tree, uint32_t id);
// A new node with a copy of the bytes: 0, 4 when the id is present (nothing
// changed), 2 when the copy cannot be had.
int PLUM_treeInsert(PLUM_Tree* tree, uint32_t id, const uint8_t* bytes, uint32_t length, uint32_t flags);
// Replaces a node's bytes (its buffer grows when too small): 0 or 2.
int PLUM_treeReplace(PLUM_TreeNode* node, const uint8_t* bytes, uint32_t length);
// 0, or 5 when absent. A node with two children takes the id and value of its
// in-order successor, which is then unlinked. Value bytes are cleared first.
int PLUM_treeErase(PLUM_Tree* tree, uint32_t id);
// Every id, breadth-first from the root.
std::vector<uint32_t> PLUM_treeList(const PLUM_Tree* tree);
void PLUM_treeFree(PLUM_Tree* tree);
