// The engine utilities' lock: a counting lock over a critical section, a
// scoped holder, and the two process-wide instances.
#pragma once

#include "win/sync.h"

class SyncLock {
public:
    void Init();
    void Destroy();
    // The thread that holds the lock may take it again; each Lock needs its Unlock.
    SyncLock& Lock();
    void Unlock();

private:
    CRITICAL_SECTION m_section;
    int m_depth;  // entries not yet left
};

class ScopedSyncLock {
public:
    explicit ScopedSyncLock(SyncLock& lock);
    ~ScopedSyncLock();
    ScopedSyncLock(const ScopedSyncLock&) = delete;
    ScopedSyncLock& operator=(const ScopedSyncLock&) = delete;

private:
    SyncLock* m_lock;
};

// Guards the creation and release of the DeviceListUtil instance.
SyncLock& GetInstanceLock();
// Held for the whole of a device HTTP read.
SyncLock& GetHttpLock();
