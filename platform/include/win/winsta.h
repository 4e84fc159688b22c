// The process's window station (user, "USER32.DLL"): where its windows can
// be seen. Here it stands for the screen the windowing layer shows them on.
// It is visible (WSF_VISIBLE) when a display shows the windows or when
// something answers them on a headless screen chosen on purpose
// (TESSEL_PRESENTER=headless, the UI channel, a test); it is not when nobody
// can see them (no DISPLAY, or one that does not open, and no such choice):
// a program then shows no window that it would wait on. Its name (UOI_NAME)
// is the display that DISPLAY named, empty when none was.
#pragma once

#include "win/types.h"

struct HWINSTA__;
typedef HWINSTA__* HWINSTA;

#define UOI_FLAGS 1
#define UOI_NAME 2

#define WSF_VISIBLE 0x0001u

typedef struct tagUSEROBJECTFLAGS {
    BOOL fInherit;
    BOOL fReserved;
    DWORD dwFlags;
} USEROBJECTFLAGS, *PUSEROBJECTFLAGS;

extern "C" {

// The one window station of the process; never closed.
PLATFORM_API HWINSTA GetProcessWindowStation();
// UOI_FLAGS fills a USEROBJECTFLAGS; UOI_NAME the name, terminated, its
// length counted in bytes. *needed (when given) says how many bytes the
// information takes; a buffer too small fails with
// ERROR_INSUFFICIENT_BUFFER, another object or index with
// ERROR_INVALID_HANDLE or ERROR_INVALID_PARAMETER.
PLATFORM_API BOOL GetUserObjectInformationW(HANDLE object, int index, PVOID info, DWORD length, LPDWORD needed);

}  // extern "C"
