// Dialog modes 2 to 4: the option-list layout of mode 2; the profile panel
// of modes 3 and 4 with its Advance button that opens the search area
// below it, the second Cancel, and the Login button with its state from
// the list's selection.
#include <vector>

#include "scout/dialog/Brisk2_SearcherDlg.h"
#include "scout/dialog/LoginDlg.h"

namespace {

// One size shared by all the small push buttons of modes 2 to 4.
constexpr int kProfileButtonWidth = 82;
constexpr int kProfileButtonHeight = 27;
// The search area below the profile panel, and how much Advance grows
// the window to show it.
constexpr int kProfileAreaTop = 208;
// OnBnClickedAdvance adds these to the window's right and bottom edges and takes them off again.
// The size comes back exactly only if the window was not resized in between.
constexpr int kAdvanceGrowX = 333;
constexpr int kAdvanceGrowY = 508;

// Ids with no control in the template are skipped, so the lists may name controls that a template
// lacks.
void ProfileShow(CWnd& dialog, std::initializer_list<int> ids, int show)
{
    for (int id : ids) {
        if (CWnd* control = dialog.GetDlgItem(id))
            control->ShowWindow(show);
    }
}

}  // namespace

// Centres on half the desktop: on a 1920 x 1080 desktop, mode 2 gets 709 x 446 at (606, 317), and
// modes 3 and 4 get 386 x 238 at (601, 167). Any other mode returns false and LayoutOptionModes
// leaves the window alone.
bool CBrisk2_SearcherDlg::OptionModeWindow(CRect* place) const
{
    CRect desktop;
    ::GetClientRect(::GetDesktopWindow(), &desktop);
    const int w = desktop.Width() / 2;
    const int h = desktop.Height() / 2;
    if (m_nDialogMode == 2)
        *place = CRect(CPoint(w - 354, h - 223), CSize(709, 446));
    else if (m_nDialogMode == 3 || m_nDialogMode == 4)
        *place = CRect(CPoint(w - 359, h - 373), CSize(386, 238));
    else
        return false;
    return true;
}

void CBrisk2_SearcherDlg::LayoutOptionModes()
{
    CRect place;
    if (!OptionModeWindow(&place))
        return;
    MoveWindow(&place);
    // Mode 2 shows only the list and two buttons and returns before the profile panel is laid out.
    if (m_nDialogMode == 2) {
        ProfileShow(*this, {9005, 1109, 1110, 1113, 1114, 1006, 1112, 1027, 1061, 1062, 1063, 1014, 1011, 1013},
                    SW_HIDE);
        ProfileShow(*this, {9002, 1012, 9006}, SW_SHOW);
        m_listCtrl.MoveWindow(24, 24, 659, 303);
        m_btnCancel.MoveWindow(602, 381, kProfileButtonWidth, kProfileButtonHeight);
        m_btnSelDelete.MoveWindow(515, 381, kProfileButtonWidth, kProfileButtonHeight);
        return;
    }
    // The search controls sit relative to y 208, just below the profile panel, whose lowest
    // buttons end at 174 + 27 = 201.
    const int y0 = kProfileAreaTop;
    ProfileShow(*this, {9005, 9002, 1007}, SW_HIDE);
    ProfileShow(*this, {1109, 1110, 1113, 1114, 1006, 1112, 1027, 9001, 1008, 1012, 9006}, SW_SHOW);
    // Stays disabled until UpdateSelButtonState finds a selected row that is not logged in.
    m_btnLogin.EnableWindow(FALSE);
    // The list and the bottom buttons (up to 709) lie beyond the 238-pixel-high window and only
    // come into view once Advance adds 508.
    m_listCtrl.MoveWindow(24, 416, 667, 217);
    m_btnModeSearchNow.MoveWindow(24, y0 + 24, 213, 140);
    m_btnModeAddress.MoveWindow(248, y0 + 24, 213, 140);
    m_btnModeRange.MoveWindow(472, y0 + 24, 213, 140);
    m_editAddress.MoveWindow(354, y0 + 128, 115, 20);
    // The tilde moves 2 pixels left for right-to-left languages.
    m_staticTilde.MoveWindow(IsRtlLanguage() ? 445 : 447, y0 + 131, 10, 20);
    m_ipRangeStart.MoveWindow(294, y0 + 128, 150, 20);
    m_ipRangeEnd.MoveWindow(459, y0 + 128, 150, 20);
    // The three search buttons share one place.
    for (CButton* search : {&m_btnSearchNow, &m_btnSearchAddress, &m_btnSearchRange})
        search->MoveWindow(609, y0 + 128, kProfileButtonWidth, kProfileButtonHeight);
    m_btnCancel.MoveWindow(609, 682, kProfileButtonWidth, kProfileButtonHeight);
    m_btnOption.MoveWindow(24, 682, 150, kProfileButtonHeight);
    m_btnLogin.MoveWindow(179, 682, kProfileButtonWidth, kProfileButtonHeight);
    m_btnSave.MoveWindow(522, 682, kProfileButtonWidth, kProfileButtonHeight);
    m_btnProfileInit.MoveWindow(24, 18, 338, 22);
    m_staticProfileInit.MoveWindow(41, 49, 314, 20);
    m_btnProfileUpdate.MoveWindow(24, 90, 338, 22);
    m_staticProfileUpdate.MoveWindow(41, 121, 314, 20);
    m_btnAdvance.MoveWindow(24, 174, kProfileButtonWidth, kProfileButtonHeight);
    m_btnSave2.MoveWindow(193, 174, kProfileButtonWidth, kProfileButtonHeight);
    m_btnCancel2.MoveWindow(280, 174, kProfileButtonWidth, kProfileButtonHeight);

    // Which profile is chosen and which may be: mode 4 offers one of the
    // two, mode 3 both unless the colour tool is open.
    m_nProfileOption = InitialProfileOption();
    bool initEnabled = true;
    bool updateEnabled = true;
    // Mode 4 enables only the chosen profile: with the colour tool open the option is 1, so only
    // update is enabled. Mode 3 always enables update and disables init while the tool is open.
    if (m_nDialogMode == 4) {
        initEnabled = m_nProfileOption == 0;
        updateEnabled = m_nProfileOption == 1;
    } else {
        initEnabled = m_nIsOpenedCts != 1;
    }
    m_btnProfileInit.EnableWindow(initEnabled);
    m_staticProfileInit.EnableWindow(initEnabled);
    m_btnProfileUpdate.EnableWindow(updateEnabled);
    m_staticProfileUpdate.EnableWindow(updateEnabled);
    // Pushes m_nProfileOption and the other bound members into the controls.
    UpdateData(FALSE);
}

int CBrisk2_SearcherDlg::InitialProfileOption() const
{
    // Mode 4 chooses the one it offers; mode 3 offers both and chooses update.
    if (m_nDialogMode == 4)
        return m_nIsOpenedCts == 1 ? 1 : 0;
    return 1;
}

void CBrisk2_SearcherDlg::OnBnClickedAdvance()
{
    // Reads the controls first, so what was typed survives the resize.
    UpdateData(TRUE);
    CRect window;
    GetWindowRect(&window);
    if (!m_bSearchAreaOpen) {
        m_bSearchAreaOpen = 1;
        window.right += kAdvanceGrowX;
        window.bottom += kAdvanceGrowY;
        m_btnSave2.ShowWindow(SW_HIDE);
        m_btnCancel2.ShowWindow(SW_HIDE);
        // Texts 9058 and 9038 label the button for the open and closed states of the search area.
        m_btnAdvance.SetWindowText(Text(9058));
    } else {
        m_bSearchAreaOpen = 0;
        window.right -= kAdvanceGrowX;
        window.bottom -= kAdvanceGrowY;
        m_btnSave2.ShowWindow(SW_SHOW);
        m_btnCancel2.ShowWindow(SW_SHOW);
        m_btnAdvance.SetWindowText(Text(9038));
    }
    MoveWindow(&window);
    Invalidate();
}

void CBrisk2_SearcherDlg::OnBnClickedCancel2()
{
    // Writes the checked devices, with false, before the dialog is cancelled.
    WriteCheckedDevices(false);
    OnCancel();
}

void CBrisk2_SearcherDlg::OnBnClickedLogin()
{
    std::vector<int> rows;
    if (!m_listCtrl.GetSelectedItems(rows)) {
        ShowMessageBox(L"checkbox.onempty", Text(9012), MB_OK);
        return;
    }
    // Only the first selected row is logged in; an index outside the item list does nothing.
    if (rows.front() < 0 || static_cast<size_t>(rows.front()) >= m_pListItems->size())
        return;
    PrinterInfo& record = (*m_pListItems)[static_cast<size_t>(rows.front())];
    // A device ID containing "CM3E00" takes the solution path for both the login question and the
    // login itself.
    const int useSolutionPath = GetPrinterDeviceID(record).Find(L"CM3E00") >= 0 ? 1 : 0;
    if (IsLoginRequired(record.ipaddress, useSolutionPath) != 1) {
        // No login asked for (an unreachable printer included).
        record.loggedin = 1;
        m_btnLogin.EnableWindow(FALSE);
    } else {
        // Fresh fields every time: what is typed here is not kept.
        CString id;
        CString password;
        int saveId = 0;
        CBrisk2_LoginDlg login(&id, &password, &saveId, m_wLangId);
        if (login.DoModal() != IDOK)
            return;
        // On failure, the row is marked not logged in and Login stays enabled for another try.
        if (CheckLogin(record.ipaddress, id, password, useSolutionPath) == 1) {
            record.loggedin = 1;
            m_btnLogin.EnableWindow(FALSE);
        } else {
            record.loggedin = 0;
        }
    }
    // Redraws every row so that the changed login state shows.
    m_listCtrl.RedrawItems(0, m_listCtrl.GetItemCount());
}

void CBrisk2_SearcherDlg::UpdateSelButtonState(int row)
{
    // Does nothing while the dialog is busy or has no window.
    if (!m_bIdle || !m_hWnd)
        return;
    // -1 means the first selected row; with no selection, Login is disabled.
    if (row == -1) {
        std::vector<int> rows;
        if (!m_listCtrl.GetSelectedItems(rows)) {
            m_btnLogin.EnableWindow(FALSE);
            return;
        }
        row = rows.front();
    }
    if (row < 0 || static_cast<size_t>(row) >= m_pListItems->size())
        return;
    const PrinterInfo& record = (*m_pListItems)[static_cast<size_t>(row)];
    // Login is offered only for a row that is not logged in, and never while a search runs.
    m_btnLogin.EnableWindow(record.loggedin == 0 && !m_bSearchRunning);
}

void CBrisk2_SearcherDlg::OnNMClickList(NMHDR* header, LRESULT* result)
{
    (void)header;
    *result = 0;
    // Each click on the list re-evaluates the Login button from the current selection.
    UpdateSelButtonState(-1);
}
