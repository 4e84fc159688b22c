#include <gtest/gtest.h>

#include "win/mmsystem.h"
#include "win/module.h"

// The menu sounds find no device and stay silent; a sound that is played
// anyway is accepted.
TEST(Sound, AcceptedAndSilentWithoutDevices)
{
    EXPECT_EQ(waveOutGetNumDevs(), 0u);
    EXPECT_TRUE(PlaySoundW(L"MenuPopup", nullptr, SND_ALIAS | SND_NOWAIT | SND_NODEFAULT));
    EXPECT_TRUE(PlaySoundW(nullptr, nullptr, SND_PURGE));

    HMODULE winmm = LoadLibraryW(L"WINMM.DLL");
    ASSERT_NE(winmm, nullptr);
    EXPECT_EQ(winmm, GetModuleHandleW(L"kernel32.dll"));
    EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(winmm, "waveOutGetNumDevs")),
              reinterpret_cast<void*>(&waveOutGetNumDevs));
    EXPECT_TRUE(FreeLibrary(winmm));
}
