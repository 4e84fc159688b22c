// The process's namespace of named kernel objects (events, mutexes,
// semaphores share it, as on the original platform).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "tessel/handle.h"
#include "win/handle.h"

namespace tessel::platform::detail {

class NamedObjects {
public:
    // The object of that name, or the one create() makes (null: creation
    // failed, with the last error set). existed tells which. A name whose
    // object is being destroyed is waited for, so a name never has two
    // objects at once. create() runs under the namespace lock and must not
    // destroy a named object.
    static std::shared_ptr<KernelObject>
    FindOrCreate(const std::wstring& name, const std::function<std::shared_ptr<KernelObject>()>& create, bool* existed);

    // The object of that name, or null.
    static std::shared_ptr<KernelObject> Find(const std::wstring& name);

    // Called by a named object's destructor: frees the name; cleanup runs
    // first, under the namespace lock.
    static void Retire(const std::wstring& name, const std::function<void()>& cleanup = {});
};

// The Create call of a process-local kind of object: makes it (unnamed when
// name is null or empty) or opens the live one of that name, and sets the last
// error as the original does (ERROR_ALREADY_EXISTS, or ERROR_INVALID_HANDLE
// when the name belongs to another kind of object).
template <class T, class Make> HANDLE CreateNamedHandle(LPCWSTR name, Make make)
{
    std::wstring key = name ? name : L"";
    if (key.empty()) {
        SetLastError(ERROR_SUCCESS);
        return RegisterHandle(make(key));
    }
    if (key.size() > MAX_PATH) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return nullptr;
    }
    bool existed = false;
    auto object = std::dynamic_pointer_cast<T>(NamedObjects::FindOrCreate(
        key, [&]() -> std::shared_ptr<KernelObject> { return make(key); }, &existed));
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    HANDLE handle = RegisterHandle(std::move(object));
    SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return handle;
}

}  // namespace tessel::platform::detail
