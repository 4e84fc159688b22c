// The menu sounds, played by a thread of their own so that opening a menu
// never waits on the sound device.
#pragma once

#include <atomic>

#include "win/types.h"

class CSKMenuSoundPlayer {
public:
    enum Sound { kNone = 0, kMenuCommand = 1, kMenuPopup = 2 };

    // Looks for a sound device once, here.
    CSKMenuSoundPlayer();
    // Stops the thread.
    ~CSKMenuSoundPlayer();
    CSKMenuSoundPlayer(const CSKMenuSoundPlayer&) = delete;
    CSKMenuSoundPlayer& operator=(const CSKMenuSoundPlayer&) = delete;

    // Hands the sound to the thread (started on first need); a sound not yet
    // played is replaced. Nothing when disabled or without a sound device.
    void Play(Sound sound);
    // Asks the thread to end and waits until it has: ten waits of 100 ms,
    // then (with a debugger line) for as long as it takes; the thread only
    // ever waits on its event, so it ends.
    void Stop();
    void SetEnabled(BOOL enabled) { m_enabled = enabled; }
    BOOL IsRunning() const { return m_thread != nullptr; }

private:
    void Start();
    static DWORD WINAPI ThreadMain(LPVOID self);
    void Run();

    std::atomic<int> m_pending{kNone};
    BOOL m_enabled = TRUE;
    BOOL m_hasDevice = FALSE;
    HANDLE m_thread = nullptr;
    std::atomic<bool> m_stop{false};
    HANDLE m_wake = nullptr;  // manual reset
};

// The process's player, made on first use.
CSKMenuSoundPlayer* SKGetMenuSoundPlayer();
