// TesselApp's XML document helper: the engine's implementation
// (engine/util/XmlDocHelperT.h) under TesselApp's names. Nothing leaves it
// as an exception: a DOM call that fails (such as an invalid XPath) ends the
// operation with 1168, or false. A file that does not load is never parsed
// as markup, and a binding's key without a '.' is an element name.
#pragma once

#include "engine/util/XmlDocHelperT.h"

struct AppXmlRules {
    static constexpr bool kEngineNames = false;
    static constexpr bool kComErrorsPass = false;
    static constexpr bool kFileFallsBackToMarkup = false;
    static constexpr bool kKeyNeedsDot = false;
    static constexpr bool kFindAnswersMatch = false;
};

extern template class XmlDocHelperT<AppXmlRules>;
using XmlDocHelper = XmlDocHelperT<AppXmlRules>;
using XmlNodeBinding = XmlElementSetT<AppXmlRules>;
using AttributeMap = XmlAttributeMap;
