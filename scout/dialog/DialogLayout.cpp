// The search dialog's look: fonts, texts, the layout of each dialog mode in
// pixels, the list's columns, the list's fit to its rows, the buttons'
// enabling and the dialog's keyboard filter.
#include <cwchar>

#include "scout/dialog/Brisk2_SearcherDlg.h"
#include "scout/dialog/DialogResources.h"

namespace {

// Face name of every font LayoutFont creates; only height, weight and character set differ between
// the dialog's fonts.
constexpr wchar_t kLayoutFace[] = L"Tahoma";
// The marker of a button release the dialog posts itself for its counters.
constexpr WPARAM kLayoutButtonUpMarker = 1234;
// Size of the standard push buttons the mode-1 layout places: the three search buttons, Add and
// Cancel (Option gets this height with a width of 150).
constexpr int kLayoutButtonHeight = 27;
constexpr int kLayoutButtonWidth = 82;

// titles holds string ids for list columns 1 to 5, where 0 means an empty title. Column 0 never
// has a title. widths holds defaults for columns 0 to 5; the sixth is used only by the six-column
// profile modes.
struct LayoutColumns {
    UINT titles[5];
    int widths[6];
};
// Column titles (string ids) and default widths of columns 0 to 5, by mode.
constexpr LayoutColumns kLayoutSelection{{9016, 9015, 9018, 9017, 0}, {50, 190, 150, 126, 146, 0}};
constexpr LayoutColumns kLayoutProfile{{9015, 9018, 9017, 9059, 9060}, {50, 135, 135, 105, 111, 110}};
constexpr LayoutColumns kLayoutUpdate{{9016, 9015, 9018, 9017, 0}, {45, 190, 150, 140, 143, 0}};

// Mode 5 takes the update table, modes 3 and 4 the profile table, and every other value the
// selection table. Callers reach it only for modes 1 to 5.
const LayoutColumns& LayoutColumnsOf(int mode)
{
    return mode == 5 ? kLayoutUpdate : mode == 3 || mode == 4 ? kLayoutProfile : kLayoutSelection;
}

// The mode-5 caption's fixed texts and their strings.
struct LayoutCaption {
    // Compared whole with m_strDialogCaption. CString's == is case-sensitive, so a caption that
    // differs only in case keeps the fallback id.
    const wchar_t* text;
    UINT id;
};
// Each text appears once, so at most one entry matches even though the search loop does not stop
// at a match.
constexpr LayoutCaption kLayoutCaptions[] = {
    {L"Select Scan", 9073},    {L"Select Scanner", 9073},    {L"Select Fax", 9072},        {L"Available Fax", 9075},
    {L"Available Scan", 9076}, {L"Available Scanner", 9076}, {L"Available Printer", 9077},
};

// A negative height asks CreateFont for that character height, not cell height, in logical units.
// Width 0 lets the font mapper choose the width.
void LayoutFont(CFont& font, int height, int weight, BYTE charSet)
{
    font.CreateFont(height, 0, 0, 0, weight, 0, 0, 0, charSet, 0, 0, 0, FF_SWISS, kLayoutFace);
}

}  // namespace

// ApplyTextFonts, ApplyButtonFonts and the painting code select these CFont objects, so they must
// be created first. The two button fonts use ANSI_CHARSET and the text fonts DEFAULT_CHARSET.
void CBrisk2_SearcherDlg::CreateFonts()
{
    LayoutFont(m_fontButton, -11, FW_BOLD, ANSI_CHARSET);
    LayoutFont(m_fontPanelTitle, -13, FW_BOLD, ANSI_CHARSET);
    LayoutFont(m_fontText, -12, FW_NORMAL, DEFAULT_CHARSET);
    LayoutFont(m_fontTextBold, -12, FW_BOLD, DEFAULT_CHARSET);
    LayoutFont(m_fontSmall, -11, FW_NORMAL, DEFAULT_CHARSET);
    LayoutFont(m_fontButtonSmall, -10, FW_BOLD, DEFAULT_CHARSET);
}

void CBrisk2_SearcherDlg::InitLayoutRects()
{
    // Modes 3 and 4 push the search area 208 pixels down and the others keep it at 0. For example,
    // mode 3 gives a search area of 208 to 383, a panel bottom of 306, and the separator line at
    // 383.
    const int y0 = m_nDialogMode == 3 || m_nDialogMode == 4 ? 208 : 0;
    m_nSearchAreaTop = y0;
    m_nPanelBottom = y0 + 98;
    const bool listOnTop = m_nDialogMode == 2 || m_nDialogMode == 5;
    // Modes 2 and 5 have the list on top, so the counter sits at 8 to 22. Elsewhere it goes 192
    // pixels under the search area's top.
    m_rcCounter = listOnTop ? CRect(24, 8, 250, 22) : CRect(24, y0 + 192, 250, y0 + 206);
    m_rcSearchArea = CRect(0, y0, 715, y0 + 175);
    m_rcPanelStrip = CRect(0, y0, 715, y0 + 102);
    m_rcDescription = CRect(0, y0 + 102, 500, y0 + 175);
    m_rcDescription380 = CRect(0, y0 + 102, 380, y0 + 175);
    m_rcBusy = m_nDialogMode == 5 ? CRect(33, 28, 57, 58) : CRect(52, y0 + 122, 84, y0 + 154);
    m_rcPanels[0] = CRect(1, y0 + 1, 230, y0 + 98);
    m_rcPanels[1] = CRect(232, y0 + 1, 476, y0 + 98);
    m_rcPanels[2] = CRect(478, y0 + 1, 711, y0 + 98);
    m_rcSeparatorLine = CRect(0, y0 + 175, 715, y0 + 176);
    // The panel texts and panel icons are drawn into the search area's memory picture, so they are
    // relative to its top and carry no y0. Even entries are panel titles and odd entries panel
    // bodies, indexed by DrawModeTab. Entry 7 is the address hint.
    const CRect texts[8] = {{3, 73, 229, 99},   {40, 131, 504, 155}, {235, 73, 474, 99},  {40, 123, 390, 147},
                            {479, 73, 706, 99}, {40, 130, 293, 147}, {93, 131, 350, 155}, {40, 141, 350, 165}};
    for (int i = 0; i < 8; ++i)
        m_rcPanelTexts[i] = texts[i];
    // The status line shares the rectangle of entry 6.
    m_rcStatusText = texts[6];
    m_ptPanelIcons[0] = CPoint(81, 6);
    m_ptPanelIcons[1] = CPoint(317, 6);
    m_ptPanelIcons[2] = CPoint(553, 6);
    m_ptBusyIcon = m_nDialogMode == 5 ? CPoint(33, 28) : CPoint(52, 122);
}

void CBrisk2_SearcherDlg::ApplyTextFonts()
{
    // A control id missing from the dialog makes GetDlgItem return null, and that control is
    // skipped.
    for (int id : {1133, 1131, 1132, 9005, 1113, 1114, 1047, 9003, 9004, 1118}) {
        if (CWnd* control = GetDlgItem(id))
            control->SetFont(&m_fontText);
    }
    m_btnProfileInit.SetFont(&m_fontTextBold);
    m_btnProfileUpdate.SetFont(&m_fontTextBold);
    m_listCtrl.SetFont(&m_fontSmall);
}

// InitDialogTexts runs first because it fills m_strColumnTitles and loads the remembered column
// widths that InitListColumns reads. The result is InitDeviceList's result.
int CBrisk2_SearcherDlg::InitDialogLook()
{
    InitDialogTexts();
    LayoutByMode();
    InitListColumns();
    m_editAddress.SetEnabledLook(1);
    ApplyButtonFonts();
    return InitDeviceList();
}

void CBrisk2_SearcherDlg::InitDialogTexts()
{
    CString caption;
    switch (m_nDialogMode) {
    case 1:
        caption = Text(9014);
        break;
    case 2:
        caption = Text(9036);
        break;
    case 3:
    case 4:
        caption = Text(9057);
        break;
    case 5: {
        // Fallback when the caller's caption matches none of kLayoutCaptions. The application name
        // is appended only in mode 5.
        UINT id = 9074;
        for (const LayoutCaption& known : kLayoutCaptions) {
            if (m_strDialogCaption == known.text)
                id = known.id;
        }
        caption = Text(id);
        if (!m_strAppName.IsEmpty())
            caption += L" - " + m_strAppName;
        break;
    }
    default:
        break;
    }
    // Modes 1, 2 and 5 have a zero fifth title id, so their fifth title stays empty. The option
    // XML may still fill it.
    if (m_nDialogMode >= 1 && m_nDialogMode <= 5) {
        const LayoutColumns& columns = LayoutColumnsOf(m_nDialogMode);
        for (int i = 0; i < 5; ++i)
            m_strColumnTitles[i] = columns.titles[i] ? Text(columns.titles[i]) : CString();
    }

    m_localAddress = SplitIPAddress(GetLocalIPAddress(), 0);
    const CString abc = m_localAddress.octet1 + L"." + m_localAddress.octet2 + L"." + m_localAddress.octet3;
    SetDlgItemText(1133, Text(9067));
    SetDlgItemText(1131, Text(9025) + L"\r\n(" + Text(9086) + L" " + abc + L".1)");
    SetDlgItemText(1132, Text(9026) + L"\r\n");
    // The range last searched, else the local network's.
    LoadIPRange();
    if (m_strRangeStart.IsEmpty() || m_strRangeEnd.IsEmpty()) {
        m_strRangeStart = abc + L".1";
        m_strRangeEnd = abc + L".255";
    }
    LoadColumnWidths();
    // Text that does not split into a valid address leaves the control unchanged. Each octet is
    // parsed as decimal and narrowed to BYTE.
    auto showAddress = [](CMyIPAddressCtrl& control, const CString& text) {
        const IPAddressParts parts = SplitIPAddress(text, 0);
        if (parts.valid)
            control.SetAddress(static_cast<BYTE>(std::wcstol(parts.octet1, nullptr, 10)),
                               static_cast<BYTE>(std::wcstol(parts.octet2, nullptr, 10)),
                               static_cast<BYTE>(std::wcstol(parts.octet3, nullptr, 10)),
                               static_cast<BYTE>(std::wcstol(parts.octet4, nullptr, 10)));
    };
    showAddress(m_ipRangeStart, m_strRangeStart);
    showAddress(m_ipRangeEnd, m_strRangeEnd);

    for (int id : {1014, 1011, 1013})
        SetDlgItemText(id, Text(9007));
    for (int id : {1012, 1027})
        SetDlgItemText(id, Text(9028));
    SetDlgItemText(9006, Text(9079));
    for (int id : {1008, 1112})
        SetDlgItemText(id, Text(9043));
    for (int id : {1007, 1015})
        SetDlgItemText(id, Text(9006));
    SetDlgItemText(9002, Text(9056));
    SetDlgItemText(9001, Text(9044));
    SetDlgItemText(1006, Text(9038));
    SetDlgItemText(9015, Text(9083));
    SetDlgItemText(1010, Text(9027));
    SetDlgItemText(1109, Text(9039));
    SetDlgItemText(1113, Text(9040));
    SetDlgItemText(1110, Text(9041));
    SetDlgItemText(1114, Text(9042));
    SetDlgItemText(9005, Text(9062));

    // The option XML overrides the caption, the Add button's text (1007) and column titles 1 to 5,
    // where /option/column1 maps to m_strColumnTitles[0]. An empty value keeps the default.
    if (m_pszOptionXml) {
        const CString captionOption = GetXMLValue(m_pszOptionXml, L"/option/caption");
        if (!captionOption.IsEmpty())
            caption = captionOption;
        const CString addText = GetXMLValue(m_pszOptionXml, L"/option/smallbutton1");
        if (!addText.IsEmpty())
            SetDlgItemText(1007, addText);
        for (int i = 0; i < 5; ++i) {
            CString path;
            path.Format(L"/option/column%d", i + 1);
            const CString title = GetXMLValue(m_pszOptionXml, path);
            if (!title.IsEmpty())
                m_strColumnTitles[i] = title;
        }
    }
    // An unknown mode with no XML caption leaves the window title as it is.
    if (!caption.IsEmpty())
        SetWindowText(caption);
}

// Only mode 1 is laid out here. The window is centred on the desktop's client area; on a 1920x1080
// desktop it is placed at x 601, y 271, with size 719x538.
void CBrisk2_SearcherDlg::LayoutByMode()
{
    if (m_nDialogMode == 5) {
        LayoutUpdateMode();
        return;
    }
    // Modes 2 to 4 (ProfileMode.cpp).
    if (m_nDialogMode != 1) {
        LayoutOptionModes();
        return;
    }
    CRect desktop;
    ::GetClientRect(::GetDesktopWindow(), &desktop);
    MoveWindow(desktop.Width() / 2 - 359, desktop.Height() / 2 - 269, 719, 538);
    for (int id : {1109, 1110, 1113, 1114, 1006, 1027, 9002}) {
        if (CWnd* control = GetDlgItem(id))
            control->ShowWindow(SW_HIDE);
    }
    for (int id : {1007, 1012, 9006, 9005}) {
        if (CWnd* control = GetDlgItem(id))
            control->ShowWindow(SW_SHOW);
    }
    m_listCtrl.MoveWindow(24, 208, 667, 217);
    m_btnModeSearchNow.MoveWindow(24, 24, 213, 140);
    m_btnModeAddress.MoveWindow(248, 24, 213, 140);
    m_btnModeRange.MoveWindow(472, 24, 213, 140);
    m_editAddress.MoveWindow(354, 128, 115, 20);
    // Under a right-to-left language the tilde between the range fields shifts 2 pixels left.
    m_staticTilde.MoveWindow(IsRtlLanguage() ? 445 : 447, 131, 10, 20);
    m_ipRangeStart.MoveWindow(294, 128, 145, 20);
    m_ipRangeEnd.MoveWindow(459, 128, 145, 20);
    // All three search buttons get the same place and size.
    for (CButton* search : {&m_btnSearchNow, &m_btnSearchAddress, &m_btnSearchRange})
        search->MoveWindow(609, 126, kLayoutButtonWidth, kLayoutButtonHeight);
    m_staticNotice.MoveWindow(24, 440, 667, 15);
    CRect client;
    GetClientRect(&client);
    // The bottom buttons are placed relative to the client height, 34 pixels above its bottom, not
    // at a fixed y.
    const int b = client.Height() - 34;
    m_btnAdd.MoveWindow(522, b, kLayoutButtonWidth, kLayoutButtonHeight);
    m_btnCancel.MoveWindow(609, b, kLayoutButtonWidth, kLayoutButtonHeight);
    m_btnOption.MoveWindow(24, b, 150, kLayoutButtonHeight);
    // These four controls get a mirrored layout of their own under right-to-left languages.
    if (IsRtlLanguage()) {
        for (CWnd* window : {static_cast<CWnd*>(&m_btnOption), static_cast<CWnd*>(&m_editAddress),
                             static_cast<CWnd*>(&m_ipRangeStart), static_cast<CWnd*>(&m_ipRangeEnd)})
            window->ModifyStyleEx(0, WS_EX_LAYOUTRTL);
    }
}

void CBrisk2_SearcherDlg::InitListColumns()
{
    // In report view a list control's rows are at least as tall as its small images. A
    // 27-pixel-high image list therefore sets the row height; failure to create it leaves the
    // default height.
    if (m_rowImages.Create(16, 27, ILC_COLOR24 | ILC_MASK, 1, 1)) {
        CBitmap rowHeight;
        if (rowHeight.Attach(LoadScoutBitmap(IDB_ROW_HEIGHT)))
            m_rowImages.Add(&rowHeight, kCheckImageMask);
        m_listCtrl.SetImageList(&m_rowImages, LVSIL_SMALL);
    }
    m_listCtrl.SetExtendedStyle(LVS_EX_FULLROWSELECT | (m_nDialogMode != 5 ? LVS_EX_CHECKBOXES : 0));
    if (m_nDialogMode < 1 || m_nDialogMode > 5)
        return;
    const LayoutColumns& columns = LayoutColumnsOf(m_nDialogMode);
    // Each mode family keeps its own remembered widths: mode 5, modes 3 and 4, and the rest, with
    // mode 2 sharing mode 1's array.
    int* remembered = m_nDialogMode == 5                         ? m_nListColumnWidths
                      : m_nDialogMode == 3 || m_nDialogMode == 4 ? m_nUpdateColumnWidths
                                                                 : m_nAddColumnWidths;
    const int count = m_nDialogMode == 3 || m_nDialogMode == 4 ? 6 : 5;
    // Each column at position 0, the last inserted becoming column 0.
    for (int column = count - 1; column >= 0; --column) {
        int width = remembered[column];
        // A remembered width of zero or less uses the default. In five-column modes, column 4's
        // default is written back because AdjustListLayout narrows and restores column 4 from the
        // remembered value.
        if (width <= 0) {
            width = columns.widths[column];
            if (column == 4 && count == 5)
                remembered[column] = width;
        }
        // Column 0 has no title; column c takes m_strColumnTitles[c-1].
        const CString title = column == 0 ? CString() : m_strColumnTitles[column - 1];
        m_listCtrl.InsertColumn(0, title, LVCFMT_RIGHT, width);
    }
    if (m_nDialogMode != 5)
        m_listCtrl.ShowHeaderCheckBox();
}

void CBrisk2_SearcherDlg::ApplyButtonFonts()
{
    for (int id : {1014, 1011, 1013, 9002, 1008, 9001, 1006, 9006, 1010, 1015, 9015}) {
        if (CWnd* control = GetDlgItem(id))
            control->SetFont(&m_fontButton);
    }
    // The smaller button font is used only when the dialog's language equals m_wSmallButtonLangId.
    CFont* small = m_wLangId == m_wSmallButtonLangId ? &m_fontButtonSmall : &m_fontButton;
    for (int id : {1007, 1012, 1112, 1027}) {
        if (CWnd* control = GetDlgItem(id))
            control->SetFont(small);
    }
}

void CBrisk2_SearcherDlg::SelectInitialSearchMode()
{
    // Modes 2 and 5 have no search panels. Otherwise a search mode other than 1, 2 or 3 shows no
    // panel.
    if (m_nDialogMode == 2 || m_nDialogMode == 5)
        return;
    if (m_nSearchMode == 1)
        ShowSearchNowPanel();
    else if (m_nSearchMode == 2)
        ShowIpAddressPanel();
    else if (m_nSearchMode == 3)
        ShowIpRangePanel();
}

void CBrisk2_SearcherDlg::AdjustListLayout()
{
    if (!m_listCtrl.m_hWnd)
        return;
    // Columns past the last one report width 0, so summing 0 to 5 works for five and six columns.
    int sum = 0;
    for (int column = 0; column <= 5; ++column)
        sum += m_listCtrl.GetColumnWidth(column);
    const int rows = m_listCtrl.GetItemCount();
    // More rows than fit (9 in mode 5, 6 elsewhere) bring a vertical scroll bar, which needs 21
    // pixels instead of 4. For example, widths 50+190+150+126+146 = 662 need 683 when overflowing.
    const bool overflow = m_nDialogMode == 5 ? rows > 9 : rows > 6;
    const int needed = sum + (overflow ? 21 : 4);
    if (m_nDialogMode == 1 || m_nDialogMode == 5) {
        const int remembered = m_nDialogMode == 5 ? m_nListColumnWidths[4] : m_nAddColumnWidths[4];
        // Column 4 is set from the remembered width each call, never from its current width.
        // Repeated calls therefore do not keep shrinking it, and it returns to full width when the
        // rows fit again.
        m_listCtrl.SetColumnWidth(4, overflow ? remembered - kLastColumnScrollRoom : remembered);
        m_bLastColumnNarrowed = overflow;
    }
    CRect window;
    m_listCtrl.GetWindowRect(&window);
    // Only modes 2, 3 and 4 use this. A list narrower than its columns is made taller (mode 2 also
    // moves up), presumably to leave room for a horizontal scroll bar.
    const bool narrower = window.Width() < needed;
    switch (m_nDialogMode) {
    case 1:
        m_listCtrl.MoveWindow(24, 208, 667, 217);
        break;
    case 2:
        if (narrower)
            m_listCtrl.MoveWindow(24, 24, 659, 320);
        else
            m_listCtrl.MoveWindow(24, 32, 659, 303);
        break;
    case 3:
    case 4:
        m_listCtrl.MoveWindow(24, 416, 667, narrower ? 234 : 217);
        break;
    case 5:
        m_listCtrl.MoveWindow(15, 92, 673, 292);
        break;
    default:
        break;
    }
}

void CBrisk2_SearcherDlg::CheckbtnEnableState()
{
    if (!m_hWnd)
        return;
    // Update mode's buttons follow its chosen device.
    if (m_nDialogMode == 5) {
        // Mode 5 delegates to CheckUpdateButtons and skips the checkbox-based rule below.
        CheckUpdateButtons();
        return;
    }
    // While a search runs, or in search state 5, the buttons keep their current enabling.
    if (m_bSearchRunning || m_nSearchState == 5)
        return;
    bool anyChecked = false;
    // Stops at the first checked row. The four buttons are enabled exactly when at least one row
    // is checked.
    for (int row = 0; row < m_listCtrl.GetItemCount() && !anyChecked; ++row)
        anyChecked = m_listCtrl.GetCheck(row) != 0;
    for (CButton* button : {&m_btnAdd, &m_btnSelDelete, &m_btnSave, &m_btnSave2})
        button->EnableWindow(anyChecked);
}

BOOL CBrisk2_SearcherDlg::PreTranslateMessage(MSG* msg)
{
    switch (msg->message) {
    // Right-button releases are swallowed before any control sees them.
    case WM_RBUTTONUP:
        return TRUE;
    case WM_LBUTTONUP:
        // A release over a child is posted again to the dialog with kLayoutButtonUpMarker as
        // wParam. OnLButtonUp then skips panel selection but still repaints and re-checks the
        // buttons. The original message still goes on to its control.
        if (msg->hwnd != m_hWnd) {
            // A click on the list or its header may change checks, so the counter is redrawn.
            if (msg->hwnd == m_listCtrl.m_hWnd || msg->hwnd == m_listCtrl.m_header.m_hWnd)
                InvalidateRect(&m_rcCounter, FALSE);
            PostMessage(WM_LBUTTONUP, kLayoutButtonUpMarker, msg->lParam);
        }
        break;
    case WM_KEYUP:
        if (msg->wParam == VK_MENU)
            msg->wParam = 3;
        break;
    case WM_KEYDOWN:
        switch (msg->wParam) {
        case VK_UP:
        case VK_DOWN:
            m_listCtrl.HideNotice();
            break;
        case VK_SPACE:
            // The space key is processed first so the row's check toggles. Only then are the
            // buttons and counter brought up to date.
            if (msg->hwnd == m_listCtrl.m_hWnd) {
                const BOOL result = CDialog::PreTranslateMessage(msg);
                CheckbtnEnableState();
                InvalidateRect(&m_rcCounter, FALSE);
                return result;
            }
            break;
        // Escape is swallowed, so it never cancels the dialog.
        case VK_ESCAPE:
            return TRUE;
        case VK_RETURN:
            // In modes 3 and 4 Enter does nothing while the search area is closed. Otherwise it
            // clicks the current search mode's button (1011 for mode 2, 1013 for mode 3, else
            // 1014), only if that button is enabled, and the key is swallowed.
            if (m_nDialogMode == 1 || m_nDialogMode == 3 || m_nDialogMode == 4) {
                if ((m_nDialogMode == 3 || m_nDialogMode == 4) && !m_bSearchAreaOpen)
                    return TRUE;
                const int id = m_nSearchMode == 2 ? 1011 : m_nSearchMode == 3 ? 1013 : 1014;
                CWnd* search = GetDlgItem(id);
                if (search && search->IsWindowEnabled())
                    SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(search->m_hWnd));
                msg->wParam = 1;
                return TRUE;
            }
            if (m_nDialogMode == 2) {
                // Enter never closes mode 2 as OK without the document: a
                // focused button takes it as its click (Delete asks, Cancel
                // cancels); anywhere else it presses Delete, which asks
                // before it writes the document and closes, when Delete can
                // be pressed, and is swallowed otherwise.
                HWND focus = ::GetFocus();
                // Passing on a focused push button's Enter lets CDialog deliver it as that
                // button's click.
                if (focus && ::IsChild(m_hWnd, focus) &&
                    (::SendMessageW(focus, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON))
                    break;
                if (m_btnSelDelete.m_hWnd && m_btnSelDelete.IsWindowVisible() && m_btnSelDelete.IsWindowEnabled())
                    SendMessage(WM_COMMAND, MAKEWPARAM(9002, BN_CLICKED),
                                reinterpret_cast<LPARAM>(m_btnSelDelete.m_hWnd));
                return TRUE;
            }
            break;
        // F1 is swallowed.
        case VK_F1:
            return TRUE;
        default:
            break;
        }
        break;
    default:
        break;
    }
    return CDialog::PreTranslateMessage(msg);
}

void CBrisk2_SearcherDlg::OnMove(int x, int y)
{
    (void)x;
    (void)y;
    // The list's notice is hidden on every move of the dialog; default processing follows.
    m_listCtrl.HideNotice();
    Default();
}

HBRUSH CBrisk2_SearcherDlg::OnCtlColor(CDC* dc, CWnd* window, UINT ctlColor)
{
    HBRUSH brush = CDialog::OnCtlColor(dc, window, ctlColor);
    // The previous call's brush is deleted here, so one brush exists at a time. A returned brush
    // stays valid until the next colour request.
    if (m_hCtlBrush) {
        ::DeleteObject(m_hCtlBrush);
        m_hCtlBrush = nullptr;
    }
    const int id = window ? window->GetDlgCtrlID() : 0;
    COLORREF fill = 0;
    bool answered = true;
    // This control gets a light grey fill and a transparent text background, but its text colour
    // is left as it was.
    if (id == 9016) {
        fill = RGB(245, 245, 245);
        dc->SetBkMode(TRANSPARENT);
    } else if ((ctlColor == CTLCOLOR_BTN || ctlColor == CTLCOLOR_STATIC) && (id == 1109 || id == 1110)) {
        // Radio buttons ask for their colours as statics do: white either way.
        fill = RGB(255, 255, 255);
        dc->SetBkMode(TRANSPARENT);
        dc->SetBkColor(fill);
    } else if (ctlColor == CTLCOLOR_STATIC && (id == 1113 || id == 1114)) {
        fill = RGB(255, 255, 255);
        dc->SetBkMode(TRANSPARENT);
        dc->SetBkColor(fill);
    } else if (ctlColor == CTLCOLOR_STATIC && (id == 1118 || id == 1133 || id == 1131 || id == 1132)) {
        fill = RGB(246, 246, 246);
        dc->SetBkMode(TRANSPARENT);
        dc->SetTextColor(RGB(91, 91, 91));
        dc->SetBkColor(fill);
    } else if (ctlColor == CTLCOLOR_STATIC && id == 9005) {
        fill = RGB(255, 255, 255);
        dc->SetBkMode(TRANSPARENT);
        dc->SetTextColor(RGB(54, 54, 54));
        dc->SetBkColor(fill);
    } else {
        answered = false;
    }
    // Controls not matched above keep CDialog's brush, and no brush is created for them.
    if (!answered)
        return brush;
    m_hCtlBrush = ::CreateSolidBrush(fill);
    return m_hCtlBrush;
}
