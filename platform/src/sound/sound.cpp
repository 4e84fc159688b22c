// Sound: accepted and silent (win/mmsystem.h).
#include "win/mmsystem.h"

BOOL PlaySoundW(LPCWSTR, HMODULE, DWORD)
{
    return TRUE;
}

UINT waveOutGetNumDevs()
{
    return 0;
}
