#include "app/skin/core/SKSkinManager.h"

#include "app/skin/core/SKModuleList.h"
#include "app/skin/core/SKSystemVersion.h"
#include "app/skin/draw/SKMenuSoundPlayer.h"
#include "app/skin/draw/SKModuleHandle.h"
#include "app/skin/schema/SKSkinMetrics.h"
#include "app/skin/schema/SKSkinResourceFile.h"
#include "app/skin/schema/SKSkinSchema.h"
#include "win/sysmetrics.h"

namespace {

CSKSkinManager* g_skinManager = nullptr;

// Skinning needs more than 256 colours and a way to list modules.
bool SkinManagerCanSkin()
{
    return !SKIsLowColorDisplay() && SKModuleEnumerationAvailable();
}

}  // namespace

CSKSkinManager* SKGetSkinManager()
{
    if (!g_skinManager)
        g_skinManager = new CSKSkinManager;
    return g_skinManager;
}

CSKSkinManager* SKSkinManagerReplaceInstance(CSKSkinManager* manager, BOOL deleteOld)
{
    if (!manager)
        return nullptr;
    CSKSkinManager* previous = g_skinManager;
    g_skinManager = manager;
    if (deleteOld && previous) {
        delete previous;
        return nullptr;
    }
    return previous;
}

void SKSkinManagerDestroyInstance()
{
    CSKSkinManager* manager = g_skinManager;
    g_skinManager = nullptr;
    delete manager;
}

CSKSkinManager::CSKSkinManager()
{
    m_reader = new CSKSkinManagerResourceFile(this);
    m_commonControlsVersion = SKCommonControlsVersion();
    if (m_commonControlsVersion == 0)
        m_commonControlsVersion = 0x40000;
    m_oldPlatform = SKIsWindows9x();
}

CSKSkinManager::~CSKSkinManager()
{
    if (m_reader)
        m_reader->CloseFile();
    RemoveColorFilters();
    ReleaseSchema();
    if (m_reader) {
        m_reader->InternalRelease();
        m_reader = nullptr;
    }
    RemovePatchedImports();
}

void CSKSkinManager::ReleaseSchema()
{
    if (m_schema) {
        m_schema->InternalRelease();
        m_schema = nullptr;
    }
}

CSKSkinManagerSchema* CSKSkinManager::SchemaOfObject(CSKSkinObject*) const
{
    return nullptr;
}

CSKSkinManagerClass* CSKSkinManager::LookupSkinClass(CSKSkinObject* object, LPCWSTR className)
{
    CSKSkinManagerSchema* schema = object ? SchemaOfObject(object) : nullptr;
    return LookupSkinClassIn(schema ? schema : m_schema, className);
}

CSKSkinManagerClass* CSKSkinManager::LookupSkinClassIn(CSKSkinManagerSchema* schema, LPCWSTR className)
{
    if (!schema || !className)
        return nullptr;
    CString key = className;
    key.MakeUpper();
    void* found = nullptr;
    if (schema->GetSkinClasses().Lookup(key, found))
        return static_cast<CSKSkinManagerClass*>(found);
    const int classId = CSKSkinManagerSchema::ClassIdFromName(className);
    if (classId == 0)
        return nullptr;
    auto* skinClass = new CSKSkinManagerClass(schema, className, classId);
    schema->GetSkinClasses().SetAt(key, skinClass);
    return skinClass;
}

void CSKSkinManager::NotifySkinChange(BOOL, BOOL)
{
    // Windows are told with the window half.
}

void CSKSkinManager::SetApplyFlags(DWORD flags)
{
    m_applyFlags = flags;
    if (!m_enabled)
        return;
    RemovePatchedImports();
    PatchImports();
    if (m_schema)
        m_schema->RecomputeMetrics();
    SKRefreshColors();
    NotifySkinChange(m_enabled, m_enabled);
}

CSKSkinManagerSchema* CSKSkinManager::OpenSchema(LPCWSTR path, LPCWSTR iniName)
{
    SKColorManager();
    if (!SkinManagerCanSkin())
        return nullptr;
    auto* reader = new CSKSkinManagerResourceFile(this);
    if (!reader->OpenFile(path, iniName)) {
        reader->InternalRelease();
        return nullptr;
    }
    CSKSkinManagerSchema* schema = reader->CreateSchema();
    reader->InternalRelease();
    if (!schema)
        return nullptr;
    if (FAILED(schema->ParseIniText())) {
        schema->InternalRelease();
        return nullptr;
    }
    schema->RecomputeMetrics();
    return schema;
}

BOOL CSKSkinManager::LoadSkinFile(LPCWSTR path, LPCWSTR iniName)
{
    ReleaseSchema();
    RemovePatchedImports();
    if (CSKMenuSoundPlayer* player = SKGetMenuSoundPlayer())
        player->Stop();
    const BOOL previous = m_enabled;
    SKColorManager();
    if (SkinManagerCanSkin() && m_reader) {
        m_reader->CloseFile();
        if (m_reader->OpenFile(path, iniName)) {
            m_schema = m_reader->CreateSchema();
            if (m_schema && SUCCEEDED(m_schema->ParseIniText())) {
                m_enabled = TRUE;
                PatchImports();
                m_schema->RecomputeMetrics();
                SKRefreshColors();
                NotifySkinChange(previous, TRUE);
                return TRUE;
            }
        }
    }
    m_enabled = FALSE;
    ReleaseSchema();
    SKRefreshColors();
    NotifySkinChange(previous, FALSE);
    return FALSE;
}

void CSKSkinManager::SetResourceFileObject(CSKSkinManagerResourceFile* reader)
{
    if (!reader)
        return;
    if (m_reader)
        m_reader->InternalRelease();
    m_reader = reader;
    m_reader->SetManager(this);
}

void CSKSkinManager::CloseResourceFile()
{
    if (m_reader)
        m_reader->CloseFile();
}

void CSKSkinManager::GetSkinFileNames(CString& path, CString& iniName) const
{
    if (!m_reader)
        return;
    path = m_reader->GetSkinPath();
    iniName = m_reader->GetIniName();
}

CSKSkinManagerMetrics* CSKSkinManager::GetMetricsObject() const
{
    return m_schema ? m_schema->GetMetrics() : nullptr;
}

CSKSkinManagerClass* CSKSkinManager::FindSkinClassByHandle(void* candidate) const
{
    return m_schema && m_schema->OwnsSkinClass(candidate) ? static_cast<CSKSkinManagerClass*>(candidate) : nullptr;
}

void CSKSkinManager::RefreshSkin()
{
    if (!m_enabled || !m_schema)
        return;
    for (POSITION p = m_schema->GetSkinClasses().GetStartPosition(); p;) {
        CString name;
        void* skinClass = nullptr;
        m_schema->GetSkinClasses().GetNextAssoc(p, name, skinClass);
        static_cast<CSKSkinManagerClass*>(skinClass)->GetImages().DeleteAll();
    }
    m_schema->RecomputeMetrics();
    SKRefreshColors();
    NotifySkinChange(TRUE, TRUE);
}

void CSKSkinManager::AddColorFilter(CSKSkinManagerColorFilter* filter)
{
    if (filter)
        m_colorFilters.Add(filter);
}

void CSKSkinManager::RemoveColorFilters()
{
    for (INT_PTR i = 0; i < m_colorFilters.GetSize(); ++i)
        delete m_colorFilters[i];
    m_colorFilters.RemoveAll();
}

void CSKSkinManager::ApplyColorFilters(COLORREF& color) const
{
    for (INT_PTR i = 0; i < m_colorFilters.GetSize(); ++i)
        m_colorFilters[i]->ApplyColorFilter(color);
}

int CSKSkinManager::GetSystemInt(int propertyId) const
{
    int value = 0;
    if (!m_schema ||
        FAILED(m_schema->QueryInt(CSKSkinManagerSchema::ClassIdFromName(L"SYSMETRICS"), 0, 0, propertyId, &value)))
        return 0;
    return value;
}

BOOL CSKSkinManager::GetSystemBool(int propertyId) const
{
    BOOL value = FALSE;
    if (!m_schema ||
        FAILED(m_schema->QueryBool(CSKSkinManagerSchema::ClassIdFromName(L"SYSMETRICS"), 0, 0, propertyId, &value)))
        return FALSE;
    return value;
}

HRESULT CSKSkinManager::GetSystemFont(int propertyId, LOGFONTW* logFont) const
{
    if (!m_schema)
        return E_FAIL;
    return m_schema->QueryFont(CSKSkinManagerSchema::ClassIdFromName(L"SYSMETRICS"), 0, 0, propertyId, logFont);
}

COLORREF CSKSkinManager::GetSystemColor(int propertyId) const
{
    if (!m_schema)
        return GetSysColor(propertyId - kSKPropSysColorFirst);
    if (propertyId < kSKPropSysColorFirst || propertyId > kSKPropSysColorLast)
        return COLORREF(-1);
    return m_schema->GetColor(propertyId - kSKPropSysColorFirst);
}
