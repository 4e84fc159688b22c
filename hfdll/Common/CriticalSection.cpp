/*
 * Wraps one platform critical section that the constructor initializes and the destructor deletes,
 * so the object must outlive every lock taken on it. CriticalSectionLock enters it when built and
 * leaves it when destroyed, which pairs each lock with exactly one unlock.
 */
#include "hfdll/Common/CriticalSection.h"

namespace HalvernFramework {

CriticalSection::CriticalSection() : m_section()
{
    initialize();
}

CriticalSection::~CriticalSection()
{
    DeleteCriticalSection(&m_section);
}

bool CriticalSection::initialize()
{
    try {
        InitializeCriticalSection(&m_section);
        return true;
    } catch (...) {
        return false;
    }
}

bool CriticalSection::lock()
{
    EnterCriticalSection(&m_section);
    return true;
}

void CriticalSection::unlock()
{
    LeaveCriticalSection(&m_section);
}

// The pointer is dereferenced at once, so it must point to a live section.
CriticalSectionLock::CriticalSectionLock(CriticalSection* section) : m_section(section)
{
    m_section->lock();
}

CriticalSectionLock::~CriticalSectionLock()
{
    m_section->unlock();
}

}  // namespace HalvernFramework
