/*
 * Instantiates WideTextT with the engine's rules for the header's extern declaration, and defines
 * Concat, which builds a WideText from the left operand through the matching constructor and
 * appends the right one.
 */
#include "engine/util/WideText.h"

#include "engine/util/WideTextImpl.h"

template class WideTextT<EngineTextRules>;

WideText Concat(const std::wstring& left, const std::wstring& right)
{
    return WideText(left) << right;
}
WideText Concat(const wchar_t* left, const std::wstring& right)
{
    return WideText(left) << right;
}
WideText Concat(char* left, const std::wstring& right)
{
    return WideText(left) << right;
}
WideText Concat(const char* left, const std::wstring& right)
{
    return WideText(left) << right;
}
WideText Concat(const std::string& left, const std::wstring& right)
{
    return WideText(left) << right;
}
