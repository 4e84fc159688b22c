#include "hfdll/Common/SNarrowText.h"

#include "win/codepage.h"

namespace HalvernFramework::Inner {

std::string NarrowText(const THFString<wchar_t>& text)
{
    const int length = static_cast<int>(text.length());
    if (length == 0)
        return std::string();
    const int size = WideCharToMultiByte(CP_ACP, 0, &text[0], length, nullptr, 0, nullptr, nullptr);
    if (size <= 0)
        return std::string();
    std::string narrow(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_ACP, 0, &text[0], length, narrow.data(), size, nullptr, nullptr);
    return narrow;
}

}  // namespace HalvernFramework::Inner
