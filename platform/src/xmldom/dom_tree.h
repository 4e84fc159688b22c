// Changes to libxml2 trees that keep the DOM objects' ownership straight.
// Nodes are linked and unlinked here by hand: libxml2's own insertion calls
// merge adjacent text nodes and free one of them, which would leave a node
// object without its node.
#pragma once

#include <string>

#include "xmldom/dom_internal.h"

namespace tessel::platform::xmldom {

// Links a free node under `parent` before `before` (null: last), by hand.
void LinkBefore(xmlNodePtr parent, xmlNodePtr node, xmlNodePtr before);

// The document object that owns a node (through its libxml2 document).
DomDocument* OwnerOf(xmlNodePtr node);

// The topmost node above `node` (an attribute's root is its element's).
xmlNodePtr RootOf(xmlNodePtr node);

// True when any node of the subtree (attributes included) has a node object.
bool HasNodeObjects(xmlNodePtr root);

// Takes a node out of its parent (an attribute out of its element). The
// subtree becomes a detached subtree of its owner and keeps the namespace
// declarations it uses.
void Unlink(xmlNodePtr node);
// Moves a detached subtree into another libxml2 document of the same owner.
void Rehome(xmlNodePtr root, xmlDocPtr doc);
// Frees a detached subtree when no node object refers into it.
void DropIfUnreferenced(xmlNodePtr root);
// Links a detached node under `parent`, before `before` (null: last); a node
// of another document object moves into parent's.
void LinkChild(xmlNodePtr parent, xmlNodePtr node, xmlNodePtr before);
// Links a detached attribute to an element, in place of `replaced` when given.
void LinkAttribute(xmlNodePtr element, xmlNodePtr attribute, xmlNodePtr replaced);

// E_FAIL when `node` may not be placed under `parent` before `before`;
// `leaving` is a child that the same operation takes out (replaceChild).
HRESULT CheckInsert(xmlNodePtr parent, xmlNodePtr node, xmlNodePtr before, xmlNodePtr leaving);

// Replaces the children of an element, fragment or attribute with one text
// node (none for an empty text).
void ReplaceChildrenWithText(xmlNodePtr node, const std::string& utf8);

// The attribute of that qualified name, or null.
xmlAttrPtr FindAttribute(xmlNodePtr element, const std::string& qualifiedName);
// The namespace declaration an xmlns or xmlns:prefix name stands for, or null.
xmlNsPtr FindNamespaceDeclaration(xmlNodePtr element, const std::string& qualifiedName);
bool IsNamespaceDeclarationName(const std::string& qualifiedName);

// A new detached node, registered with its owner.
xmlNodePtr Adopt(xmlNodePtr created);

}  // namespace tessel::platform::xmldom
