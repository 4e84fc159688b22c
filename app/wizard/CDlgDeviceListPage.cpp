// The device-list page's window: its controls, texts and fonts, the search
// behind the wait dialog, the check and selection coupling of the rows, the
// refresh and the banner.
#include <algorithm>

#include "app/htmlview/Brisk2Image.h"
#include "app/program/AppSettings.h"
#include "app/program/LanguageFiles.h"
#include "app/wizard/CDlgDeviceList.h"
#include "app/wizard/CDlgWait.h"
#include "app/wizard/CZELClientHelper.h"
#include "app/wizard/CZELPropertySheet.h"
#include "app/wizard/WizardUi.h"
#include "win/gdiplus.h"

namespace {

// Tick of the search started on activation. A refresh ticks at the slower rate below.
constexpr UINT kSearchTickMs = 100;
constexpr UINT kRefreshTickMs = 1000;
// The refresh button's pictures (normal, pressed, hover, disabled).
constexpr UINT kRefreshNormal = 193, kRefreshDown = 195, kRefreshOver = 194, kRefreshDisabled = 192;
constexpr int kDeviceListStatics[] = {kIdcDeviceListTitle, kIdcDeviceListHeading, kIdcDeviceListAddHint,
                                      kIdcDeviceListNextHint};
// The columns' widths at 96 dpi and at 120 dpi.
constexpr int kColumnWidths[5] = {30, 110, 140, 90, 227};
constexpr int kColumnWidthsAt125[5] = {30, 110, 160, 160, 343};
// Column 0 holds the check box and has no heading. Column 2 is the port, which OnRefresh reads
// back.
constexpr const wchar_t* kColumnKeys[5] = {nullptr, L"FWAPP_DL_HEADING_MODEL_NAME", L"FWAPP_DL_HEADING_PORT",
                                           L"FWAPP_DL_HEADING_LOCATION", L"FWAPP_DL_HEADING_FW_VERSION"};

// With LVS_EX_CHECKBOXES, state image 2 means checked and 1 means unchecked.
bool IsCheckedState(UINT state)
{
    return (state & LVIS_STATEIMAGEMASK) == INDEXTOSTATEIMAGEMASK(2);
}

}  // namespace

BEGIN_MESSAGE_MAP(CDlgDeviceList, CPropertyPage)
ON_WM_CTLCOLOR()
ON_WM_ERASEBKGND()
ON_WM_TIMER()
ON_BN_CLICKED(CDlgDeviceList::kAddPrinterButtonId, &CDlgDeviceList::OnAddPrinter)
ON_BN_CLICKED(CDlgDeviceList::kRefreshButtonId, &CDlgDeviceList::OnRefresh)
ON_MESSAGE(CDlgDeviceList::kRefreshMessage, &CDlgDeviceList::OnRefreshMessage)
ON_NOTIFY(LVN_ITEMCHANGED, CDlgDeviceList::kListId, &CDlgDeviceList::OnListItemChanged)
ON_MESSAGE(CDlgDeviceList::kLocationMessage, &CDlgDeviceList::OnLocationRead)
END_MESSAGE_MAP()

void CDlgDeviceList::DoDataExchange(CDataExchange* dx)
{
    CPropertyPage::DoDataExchange(dx);
    DDX_Control(dx, kRefreshButtonId, m_refreshButton);
    DDX_Control(dx, kListId, m_list);
    DDX_Control(dx, kIdcDeviceListTitle, m_title);
    DDX_Control(dx, kIdcDeviceListHeading, m_heading);
    DDX_Control(dx, kIdcDeviceListAddHint, m_addHint);
    DDX_Control(dx, kIdcDeviceListNextHint, m_nextHint);
}

BOOL CDlgDeviceList::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    for (CMarkupStatic* item : {&m_title, &m_addHint, &m_nextHint})
        item->SetBkMode(1);
    // Must come before InitListColumns and the banner drawing, which both read the sheet's DPI
    // scale through m_sheet.
    m_sheet = GetParent();
    m_background.CreateSolidBrush(RGB(255, 255, 255));
    m_refreshButton.LoadSkinBitmaps(kRefreshNormal, kRefreshDown, kRefreshOver, kRefreshDisabled, 0, 0, 0, 0, 0);
    if (gAppSettings.rightToLeft) {
        ModifyStyleEx(0, WS_EX_LAYOUTRTL);
        for (int id : {kListId, kRefreshButtonId, kAddPrinterButtonId, kIdcDeviceListHeading, kIdcDeviceListTitle})
            MirrorWizardWindow(GetDlgItem(id));
    }
    InitListColumns();
    InitCaptions();
    // No timer runs yet; this empties the installed and added lists before the first search.
    StopSearchAndClear();
    return TRUE;
}

void CDlgDeviceList::InitListColumns()
{
    // The check-box style is what gives rows the state images that GetCheck and IsCheckedState
    // read.
    m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_CHECKBOXES | LVS_EX_GRIDLINES);
    auto* sheet = dynamic_cast<CZELPropertySheet*>(m_sheet);
    // The wider widths apply only when the sheet's scale is exactly 1.25; any other scale uses the
    // 96-dpi widths.
    const int* widths = sheet && sheet->GetDpiScale() == 1.25 ? kColumnWidthsAt125 : kColumnWidths;
    for (int column = 0; column < 5; ++column) {
        const CString heading = kColumnKeys[column] ? LoadUiString(kColumnKeys[column]) : CString();
        m_list.InsertColumn(column, heading, column == 0 ? LVCFMT_RIGHT : LVCFMT_LEFT, widths[column]);
    }
}

void CDlgDeviceList::InitCaptions()
{
    // Each font is made once, so calling this again only sets the texts anew.
    if (!m_listFont.GetSafeHandle())
        CreateWizardFont(m_listFont, 15, FW_NORMAL);
    if (!m_titleFont.GetSafeHandle())
        CreateWizardFont(m_titleFont, 16, FW_BOLD);
    if (!m_textFont.GetSafeHandle())
        CreateWizardFont(m_textFont, 12, FW_NORMAL);
    m_list.SetFont(&m_listFont);
    m_heading.SetBkColor(RGB(255, 255, 255));
    const struct {
        CWnd* item;
        const wchar_t* key;
        CFont* font;
    } texts[] = {
        {&m_title, L"FWAPP_DL_TITLE", &m_titleFont},
        {&m_heading, L"FWAPP_DL_HEADING", &m_textFont},
        {&m_addHint, L"FWAPP_DL_ADDPRINTERMSG", &m_textFont},
        {&m_nextHint, L"FWAPP_DL_NEXTMSG", &m_textFont},
        {GetDlgItem(kAddPrinterButtonId), L"FWAPP_DL_DEVICESEARCH_BTN_TEXT", &m_listFont},
    };
    for (const auto& t : texts) {
        // A control missing from the template is skipped rather than dereferenced.
        if (!t.item || !t.item->m_hWnd)
            continue;
        t.item->SetFont(t.font);
        t.item->SetWindowText(LoadUiString(t.key));
    }
}

// Timers are killed only when a window exists, but the lists are emptied either way. The ScoutDlg
// lists are left as they are.
void CDlgDeviceList::StopSearchAndClear()
{
    if (m_hWnd) {
        KillTimer(kSearchTimer);
        KillTimer(kAddPrinterTimer);
    }
    InstalledUSBPrinters.clear();
    InstalledNetworkPrinters.clear();
    AddedPrinters.clear();
}

BOOL CDlgDeviceList::OnSetActive()
{
    CPropertyPage::OnSetActive();
    // Clearing both flags makes the buttons follow the checked rows on this page.
    gWelcomePageSeen = 0;
    gLicensePageSeen = 0;
    // CompleteSearch clears this, so only activations before the first completion search.
    // m_showWait makes the first tick open the wait dialog.
    if (searchOnActivation) {
        SearchInProgress = 1;
        m_showWait = 1;
        m_searchPending = true;
        SetTimer(kSearchTimer, kSearchTickMs, nullptr);
        StartSearch();
    }
    SetPageWizardButtons();
    if (auto* sheet = dynamic_cast<CZELPropertySheet*>(GetParentSheet()))
        sheet->UpdateWizardButtons(this);
    // Focus is given only while the last changed row still exists.
    if (m_list.m_hWnd && m_lastChangedRow < m_list.GetItemCount())
        m_list.SetFocus();
    return TRUE;
}

int CDlgDeviceList::CountCheckedRows()
{
    if (!m_list.m_hWnd)
        return 0;
    // Each change of a row's check keeps the count; rows added or taken
    // away make it count them all again, once.
    if (m_list.rowsChanged) {
        m_list.rowsChanged = false;
        m_checkedRows = 0;
        const int count = m_list.GetItemCount();
        for (int row = 0; row < count; ++row)
            if (m_list.GetCheck(row))
                ++m_checkedRows;
    }
    return m_checkedRows;
}

// Checks run in order: pending gives no buttons, welcome seen gives Next, license seen gives Back
// and Next, and otherwise the checked rows decide. Example: 3 checked gives Back and Next; 0 or 11
// give Back only.
void CDlgDeviceList::SetPageWizardButtons()
{
    CPropertySheet* sheet = GetParentSheet();
    if (!sheet || !sheet->m_hWnd)
        return;
    // Rows taken now would be rebuilt under the update: neither Back nor
    // Next until the search's rows show.
    if (m_searchPending) {
        sheet->SetWizardButtons(0);
        return;
    }
    if (gWelcomePageSeen) {
        sheet->SetWizardButtons(PSWIZB_NEXT);
        return;
    }
    if (gLicensePageSeen) {
        sheet->SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
        return;
    }
    const int checked = CountCheckedRows();
    const bool next = checked >= 1 && checked <= kMostCheckedRows && !m_listEmpty;
    sheet->SetWizardButtons(next ? PSWIZB_BACK | PSWIZB_NEXT : PSWIZB_BACK);
}

void CDlgDeviceList::SetRowStateQuietly(int row, UINT state, UINT mask)
{
    // SetItemState sends LVN_ITEMCHANGED before it returns. The flag marks that notification as
    // the page's own, so it is not coupled again.
    m_changingList = true;
    m_list.SetItemState(row, state, mask);
    m_changingList = false;
}

void CDlgDeviceList::OnListItemChanged(NMHDR* header, LRESULT* result)
{
    *result = 0;
    const auto* change = reinterpret_cast<const NMLISTVIEW*>(header);
    // Every change of a check, the page's own too, keeps the count of them.
    if ((change->uChanged & LVIF_STATE) && change->iItem >= 0 && m_list.m_hWnd && !m_list.rowsChanged)
        m_checkedRows += (IsCheckedState(change->uNewState) ? 1 : 0) - (IsCheckedState(change->uOldState) ? 1 : 0);
    // The page's own changes of the rows are not the user's.
    if (m_changingList || !(change->uChanged & LVIF_STATE) || change->iItem < 0)
        return;
    const int row = change->iItem;
    const int count = m_list.GetItemCount();
    m_lastChangedRow = row;
    // The per-row vectors grow with zeros to the list's size when rows were added.
    if (row < count && m_lastSeenChecked.size() < static_cast<size_t>(count)) {
        m_lastSeenChecked.resize(count, 0);
        m_nowChecked.resize(count, 0);
    }
    if (row < count) {
        const bool checked = IsCheckedState(change->uNewState);
        const bool selectedBefore = (change->uOldState & LVIS_SELECTED) != 0;
        const bool selectedAfter = (change->uNewState & LVIS_SELECTED) != 0;
        int& lastSeen = m_lastSeenChecked[row];
        m_nowChecked[row] = checked ? 1 : 0;
        if (checked && !selectedBefore && lastSeen) {
            // A checked row taking the selection: nothing to couple.
        } else if (checked && !lastSeen && !selectedAfter) {
            // Checked: the row takes the selection.
            lastSeen = 1;
            // Example: the user checks an unselected row. It is marked seen and quietly made the
            // selected, focused row.
            SetRowStateQuietly(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
            m_list.SetSelectionMark(row);
        } else if (!checked && lastSeen) {
            // Unchecked: the row gives the selection up.
            lastSeen = 0;
            // Sets the unchecked image and clears the selection in one quiet change.
            SetRowStateQuietly(row, INDEXTOSTATEIMAGEMASK(1), LVIS_SELECTED | LVIS_STATEIMAGEMASK);
        } else if (!checked && !lastSeen && selectedAfter) {
            // An unchecked row selected: it is checked.
            lastSeen = 1;
            m_nowChecked[row] = 1;
            // Checks the row and keeps it selected, so selecting by click also checks.
            SetRowStateQuietly(row, INDEXTOSTATEIMAGEMASK(2) | LVIS_SELECTED, LVIS_STATEIMAGEMASK | LVIS_SELECTED);
            m_list.SetSelectionMark(row);
        } else {
            // Checked and selected in one change (or neither): seen as it is.
            lastSeen = checked ? 1 : 0;
        }
        // SetPageWizardButtons may allow Next through the page-seen flags. The lines below then
        // narrow it to Back when 0 or more than 10 rows are checked.
        SetPageWizardButtons();
        // No row or too many: Back only, whatever page was seen last.
        const int checkedRows = CountCheckedRows();
        if (!m_searchPending && (checkedRows < 1 || checkedRows > kMostCheckedRows))
            if (CPropertySheet* sheet = GetParentSheet(); sheet && sheet->m_hWnd)
                sheet->SetWizardButtons(PSWIZB_BACK);
    }
}

void CDlgDeviceList::OnTimer(UINT_PTR id)
{
    if (id != kSearchTimer && id != kAddPrinterTimer)
        return;
    if (id == kSearchTimer && m_showWait) {
        // Cleared before DoModal, so ticks arriving during the modal loop do not open a second
        // dialog.
        m_showWait = 0;
        // Ticks keep coming while it runs; the one that sees the search
        // finished ends it.
        m_wait = new CDlgWait(0, this);
        ++m_waitDialogsShown;
        m_wait->DoModal();
        delete m_wait;
        m_wait = nullptr;
        // The rows shown while it ran: the list takes the focus now.
        if (!m_searchPending && m_list.m_hWnd)
            m_list.SetFocus();
    }
    // The acquire load pairs with the worker's release store, so the lists the search filled are
    // visible before merging.
    if (SearchInProgress.load(std::memory_order_acquire) == 1)
        return;
    CompleteSearch(id);
}

void CDlgDeviceList::CompleteSearch(UINT_PTR id)
{
    // Both timers stop here, whichever one ticked.
    KillTimer(kSearchTimer);
    KillTimer(kAddPrinterTimer);
    // Once per search: a tick queued behind the completion finds nothing to do.
    if (!m_searchPending)
        return;
    m_searchPending = false;
    // The merge must come before the rows are filled, since FillDeviceRows shows ShownDevices.
    MergeFoundDevices();
    if (m_wait && m_wait->m_hWnd)
        m_wait->EndDialog(0);
    FillDeviceRows();
    searchOnActivation = 0;
    if (auto* sheet = dynamic_cast<CZELPropertySheet*>(GetParentSheet()))
        sheet->EnableWizardButtons(true);
    if (CWnd* add = GetDlgItem(kAddPrinterButtonId))
        add->EnableWindow(TRUE);
    SetPageWizardButtons();
    // Only the add-printer path began a wait cursor, so only its tick ends one.
    if (id == kAddPrinterTimer)
        if (CWnd* sheet = GetParentSheet())
            sheet->EndWaitCursor();
}

void CDlgDeviceList::OnRefresh()
{
    // Wizard buttons and Add Printer stay disabled until CompleteSearch enables them again.
    if (auto* sheet = dynamic_cast<CZELPropertySheet*>(GetParentSheet()))
        sheet->EnableWizardButtons(false);
    if (CWnd* add = GetDlgItem(kAddPrinterButtonId))
        add->EnableWindow(FALSE);
    SearchInProgress = 1;
    CZELClientHelper helper;
    // Each row is checked to see whether it is still present. A port containing "USB" is looked up
    // as a USB device; any other port is taken as a network address.
    for (int row = 0; m_list.m_hWnd && row < m_list.GetItemCount();) {
        CString port = m_list.GetItemText(row, 2);
        port.MakeUpper();
        bool present = false;
        if (port.Find(L"USB") >= 0) {
            AppDeviceInfoRecord record;
            present = helper.FindUSBDevice(port, &record);
        } else {
            present = helper.CheckNetworkDevice(port);
        }
        if (present) {
            ++row;
            continue;
        }
        // The next row moves up into this index and is asked next.
        m_changingList = true;
        // Example: of rows A, B and C, B is gone. After B is deleted, C sits at index 1 and is
        // checked next, because the index is not advanced.
        m_list.DeleteItem(row);
        m_changingList = false;
        // The per-row check records are erased in step, so they stay aligned with the rows.
        if (static_cast<size_t>(row) < m_lastSeenChecked.size()) {
            m_lastSeenChecked.erase(m_lastSeenChecked.begin() + row);
            m_nowChecked.erase(m_nowChecked.begin() + row);
        }
    }
    m_showWait = 1;
    m_searchPending = true;
    // Refresh ticks every 1000 ms; the first tick shows the wait dialog.
    SetTimer(kSearchTimer, kRefreshTickMs, nullptr);
    StartSearch();
}

LRESULT CDlgDeviceList::OnRefreshMessage(WPARAM, LPARAM)
{
    OnRefresh();
    return 0;
}

void CDlgDeviceList::OnAddPrinter()
{
    // Its end would let a running search's flag fall under the worker.
    if (m_searchPending)
        return;
    // OnAddDevice filters by currentModelId, so it must be read before the dialog runs.
    currentModelId = ReadIniString(L"ModelID");
    ShowAddPrinterDialog();
    if (m_list.m_hWnd)
        m_list.SetFocus();
}

HBRUSH CDlgDeviceList::OnCtlColor(CDC*, CWnd*, UINT)
{
    // The white brush is returned for the page and every control that asks.
    return m_background;
}

BOOL CDlgDeviceList::OnEraseBkgnd(CDC* dc)
{
    // The default erase paints the background first; the banner is drawn over it.
    Default();
    CBrisk2_Image banner(L"PNG", L"IDB_PNG_WELCOME_BG_LOGO");
    if (banner.GetLastStatus() != Gdiplus::Ok)
        return TRUE;
    const int width = static_cast<int>(banner.GetWidth());
    const int height = static_cast<int>(banner.GetHeight());
    auto* sheet = dynamic_cast<CZELPropertySheet*>(m_sheet);
    RECT client{};
    GetClientRect(&client);
    int x = 0;
    int drawnWidth = width;
    if (gAppSettings.rightToLeft) {
        // In right-to-left layout the banner starts one pixel left and is drawn one pixel wider.
        x = -1;
        drawnWidth = width + 1;
    } else if (sheet && sheet->GetDpiScale() == 1.25) {
        // At 1.25 scale the banner is stretched to the client width.
        drawnWidth = client.right - client.left;
    }
    Gdiplus::Graphics graphics(dc->GetSafeHdc());
    graphics.DrawImage(&banner, x, 0, drawnWidth, height - 11);
    return TRUE;
}
