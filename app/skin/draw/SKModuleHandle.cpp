/*
 * Holds one module handle, either found already in the process or loaded by this object. Only a
 * loaded one is given back with FreeLibrary, since GetModuleHandleW takes no reference. The
 * version is asked lazily and cached in m_version, with cbSize as the asked marker. FreeModule
 * clears the cache, so a new module is asked afresh.
 */
#include "app/skin/draw/SKModuleHandle.h"

CSKModuleHandle::~CSKModuleHandle()
{
    FreeModule();
}

BOOL CSKModuleHandle::Init(LPCWSTR name)
{
    // Prefers the already loaded module, so no reference is added when one is present.
    return GetLoaded(name) || Load(name);
}

BOOL CSKModuleHandle::GetLoaded(LPCWSTR name)
{
    FreeModule();
    m_hModule = ::GetModuleHandleW(name);
    if (!m_hModule)
        return FALSE;
    m_name = name;
    m_kind = kFound;
    return TRUE;
}

BOOL CSKModuleHandle::Load(LPCWSTR name)
{
    FreeModule();
    m_hModule = ::LoadLibraryW(name);
    if (!m_hModule)
        return FALSE;
    m_name = name;
    m_kind = kLoaded;
    return TRUE;
}

BOOL CSKModuleHandle::FreeModule()
{
    BOOL result = TRUE;
    if (m_hModule && m_kind == kLoaded)
        result = ::FreeLibrary(m_hModule);
    m_hModule = nullptr;
    m_kind = kNone;
    m_name.clear();
    m_version = DLLVERSIONINFO{};
    return result;
}

DWORD CSKModuleHandle::GetVersion()
{
    if (!m_hModule)
        return 0;
    if (m_version.cbSize == 0) {
        // Asked once: a missing export or a failed call leaves the numbers zero.
        m_version.cbSize = sizeof(DLLVERSIONINFO);
        auto getVersion =
            reinterpret_cast<DLLGETVERSIONPROC>(reinterpret_cast<void*>(::GetProcAddress(m_hModule, "DllGetVersion")));
        if (!getVersion || getVersion(&m_version) < 0) {
            m_version = DLLVERSIONINFO{};
            m_version.cbSize = sizeof(DLLVERSIONINFO);
        }
    }
    // For version 6.10 this gives 6 << 16 | 10 = 0x6000A.
    return m_version.dwMajorVersion << 16 | (m_version.dwMinorVersion & 0xFFFF);
}

BOOL CSKModuleHandle::GetProcAddressOf(FARPROC* address, LPCSTR name, DWORD minimumVersion)
{
    *address = nullptr;
    if (!m_hModule)
        return FALSE;
    // Major first, then minor: the packed form compares the same way.
    if (minimumVersion != 0 && GetVersion() < minimumVersion)
        return FALSE;
    *address = ::GetProcAddress(m_hModule, name);
    return *address != nullptr;
}

DWORD SKReadCommonControlsVersion()
{
    // Its destructor frees the library if it had to load it, so the reading leaves nothing loaded.
    CSKModuleHandle comctl(L"COMCTL32.DLL");
    DWORD version = comctl.GetVersion();
    return version ? version : 0x40000;
}

DWORD SKCommonControlsVersion()
{
    // Read on the first call only; later calls return the kept value.
    static const DWORD version = SKReadCommonControlsVersion();
    return version;
}
