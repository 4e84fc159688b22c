/*
 * Runs the process's single skin manager, created on first request through SKGetSkinManager. The
 * manager installs a per-thread CBT hook and a reorder win-event hook, and keeps a locked table
 * from window handles to reference-counted skin objects. AttachSkinObject picks an object class by
 * window class, stores the object and attaches it to the window. Detaching removes entries under
 * the lock and calls the objects only after the lock is released. LoadSkinFile parses a skin into
 * a schema, patches imports and notifies every window; system metrics, fonts and colours are then
 * read from the schema's SYSMETRICS class.
 */
#include "app/skin/core/SKSkinManager.h"

#include "app/skin/core/SKModuleList.h"
#include "app/skin/core/SKSkinManagerApiHook.h"
#include "app/skin/draw/SKMenuSoundPlayer.h"
#include "app/skin/draw/SKModuleHandle.h"
#include "app/skin/draw/SKSystemVersion.h"
#include "app/skin/schema/SKSkinMetrics.h"
#include "app/skin/schema/SKSkinResourceFile.h"
#include "app/skin/schema/SKSkinSchema.h"
#include "win/dialog.h"
#include "win/module.h"
#include "win/process.h"
#include "win/prsht.h"
#include "win/sysmetrics.h"
#include "win/thread.h"
#include "win/winmsg.h"

namespace {

CSKSkinManager* g_skinManager = nullptr;

// Skinning needs more than 256 colours and a way to list modules.
bool SkinManagerCanSkin()
{
    // Checked on every open rather than once, so each load tests the display and module listing
    // again.
    return !SKIsLowColorDisplay() && SKModuleEnumerationAvailable();
}

constexpr UINT kSkinWindowTableBuckets = 199;
// The style bits of a wizard sheet (PSH_WIZARD, PSH_WIZARD97's two).
constexpr DWORD kSkinWizardSheetFlags = 0x1002020;

BOOL CALLBACK SkinPostColorChange(HWND window, LPARAM processId)
{
    // EnumWindows visits top-level windows of every process; only those owned by this process get
    // WM_SYSCOLORCHANGE, posted so the walk does not wait on them, and returning TRUE keeps the
    // walk going.
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == static_cast<DWORD>(processId))
        PostMessageW(window, WM_SYSCOLORCHANGE, 0, 0);
    return TRUE;
}

}  // namespace

SK_SKINAMANGER_THREAD_STATE::~SK_SKINAMANGER_THREAD_STATE()
{
    if (m_hook)
        UnhookWindowsHookEx(m_hook);
}

SK_SKINAMANGER_THREAD_STATE* SKGetSkinManagerThreadState()
{
    // Each thread gets its own state, whose destructor removes that thread's hook when the thread
    // ends.
    thread_local SK_SKINAMANGER_THREAD_STATE state;
    return &state;
}

CSKSkinManager* SKGetSkinManager()
{
    // Created on the first call; SKPeekSkinManager reads the same pointer without creating one.
    if (!g_skinManager)
        g_skinManager = new CSKSkinManager;
    return g_skinManager;
}

CSKSkinManager* SKPeekSkinManager()
{
    return g_skinManager;
}

namespace {

// Readers and images made without a manager are bound to the process's one.
const bool g_skinManagerSourcesRegistered = [] {
    // Runs during static initialisation, so a reader or image built without an owner resolves to
    // the manager, creating it if needed.
    SKSetDefaultSkinHost([]() -> ISKSkinHost* { return SKGetSkinManager(); });
    SKSetDefaultSkinImageOwner([]() -> ISKSkinImageOwner* { return SKGetSkinManager(); });
    return true;
}();

}  // namespace

CSKSkinManager* SKSkinManagerReplaceInstance(CSKSkinManager* manager, BOOL deleteOld)
{
    // A null replacement is refused and the current manager stays in place.
    if (!manager)
        return nullptr;
    CSKSkinManager* previous = g_skinManager;
    g_skinManager = manager;
    // With deleteOld the old manager is deleted and null is returned; otherwise it is returned to
    // the caller undeleted.
    if (deleteOld && previous) {
        delete previous;
        return nullptr;
    }
    return previous;
}

void SKSkinManagerDestroyInstance()
{
    CSKSkinManager* manager = g_skinManager;
    // The global is cleared before deletion, so SKPeekSkinManager gives null while the destructor
    // runs.
    g_skinManager = nullptr;
    delete manager;
}

CSKSkinManager::CSKSkinManager()
{
    m_reader = new CSKSkinManagerResourceFile(this);
    m_classMap = new CSKSkinObjectClassMap;
    m_classMap->AddBuiltInRows();
    // Falls back from the application frame to the plain frame to the base skin object, taking
    // whichever runtime class is registered.
    m_defaultClass = CRuntimeClass::FromName("CSKSkinObjectApplicationFrame");
    if (!m_defaultClass)
        m_defaultClass = CRuntimeClass::FromName("CSKSkinObjectFrame");
    if (!m_defaultClass)
        m_defaultClass = RUNTIME_CLASS(CSKSkinObject);
    m_windows.InitHashTable(kSkinWindowTableBuckets);
    m_commonControlsVersion = SKCommonControlsVersion();
    // A zero from SKCommonControlsVersion is treated as 0x40000, below the 0x60000 at which the
    // control objects stop repainting their scroll bars.
    if (m_commonControlsVersion == 0)
        m_commonControlsVersion = 0x40000;
    m_oldPlatform = SKIsWindows9x();
    SKSkinUpdateStateMessage();
    SKSkinQueryStateMessage();
    SKSkinApiHook();
    if (HMODULE user = GetModuleHandleA("USER32")) {
        m_setWinEventHook = reinterpret_cast<decltype(m_setWinEventHook)>(GetProcAddress(user, "SetWinEventHook"));
        m_unhookWinEvent = reinterpret_cast<decltype(m_unhookWinEvent)>(GetProcAddress(user, "UnhookWinEvent"));
        // Only when both exports exist is an out-of-context hook for EVENT_OBJECT_REORDER set on
        // this process's threads.
        if (m_setWinEventHook && m_unhookWinEvent)
            m_winEventHook = m_setWinEventHook(EVENT_OBJECT_REORDER, EVENT_OBJECT_REORDER, nullptr, &SKSkinWinEventProc,
                                               GetCurrentProcessId(), 0, 0);
    }
    InstallThreadHook();
}

CSKSkinManager::~CSKSkinManager()
{
    // Teardown order: the file is closed, filters and schema are dropped, the reader is released,
    // then every window is detached with its procedure restored before imports are unpatched and
    // the event hook removed.
    if (m_reader)
        m_reader->CloseFile();
    RemoveColorFilters();
    ReleaseSchema();
    if (m_reader) {
        m_reader->InternalRelease();
        m_reader = nullptr;
    }
    delete m_classMap;
    m_classMap = nullptr;
    DetachAll(TRUE);
    RemovePatchedImports();
    // USER32 must still be loaded before the pointer taken from it is called.
    if (m_winEventHook && m_unhookWinEvent && GetModuleHandleA("USER32"))
        m_unhookWinEvent(m_winEventHook);
    m_winEventHook = nullptr;
}

void CSKSkinManager::InstallThreadHook()
{
    SK_SKINAMANGER_THREAD_STATE* state = SKGetSkinManagerThreadState();
    // At most one CBT hook per thread; a repeated call on the same thread does nothing.
    if (!state->m_hook)
        state->m_hook = SetWindowsHookExW(WH_CBT, &SKSkinCreationHookProc, nullptr, GetCurrentThreadId());
}

HHOOK CSKSkinManager::GetThreadHook() const
{
    return SKGetSkinManagerThreadState()->m_hook;
}

CSKSkinObject* CSKSkinManager::FindSkinObject(HWND window)
{
    CSKSkinLockScope scope(m_windowsLock);
    CSKSkinObject* object = nullptr;
    // Returns a pointer with no reference added; AcquireSkinObject is the variant that keeps the
    // object alive after the lock is released.
    return m_windows.Lookup(window, object) ? object : nullptr;
}

CSKSkinObject* CSKSkinManager::AcquireSkinObject(HWND window)
{
    CSKSkinLockScope scope(m_windowsLock);
    CSKSkinObject* object = nullptr;
    if (!m_windows.Lookup(window, object))
        return nullptr;
    // The reference is added while the lock is held, so a detach that removes the entry afterwards
    // cannot free the object before the caller's InternalRelease.
    object->InternalAddRef();
    return object;
}

INT_PTR CSKSkinManager::GetSkinnedWindowCount()
{
    CSKSkinLockScope scope(m_windowsLock);
    return m_windows.GetCount();
}

CSKSkinObject* CSKSkinManager::MakeDefaultObject()
{
    CObject* made = m_defaultClass ? m_defaultClass->CreateObject() : nullptr;
    // An object of any other runtime class is deleted rather than returned as a skin object.
    if (made && !made->IsKindOf(RUNTIME_CLASS(CSKSkinObject))) {
        delete made;
        made = nullptr;
    }
    return static_cast<CSKSkinObject*>(made);
}

BOOL CSKSkinManager::IsPropertyPageRecord(const CREATESTRUCTW* creationRecord)
{
    if (!creationRecord)
        return FALSE;
    const DWORD style = static_cast<DWORD>(creationRecord->style);
    // DS_CONTROL and WS_CHILD must both be set; either one alone rules out a page.
    if ((style & (DS_CONTROL | WS_CHILD)) != (DS_CONTROL | WS_CHILD))
        return FALSE;
    HWND parent = creationRecord->hwndParent;
    if (!parent)
        return FALSE;
    if (CSKSkinObject* parentObject = AcquireSkinObject(parent)) {
        // Kind 6 is the kind AttachSkinObject gives property-page dialogs, so a dialog whose
        // parent is such a page also counts as a page.
        const BOOL page = parentObject->GetDialogKind() == 6;
        parentObject->InternalRelease();
        if (page)
            return TRUE;
    }
    // Otherwise the parent must answer PSM_GETTABCONTROL with a live window and keep a sheet
    // record in DWLP_USER that points back to itself and has no wizard bits, which keeps wizard
    // pages out.
    auto tab = reinterpret_cast<HWND>(SendMessageW(parent, PSM_GETTABCONTROL, 0, 0));
    if (!tab || !IsWindow(tab))
        return FALSE;
    auto* record = reinterpret_cast<const tessel::platform::PropertySheetRecord*>(GetWindowLongPtrW(parent, DWLP_USER));
    return record && record->sheet == parent && !(record->flags & kSkinWizardSheetFlags);
}

CSKSkinObject* CSKSkinManager::AttachSkinObject(HWND window, LPCWSTR className, const CREATESTRUCTW* creationRecord,
                                                BOOL automatic)
{
    if (!window || !className)
        return nullptr;
    const CString name = className;
    // Tooltip and IME windows are never skinned.
    if (name == L"tooltips_class32" || name.CompareNoCase(L"IME") == 0)
        return nullptr;
    CSKSkinObject* object = nullptr;
    // For a Windows Forms class the text between the first two dots is looked up, so
    // "WindowsForms10.BUTTON.app.0.1" looks up "BUTTON"; without a match the default object is
    // used, and either object is marked as Windows Forms.
    if (name.Find(L"WindowsForms") >= 0) {
        const int first = name.Find(L'.');
        const int second = first >= 0 ? name.Find(L'.', first + 1) : -1;
        if (first >= 0 && second > first) {
            if (CSKSkinObjectClassInfo* info = m_classMap->Lookup(name.Mid(first + 1, second - first - 1)))
                object = info->CreateSkinObject(className, creationRecord);
        }
        if (!object)
            object = MakeDefaultObject();
        if (object)
            object->SetWindowsForms(TRUE);
    } else if (CSKSkinObjectClassInfo* info = m_classMap->Lookup(className)) {
        object = info->CreateSkinObject(className, creationRecord);
    } else if (name.Find(L"Internet Explorer") >= 0 || name.Find(L"OleMainThread") >= 0) {
        return nullptr;
    } else {
        object = MakeDefaultObject();
    }
    if (!object)
        return nullptr;
    if (name == L"#32770")
        object->SetDialogKind(IsPropertyPageRecord(creationRecord) ? 6 : 2);
    object->SetManager(this);
    CSKSkinObject* previous = nullptr;
    {
        CSKSkinLockScope scope(m_windowsLock);
        // The new object replaces any earlier entry under the lock; DetachSkinObject or DetachAll
        // later releases the table's reference.
        if (!m_windows.Lookup(window, previous))
            previous = nullptr;
        m_windows.SetAt(window, object);
    }
    // A window attached again: the object before hands its subclass over.
    if (previous) {
        // The old object hands over after the new one is stored but before the new one attaches,
        // and then loses the table's reference.
        previous->HandOverWindow(automatic);
        previous->InternalRelease();
    }
    object->Attach(window, creationRecord, automatic);
    return object;
}

void CSKSkinManager::DetachSkinObject(HWND window, BOOL automatic)
{
    CSKSkinObject* object = nullptr;
    {
        CSKSkinLockScope scope(m_windowsLock);
        if (!m_windows.Lookup(window, object))
            return;
        // The entry is removed under the lock; the object is unsubclassed and released outside it.
        m_windows.RemoveKey(window);
    }
    object->Unsubclass(automatic);
    object->InternalRelease();
}

void CSKSkinManager::DetachAll(BOOL restoreProcedures)
{
    CArray<CSKSkinObject*, CSKSkinObject*> objects;
    {
        CSKSkinLockScope scope(m_windowsLock);
        for (POSITION p = m_windows.GetStartPosition(); p;) {
            HWND window = nullptr;
            CSKSkinObject* object = nullptr;
            m_windows.GetNextAssoc(p, window, object);
            objects.Add(object);
        }
        // The table is emptied first, so lookups made during the loop below find none of these
        // windows.
        m_windows.RemoveAll();
    }
    // No lock is held while a skin object is called.
    for (INT_PTR i = 0; i < objects.GetSize(); ++i) {
        if (restoreProcedures)
            objects[i]->Unsubclass(FALSE);
        objects[i]->InternalRelease();
    }
}

void CSKSkinManager::SetWindowSchema(HWND window, CSKSkinManagerSchema* schema)
{
    if (!window)
        return;
    if (CSKSkinObject* object = AcquireSkinObject(window)) {
        object->SetOwnSchema(schema);
        // With a schema the window counts as skinned even while the manager is off; a null schema
        // falls back to the manager's state.
        object->OnSkinChanged(m_enabled, schema ? TRUE : m_enabled);
        object->InternalRelease();
    }
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        SetWindowSchema(child, schema);
}

void CSKSkinManager::SkinWindowTree(HWND window)
{
    // A window already in the table is skipped together with its whole subtree.
    if (!window || FindSkinObject(window))
        return;
    // Class names longer than 49 characters are cut short before the class map sees them.
    wchar_t className[50] = {};
    GetClassNameW(window, className, 50);
    // The record is built from the live window's styles and parent, so the class map and the
    // property-page test can read them.
    CREATESTRUCTW record{};
    record.style = GetWindowLongW(window, GWL_STYLE);
    record.dwExStyle = static_cast<DWORD>(GetWindowLongW(window, GWL_EXSTYLE));
    record.hwndParent = GetParent(window);
    record.lpszClass = className;
    if (CSKSkinObject* object = AttachSkinObject(window, className, &record, FALSE)) {
        object->InternalAddRef();
        object->OnSkinChanged(FALSE, m_enabled);
        object->InternalRelease();
    }
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        SkinWindowTree(child);
}

HRESULT CSKSkinManager::SetDialogKind(HWND window, int kind)
{
    CSKSkinObject* object = AcquireSkinObject(window);
    if (!object)
        return E_INVALIDARG;
    object->SetDialogKind(kind);
    if (kind == 6)
        object->Subclass();
    object->InternalRelease();
    return S_OK;
}

void CSKSkinManager::ReleaseSchema()
{
    if (m_schema) {
        m_schema->InternalRelease();
        m_schema = nullptr;
    }
}

CSKSkinManagerSchema* CSKSkinManager::SchemaOfObject(CSKSkinObject* object) const
{
    return object->GetOwnSchema();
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
    // Keys are upper-cased, so lookups ignore case; a name whose class id is 0 gives null and
    // nothing is cached.
    key.MakeUpper();
    void* found = nullptr;
    if (schema->GetSkinClasses().Lookup(key, found))
        return static_cast<CSKSkinManagerClass*>(found);
    const int classId = CSKSkinManagerSchema::ClassIdFromName(className);
    if (classId == 0)
        return nullptr;
    // The class is made on first request and kept in the schema's table for later lookups.
    auto* skinClass = new CSKSkinManagerClass(schema, className, classId);
    schema->GetSkinClasses().SetAt(key, skinClass);
    return skinClass;
}

void CSKSkinManager::NotifySkinChange(BOOL previous, BOOL now)
{
    // Every top-level window of the process gets WM_SYSCOLORCHANGE first; then each skinned window
    // is notified.
    EnumWindows(&SkinPostColorChange, static_cast<LPARAM>(GetCurrentProcessId()));
    CArray<HWND, HWND> windows;
    CArray<CSKSkinObject*, CSKSkinObject*> objects;
    {
        CSKSkinLockScope scope(m_windowsLock);
        for (POSITION p = m_windows.GetStartPosition(); p;) {
            HWND window = nullptr;
            CSKSkinObject* object = nullptr;
            m_windows.GetNextAssoc(p, window, object);
            // References are taken under the lock and the objects are called after it is released;
            // windows that no longer exist are forgotten instead of notified.
            object->InternalAddRef();
            windows.Add(window);
            objects.Add(object);
        }
    }
    for (INT_PTR i = 0; i < objects.GetSize(); ++i) {
        if (IsWindow(windows[i]))
            objects[i]->OnSkinChanged(previous, now);
        else
            ForgetWindow(windows[i]);
        objects[i]->InternalRelease();
    }
}

void CSKSkinManager::SetApplyFlags(DWORD flags)
{
    m_applyFlags = flags;
    if (!m_enabled)
        return;
    // Imports are unpatched and patched again so the new flags take effect; while skinning is off
    // only the flags are stored.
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
    // A reader of its own leaves the current skin untouched; once the schema is made the reader is
    // released and the schema is returned to the caller.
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
    // The old schema and patches are dropped and menu sound is stopped before anything new is
    // read, so a failed load leaves skinning off.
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
    // Every failure ends here, including a schema that was made but failed to parse; it is
    // released and windows are told skinning is off.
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
    // The old reader is released and the new one takes its place; a null reader is ignored.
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
    // A pointer counts as a skin class only when the current schema owns it; any other pointer, or
    // no schema, gives null.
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
        // Cached images of every class are dropped so they are made again from the skin; metrics
        // and colours are then recomputed.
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
    // Filters apply in the order they were added, each one seeing the previous result.
    for (INT_PTR i = 0; i < m_colorFilters.GetSize(); ++i)
        m_colorFilters[i]->ApplyColorFilter(color);
}

int CSKSkinManager::GetSystemInt(int propertyId) const
{
    int value = 0;
    // A missing schema or a failed query gives 0.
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
    // Without a schema the id is turned back into a system colour index, so kSKPropSysColorFirst +
    // 5 reads GetSysColor(5); with a schema, ids outside the range give COLORREF(-1).
    if (!m_schema)
        return GetSysColor(propertyId - kSKPropSysColorFirst);
    if (propertyId < kSKPropSysColorFirst || propertyId > kSKPropSysColorLast)
        return COLORREF(-1);
    return m_schema->GetColor(propertyId - kSKPropSysColorFirst);
}
