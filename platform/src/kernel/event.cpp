/*
 * Implements event kernel objects behind handles: CreateEventW builds a shared Event through
 * CreateNamedHandle, and SetEvent, ResetEvent and PulseEvent resolve the handle through WithEvent
 * and call the matching member. Each change to the signaled flag is made under WaitMutex, the lock
 * the wait code also holds around IsSignaledFor and Acquire. A named event removes its name from
 * NamedObjects when it is destroyed.
 */
#include "win/event.h"

#include "kernel/named_objects.h"
#include "kernel/wait_internal.h"
#include "tessel/handle.h"
#include "tessel/wait.h"
#include "win/error.h"
#include "win/handle.h"
#include "win/wtext.h"

namespace tessel::platform::detail {

namespace {

class Event final : public KernelObject, public Waitable {
public:
    Event(bool manualReset, bool signaled, std::wstring name)
        : manualReset_(manualReset), signaled_(signaled), name_(std::move(name))
    {
    }

    ~Event() override
    {
        if (!name_.empty())
            NamedObjects::Retire(name_);
    }

    void Set()
    {
        std::lock_guard<std::mutex> guard(WaitMutex());
        signaled_ = true;
        WaitDispatcher::Wake(*this);
    }

    void Reset()
    {
        std::lock_guard<std::mutex> guard(WaitMutex());
        signaled_ = false;
    }

    void Pulse()
    {
        std::lock_guard<std::mutex> guard(WaitMutex());
        signaled_ = true;
        WaitDispatcher::Wake(*this);
        // The flag is cleared before the lock is released, so whatever Wake does with the event
        // set happens inside this lock, and any later wait finds it reset.
        signaled_ = false;
    }

protected:
    bool IsSignaledFor(DWORD) override { return signaled_; }

    bool Acquire(DWORD) override
    {
        // Satisfying a wait consumes the signal of an auto-reset event, so the next waiter blocks
        // until another Set; a manual-reset event stays signaled.
        if (!manualReset_)
            signaled_ = false;
        return false;
    }

private:
    const bool manualReset_;
    bool signaled_;  // under WaitMutex
    const std::wstring name_;
};

template <class Action> BOOL WithEvent(HANDLE handle, Action action)
{
    auto event = LookupHandleAs<Event>(handle);
    // A handle that does not resolve to an Event yields FALSE without running the action.
    if (!event)
        return FALSE;
    action(*event);
    return TRUE;
}

}  // namespace

}  // namespace tessel::platform::detail

using tessel::platform::detail::Event;

HANDLE CreateEventW(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState, LPCWSTR name)
{
    return tessel::platform::detail::CreateNamedHandle<Event>(name, [&](const std::wstring& key) {
        return std::make_shared<Event>(manualReset != FALSE, initialState != FALSE, key);
    });
}

HANDLE CreateEventA(LPSECURITY_ATTRIBUTES attributes, BOOL manualReset, BOOL initialState, LPCSTR name)
{
    if (!name)
        return CreateEventW(attributes, manualReset, initialState, nullptr);
    // The temporary wide string lives until the end of this full expression, so its c_str stays
    // valid for the whole CreateEventW call.
    return CreateEventW(attributes, manualReset, initialState, tessel::platform::Utf8ToWide(name).c_str());
}

BOOL SetEvent(HANDLE event)
{
    return tessel::platform::detail::WithEvent(event, [](Event& e) { e.Set(); });
}

BOOL ResetEvent(HANDLE event)
{
    return tessel::platform::detail::WithEvent(event, [](Event& e) { e.Reset(); });
}

BOOL PulseEvent(HANDLE event)
{
    return tessel::platform::detail::WithEvent(event, [](Event& e) { e.Pulse(); });
}
