/*
 * Rewrites entries in the import tables of the process's loaded modules so that calls to a fixed
 * set of system functions reach the toolkit's replacements, and puts them back. The hook keeps one
 * function record per slot. InstallFunction fills a slot from the name table below: it finds the
 * system entry point, stores it for the replacements, then has the record redirect every
 * non-excluded module and finally the program through RewriteModuleImports. RemoveAll restores and
 * empties each slot, and RewriteNewModule brings a module loaded later in line with the filled
 * slots. m_tableLock guards the slot table and exclusion list, m_rewriteLock serializes writes
 * into import tables, and the last error is saved and restored around each walk.
 */
#include "app/skin/core/SKSkinManagerApiHook.h"

#include "app/skin/core/SKModuleList.h"
#include "app/skin/core/SKSkinManager.h"
#include "app/skin/draw/SKSystemVersion.h"
#include "win/imagehlp.h"
#include "win/module.h"
#include "win/process.h"
#include "win/virtualmem.h"

namespace {

struct SkinApiSlotName {
    const char* module;
    const char* function;
};

// The module and function of each slot, as the import tables name them.
constexpr SkinApiSlotName kSkinApiSlotNames[kSKApiSlotCount] = {
    {"KERNEL32.DLL", "LoadLibraryA"},    {"KERNEL32.DLL", "LoadLibraryW"},
    {"KERNEL32.DLL", "LoadLibraryExA"},  {"KERNEL32.DLL", "LoadLibraryExW"},
    {"KERNEL32.DLL", "GetProcAddress"},  {"KERNEL32.DLL", "GetModuleHandleA"},
    {"USER32.DLL", "RegisterClassA"},    {"USER32.DLL", "RegisterClassW"},
    {"USER32.DLL", "GetSysColor"},       {"USER32.DLL", "GetSysColorBrush"},
    {"USER32.DLL", "DrawEdge"},          {"USER32.DLL", "DrawFrameControl"},
    {"USER32.DLL", "SetScrollInfo"},     {"USER32.DLL", "SetScrollPos"},
    {"USER32.DLL", "GetScrollInfo"},     {"USER32.DLL", "EnableScrollBar"},
    {"UXTHEME.DLL", "OpenThemeData"},    {"UXTHEME.DLL", "DrawThemeBackground"},
    {"UXTHEME.DLL", "CloseThemeData"},   {"UXTHEME.DLL", "GetThemeColor"},
    {"UXTHEME.DLL", "GetThemeInt"},      {"UXTHEME.DLL", "IsAppThemed"},
    {"UXTHEME.DLL", "IsThemeActive"},    {"UXTHEME.DLL", "GetCurrentThemeName"},
    {"UXTHEME.DLL", "GetThemeSysBool"},  {"UXTHEME.DLL", "GetThemeSysColor"},
    {"UXTHEME.DLL", "GetThemePartSize"}, {"USER32.DLL", "SystemParametersInfoW"},
    {"USER32.DLL", "DefWindowProcA"},    {"USER32.DLL", "DefWindowProcW"},
    {"USER32.DLL", "DefMDIChildProcA"},  {"USER32.DLL", "DefMDIChildProcW"},
    {"USER32.DLL", "DefFrameProcA"},     {"USER32.DLL", "DefFrameProcW"},
    {"USER32.DLL", "DefDlgProcA"},       {"USER32.DLL", "DefDlgProcW"},
    {"USER32.DLL", "CallWindowProcA"},   {"USER32.DLL", "CallWindowProcW"},
    {"KERNEL32.DLL", "CreateThread"},    {"USER32.DLL", "FillRect"},
    {"GDI32.DLL", "DeleteObject"},       {"USER32.DLL", "AdjustWindowRectEx"},
    {"USER32.DLL", "GetSystemMetrics"},  {"USER32.DLL", "TrackPopupMenu"},
    {"USER32.DLL", "TrackPopupMenuEx"},  {"USER32.DLL", "DrawMenuBar"},
};

// ASCII letters compared without case; nothing else is folded.
bool SkinApiSameName(const char* a, const char* b)
{
    if (!a || !b)
        return false;
    // The loop stops only when both strings end at the same point: if one ends first its
    // terminator differs from the other's letter. So "kernel32.dll" matches "KERNEL32.DLL", but
    // "USER32" does not match "USER32.DLL". Either pointer null gives false, even when both are.
    for (;; ++a, ++b) {
        char x = *a;
        char y = *b;
        if (x >= 'a' && x <= 'z')
            x = char(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z')
            y = char(y - 'a' + 'A');
        if (x != y)
            return false;
        if (!x)
            return true;
    }
}

void SkinApiCopyName(char* target, size_t size, const char* source)
{
    size_t i = 0;
    // Copies at most size - 1 characters and always writes a terminator, so size must be at least
    // 1. With size 20 and a 25-character source, 19 characters are kept and index 19 holds the
    // terminator. A null source gives an empty string.
    for (; source && source[i] && i + 1 < size; ++i)
        target[i] = source[i];
    target[i] = 0;
}

void SkinApiInstallSlot(CSKSkinManagerApiHook* hook, int slot)
{
    // A slot whose replacement no folder has registered gets null here, so InstallFunction returns
    // FALSE and the slot stays empty.
    hook->InstallFunction(slot, kSkinApiSlotNames[slot].module, kSkinApiSlotNames[slot].function,
                          SKSkinApiReplacement(slot));
}

}  // namespace

CSKSkinManagerApiFunction::CSKSkinManagerApiFunction(CSKSkinManagerApiHook* hook, LPCSTR moduleName,
                                                     LPCSTR functionName, void* unpatched, void* replacement)
    : m_hook(hook), m_unpatched(unpatched), m_replacement(replacement)
{
    SkinApiCopyName(m_moduleName, sizeof(m_moduleName), moduleName);
    SkinApiCopyName(m_functionName, sizeof(m_functionName), functionName);
}

CSKSkinManagerApiFunction::~CSKSkinManagerApiFunction()
{
    Restore();
}

BOOL CSKSkinManagerApiFunction::Redirect()
{
    // Overwrites any earlier state, so a failed redirect leaves m_redirected FALSE and the
    // destructor's Restore does nothing.
    m_redirected = m_hook->RewriteAllModules(m_moduleName, m_unpatched, m_replacement);
    return m_redirected;
}

void CSKSkinManagerApiFunction::Restore()
{
    // Restore runs again from the destructor, so this guard keeps a second call from rewriting
    // anything.
    if (!m_redirected)
        return;
    // Swaps the two values so that only entries still pointing at the replacement are put back.
    m_hook->RewriteAllModules(m_moduleName, m_replacement, m_unpatched);
    m_redirected = FALSE;
}

CSKSkinManagerApiHook* SKSkinApiHook()
{
    // Built on the first call and destroyed at process exit, when its destructor runs RemoveAll.
    static CSKSkinManagerApiHook hook;
    return &hook;
}

void SKSkinExcludeModule(LPCWSTR moduleName)
{
    // Null or empty names are ignored; flag 0 excludes the module on every platform.
    if (moduleName && *moduleName)
        SKSkinApiHook()->AddExcludedModule(moduleName, 0);
}

CSKSkinManagerApiHook::CSKSkinManagerApiHook()
{
    // The layer's kernel, user and gdi have no import tables; the common
    // controls have, and are rewritten (excluded on the old platform only).
    AddExcludedModule(L"SHLWAPI.DLL", 1);
    AddExcludedModule(L"COMCTL32.DLL", 1);
    AddExcludedModule(L"KERNEL32.DLL", 0);
    AddExcludedModule(L"USER32.DLL", 0);
    AddExcludedModule(L"GDI32.DLL", 0);
    AddExcludedModule(L"WININET.DLL", 0);
    AddExcludedModule(L"MSCTF.DLL", 0);
    // Read once here, this decides for the object's lifetime whether entries marked
    // oldPlatformOnly count as excluded.
    m_oldPlatform = SKIsWindows9x();
}

CSKSkinManagerApiHook::~CSKSkinManagerApiHook()
{
    RemoveAll();
}

void CSKSkinManagerApiHook::AddExcludedModule(LPCWSTR name, DWORD oldPlatformOnly)
{
    EXCLUDEDMODULE excluded;
    excluded.name = name;
    excluded.oldPlatformOnly = oldPlatformOnly;
    CSKSkinLockScope scope(m_tableLock);
    m_excluded.Add(excluded);
}

void CSKSkinManagerApiHook::FillExcludedHandles()
{
    CSKSkinLockScope scope(m_tableLock);
    // Saved because GetModuleHandleW fails for a module that is not loaded yet, and that failure
    // must not change the last error seen by the code that called a replaced function.
    const DWORD error = GetLastError();
    for (INT_PTR i = 0; i < m_excluded.GetSize(); ++i) {
        // Only entries without a handle are looked up, so a module excluded by name but loaded
        // later is picked up on a later call.
        if (!m_excluded[i].module)
            m_excluded[i].module = GetModuleHandleW(m_excluded[i].name);
    }
    SetLastError(error);
}

BOOL CSKSkinManagerApiHook::IsModuleExcluded(HMODULE module)
{
    if (!module)
        return FALSE;
    CSKSkinLockScope scope(m_tableLock);
    for (INT_PTR i = 0; i < m_excluded.GetSize(); ++i) {
        // Flag 1 counts only on the old platform, so COMCTL32.DLL is rewritten elsewhere but
        // skipped there.
        if (m_excluded[i].module == module && (m_excluded[i].oldPlatformOnly == 0 || m_oldPlatform))
            return TRUE;
    }
    return FALSE;
}

CSKSkinManagerApiFunction* CSKSkinManagerApiHook::FindFunction(LPCSTR moduleName, LPCSTR functionName)
{
    CSKSkinLockScope scope(m_tableLock);
    // A linear scan over all 46 slots; empty slots are skipped. The first slot whose module and
    // function names both match wins.
    for (CSKSkinManagerApiFunction* function : m_functions) {
        if (function && SkinApiSameName(function->GetModuleName(), moduleName) &&
            SkinApiSameName(function->GetFunctionName(), functionName))
            return function;
    }
    return nullptr;
}

void* CSKSkinManagerApiHook::FindReplacement(LPCSTR moduleName, LPCSTR functionName)
{
    CSKSkinLockScope scope(m_tableLock);
    // The pointer is read while the lock is held, so a concurrent RemoveAll cannot delete the
    // record between the lookup and the read.
    CSKSkinManagerApiFunction* function = FindFunction(moduleName, functionName);
    return function ? function->GetReplacement() : nullptr;
}

CSKSkinManagerApiFunction* CSKSkinManagerApiHook::GetFunction(int slot)
{
    if (slot < 0 || slot >= kSKApiSlotCount)
        return nullptr;
    CSKSkinLockScope scope(m_tableLock);
    return m_functions[slot];
}

void* CSKSkinManagerApiHook::GetUnpatched(int slot)
{
    if (slot < 0 || slot >= kSKApiSlotCount)
        return nullptr;
    CSKSkinLockScope scope(m_tableLock);
    return m_functions[slot] ? m_functions[slot]->GetUnpatched() : nullptr;
}

void* CSKSkinManagerApiHook::GetSystemEntry(int slot)
{
    if (slot < 0 || slot >= kSKApiSlotCount)
        return nullptr;
    // Reads without the table lock. The acquire pairs with the release store in InstallFunction,
    // so a replacement sees a complete pointer. RemoveAll never clears this array.
    return m_systemEntries[slot].load(std::memory_order_acquire);
}

BOOL CSKSkinManagerApiHook::InstallFunction(int slot, LPCSTR moduleName, LPCSTR functionName, void* replacement)
{
    if (slot < 0 || slot >= kSKApiSlotCount || !moduleName || !functionName || !replacement)
        return FALSE;
    try {
        // The same two names already installed in any slot make this fail, so one system function
        // is never redirected twice.
        if (FindFunction(moduleName, functionName))
            return FALSE;
        void* unpatched = nullptr;
        // Theme-library slots keep a null system entry. Redirect then rewrites nothing, because
        // RewriteAllModules rejects null values, but the record still lets FindReplacement hand
        // out the replacement.
        if (!SkinApiSameName(moduleName, "UXTHEME.DLL")) {
            const CString wideName(moduleName);
            HMODULE module = GetModuleHandleW(wideName);
            if (!module)
                module = LoadLibraryA(moduleName);
            if (!module)
                return FALSE;
            auto getProcAddress =
                reinterpret_cast<FARPROC(WINAPI*)(HMODULE, LPCSTR)>(GetUnpatched(kSKApiGetProcAddress));
            FARPROC address =
                getProcAddress ? getProcAddress(module, functionName) : ::GetProcAddress(module, functionName);
            unpatched = reinterpret_cast<void*>(address);
            if (!unpatched)
                return FALSE;
            m_systemEntries[slot].store(unpatched, std::memory_order_release);
        }
        auto* function = new CSKSkinManagerApiFunction(this, moduleName, functionName, unpatched, replacement);
        {
            CSKSkinLockScope scope(m_tableLock);
            // A different function held in this slot is deleted, and its destructor restores its
            // own redirection first.
            delete m_functions[slot];
            m_functions[slot] = function;
        }
        // The result is not checked: a slot is counted installed even when no module imports the
        // function yet; RewriteNewModule can redirect it later.
        function->Redirect();
        return TRUE;
    } catch (CException* exception) {
        exception->Delete();
        return FALSE;
    } catch (...) {
        return FALSE;
    }
}

void CSKSkinManagerApiHook::InstallAll()
{
    CSKSkinManager* manager = SKPeekSkinManager();
    InstallAll(manager ? manager->GetApplyFlags() : SK_APPLY_ALL);
}

void CSKSkinManagerApiHook::InstallAll(DWORD applyFlags)
{
    // A second call does nothing until RemoveAll, so changed apply flags take effect only after a
    // remove and reinstall.
    if (m_installed)
        return;
    FillExcludedHandles();
    // The loaders, GetProcAddress, CreateThread and RegisterClass are always redirected, whatever
    // the flags. The listed order puts GetProcAddress in place before every slot above 4.
    static constexpr int kAlways[] = {kSKApiLoadLibraryA,   kSKApiLoadLibraryW,   kSKApiLoadLibraryExA,
                                      kSKApiLoadLibraryExW, kSKApiGetProcAddress, kSKApiGetModuleHandleA,
                                      kSKApiCreateThread,   kSKApiRegisterClassA, kSKApiRegisterClassW};
    static constexpr int kColors[] = {kSKApiGetSysColor,
                                      kSKApiGetSysColorBrush,
                                      kSKApiDrawEdge,
                                      kSKApiFillRect,
                                      kSKApiDeleteObject,
                                      kSKApiOpenThemeData,
                                      kSKApiDrawThemeBackground,
                                      kSKApiCloseThemeData,
                                      kSKApiGetThemeColor,
                                      kSKApiGetThemeInt,
                                      kSKApiIsAppThemed,
                                      kSKApiIsThemeActive,
                                      kSKApiGetCurrentThemeName,
                                      kSKApiGetThemeSysBool,
                                      kSKApiGetThemeSysColor,
                                      kSKApiGetThemePartSize,
                                      kSKApiDrawFrameControl};
    static constexpr int kFrame[] = {kSKApiSetScrollInfo, kSKApiSetScrollPos, kSKApiGetScrollInfo,
                                     kSKApiEnableScrollBar, kSKApiDrawMenuBar};
    static constexpr int kMetrics[] = {kSKApiSystemParametersInfoW, kSKApiAdjustWindowRectEx, kSKApiGetSystemMetrics};
    static constexpr int kMenus[] = {kSKApiTrackPopupMenu, kSKApiTrackPopupMenuEx};
    static constexpr int kDefaults[] = {kSKApiDefWindowProcA,   kSKApiDefWindowProcW,   kSKApiDefFrameProcA,
                                        kSKApiDefFrameProcW,    kSKApiDefDlgProcA,      kSKApiDefDlgProcW,
                                        kSKApiDefMDIChildProcA, kSKApiDefMDIChildProcW, kSKApiCallWindowProcA,
                                        kSKApiCallWindowProcW};
    for (int slot : kAlways)
        SkinApiInstallSlot(this, slot);
    // For example, flags that hold SK_APPLY_COLORS but not SK_APPLY_MENUS redirect GetSysColor and
    // the theme queries, while TrackPopupMenu keeps the system's entry.
    if (applyFlags & SK_APPLY_COLORS) {
        for (int slot : kColors)
            SkinApiInstallSlot(this, slot);
    }
    if (applyFlags & SK_APPLY_FRAME) {
        for (int slot : kFrame)
            SkinApiInstallSlot(this, slot);
    }
    if (applyFlags & SK_APPLY_METRICS) {
        for (int slot : kMetrics)
            SkinApiInstallSlot(this, slot);
    }
    if (applyFlags & SK_APPLY_MENUS) {
        for (int slot : kMenus)
            SkinApiInstallSlot(this, slot);
    }
    for (int slot : kDefaults)
        SkinApiInstallSlot(this, slot);
    // Set even when some slots failed to install, so RemoveAll still walks every slot.
    m_installed = TRUE;
}

void CSKSkinManagerApiHook::RemoveAll()
{
    if (!m_installed)
        return;
    for (int slot = 0; slot < kSKApiSlotCount; ++slot) {
        CSKSkinManagerApiFunction* function = GetFunction(slot);
        if (!function)
            continue;
        // The imports go back while the slot still answers its system
        // entry point; then the slot empties.
        function->Restore();
        {
            CSKSkinLockScope scope(m_tableLock);
            m_functions[slot] = nullptr;
        }
        // Deleted only after the slot is empty, so GetFunction and FindReplacement can no longer
        // return it. Its destructor's Restore does nothing, because m_redirected is already FALSE.
        delete function;
    }
    m_installed = FALSE;
}

void CSKSkinManagerApiHook::RewriteNewModule(HMODULE module, DWORD loadFlags)
{
    // Refreshed first because the new module may itself be an excluded one loaded just now.
    FillExcludedHandles();
    if (!module || IsModuleExcluded(module) || (loadFlags & LOAD_LIBRARY_AS_DATAFILE))
        return;
    const DWORD error = GetLastError();
    for (int slot = 0; slot < kSKApiSlotCount; ++slot) {
        CSKSkinLockScope scope(m_tableLock);
        CSKSkinManagerApiFunction* function = m_functions[slot];
        // Slots with no system entry, the theme-library ones, are skipped. A successful rewrite
        // marks the record redirected, so a later Restore also undoes it when the first Redirect
        // found nothing.
        if (function && function->GetUnpatched() &&
            RewriteModuleImports(function->GetModuleName(), function->GetUnpatched(), function->GetReplacement(),
                                 module))
            function->SetRedirected(TRUE);
    }
    SetLastError(error);
}

BOOL CSKSkinManagerApiHook::RewriteAllModules(LPCSTR moduleName, void* oldValue, void* newValue)
{
    // Rejects the theme-library slots, whose system entry is null, on both redirect and restore.
    if (!oldValue || !newValue)
        return FALSE;
    const DWORD error = GetLastError();
    CArray<HMODULE, HMODULE> modules;
    GetRewriteOrder(modules);
    BOOL any = FALSE;
    for (INT_PTR i = 0; i < modules.GetSize(); ++i) {
        if (RewriteModuleImports(moduleName, oldValue, newValue, modules[i]))
            any = TRUE;
    }
    SetLastError(error);
    return any;
}

void CSKSkinManagerApiHook::GetRewriteOrder(CArray<HMODULE, HMODULE>& modules)
{
    modules.RemoveAll();
    FillExcludedHandles();
    const DWORD error = GetLastError();
    // The program is the current instance handle from the framework's module state, with the
    // executable's handle as the fallback.
    HMODULE program = AfxGetModuleState()->m_hCurrentInstanceHandle;
    if (!program)
        program = GetModuleHandleW(nullptr);
    CSKSkinManagerModuleList list(GetCurrentProcessId());
    for (HMODULE module = list.GetFirstModule(); module; module = list.GetNextModule()) {
        // The program is left out here so that it is added exactly once, at the end.
        if (module != program && !IsModuleExcluded(module))
            modules.Add(module);
    }
    // Added without the exclusion check, so the program is always rewritten, and always last.
    modules.Add(program);
    SetLastError(error);
}

BOOL CSKSkinManagerApiHook::RewriteModuleImports(LPCSTR moduleName, void* oldValue, void* newValue, HMODULE module)
{
    if (!module || !moduleName)
        return FALSE;
    // Held across the whole search and write, so two threads never change page protection on the
    // same import table at once.
    CSKSkinLockScope scope(m_rewriteLock);
    try {
        ULONG size = 0;
        // TRUE asks for the directory of the module as it is mapped, so the offsets below are
        // added to the module's base address.
        auto* descriptor = static_cast<IMAGE_IMPORT_DESCRIPTOR*>(
            ImageDirectoryEntryToData(module, TRUE, IMAGE_DIRECTORY_ENTRY_IMPORT, &size));
        if (!descriptor)
            return FALSE;
        auto* base = reinterpret_cast<BYTE*>(module);
        // The descriptor list ends with an entry whose Name is zero.
        for (; descriptor->Name; ++descriptor) {
            if (!SkinApiSameName(reinterpret_cast<const char*>(base + descriptor->Name), moduleName))
                continue;
            for (auto* entry = reinterpret_cast<IMAGE_THUNK_DATA*>(base + descriptor->FirstThunk); entry->u1.Function;
                 ++entry) {
                // Only entries that still hold oldValue change. This lets Restore skip entries
                // that something else rewrote.
                if (entry->u1.Function != reinterpret_cast<ULONGLONG>(oldValue))
                    continue;
                MEMORY_BASIC_INFORMATION memory{};
                if (!VirtualQuery(entry, &memory, sizeof(memory)))
                    return FALSE;
                DWORD protection = 0;
                if (!VirtualProtect(memory.BaseAddress, memory.RegionSize, PAGE_READWRITE, &protection))
                    return FALSE;
                entry->u1.Function = reinterpret_cast<ULONGLONG>(newValue);
                VirtualProtect(memory.BaseAddress, memory.RegionSize, protection, &protection);
                // Returns at the first match, so a second import of the same function from another
                // descriptor of that module stays as it was.
                return TRUE;
            }
        }
    } catch (CException* exception) {
        // Any failure while walking the table reports FALSE, as if nothing matched.
        exception->Delete();
    } catch (...) {
    }
    return FALSE;
}

// The manager's patching seams.
void CSKSkinManager::PatchImports()
{
    // Uses the manager's own flags, so the hook installs with this manager's settings rather than
    // looking up the process's instance.
    SKSkinApiHook()->InstallAll(m_applyFlags);
}

void CSKSkinManager::RemovePatchedImports()
{
    SKSkinApiHook()->RemoveAll();
}
