/*
 * Returns the running program's folder, or empty when its path cannot be read or is 520 characters
 * or longer.
 */
#include "app/program/ModuleDirectory.h"

#include "win/module.h"
#include "win/path.h"

CString GetModuleDirectory()
{
    wchar_t path[520] = {};
    const DWORD length = GetModuleFileNameW(nullptr, path, 520);
    if (length == 0 || length >= 520)
        return CString();
    return CString(tessel::platform::PathFolder(path).c_str());
}
