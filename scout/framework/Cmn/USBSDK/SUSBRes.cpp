/*
 * ToString indexes a name table by the code's numeric value, so the table's order must follow the
 * enum's; -1 or 11 falls outside it and yields UNDEFINED.
 */
#include "scout/framework/Cmn/USBSDK/SUSBRes.h"

namespace HalvernFramework::USBSDK {

const wchar_t* SUSBRes::ToString(int value)
{
    static const wchar_t* const kNames[] = {L"SUCCESS",      L"UNKNOWN", L"MISUSE",     L"NOT_SUPPORTED",
                                            L"ACCESS_ERROR", L"TIMEOUT", L"NOT_FOUND",  L"IO_ERROR",
                                            L"BUSY",         L"PIPE",    L"IO_OVERFLOW"};
    if (value < 0 || value >= static_cast<int>(sizeof(kNames) / sizeof(kNames[0])))
        return L"UNDEFINED";
    return kNames[value];
}

}  // namespace HalvernFramework::USBSDK
