#include "engine/core/UpgradeJobTable.h"

#include <cmath>

#include "win/clock.h"
#include "win/handle.h"
#include "win/module.h"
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

// What a worker's thread starts with.
struct WorkerStart {
    UpgradeJob* job;
    LPTHREAD_START_ROUTINE routine;
};

// A worker's thread: the routine, then the hand-off of its job, which the
// table's end may have left to it.
DWORD WINAPI RunWorker(LPVOID parameter)
{
    const WorkerStart start = *static_cast<WorkerStart*>(parameter);
    delete static_cast<WorkerStart*>(parameter);
    const DWORD result = start.routine(start.job);
    if (start.job->WorkerEnded())
        delete start.job;
    return result;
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
        entry.second->RequestStop();
    // A worker ends soon after the request: its pauses end at once, its
    // internet transfer is cut and its USB transfer ends before the next port
    // call; what is left is one request to the printer, bounded by its own
    // time-out. The table waits for them all together at most kStopWaitMs;
    // a worker still running then keeps its job, which is left to it rather
    // than freed under it, and frees it when it ends (the hand-off decides
    // which of the two frees it, whoever ends last).
    const ULONGLONG deadline = GetTickCount64() + kStopWaitMs;
    for (auto& entry : m_jobs) {
        UpgradeJob& job = *entry.second;
        if (job.threadHandle) {
            const ULONGLONG now = GetTickCount64();
            WaitForSingleObject(job.threadHandle, now < deadline ? static_cast<DWORD>(deadline - now) : 0);
        }
        const bool running = Running(job);
        ReleaseWorker(job);
        if (running && job.LeaveToWorker())
            entry.second.release();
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
    // A worker runs the library's code: from the first one on, the library
    // stays loaded until the process ends (a FreeLibrary leaves it), and the
    // table's end (above) comes with the process's.
    static const bool pinned = [] {
        HMODULE self = nullptr;
        return GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                                  reinterpret_cast<LPCWSTR>(&UpgradeJobTable::Instance), &self) != FALSE;
    }();
    (void)pinned;
    auto* start = new WorkerStart{&job, routine};
    job.ArmHandOff();
    job.threadHandle = CreateThread(nullptr, 0, RunWorker, start, 0, nullptr);
    if (!job.threadHandle)
        delete start;
    return job.threadHandle != nullptr;
}

bool UpgradeJobTable::IsWorkerRunning(const CString& key) const
{
    std::lock_guard<std::mutex> held(m_lock);
    const auto at = m_jobs.find(key);
    return at != m_jobs.end() && Running(*at->second);
}
