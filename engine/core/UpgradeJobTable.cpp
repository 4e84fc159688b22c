#include "engine/core/UpgradeJobTable.h"

#include <cmath>

#include "win/handle.h"
#include "win/wait.h"

namespace {

// A percentage as the exports report it: truncated toward zero; what is no
// number or out of range gives 0.
int TruncatePercent(float value)
{
    if (!std::isfinite(value) || value <= -2147483648.0f || value >= 2147483648.0f)
        return 0;
    return static_cast<int>(value);
}

}  // namespace

UpgradeJobTable& UpgradeJobTable::Instance()
{
    static UpgradeJobTable table;
    return table;
}

UpgradeJobTable::~UpgradeJobTable()
{
    std::lock_guard<std::mutex> held(m_lock);
    for (auto& entry : m_jobs)
        entry.second->stopRequested.store(true);
    // The workers run the library's code: it may go only after them.
    for (auto& entry : m_jobs) {
        UpgradeJob& job = *entry.second;
        if (job.threadHandle)
            WaitForSingleObject(job.threadHandle, INFINITE);
        ReleaseWorker(job);
    }
}

bool UpgradeJobTable::Running(const UpgradeJob& job)
{
    return job.threadHandle && WaitForSingleObject(job.threadHandle, 0) == WAIT_TIMEOUT;
}

void UpgradeJobTable::ReleaseWorker(UpgradeJob& job)
{
    if (job.threadHandle) {
        CloseHandle(job.threadHandle);
        job.threadHandle = nullptr;
    }
}

bool UpgradeJobTable::InsertUnique(std::unique_ptr<UpgradeJob>& job)
{
    if (!job)
        return false;
    std::lock_guard<std::mutex> held(m_lock);
    return m_jobs.try_emplace(job->ConnectionPort, std::move(job)).second;
}

bool UpgradeJobTable::Enter(std::unique_ptr<UpgradeJob> job)
{
    if (!job)
        return false;
    std::lock_guard<std::mutex> held(m_lock);
    auto [at, inserted] = m_jobs.try_emplace(job->ConnectionPort);
    if (!inserted) {
        if (Running(*at->second))
            return false;
        ReleaseWorker(*at->second);
    }
    at->second = std::move(job);
    return true;
}

bool UpgradeJobTable::ReadProgress(const CString& key, int* status, int* mainPercent, int* subPercent) const
{
    std::lock_guard<std::mutex> held(m_lock);
    const auto at = m_jobs.find(key);
    if (at == m_jobs.end())
        return false;
    const UpgradeJob& job = *at->second;
    if (mainPercent)
        *mainPercent = TruncatePercent(job.mainProgress.load());
    if (subPercent)
        *subPercent = TruncatePercent(job.subProgress.load());
    if (status)
        *status = job.status.load();
    return true;
}

bool UpgradeJobTable::StartWorker(const CString& key, LPTHREAD_START_ROUTINE routine)
{
    std::lock_guard<std::mutex> held(m_lock);
    const auto at = m_jobs.find(key);
    if (at == m_jobs.end())
        return false;
    UpgradeJob& job = *at->second;
    if (Running(job))
        return false;
    ReleaseWorker(job);
    job.threadHandle = CreateThread(nullptr, 0, routine, &job, 0, nullptr);
    return job.threadHandle != nullptr;
}

bool UpgradeJobTable::IsWorkerRunning(const CString& key) const
{
    std::lock_guard<std::mutex> held(m_lock);
    const auto at = m_jobs.find(key);
    return at != m_jobs.end() && Running(*at->second);
}
