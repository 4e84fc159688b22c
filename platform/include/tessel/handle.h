// The layer's side of the handle table (win/handle.h): the objects a handle
// names, for the layer's own kinds of object, and the count tests check.
#pragma once

#include <memory>

#include "win/error.h"
#include "win/handle.h"

namespace tessel::platform {

// Base of every object that a HANDLE can name (events, mutexes, threads,
// files, devices, ...). The object lives while its handle is open or while a
// call that looked it up still uses it; its destructor releases what it holds.
class PLATFORM_API KernelObject {
public:
    virtual ~KernelObject();
};

// Enters the object into the table and returns its new handle, or null when
// the object is null.
PLATFORM_API HANDLE RegisterHandle(std::shared_ptr<KernelObject> object);

// The object a handle names, or null with ERROR_INVALID_HANDLE.
PLATFORM_API std::shared_ptr<KernelObject> LookupHandle(HANDLE handle);

// The object a handle names when it is of type T, or null with ERROR_INVALID_HANDLE.
template <class T> std::shared_ptr<T> LookupHandleAs(HANDLE handle)
{
    std::shared_ptr<T> typed = std::dynamic_pointer_cast<T>(LookupHandle(handle));
    if (!typed)
        SetLastError(ERROR_INVALID_HANDLE);
    return typed;
}

// Number of open handles; lets tests check that a component closes what it opens.
PLATFORM_API size_t OpenHandleCount();

}  // namespace tessel::platform
