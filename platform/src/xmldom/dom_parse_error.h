// The parseError object of a document: a copy of its last load's outcome.
#pragma once

#include "xmldom/dom_loader.h"

namespace tessel::platform::xmldom {

HRESULT CreateParseError(const ParseErrorInfo& info, IXMLDOMParseError** error);

}  // namespace tessel::platform::xmldom
