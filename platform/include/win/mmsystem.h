// Sound ("WINMM.DLL", answered by the layer's library). There is no sound
// output here: sounds are accepted and stay silent, and there are no wave
// devices, so callers that look for one first play nothing.
#pragma once

#include "win/types.h"

#define SND_SYNC 0x0000u
#define SND_ASYNC 0x0001u
#define SND_NODEFAULT 0x0002u
#define SND_MEMORY 0x0004u
#define SND_LOOP 0x0008u
#define SND_NOSTOP 0x0010u
#define SND_NOWAIT 0x00002000u
#define SND_ALIAS 0x00010000u
#define SND_FILENAME 0x00020000u
#define SND_RESOURCE 0x00040004u
#define SND_PURGE 0x0040u
#define SND_APPLICATION 0x0080u

extern "C" {

// TRUE: every sound, alias or file "plays" at once, in silence; a null sound
// (stopping what plays) too.
PLATFORM_API BOOL PlaySoundW(LPCWSTR sound, HMODULE module, DWORD flags);
// 0: no wave output device (a test may say otherwise, tessel/sound.h).
PLATFORM_API UINT waveOutGetNumDevs();

}  // extern "C"
