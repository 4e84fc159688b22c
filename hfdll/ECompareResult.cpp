/*
 * Implements the sign mapping of ECompareResult; for example, ConvertFromInt(-7) gives LESS.
 */
#include "hfdll/ECompareResult.h"

namespace HalvernFramework {

ECompareResult::E ECompareResult::ConvertFromInt(int value)
{
    if (value < 0)
        return LESS;
    return value > 0 ? GREATER : EQUAL;
}

}  // namespace HalvernFramework
