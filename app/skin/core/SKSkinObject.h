// The skin object of one window: bound to the window in the manager's
// window table, it sees the window's messages through the toolkit's window
// procedure (system controls, which it subclasses) or through the routing
// of the default procedures (application windows), and draws from the
// skin. Besides the base: the window-class table that chooses the class of
// skin object for a window class name, the paint device context of skin
// objects, the creation hook, the accessibility callback and the two
// registered messages by which a window says that it draws itself.
#pragma once

#include "app/skin/draw/SKSkinLock.h"
#include "win/classlib/classlib.h"
#include "win/oleacc.h"
#include "win/paint.h"
#include "win/window.h"

class CSKSkinManager;
class CSKSkinManagerSchema;
class CSKSkinManagerMetrics;
class CSKSkinManagerClass;
class CSKSkinObjectClassMap;

// "WM_SKINKIT_UPDATESTATE" and "WM_SKINKIT_QUERYSTATE", registered once.
UINT SKSkinUpdateStateMessage();
UINT SKSkinQueryStateMessage();

class CSKSkinObject : public CWnd {
    DECLARE_DYNCREATE(CSKSkinObject)

public:
    // One message being processed by the object.
    struct DEFWINDOW_DESCRIPTIOR {
        // 0 toolkit window procedure, 1 CallWindowProc, 2 DefWindowProc,
        // 3 DefMDIChildProc, 4 DefFrameProc, 5 DefDlgProc.
        int kind = 0;
        void* unpatched = nullptr;
        // Kind 1: the procedure CallWindowProc was asked to call; kind 4:
        // the MDI client.
        void* extra = nullptr;
        UINT message = 0;
    };

    CSKSkinObject();
    ~CSKSkinObject() override;

    void OnFinalRelease() override;
    WNDPROC* GetSuperWndProcAddr() override;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    virtual void OnSkinChanged(BOOL previousEnabled, BOOL newEnabled);
    virtual void RefreshSkinMetrics() {}
    virtual void OnAttached(const CREATESTRUCTW* creationRecord, BOOL automatic);
    virtual void OnDetached(BOOL) {}
    virtual BOOL HandleMessage(UINT message, WPARAM& wParam, LPARAM& lParam, LRESULT& result);
    virtual BOOL HandleDefaultProcMessage(UINT message, WPARAM& wParam, LPARAM& lParam, LRESULT& result);
    virtual BOOL CanHandleInDefaultProc(UINT message);
    virtual BOOL IsPassedThrough(UINT message);

    void Attach(HWND window, const CREATESTRUCTW* creationRecord, BOOL automatic);
    void Subclass();
    void Unsubclass(BOOL automatic);
    // Replaced by another object for the same window: the toolkit's
    // subclass, if any, stays for the new object; told it was detached.
    void HandOverWindow(BOOL automatic);

    CSKSkinManagerSchema* GetSchema() const;
    // The own schema (one reference of the object's), or null.
    CSKSkinManagerSchema* GetOwnSchema() const { return m_ownSchema; }
    void SetOwnSchema(CSKSkinManagerSchema* schema);
    CSKSkinManagerClass* GetSkinClass();
    BOOL IsSkinActive() const;
    LRESULT CallDefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    CSKSkinManagerMetrics* GetMetrics() const;
    COLORREF GetColor(int index) const;

    void PushDescriptor(UINT message, int kind, void* unpatched, void* extra);
    void PopDescriptor();
    UINT CurrentDescriptorMessage();

    void SetManager(CSKSkinManager* manager) { m_manager = manager; }
    CSKSkinManager* GetManager() const { return m_manager; }
    WNDPROC GetOldProcedure() const { return m_oldProcedure; }
    BOOL IsSystemProcedure() const { return m_systemProcedure; }
    BOOL IsSubclassed() const { return m_subclassed; }
    BOOL IsSelfDrawn() const { return m_selfDrawn; }
    BOOL IsWindowsForms() const { return m_windowsForms; }
    void SetWindowsForms(BOOL value) { m_windowsForms = value; }
    // 2 for a dialog, 6 for a page inside a tabbed, non-wizard sheet; kept
    // here until the frame objects carry it.
    int GetDialogKind() const { return m_dialogKind; }
    void SetDialogKind(int kind) { m_dialogKind = kind; }
    const CString& GetThemeClassName() const { return m_themeClassName; }

    // The one paint entry of the skin objects that draw a control's client
    // area themselves: such an object's message map sends WM_PAINT to
    // OnPaintClient, which opens the paint DC (the DC the message carries,
    // else BeginPaint's), hands it to DrawClient and answers 0, as a window
    // that has painted does.
    virtual void DrawClient(CDC*) {}
    LRESULT OnPaintClient(WPARAM, LPARAM);

    // Hover tracking, one way for every skin object: the element under the
    // cursor (a code of the object's own, none for nothing) becomes hot;
    // when that changes, the area (the whole client area without one) is
    // redrawn and, while something is hot, the system is asked to say when
    // the cursor leaves. FALSE when nothing changed.
    BOOL ChangeHotElement(int& current, int hot, int none = 0, const RECT* area = nullptr);
    // Asks the system for WM_MOUSELEAVE (WM_NCMOUSELEAVE when the cursor is
    // over the non-client area).
    void TrackMouseLeave(BOOL nonClient = FALSE);

protected:
    WNDPROC m_oldProcedure = nullptr;
    CSKSkinManager* m_manager = nullptr;
    CString m_themeClassName;
    BOOL m_needsOwnProcedure = FALSE;
    BOOL m_windowsForms = FALSE;
    BOOL m_selfDrawn = FALSE;
    BOOL m_unicodeWindow = TRUE;
    CSKSkinLock m_lock;
    BOOL m_systemProcedure = FALSE;
    BOOL m_subclassed = FALSE;
    BOOL m_forceSubclassing = FALSE;
    CSKSkinManagerSchema* m_ownSchema = nullptr;
    CList<DEFWINDOW_DESCRIPTIOR, DEFWINDOW_DESCRIPTIOR&> m_descriptors{10};
    int m_dialogKind = 0;
};

// Which skin object a window class gets: a runtime class (made by dynamic
// creation), or none when windows of the class are never skinned.
class CSKSkinObjectClassInfo : public CCmdTarget {
public:
    explicit CSKSkinObjectClassInfo(const CRuntimeClass* runtimeClass) : m_runtimeClass(runtimeClass) {}
    virtual CSKSkinObject* CreateSkinObject(LPCWSTR className, const CREATESTRUCTW* creationRecord);
    void AddClass(LPCWSTR className);
    void RemoveFromTable();
    const CRuntimeClass* GetRuntimeClass_() const { return m_runtimeClass; }

private:
    friend class CSKSkinObjectClassMap;
    const CRuntimeClass* m_runtimeClass;
    CSKSkinObjectClassMap* m_table = nullptr;
};

// Upper-cased window class name → class info; one reference per name.
class CSKSkinObjectClassMap {
public:
    CSKSkinObjectClassMap() = default;
    ~CSKSkinObjectClassMap() { RemoveAll(); }
    CSKSkinObjectClassMap(const CSKSkinObjectClassMap&) = delete;
    CSKSkinObjectClassMap& operator=(const CSKSkinObjectClassMap&) = delete;

    CSKSkinObjectClassInfo* AddClass(LPCWSTR className, CSKSkinObjectClassInfo* info);
    CSKSkinObjectClassInfo* Lookup(LPCWSTR className) const;
    void AddSynonym(LPCWSTR className, LPCWSTR existingName);
    void RemoveClass(LPCWSTR className);
    void RemoveInfo(CSKSkinObjectClassInfo* info);
    void RemoveAll();
    // The built-in rows whose skin-object classes this program has (found
    // by class name), their synonyms and the never-skinned names.
    void AddBuiltInRows();
    INT_PTR GetCount() const { return m_map.GetCount(); }

private:
    CMapStringToPtr m_map;
};

// The device context of a paint message: the one the message carried in
// wParam, else BeginPaint's (EndPaint at the end).
class CSKSkinObjectPaintDC : public CDC {
public:
    explicit CSKSkinObjectPaintDC(CWnd* window);
    explicit CSKSkinObjectPaintDC(HWND window);
    ~CSKSkinObjectPaintDC() override;

    PAINTSTRUCT m_ps{};
    // TRUE when the DC is the one the message carried (no BeginPaint, so the
    // background was not erased).
    BOOL IsGiven() const { return !m_begun; }

private:
    void Begin();
    HWND m_hWnd;
    BOOL m_begun = FALSE;
};

// The toolkit's window procedure, installed by Subclass.
LRESULT CALLBACK SKSkinObjectWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The per-thread creation hook (WH_CBT).
LRESULT CALLBACK SKSkinCreationHookProc(int code, WPARAM wParam, LPARAM lParam);
// The accessibility event callback (its event source is absent here; it is
// callable directly).
void CALLBACK SKSkinWinEventProc(HWINEVENTHOOK hook, DWORD event, HWND window, LONG objectId, LONG childId,
                                 DWORD thread, DWORD time);
// The routing of a patched default procedure: TRUE when the window's skin
// object handled the message (result set). kind and extra as in
// DEFWINDOW_DESCRIPTIOR; unpatched is the system function before patching.
BOOL SKSkinRouteDefaultProc(HWND window, void* unpatched, int kind, void* extra, UINT message, WPARAM& wParam,
                            LPARAM& lParam, LRESULT& result);
// The procedure a window had before the toolkit subclassed it, kept until
// WM_NCDESTROY (null for a window never subclassed).
WNDPROC SKSkinOriginalProcedure(HWND window);
