/*
 * Gives every FileObject operation a default that fails with ERROR_INVALID_FUNCTION, so a subclass
 * overrides only what it supports. It also keeps a registry of device openers, which
 * OpenDevicePath tries in registration order. Entries are shared pointers copied out under the
 * lock, so openers run without it and an unregistered opener stays alive until calls already using
 * it return.
 */
#include "tessel/fileobject.h"

#include <mutex>
#include <utility>
#include <vector>

#include "files/device_openers.h"
#include "win/error.h"

namespace tessel::platform {

BOOL FileObject::Read(void*, DWORD, DWORD*, OVERLAPPED*)
{
    SetLastError(ERROR_INVALID_FUNCTION);
    return FALSE;
}

BOOL FileObject::Write(const void*, DWORD, DWORD*, OVERLAPPED*)
{
    SetLastError(ERROR_INVALID_FUNCTION);
    return FALSE;
}

BOOL FileObject::IoControl(DWORD, const void*, DWORD, void*, DWORD, DWORD*, OVERLAPPED*)
{
    SetLastError(ERROR_INVALID_FUNCTION);
    return FALSE;
}

BOOL FileObject::Cancel()
{
    SetLastError(ERROR_INVALID_FUNCTION);
    return FALSE;
}

BOOL FileObject::OverlappedResult(OVERLAPPED*, DWORD*, BOOL)
{
    SetLastError(ERROR_INVALID_FUNCTION);
    return FALSE;
}

namespace {

struct OpenerRegistry {
    std::mutex lock;
    std::vector<std::pair<int, std::shared_ptr<DeviceOpener>>> openers;
    int nextId = 1;
};

OpenerRegistry& Registry()
{
    // The registry is allocated and never destroyed, so registering and unregistering still work
    // during static destruction.
    static OpenerRegistry* registry = new OpenerRegistry;  // backends may unregister from static destructors
    return *registry;
}

}  // namespace

int RegisterDeviceOpener(DeviceOpener opener)
{
    OpenerRegistry& registry = Registry();
    std::lock_guard<std::mutex> guard(registry.lock);
    // Ids start at 1 and only increase, so an id is never handed out twice.
    int id = registry.nextId++;
    registry.openers.emplace_back(id, std::make_shared<DeviceOpener>(std::move(opener)));
    return id;
}

void UnregisterDeviceOpener(int id)
{
    // Declared before the guard, so the opener is destroyed after the lock is released; an unknown
    // id changes nothing.
    std::shared_ptr<DeviceOpener> doomed;  // destroyed outside the lock
    OpenerRegistry& registry = Registry();
    std::lock_guard<std::mutex> guard(registry.lock);
    for (auto it = registry.openers.begin(); it != registry.openers.end(); ++it) {
        if (it->first == id) {
            doomed = std::move(it->second);
            registry.openers.erase(it);
            break;
        }
    }
}

std::shared_ptr<FileObject> OpenDevicePath(const std::wstring& path, DWORD access, DWORD shareMode, DWORD flags)
{
    std::vector<std::shared_ptr<DeviceOpener>> openers;
    {
        OpenerRegistry& registry = Registry();
        std::lock_guard<std::mutex> guard(registry.lock);
        for (auto& entry : registry.openers)
            openers.push_back(entry.second);
    }
    // Called outside the lock: an opener may take its time or touch the registry.
    for (auto& opener : openers) {
        // Cleared so that an opener returning null without setting an error counts as declining
        // the path.
        SetLastError(ERROR_SUCCESS);
        std::shared_ptr<FileObject> object = (*opener)(path, access, shareMode, flags);
        if (object)
            return object;
        DWORD error = GetLastError();
        // ERROR_FILE_NOT_FOUND or no error passes the path to the next opener; any other error
        // stops the search and stays set for the caller.
        if (error != ERROR_FILE_NOT_FOUND && error != ERROR_SUCCESS)
            return nullptr;
    }
    // Reached when the registry is empty or every opener declined.
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
}

}  // namespace tessel::platform
