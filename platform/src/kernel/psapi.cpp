/*
 * Answers the module queries for the own process only, working from the loader's list of loaded
 * objects; any other process handle fails with ERROR_INVALID_HANDLE.
 */
#include "win/psapi.h"

#include <algorithm>

#include "kernel/module_internal.h"
#include "kernel/process_internal.h"
#include "win/error.h"

using namespace tessel::platform;

BOOL EnumProcessModules(HANDLE process, HMODULE* modules, DWORD bytes, LPDWORD needed)
{
    if (!detail::IsOwnProcess(process)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!needed || (bytes && !modules)) {
        SetLastError(ERROR_NOACCESS);
        return FALSE;
    }
    std::vector<detail::LoadedObject> objects = detail::LoadedObjects();
    // Copies as many bases as fit and reports the full size, returning TRUE even when the buffer
    // is short. With 5 objects, 8-byte handles and 16 bytes, 2 bases are written and needed is 40.
    // A size query passes 0 bytes and a null array.
    size_t fits = std::min<size_t>(objects.size(), bytes / sizeof(HMODULE));
    for (size_t i = 0; i < fits; ++i)
        modules[i] = reinterpret_cast<HMODULE>(objects[i].base);
    *needed = static_cast<DWORD>(objects.size() * sizeof(HMODULE));
    return TRUE;
}

BOOL GetModuleInformation(HANDLE process, HMODULE module, LPMODULEINFO info, DWORD size)
{
    if (!detail::IsOwnProcess(process)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!info || size < sizeof(MODULEINFO)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    detail::LoadedObject object;
    // The handle must be a module's exact base; an address inside a module is rejected.
    if (!module || !detail::ObjectContaining(module, &object) || object.base != reinterpret_cast<uintptr_t>(module)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    info->lpBaseOfDll = reinterpret_cast<LPVOID>(object.base);
    info->SizeOfImage = static_cast<DWORD>(object.size);
    info->EntryPoint = reinterpret_cast<LPVOID>(object.entry);
    return TRUE;
}
