// A system library obtained on demand, its entry points resolved by name
// with a version floor, and the version of the common controls.
#pragma once

#include <string>

#include "win/commctrl.h"
#include "win/module.h"

class CSKModuleHandle {
public:
    // How the module was obtained.
    enum Kind { kNone = 0, kFound = 1, kLoaded = 2 };

    CSKModuleHandle() = default;
    explicit CSKModuleHandle(LPCWSTR name) { Init(name); }
    virtual ~CSKModuleHandle();
    CSKModuleHandle(const CSKModuleHandle&) = delete;
    CSKModuleHandle& operator=(const CSKModuleHandle&) = delete;

    // The module already loaded, else loaded now. TRUE when there is one.
    BOOL Init(LPCWSTR name);
    // The module when it is already loaded (kFound); what was held is freed first.
    BOOL GetLoaded(LPCWSTR name);
    // Loads the module (kLoaded); what was held is freed first.
    BOOL Load(LPCWSTR name);
    // Gives back a loaded module (FreeLibrary's answer; TRUE for a found one
    // or none) and forgets it.
    BOOL FreeModule();

    // The module's version as major << 16 | minor, from its "DllGetVersion",
    // asked once; 0 when the module or the export is missing or the call fails.
    DWORD GetVersion();

    // The entry point into *function: TRUE when found. Without a module, or
    // when minimumVersion (major << 16 | minor, 0 for any) is above the
    // module's version, *function is null and the answer FALSE.
    template <class Function> BOOL GetProcAddress(Function* function, LPCSTR name, DWORD minimumVersion = 0)
    {
        FARPROC address = nullptr;
        BOOL found = GetProcAddressOf(&address, name, minimumVersion);
        *function = reinterpret_cast<Function>(reinterpret_cast<void*>(address));
        return found;
    }

    HMODULE GetHandle() const { return m_hModule; }
    operator HMODULE() const { return m_hModule; }
    Kind GetKind() const { return m_kind; }
    const std::wstring& GetName() const { return m_name; }

private:
    BOOL GetProcAddressOf(FARPROC* address, LPCSTR name, DWORD minimumVersion);

    std::wstring m_name;
    HMODULE m_hModule = nullptr;
    Kind m_kind = kNone;
    DLLVERSIONINFO m_version{};  // cbSize 0 until asked
};

// The version of "COMCTL32.DLL" as major << 16 | minor, read once for the
// process; 0x40000 (4.0) when it cannot be read.
DWORD SKCommonControlsVersion();
// The same, read now and not kept.
DWORD SKReadCommonControlsVersion();
