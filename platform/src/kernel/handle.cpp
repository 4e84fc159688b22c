#include "tessel/handle.h"
#include "win/handle.h"

#include <mutex>
#include <unordered_map>

namespace tessel::platform {

KernelObject::~KernelObject() = default;

namespace {

struct HandleTable {
    std::mutex lock;
    std::unordered_map<uintptr_t, std::shared_ptr<KernelObject>> objects;
    // Ids stay below 2^31 so that a handle survives a round trip through a
    // 32-bit "%X" text; with steps of 4 that is half a billion handles.
    uintptr_t next = 4;
};

HandleTable& Table()
{
    static HandleTable* table = new HandleTable;  // outlives static destructors of other modules
    return *table;
}

}  // namespace

HANDLE RegisterHandle(std::shared_ptr<KernelObject> object)
{
    if (!object)
        return nullptr;
    HandleTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    uintptr_t id;
    do {
        id = table.next;
        table.next = table.next >= 0x7FFFFFF8u ? 4 : table.next + 4;
    } while (table.objects.count(id) != 0);
    table.objects[id] = std::move(object);
    return reinterpret_cast<HANDLE>(id);
}

std::shared_ptr<KernelObject> LookupHandle(HANDLE handle)
{
    HandleTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    auto it = table.objects.find(reinterpret_cast<uintptr_t>(handle));
    if (it == table.objects.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return it->second;
}

size_t OpenHandleCount()
{
    HandleTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    return table.objects.size();
}

}  // namespace tessel::platform

BOOL CloseHandle(HANDLE handle)
{
    using namespace tessel::platform;
    // Closing the current-process (-1) or current-thread (-2) pseudo handle is harmless.
    if (handle == reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1)) ||
        handle == reinterpret_cast<HANDLE>(static_cast<intptr_t>(-2)))
        return TRUE;
    std::shared_ptr<KernelObject> doomed;  // destroyed outside the table lock
    {
        HandleTable& table = Table();
        std::lock_guard<std::mutex> guard(table.lock);
        auto it = table.objects.find(reinterpret_cast<uintptr_t>(handle));
        if (it == table.objects.end()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        doomed = std::move(it->second);
        table.objects.erase(it);
    }
    return TRUE;
}
