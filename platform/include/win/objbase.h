// Component-object helpers that need no apartment: task memory and GUIDs.
#pragma once

#include "win/unknwn.h"

// Task memory: blocks that one component hands to another and the receiver frees.
PLATFORM_API LPVOID CoTaskMemAlloc(SIZE_T size);
PLATFORM_API void CoTaskMemFree(LPVOID block);

// A new random GUID (version 4).
PLATFORM_API HRESULT CoCreateGuid(GUID* guid);
