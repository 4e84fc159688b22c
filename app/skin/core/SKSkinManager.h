// The skin manager, the one object that owns a process's skinning. This is
// its skin half: the current schema read from a skin file, the apply
// flags, the colour filters, the skin classes by name and the system values
// of the skin. (Patching system functions and telling windows about a new
// skin are seams here, filled with the window half.)
#pragma once

#include "app/skin/draw/SKColorManager.h"
#include "win/classlib/classlib.h"
#include "win/font.h"

class CSKSkinManagerSchema;
class CSKSkinManagerResourceFile;
class CSKSkinManagerClass;
class CSKSkinManagerMetrics;
class CSKSkinObject;

// The apply flags.
enum SKApplyFlags : DWORD {
    SK_APPLY_METRICS = 1,
    SK_APPLY_FRAME = 2,
    SK_APPLY_COLORS = 4,
    SK_APPLY_MENUS = 8,
    SK_APPLY_ALL = 15,
};

class CSKSkinManager {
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
    // The same in a given schema.
    CSKSkinManagerClass* LookupSkinClassIn(CSKSkinManagerSchema* schema, LPCWSTR className);

    void SetApplyFlags(DWORD flags);
    DWORD GetApplyFlags() const { return m_applyFlags; }
    BOOL IsEnabled() const { return m_enabled; }

    // Reads the skin and makes it current (TRUE), or leaves none (FALSE).
    BOOL LoadSkinFile(LPCWSTR path, LPCWSTR iniName);
    // A new schema of the skin, the caller's reference; the manager's
    // state is not touched.
    CSKSkinManagerSchema* OpenSchema(LPCWSTR path, LPCWSTR iniName);
    CSKSkinManagerSchema* GetCurrentSchema() const { return m_schema; }

    void SetResourceFileObject(CSKSkinManagerResourceFile* reader);
    CSKSkinManagerResourceFile* GetResourceFileObject() const { return m_reader; }
    void CloseResourceFile();
    void GetSkinFileNames(CString& path, CString& iniName) const;

    CSKSkinManagerMetrics* GetMetricsObject() const;
    CSKSkinManagerClass* FindSkinClassByHandle(void* candidate) const;
    void RefreshSkin();

    void AddColorFilter(CSKSkinManagerColorFilter* filter);
    void RemoveColorFilters();
    BOOL HasColorFilters() const { return m_colorFilters.GetSize() > 0; }
    void ApplyColorFilters(COLORREF& color) const;

    int GetSystemInt(int propertyId) const;
    BOOL GetSystemBool(int propertyId) const;
    HRESULT GetSystemFont(int propertyId, LOGFONTW* logFont) const;
    COLORREF GetSystemColor(int propertyId) const;

protected:
    // The schema bound to a skin object of its own (none until skin
    // objects carry one).
    virtual CSKSkinManagerSchema* SchemaOfObject(CSKSkinObject* object) const;
    // Seams of the window half: patching system functions under the apply
    // flags, and taking the patches out again.
    virtual void PatchImports() {}
    virtual void RemovePatchedImports() {}

private:
    void ReleaseSchema();

    DWORD m_commonControlsVersion = 0x40000;
    BOOL m_oldPlatform = FALSE;
    BOOL m_enabled = FALSE;
    BOOL m_skinNewWindows = TRUE;
    BOOL m_hookNewThreads = TRUE;
    CSKSkinManagerSchema* m_schema = nullptr;
    CSKSkinManagerResourceFile* m_reader = nullptr;
    DWORD m_applyFlags = SK_APPLY_ALL;
    CArray<CSKSkinManagerColorFilter*, CSKSkinManagerColorFilter*> m_colorFilters;
};

// The process's manager, made on first call (null when that fails).
CSKSkinManager* SKGetSkinManager();
// Installs a manager: with deleteOld the present one is deleted and null
// comes back, else the previous one (the caller's then). Null does nothing.
CSKSkinManager* SKSkinManagerReplaceInstance(CSKSkinManager* manager, BOOL deleteOld);
void SKSkinManagerDestroyInstance();
