// Global and local memory blocks: one heap for the whole process (the layer
// is one instance), so a block may be allocated in one library and freed in
// another. A fixed block's handle is its address; a moveable block has a
// handle of its own and an address only while locked. Stale handles fail
// with ERROR_INVALID_HANDLE.
#pragma once

#include "win/types.h"

#define GMEM_FIXED 0x0000u
#define GMEM_MOVEABLE 0x0002u
#define GMEM_ZEROINIT 0x0040u
#define GMEM_MODIFY 0x0080u
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)

#define LMEM_FIXED 0x0000u
#define LMEM_MOVEABLE 0x0002u
#define LMEM_ZEROINIT 0x0040u
#define LHND (LMEM_MOVEABLE | LMEM_ZEROINIT)
#define LPTR (LMEM_FIXED | LMEM_ZEROINIT)

PLATFORM_API HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
// The block's address; for a moveable block the lock count goes up by one.
PLATFORM_API LPVOID GlobalLock(HGLOBAL memory);
// Nonzero while the block stays locked. 0 with ERROR_SUCCESS when this call
// unlocked it, 0 with ERROR_NOT_LOCKED when it was not locked. Fixed blocks
// carry no lock count and always answer nonzero.
PLATFORM_API BOOL GlobalUnlock(HGLOBAL memory);
// Null on success; the handle itself when it names no block.
PLATFORM_API HGLOBAL GlobalFree(HGLOBAL memory);
// The size asked for; 0 with the last error set for a stale handle.
PLATFORM_API SIZE_T GlobalSize(HGLOBAL memory);
// New size (GMEM_ZEROINIT clears the added bytes). A fixed block, or a locked
// moveable one, moves only with GMEM_MOVEABLE; a fixed block that moves gets
// a new handle. GMEM_MODIFY is not supported.
PLATFORM_API HGLOBAL GlobalReAlloc(HGLOBAL memory, SIZE_T bytes, UINT flags);
// The handle of a block from its address (the address itself for fixed blocks).
PLATFORM_API HGLOBAL GlobalHandle(LPCVOID address);

// The local functions use the same heap and rules.
PLATFORM_API HLOCAL LocalAlloc(UINT flags, SIZE_T bytes);
PLATFORM_API LPVOID LocalLock(HLOCAL memory);
PLATFORM_API BOOL LocalUnlock(HLOCAL memory);
PLATFORM_API HLOCAL LocalFree(HLOCAL memory);
PLATFORM_API SIZE_T LocalSize(HLOCAL memory);
PLATFORM_API HLOCAL LocalReAlloc(HLOCAL memory, SIZE_T bytes, UINT flags);
