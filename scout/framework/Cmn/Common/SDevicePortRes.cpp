/*
 * Names port results for log lines: kNames is indexed by the result value, so its order must
 * follow the numbering, and a value below 0 or past CORRUPTED gives UNDEFINED.
 */
#include "scout/framework/Cmn/Common/SDevicePortRes.h"

namespace HalvernFramework::Common {

const wchar_t* SDevicePortRes::ToString(int value)
{
    static const wchar_t* const kNames[] = {L"SUCCESS",      L"UNKNOWN", L"MISUSE",   L"NOT_SUPPORTED",
                                            L"ACCESS_ERROR", L"TIMEOUT", L"IO_ERROR", L"CORRUPTED"};
    if (value < 0 || value >= static_cast<int>(sizeof(kNames) / sizeof(kNames[0])))
        return L"UNDEFINED";
    return kNames[value];
}

}  // namespace HalvernFramework::Common
