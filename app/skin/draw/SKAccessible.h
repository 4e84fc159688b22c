// The base of the toolkit's accessible objects: the accessibility interface
// (IAccessible) forwarded to virtual operations, and the accessibility
// functions bound by name. The accessibility library is loaded on first use;
// where it or NotifyWinEvent is missing, the calls answer E_FAIL or do
// nothing.
#pragma once

#include "app/skin/draw/SKModuleHandle.h"
#include "win/classlib/classlib.h"
#include "win/oleacc.h"

class CSKAccessible {
public:
    CSKAccessible();
    virtual ~CSKAccessible();
    CSKAccessible(const CSKAccessible&) = delete;
    CSKAccessible& operator=(const CSKAccessible&) = delete;

    // The operations the interface forwards to. The base answers E_NOTIMPL,
    // S_FALSE for focus and selection.
    virtual HRESULT GetAccessibleParent(IDispatch** parent);
    virtual HRESULT GetAccessibleChildCount(LONG* count);
    virtual HRESULT GetAccessibleChild(VARIANT child, IDispatch** object);
    virtual HRESULT GetAccessibleName(VARIANT child, BSTR* name);
    virtual HRESULT GetAccessibleValue(VARIANT child, BSTR* value);
    virtual HRESULT GetAccessibleDescription(VARIANT child, BSTR* description);
    virtual HRESULT GetAccessibleRole(VARIANT child, VARIANT* role);
    virtual HRESULT GetAccessibleState(VARIANT child, VARIANT* state);
    virtual HRESULT GetAccessibleHelp(VARIANT child, BSTR* help);
    virtual HRESULT GetAccessibleHelpTopic(BSTR* helpFile, VARIANT child, LONG* topic);
    virtual HRESULT GetAccessibleKeyboardShortcut(VARIANT child, BSTR* shortcut);
    virtual HRESULT GetAccessibleFocus(VARIANT* child);
    virtual HRESULT GetAccessibleSelection(VARIANT* children);
    virtual HRESULT GetAccessibleDefaultAction(VARIANT child, BSTR* action);
    virtual HRESULT AccessibleSelect(LONG flags, VARIANT child);
    virtual HRESULT AccessibleLocation(LONG* left, LONG* top, LONG* width, LONG* height, VARIANT child);
    virtual HRESULT AccessibleNavigate(LONG direction, VARIANT start, VARIANT* end);
    virtual HRESULT AccessibleHitTest(LONG x, LONG y, VARIANT* child);
    virtual HRESULT AccessibleDoDefaultAction(VARIANT child);
    virtual HRESULT PutAccessibleName(VARIANT child, BSTR name);
    virtual HRESULT PutAccessibleValue(VARIANT child, BSTR value);
    // The command target whose reference count the interface shares; null
    // in the base.
    virtual CCmdTarget* GetAccessibleOwner();

    // The system's functions, where they exist.
    void NotifyWinEvent(DWORD event, HWND window, LONG objectId, LONG childId);
    HRESULT AccessibleObjectFromWindow(HWND window, DWORD objectId, REFIID riid, void** object);
    LRESULT LresultFromObject(REFIID riid, WPARAM wParam, IUnknown* object);

    // The child index a client's VARIANT names: -1 for a null pointer or a
    // type that names none, 0 for VT_EMPTY, the value of VT_I4 and VT_I2
    // (sign-extended), through VT_BYREF to those and to another VARIANT.
    static LONG GetChildIndex(const VARIANT* child);

    // The interface; its IUnknown counts on the owner's command target.
    IAccessible* GetInterface() { return &m_xAccessible; }

    class XAccessible : public IAccessible {
    public:
        explicit XAccessible(CSKAccessible* owner) : m_owner(owner) {}
        HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
        ULONG STDMETHODCALLTYPE AddRef() override;
        ULONG STDMETHODCALLTYPE Release() override;
        HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
        HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override;
        HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID locale,
                                                DISPID* ids) override;
        HRESULT STDMETHODCALLTYPE Invoke(DISPID member, REFIID riid, LCID locale, WORD flags, DISPPARAMS* params,
                                         VARIANT* result, EXCEPINFO* exception, UINT* argumentError) override;
        HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override;
        HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* count) override;
        HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override;
        HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override;
        HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override;
        HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override;
        HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override;
        HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override;
        HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override;
        HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* helpFile, VARIANT child, LONG* topic) override;
        HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override;
        HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* child) override;
        HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* children) override;
        HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override;
        HRESULT STDMETHODCALLTYPE accSelect(LONG flags, VARIANT child) override;
        HRESULT STDMETHODCALLTYPE accLocation(LONG* left, LONG* top, LONG* width, LONG* height, VARIANT child) override;
        HRESULT STDMETHODCALLTYPE accNavigate(LONG direction, VARIANT start, VARIANT* end) override;
        HRESULT STDMETHODCALLTYPE accHitTest(LONG x, LONG y, VARIANT* child) override;
        HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override;
        HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override;
        HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override;

    private:
        CSKAccessible* m_owner;
    };

private:
    // Loads the accessibility library and binds its two functions, once.
    void LoadAccessibilityLibrary();

    XAccessible m_xAccessible{this};
    NOTIFYWINEVENT m_pfnNotifyWinEvent = nullptr;
    LRESULTFROMOBJECT m_pfnLresultFromObject = nullptr;
    ACCESSIBLEOBJECTFROMWINDOW m_pfnAccessibleObjectFromWindow = nullptr;
    CSKModuleHandle m_user32;
    CSKModuleHandle m_oleacc;
    bool m_oleaccTried = false;
};
