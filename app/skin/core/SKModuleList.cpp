/*
 * Lists the modules of a process and tests whether an address lies in a system module. A
 * process-wide facility, built on first use, loads PSAPI and checks kernel for the ToolHelp
 * export. Each module list picks the PSAPI enumerator when PSAPI loaded and the ToolHelp one
 * otherwise, and forwards first, next and information calls to it, giving null or FALSE when
 * neither exists. On either enumerator GetFirstModule must come before GetNextModule.
 * SKIsSystemProcedure keeps module ranges in statics and reads them through such a list.
 */
#include "app/skin/core/SKModuleList.h"

#include <algorithm>
#include <cstdint>

#include "app/skin/draw/SKSystemVersion.h"
#include "win/handle.h"
#include "win/module.h"
#include "win/process.h"

namespace {

// Made on first use and kept for the process.
struct ModuleEnumerationFacility {
    HMODULE psapi = nullptr;
    BOOL available = FALSE;
};

const ModuleEnumerationFacility& Facility()
{
    // The lambda runs once, since function-local statics are initialised once even across threads,
    // so PSAPI is loaded at most once per process.
    static const ModuleEnumerationFacility facility = [] {
        ModuleEnumerationFacility f;
        f.psapi = ::LoadLibraryA("PSAPI.DLL");
        HMODULE kernel = ::GetModuleHandleW(L"KERNEL32.DLL");
        // Either PSAPI or the ToolHelp export is enough to list modules.
        f.available = f.psapi || (kernel && ::GetProcAddress(kernel, "CreateToolhelp32Snapshot"));
        return f;
    }();
    return facility;
}

template <class Function> Function BindExport(HMODULE module, const char* name)
{
    // A null module gives a null pointer, so callers only need to test the bound function.
    return module ? reinterpret_cast<Function>(reinterpret_cast<void*>(::GetProcAddress(module, name))) : nullptr;
}

// A module's range as the system-module test keeps it.
struct ModuleRange {
    HMODULE module = nullptr;
    uintptr_t base = 0;
    uintptr_t size = 0;
    bool known = false;
    // Strict on both ends: with base 0x1000 and size 0x100, addresses 0x1001 through 0x10FF count,
    // while 0x1000 itself and 0x1100 do not.
    bool Contains(uintptr_t address) const { return known && address > base && address < base + size; }
};

// Reads the range of the loaded module of that name; unknown when it is not
// loaded or cannot be read (tried again next time).
void ReadModuleRange(const wchar_t* name, ModuleRange* range)
{
    // Cleared first, so any early return leaves the range unknown and the next call tries again.
    range->known = false;
    range->module = ::GetModuleHandleW(name);
    if (!range->module)
        return;
    CSKSkinManagerModuleList list(::GetCurrentProcessId());
    MODULEINFO info{};
    if (!list.GetModuleInformation(range->module, &info))
        return;
    range->base = reinterpret_cast<uintptr_t>(info.lpBaseOfDll);
    range->size = info.SizeOfImage;
    range->known = true;
}

}  // namespace

BOOL SKModuleEnumerationAvailable()
{
    return Facility().available;
}

CSKSkinManagerModuleList::CSKSkinManagerModuleList(DWORD processId)
{
    // PSAPI is used whenever it loaded; ToolHelp is chosen only when PSAPI did not load and kernel
    // exports the snapshot function.
    if (Facility().psapi)
        m_enumerator = std::make_unique<CPsapiModuleEnumerator>(processId, Facility().psapi);
    else if (Facility().available)
        m_enumerator = std::make_unique<CToolHelpModuleEnumerator>(processId);
}

HMODULE CSKSkinManagerModuleList::GetFirstModule()
{
    return m_enumerator ? m_enumerator->GetFirstModule() : nullptr;
}

HMODULE CSKSkinManagerModuleList::GetNextModule()
{
    return m_enumerator ? m_enumerator->GetNextModule() : nullptr;
}

BOOL CSKSkinManagerModuleList::GetModuleInformation(HMODULE module, MODULEINFO* info)
{
    return module && m_enumerator ? m_enumerator->GetModuleInformation(module, info) : FALSE;
}

CSKSkinManagerModuleList::CPsapiModuleEnumerator::CPsapiModuleEnumerator(DWORD processId, HMODULE psapi)
    : CModuleEnumerator(processId), m_psapi(psapi)
{
    m_pfnEnumProcessModules = BindExport<ENUMPROCESSMODULES>(psapi, "EnumProcessModules");
    m_pfnGetModuleInformation = BindExport<GETMODULEINFORMATION>(psapi, "GetModuleInformation");
}

HMODULE CSKSkinManagerModuleList::CPsapiModuleEnumerator::GetFirstModule()
{
    // Each new pass drops the previous list, so a failed pass leaves GetNextModule returning null.
    m_modules.reset();
    m_count = 0;
    m_index = 0;
    if (!m_pfnEnumProcessModules)
        return nullptr;
    HANDLE process = ::OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, m_processId);
    if (!process)
        return nullptr;
    HMODULE first = nullptr;
    DWORD needed = 0;
    // The first call asks for a single handle only to learn how many bytes the whole list needs.
    if (m_pfnEnumProcessModules(process, &first, sizeof(first), &needed) && needed != 0) {
        DWORD count = needed / sizeof(HMODULE);
        std::unique_ptr<HMODULE[]> modules(new HMODULE[count]());
        DWORD filled = 0;
        if (count && m_pfnEnumProcessModules(process, modules.get(), count * sizeof(HMODULE), &filled)) {
            // The list may have changed between the two calls: keep what both saw.
            m_count = std::min(count, DWORD(filled / sizeof(HMODULE)));
            m_modules = std::move(modules);
        }
    }
    ::CloseHandle(process);
    // An empty or failed list gives null; m_index stays 0, so GetNextModule continues from the
    // second entry.
    return m_modules && m_count ? m_modules[0] : nullptr;
}

HMODULE CSKSkinManagerModuleList::CPsapiModuleEnumerator::GetNextModule()
{
    if (!m_modules)
        return nullptr;
    // The index stops at the count, so calls past the end keep returning null.
    if (m_index < m_count)
        ++m_index;
    return m_index < m_count ? m_modules[m_index] : nullptr;
}

BOOL CSKSkinManagerModuleList::CPsapiModuleEnumerator::GetModuleInformation(HMODULE module, MODULEINFO* info)
{
    if (!m_pfnGetModuleInformation)
        return FALSE;
    HANDLE process = ::OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, m_processId);
    if (!process)
        return FALSE;
    // The process is opened per call and closed right after, so the enumerator holds no process
    // handle between calls.
    BOOL found = m_pfnGetModuleInformation(process, module, info, sizeof(MODULEINFO));
    ::CloseHandle(process);
    return found;
}

CSKSkinManagerModuleList::CToolHelpModuleEnumerator::CToolHelpModuleEnumerator(DWORD processId)
    : CModuleEnumerator(processId), m_snapshot(INVALID_HANDLE_VALUE)
{
    HMODULE kernel = ::GetModuleHandleW(L"KERNEL32");
    m_pfnCreateToolhelp32Snapshot = BindExport<CREATETOOLHELP32SNAPSHOT>(kernel, "CreateToolhelp32Snapshot");
    m_pfnModule32NextW = BindExport<MODULE32NEXTW>(kernel, "Module32NextW");
    m_pfnModule32FirstW = BindExport<MODULE32FIRSTW>(kernel, "Module32FirstW");
    m_entry.dwSize = sizeof(MODULEENTRY32W);
}

CSKSkinManagerModuleList::CToolHelpModuleEnumerator::~CToolHelpModuleEnumerator()
{
    if (m_snapshot != INVALID_HANDLE_VALUE)
        ::CloseHandle(m_snapshot);
}

HMODULE CSKSkinManagerModuleList::CToolHelpModuleEnumerator::GetFirstModule()
{
    if (!m_pfnCreateToolhelp32Snapshot || !m_pfnModule32FirstW || !m_pfnModule32NextW)
        return nullptr;
    // A repeated first call closes the earlier snapshot and starts over on a fresh one.
    if (m_snapshot != INVALID_HANDLE_VALUE)
        ::CloseHandle(m_snapshot);
    m_snapshot = m_pfnCreateToolhelp32Snapshot(TH32CS_SNAPMODULE, m_processId);
    if (m_snapshot == INVALID_HANDLE_VALUE)
        return nullptr;
    m_entry.dwSize = sizeof(MODULEENTRY32W);
    return m_pfnModule32FirstW(m_snapshot, &m_entry) ? m_entry.hModule : nullptr;
}

HMODULE CSKSkinManagerModuleList::CToolHelpModuleEnumerator::GetNextModule()
{
    if (m_snapshot == INVALID_HANDLE_VALUE || !m_pfnModule32NextW)
        return nullptr;
    return m_pfnModule32NextW(m_snapshot, &m_entry) ? m_entry.hModule : nullptr;
}

BOOL CSKSkinManagerModuleList::CToolHelpModuleEnumerator::GetModuleInformation(HMODULE module, MODULEINFO* info)
{
    if (!m_pfnCreateToolhelp32Snapshot || !m_pfnModule32FirstW || !m_pfnModule32NextW)
        return FALSE;
    // A snapshot of its own is taken, so the walk that GetFirstModule and GetNextModule share
    // keeps its position.
    HANDLE snapshot = m_pfnCreateToolhelp32Snapshot(TH32CS_SNAPMODULE, m_processId);
    if (snapshot == INVALID_HANDLE_VALUE)
        return FALSE;
    MODULEENTRY32W entry{};
    entry.dwSize = sizeof(entry);
    BOOL found = FALSE;
    for (BOOL more = m_pfnModule32FirstW(snapshot, &entry); more && !found;
         more = m_pfnModule32NextW(snapshot, &entry)) {
        if (entry.hModule == module) {
            info->lpBaseOfDll = entry.modBaseAddr;
            info->SizeOfImage = entry.modBaseSize;
            // ToolHelp entries carry no entry point, so that field is set to null.
            info->EntryPoint = nullptr;
            found = TRUE;
        }
    }
    ::CloseHandle(snapshot);
    return found;
}

BOOL SKIsSystemProcedure(const void* address)
{
    // Filled on first need on the thread that starts skinning.
    static ModuleRange user32;
    static ModuleRange comctl32;
    const auto where = reinterpret_cast<uintptr_t>(address);
    // USER32's range is read once and then kept; it is read again only while it is still unknown.
    if (!user32.known)
        ReadModuleRange(L"USER32.DLL", &user32);
    if (user32.Contains(where))
        return TRUE;
    // Another COMCTL32 may have been loaded since its range was read.
    if (!comctl32.known || ::GetModuleHandleW(L"COMCTL32.DLL") != comctl32.module)
        ReadModuleRange(L"COMCTL32.DLL", &comctl32);
    if (comctl32.Contains(where))
        return TRUE;
    // NTDLL's procedures count on the NT family from 5.1 (a module not loaded here).
    static ModuleRange ntdll;
    // NTDLL is checked only on NT-platform systems that SKIsWindowsXPOrLater accepts; elsewhere an
    // address outside USER32 and COMCTL32 gives FALSE.
    if (SKIsWindowsXPOrLater() && SKSystemVersion().dwPlatformId == VER_PLATFORM_WIN32_NT) {
        if (!ntdll.known)
            ReadModuleRange(L"NTDLL.DLL", &ntdll);
        return ntdll.Contains(where);
    }
    return FALSE;
}
