/*
 * Keeps one process-wide map from names to weak pointers, so a name lasts only as long as
 * something holds its object. A lookup that finds an expired entry waits until the dying object's
 * destructor calls Retire, which erases the entry and wakes the waiters; only then can a new
 * object of that name be made.
 */
#include "kernel/named_objects.h"
#include "tessel/handle.h"

#include <condition_variable>
#include <map>
#include <mutex>

namespace tessel::platform::detail {

namespace {

struct Namespace {
    std::mutex lock;
    std::condition_variable retired;
    std::map<std::wstring, std::weak_ptr<KernelObject>> objects;

    // With lock held: the live object of that name, waiting out one that is being destroyed.
    std::shared_ptr<KernelObject> Live(std::unique_lock<std::mutex>& held, const std::wstring& name)
    {
        for (;;) {
            auto it = objects.find(name);
            if (it == objects.end())
                return nullptr;
            if (std::shared_ptr<KernelObject> object = it->second.lock())
                return object;
            // An expired pointer means the destructor has started but Retire has not yet run; wait
            // drops the lock while blocked so Retire can take it.
            retired.wait(held);
        }
    }
};

Namespace& Names()
{
    static Namespace* names = new Namespace;  // outlives static destructors of other modules
    return *names;
}

}  // namespace

std::shared_ptr<KernelObject> NamedObjects::FindOrCreate(const std::wstring& name,
                                                         const std::function<std::shared_ptr<KernelObject>()>& create,
                                                         bool* existed)
{
    Namespace& names = Names();
    std::shared_ptr<KernelObject> object;  // released after the lock
    std::unique_lock<std::mutex> held(names.lock);
    object = names.Live(held, name);
    *existed = object != nullptr;
    if (!object) {
        // create runs with the lock held, so two threads asking for a new name cannot both make an
        // object; a null result registers nothing.
        object = create();
        if (object)
            names.objects[name] = object;
    }
    return object;
}

std::shared_ptr<KernelObject> NamedObjects::Find(const std::wstring& name)
{
    Namespace& names = Names();
    std::shared_ptr<KernelObject> object;
    std::unique_lock<std::mutex> held(names.lock);
    object = names.Live(held, name);
    return object;
}

void NamedObjects::Retire(const std::wstring& name, const std::function<void()>& cleanup)
{
    Namespace& names = Names();
    std::lock_guard<std::mutex> guard(names.lock);
    if (cleanup)
        cleanup();
    auto it = names.objects.find(name);
    // Only an expired entry is erased, so an object still alive under this name is never dropped.
    if (it != names.objects.end() && it->second.expired())
        names.objects.erase(it);
    names.retired.notify_all();
}

}  // namespace tessel::platform::detail
