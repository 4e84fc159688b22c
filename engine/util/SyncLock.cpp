#include "engine/util/SyncLock.h"

void SyncLock::Init()
{
    m_depth = 0;
    InitializeCriticalSection(&m_section);
}

void SyncLock::Destroy()
{
    DeleteCriticalSection(&m_section);
}

SyncLock& SyncLock::Lock()
{
    EnterCriticalSection(&m_section);
    ++m_depth;
    return *this;
}

void SyncLock::Unlock()
{
    --m_depth;
    LeaveCriticalSection(&m_section);
}

ScopedSyncLock::ScopedSyncLock(SyncLock& lock) : m_lock(&lock)
{
    m_lock->Lock();
}

ScopedSyncLock::~ScopedSyncLock()
{
    m_lock->Unlock();
}

namespace {

// Made when the library is loaded, deleted when it is unloaded.
struct ProcessLocks {
    ProcessLocks()
    {
        instance.Init();
        http.Init();
    }
    ~ProcessLocks()
    {
        http.Destroy();
        instance.Destroy();
    }
    SyncLock instance;
    SyncLock http;
};

ProcessLocks& Locks()
{
    static ProcessLocks locks;
    return locks;
}

// Touch them at load time so that they exist before any thread asks.
[[maybe_unused]] const bool g_locksReady = (Locks(), true);

}  // namespace

SyncLock& GetInstanceLock()
{
    return Locks().instance;
}

SyncLock& GetHttpLock()
{
    return Locks().http;
}
