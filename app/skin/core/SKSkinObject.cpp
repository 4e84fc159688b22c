/*
 * Binds skin objects to windows and routes window messages to them along two paths: the toolkit's
 * own window procedure, and the replaced default procedures, which call SKSkinRouteDefaultProc.
 * Both paths set the thread's last-message record and push a descriptor on the object, which tells
 * the object's DefWindowProc which unpatched system procedure to call. A process-wide map keeps
 * the procedure each window had before the toolkit subclassed it, so a later object, or a window
 * whose object is gone, still reaches that procedure. A case-insensitive class map ties window
 * class names to reference-counted creators of skin objects, and the creation and WinEvent hooks
 * attach objects and schedule refreshes.
 */
#include "app/skin/core/SKSkinObject.h"

#include "app/skin/core/SKModuleList.h"
#include "app/skin/core/SKSkinManager.h"
#include "app/skin/core/SKSkinManagerApiHook.h"
#include "app/skin/draw/SKColorManager.h"
#include "app/skin/schema/SKSkinMetrics.h"
#include "app/skin/schema/SKSkinSchema.h"
#include "win/dialog.h"
#include "win/oleacc.h"
#include "win/prsht.h"
#include "win/winmsg.h"

#include <map>
#include <type_traits>

namespace {

// The procedures windows had before the toolkit subclassed them.
struct SkinOriginalProcedures {
    // lock guards procedures; every reader and writer of the map below takes it first.
    CSKSkinLock lock;
    std::map<HWND, WNDPROC> procedures;
};

SkinOriginalProcedures& OriginalProcedures()
{
    // Allocated once and never deleted, so the map stays usable for any window procedure that runs
    // late in the process.
    static auto* records = new SkinOriginalProcedures;
    return *records;
}

void RecordOriginalProcedure(HWND window, WNDPROC procedure)
{
    SkinOriginalProcedures& records = OriginalProcedures();
    CSKSkinLockScope scope(records.lock);
    // emplace leaves an existing entry alone, so the first procedure recorded for a window stays
    // its recorded original.
    records.procedures.emplace(window, procedure);
}

void ForgetOriginalProcedure(HWND window)
{
    SkinOriginalProcedures& records = OriginalProcedures();
    CSKSkinLockScope scope(records.lock);
    records.procedures.erase(window);
}

// The thread's message record, put back when the scope ends.
class SkinLastMessageScope {
public:
    // Holds a reference to the thread's MFC last-message record and overwrites it for the scope;
    // CSKSkinObjectPaintDC reads wParam from this record, so it must be set before the object
    // handles the message.
    SkinLastMessageScope(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
        : m_record(AfxGetThreadState()->m_lastSentMsg), m_saved(m_record)
    {
        m_record.hwnd = window;
        m_record.message = message;
        m_record.wParam = wParam;
        m_record.lParam = lParam;
    }
    // The saved record is put back on exit, so nested messages restore their callers' records in
    // reverse order.
    ~SkinLastMessageScope() { m_record = m_saved; }
    SkinLastMessageScope(const SkinLastMessageScope&) = delete;
    SkinLastMessageScope& operator=(const SkinLastMessageScope&) = delete;

private:
    MSG& m_record;
    MSG m_saved;
};

// A descriptor held for the lifetime of the scope.
class SkinDescriptorScope {
public:
    // Every push is paired with one pop, and the pop releases the reference the push took, even
    // when handling throws.
    SkinDescriptorScope(CSKSkinObject* object, UINT message, int kind, void* unpatched, void* extra) : m_object(object)
    {
        m_object->PushDescriptor(message, kind, unpatched, extra);
    }
    ~SkinDescriptorScope() { m_object->PopDescriptor(); }
    SkinDescriptorScope(const SkinDescriptorScope&) = delete;
    SkinDescriptorScope& operator=(const SkinDescriptorScope&) = delete;

private:
    CSKSkinObject* m_object;
};

constexpr UINT kSkinRefreshTimer = 2765;

// The system's CallWindowProcW, past a redirected import of this module:
// what the toolkit's procedure passes on is not routed back to the object.
LRESULT SkinCallOldProcedure(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    using CallFunction = std::remove_reference_t<decltype(::CallWindowProcW)>;
    auto system = reinterpret_cast<CallFunction>(SKSkinApiHook()->GetSystemEntry(kSKApiCallWindowProcW));
    // Falls back to the import of CallWindowProcW only when the hook has no system entry for that
    // slot.
    return (system ? system : CallWindowProcW)(procedure, window, message, wParam, lParam);
}

void CALLBACK SkinRefreshTimerProc(HWND window, UINT, UINT_PTR id, DWORD)
{
    CSKSkinManager* manager = SKPeekSkinManager();
    CSKSkinObject* object = manager ? manager->AcquireSkinObject(window) : nullptr;
    // The timer goes when its window has no object left, so it does not keep firing for nothing.
    if (!object) {
        KillTimer(window, id);
        return;
    }
    // The frame's deferred client-area recalculation takes the timer.
    object->SendMessage(WM_TIMER, id, 0);
    object->InternalRelease();
}

}  // namespace

UINT SKSkinUpdateStateMessage()
{
    // Registered on first use only; the same string always yields the same message number, so
    // every module using this function agrees on it.
    static const UINT message = RegisterWindowMessageW(L"WM_SKINKIT_UPDATESTATE");
    return message;
}

UINT SKSkinQueryStateMessage()
{
    static const UINT message = RegisterWindowMessageW(L"WM_SKINKIT_QUERYSTATE");
    return message;
}

WNDPROC SKSkinOriginalProcedure(HWND window)
{
    SkinOriginalProcedures& records = OriginalProcedures();
    CSKSkinLockScope scope(records.lock);
    auto found = records.procedures.find(window);
    // Null for a window the toolkit never subclassed, or whose record was already forgotten.
    return found == records.procedures.end() ? nullptr : found->second;
}

IMPLEMENT_DYNCREATE(CSKSkinObject, CWnd)

CSKSkinObject::CSKSkinObject() = default;

CSKSkinObject::~CSKSkinObject()
{
    SetOwnSchema(nullptr);
    // The window is not the object's: it outlives it.
    m_hWnd = nullptr;
}

void CSKSkinObject::OnFinalRelease()
{
    // The object deletes itself on its last release, so nothing may touch it after an
    // InternalRelease that may be its last.
    delete this;
}

WNDPROC* CSKSkinObject::GetSuperWndProcAddr()
{
    // MFC calls the old procedure through this address, so default handling goes to the procedure
    // the window had before the toolkit's.
    return &m_oldProcedure;
}

LRESULT CSKSkinObject::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Only the head descriptor is copied under the lock and the call is made outside it, so a
    // message sent while the procedure runs can push its own descriptor.
    DEFWINDOW_DESCRIPTIOR top;
    bool any = false;
    {
        CSKSkinLockScope scope(m_lock);
        if (!m_descriptors.IsEmpty()) {
            top = m_descriptors.GetHead();
            any = true;
        }
    }
    // Kind 0 (the object's own handling) or no descriptor at all goes to the window's old
    // procedure, or to DefWindowProcW when there is none.
    if (!any || top.kind == 0)
        return m_oldProcedure ? CallWindowProcW(m_oldProcedure, m_hWnd, message, wParam, lParam)
                              : DefWindowProcW(m_hWnd, message, wParam, lParam);
    switch (top.kind) {
    // Kind 1 replays CallWindowProc with the called procedure kept in extra; kinds 2, 3 and 5
    // share the plain window-procedure signature; kind 4 passes extra as the MDI client window.
    case 1:
        return reinterpret_cast<LRESULT(CALLBACK*)(WNDPROC, HWND, UINT, WPARAM, LPARAM)>(top.unpatched)(
            reinterpret_cast<WNDPROC>(top.extra), m_hWnd, message, wParam, lParam);
    case 2:
    case 3:
    case 5:
        return reinterpret_cast<WNDPROC>(top.unpatched)(m_hWnd, message, wParam, lParam);
    case 4:
        return reinterpret_cast<LRESULT(CALLBACK*)(HWND, HWND, UINT, WPARAM, LPARAM)>(top.unpatched)(
            m_hWnd, static_cast<HWND>(top.extra), message, wParam, lParam);
    default:
        return 0;
    }
}

void CSKSkinObject::OnSkinChanged(BOOL, BOOL)
{
    RefreshSkinMetrics();
}

void CSKSkinObject::OnAttached(const CREATESTRUCTW*, BOOL automatic)
{
    // Only windows that have a permanent MFC object are asked whether they draw themselves; a
    // nonzero answer makes the object stand back.
    if (CWnd::FromHandlePermanent(m_hWnd))
        m_selfDrawn = ::SendMessageW(m_hWnd, SKSkinQueryStateMessage(), 0, 0) != 0;
    // Objects attached automatically by the creation hook skip the metrics refresh here.
    if (!automatic)
        RefreshSkinMetrics();
}

BOOL CSKSkinObject::HandleMessage(UINT message, WPARAM& wParam, LPARAM& lParam, LRESULT& result)
{
    // A message the default procedure will bring back is left to the old procedure here, so the
    // object sees it once, on the default-procedure path.
    if (IsPassedThrough(message) || CanHandleInDefaultProc(message))
        return FALSE;
    return OnWndMsg(message, wParam, lParam, &result);
}

BOOL CSKSkinObject::HandleDefaultProcMessage(UINT message, WPARAM& wParam, LPARAM& lParam, LRESULT& result)
{
    if (IsPassedThrough(message))
        return FALSE;
    // A query-state message that gets down to a default procedure is answered 0 here, which reads
    // as not drawing itself.
    if (message == SKSkinQueryStateMessage()) {
        result = 0;
        return TRUE;
    }
    return OnWndMsg(message, wParam, lParam, &result);
}

BOOL CSKSkinObject::CanHandleInDefaultProc(UINT message)
{
    // WM_TIMER and windows whose old procedure is a system one are always handled on the
    // window-procedure path.
    if (message == WM_TIMER || m_systemProcedure)
        return FALSE;
    // FALSE only when the object needs its own procedure and subclassing is not forced; TRUE in
    // every other case.
    return !(m_needsOwnProcedure && !m_forceSubclassing);
}

BOOL CSKSkinObject::IsPassedThrough(UINT message)
{
    // The four messages listed here never reach the object.
    switch (message) {
    case WM_ACTIVATE:
    case WM_SETCURSOR:
    case WM_NOTIFY:
    case WM_COMMAND:
        return TRUE;
    default:
        break;
    }
    // The update-state message makes the object ask the window again whether it draws itself; it
    // is not passed through.
    if (message == SKSkinUpdateStateMessage())
        m_selfDrawn = ::SendMessageW(m_hWnd, SKSkinQueryStateMessage(), 0, 0) != 0;
    return FALSE;
}

void CSKSkinObject::Attach(HWND window, const CREATESTRUCTW* creationRecord, BOOL automatic)
{
    m_hWnd = window;
    m_unicodeWindow = IsWindowUnicode(window);
    // IsWindowUnicode picks the W or A getter, so the procedure read back is the window's real one
    // and not a conversion thunk.
    m_oldProcedure = reinterpret_cast<WNDPROC>(m_unicodeWindow ? GetWindowLongPtrW(window, GWLP_WNDPROC)
                                                               : GetWindowLongPtrA(window, GWLP_WNDPROC));
    // A window the toolkit subclassed already (for an object before this
    // one) keeps that one subclass, and this object takes it over with the
    // recorded procedure: else the toolkit's procedure would be its own old
    // procedure and call itself without end.
    if (WNDPROC original = SKSkinOriginalProcedure(window)) {
        m_oldProcedure = original;
        m_subclassed = TRUE;
    }
    // Only windows whose old procedure is a system one, or objects that force it, are subclassed;
    // the others are reached through the replaced default procedures alone.
    m_systemProcedure = SKIsSystemProcedure(reinterpret_cast<const void*>(m_oldProcedure));
    if (m_systemProcedure || m_forceSubclassing)
        Subclass();
    // OnAttached runs after the subclass is in place, so it sees the final subclassed state.
    OnAttached(creationRecord, automatic);
}

void CSKSkinObject::HandOverWindow(BOOL automatic)
{
    // The window keeps the toolkit's procedure and its recorded original, so the next object to
    // attach takes the subclass over in Attach.
    m_subclassed = FALSE;
    OnDetached(automatic);
}

void CSKSkinObject::Subclass()
{
    // Subclassing twice would record the toolkit's own procedure as the old one, so it is skipped.
    if (m_subclassed || !m_hWnd)
        return;
    const auto mine = reinterpret_cast<LONG_PTR>(&SKSkinObjectWindowProc);
    m_oldProcedure = reinterpret_cast<WNDPROC>(m_unicodeWindow ? SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, mine)
                                                               : SetWindowLongPtrA(m_hWnd, GWLP_WNDPROC, mine));
    // SetWindowLongPtr returns the previous procedure; it becomes the recorded original unless an
    // earlier one is already recorded for the window.
    RecordOriginalProcedure(m_hWnd, m_oldProcedure);
    m_subclassed = TRUE;
}

void CSKSkinObject::Unsubclass(BOOL automatic)
{
    if (m_subclassed && m_hWnd) {
        // Given back only while the toolkit's procedure is the window's;
        // under a later subclass the toolkit's procedure stays in the chain
        // and passes on through the recorded procedure.
        if (reinterpret_cast<WNDPROC>(GetWindowLongPtrW(m_hWnd, GWLP_WNDPROC)) == &SKSkinObjectWindowProc) {
            if (m_unicodeWindow)
                SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_oldProcedure));
            else
                SetWindowLongPtrA(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_oldProcedure));
            ForgetOriginalProcedure(m_hWnd);
        }
        m_subclassed = FALSE;
    }
    OnDetached(automatic);
}

CSKSkinManagerSchema* CSKSkinObject::GetSchema() const
{
    if (m_ownSchema)
        return m_ownSchema;
    return m_manager ? m_manager->GetCurrentSchema() : nullptr;
}

void CSKSkinObject::SetOwnSchema(CSKSkinManagerSchema* schema)
{
    // The new schema gets its reference before the old one loses its own, so passing the schema
    // already held cannot free it in between.
    if (schema)
        schema->InternalAddRef();
    if (m_ownSchema)
        m_ownSchema->InternalRelease();
    m_ownSchema = schema;
}

CSKSkinManagerClass* CSKSkinObject::GetSkinClass()
{
    // Null without a manager; otherwise the manager picks the class from this object and
    // m_themeClassName.
    return m_manager ? m_manager->LookupSkinClass(this, m_themeClassName) : nullptr;
}

BOOL CSKSkinObject::IsSkinActive() const
{
    return !m_selfDrawn && m_hWnd && m_manager && m_manager->IsEnabled();
}

LRESULT CSKSkinObject::CallDefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    SkinDescriptorScope scope(this, message, 0, nullptr, nullptr);
    return DefWindowProc(message, wParam, lParam);
}

CSKSkinManagerMetrics* CSKSkinObject::GetMetrics() const
{
    CSKSkinManagerSchema* schema = GetSchema();
    return schema ? schema->GetMetrics() : nullptr;
}

COLORREF CSKSkinObject::GetColor(int index) const
{
    if (CSKSkinManagerMetrics* metrics = GetMetrics())
        return index >= 0 && index <= 30 ? metrics->GetColor(index) : 0;
    return SKGetColor(index);
}

void CSKSkinObject::PushDescriptor(UINT message, int kind, void* unpatched, void* extra)
{
    // Each descriptor holds a reference on the object, so the object lives until its handling of
    // that message has ended.
    InternalAddRef();
    DEFWINDOW_DESCRIPTIOR descriptor;
    descriptor.kind = kind;
    descriptor.unpatched = unpatched;
    descriptor.extra = extra;
    descriptor.message = message;
    CSKSkinLockScope scope(m_lock);
    m_descriptors.AddHead(descriptor);
}

void CSKSkinObject::PopDescriptor()
{
    {
        CSKSkinLockScope scope(m_lock);
        if (!m_descriptors.IsEmpty())
            m_descriptors.RemoveHead();
    }
    // The release comes after the lock scope ends, because the last release deletes the object and
    // its lock with it.
    InternalRelease();
}

UINT CSKSkinObject::CurrentDescriptorMessage()
{
    CSKSkinLockScope scope(m_lock);
    // 0 when no message is being handled, that is, when the descriptor list is empty.
    return m_descriptors.IsEmpty() ? 0 : m_descriptors.GetHead().message;
}

CSKSkinObject* CSKSkinObjectClassInfo::CreateSkinObject(LPCWSTR, const CREATESTRUCTW*)
{
    // Placeholder infos made for synonyms without a class have no runtime class and create
    // nothing.
    if (!m_runtimeClass)
        return nullptr;
    CObject* made = m_runtimeClass->CreateObject();
    if (!made)
        return nullptr;
    // A class whose name resolved to something other than a skin object is deleted again, and no
    // object is returned.
    if (!made->IsKindOf(RUNTIME_CLASS(CSKSkinObject))) {
        delete made;
        return nullptr;
    }
    return static_cast<CSKSkinObject*>(made);
}

void CSKSkinObjectClassInfo::AddClass(LPCWSTR className)
{
    if (m_table)
        m_table->AddClass(className, this);
}

void CSKSkinObjectClassInfo::RemoveFromTable()
{
    if (m_table)
        m_table->RemoveInfo(this);
}

CSKSkinObjectClassInfo* CSKSkinObjectClassMap::AddClass(LPCWSTR className, CSKSkinObjectClassInfo* info)
{
    if (!className || !info)
        return info;
    // Keys are upper-cased, so "Edit" and "EDIT" name one entry.
    CString key = className;
    key.MakeUpper();
    // The first table an info joins takes its initial reference; each later entry adds one, and
    // each removal releases one.
    if (info->m_table)
        info->InternalAddRef();
    else
        info->m_table = this;
    void* previous = nullptr;
    // A replaced entry loses its reference; re-adding the same info under the same key adds one
    // and releases one, leaving its count unchanged.
    if (m_map.Lookup(key, previous))
        static_cast<CSKSkinObjectClassInfo*>(previous)->InternalRelease();
    m_map.SetAt(key, info);
    return info;
}

CSKSkinObjectClassInfo* CSKSkinObjectClassMap::Lookup(LPCWSTR className) const
{
    if (!className)
        return nullptr;
    CString key = className;
    key.MakeUpper();
    void* found = nullptr;
    return m_map.Lookup(key, found) ? static_cast<CSKSkinObjectClassInfo*>(found) : nullptr;
}

void CSKSkinObjectClassMap::AddSynonym(LPCWSTR className, LPCWSTR existingName)
{
    // An existing entry is never replaced by a synonym.
    if (!className || Lookup(className))
        return;
    // A synonym of a name that is not in the map is dropped; with no existing name, a placeholder
    // info whose CreateSkinObject returns null is entered instead.
    if (existingName && *existingName) {
        if (CSKSkinObjectClassInfo* info = Lookup(existingName))
            AddClass(className, info);
        return;
    }
    AddClass(className, new CSKSkinObjectClassInfo(nullptr));
}

void CSKSkinObjectClassMap::RemoveClass(LPCWSTR className)
{
    if (!className)
        return;
    CString key = className;
    key.MakeUpper();
    void* found = nullptr;
    if (!m_map.Lookup(key, found))
        return;
    // The key leaves the map before the release, which may delete the info.
    m_map.RemoveKey(key);
    static_cast<CSKSkinObjectClassInfo*>(found)->InternalRelease();
}

void CSKSkinObjectClassMap::RemoveInfo(CSKSkinObjectClassInfo* info)
{
    CArray<CString, const CString&> names;
    for (POSITION p = m_map.GetStartPosition(); p;) {
        CString name;
        void* value = nullptr;
        m_map.GetNextAssoc(p, name, value);
        if (value == info)
            names.Add(name);
    }
    // The last release may delete the info: releases come after the walk.
    for (INT_PTR i = 0; i < names.GetSize(); ++i) {
        m_map.RemoveKey(names[i]);
        info->InternalRelease();
    }
}

void CSKSkinObjectClassMap::RemoveAll()
{
    CArray<CSKSkinObjectClassInfo*, CSKSkinObjectClassInfo*> values;
    for (POSITION p = m_map.GetStartPosition(); p;) {
        CString name;
        void* value = nullptr;
        m_map.GetNextAssoc(p, name, value);
        values.Add(static_cast<CSKSkinObjectClassInfo*>(value));
    }
    // The map is emptied before any release, so a release that deletes an info never finds a stale
    // entry in the map.
    m_map.RemoveAll();
    for (INT_PTR i = 0; i < values.GetSize(); ++i)
        values[i]->InternalRelease();
}

void CSKSkinObjectClassMap::AddBuiltInRows()
{
    struct Row {
        LPCWSTR name;
        LPCSTR skinObject;  // null: a synonym, or never skinned without one
        LPCWSTR synonymOf;
    };
    // Order matters: a synonym row comes after the row it names, and it is dropped when that row's
    // skin-object class is not in the program, because Lookup then finds nothing.
    static const Row rows[] = {
        {L"ComboBox", "CSKSkinObjectComboBox", nullptr},
        {L"Edit", "CSKSkinObjectEdit", nullptr},
        {L"SysIPAddress32", nullptr, L"Edit"},
        {L"msctls_hotkey32", nullptr, L"Edit"},
        {L"SysDateTimePick32", "CSKSkinObjectDateTime", nullptr},
        {L"SysMonthCal32", "CSKSkinObjectMonthCal", nullptr},
        {L"ListBox", "CSKSkinObjectListBox", nullptr},
        {L"ComboLBox", nullptr, L"ListBox"},
        {L"ScrollBar", "CSKSkinObjectScrollBar", nullptr},
        {L"ATL:ScrollBar", nullptr, L"ScrollBar"},
        {L"SysListView32", "CSKSkinObjectListView", nullptr},
        {L"SysHeader32", "CSKSkinObjectHeader", nullptr},
        {L"msctls_statusbar32", "CSKSkinObjectStatusBar", nullptr},
        {L"SysTreeView32", "CSKSkinObjectTreeView", nullptr},
        {L"msctls_progress32", "CSKSkinObjectProgress", nullptr},
        {L"msctls_trackbar32", "CSKSkinObjectTrackBar", nullptr},
        {L"SysTabControl32", "CSKSkinObjectTab", nullptr},
        {L"MDIClient", "CSKSkinObjectMDIClient", nullptr},
        {L"msctls_updown32", "CSKSkinObjectSpin", nullptr},
        {L"ToolbarWindow32", "CSKSkinObjectToolBar", nullptr},
        {L"Button", "CSKSkinObjectButton", nullptr},
        {L"TButton", nullptr, L"Button"},
        {L"TEdit", nullptr, L"Edit"},
        {L"TMemo", nullptr, L"Edit"},
        {L"TNewProgressBar", nullptr, L"msctls_progress32"},
        {L"TRichEditViewer", nullptr, L"Edit"},
        {L"TRadioButton", nullptr, L"Button"},
        {L"TCheckBox", nullptr, L"Button"},
        {L"TComboBox", nullptr, L"ComboBox"},
        {L"TGroupBox", nullptr, L"Button"},
        {L"TScrollBar", nullptr, L"ScrollBar"},
        {L"TProgressBar", nullptr, L"msctls_progress32"},
        {L"TTrackBar", nullptr, L"msctls_trackbar32"},
        {L"TTabControl", nullptr, L"SysTabControl32"},
        {L"TTreeView", nullptr, L"SysTreeView32"},
        {L"TListView", nullptr, L"SysListView32"},
        {L"TListBox", nullptr, L"ListBox"},
        {L"#32768", nullptr, nullptr},
        {L"SKSkinManagerMenu", nullptr, nullptr},
        {L"SysPager", nullptr, nullptr},
    };
    for (const Row& row : rows) {
        if (row.skinObject) {
            // A row is entered once its skin-object class is in the program.
            if (const CRuntimeClass* runtimeClass = CRuntimeClass::FromName(row.skinObject))
                AddClass(row.name, new CSKSkinObjectClassInfo(runtimeClass));
        } else {
            AddSynonym(row.name, row.synonymOf);
        }
    }
}

LRESULT CSKSkinObject::OnPaintClient(WPARAM, LPARAM)
{
    CSKSkinObjectPaintDC dc(m_hWnd);
    DrawClient(&dc);
    return 0;
}

BOOL CSKSkinObject::ChangeHotElement(int& current, int hot, int none, const RECT* area)
{
    if (hot == current)
        return FALSE;
    // The area is invalidated without erasing whenever the hot element changes; only a move onto
    // an element other than none starts tracking mouse leave.
    current = hot;
    ::InvalidateRect(m_hWnd, area, FALSE);
    if (hot != none)
        TrackMouseLeave();
    return TRUE;
}

void CSKSkinObject::TrackMouseLeave(BOOL nonClient)
{
    // Leave tracking ends with each leave, so it is asked again each time an element becomes hot.
    TRACKMOUSEEVENT track{sizeof(track), DWORD(TME_LEAVE | (nonClient ? TME_NONCLIENT : 0)), m_hWnd, HOVER_DEFAULT};
    ::TrackMouseEvent(&track);
}

CSKSkinObjectPaintDC::CSKSkinObjectPaintDC(CWnd* window) : m_hWnd(window ? window->m_hWnd : nullptr)
{
    Begin();
}

CSKSkinObjectPaintDC::CSKSkinObjectPaintDC(HWND window) : m_hWnd(window)
{
    Begin();
}

void CSKSkinObjectPaintDC::Begin()
{
    const MSG& current = AfxGetThreadState()->m_lastSentMsg;
    // A DC passed in the current message's wParam is drawn on as it is; only without one is
    // BeginPaint used, and only then does the destructor call EndPaint.
    if (current.wParam) {
        Attach(reinterpret_cast<HDC>(current.wParam));
        return;
    }
    HDC dc = BeginPaint(m_hWnd, &m_ps);
    // A failed BeginPaint throws; the window procedures below catch the exception and hand the
    // message to the old procedure.
    if (!dc)
        AfxThrowResourceException();
    m_begun = TRUE;
    Attach(dc);
}

CSKSkinObjectPaintDC::~CSKSkinObjectPaintDC()
{
    if (m_begun)
        EndPaint(m_hWnd, &m_ps);
    // Detach leaves the DC alive: it belongs to the caller or to the BeginPaint and EndPaint pair.
    Detach();
}

LRESULT CALLBACK SKSkinObjectWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    CSKSkinManager* manager = SKPeekSkinManager();
    CSKSkinObject* object = manager ? manager->AcquireSkinObject(window) : nullptr;
    if (!object) {
        // The object went while the window was still subclassed: the
        // window keeps its own procedure.
        WNDPROC original = SKSkinOriginalProcedure(window);
        // The record goes with the window's last message, so a reused handle does not find it.
        if (message == WM_NCDESTROY)
            ForgetOriginalProcedure(window);
        return original ? SkinCallOldProcedure(original, window, message, wParam, lParam) : 0;
    }
    WNDPROC old = object->GetOldProcedure();
    // With skinning disabled the object only watches for WM_NCDESTROY; every message goes on to
    // the old procedure.
    if (!manager->IsEnabled()) {
        if (message == WM_NCDESTROY) {
            manager->DetachSkinObject(window, TRUE);
            ForgetOriginalProcedure(window);
        }
        object->InternalRelease();
        return SkinCallOldProcedure(old, window, message, wParam, lParam);
    }
    LRESULT result = 0;
    BOOL handled = FALSE;
    {
        // The record scope also covers the call to the old procedure, so code below it reads this
        // message as the last one sent.
        SkinLastMessageScope record(window, message, wParam, lParam);
        if (message == WM_NCDESTROY) {
            manager->DetachSkinObject(window, TRUE);
            ForgetOriginalProcedure(window);
        } else if (!object->IsSelfDrawn() || message == SKSkinUpdateStateMessage()) {
            try {
                SkinDescriptorScope scope(object, message, 0, nullptr, nullptr);
                handled = object->HandleMessage(message, wParam, lParam, result);
            } catch (CException* exception) {
                // Nothing leaves a window procedure: the old procedure answers.
                exception->Delete();
                handled = FALSE;
            } catch (...) {
                handled = FALSE;
            }
        }
        if (!handled)
            result = SkinCallOldProcedure(old, window, message, wParam, lParam);
    }
    object->InternalRelease();
    return result;
}

LRESULT CALLBACK SKSkinCreationHookProc(int code, WPARAM wParam, LPARAM lParam)
{
    CSKSkinManager* manager = SKPeekSkinManager();
    const LRESULT next = CallNextHookEx(SKGetSkinManagerThreadState()->m_hook, code, wParam, lParam);
    // The next hook is called first and its result is always returned; an attach that fails only
    // leaves the window unskinned.
    if (code == HCBT_CREATEWND && manager && manager->GetSkinNewWindows()) {
        auto window = reinterpret_cast<HWND>(wParam);
        wchar_t className[50] = {};
        // GetClassNameW truncates to 49 characters, so longer class names reach the manager cut
        // short.
        GetClassNameW(window, className, 50);
        auto* record = reinterpret_cast<CBT_CREATEWNDW*>(lParam);
        try {
            manager->AttachSkinObject(window, className, record ? record->lpcs : nullptr, TRUE);
        } catch (CException* exception) {
            // The window is made unskinned.
            exception->Delete();
        } catch (...) {
        }
    }
    return next;
}

void CALLBACK SKSkinWinEventProc(HWINEVENTHOOK, DWORD event, HWND window, LONG objectId, LONG, DWORD, DWORD)
{
    if (event != EVENT_OBJECT_REORDER || objectId != OBJID_WINDOW)
        return;
    CSKSkinManager* manager = SKPeekSkinManager();
    if (!manager || !manager->IsEnabled() || !(manager->GetApplyFlags() & SK_APPLY_FRAME))
        return;
    CSKSkinObject* object = manager->AcquireSkinObject(window);
    if (!object)
        return;
    if (IsWindow(window) && (GetWindowLongW(window, GWL_STYLE) & 0xF00000))
        SetTimer(window, kSkinRefreshTimer, 1000, &SkinRefreshTimerProc);
    object->InternalRelease();
}

BOOL SKSkinRouteDefaultProc(HWND window, void* unpatched, int kind, void* extra, UINT message, WPARAM& wParam,
                            LPARAM& lParam, LRESULT& result)
{
    CSKSkinManager* manager = SKPeekSkinManager();
    if (!manager || !manager->IsEnabled())
        return FALSE;
    CSKSkinObject* object = manager->AcquireSkinObject(window);
    if (!object)
        return FALSE;
    BOOL handled = FALSE;
    // A window that draws itself still reaches its object with
    // WM_SKINKIT_UPDATESTATE, as through the toolkit's procedure: else an
    // application window could never give its drawing back.
    const BOOL selfDrawn = object->IsSelfDrawn() && message != SKSkinUpdateStateMessage();
    // A message the object is already handling passes on: the old procedure that its DefWindowProc
    // calls may call a replaced default procedure, which would otherwise route the same message
    // back to it.
    if (selfDrawn || message == object->CurrentDescriptorMessage()) {
        handled = FALSE;
    } else if (kind == 1 && extra == reinterpret_cast<void*>(&SKSkinObjectWindowProc)) {
        // A subclass over the toolkit's passing a message down: the
        // toolkit's procedure hands it to the object, once.
        handled = FALSE;
    } else if (message == WM_NCDESTROY && !object->IsSubclassed()) {
        // A window that was never subclassed loses its object at WM_NCDESTROY here, since the
        // toolkit's procedure will never see that message.
        manager->DetachSkinObject(window, TRUE);
    } else if (kind == 1 && object->CanHandleInDefaultProc(message) && extra && !SKIsSystemProcedure(extra)) {
        // Only calls that forward to a system control's procedure are taken.
        handled = FALSE;
    } else {
        SkinLastMessageScope record(window, message, wParam, lParam);
        try {
            SkinDescriptorScope scope(object, message, kind, unpatched, extra);
            handled = object->HandleDefaultProcMessage(message, wParam, lParam, result);
        } catch (CException* exception) {
            exception->Delete();
            handled = FALSE;
        } catch (...) {
            handled = FALSE;
        }
    }
    object->InternalRelease();
    // The object's reference is released on every path; a true result means the caller returns
    // result and skips the system procedure.
    return handled;
}
