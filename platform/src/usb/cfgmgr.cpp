/*
 * Answers the configuration-manager device-tree calls from the current USB tree, treating a
 * DEVINST as a node id. Every call first goes through FIND_NODE_OR_RETURN. It rejects a null out
 * pointer, then non-zero flags, then a zero DEVINST, and then an id the tree does not know.
 * Parent, child and sibling walks all work from ChildrenOf, a copy of a node's children taken
 * under the tree's lock, so the walk itself runs unlocked.
 */
#include "win/cfgmgr.h"

#include <cstring>

#include "usb/tree.h"

using namespace tessel::platform::usb;

namespace {

// The tree is handed back to the caller so that later lookups in the same call use the same tree
// that found the node.
CONFIGRET FindNode(DEVINST inst, ULONG flags, std::shared_ptr<Tree>& tree, std::shared_ptr<DevNode>& node)
{
    if (flags != 0)
        return CR_INVALID_FLAG;
    if (inst == 0)
        return CR_INVALID_DEVNODE;
    tree = CurrentTree();
    node = tree->Find(inst);
    return node ? CR_SUCCESS : CR_NO_SUCH_DEVNODE;
}

// A node's children in tree order (a hub's ports in ascending order).
std::vector<std::shared_ptr<DevNode>> ChildrenOf(Tree& tree, const std::shared_ptr<DevNode>& node)
{
    std::lock_guard<std::mutex> guard(tree.lock);
    std::vector<std::shared_ptr<DevNode>> out;
    // A hub's ports vector keeps empty ports as null entries, which are skipped. For example,
    // ports holding [A, null, B] give the children [A, B], in port order.
    if (!node->ports.empty()) {
        for (const auto& device : node->ports) {
            if (device)
                out.push_back(device);
        }
    } else {
        out = node->children;
    }
    return out;
}

}  // namespace

// The node named by inst, after the checks every call makes, or the call's result.
#define FIND_NODE_OR_RETURN(out, inst, flags)                                                                          \
    if (!(out))                                                                                                        \
        return CR_INVALID_POINTER;                                                                                     \
    std::shared_ptr<Tree> tree;                                                                                        \
    std::shared_ptr<DevNode> node;                                                                                     \
    if (CONFIGRET found = FindNode(inst, flags, tree, node); found)                                                    \
    return found

CONFIGRET CM_Get_Parent(PDEVINST parent, DEVINST inst, ULONG flags)
{
    FIND_NODE_OR_RETURN(parent, inst, flags);
    // The parent is held weakly. A parent that has expired, or that the tree no longer finds,
    // reports CR_NO_SUCH_DEVNODE rather than a stale DEVINST.
    std::shared_ptr<DevNode> up = node->parent.lock();
    if (!up || !tree->Find(up->inst))
        return CR_NO_SUCH_DEVNODE;
    *parent = up->inst;
    return CR_SUCCESS;
}

CONFIGRET CM_Get_Child(PDEVINST child, DEVINST inst, ULONG flags)
{
    FIND_NODE_OR_RETURN(child, inst, flags);
    std::vector<std::shared_ptr<DevNode>> children = ChildrenOf(*tree, node);
    if (children.empty())
        return CR_NO_SUCH_DEVNODE;
    *child = children.front()->inst;
    return CR_SUCCESS;
}

CONFIGRET CM_Get_Sibling(PDEVINST sibling, DEVINST inst, ULONG flags)
{
    FIND_NODE_OR_RETURN(sibling, inst, flags);
    std::shared_ptr<DevNode> up = node->parent.lock();
    if (!up)
        return CR_NO_SUCH_DEVNODE;
    std::vector<std::shared_ptr<DevNode>> children = ChildrenOf(*tree, up);
    // The loop stops one entry short, so the last child has no sibling. A node missing from its
    // parent's current children also ends in CR_NO_SUCH_DEVNODE.
    for (size_t i = 0; i + 1 < children.size(); ++i) {
        if (children[i] == node) {
            *sibling = children[i + 1]->inst;
            return CR_SUCCESS;
        }
    }
    return CR_NO_SUCH_DEVNODE;
}

CONFIGRET CM_Get_Device_IDW(DEVINST inst, PWSTR buffer, ULONG length, ULONG flags)
{
    FIND_NODE_OR_RETURN(buffer, inst, flags);
    const std::wstring& id = node->instanceId;
    // At most length characters are copied, and the terminator is written only when there is room.
    // For a 10-character id, length 11 gives the id with its zero and CR_SUCCESS, while length 4
    // gives its first four characters and CR_BUFFER_SMALL.
    ULONG copy = id.size() < length ? static_cast<ULONG>(id.size()) : length;
    std::memcpy(buffer, id.c_str(), copy * sizeof(WCHAR));
    if (copy < length)
        buffer[copy] = 0;
    return length < id.size() ? CR_BUFFER_SMALL : CR_SUCCESS;
}

CONFIGRET CM_Get_Device_ID_Size(PULONG length, DEVINST inst, ULONG flags)
{
    FIND_NODE_OR_RETURN(length, inst, flags);
    *length = static_cast<ULONG>(node->instanceId.size());
    return CR_SUCCESS;
}
