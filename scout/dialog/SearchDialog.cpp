// The search dialog's window: its controls, its start, the search panels'
// switches and the buttons that close it.
#include <algorithm>

#include "scout/dialog/Brisk2_SearcherDlg.h"
#include "scout/dialog/DialogResources.h"
#include "scout/framework/Cmn/Common/SLogger.h"
#include "win/clock.h"

namespace {

// The window's size and its offset from the desktop's middle, in mode 1
// (and the modes but 5) and in update mode.
constexpr int kStartWidth = 719;
// The window is placed at the desktop's middle minus the half size. For example, a desktop 1920
// wide puts a start window's left edge at 960 - 359 = 601.
constexpr int kStartHeight = 538;
constexpr int kStartHalfWidth = 359;
constexpr int kStartHalfHeight = 269;
constexpr int kUpdateWidth = 709;
constexpr int kUpdateHeight = 473;
constexpr int kUpdateHalfWidth = 354;
constexpr int kUpdateHalfHeight = 223;
// The address edit box takes at most this many characters.
constexpr int kAddressLimit = 256;

}  // namespace

// Both 1008 and 1112 route to OnBnClickedSave. The two cancel IDs, 1012 and 1027, route to
// different handlers.
BEGIN_MESSAGE_MAP(CBrisk2_SearcherDlg, CDialog)
ON_BN_CLICKED(1007, &CBrisk2_SearcherDlg::OnBnClickedAdd)
ON_BN_CLICKED(1012, &CBrisk2_SearcherDlg::OnBnClickedCancel)
ON_WM_TIMER()
ON_WM_SYSCOMMAND()
ON_WM_MOVE()
ON_WM_CTLCOLOR()
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_MESSAGE(WM_MOUSELEAVE, &CBrisk2_SearcherDlg::OnMouseLeaveMsg)
ON_MESSAGE(WM_MOUSEHOVER, &CBrisk2_SearcherDlg::OnMouseHoverMsg)
ON_BN_CLICKED(1112, &CBrisk2_SearcherDlg::OnBnClickedSave)
ON_BN_CLICKED(9002, &CBrisk2_SearcherDlg::OnBnClickedSelDelete)
ON_WM_SETCURSOR()
ON_BN_CLICKED(1008, &CBrisk2_SearcherDlg::OnBnClickedSave)
ON_BN_CLICKED(1014, &CBrisk2_SearcherDlg::OnBnClickedButtonAutomaticSearch)
ON_BN_CLICKED(1011, &CBrisk2_SearcherDlg::OnBnClickedSearchIpAddress)
ON_BN_CLICKED(1013, &CBrisk2_SearcherDlg::OnBnClickedSearchIpRange)
ON_BN_CLICKED(9006, &CBrisk2_SearcherDlg::OnBnClickedOption)
ON_MESSAGE(WM_SEARCH_MESSAGE, &CBrisk2_SearcherDlg::OnSearchMessage)
ON_MESSAGE(WM_SEARCH_CALL, &CBrisk2_SearcherDlg::OnSearchCall)
ON_WM_DESTROY()
ON_BN_CLICKED(9001, &CBrisk2_SearcherDlg::OnBnClickedLogin)
ON_BN_CLICKED(1006, &CBrisk2_SearcherDlg::OnBnClickedAdvance)
ON_BN_CLICKED(1027, &CBrisk2_SearcherDlg::OnBnClickedCancel2)
ON_NOTIFY(NM_CLICK, 1111, &CBrisk2_SearcherDlg::OnNMClickList)
ON_BN_CLICKED(1015, &CBrisk2_SearcherDlg::OnBnClickedButtonListPrinterAdd)
ON_BN_CLICKED(1010, &CBrisk2_SearcherDlg::OnBnClickedSelOk)
ON_BN_CLICKED(9015, &CBrisk2_SearcherDlg::OnBnClickedSelRefresh)
ON_MESSAGE(WM_STATUS_CALL, &CBrisk2_SearcherDlg::OnStatusCall)
ON_MESSAGE(WM_OPTION_STATUS, &CBrisk2_SearcherDlg::OnOptionStatus)
ON_MESSAGE(WM_STORED_MAC, &CBrisk2_SearcherDlg::OnStoredMac)
END_MESSAGE_MAP()

void CBrisk2_SearcherDlg::DoDataExchange(CDataExchange* dx)
{
    // The base exchange runs first. Each DDX_Control binds a member to the dialog's control with
    // that ID, and the members are usable only after this.
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, 1111, m_listCtrl);
    DDX_Control(dx, 1061, m_btnModeSearchNow);
    DDX_Control(dx, 1062, m_btnModeAddress);
    DDX_Control(dx, 1063, m_btnModeRange);
    DDX_Control(dx, 1014, m_btnSearchNow);
    DDX_Control(dx, 1011, m_btnSearchAddress);
    DDX_Control(dx, 1013, m_btnSearchRange);
    DDX_Control(dx, 1047, m_editAddress);
    DDX_Control(dx, 1117, m_editAddress2);
    DDX_Control(dx, 9003, m_ipRangeStart);
    DDX_Control(dx, 9004, m_ipRangeEnd);
    DDX_Control(dx, 1118, m_staticTilde);
    DDX_Control(dx, 1131, m_staticAddressText);
    DDX_Control(dx, 1132, m_staticRangeText);
    DDX_Control(dx, 1133, m_staticSearchNowText);
    DDX_Control(dx, 1007, m_btnAdd);
    DDX_Control(dx, 1008, m_btnSave);
    DDX_Control(dx, 1112, m_btnSave2);
    DDX_Control(dx, 1012, m_btnCancel);
    DDX_Control(dx, 1027, m_btnCancel2);
    DDX_Control(dx, 1006, m_btnAdvance);
    DDX_Control(dx, 1010, m_btnSelOk);
    DDX_Control(dx, 1015, m_btnSelAdd);
    DDX_Control(dx, 9002, m_btnSelDelete);
    DDX_Control(dx, 9015, m_btnSelRefresh);
    DDX_Control(dx, 9001, m_btnLogin);
    DDX_Control(dx, 9006, m_btnOption);
    DDX_Control(dx, 1109, m_btnProfileInit);
    DDX_Control(dx, 1110, m_btnProfileUpdate);
    DDX_Control(dx, 1113, m_staticProfileInit);
    DDX_Control(dx, 1114, m_staticProfileUpdate);
    DDX_Control(dx, 9005, m_staticNotice);
    DDX_Control(dx, 9016, m_staticStatus);
    // The radio group starting at 1109 maps to an index: 0 for 1109 and 1 for 1110.
    DDX_Radio(dx, 1109, m_nProfileOption);
    // The profile chosen is what the device-list document tells the host
    // (its update flag): the layout's choice, then the person's.
    if (m_nDialogMode == 3 || m_nDialogMode == 4)
        m_nUpdate = m_nProfileOption == 1 ? 1 : 0;
}

BOOL CBrisk2_SearcherDlg::OnInitDialog()
{
    // Logging is set up before anything else so that the rest of the start can log.
    HalvernFramework::Logger::ConfigureFromFile(L"./WinDebugAndFile.cfg");
    // Worker threads compare their own ID with this one to choose between a direct call and a sent
    // message.
    m_dwDialogThread = GetCurrentThreadId();
    m_bClosing = false;
    // The base start runs DoDataExchange, which binds the controls; the layout, fonts and bitmaps
    // below depend on those bindings.
    CDialog::OnInitDialog();
    InitLayoutRects();
    ApplyTextFonts();
    LoadBitmaps();
    m_editAddress.SetLimitText(kAddressLimit);
    if (IsRtlLanguage()) {
        ModifyStyleEx(0, WS_EX_LAYOUTRTL);
        for (CWnd* window : {static_cast<CWnd*>(&m_listCtrl), static_cast<CWnd*>(&m_listCtrl.m_header),
                             static_cast<CWnd*>(&m_btnProfileInit), static_cast<CWnd*>(&m_btnProfileUpdate),
                             static_cast<CWnd*>(&m_staticNotice), static_cast<CWnd*>(&m_staticStatus)}) {
            // Only children whose window exists are mirrored.
            if (window->m_hWnd)
                window->ModifyStyleEx(0, WS_EX_LAYOUTRTL);
        }
    }
    // When the look cannot be set up, an empty device document is written. The close is posted, so
    // it arrives after this start returns, and the start goes on until then.
    if (!InitDialogLook()) {
        WriteCheckedDevices(false);
        PostMessage(WM_CLOSE);
    }
    SelectInitialSearchMode();
    m_localAddress = SplitIPAddress(GetLocalIPAddress(), 0);

    CRect desktop;
    ::GetClientRect(::GetDesktopWindow(), &desktop);
    // Setting the parent can change the client area. The difference in height is added to the
    // window's height, so the client area keeps its size. For example, if the client area shrinks
    // by 20, a start window becomes 558 high.
    if (m_pAppHandler) {
        CRect before;
        GetClientRect(&before);
        m_pAppHandler->SetParentWindow(m_hWnd);
        CRect after;
        GetClientRect(&after);
        const int growth = before.Height() - after.Height();
        CRect place;
        // Update mode has a fixed size. Other modes take OptionModeWindow's placement when it
        // gives one, and otherwise the start size centred on the desktop.
        if (m_nDialogMode == 5)
            MoveWindow(desktop.Width() / 2 - kUpdateHalfWidth, desktop.Height() / 2 - kUpdateHalfHeight, kUpdateWidth,
                       kUpdateHeight + growth);
        else if (OptionModeWindow(&place))
            MoveWindow(place.left, place.top, place.Width(), place.Height() + growth);
        else
            MoveWindow(desktop.Width() / 2 - kStartHalfWidth, desktop.Height() / 2 - kStartHalfHeight, kStartWidth,
                       kStartHeight + growth);
    } else if (m_pfnSetParentWindow) {
        m_pfnSetParentWindow(m_hWnd);
    }

    // Mode 1 starts Search Now by itself when its button is enabled. SendMessage runs the click
    // before this function returns.
    if (m_nDialogMode == 1 && m_btnSearchNow.IsWindowEnabled()) {
        s_bAddressPanelLatched = false;
        s_bRangePanelLatched = false;
        SendMessage(WM_COMMAND, MAKEWPARAM(1014, BN_CLICKED), reinterpret_cast<LPARAM>(m_btnSearchNow.m_hWnd));
    }
    return TRUE;
}

void CBrisk2_SearcherDlg::LoadBitmaps()
{
    // Old bitmaps are freed before loading, so a second call does not leak them.
    if (m_hPanelNormal)
        ::DeleteObject(m_hPanelNormal);
    for (auto& set : m_hPanelSets) {
        for (HBITMAP& bitmap : set) {
            if (bitmap)
                ::DeleteObject(bitmap);
            bitmap = nullptr;
        }
    }
    m_hPanelNormal = LoadScoutBitmap(IDB_PANEL_NORMAL);
    const UINT rows[3][3] = {
        {IDB_PANEL_SELECTED_LEFT, IDB_PANEL_SELECTED, IDB_PANEL_SELECTED_RIGHT},
        {IDB_PANEL_HOVER_LEFT, IDB_PANEL_HOVER, IDB_PANEL_HOVER_RIGHT},
        {IDB_PANEL_PRESSED_LEFT, IDB_PANEL_PRESSED, IDB_PANEL_PRESSED_RIGHT},
    };
    const bool rtl = IsRtlLanguage();
    for (int row = 0; row < 3; ++row) {
        for (int k = 0; k < 3; ++k)
            m_hPanelSets[row][rtl ? 2 - k : k] = LoadScoutBitmap(rows[row][k]);
    }
}

// ---------------------------------------------------------------------------
// The search panels' controls

void CBrisk2_SearcherDlg::HideSearchPanels()
{
    // Every search panel's controls are hidden, and the Show functions below then show only their
    // own.
    for (CWnd* window :
         {static_cast<CWnd*>(&m_btnSearchNow), static_cast<CWnd*>(&m_btnSearchAddress),
          static_cast<CWnd*>(&m_btnSearchRange), static_cast<CWnd*>(&m_editAddress),
          static_cast<CWnd*>(&m_ipRangeStart), static_cast<CWnd*>(&m_ipRangeEnd), static_cast<CWnd*>(&m_staticTilde)})
        window->ShowWindow(SW_HIDE);
}

void CBrisk2_SearcherDlg::ShowSearchNowPanel()
{
    // Each Show returns at once when its panel is already showing, so the text the user typed
    // there is kept.
    if (m_btnSearchNow.IsWindowVisible())
        return;
    HideSearchPanels();
    m_btnSearchNow.ShowWindow(SW_SHOW);
}

void CBrisk2_SearcherDlg::ShowIpAddressPanel()
{
    if (m_btnSearchAddress.IsWindowVisible())
        return;
    HideSearchPanels();
    m_editAddress.SetWindowText(L"");
    // The edit box goes lower in modes 3 and 4 (y 336) than in the other modes (y 128).
    m_editAddress.MoveWindow(384, m_nDialogMode == 3 || m_nDialogMode == 4 ? 336 : 128, 220, 20);
    m_btnSearchAddress.ShowWindow(SW_SHOW);
    m_editAddress.ShowWindow(SW_SHOW);
}

void CBrisk2_SearcherDlg::ShowIpRangePanel()
{
    if (m_btnSearchRange.IsWindowVisible())
        return;
    HideSearchPanels();
    // The address edit box is cleared here as well, though it stays hidden in this panel.
    m_editAddress.SetWindowText(L"");
    for (CWnd* window : {static_cast<CWnd*>(&m_btnSearchRange), static_cast<CWnd*>(&m_ipRangeStart),
                         static_cast<CWnd*>(&m_staticTilde), static_cast<CWnd*>(&m_ipRangeEnd)})
        window->ShowWindow(SW_SHOW);
}

// ---------------------------------------------------------------------------
// The document and the closing buttons

int CBrisk2_SearcherDlg::WriteCheckedDevices(bool collect)
{
    PrinterInfoList checked;
    if (collect && m_listCtrl.m_hWnd) {
        // Only rows that exist both in the control and in the buffer are read, and buffer index i
        // is taken as control row i.
        const int rows = std::min(m_listCtrl.GetItemCount(), static_cast<int>(m_pListItems->size()));
        for (int row = 0; row < rows; ++row) {
            if (m_listCtrl.GetCheck(row))
                checked.push_back((*m_pListItems)[static_cast<size_t>(row)]);
        }
    }
    // The document is written even when nothing is checked. With collect false, it is always
    // written with no devices.
    MakeDeviceListXML(checked, false);
    return checked.empty() ? 0 : 1;
}

int CBrisk2_SearcherDlg::ConfirmAdd()
{
    // The document is written before the question, so it holds the checked devices even when the
    // answer is No.
    const int any = WriteCheckedDevices(true);
    if (ShowMessageBox(L"addbtn.onclick", Text(9011), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return 0;
    if (!any) {
        ShowMessageBox(L"checkbox.onempty", Text(9012), MB_OK | MB_ICONEXCLAMATION);
        return 0;
    }
    return 1;
}

int CBrisk2_SearcherDlg::ConfirmSave()
{
    // Unlike Add, the document is written only after the user answers Yes.
    if (ShowMessageBox(L"savebtn.onclick", Text(9013), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return 0;
    if (!WriteCheckedDevices(true)) {
        ShowMessageBox(L"checkbox.onempty", Text(9012), MB_OK | MB_ICONEXCLAMATION);
        return 0;
    }
    return 1;
}

int CBrisk2_SearcherDlg::ConfirmDelete()
{
    if (ShowMessageBox(L"deletebtn.onclick", Text(9052), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return 0;
    if (!WriteCheckedDevices(true)) {
        ShowMessageBox(L"checkbox.onempty", Text(9012), MB_OK | MB_ICONEXCLAMATION);
        return 0;
    }
    return 1;
}

void CBrisk2_SearcherDlg::OnBnClickedAdd()
{
    UpdateData(TRUE);
    if (ConfirmAdd() != 1)
        return;
    // A callback that returns false keeps the dialog open.
    if (m_pfnAddCallback && !m_pfnAddCallback(m_nLastDeviceCount))
        return;
    OnOK();
}

void CBrisk2_SearcherDlg::OnBnClickedSave()
{
    UpdateData(TRUE);
    if (ConfirmSave() == 1)
        OnOK();
}

void CBrisk2_SearcherDlg::OnBnClickedSelDelete()
{
    UpdateData(TRUE);
    if (m_nDialogMode == 5) {
        // In update mode the selected rows are deleted without a question. The layout is adjusted
        // when fewer than 10 rows remain.
        DeleteSelectedPrinters();
        m_listCtrl.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        if (m_listCtrl.GetItemCount() < 10)
            AdjustListLayout();
        return;
    }
    if (ConfirmDelete() == 1) {
        // The document of the checked devices is written: OK may close.
        m_bOkConfirmed = true;
        OnOK();
    }
}

void CBrisk2_SearcherDlg::OnBnClickedCancel()
{
    UpdateData(TRUE);
    // Column widths are kept before OnCancel, which may return without closing.
    KeepColumnWidths();
    OnCancel();
}

void CBrisk2_SearcherDlg::OnOK()
{
    // Widths are kept even when the close below is refused.
    KeepColumnWidths();
    // Update mode closes with OK only once its OK has chosen the device,
    // mode 2 only once Delete has written the devices it confirmed: an OK
    // always comes with the document.
    if ((m_nDialogMode == 5 || m_nDialogMode == 2) && !m_bOkConfirmed)
        return;
    CDialog::OnOK();
}

void CBrisk2_SearcherDlg::OnCancel()
{
    // Not while the caller is told of the chosen device.
    if (m_bNoticePending)
        return;
    // Status threads are waited for under a wait cursor before the document is written. EndDialog
    // closes the dialog directly instead of calling the base OnCancel.
    CWaitCursor wait;
    WaitForStatusThreads();
    if (m_nDialogMode == 5)
        GeneratePrinterInfo(false, false);
    else
        WriteCheckedDevices(false);
    EndDialog(IDCANCEL);
}

INT_PTR CBrisk2_SearcherDlg::CancelWithoutWindow()
{
    // What the window's start sets before Cancel could be pressed, and what
    // Cancel then writes: modes 3 and 4 tell the profile the layout chose,
    // update mode its rows; the column widths are not kept.
    if (m_nDialogMode == 3 || m_nDialogMode == 4) {
        m_nProfileOption = InitialProfileOption();
        m_nUpdate = m_nProfileOption == 1 ? 1 : 0;
    }
    if (m_nDialogMode == 5) {
        InitUpdateRowsWithoutWindow();
        GeneratePrinterInfo(false, false);
    } else {
        WriteCheckedDevices(false);
    }
    // This is the same result a Cancel in the window would give.
    return IDCANCEL;
}

void CBrisk2_SearcherDlg::OnSysCommand(UINT id, LPARAM lParam)
{
    (void)lParam;
    // No closing while a search runs.
    if ((id & 0xFFF0) == SC_CLOSE && !m_bIdle)
        return;
    if ((id & 0xFFF0) == SC_CLOSE)
        KeepColumnWidths();
    // Every other system command, and a close that is let through, goes to the default handling.
    Default();
}
