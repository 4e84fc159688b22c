// Node selection by XPath 1.0 or by the XSL pattern language, whose positions
// count from 0.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "xmldom/dom_internal.h"

namespace tessel::platform::xmldom {

// The nodes an expression selects from `context`, in document order.
// E_FAIL for an expression that does not compile or gives no node set.
HRESULT Select(xmlNodePtr context, const wchar_t* expression, bool xpath,
               const std::vector<std::pair<std::string, std::string>>& namespaces, std::vector<xmlNodePtr>& nodes);

// The XPath form of an XSL pattern: a predicate that is a plain number n
// becomes n + 1; everything else is read as XPath.
std::string PatternToXPath(std::string_view pattern);

}  // namespace tessel::platform::xmldom
