/*
 * Gives a window's accessibility support its defaults and its system entry points. The operations
 * answer E_NOTIMPL, or S_FALSE for focus and selection, until an owner type overrides them. The
 * nested XAccessible interface hands each IAccessible call to the operation of the same name and
 * keeps its reference count on the CCmdTarget that GetAccessibleOwner returns. NotifyWinEvent is
 * looked up in user32 when the object is built. The oleacc functions are looked up on first use,
 * only once. GetChildIndex turns a child VARIANT into a number the operations can switch on.
 */
#include "app/skin/draw/SKAccessible.h"

CSKAccessible::CSKAccessible()
{
    // When user32 cannot be opened or lacks the export, the pointer is not set by this lookup, and
    // NotifyWinEvent below calls only through a non-null pointer.
    if (m_user32.Init(L"user32.dll"))
        m_user32.GetProcAddress(&m_pfnNotifyWinEvent, "NotifyWinEvent");
}

CSKAccessible::~CSKAccessible() = default;

HRESULT CSKAccessible::GetAccessibleParent(IDispatch**)
{
    return E_NOTIMPL;
}

HRESULT CSKAccessible::GetAccessibleChildCount(LONG*)
{
    return E_NOTIMPL;
}

HRESULT CSKAccessible::GetAccessibleChild(VARIANT, IDispatch**)
{
    return E_NOTIMPL;
}

HRESULT CSKAccessible::GetAccessibleName(VARIANT, BSTR*)
{
    return E_NOTIMPL;
}

HRESULT CSKAccessible::GetAccessibleValue(VARIANT, BSTR*)
{
    return E_NOTIMPL;
}

HRESULT CSKAccessible::GetAccessibleDescription(VARIANT, BSTR*)
{
    return E_NOTIMPL;
}

HRESULT CSKAccessible::GetAccessibleRole(VARIANT, VARIANT*)
{
    return E_NOTIMPL;
}

HRESULT CSKAccessible::GetAccessibleState(VARIANT, VARIANT*)
{
    return E_NOTIMPL;
}

HRESULT CSKAccessible::GetAccessibleHelp(VARIANT, BSTR*)
{
    return E_NOTIMPL;
}

HRESULT CSKAccessible::GetAccessibleHelpTopic(BSTR*, VARIANT, LONG*)
{
    return E_NOTIMPL;
}

HRESULT CSKAccessible::GetAccessibleKeyboardShortcut(VARIANT, BSTR*)
{
    return E_NOTIMPL;
}

HRESULT CSKAccessible::GetAccessibleFocus(VARIANT*)
{
    // S_FALSE is the IAccessible answer for "nothing", not "not implemented": by default no child
    // has the focus.
    return S_FALSE;
}

HRESULT CSKAccessible::GetAccessibleSelection(VARIANT*)
{
    // As with focus, S_FALSE reports an empty selection.
    return S_FALSE;
}

HRESULT CSKAccessible::GetAccessibleDefaultAction(VARIANT, BSTR*)
{
    return E_NOTIMPL;
}

HRESULT CSKAccessible::AccessibleSelect(LONG, VARIANT)
{
    return E_NOTIMPL;
}

HRESULT CSKAccessible::AccessibleLocation(LONG*, LONG*, LONG*, LONG*, VARIANT)
{
    return E_NOTIMPL;
}

HRESULT CSKAccessible::AccessibleNavigate(LONG, VARIANT, VARIANT*)
{
    return E_NOTIMPL;
}

HRESULT CSKAccessible::AccessibleHitTest(LONG, LONG, VARIANT*)
{
    return E_NOTIMPL;
}

HRESULT CSKAccessible::AccessibleDoDefaultAction(VARIANT)
{
    return E_NOTIMPL;
}

HRESULT CSKAccessible::PutAccessibleName(VARIANT, BSTR)
{
    return E_NOTIMPL;
}

HRESULT CSKAccessible::PutAccessibleValue(VARIANT, BSTR)
{
    return E_NOTIMPL;
}

CCmdTarget* CSKAccessible::GetAccessibleOwner()
{
    // With no owner, XAccessible's AddRef and Release count nothing and return 1, so the
    // interface's lifetime is not tied to any object.
    return nullptr;
}

void CSKAccessible::NotifyWinEvent(DWORD event, HWND window, LONG objectId, LONG childId)
{
    // A missing export makes the notification a silent no-op rather than a failure.
    if (m_pfnNotifyWinEvent)
        m_pfnNotifyWinEvent(event, window, objectId, childId);
}

void CSKAccessible::LoadAccessibilityLibrary()
{
    if (m_oleaccTried)
        return;
    // The flag is set before the load, so a missing oleacc.dll or a missing export is not looked
    // up again on each call.
    m_oleaccTried = true;
    if (m_oleacc.Load(L"oleacc.dll")) {
        m_oleacc.GetProcAddress(&m_pfnAccessibleObjectFromWindow, "AccessibleObjectFromWindow");
        m_oleacc.GetProcAddress(&m_pfnLresultFromObject, "LresultFromObject");
    }
}

HRESULT CSKAccessible::AccessibleObjectFromWindow(HWND window, DWORD objectId, REFIID riid, void** object)
{
    LoadAccessibilityLibrary();
    // E_FAIL stands for "oleacc unavailable", both when the library failed to load and when the
    // export was absent.
    if (!m_pfnAccessibleObjectFromWindow)
        return E_FAIL;
    return m_pfnAccessibleObjectFromWindow(window, objectId, riid, object);
}

LRESULT CSKAccessible::LresultFromObject(REFIID riid, WPARAM wParam, IUnknown* object)
{
    LoadAccessibilityLibrary();
    // The same E_FAIL fallback is returned here as an LRESULT, so a caller answering WM_GETOBJECT
    // passes it back as the message result.
    if (!m_pfnLresultFromObject)
        return E_FAIL;
    return m_pfnLresultFromObject(riid, wParam, object);
}

LONG CSKAccessible::GetChildIndex(const VARIANT* child)
{
    // -1 means "no usable child"; 0 (VT_EMPTY) names the object itself. For example, VT_I4 holding
    // 3 gives 3, VT_BYREF|VT_I2 pointing at 3 gives 3, and a null reference gives -1.
    if (!child)
        return -1;
    switch (child->vt) {
    case VT_EMPTY:
        return 0;
    case VT_I4:
        return child->lVal;
    case VT_I2:
        return child->iVal;
    case VT_BYREF | VT_I4:
        return child->plVal ? *child->plVal : -1;
    case VT_BYREF | VT_I2:
        return child->piVal ? *child->piVal : -1;
    case VT_BYREF | VT_VARIANT:
        // One step: a reference to another reference names no child.
        if (!child->pvarVal || child->pvarVal->vt == (VT_BYREF | VT_VARIANT))
            return -1;
        // The recursion is at most one level deep, because the nested variant cannot itself be a
        // reference to a variant.
        return GetChildIndex(child->pvarVal);
    default:
        return -1;
    }
}

// The interface: its IUnknown on the owner's count, no late binding, and
// every accessibility member forwarded to the virtual operation of its name.

HRESULT CSKAccessible::XAccessible::QueryInterface(REFIID riid, void** object)
{
    if (!object)
        return E_POINTER;
    // One pointer answers all three interfaces, because IAccessible derives from IDispatch, which
    // derives from IUnknown.
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch) || IsEqualIID(riid, IID_IAccessible)) {
        *object = static_cast<IAccessible*>(this);
        // The reference is taken on the owner's count, so the returned pointer keeps the owner
        // alive, not a separate interface object.
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG CSKAccessible::XAccessible::AddRef()
{
    CCmdTarget* owner = m_owner->GetAccessibleOwner();
    // The value returned is the owner's external count, so clients see the owner's lifetime.
    return owner ? owner->ExternalAddRef() : 1;
}

ULONG CSKAccessible::XAccessible::Release()
{
    CCmdTarget* owner = m_owner->GetAccessibleOwner();
    return owner ? owner->ExternalRelease() : 1;
}

HRESULT CSKAccessible::XAccessible::GetTypeInfoCount(UINT*)
{
    return E_NOTIMPL;
}

HRESULT CSKAccessible::XAccessible::GetTypeInfo(UINT, LCID, ITypeInfo**)
{
    return E_NOTIMPL;
}

HRESULT CSKAccessible::XAccessible::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*)
{
    return E_NOTIMPL;
}

HRESULT CSKAccessible::XAccessible::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*)
{
    return E_NOTIMPL;
}

HRESULT CSKAccessible::XAccessible::get_accParent(IDispatch** parent)
{
    // Each member from here down passes its arguments unchanged to the owner's virtual operation.
    // The answer is that operation's, E_NOTIMPL for most defaults.
    return m_owner->GetAccessibleParent(parent);
}

HRESULT CSKAccessible::XAccessible::get_accChildCount(LONG* count)
{
    return m_owner->GetAccessibleChildCount(count);
}

HRESULT CSKAccessible::XAccessible::get_accChild(VARIANT child, IDispatch** object)
{
    return m_owner->GetAccessibleChild(child, object);
}

HRESULT CSKAccessible::XAccessible::get_accName(VARIANT child, BSTR* name)
{
    return m_owner->GetAccessibleName(child, name);
}

HRESULT CSKAccessible::XAccessible::get_accValue(VARIANT child, BSTR* value)
{
    return m_owner->GetAccessibleValue(child, value);
}

HRESULT CSKAccessible::XAccessible::get_accDescription(VARIANT child, BSTR* description)
{
    return m_owner->GetAccessibleDescription(child, description);
}

HRESULT CSKAccessible::XAccessible::get_accRole(VARIANT child, VARIANT* role)
{
    return m_owner->GetAccessibleRole(child, role);
}

HRESULT CSKAccessible::XAccessible::get_accState(VARIANT child, VARIANT* state)
{
    return m_owner->GetAccessibleState(child, state);
}

HRESULT CSKAccessible::XAccessible::get_accHelp(VARIANT child, BSTR* help)
{
    return m_owner->GetAccessibleHelp(child, help);
}

// The help file comes first, as in IAccessible's own order, and is passed on in that order.
HRESULT CSKAccessible::XAccessible::get_accHelpTopic(BSTR* helpFile, VARIANT child, LONG* topic)
{
    return m_owner->GetAccessibleHelpTopic(helpFile, child, topic);
}

HRESULT CSKAccessible::XAccessible::get_accKeyboardShortcut(VARIANT child, BSTR* shortcut)
{
    return m_owner->GetAccessibleKeyboardShortcut(child, shortcut);
}

HRESULT CSKAccessible::XAccessible::get_accFocus(VARIANT* child)
{
    return m_owner->GetAccessibleFocus(child);
}

HRESULT CSKAccessible::XAccessible::get_accSelection(VARIANT* children)
{
    return m_owner->GetAccessibleSelection(children);
}

HRESULT CSKAccessible::XAccessible::get_accDefaultAction(VARIANT child, BSTR* action)
{
    return m_owner->GetAccessibleDefaultAction(child, action);
}

HRESULT CSKAccessible::XAccessible::accSelect(LONG flags, VARIANT child)
{
    return m_owner->AccessibleSelect(flags, child);
}

HRESULT CSKAccessible::XAccessible::accLocation(LONG* left, LONG* top, LONG* width, LONG* height, VARIANT child)
{
    return m_owner->AccessibleLocation(left, top, width, height, child);
}

HRESULT CSKAccessible::XAccessible::accNavigate(LONG direction, VARIANT start, VARIANT* end)
{
    return m_owner->AccessibleNavigate(direction, start, end);
}

HRESULT CSKAccessible::XAccessible::accHitTest(LONG x, LONG y, VARIANT* child)
{
    return m_owner->AccessibleHitTest(x, y, child);
}

HRESULT CSKAccessible::XAccessible::accDoDefaultAction(VARIANT child)
{
    return m_owner->AccessibleDoDefaultAction(child);
}

HRESULT CSKAccessible::XAccessible::put_accName(VARIANT child, BSTR name)
{
    return m_owner->PutAccessibleName(child, name);
}

HRESULT CSKAccessible::XAccessible::put_accValue(VARIANT child, BSTR value)
{
    // With the default PutAccessibleValue, values written through the interface are refused with
    // E_NOTIMPL unless an owner type overrides it.
    return m_owner->PutAccessibleValue(child, value);
}
