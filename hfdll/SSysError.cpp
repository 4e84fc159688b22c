/*
 * Turns a system error number into its message text. ToString asks the system for the message in
 * the user's default language. It trims the trailing line break and full stop from that message.
 * GetLastErrorString feeds it the calling thread's last error.
 */
#include "hfdll/SSysError.h"

#include "win/error.h"
#include "win/errortext.h"
#include "win/globalmem.h"

namespace HalvernFramework {

uint32_t SSysError::GetLastErrorCode()
{
    // Read first, so nothing called in between can replace the thread's last error.
    return GetLastError();
}

Inner::THFString<wchar_t> SSysError::ToString(uint32_t code)
{
    Inner::THFString<wchar_t> result;
    wchar_t* message = nullptr;
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates the text and stores its address in
    // message, so it must be released with LocalFree on every path.
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM, nullptr, code,
                                        LANG_USER_DEFAULT, reinterpret_cast<LPWSTR>(&message), 0, nullptr);
    if (length == 0 || !message) {
        if (message)
            LocalFree(message);
        return result;
    }
    // Trimming runs in this order: line feed, then carriage return, then full stop. For "Access is
    // denied.\r\n" (length 19) end falls to 16, giving "Access is denied".
    unsigned end = length;
    if (end > 0 && message[end - 1] == L'\n')
        --end;
    if (end > 0 && message[end - 1] == L'\r')
        --end;
    if (end > 0 && message[end - 1] == L'.')
        --end;
    // A message that trims to nothing leaves result empty instead of assigning zero characters.
    if (end > 0)
        result.assign(message, end);
    LocalFree(message);
    return result;
}

Inner::THFString<wchar_t> SSysError::GetLastErrorString()
{
    return ToString(GetLastErrorCode());
}

}  // namespace HalvernFramework
