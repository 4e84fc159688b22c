/*
 * Turns a result code into the name of its enumerator through a single switch; an integer outside
 * 0 to 6 cast to the type falls past it to the fallback text.
 */
#include "hfdll/NetSDK/SNetRes.h"

namespace HalvernFramework::NetSDK {

const wchar_t* SNetRes::ToString(E value)
{
    switch (value) {
    case SUCCESS:
        return L"SUCCESS";
    case UNKNOWN:
        return L"UNKNOWN";
    case MISUSE:
        return L"MISUSE";
    case NOT_SUPPORTED:
        return L"NOT_SUPPORTED";
    case ADDRESS_ERROR:
        return L"ADDRESS_ERROR";
    case NO_CONNECTION:
        return L"NO_CONNECTION";
    case TIMEOUT:
        return L"TIMEOUT";
    }
    return L"UNDEFINED";
}

}  // namespace HalvernFramework::NetSDK
