/*
 * Converts wide framework text through the framework's conversion routine, giving an empty string
 * when conversion fails.
 */
#include "hfdll/Common/SNarrowText.h"

#include "hfdll/HFStringConversion.h"

namespace HalvernFramework::Inner {

std::string NarrowText(const THFString<wchar_t>& text)
{
    THFString<char> narrow;
    if (!HFStringConversion::Wide2AString(narrow, &text[0]))
        return std::string();
    return std::string(&narrow[0]);
}

}  // namespace HalvernFramework::Inner
