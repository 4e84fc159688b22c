#pragma once

#include <cstddef>

#include "scout/framework/Cmn/Common/THFString.h"

namespace HalvernFramework::Inner {

// Text conversions at the edges of the framework (net-snmp, host names).
// A null or empty source gives false and leaves the target as it was.
//
// Narrow text is the C runtime's multibyte text in the user's locale (UTF-8),
// named explicitly rather than taken from the process-wide switch. When any
// character does not convert the target is left as it was.
bool WideToNarrow(const wchar_t* source, size_t length, HFNarrowString& target);
bool WideToNarrow(const wchar_t* source, HFNarrowString& target);
bool NarrowToWide(const char* source, size_t length, HFString& target);
bool NarrowToWide(const char* source, HFString& target);

// Strict UTF-8; on failure the target is emptied.
bool Utf8ToWide(const char* source, size_t length, HFString& target);
bool Utf8ToWide(const char* source, HFString& target);
bool WideToUtf8(const wchar_t* source, size_t length, HFNarrowString& target);
bool WideToUtf8(const wchar_t* source, HFNarrowString& target);

}  // namespace HalvernFramework::Inner
