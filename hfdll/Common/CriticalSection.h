#pragma once

#include "hfdll/HFDLLExport.h"
#include "win/sync.h"

namespace HalvernFramework {

// One platform critical section: re-entrant for the thread that holds it,
// each lock needing its own unlock.
class HFDLL_API CriticalSection {
public:
    CriticalSection();
    ~CriticalSection();

    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;

    // Waits without limit; always true.
    bool lock();
    void unlock();

private:
    // False when the platform could not make the lock. No caller acts on it:
    // a library that cannot make its locks at load has nothing better to do.
    bool initialize();

    CRITICAL_SECTION m_section;
};

// Holds a CriticalSection from construction to the end of the enclosing scope.
class HFDLL_API CriticalSectionLock {
public:
    explicit CriticalSectionLock(CriticalSection* section);
    ~CriticalSectionLock();

    CriticalSectionLock(const CriticalSectionLock&) = delete;
    CriticalSectionLock& operator=(const CriticalSectionLock&) = delete;

private:
    CriticalSection* m_section;
};

}  // namespace HalvernFramework
