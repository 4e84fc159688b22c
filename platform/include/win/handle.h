// The layer's handle table. A handle is a small id (a multiple of 4, as on the
// original platform) carried in a HANDLE, so a handle printed with %X and read
// back is the same handle. Ids are not reused while the process runs, so a
// stale or foreign id fails with ERROR_INVALID_HANDLE instead of reaching
// another object.
#pragma once

#include <memory>

#include "win/error.h"
#include "win/types.h"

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
template <class T>
std::shared_ptr<T> LookupHandleAs(HANDLE handle)
{
    std::shared_ptr<T> typed = std::dynamic_pointer_cast<T>(LookupHandle(handle));
    if (!typed)
        SetLastError(ERROR_INVALID_HANDLE);
    return typed;
}

// Number of open handles; lets tests check that a component closes what it opens.
PLATFORM_API size_t OpenHandleCount();

}  // namespace tessel::platform

// Removes the handle from the table. The object goes when its last user lets it go.
PLATFORM_API BOOL CloseHandle(HANDLE handle);
