// The layer's own creatable classes, looked up by CoCreateInstance.
#pragma once

#include "win/com.h"

namespace tessel::platform {

// Creates a new instance and asks it for `iid` (the reference goes to *object).
using ComClassFactory = HRESULT (*)(REFIID iid, void** object);

// A static object of this type makes a class creatable.
struct ComClassRegistration {
    ComClassRegistration(REFCLSID clsid, ComClassFactory factory);
};

}  // namespace tessel::platform
