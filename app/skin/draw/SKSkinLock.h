// A critical section of the toolkit (re-entrant on its thread) and a scope
// that holds it.
#pragma once

#include "win/sync.h"

class CSKSkinLock {
public:
    CSKSkinLock() { InitializeCriticalSection(&m_section); }
    ~CSKSkinLock() { DeleteCriticalSection(&m_section); }
    CSKSkinLock(const CSKSkinLock&) = delete;
    CSKSkinLock& operator=(const CSKSkinLock&) = delete;

    void Enter() { EnterCriticalSection(&m_section); }
    void Leave() { LeaveCriticalSection(&m_section); }

private:
    CRITICAL_SECTION m_section;
};

class CSKSkinLockScope {
public:
    explicit CSKSkinLockScope(CSKSkinLock& lock) : m_lock(lock) { m_lock.Enter(); }
    ~CSKSkinLockScope() { m_lock.Leave(); }
    CSKSkinLockScope(const CSKSkinLockScope&) = delete;
    CSKSkinLockScope& operator=(const CSKSkinLockScope&) = delete;

private:
    CSKSkinLock& m_lock;
};
