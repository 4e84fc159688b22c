// The process-wide table of update jobs, keyed by the connection port text
// (compared ordinally, so keys that differ in case are different jobs). It
// is the only link between the exports and the workers.
//
// Every operation takes the table's lock. A job whose worker runs is never
// removed or replaced, so the worker may use its job without the lock.
#pragma once

#include <map>
#include <memory>
#include <mutex>

#include "engine/core/UpgradeJob.h"
#include "win/cstring.h"
#include "win/thread.h"

class UpgradeJobTable {
public:
    static UpgradeJobTable& Instance();

    // How long the table's end waits for its running workers in all (ms).
    static constexpr DWORD kStopWaitMs = 30000;

    UpgradeJobTable() = default;
    // Asks the running workers to stop and waits for them, at most
    // kStopWaitMs; the job of a worker that still runs is left to that
    // worker, which frees it when it ends.
    ~UpgradeJobTable();
    UpgradeJobTable(const UpgradeJobTable&) = delete;
    UpgradeJobTable& operator=(const UpgradeJobTable&) = delete;

    // Enters the job under its ConnectionPort when that key is absent: the
    // table takes it and the result is true. Otherwise the caller keeps it.
    bool InsertUnique(std::unique_ptr<UpgradeJob>& job);
    // Enters the job under its ConnectionPort, in place of a job there whose
    // worker does not run; while that worker runs, the running job is kept
    // and the new one dropped (false).
    bool Enter(std::unique_ptr<UpgradeJob> job);
    // The job's status and progress (truncated toward zero); false for an
    // unknown key, the outputs untouched.
    bool ReadProgress(const CString& key, int* status, int* mainPercent, int* subPercent) const;
    // Starts routine(job) on a thread of its own for the job of that key.
    // False when the key is absent, the job's worker still runs (it is not
    // started twice) or the thread cannot be made.
    bool StartWorker(const CString& key, LPTHREAD_START_ROUTINE routine);
    bool IsWorkerRunning(const CString& key) const;

private:
    static bool Running(const UpgradeJob& job);
    // Closes the handle of a worker that has ended.
    static void ReleaseWorker(UpgradeJob& job);

    mutable std::mutex m_lock;
    std::map<CString, std::unique_ptr<UpgradeJob>> m_jobs;
};
