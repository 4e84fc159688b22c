// Node lists and attribute maps.
#pragma once

#include <vector>

#include "xmldom/dom_internal.h"

namespace tessel::platform::xmldom {

// A fixed list of nodes (a selection): it holds their node objects.
HRESULT CreateNodeList(const std::vector<xmlNodePtr>& nodes, IXMLDOMNodeList** list);
// The children of a node as they are at each call.
HRESULT CreateChildList(INodeInternal* parent, IXMLDOMNodeList** list);
// The attributes of an element as they are at each call.
HRESULT CreateAttributeMap(INodeInternal* element, IXMLDOMNamedNodeMap** map);

}  // namespace tessel::platform::xmldom
