// The layer's handle table. A handle is a small id (a multiple of 4, as on the
// original platform) carried in a HANDLE, so a handle printed with %X and read
// back is the same handle. Ids are not reused while the process runs, so a
// stale or foreign id fails with ERROR_INVALID_HANDLE instead of reaching
// another object.
#pragma once

#include "win/error.h"
#include "win/types.h"

// Removes the handle from the table. The object goes when its last user lets it go.
PLATFORM_API BOOL CloseHandle(HANDLE handle);
