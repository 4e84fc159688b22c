#pragma once

#include "hfdll/HFDLLExport.h"

namespace HalvernFramework {

// Base of classes that must be neither copied nor assigned.
class HFDLL_API SNoncopyable {
protected:
    SNoncopyable() {}
    ~SNoncopyable() {}

private:
    SNoncopyable(const SNoncopyable&);
    SNoncopyable& operator=(const SNoncopyable&);
};

}  // namespace HalvernFramework
