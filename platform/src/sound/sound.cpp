// Sound: accepted and silent (win/mmsystem.h), with the test controls of
// tessel/sound.h.
#include <atomic>
#include <mutex>
#include <vector>

#include "tessel/sound.h"
#include "win/mmsystem.h"

namespace tessel::platform {

namespace {

std::atomic<UINT> g_waveOutDevices{0};
constexpr size_t kPlayedSoundsKept = 256;

struct SoundLog {
    std::mutex lock;
    std::vector<PlayedSound> played;
};

SoundLog& Log()
{
    static SoundLog* log = new SoundLog;  // sounds may be played from static destructors
    return *log;
}

}  // namespace

void SetWaveOutDeviceCount(UINT count)
{
    g_waveOutDevices = count;
}

std::vector<PlayedSound> TakePlayedSounds()
{
    std::lock_guard<std::mutex> guard(Log().lock);
    std::vector<PlayedSound> played;
    played.swap(Log().played);
    return played;
}

}  // namespace tessel::platform

BOOL PlaySoundW(LPCWSTR sound, HMODULE, DWORD flags)
{
    using namespace tessel::platform;
    // A sound in memory is bytes, and a resource's name may be a number: neither is a name.
    bool named = sound && (flags & SND_MEMORY) == 0 && (flags & SND_RESOURCE) != SND_RESOURCE;
    std::lock_guard<std::mutex> guard(Log().lock);
    // A program nobody reads the list of keeps the latest calls only.
    if (Log().played.size() >= kPlayedSoundsKept)
        Log().played.erase(Log().played.begin());
    Log().played.push_back(PlayedSound{named ? std::wstring(sound) : std::wstring(), flags});
    return TRUE;
}

UINT waveOutGetNumDevs()
{
    return tessel::platform::g_waveOutDevices;
}
