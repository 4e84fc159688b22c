/*
 * Three-way comparison result whose values order LESS, EQUAL, GREATER by sign.
 */
#pragma once

namespace HalvernFramework {

struct ECompareResult {
    enum E { LESS = -1, EQUAL = 0, GREATER = 1 };
};

}  // namespace HalvernFramework
