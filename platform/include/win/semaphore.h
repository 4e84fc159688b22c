// Counting semaphores: a wait takes one from the count, ReleaseSemaphore adds.
// Named semaphores are process-local, as named events are (win/event.h).
#pragma once

#include "win/types.h"
#include "win/wait.h"

#define SEMAPHORE_MODIFY_STATE 0x0002u
#define SEMAPHORE_ALL_ACCESS 0x001F0003u

// ERROR_INVALID_PARAMETER unless 0 <= initialCount <= maximumCount and maximumCount > 0.
PLATFORM_API HANDLE CreateSemaphoreW(LPSECURITY_ATTRIBUTES attributes, LONG initialCount, LONG maximumCount,
                                     LPCWSTR name);
// Adds count (> 0); ERROR_TOO_MANY_POSTS, count unchanged, when it would pass the maximum.
PLATFORM_API BOOL ReleaseSemaphore(HANDLE semaphore, LONG count, LONG* previousCount);
