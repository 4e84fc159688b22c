// Narrow text as a BSTR, shared by _bstr_t and _variant_t.
#pragma once

#include "win/oleauto.h"

namespace tessel::platform {

// A new BSTR of the text in the ANSI code page (UTF-8); null for null.
// Throws _com_error(E_OUTOFMEMORY) when it cannot be allocated.
BSTR WideOfNarrow(const char* text);

}  // namespace tessel::platform
