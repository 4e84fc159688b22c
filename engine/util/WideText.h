// The engine's wide string built from values (WideTextT.h): a byte block
// reads as lower-case hexadecimal digits.
#pragma once

#include <string>

#include "engine/util/WideTextT.h"

struct EngineTextRules {
    static constexpr bool kUpperCaseBytes = false;
};
extern template class WideTextT<EngineTextRules>;
using WideText = WideTextT<EngineTextRules>;

// The left operand as a WideText with the right one appended. Null wide text
// and null const narrow text give "<null>", null non-const narrow text "".
WideText Concat(const std::wstring& left, const std::wstring& right);
WideText Concat(const wchar_t* left, const std::wstring& right);
WideText Concat(char* left, const std::wstring& right);
WideText Concat(const char* left, const std::wstring& right);
WideText Concat(const std::string& left, const std::wstring& right);
