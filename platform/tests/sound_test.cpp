#include <gtest/gtest.h>

#include "tessel/sound.h"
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

// A test can give the layer wave devices and read back what was played:
// named sounds by their name, a null or in-memory sound without one.
TEST(Sound, TestControlsCountDevicesAndRecordPlays)
{
    using tessel::platform::PlayedSound;
    tessel::platform::TakePlayedSounds();
    tessel::platform::SetWaveOutDeviceCount(2);
    EXPECT_EQ(waveOutGetNumDevs(), 2u);
    tessel::platform::SetWaveOutDeviceCount(0);
    EXPECT_EQ(waveOutGetNumDevs(), 0u);

    static const BYTE wave[4] = {'R', 'I', 'F', 'F'};
    EXPECT_TRUE(PlaySoundW(L"MenuCommand", nullptr, SND_ALIAS | SND_NOWAIT));
    EXPECT_TRUE(PlaySoundW(reinterpret_cast<LPCWSTR>(wave), nullptr, SND_MEMORY));
    EXPECT_TRUE(PlaySoundW(nullptr, nullptr, SND_PURGE));
    std::vector<PlayedSound> expected = {{L"MenuCommand", SND_ALIAS | SND_NOWAIT}, {L"", SND_MEMORY}, {L"", SND_PURGE}};
    EXPECT_EQ(tessel::platform::TakePlayedSounds(), expected);
    EXPECT_TRUE(tessel::platform::TakePlayedSounds().empty()) << "taken";

    // Nobody reading: only the latest calls are kept.
    for (int i = 0; i < 300; ++i)
        PlaySoundW(std::to_wstring(i).c_str(), nullptr, SND_ALIAS);
    std::vector<PlayedSound> kept = tessel::platform::TakePlayedSounds();
    ASSERT_EQ(kept.size(), 256u);
    EXPECT_EQ(kept.front().sound, L"44");
    EXPECT_EQ(kept.back().sound, L"299");
}
