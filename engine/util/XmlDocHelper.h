// The engine's XML document helper (XmlDocHelperT.h): the engine's names; a
// DOM call that fails throws _com_error, which passes to the caller; a file
// that does not load is tried as markup; element-set keys of mode 1 hold a '.'.
#pragma once

#include "engine/util/XmlDocHelperT.h"

struct EngineXmlRules {
    static constexpr bool kEngineNames = true;
    static constexpr bool kComErrorsPass = true;
    static constexpr bool kFileFallsBackToMarkup = true;
    static constexpr bool kKeyNeedsDot = true;
    static constexpr bool kFindAnswersMatch = true;
};

extern template class XmlDocHelperT<EngineXmlRules>;
using XmlDocHelper = XmlDocHelperT<EngineXmlRules>;
using XmlElementSet = XmlElementSetT<EngineXmlRules>;
