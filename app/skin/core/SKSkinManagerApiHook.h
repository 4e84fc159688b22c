// The redirection of system functions: a fixed table of 46 functions of
// kernel, user, gdi and the theme library whose entries in the import
// tables of the process's modules are rewritten to the toolkit's
// replacements while a skin is in force, so that system colours, brushes,
// metrics, default procedures and theme queries answer with the skin. The
// theme library's functions are never written into import tables; the
// replaced GetProcAddress hands them out.
#pragma once

#include <atomic>

#include "app/skin/draw/SKSkinLock.h"
#include "win/classlib/classlib.h"

class CSKSkinManagerApiHook;
class CSKWinThemeWrapper;

// The slots of the table.
enum SKApiSlot {
    kSKApiLoadLibraryA = 0,
    kSKApiLoadLibraryW = 1,
    kSKApiLoadLibraryExA = 2,
    kSKApiLoadLibraryExW = 3,
    kSKApiGetProcAddress = 4,
    kSKApiGetModuleHandleA = 5,
    kSKApiRegisterClassA = 6,
    kSKApiRegisterClassW = 7,
    kSKApiGetSysColor = 8,
    kSKApiGetSysColorBrush = 9,
    kSKApiDrawEdge = 10,
    kSKApiDrawFrameControl = 11,
    kSKApiSetScrollInfo = 12,
    kSKApiSetScrollPos = 13,
    kSKApiGetScrollInfo = 14,
    kSKApiEnableScrollBar = 15,
    kSKApiOpenThemeData = 16,
    kSKApiDrawThemeBackground = 17,
    kSKApiCloseThemeData = 18,
    kSKApiGetThemeColor = 19,
    kSKApiGetThemeInt = 20,
    kSKApiIsAppThemed = 21,
    kSKApiIsThemeActive = 22,
    kSKApiGetCurrentThemeName = 23,
    kSKApiGetThemeSysBool = 24,
    kSKApiGetThemeSysColor = 25,
    kSKApiGetThemePartSize = 26,
    kSKApiSystemParametersInfoW = 27,
    kSKApiDefWindowProcA = 28,
    kSKApiDefWindowProcW = 29,
    kSKApiDefMDIChildProcA = 30,
    kSKApiDefMDIChildProcW = 31,
    kSKApiDefFrameProcA = 32,
    kSKApiDefFrameProcW = 33,
    kSKApiDefDlgProcA = 34,
    kSKApiDefDlgProcW = 35,
    kSKApiCallWindowProcA = 36,
    kSKApiCallWindowProcW = 37,
    kSKApiCreateThread = 38,
    kSKApiFillRect = 39,
    kSKApiDeleteObject = 40,
    kSKApiAdjustWindowRectEx = 41,
    kSKApiGetSystemMetrics = 42,
    kSKApiTrackPopupMenu = 43,
    kSKApiTrackPopupMenuEx = 44,
    kSKApiDrawMenuBar = 45,
    kSKApiSlotCount = 46,
};

// One redirected function: its names, the system's entry point and the
// replacement, and whether some import table points at the replacement.
class CSKSkinManagerApiFunction {
public:
    // The names are cut to 19 and 29 characters.
    CSKSkinManagerApiFunction(CSKSkinManagerApiHook* hook, LPCSTR moduleName, LPCSTR functionName, void* unpatched,
                              void* replacement);
    // Takes the redirection out first.
    virtual ~CSKSkinManagerApiFunction();
    CSKSkinManagerApiFunction(const CSKSkinManagerApiFunction&) = delete;
    CSKSkinManagerApiFunction& operator=(const CSKSkinManagerApiFunction&) = delete;

    // Every loaded module's entry: system function → replacement. TRUE
    // when at least one was rewritten.
    BOOL Redirect();
    // Every module back to the system function, when redirected.
    void Restore();

    BOOL IsRedirected() const { return m_redirected; }
    void SetRedirected(BOOL redirected) { m_redirected = redirected; }
    LPCSTR GetModuleName() const { return m_moduleName; }
    LPCSTR GetFunctionName() const { return m_functionName; }
    void* GetUnpatched() const { return m_unpatched; }
    void* GetReplacement() const { return m_replacement; }

private:
    CSKSkinManagerApiHook* m_hook;
    BOOL m_redirected = FALSE;
    char m_moduleName[20] = {};
    char m_functionName[30] = {};
    void* m_unpatched;
    void* m_replacement;
};

class CSKSkinManagerApiHook {
public:
    struct EXCLUDEDMODULE {
        HMODULE module = nullptr;  // GetModuleHandleW (name), filled while null
        CString name;
        DWORD oldPlatformOnly = 0;  // 1: excluded on the old platform only
    };

    CSKSkinManagerApiHook();
    // Removes every redirection.
    virtual ~CSKSkinManagerApiHook();
    CSKSkinManagerApiHook(const CSKSkinManagerApiHook&) = delete;
    CSKSkinManagerApiHook& operator=(const CSKSkinManagerApiHook&) = delete;

    // Installs the slots under the apply flags (the manager's, when it
    // exists, for the first form), in the installation order; nothing
    // while installed.
    void InstallAll();
    void InstallAll(DWORD applyFlags);
    // Undoes every redirection and empties every slot.
    void RemoveAll();
    BOOL IsInstalled() const { return m_installed; }

    void AddExcludedModule(LPCWSTR name, DWORD oldPlatformOnly);
    BOOL IsModuleExcluded(HMODULE module);
    // The function of these two names (ASCII letters without case), or null.
    CSKSkinManagerApiFunction* FindFunction(LPCSTR moduleName, LPCSTR functionName);
    // The replacement of that function, or null: read under the table's
    // lock, for callers on any thread.
    void* FindReplacement(LPCSTR moduleName, LPCSTR functionName);
    // The function of a slot; null for an empty slot or one above 45.
    CSKSkinManagerApiFunction* GetFunction(int slot);
    // The system entry point of a slot's function, null for an empty slot.
    void* GetUnpatched(int slot);
    // What a replacement calls: the slot's system entry point, or the one
    // it had when it was last filled (a caller may hold a replacement's
    // address after the slot went); null when the slot never had one.
    void* GetSystemEntry(int slot);
    // Fills a slot and redirects it. FALSE when nothing was installed.
    BOOL InstallFunction(int slot, LPCSTR moduleName, LPCSTR functionName, void* replacement);
    // Rewrites one newly loaded module for every filled slot (not with
    // LOAD_LIBRARY_AS_DATAFILE in loadFlags, not an excluded module).
    void RewriteNewModule(HMODULE module, DWORD loadFlags);

    // Every loaded module, the program last: oldValue → newValue in the
    // imports from moduleName. TRUE when one was rewritten.
    BOOL RewriteAllModules(LPCSTR moduleName, void* oldValue, void* newValue);
    // The modules RewriteAllModules rewrites, in its order: the loaded
    // modules that are not excluded, then the program (never excluded).
    void GetRewriteOrder(CArray<HMODULE, HMODULE>& modules);
    // One module's import table, its first matching entry only.
    BOOL RewriteModuleImports(LPCSTR moduleName, void* oldValue, void* newValue, HMODULE module);

private:
    void FillExcludedHandles();

    CSKSkinManagerApiFunction* m_functions[kSKApiSlotCount] = {};
    BOOL m_installed = FALSE;
    CArray<EXCLUDEDMODULE, EXCLUDEDMODULE&> m_excluded;
    CSKSkinLock m_rewriteLock;
    // Guards m_functions against readers on other threads.
    CSKSkinLock m_tableLock;
    std::atomic<void*> m_systemEntries[kSKApiSlotCount] = {};
    BOOL m_oldPlatform = FALSE;
};

// The process's hook object, made on first use.
CSKSkinManagerApiHook* SKSkinApiHook();
// Excludes a module from rewriting on every platform.
void SKSkinExcludeModule(LPCWSTR moduleName);
// The toolkit's replacement of a slot's function (null above 45, and for a
// slot whose folder has registered none).
void* SKSkinApiReplacement(int slot);
// The folders above core/ register their replacements (frame/: the edge and
// frame-control drawing and the scroll bars; menu/: the menus) as their code
// is loaded. A slot of core's own keeps core's.
void SKSkinRegisterApiReplacement(int slot, void* replacement);
// A slot's system entry point, as the type of the function it replaces (a
// replacement calls the system through it, never through the imports).
template <class Function> Function SKSkinApiSystem(int slot)
{
    return reinterpret_cast<Function>(SKSkinApiHook()->GetSystemEntry(slot));
}
// Gives a theme wrapper a private table holding the skin's theme functions.
void SKSkinInstallThemeReplacements(CSKWinThemeWrapper* wrapper);
