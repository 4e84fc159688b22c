/*
 * Declares a call-back interface whose execute receives a parameter block holding one untyped
 * context pointer. The empty call-back does nothing and returns true.
 */
#pragma once

#include "hfdll/HFDLLExport.h"

namespace HalvernFramework::Common {

// A general call-back. Its caller fills the parameters.
class HFDLL_API ISCallback {
public:
    struct Parameters {
        const void* context;
    };

    ISCallback() {}
    // The interface has no state, so copying does nothing.
    ISCallback(const ISCallback&) {}
    ISCallback& operator=(const ISCallback&) { return *this; }
    virtual ~ISCallback() {}

    virtual bool execute(const Parameters& parameters) = 0;
};

class HFDLL_API SEmptyCallback : public ISCallback {
public:
    bool execute(const Parameters&) override { return true; }
};

}  // namespace HalvernFramework::Common
