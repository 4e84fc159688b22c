/*
 * Decides whether a dialog would be seen by checking the process's window station flags. When it
 * would not, builds a one-line reason and prints it to standard error.
 */
#include "scout/framework/Win/Common/SScreen.h"

#include <cstdio>
#include <vector>

#include "scout/framework/Cmn/Common/SStringConverters.h"
#include "win/winsta.h"

namespace HalvernFramework {

bool IsScreenSeen()
{
    USEROBJECTFLAGS flags{};
    if (!GetUserObjectInformationW(GetProcessWindowStation(), UOI_FLAGS, &flags, sizeof(flags), nullptr))
        return true;
    return (flags.dwFlags & WSF_VISIBLE) != 0;
}

std::wstring WhyScreenUnseen()
{
    // The window station's name is the display that DISPLAY named.
    HWINSTA station = GetProcessWindowStation();
    DWORD needed = 0;
    // The first call only reports the name's size in bytes; the vector adds one zeroed unit so the
    // name always ends.
    GetUserObjectInformationW(station, UOI_NAME, nullptr, 0, &needed);
    std::vector<wchar_t> name(needed / sizeof(wchar_t) + 1, L'\0');
    // A zero size, a failed read and an empty name all give the same reason.
    if (needed == 0 ||
        !GetUserObjectInformationW(station, UOI_NAME, name.data(), static_cast<DWORD>(name.size() * sizeof(wchar_t)),
                                   nullptr) ||
        name[0] == L'\0')
        return L"DISPLAY is not set";
    return L"the display \"" + std::wstring(name.data()) + L"\" cannot be opened";
}

void ReportDialogUnseen(const wchar_t* library, const wchar_t* exportName, const wchar_t* dialog)
{
    std::wstring line = std::wstring(library) + L" " + exportName + L": no display to show " + dialog + L" on (" +
                        WhyScreenUnseen() + L"), so it ends as its Cancel does";
    // One line, whatever the display's name holds.
    for (wchar_t& c : line) {
        if (c == L'\n' || c == L'\r')
            c = L' ';
    }
    HFNarrowString text;
    // If the line cannot be converted to UTF-8, nothing is printed.
    if (!Inner::WideToUtf8(line.c_str(), text))
        return;
    std::fprintf(stderr, "%s\n", text.c_str());
    // Flushed at once so the line is not held back in the buffer.
    std::fflush(stderr);
}

}  // namespace HalvernFramework
