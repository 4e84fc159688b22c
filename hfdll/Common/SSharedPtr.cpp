#include "hfdll/Common/SSharedPtr.h"

#include "win/sync.h"

namespace HalvernFramework::Inner {

SSPCountedBase::SSPCountedBase() : m_useCount(1)
{
}

SSPCountedBase::~SSPCountedBase()
{
}

void SSPCountedBase::addRef()
{
    InterlockedIncrement(&m_useCount);
}

void SSPCountedBase::release()
{
    // The exchange yields the count before the decrement.
    if (InterlockedExchangeAdd(&m_useCount, -1) == 1) {
        dispose();
        delete this;
    }
}

}  // namespace HalvernFramework::Inner
