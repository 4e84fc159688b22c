// CDialog: modal and modeless dialogs over the dialog manager.
#include "win/classlib/dialog.h"

#include "win/classlib/exception.h"
#include "win/classlib/winapp.h"

IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
ON_COMMAND(IDOK, &CDialog::OnOK)
ON_COMMAND(IDCANCEL, &CDialog::OnCancel)
ON_MESSAGE(WM_INITDIALOG, &CDialog::HandleInitDialog)
END_MESSAGE_MAP()

INT_PTR CALLBACK AfxDlgProc(HWND window, UINT message, WPARAM, LPARAM)
{
    // Only WM_INITDIALOG is answered here. Returning FALSE for every other message leaves it to
    // the dialog manager's default handling.
    if (message != WM_INITDIALOG)
        return FALSE;
    CDialog* dialog = DYNAMIC_DOWNCAST(CDialog, CWnd::FromHandlePermanent(window));
    // A window not bound to a CDialog returns TRUE, so the dialog manager still sets the initial
    // focus.
    return dialog ? dialog->OnInitDialog() : TRUE;
}

namespace {

// The window a modal dialog is owned by: the parent given, else the main
// window; a child's top-level window; for no parent the owner's last
// active pop-up. *top gets the top-level window above it when that is to be
// disabled as well (and is disabled here).
HWND SafeOwner(CWnd* parent, HWND* top)
{
    HWND owner = parent ? parent->m_hWnd : nullptr;
    if (!owner) {
        CWnd* main = AfxGetMainWnd();
        owner = main ? main->m_hWnd : nullptr;
    }
    // Climbs from a child control to the first window that is not a child.
    while (owner && (::GetWindowLongW(owner, GWL_STYLE) & WS_CHILD))
        owner = ::GetParent(owner);
    HWND topLevel = owner;
    // topLevel ends as the last ancestor reached from owner.
    for (HWND up = owner; up; up = ::GetParent(up))
        topLevel = up;
    // The pop-up is looked up only when no parent was given, so a modal dialog opened while
    // another is up is owned by that one.
    if (!parent && owner)
        owner = ::GetLastActivePopup(owner);
    *top = nullptr;
    // The top-level window is disabled only when it is not the owner itself and is still enabled,
    // so DoModal re-enables only what was disabled here.
    if (topLevel && topLevel != owner && ::IsWindowEnabled(topLevel)) {
        *top = topLevel;
        ::EnableWindow(topLevel, FALSE);
    }
    return owner;
}

}  // namespace

BOOL CWnd::PreTranslateInput(MSG* msg)
{
    // Only keyboard and mouse messages go to IsDialogMessage, which gives the dialog its Tab,
    // arrow-key and Enter handling.
    const bool key = msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST;
    const bool mouse = msg->message >= WM_MOUSEFIRST && msg->message <= WM_MOUSELAST;
    return (key || mouse) && IsDialogMessage(msg);
}

BOOL CWnd::IsDialogMessage(MSG* msg)
{
    return ::IsDialogMessageW(m_hWnd, msg);
}

CDialog::CDialog() = default;

CDialog::CDialog(UINT templateId, CWnd* parent) : m_lpszTemplateName(MAKEINTRESOURCEW(templateId)), m_pParentWnd(parent)
{
}

CDialog::CDialog(LPCWSTR templateName, CWnd* parent) : m_lpszTemplateName(templateName), m_pParentWnd(parent)
{
}

CDialog::~CDialog()
{
    // A dialog still on screen when the object goes is destroyed.
    if (m_hWnd)
        DestroyWindow();
}

BOOL CDialog::CreateDlgIndirect(LPCDLGTEMPLATEW dialogTemplate, CWnd* parent, HINSTANCE instance)
{
    if (!instance)
        instance = AfxGetResourceHandle();
    // The result and WF_CONTINUEMODAL are set before creation because EndDialog may be called from
    // WM_INITDIALOG while the window is being made.
    m_nModalResult = -1;
    m_nFlags |= WF_CONTINUEMODAL;
    // AfxDlgProc looks the window up with FromHandlePermanent, so the window must be bound to this
    // object by the time WM_INITDIALOG arrives. The hook is set before the call for that reason.
    AfxHookWindowCreate(this);
    HWND window =
        ::CreateDialogIndirectParamW(instance, dialogTemplate, parent ? parent->m_hWnd : nullptr, AfxDlgProc, 0);
    if (!AfxUnhookWindowCreate())
        PostNcDestroy();  // the creation failed before the window was bound
    // EndDialog inside WM_INITDIALOG: the dialog goes at once.
    if (window && !(m_nFlags & WF_CONTINUEMODAL)) {
        ::DestroyWindow(window);
        window = nullptr;
    }
    return window != nullptr;
}

BOOL CDialog::CreateIndirect(LPCDLGTEMPLATEW dialogTemplate, CWnd* parent, HINSTANCE instance)
{
    m_pParentWnd = parent;
    return CreateDlgIndirect(dialogTemplate, parent, instance);
}

BOOL CDialog::Create(LPCWSTR templateName, CWnd* parent)
{
    m_lpszTemplateName = templateName;
    m_pParentWnd = parent;
    HINSTANCE instance = AfxGetResourceHandle();
    // A template that is not found, loaded or locked returns FALSE without creating anything.
    HRSRC resource = ::FindResourceW(instance, templateName, RT_DIALOG);
    HGLOBAL data = resource ? ::LoadResource(instance, resource) : nullptr;
    auto* dialogTemplate = static_cast<LPCDLGTEMPLATEW>(data ? ::LockResource(data) : nullptr);
    return dialogTemplate && CreateDlgIndirect(dialogTemplate, parent, instance);
}

BOOL CDialog::Create(UINT templateId, CWnd* parent)
{
    return Create(MAKEINTRESOURCEW(templateId), parent);
}

BOOL CDialog::InitModalIndirect(LPCDLGTEMPLATEW dialogTemplate, CWnd* parent)
{
    // DoModal uses this template only when no template name is set, because a name takes
    // precedence.
    m_lpDialogTemplate = dialogTemplate;
    m_pParentWnd = parent;
    return dialogTemplate != nullptr;
}

INT_PTR CDialog::DoModal()
{
    HINSTANCE instance = AfxGetResourceHandle();
    LPCDLGTEMPLATEW dialogTemplate = m_lpDialogTemplate;
    if (m_lpszTemplateName) {
        HRSRC resource = ::FindResourceW(instance, m_lpszTemplateName, RT_DIALOG);
        HGLOBAL data = resource ? ::LoadResource(instance, resource) : nullptr;
        dialogTemplate = static_cast<LPCDLGTEMPLATEW>(data ? ::LockResource(data) : nullptr);
    }
    // -1 is also the result when creation fails, because CreateDlgIndirect starts m_nModalResult
    // at -1.
    if (!dialogTemplate)
        return -1;

    // SafeOwner may disable a top-level window above the owner and record it in m_hWndTop, which
    // is re-enabled at the end.
    HWND owner = SafeOwner(m_pParentWnd, &m_hWndTop);
    bool enableOwner = false;
    // The owner is disabled only if it is enabled and is not the desktop. enableOwner remembers
    // this, so an owner that was already disabled stays disabled.
    if (owner && owner != ::GetDesktopWindow() && ::IsWindowEnabled(owner)) {
        ::EnableWindow(owner, FALSE);
        enableOwner = true;
    }
    // A CException from creation or from the loop is deleted and the result set to -1, so the
    // cleanup below still runs.
    try {
        if (CreateDlgIndirect(dialogTemplate, CWnd::FromHandle(owner), instance)) {
            if (m_nFlags & WF_CONTINUEMODAL) {
                // MLF_SHOWONIDLE is always passed. MLF_NOIDLEMSG is added only for a dialog with
                // the DS_NOIDLEMSG style.
                DWORD flags = MLF_SHOWONIDLE;
                if (GetStyle() & DS_NOIDLEMSG)
                    flags |= MLF_NOIDLEMSG;
                RunModalLoop(flags);
            }
        }
    } catch (CException* e) {
        e->Delete();
        m_nModalResult = -1;
    }
    // The owner is enabled before the dialog hides, so that the activation
    // returns to it rather than to another window (or to none).
    if (enableOwner && ::IsWindow(owner))
        ::EnableWindow(owner, TRUE);
    // This is read before hiding, because hiding changes which window is active.
    const bool wasActive = m_hWnd && ::GetActiveWindow() == m_hWnd;
    if (m_hWnd)
        SetWindowPos(nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
    HWND active = ::GetActiveWindow();
    // Activation goes to the owner only if the dialog had it or no window has it, so a window the
    // user switched to keeps it.
    if (owner && ::IsWindow(owner) && active != owner && (wasActive || !active))
        ::SetActiveWindow(owner);
    DestroyWindow();
    // What a dialog left over goes; the top-level window takes input again.
    AfxUnhookWindowCreate();
    Detach();
    if (::IsWindow(m_hWndTop))
        ::EnableWindow(m_hWndTop, TRUE);
    m_hWndTop = nullptr;
    // The result comes from m_nModalResult rather than from RunModalLoop's return value.
    return m_nModalResult;
}

void CDialog::EndDialog(int result)
{
    // Inside a modal loop, or with the loop still to start, EndModalLoop ends it. Otherwise the
    // result is stored directly. The dialog manager is told in every case.
    if (m_nFlags & (WF_MODALLOOP | WF_CONTINUEMODAL))
        EndModalLoop(result);
    else
        m_nModalResult = result;
    ::EndDialog(m_hWnd, result);
}

LRESULT CDialog::HandleInitDialog(WPARAM, LPARAM)
{
    return Default();
}

BOOL CDialog::OnInitDialog()
{
    // Loads the members into the controls. Returning TRUE lets the dialog manager give focus to
    // the first tab stop.
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK()
{
    // A failed save, such as a DDV check that called Fail, leaves the dialog open.
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

BOOL CDialog::PreTranslateMessage(MSG* msg)
{
    if (CWnd::PreTranslateMessage(msg))
        return TRUE;
    return PreTranslateInput(msg);
}

// WM_NEXTDLGCTL with lParam 0 treats wParam as a direction: 0 moves to the next control, 1 to the
// previous.
void CDialog::NextDlgCtrl() const
{
    ::SendMessageW(m_hWnd, WM_NEXTDLGCTL, 0, 0);
}

void CDialog::PrevDlgCtrl() const
{
    ::SendMessageW(m_hWnd, WM_NEXTDLGCTL, 1, 0);
}

void CDialog::GotoDlgCtrl(CWnd* control)
{
    // lParam 1 makes wParam the handle to focus. A null control does nothing.
    if (control)
        ::SendMessageW(m_hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control->m_hWnd), 1);
}

void CDialog::SetDefID(UINT id)
{
    ::SendMessageW(m_hWnd, DM_SETDEFID, id, 0);
}

DWORD CDialog::GetDefID() const
{
    // The low word is the default button's id. The high word is DC_HASDEFID when a default is set.
    return static_cast<DWORD>(::SendMessageW(m_hWnd, DM_GETDEFID, 0, 0));
}

// Converts dialog units to pixels in place, using the dialog's font.
void CDialog::MapDialogRect(LPRECT rect) const
{
    ::MapDialogRect(m_hWnd, rect);
}
