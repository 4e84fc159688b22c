/*
 * Keeps the key store's values in an unbalanced binary search tree keyed by a 32-bit id, with
 * nodes and value bytes taken from the C allocator. Insert walks a pointer to the link it will
 * fill. Erase removes a node with two children by moving its in-order successor's id and value
 * into it. Value bytes are overwritten with 0xCC over their whole capacity before they are freed,
 * and count follows every insert, erase and free. The shape depends on insertion order: ascending
 * ids form a single chain.
 */
#include "scout/crypto/engine/SearchTree.h"

#include <cstdlib>
#include <cstring>
#include <deque>

#include "scout/crypto/engine/Wipe.h"

namespace {

// Fills the whole capacity, not just the length, so bytes past an earlier shrink are covered too.
// Null bytes are skipped, and flags are left as they are.
void FreeValue(PLUM_TreeValue& v)
{
    if (v.bytes != nullptr) {
        PLUM_secureFill(v.bytes, 0xCC, v.capacity);
        std::free(v.bytes);
    }
    v.bytes = nullptr;
    v.capacity = v.length = 0;
}

// Recurses only into left children and walks right children in the loop, so stack depth follows
// the longest run of left links. right is saved before the node is freed.
void FreeSubtree(PLUM_TreeNode* node)
{
    while (node != nullptr) {
        FreeSubtree(node->left);
        PLUM_TreeNode* right = node->right;
        FreeValue(node->value);
        std::free(node);
        node = right;
    }
}

// Puts child in node's place under node's parent.
void Replace(PLUM_Tree* tree, PLUM_TreeNode* node, PLUM_TreeNode* child)
{
    // child may be null, which just clears the parent's link, or the root.
    if (child != nullptr)
        child->parent = node->parent;
    if (node->parent == nullptr)
        tree->root = child;
    else if (node->parent->left == node)
        node->parent->left = child;
    else
        node->parent->right = child;
}

}  // namespace

PLUM_TreeNode* PLUM_treeFind(const PLUM_Tree* tree, uint32_t id)
{
    PLUM_TreeNode* n = tree->root;
    while (n != nullptr && n->id != id)
        n = id < n->id ? n->left : n->right;
    return n;
}

int PLUM_treeInsert(PLUM_Tree* tree, uint32_t id, const uint8_t* bytes, uint32_t length, uint32_t flags)
{
    PLUM_TreeNode* parent = nullptr;
    // link points at the pointer to be filled, so an empty tree sets root and otherwise the chosen
    // child slot, with no separate case.
    PLUM_TreeNode** link = &tree->root;
    while (*link != nullptr) {
        // A duplicate id is found before anything is allocated, so the tree is left untouched.
        if ((*link)->id == id)
            return PLUM_KMM_ID_PRESENT;
        parent = *link;
        link = id < parent->id ? &parent->left : &parent->right;
    }
    auto* node = static_cast<PLUM_TreeNode*>(std::calloc(1, sizeof(PLUM_TreeNode)));
    if (node == nullptr)
        return PLUM_KMM_NO_MEMORY;
    // A zero-length value still gets a one-byte buffer, so bytes is non-null for every stored
    // node. Its capacity stays 0, so clearing it later covers nothing.
    node->value.bytes = static_cast<uint8_t*>(std::malloc(length ? length : 1));
    if (node->value.bytes == nullptr) {
        std::free(node);
        return PLUM_KMM_NO_MEMORY;
    }
    std::memcpy(node->value.bytes, bytes, length);
    node->value.capacity = length;
    node->value.length = length;
    node->value.flags = flags;
    node->id = id;
    node->parent = parent;
    *link = node;
    ++tree->count;
    return PLUM_KMM_OK;
}

int PLUM_treeReplace(PLUM_TreeNode* node, const uint8_t* bytes, uint32_t length)
{
    PLUM_TreeValue& v = node->value;
    if (length > v.capacity) {
        // The new buffer is taken before the old one is cleared and freed, so on failure the node
        // keeps its previous value.
        auto* grown = static_cast<uint8_t*>(std::malloc(length));
        if (grown == nullptr)
            return PLUM_KMM_NO_MEMORY;
        FreeValue(v);
        v.bytes = grown;
        v.capacity = length;
    }
    std::memcpy(v.bytes, bytes, length);
    // Shrinking covers the stale tail: with capacity 32, old length 32 and new length 16, bytes 16
    // to 31 become 0xCC.
    if (length < v.length)
        PLUM_secureFill(v.bytes + length, 0xCC, v.capacity - length);
    v.length = length;
    return PLUM_KMM_OK;
}

int PLUM_treeErase(PLUM_Tree* tree, uint32_t id)
{
    PLUM_TreeNode* node = PLUM_treeFind(tree, id);
    if (node == nullptr)
        return PLUM_KMM_ID_NOT_FOUND;
    // A node with two children keeps its place. The leftmost node of its right subtree has no left
    // child, and it gives up its id and value and is freed instead. A node pointer obtained
    // earlier for that successor's id no longer refers to a live node.
    if (node->left != nullptr && node->right != nullptr) {
        PLUM_TreeNode* next = node->right;
        while (next->left != nullptr)
            next = next->left;
        FreeValue(node->value);
        node->id = next->id;
        node->value = next->value;
        // Nulling the successor's bytes stops the moved buffer from being cleared and freed along
        // with the successor node.
        next->value.bytes = nullptr;
        node = next;
    }
    // At most one child is left at this point, and Replace lifts it into the node's place.
    Replace(tree, node, node->left != nullptr ? node->left : node->right);
    FreeValue(node->value);
    std::free(node);
    --tree->count;
    return PLUM_KMM_OK;
}

std::vector<uint32_t> PLUM_treeList(const PLUM_Tree* tree)
{
    // Breadth-first, so ids come out in level order rather than sorted or as inserted: inserting
    // 5, 8, 3, 1 lists 5, 3, 8, 1.
    std::vector<uint32_t> ids;
    std::deque<const PLUM_TreeNode*> queue;
    if (tree->root != nullptr)
        queue.push_back(tree->root);
    while (!queue.empty()) {
        const PLUM_TreeNode* n = queue.front();
        queue.pop_front();
        ids.push_back(n->id);
        if (n->left != nullptr)
            queue.push_back(n->left);
        if (n->right != nullptr)
            queue.push_back(n->right);
    }
    return ids;
}

void PLUM_treeFree(PLUM_Tree* tree)
{
    // Root and count are reset, so the tree can be filled again afterwards.
    FreeSubtree(tree->root);
    tree->root = nullptr;
    tree->count = 0;
}
