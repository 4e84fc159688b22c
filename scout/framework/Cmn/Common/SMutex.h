#pragma once

#include "scout/framework/Cmn/Common/SNoncopyable.h"
#include "win/sync.h"

namespace HalvernFramework {

// A re-entrant lock: the holding thread may lock again and unlocks as often.
class SMutex : private SNoncopyable {
public:
    SMutex() { InitializeCriticalSection(&m_section); }
    ~SMutex() { DeleteCriticalSection(&m_section); }

    void lock() { EnterCriticalSection(&m_section); }
    void unlock() { LeaveCriticalSection(&m_section); }

private:
    CRITICAL_SECTION m_section;
};

// Holds a mutex for the length of one block.
class SMutexLocker : private SNoncopyable {
public:
    explicit SMutexLocker(SMutex& mutex) : m_mutex(&mutex), m_locked(true) { m_mutex->lock(); }
    ~SMutexLocker()
    {
        if (m_locked)
            m_mutex->unlock();
    }

private:
    SMutex* m_mutex;
    bool m_locked;
};

}  // namespace HalvernFramework
