/*
 * CRITICAL_SECTION wraps a heap-allocated recursive mutex kept in cs->impl. It must be initialized
 * before any entry. Its owning thread may enter repeatedly, with one leave per enter, and
 * DeleteCriticalSection frees the mutex. The spin count is ignored.
 */
#include <mutex>

#include "win/sync.h"

namespace {
std::recursive_mutex* Impl(LPCRITICAL_SECTION cs)
{
    return static_cast<std::recursive_mutex*>(cs->impl);
}
}  // namespace

void InitializeCriticalSection(LPCRITICAL_SECTION cs)
{
    cs->impl = new std::recursive_mutex;
}

BOOL InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION cs, DWORD)
{
    InitializeCriticalSection(cs);
    return TRUE;
}

void EnterCriticalSection(LPCRITICAL_SECTION cs)
{
    Impl(cs)->lock();
}

BOOL TryEnterCriticalSection(LPCRITICAL_SECTION cs)
{
    return Impl(cs)->try_lock() ? TRUE : FALSE;
}

void LeaveCriticalSection(LPCRITICAL_SECTION cs)
{
    Impl(cs)->unlock();
}

void DeleteCriticalSection(LPCRITICAL_SECTION cs)
{
    delete Impl(cs);
    cs->impl = nullptr;
}
