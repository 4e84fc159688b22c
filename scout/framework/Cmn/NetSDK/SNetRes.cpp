/*
 * Maps an SNetRes value to its name by indexing a table kept in enum order.
 */
#include "scout/framework/Cmn/NetSDK/SNetRes.h"

namespace HalvernFramework::NetSDK {

const wchar_t* SNetRes::ToString(int value)
{
    static const wchar_t* const kNames[] = {L"SUCCESS",       L"UNKNOWN",       L"MISUSE", L"NOT_SUPPORTED",
                                            L"ADDRESS_ERROR", L"NO_CONNECTION", L"TIMEOUT"};
    // Out of range, such as 7 or -1, gives "UNDEFINED".
    if (value < 0 || value >= static_cast<int>(sizeof(kNames) / sizeof(kNames[0])))
        return L"UNDEFINED";
    return kNames[value];
}

}  // namespace HalvernFramework::NetSDK
