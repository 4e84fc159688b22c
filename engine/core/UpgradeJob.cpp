/*
 * Carries a job's stop signal and status text across threads. RequestStop stores the atomic flag
 * before it sets the event, so a Pause woken by the event already sees the flag. SetStatus stores
 * the code and the message under the same lock that Message reads with.
 */
#include "engine/core/UpgradeJob.h"

#include "win/clock.h"
#include "win/event.h"
#include "win/handle.h"
#include "win/wait.h"

UpgradeJob::UpgradeJob() : m_stopEvent(CreateEventW(nullptr, TRUE, FALSE, nullptr))
{
}

UpgradeJob::~UpgradeJob()
{
    if (m_stopEvent)
        CloseHandle(m_stopEvent);
}

void UpgradeJob::RequestStop()
{
    stopRequested.store(true);
    if (m_stopEvent)
        SetEvent(m_stopEvent);
}

bool UpgradeJob::Pause(DWORD milliseconds) const
{
    if (stopRequested.load())
        return false;
    // If the event could not be created, Pause sleeps the whole time and a stop request cannot cut
    // it short.
    if (!m_stopEvent)
        Sleep(milliseconds);
    else if (milliseconds > 0)
        WaitForSingleObject(m_stopEvent, milliseconds);
    return !stopRequested.load();
}

void UpgradeJob::SetStatus(int code, const wchar_t* text)
{
    std::lock_guard<std::mutex> held(m_messageLock);
    m_message = text;
    status.store(code);
}

void UpgradeJob::SetMessage(const wchar_t* text)
{
    std::lock_guard<std::mutex> held(m_messageLock);
    m_message = text;
}

CString UpgradeJob::Message() const
{
    std::lock_guard<std::mutex> held(m_messageLock);
    return m_message;
}
