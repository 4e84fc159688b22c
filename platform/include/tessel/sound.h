// Test controls of the sound functions (win/mmsystem.h): how many wave
// output devices there seem to be, and the sounds that were played.
#pragma once

#include <string>
#include <vector>

#include "win/types.h"

namespace tessel::platform {

// What waveOutGetNumDevs reports from now on (0 unless a test sets it).
// Sounds stay silent either way.
PLATFORM_API void SetWaveOutDeviceCount(UINT count);

// One PlaySoundW call: the sound's name (empty for a null sound, or for a
// sound in memory or a resource, which have none) and the flags.
struct PlayedSound {
    std::wstring sound;
    DWORD flags = 0;
    bool operator==(const PlayedSound&) const = default;
};
// The calls since the last TakePlayedSounds (or the process start), oldest
// first, the latest 256 at most; the list is empty afterwards.
PLATFORM_API std::vector<PlayedSound> TakePlayedSounds();

}  // namespace tessel::platform
