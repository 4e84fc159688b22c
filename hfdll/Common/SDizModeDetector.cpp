/*
 * Recognises the 8-byte mode signature; any other size, or null data, is rejected before
 * comparing.
 */
#include "hfdll/Common/SDizModeDetector.h"

#include <cstring>

namespace HalvernFramework::Common {

bool SDizModeDetector::IsDizModeSign(const void* data, unsigned int size)
{
    static const char kSign[] = "DIZ-MODE0";
    return size == 8 && data && std::memcmp(data, kSign, 8) == 0;
}

}  // namespace HalvernFramework::Common
