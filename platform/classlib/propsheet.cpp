// CPropertySheet and CPropertyPage over the common controls' sheets.
#include "win/classlib/propsheet.h"

#include "win/classlib/exception.h"
#include "win/classlib/winapp.h"

// These runtime-class records are what let GetParentSheet's DYNAMIC_DOWNCAST tell a CPropertySheet
// apart from any other CWnd bound to a page's parent.
IMPLEMENT_DYNAMIC(CPropertyPage, CDialog)
IMPLEMENT_DYNAMIC(CPropertySheet, CWnd)

BEGIN_MESSAGE_MAP(CPropertySheet, CWnd)
ON_MESSAGE(WM_INITDIALOG, &CPropertySheet::HandleInitDialog)
ON_WM_NCDESTROY()
END_MESSAGE_MAP()

INT_PTR CALLBACK AfxPropPageDlgProc(HWND window, UINT message, WPARAM, LPARAM lParam)
{
    // Only WM_INITDIALOG is acted on. For it, lParam points at the sheet's copy of the page
    // record, and that record's own lParam is the CPropertyPage stored by the constructor, so the
    // object is found before it has a window.
    if (message != WM_INITDIALOG || !lParam)
        return FALSE;
    auto* page = reinterpret_cast<CPropertyPage*>(reinterpret_cast<const PROPSHEETPAGEW*>(lParam)->lParam);
    // A null page, or one already bound to a window, ends here with TRUE, which leaves the dialog
    // manager to set the default focus.
    if (!page || page->m_hWnd)
        return TRUE;
    if (!page->SubclassWindow(window))
        return TRUE;
    // The page's OnInitDialog result becomes the WM_INITDIALOG answer, so the page decides the
    // focus.
    return page->OnInitDialog();
}

CPropertyPage::CPropertyPage(UINT templateId, UINT captionId) : CDialog(templateId)
{
    // The record is zeroed first, so every field not set below stays zero.
    m_psp = PROPSHEETPAGEW{};
    m_psp.dwSize = sizeof(PROPSHEETPAGEW);
    // With a caption id, the tab text comes from the string named by pszTitle. With 0, no
    // PSP_USETITLE is set and the template's own caption is used.
    m_psp.dwFlags = captionId ? PSP_USETITLE : PSP_DEFAULT;
    // Template and caption are looked up in the resource module that is current when the page is
    // constructed, not when the sheet is shown.
    m_psp.hInstance = AfxGetResourceHandle();
    m_psp.pszTemplate = MAKEINTRESOURCEW(templateId);
    m_psp.pszTitle = captionId ? MAKEINTRESOURCEW(captionId) : nullptr;
    m_psp.pfnDlgProc = AfxPropPageDlgProc;
    // lParam carries this page to AfxPropPageDlgProc, so the page object has to outlive the
    // sheet's window.
    m_psp.lParam = reinterpret_cast<LPARAM>(this);
}

BOOL CPropertyPage::OnSetActive()
{
    // The first activation leaves the controls as they are. Each later one reloads them from the
    // members with UpdateData(FALSE).
    if (firstSetActive_)
        firstSetActive_ = false;
    else
        UpdateData(FALSE);
    return TRUE;
}

BOOL CPropertyPage::OnKillActive()
{
    // A failed save-and-validate returns FALSE, which OnNotify turns into a nonzero PSN_KILLACTIVE
    // answer that keeps this page shown.
    return UpdateData(TRUE);
}

LRESULT CPropertyPage::OnWizardBack()
{
    // 0 lets the wizard go to the previous page. An override can return -1 to stay, or a dialog
    // resource id to jump to that page.
    return 0;
}

LRESULT CPropertyPage::OnWizardNext()
{
    // 0 lets the wizard go to the next page, with the same -1 and resource id choices as
    // OnWizardBack.
    return 0;
}

BOOL CPropertyPage::OnWizardFinish()
{
    // TRUE lets the wizard finish. OnNotify sends the negation to the sheet.
    return TRUE;
}

BOOL CPropertyPage::OnQueryCancel()
{
    // TRUE allows the cancel. OnNotify negates it, so FALSE makes the sheet refuse.
    return TRUE;
}

// Called on PSN_RESET. The base does nothing.
void CPropertyPage::OnReset()
{
}

// Empty override: an OK reaching the page does nothing here, leaving the sheet to act on its own
// buttons.
void CPropertyPage::OnOK()
{
}

// Empty override, for the same reason as OnOK.
void CPropertyPage::OnCancel()
{
}

BOOL CPropertyPage::PreTranslateMessage(MSG* msg)
{
    // Goes to CWnd's version, passing over CDialog's. The walk up the parents then reaches the
    // sheet, whose PreTranslateMessage hands keys to PSM_ISDIALOGMESSAGE.
    return CWnd::PreTranslateMessage(msg);
}

CPropertySheet* CPropertyPage::GetParentSheet() const
{
    // Returns null when the parent has no permanent object or its object is not a CPropertySheet.
    // Before the page has a window, GetParent(null) also gives null.
    return DYNAMIC_DOWNCAST(CPropertySheet, CWnd::FromHandlePermanent(::GetParent(m_hWnd)));
}

BOOL CPropertyPage::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    auto* header = reinterpret_cast<const NMHDR*>(lParam);
    // Only notifications from the sheet, the page's parent, are PSN codes for this page. Those
    // from the page's own controls take the dialog's usual path.
    if (!header || header->hwndFrom != ::GetParent(m_hWnd))
        return CDialog::OnNotify(wParam, lParam, result);
    LRESULT answer = 0;
    switch (header->code) {
    case PSN_SETACTIVE:
        // PSN_SETACTIVE expects 0 to accept the page and -1 to refuse it, so FALSE from
        // OnSetActive makes the sheet pass over this page.
        answer = OnSetActive() ? 0 : -1;
        break;
    case PSN_KILLACTIVE:
        // The sheet reads a nonzero answer as "keep this page", so a failed UpdateData(TRUE) gives
        // 1.
        answer = !OnKillActive();
        break;
    case PSN_WIZBACK:
        answer = OnWizardBack();
        break;
    case PSN_WIZNEXT:
        answer = OnWizardNext();
        break;
    case PSN_WIZFINISH:
        // A nonzero answer stops the wizard from closing, so FALSE from OnWizardFinish keeps it
        // open.
        answer = !OnWizardFinish();
        break;
    case PSN_QUERYCANCEL:
        // A nonzero answer refuses the cancel.
        answer = !OnQueryCancel();
        break;
    case PSN_RESET:
        OnReset();
        break;
    default:
        // Codes not listed here, such as PSN_APPLY, go to the dialog's handling and set no answer
        // here.
        return CDialog::OnNotify(wParam, lParam, result);
    }
    // TRUE tells OnWndMsg the notification was handled. The answer travels back through result.
    if (result)
        *result = answer;
    return TRUE;
}

namespace {

void CommonConstruct(PROPSHEETHEADERW& header, CWnd* parent, UINT selectPage)
{
    // Zeroing leaves dwFlags empty, so any PSH_ flag such as PSH_WIZARD has to be set in m_psh
    // before DoModal.
    header = PROPSHEETHEADERW{};
    header.dwSize = sizeof(PROPSHEETHEADERW);
    // This parent applies only at construction. DoModal overwrites hwndParent with the owner it
    // computes.
    header.hwndParent = parent ? parent->m_hWnd : nullptr;
    header.hInstance = AfxGetResourceHandle();
    // nStartPage is the index shown first. SetActivePage changes it until the window exists.
    header.nStartPage = selectPage;
}

}  // namespace

CPropertySheet::CPropertySheet(UINT captionId, CWnd* parent, UINT selectPage) : parent_(parent)
{
    CommonConstruct(m_psh, parent, selectPage);
    // pszCaption holds a MAKEINTRESOURCE value, which the sheet loads as a string from hInstance.
    m_psh.pszCaption = MAKEINTRESOURCEW(captionId);
}

CPropertySheet::CPropertySheet(LPCWSTR caption, CWnd* parent, UINT selectPage) : parent_(parent), caption_(caption)
{
    CommonConstruct(m_psh, parent, selectPage);
    m_psh.pszCaption = caption_;
}

void CPropertySheet::AddPage(CPropertyPage* page)
{
    if (!page)
        return;
    // Before the window exists, the page is only listed, and DoModal builds the sheet from the
    // list.
    pages_.push_back(page);
    if (!m_hWnd)
        return;
    // Once the sheet is live, the page gets its own handle and is added at once. On any failure
    // the handle is destroyed and the page comes off the list, so pages_ keeps matching the
    // sheet's tabs.
    HPROPSHEETPAGE handle = ::CreatePropertySheetPageW(&page->m_psp);
    if (!handle || !SendMessage(PSM_ADDPAGE, 0, reinterpret_cast<LPARAM>(handle))) {
        if (handle)
            ::DestroyPropertySheetPage(handle);
        pages_.pop_back();
    }
}

void CPropertySheet::RemovePage(CPropertyPage* page)
{
    // An unlisted page gives -1, which the index overload ignores.
    RemovePage(GetPageIndex(page));
}

void CPropertySheet::RemovePage(int index)
{
    if (index < 0 || index >= GetPageCount())
        return;
    // The live sheet drops the tab, then the list drops the entry, so indices stay the same in
    // both.
    if (m_hWnd)
        SendMessage(PSM_REMOVEPAGE, static_cast<WPARAM>(index));
    // Erasing removes only the pointer. The page object stays with its owner.
    pages_.erase(pages_.begin() + index);
}

CPropertyPage* CPropertySheet::GetPage(int index) const
{
    // Out-of-range indices, including the -1 from GetActiveIndex, give null.
    return index >= 0 && index < GetPageCount() ? pages_[static_cast<size_t>(index)] : nullptr;
}

int CPropertySheet::GetPageIndex(CPropertyPage* page) const
{
    // Linear search that returns the first match, or -1 when the page is not listed.
    for (int i = 0; i < GetPageCount(); ++i) {
        if (pages_[static_cast<size_t>(i)] == page)
            return i;
    }
    return -1;
}

int CPropertySheet::GetActiveIndex() const
{
    // Before the window exists, the active index is the start page held in the header.
    if (!m_hWnd)
        return static_cast<int>(m_psh.nStartPage);
    // The sheet reports the shown page's window, and the list is matched by each page's m_hWnd,
    // which AfxPropPageDlgProc bound. A page with no bound window, or no page shown, gives -1.
    HWND shown = reinterpret_cast<HWND>(SendMessage(PSM_GETCURRENTPAGEHWND));
    for (int i = 0; i < GetPageCount(); ++i) {
        if (shown && pages_[static_cast<size_t>(i)]->m_hWnd == shown)
            return i;
    }
    return -1;
}

CPropertyPage* CPropertySheet::GetActivePage() const
{
    return GetPage(GetActiveIndex());
}

BOOL CPropertySheet::SetActivePage(int index)
{
    if (!m_hWnd) {
        // Before the window exists, only the start page changes, and the result is TRUE for any
        // index.
        m_psh.nStartPage = static_cast<UINT>(index);
        return TRUE;
    }
    // A nonzero PSM_SETCURSEL result means the page was shown.
    return static_cast<BOOL>(SendMessage(PSM_SETCURSEL, static_cast<WPARAM>(index)));
}

BOOL CPropertySheet::SetActivePage(CPropertyPage* page)
{
    const int index = GetPageIndex(page);
    // A page not on the list gives FALSE without sending anything to the sheet.
    return index >= 0 && SetActivePage(index);
}

void CPropertySheet::SetTitle(LPCWSTR text, UINT style)
{
    // The text is kept in the header, so a later DoModal uses it. A live sheet is also told at
    // once, with style choosing how the title is formed.
    caption_ = text;
    m_psh.pszCaption = caption_;
    if (m_hWnd)
        SendMessage(PSM_SETTITLEW, style, reinterpret_cast<LPARAM>(static_cast<LPCWSTR>(caption_)));
}

void CPropertySheet::SetWizardButtons(DWORD flags)
{
    // The flags go in lParam, as PSM_SETWIZBUTTONS expects, and the message needs the sheet's
    // window to exist.
    SendMessage(PSM_SETWIZBUTTONS, 0, static_cast<LPARAM>(flags));
}

CTabCtrl* CPropertySheet::GetTabControl()
{
    // tab_ is bound in OnInitDialog and released in OnNcDestroy, so outside that span this returns
    // null.
    return tab_.m_hWnd ? &tab_ : nullptr;
}

BOOL CPropertySheet::PressButton(int button)
{
    // The sheet's answer is ignored, and TRUE is returned in every case.
    SendMessage(PSM_PRESSBUTTON, static_cast<WPARAM>(button));
    return TRUE;
}

INT_PTR CPropertySheet::DoModal()
{
    // records_ is rebuilt from each listed page's current record, in list order, and ppsp points
    // into it while the sheet runs.
    records_.clear();
    for (CPropertyPage* page : pages_)
        records_.push_back(page->m_psp);
    PROPSHEETHEADERW header = m_psh;
    // PSH_PROPSHEETPAGE makes ppsp an array of records rather than handles. PSH_MODELESS makes
    // PropertySheetW return the window at once, so this object runs its own loop and messages pass
    // through PreTranslateMessage.
    header.dwFlags |= PSH_PROPSHEETPAGE | PSH_MODELESS;
    header.nPages = static_cast<UINT>(records_.size());
    header.ppsp = records_.data();

    // The owner: the parent's top-level window, else the main window's.
    CWnd* main = AfxGetMainWnd();
    HWND owner = parent_ ? parent_->m_hWnd : main ? main->m_hWnd : nullptr;
    if (owner)
        owner = ::GetAncestor(owner, GA_ROOT);
    header.hwndParent = owner;
    // The owner is disabled only if it was enabled, and only in that case is it enabled again
    // below. An owner that was already disabled stays disabled.
    const bool disable = owner && ::IsWindowEnabled(owner);
    if (disable)
        ::EnableWindow(owner, FALSE);

    // The result stays -1 unless EndDialog stores another one.
    m_nModalResult = -1;
    // The flag is set before the sheet exists, so an EndDialog during creation clears it and
    // RunModalLoop is then skipped.
    m_nFlags |= WF_CONTINUEMODAL;
    INT_PTR result = -1;
    try {
        // The CBT hook binds the sheet's window to this object as it is created, so its
        // WM_INITDIALOG reaches HandleInitDialog.
        AfxHookWindowCreate(this);
        HWND window = reinterpret_cast<HWND>(::PropertySheetW(&header));
        AfxUnhookWindowCreate();
        // The sheet is run only if the hook bound the very window PropertySheetW returned.
        // Otherwise the result stays -1.
        if (window && m_hWnd == window) {
            if (m_nFlags & WF_CONTINUEMODAL)
                RunModalLoop(0);
            // A positive answer maps to IDOK, or to ID_WIZFINISH for a wizard, and 0 maps to
            // IDCANCEL. Anything else, including a window already gone, gives m_nModalResult.
            const LRESULT ended = ::IsWindow(window) ? SendMessage(PSM_GETRESULT) : -1;
            if (ended > 0)
                result = IsWizard() ? ID_WIZFINISH : IDOK;
            else if (ended == 0)
                result = IDCANCEL;
            else
                result = m_nModalResult;
        }
    } catch (CException* e) {
        // Class library exceptions raised during creation or the loop are deleted and give -1. The
        // owner is still enabled again below.
        e->Delete();
        result = -1;
    }
    // The owner is enabled before the sheet is destroyed, and gets activation back if the sheet
    // still held it.
    if (disable && ::IsWindow(owner)) {
        ::EnableWindow(owner, TRUE);
        if (::GetActiveWindow() == m_hWnd)
            ::SetActiveWindow(owner);
    }
    // The modeless sheet's window is destroyed on every path, including failures.
    DestroyWindow();
    return result;
}

void CPropertySheet::EndDialog(int result)
{
    // EndModalLoop also stores the result and posts a message that wakes RunModalLoop, so it sees
    // WF_CONTINUEMODAL cleared.
    m_nModalResult = result;
    EndModalLoop(result);
}

BOOL CPropertySheet::OnInitDialog()
{
    // The sheet's own WM_INITDIALOG handling runs first through Default, so the tab control is
    // asked for only afterwards.
    BOOL result = static_cast<BOOL>(Default());
    HWND tab = reinterpret_cast<HWND>(SendMessage(PSM_GETTABCONTROL));
    // tab_ is attached only once, as a permanent map entry for the tab window's handle.
    if (tab && !tab_.m_hWnd)
        tab_.Attach(tab);
    return result;
}

LRESULT CPropertySheet::HandleInitDialog(WPARAM, LPARAM)
{
    // The sheet is a CWnd, not a CDialog, so WM_INITDIALOG reaches it as a plain map entry and is
    // passed on here.
    return OnInitDialog();
}

void CPropertySheet::OnNcDestroy()
{
    // The tab window is a child of the sheet and goes with it. It is only detached here, so tab_
    // leaves no map entry for a dead handle.
    if (tab_.m_hWnd)
        tab_.Detach();
    CWnd::OnNcDestroy();
}

BOOL CPropertySheet::PreTranslateMessage(MSG* msg)
{
    // The base gets the first try (CWnd's returns FALSE). Then the sheet's dialog manager handles
    // keyboard navigation across the sheet and its pages.
    if (CWnd::PreTranslateMessage(msg))
        return TRUE;
    return static_cast<BOOL>(SendMessage(PSM_ISDIALOGMESSAGE, 0, reinterpret_cast<LPARAM>(msg)));
}

BOOL CPropertySheet::ContinueModal()
{
    // The loop also ends once the sheet reports a result other than -1, for example after its OK
    // or Cancel button, even with no EndDialog call.
    return CWnd::ContinueModal() && SendMessage(PSM_GETRESULT) == -1;
}
