/*
 * Plays menu sounds on a background thread fed through one atomic slot and a manual-reset event.
 * Play writes the sound into the slot and signals the event; Run empties the slot, plays what it
 * held, then sleeps on the event until the next signal. Stop raises the stop flag, signals, and
 * waits for the thread to end.
 */
#include "app/skin/draw/SKMenuSoundPlayer.h"

#include "win/debug.h"
#include "win/event.h"
#include "win/handle.h"
#include "win/mmsystem.h"
#include "win/thread.h"
#include "win/wait.h"

CSKMenuSoundPlayer::CSKMenuSoundPlayer()
    : m_hasDevice(waveOutGetNumDevs() != 0), m_wake(CreateEventW(nullptr, TRUE, FALSE, nullptr))
{
}

CSKMenuSoundPlayer::~CSKMenuSoundPlayer()
{
    Stop();
    if (m_wake)
        CloseHandle(m_wake);
}

void CSKMenuSoundPlayer::Play(Sound sound)
{
    if (!m_enabled || !m_hasDevice || !m_wake)
        return;
    if (!m_thread)
        Start();
    // Stored after Start, because Start clears the slot; the other order would drop the first
    // sound.
    m_pending = sound;
    SetEvent(m_wake);
}

void CSKMenuSoundPlayer::Start()
{
    // The stop flag and event may still be set from an earlier Stop; without clearing them the new
    // thread would end at once.
    m_pending = kNone;
    m_stop = false;
    ResetEvent(m_wake);
    m_thread = CreateThread(nullptr, 0, ThreadMain, this, CREATE_SUSPENDED, nullptr);
    if (!m_thread)
        return;
    SetThreadPriority(m_thread, THREAD_PRIORITY_BELOW_NORMAL);
    ResumeThread(m_thread);
}

void CSKMenuSoundPlayer::Stop()
{
    if (!m_thread)
        return;
    m_stop = true;
    SetEvent(m_wake);
    DWORD exitCode = STILL_ACTIVE;
    for (int wait = 0; wait < 10 && GetExitCodeThread(m_thread, &exitCode) && exitCode == STILL_ACTIVE; ++wait)
        WaitForSingleObject(m_thread, 100);
    if (GetExitCodeThread(m_thread, &exitCode) && exitCode == STILL_ACTIVE) {
        // Never cut short: a thread ended from outside could leave a lock held.
        OutputDebugStringW(L"CSKMenuSoundPlayer::Stop: the sound thread is late; waiting for it\n");
        WaitForSingleObject(m_thread, INFINITE);
    }
    CloseHandle(m_thread);
    m_thread = nullptr;
}

DWORD WINAPI CSKMenuSoundPlayer::ThreadMain(LPVOID self)
{
    static_cast<CSKMenuSoundPlayer*>(self)->Run();
    return 0;
}

void CSKMenuSoundPlayer::Run()
{
    while (!m_stop) {
        // The exchange empties the slot, so each request plays at most once, and a sound replaced
        // before this point is never played.
        switch (m_pending.exchange(kNone)) {
        case kMenuCommand:
            PlaySoundW(L"MenuCommand", nullptr, SND_ALIAS | SND_NOWAIT | SND_NODEFAULT);
            break;
        case kMenuPopup:
            PlaySoundW(L"MenuPopup", nullptr, SND_ALIAS | SND_NOWAIT | SND_NODEFAULT);
            break;
        default:
            break;
        }
        WaitForSingleObject(m_wake, INFINITE);
        // Checked before the reset so that Stop's signal ends the loop without another pass.
        if (m_stop)
            break;
        ResetEvent(m_wake);
    }
    // Stops any sound still playing before the thread ends.
    PlaySoundW(nullptr, nullptr, SND_PURGE);
}

CSKMenuSoundPlayer* SKGetMenuSoundPlayer()
{
    static CSKMenuSoundPlayer player;
    return &player;
}
