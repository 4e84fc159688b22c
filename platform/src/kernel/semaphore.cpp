/*
 * Implements counting semaphores on the layer's shared wait machinery. CreateSemaphoreW checks the
 * counts and makes or reuses a named Semaphore through CreateNamedHandle. ReleaseSemaphore looks
 * up the handle and adds to count_ under WaitMutex, then calls the dispatcher's Wake.
 * IsSignaledFor reports a positive count, and Acquire takes one unit.
 */
#include "win/semaphore.h"

#include "kernel/named_objects.h"
#include "kernel/wait_internal.h"
#include "tessel/handle.h"
#include "tessel/wait.h"
#include "win/error.h"
#include "win/handle.h"

namespace tessel::platform::detail {

namespace {

class Semaphore final : public KernelObject, public Waitable {
public:
    Semaphore(LONG count, LONG maximum, std::wstring name) : count_(count), maximum_(maximum), name_(std::move(name)) {}

    ~Semaphore() override
    {
        // Only a semaphore created with a name retires a name entry.
        if (!name_.empty())
            NamedObjects::Retire(name_);
    }

    BOOL Release(LONG count, LONG* previous)
    {
        std::lock_guard<std::mutex> guard(WaitMutex());
        // Comparing against maximum_ - count_ avoids computing count_ + count, which could
        // overflow LONG. For example, with maximum 5 and count_ 3, releasing 2 succeeds but
        // releasing 3 fails with ERROR_TOO_MANY_POSTS and leaves the count unchanged.
        if (count <= 0 || count > maximum_ - count_) {
            SetLastError(count <= 0 ? ERROR_INVALID_PARAMETER : ERROR_TOO_MANY_POSTS);
            return FALSE;
        }
        if (previous)
            *previous = count_;
        count_ += count;
        // Wake is called with WaitMutex still held and after count_ has been raised.
        WaitDispatcher::Wake(*this);
        return TRUE;
    }

protected:
    bool IsSignaledFor(DWORD) override { return count_ > 0; }

    bool Acquire(DWORD) override
    {
        // Consumes one unit of the count for each wait this object satisfies.
        --count_;
        return false;
    }

private:
    LONG count_;  // under WaitMutex
    const LONG maximum_;
    const std::wstring name_;
};

}  // namespace

}  // namespace tessel::platform::detail

using tessel::platform::detail::Semaphore;

HANDLE CreateSemaphoreW(LPSECURITY_ATTRIBUTES, LONG initialCount, LONG maximumCount, LPCWSTR name)
{
    // With initial 0 and maximum 1 the call passes, while initial 2 and maximum 1 fails with
    // ERROR_INVALID_PARAMETER.
    if (maximumCount <= 0 || initialCount < 0 || initialCount > maximumCount) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return tessel::platform::detail::CreateNamedHandle<Semaphore>(
        name, [&](const std::wstring& key) { return std::make_shared<Semaphore>(initialCount, maximumCount, key); });
}

BOOL ReleaseSemaphore(HANDLE semaphore, LONG count, LONG* previousCount)
{
    auto object = tessel::platform::LookupHandleAs<Semaphore>(semaphore);
    // When the lookup finds no Semaphore, this returns FALSE without setting an error here.
    return object ? object->Release(count, previousCount) : FALSE;
}
