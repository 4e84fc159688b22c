#pragma once

#include "hfdll/HFDLLExport.h"

namespace HalvernFramework {

// Flag of the character traits' compare and find routines. Only the value 1
// is tested, and it means different things: THFCharTraits::Compare folds case
// with it, while the text form of THFCharTraits::Find searches exactly with it
// (and folds case without it). The framework itself always passes DEFAULT.
class HFDLL_API ECaseSensitivity {
public:
    enum E {
        DEFAULT = 0,
        SWITCHED = 1,
    };
};

}  // namespace HalvernFramework
