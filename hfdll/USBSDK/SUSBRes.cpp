/*
 * Turns a result code into its enumerator's name for reports by indexing a table of names with the
 * code.
 */
#include "hfdll/USBSDK/SUSBRes.h"

namespace HalvernFramework::USBSDK {

HalvernFramework::Inner::THFString<wchar_t> SUSBRes::ToString(E value)
{
    static const wchar_t* const names[] = {L"SUCCESS",      L"UNKNOWN", L"MISUSE",     L"NOT_SUPPORTED",
                                           L"ACCESS_ERROR", L"TIMEOUT", L"NOT_FOUND",  L"IO_ERROR",
                                           L"BUSY",         L"PIPE",    L"IO_OVERFLOW"};
    unsigned index = static_cast<unsigned>(value);
    // Converting to unsigned makes a negative value fail the bound too, so it also gives
    // UNDEFINED.
    return index < sizeof names / sizeof names[0] ? names[index] : L"UNDEFINED";
}

}  // namespace HalvernFramework::USBSDK
