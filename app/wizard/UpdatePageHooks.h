// What the update worker tells the update page; the no-UI run has none.
// The calls come on the worker's thread.
#pragma once

#include <atomic>

#include "app/discovery/AppDeviceInfoRecord.h"
#include "win/cstring.h"

// A record's engine status: the worker writes it while the page's timer
// reads and writes it.
inline int RecordStatus(const AppDeviceInfoRecord& record)
{
    return std::atomic_ref<const int32_t>(record.engineStatus).load();
}
inline void SetRecordStatus(AppDeviceInfoRecord& record, int status)
{
    std::atomic_ref<int32_t>(record.engineStatus).store(status);
}

class IUpdatePageHooks {
public:
    // The worker has ended (also early): the page drops its reference.
    virtual void OnWorkerEnded() = 0;
    // The upgrade of the printer of the selection map's key started: the
    // page (re)arms its 20-minute limit.
    virtual void OnUpgradeStarted(const CString& portKey) = 0;

protected:
    ~IUpdatePageHooks() = default;
};
