#include "engine/core/UpgradeJob.h"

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
