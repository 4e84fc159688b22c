// The skin manager, the one object that owns a process's skinning: the
// current schema read from a skin file, the apply flags, the colour
// filters, the skin classes by name and the system values of the skin (its
// skin half); the table that binds every skinned window to its skin object,
// the factory of skin objects with its window-class table, and the
// per-thread creation hook (its window half). System functions are patched
// through the API hook (PatchImports, RemovePatchedImports).
#pragma once

#include "app/skin/core/SKSkinObject.h"
#include "app/skin/draw/SKColorManager.h"
#include "app/skin/draw/SKSkinLock.h"
#include "app/skin/schema/SKSkinHost.h"
#include "win/classlib/classlib.h"
#include "win/font.h"

class CSKSkinManagerSchema;
class CSKSkinManagerResourceFile;
class CSKSkinManagerClass;
class CSKSkinManagerMetrics;

// The toolkit's record of a thread: its creation hook, removed when the
// thread ends.
struct SK_SKINAMANGER_THREAD_STATE {
    HHOOK m_hook = nullptr;
    SK_SKINAMANGER_THREAD_STATE() = default;
    ~SK_SKINAMANGER_THREAD_STATE();
    SK_SKINAMANGER_THREAD_STATE(const SK_SKINAMANGER_THREAD_STATE&) = delete;
    SK_SKINAMANGER_THREAD_STATE& operator=(const SK_SKINAMANGER_THREAD_STATE&) = delete;
};
// The calling thread's record, made on first request.
SK_SKINAMANGER_THREAD_STATE* SKGetSkinManagerThreadState();

// The manager is the schema's host (schema/SKSkinHost.h, with the apply
// flags), through which the schema reaches it.
class CSKSkinManager : public ISKSkinHost {
public:
    CSKSkinManager();
    virtual ~CSKSkinManager();
    CSKSkinManager(const CSKSkinManager&) = delete;
    CSKSkinManager& operator=(const CSKSkinManager&) = delete;

    // The skin class of a theme class name in the skin object's own schema
    // (the current one without): made on first request, null for a name the
    // tables do not know.
    virtual CSKSkinManagerClass* LookupSkinClass(CSKSkinObject* object, LPCWSTR className);
    virtual void NotifySkinChange(BOOL previous, BOOL now);
    // The factory: a new skin object for the window, entered in the window
    // table (its reference) and attached; null when the class gets none.
    virtual CSKSkinObject* AttachSkinObject(HWND window, LPCWSTR className, const CREATESTRUCTW* creationRecord,
                                            BOOL automatic);
    // The same in a given schema.
    CSKSkinManagerClass* LookupSkinClassIn(CSKSkinManagerSchema* schema, LPCWSTR className);

    void SetApplyFlags(DWORD flags);
    DWORD GetApplyFlags() const override { return m_applyFlags; }
    BOOL IsEnabled() const { return m_enabled; }

    // Reads the skin and makes it current (TRUE), or leaves none (FALSE).
    BOOL LoadSkinFile(LPCWSTR path, LPCWSTR iniName);
    // A new schema of the skin, the caller's reference; the manager's
    // state is not touched.
    CSKSkinManagerSchema* OpenSchema(LPCWSTR path, LPCWSTR iniName);
    CSKSkinManagerSchema* GetCurrentSchema() const override { return m_schema; }

    void SetResourceFileObject(CSKSkinManagerResourceFile* reader);
    CSKSkinManagerResourceFile* GetResourceFileObject() const { return m_reader; }
    void CloseResourceFile();
    void GetSkinFileNames(CString& path, CString& iniName) const;

    CSKSkinManagerMetrics* GetMetricsObject() const;
    CSKSkinManagerClass* FindSkinClassByHandle(void* candidate) const;
    void RefreshSkin();

    // The window half.
    CSKSkinObject* FindSkinObject(HWND window);
    // The same with a reference of the caller's, or null.
    CSKSkinObject* AcquireSkinObject(HWND window);
    void DetachSkinObject(HWND window, BOOL automatic);
    void ForgetWindow(HWND window) { DetachSkinObject(window, FALSE); }
    void DetachAll(BOOL restoreProcedures);
    INT_PTR GetSkinnedWindowCount();
    void SetWindowSchema(HWND window, CSKSkinManagerSchema* schema);
    void SkinWindowTree(HWND window);
    HRESULT SetDialogKind(HWND window, int kind);
    // The creation hook on the calling thread (at most one per thread).
    void InstallThreadHook();
    HHOOK GetThreadHook() const;
    // The common controls' version the manager found (major << 16 | minor);
    // tests put another in place.
    DWORD GetCommonControlsVersion() const { return m_commonControlsVersion; }
    void SetCommonControlsVersion(DWORD version) { m_commonControlsVersion = version; }
    BOOL GetSkinNewWindows() const { return m_skinNewWindows; }
    void SetSkinNewWindows(BOOL value) { m_skinNewWindows = value; }
    BOOL GetHookNewThreads() const { return m_hookNewThreads; }
    void SetHookNewThreads(BOOL value) { m_hookNewThreads = value; }
    CSKSkinObjectClassMap& GetClassMap() { return *m_classMap; }
    // The skin object of class names in no row of the window-class table
    // (the application frame once the program has it).
    void SetDefaultSkinObjectClass(const CRuntimeClass* runtimeClass) { m_defaultClass = runtimeClass; }
    const CRuntimeClass* GetDefaultSkinObjectClass() const { return m_defaultClass; }

    void AddColorFilter(CSKSkinManagerColorFilter* filter);
    void RemoveColorFilters();
    BOOL HasColorFilters() const override { return m_colorFilters.GetSize() > 0; }
    void ApplyColorFilters(COLORREF& color) const override;

    int GetSystemInt(int propertyId) const;
    BOOL GetSystemBool(int propertyId) const;
    HRESULT GetSystemFont(int propertyId, LOGFONTW* logFont) const;
    COLORREF GetSystemColor(int propertyId) const;

protected:
    // The schema bound to a skin object of its own (none until skin
    // objects carry one).
    virtual CSKSkinManagerSchema* SchemaOfObject(CSKSkinObject* object) const;
    // Patching system functions under the apply flags, and taking the
    // patches out again (SKSkinManagerApiHook.h).
    virtual void PatchImports();
    virtual void RemovePatchedImports();

private:
    void ReleaseSchema();
    BOOL IsPropertyPageRecord(const CREATESTRUCTW* creationRecord);
    CSKSkinObject* MakeDefaultObject();

    DWORD m_commonControlsVersion = 0x40000;
    BOOL m_oldPlatform = FALSE;
    BOOL m_enabled = FALSE;
    BOOL m_skinNewWindows = TRUE;
    BOOL m_hookNewThreads = TRUE;
    CSKSkinManagerSchema* m_schema = nullptr;
    CSKSkinManagerResourceFile* m_reader = nullptr;
    DWORD m_applyFlags = SK_APPLY_ALL;
    HWINEVENTHOOK m_winEventHook = nullptr;
    CMap<HWND, HWND, CSKSkinObject*, CSKSkinObject*> m_windows{10};
    CSKSkinLock m_windowsLock;
    HWINEVENTHOOK(WINAPI* m_setWinEventHook)
    (DWORD, DWORD, HMODULE, WINEVENTPROC, DWORD, DWORD, DWORD) = nullptr;
    BOOL(WINAPI* m_unhookWinEvent)(HWINEVENTHOOK) = nullptr;
    CArray<CSKSkinManagerColorFilter*, CSKSkinManagerColorFilter*> m_colorFilters;
    CSKSkinObjectClassMap* m_classMap = nullptr;
    const CRuntimeClass* m_defaultClass = nullptr;
};

// The process's manager, made on first call (null when that fails).
CSKSkinManager* SKGetSkinManager();
// The process's manager if one exists (made by nothing); for the hooks and
// procedures that may run after it went.
CSKSkinManager* SKPeekSkinManager();
// Installs a manager: with deleteOld the present one is deleted and null
// comes back, else the previous one (the caller's then). Null does nothing.
CSKSkinManager* SKSkinManagerReplaceInstance(CSKSkinManager* manager, BOOL deleteOld);
void SKSkinManagerDestroyInstance();
