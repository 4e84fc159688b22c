/*
 * Gives the names of the port and facade result codes. Both sets share one table for the seven
 * codes they have in common, and the file also says which port results allow a retry.
 */
#include "hfdll/Common/SDevicePortRes.h"

#include "hfdll/Common/SDeviceRes.h"

namespace HalvernFramework::Common {

namespace {

// The names the two result sets share (0 to 6).
const wchar_t* CommonName(int value)
{
    static const wchar_t* const kNames[] = {L"SUCCESS",      L"UNKNOWN", L"MISUSE",  L"NOT_SUPPORTED",
                                            L"ACCESS_ERROR", L"TIMEOUT", L"IO_ERROR"};
    // Values outside 0 to 6 return null here, so each caller falls back to its own eighth name or
    // to UNDEFINED.
    if (value >= 0 && value < 7)
        return kNames[value];
    return nullptr;
}

}  // namespace

const wchar_t* SDevicePortRes::ToString(E value)
{
    if (const wchar_t* name = CommonName(value))
        return name;
    return value == CORRUPTED ? L"CORRUPTED" : L"UNDEFINED";
}

bool SDevicePortRes::IsRecoverable(E value)
{
    return value == TIMEOUT;
}

const wchar_t* SDeviceRes::ToString(E value)
{
    if (const wchar_t* name = CommonName(value))
        return name;
    return value == CANCEL ? L"CANCEL" : L"UNDEFINED";
}

}  // namespace HalvernFramework::Common
