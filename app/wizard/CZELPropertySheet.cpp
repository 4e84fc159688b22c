/*
 * Runs the firmware update wizard as a property sheet of four pages: welcome, agreement, device
 * list and update. OnInitDialog loads the engine library, and the CFwUpdateImpl binding is made
 * from it on first need. The Next handler turns the checked device-list rows or a command-line
 * target into the selection map, checking each network printer's login through the binding, before
 * it moves to the update page. UpdateWizardButtons sets the caption and the button texts and
 * states for each page. The Cancel, close and key handlers ask before leaving and refuse to close
 * while Finish is disabled on the update page. Painting gives every control a white background and
 * draws a banner image across the sheet.
 */
#include "app/wizard/CZELPropertySheet.h"

#include <algorithm>
#include <vector>

#include "app/htmlview/Brisk2Image.h"
#include "app/program/AppSettings.h"
#include "app/program/LanguageFiles.h"
#include "app/program/ModuleDirectory.h"
#include "app/wizard/CDlgMinVer.h"
#include "app/wizard/CDlgNetworkPrinterAuthentication.h"
#include "app/wizard/CZELClientHelper.h"
#include "app/wizard/WizardResult.h"
#include "app/wizard/WizardUi.h"
#include "win/clock.h"
#include "win/debug.h"
#include "win/dialog.h"
#include "win/gdiplus.h"
#include "win/icon.h"
#include "win/input.h"
#include "win/listview.h"
#include "win/menu.h"
#include "win/module.h"
#include "win/thread.h"

namespace {

// The sheet's logical font, read once when the sheet starts.
LOGFONTW gSheetLogFont{};

// The command of the system menu's About item, which the sheet ignores.
constexpr UINT kAboutCommand = 0x10;

// The normal picture of the Next and Finish buttons (the first of 160-163).
constexpr UINT kFinishPicture = 160;

// Writes the active page index to the debugger output, for example " TesselApp ======= OnNext
// Active page  -  2".
void TraceActivePage(int index)
{
    CString line;
    line.Format(L" TesselApp ======= OnNext Active page  -  %d\n", index);
    OutputDebugStringW(line);
}

}  // namespace

BEGIN_MESSAGE_MAP(CZELPropertySheet, CPropertySheet)
ON_COMMAND(ID_WIZBACK, &CZELPropertySheet::OnWizBack)
ON_COMMAND(ID_WIZNEXT, &CZELPropertySheet::OnWizNext)
ON_COMMAND(IDCANCEL, &CZELPropertySheet::OnWizCancel)
ON_COMMAND(ID_WIZFINISH, &CZELPropertySheet::OnWizFinish)
ON_WM_SYSCOMMAND()
ON_WM_ERASEBKGND()
ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CZELPropertySheet::CZELPropertySheet(UINT captionId, CWnd* parent, UINT selectPage)
    : CPropertySheet(captionId, parent, selectPage)
{
    // Both constructors end in Construct, so the pages, icon, GDI+ and font are set up the same
    // way whichever caption form is used.
    Construct();
}

CZELPropertySheet::CZELPropertySheet(LPCWSTR caption, CWnd* parent, UINT selectPage)
    : CPropertySheet(caption, parent, selectPage)
{
    Construct();
}

// Pages are added in the order of WizardPageIndex, so the indexes used with SetActivePage and
// GetActiveIndex match the enum; resultPage is not added. The GDI+ token kept in m_gdiplus is what
// the destructor shuts down.
void CZELPropertySheet::Construct()
{
    AddPage(&welcomePage);
    AddPage(&agreementPage);
    AddPage(&deviceListPage);
    AddPage(&firmwarePage);
    m_psh.dwFlags &= ~PSH_HASHELP;
    m_icon = LoadIconW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kIdiProgram));
    Gdiplus::GdiplusStartupInput input;
    Gdiplus::GdiplusStartup(&m_gdiplus, &input, nullptr);
    CreateWizardFont(m_font, 15, FW_NORMAL);
}

CZELPropertySheet::~CZELPropertySheet()
{
    // The binding is reset before FreeLibrary, so it is destroyed while the library it was made
    // from is still loaded.
    Gdiplus::GdiplusShutdown(m_gdiplus);
    m_binding.reset();
    if (m_engine)
        FreeLibrary(m_engine);
    if (m_icon)
        DestroyIcon(m_icon);
}

HMODULE CZELPropertySheet::LoadEngineLibrary()
{
    // Loads only once and later calls return the kept handle. A failed load leaves the handle
    // null, so the next call tries again.
    if (!m_engine)
        m_engine = LoadLibraryW(L"TesselDLL.dll");
    return m_engine;
}

bool CZELPropertySheet::CreateEngineBinding()
{
    if (!m_engine)
        return false;
    // Made only once, so the same binding serves every login check and Encrypt call for the
    // sheet's life.
    if (!m_binding)
        m_binding = std::make_unique<CFwUpdateImpl>(m_engine);
    return true;
}

// After the base setup it creates the brushes, starts the skin, applies the sheet font, skins Next
// and Finish with bitmaps 160 to 163, moves the buttons and then loads the engine. A no-welcome
// target run goes straight to the update page, or ends with IDCANCEL when the target is not taken.
BOOL CZELPropertySheet::OnInitDialog()
{
    const BOOL result = CPropertySheet::OnInitDialog();
    m_white.CreateSolidBrush(RGB(255, 255, 255));
    m_red.CreateSolidBrush(RGB(255, 0, 0));
    StartWizardSkin(m_hWnd, GetModuleDirectory());

    // The sheet font's description is copied into gSheetLogFont before the buttons are given the
    // font.
    m_font.GetLogFont(&gSheetLogFont);
    // The wizard's buttons share the sheet's font: the agreement page gives
    // it to Next, the update page to Finish, and the others would otherwise
    // keep the dialog font beside them.
    for (int id : {ID_WIZBACK, ID_WIZNEXT, ID_WIZFINISH, IDCANCEL})
        if (CWnd* button = GetDlgItem(id))
            button->SetFont(&m_font, FALSE);
    // Each button is subclassed only when it exists, and its bitmaps are loaded only after the
    // subclass succeeds.
    if (GetDlgItem(ID_WIZNEXT) && m_nextButton.SubclassDlgItem(ID_WIZNEXT, this))
        m_nextButton.LoadSkinBitmaps(160, 161, 162, 163, 0, 0, 0, 0, 0);
    if (GetDlgItem(ID_WIZFINISH) && m_finishButton.SubclassDlgItem(ID_WIZFINISH, this))
        m_finishButton.LoadSkinBitmaps(160, 161, 162, 163, 0, 0, 0, 0, 0);
    SetIcon(m_icon, TRUE);
    MoveWizardButtons();

    // When the library does not load, the command-line and skip-welcome handling below is skipped.
    if (!LoadEngineLibrary()) {
        // Nothing is shown: each printer's update fails on its own later.
        SetWizardResultCode(6);
        return result;
    }
    if (gAppSettings.noWelcomeTarget) {
        if (!TakeCommandLineTarget()) {
            EndDialog(IDCANCEL);
            return result;
        }
        SetActivePage(kUpdatePage);
    } else if (gAppSettings.skipWelcome) {
        // m_backHidden keeps Back hidden on the device-list and update pages in every later
        // UpdateWizardButtons call.
        m_backHidden = true;
        SetActivePage(kDeviceListPage);
        ShowButton(ID_WIZBACK, false);
    }
    return result;
}

// Each button moves left by its shift plus 10 and up by 5, and grows by 10 in width and 5 in
// height. Its right edge therefore moves left by the shift, and its bottom stays put. For example,
// Back at left 300, width 75 and top 400 becomes left 205, width 85 (right 290) and top 395.
void CZELPropertySheet::MoveWizardButtons()
{
    static const struct {
        int id;
        int shift;
    } moves[] = {{ID_WIZBACK, 85}, {ID_WIZNEXT, 45}, {IDCANCEL, 10}};
    for (const auto& move : moves) {
        CWnd* button = GetDlgItem(move.id);
        if (!button)
            continue;
        RECT rect{};
        button->GetWindowRect(&rect);
        ScreenToClient(&rect);
        button->MoveWindow(rect.left - move.shift - 10, rect.top - 5, rect.right - rect.left + 10,
                           rect.bottom - rect.top + 5);
    }
    if (!gAppSettings.rightToLeft)
        return;
    // In a right-to-left language the sheet is mirrored first, then each moved button.
    MirrorWizardWindow(this);
    for (const auto& move : moves)
        MirrorWizardWindow(GetDlgItem(move.id));
    // Cancel at the left, as far in from the edge as it stood from the right.
    if (CWnd* cancel = GetDlgItem(IDCANCEL)) {
        RECT client{}, rect{};
        GetClientRect(&client);
        cancel->GetWindowRect(&rect);
        ScreenToClient(&rect);
        const int width = rect.right - rect.left;
        // For example, a 600-wide client and an 85-wide Cancel give a left of 505.
        cancel->MoveWindow(client.right - 10 - width, rect.top, width, rect.bottom - rect.top);
    }
}

void CZELPropertySheet::ShowButton(int id, bool show)
{
    // SW_SHOWNA shows the button without activating it, so the focus stays where it is.
    if (CWnd* button = GetDlgItem(id))
        button->ShowWindow(show ? SW_SHOWNA : SW_HIDE);
}

// With sheetFont the button takes m_font before its text; otherwise its current font stays.
void CZELPropertySheet::SetButtonText(int id, const CString& text, bool sheetFont)
{
    if (CWnd* button = GetDlgItem(id)) {
        if (sheetFont)
            button->SetFont(&m_font);
        button->SetWindowText(text);
    }
}

// Does nothing before the window exists. Back's and Cancel's texts are set on every page, while
// the switch sets the caption and Next per page. On the welcome page the sheet window also takes
// the sheet font, Back is hidden and only Next is enabled. On the update page Next, Back and
// Finish are disabled.
void CZELPropertySheet::UpdateWizardButtons(CPropertyPage* activating)
{
    if (!m_hWnd)
        return;
    int index = activating ? GetPageIndex(activating) : GetActiveIndex();
    // A no-welcome target run shows the update page's buttons whatever page index the sheet
    // reports.
    if (gAppSettings.noWelcomeTarget)
        index = kUpdatePage;
    SetButtonText(ID_WIZBACK, LoadUiString(L"BTN_BACK"));
    const CString caption = LoadUiString(L"FWAPP_MAINHEADING");
    switch (index) {
    case kWelcomePage:
        SetFont(&m_font, FALSE);
        SetWindowText(caption);
        SetButtonText(ID_WIZNEXT, LoadUiString(L"BTN_NEXT"));
        SetWizardButtons(PSWIZB_NEXT);
        ShowButton(ID_WIZBACK, false);
        break;
    case kAgreementPage:
        SetWindowText(caption);
        SetButtonText(ID_WIZNEXT, LoadUiString(L"BTN_NEXT"), true);
        ShowButton(ID_WIZBACK, true);
        break;
    case kDeviceListPage:
        SetWindowText(caption);
        SetButtonText(ID_WIZNEXT, LoadUiString(L"BTN_NEXT"));
        ShowButton(ID_WIZBACK, !m_backHidden);
        break;
    case kUpdatePage:
        SetWindowText(caption);
        for (int id : {ID_WIZNEXT, ID_WIZBACK, ID_WIZFINISH})
            if (CWnd* button = GetDlgItem(id))
                button->EnableWindow(FALSE);
        ShowButton(ID_WIZBACK, !m_backHidden);
        break;
    default:
        break;
    }
    SetButtonText(IDCANCEL, LoadUiString(L"BTN_CANCEL"));
}

// Next is only ever disabled here, never enabled, so enabling touches only Cancel and Back.
void CZELPropertySheet::EnableWizardButtons(bool enable)
{
    for (int id : {IDCANCEL, ID_WIZBACK})
        if (CWnd* button = GetDlgItem(id))
            button->EnableWindow(enable);
    if (!enable)
        if (CWnd* next = GetDlgItem(ID_WIZNEXT))
            next->EnableWindow(FALSE);
}

void CZELPropertySheet::AddTargetDevice(const AppDeviceInfoRecord& record)
{
    currentDevice = record;
}

// Searches for gAppSettings.targetPort over the network when connectionType is 1, else over USB.
// When the target is not found, a prompt with code 5 (network) or 4 (USB) is shown. Answer 1 stops
// the search; any other answer waits a second and searches again, so the loop runs until the
// target is found or the prompt is cancelled.
bool CZELPropertySheet::TakeCommandLineTarget()
{
    const bool network = gAppSettings.connectionType == 1;
    for (;;) {
        AppDeviceInfoRecord record;
        CZELClientHelper helper;
        const bool found = network ? helper.FindNetworkDevice(gAppSettings.targetPort, &record)
                                   : helper.FindUSBDevice(gAppSettings.targetPort, &record);
        if (found) {
            AddTargetDevice(record);
            selection.clear();
            // The only entry points at currentDevice, so currentDevice must not be replaced while
            // the selection is in use.
            selection[currentDevice.portName] = &currentDevice;
            if (network && !NetworkLoginCheck(currentDevice.portName)) {
                selection.clear();
                return false;
            }
            return true;
        }
        int code = network ? 5 : 4;
        CDlgMinVer prompt(&code, this);
        prompt.DoModal();
        if (prompt.GetAnswer() == 1)
            return false;
        Sleep(1000);
    }
}

void CZELPropertySheet::OnWizNext()
{
    const int index = GetActiveIndex();
    switch (index) {
    case kWelcomePage:
        // With a target given on the command line, Next from the welcome page skips the agreement
        // and device-list pages.
        if (gAppSettings.targetGiven) {
            // Only this attempt ends when the prompt is cancelled or the login refused.
            if (TakeCommandLineTarget()) {
                firmwarePage.SetStartNeeded(true);
                SetActivePage(kUpdatePage);
            }
            return;
        }
        TraceActivePage(index);
        // The welcome and agreement pages advance through PressButton, which runs the sheet's
        // normal Next.
        SetWizardButtons(PSWIZB_BACK);
        PressButton(PSBTN_NEXT);
        return;
    case kAgreementPage:
        TraceActivePage(index);
        SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
        PressButton(PSBTN_NEXT);
        return;
    case kDeviceListPage: {
        // Next stays on the list page and focuses the list unless rows were taken with no login
        // refused and 1 to kMaxSelectedPrinters printers are selected. For example, a pending
        // search returns true with an empty selection, so the count of 0 keeps the page.
        const bool taken = TakeChosenRows();
        const int count = static_cast<int>(selection.size());
        if (taken && count >= 1 && count <= kMaxSelectedPrinters) {
            SetActivePage(kUpdatePage);
        } else if (CWnd* list = deviceListPage.GetDlgItem(CDlgDeviceList::kListId)) {
            list->SetFocus();
        }
        return;
    }
    case kUpdatePage:
        TraceActivePage(index);
        PressButton(PSBTN_NEXT);
        return;
    default:
        PressButton(PSBTN_NEXT);
        return;
    }
}

// The selection, the copies and the count are cleared first, so every return leaves no earlier
// selection behind. A pending search, no checked rows or more than 10 checked rows all return true
// with nothing taken.
bool CZELPropertySheet::TakeChosenRows()
{
    selection.clear();
    chosenRecords.clear();
    m_selectedCount = 0;
    if (deviceListPage.SearchPending())
        return true;
    int checkedRows = 0;
    DeviceRecordList chosen = deviceListPage.CheckedDevices(&checkedRows);
    if (checkedRows == 0 || checkedRows > kMaxSelectedPrinters)
        return true;
    // The update reads and writes the sheet's own copies of the records.
    std::vector<CString> keys;
    for (auto& [port, record] : chosen) {
        // chosenRecords is a deque, so push_back keeps earlier elements in place and the pointers
        // stored in selection stay valid as more records are added.
        chosenRecords.push_back(std::move(record));
        selection[port] = &chosenRecords.back();
        // The keys are kept in a separate list so the second loop can look each one up again in
        // the map.
        keys.push_back(port);
        ++m_selectedCount;
    }
    // The login dialog pumps messages: only the sheet's own records are walked.
    for (const CString& key : keys) {
        const auto found = selection.find(key);
        if (found == selection.end() || !found->second)
            continue;
        const AppDeviceInfoRecord& record = *found->second;
        // Only network records, with connectionKind 0 and an address, are checked. The first
        // refused login clears both the map and the copies and returns false.
        if (record.connectionKind == 0 && !record.ipAddress.IsEmpty() && !NetworkLoginCheck(key)) {
            selection.clear();
            chosenRecords.clear();
            return false;
        }
    }
    return true;
}

void CZELPropertySheet::OnWizBack()
{
    // A search of the device list still to be shown stays with its page.
    if (GetActiveIndex() == kDeviceListPage && deviceListPage.SearchPending())
        return;
    // From the device-list page or later, Back stays enabled beside Next; from the agreement page
    // only Next is set. For example, index 2 gives NEXT|BACK and index 1 gives NEXT.
    SetWizardButtons(GetActiveIndex() > 1 ? PSWIZB_NEXT | PSWIZB_BACK : PSWIZB_NEXT);
    PressButton(PSBTN_BACK);
}

bool CZELPropertySheet::ConfirmLeaving()
{
    int code = 0;
    CDlgMinVer question(&code, this);
    question.DoModal();
    return question.GetAnswer() == 1;
}

void CZELPropertySheet::OnWizCancel()
{
    // m_closing is set before the question and stays set even when the answer keeps the sheet
    // open.
    m_closing = true;
    if (!m_noConfirmation && !ConfirmLeaving())
        return;
    PressButton(PSBTN_CANCEL);
}

void CZELPropertySheet::OnWizFinish()
{
    m_closing = true;
    PressButton(PSBTN_FINISH);
}

void CZELPropertySheet::OnSysCommand(UINT id, LPARAM lParam)
{
    if (id == kAboutCommand)
        return;
    // Windows reserves the low four bits of a system command, so they are masked off before the
    // comparison with SC_CLOSE. Every other command goes to the default handling.
    if ((id & 0xFFF0) != SC_CLOSE) {
        Default();
        return;
    }
    CWnd* finish = GetDlgItem(ID_WIZFINISH);
    // A disabled Finish on the update page is taken as an update in progress, so closing is
    // refused with a warning, read right to left in such a language.
    if (GetActiveIndex() == kUpdatePage && finish && !finish->IsWindowEnabled()) {
        const CString text =
            LoadUiString(L"FWAPP_WARNING2_CANCEL",
                         L"Halvern Printer Firmware Update can not be closed while Firmware Update is in progress.");
        const CString caption = LoadUiString(L"FWAPP_MAINHEADING");
        MessageBoxW(m_hWnd, text, caption, MB_ICONWARNING | (gAppSettings.rightToLeft ? MB_RTLREADING : 0));
        return;
    }
    // The close goes ahead only when confirmation is switched off or the user confirmed it.
    if (m_noConfirmation || ConfirmLeaving())
        DefWindowProc(WM_SYSCOMMAND, id, lParam);
}

BOOL CZELPropertySheet::PreTranslateMessage(MSG* msg)
{
    // Escape is swallowed, so it never cancels the sheet.
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE)
        return TRUE;
    // Alt combinations do nothing, but Alt+F4 reaches the close handling.
    if (msg->message == WM_SYSKEYDOWN && GetKeyState(VK_F4) >= 0)
        return TRUE;
    return CPropertySheet::PreTranslateMessage(msg);
}

HBRUSH CZELPropertySheet::OnCtlColor(CDC* dc, CWnd* window, UINT ctlColor)
{
    // The base class's brush is discarded and every control gets the white brush. Only Next's
    // device context also gets colours and a transparent background.
    CPropertySheet::OnCtlColor(dc, window, ctlColor);
    if (window && window->GetDlgCtrlID() == ID_WIZNEXT) {
        dc->SetBkColor(RGB(100, 100, 255));
        dc->SetTextColor(RGB(255, 0, 0));
        dc->SetBkMode(TRANSPARENT);
    }
    return m_white;
}

BOOL CZELPropertySheet::OnEraseBkgnd(CDC* dc)
{
    const BOOL result = CPropertySheet::OnEraseBkgnd(dc);
    const bool mirrored = (GetExStyle() & WS_EX_LAYOUTRTL) != 0;
    // At exactly 120 DPI (scale 1.25) the banner is drawn 3 pixels taller and without the extra
    // mirrored pixel.
    const bool at120 = GetDpiScale() == 1.25;
    CBrisk2_Image banner(L"PNG", L"IDB_PNG_WELCOME_BG_LOGO");
    if (banner.GetLastStatus() != Gdiplus::Ok)
        return result;
    const int width = static_cast<int>(banner.GetWidth());
    const int height = static_cast<int>(banner.GetHeight());
    // Across the sheet's whole width: beside the page, up to the frame, it
    // would otherwise end short of the right edge.
    RECT client{};
    GetClientRect(&client);
    // The banner is stretched to the wider of its own width and the client width. A mirrored sheet
    // outside 120 DPI adds one pixel and draws from x = -1. For example, a 500-wide image in a
    // 620-wide mirrored client at 96 DPI is drawn 621 wide from -1.
    const int drawnWidth = std::max<int>(width, client.right) + (mirrored && !at120 ? 1 : 0);
    Gdiplus::Graphics graphics(dc->GetSafeHdc());
    graphics.DrawImage(&banner, mirrored ? -1 : 0, 0, drawnWidth, height + (at120 ? 3 : 0));
    // From the page's top down, the banner as each page draws its own (11
    // pixels shorter, from the page's top), so that left and right of the
    // page it runs on row for row with the page's, rule and all.
    CPropertyPage* page = GetActivePage();
    // The second banner is skipped when the image is 11 pixels tall or less, or when no page
    // window exists.
    if (height > 11 && page && page->m_hWnd) {
        RECT area{};
        page->GetWindowRect(&area);
        ScreenToClient(&area);
        graphics.DrawImage(&banner, mirrored ? -1 : 0, area.top, drawnWidth, height - 11);
    }
    return result;
}

void CZELPropertySheet::PlaceFinishButton(RECT place, bool keepRight)
{
    CWnd* finish = GetDlgItem(ID_WIZFINISH);
    if (!finish)
        return;
    // The skin pictures are drawn centred at their own size: a smaller
    // button cuts their frame off.
    SIZE pictures{0, 0};
    // The bitmap is loaded only to read its size and is deleted right away. If it does not load,
    // the place's own size is used.
    if (HBITMAP normal = ::LoadBitmapW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kFinishPicture))) {
        BITMAP info{};
        if (::GetObjectW(normal, sizeof info, &info))
            pictures = SIZE{info.bmWidth, info.bmHeight};
        ::DeleteObject(normal);
    }
    const int width = std::max<int>(place.right - place.left, pictures.cx);
    const int height = std::max<int>(place.bottom - place.top, pictures.cy);
    // For example, an 80-wide place, a 100-wide picture and keepRight give width 100 and left =
    // right - 100, so the button grows to the left.
    const int left = keepRight ? place.right - width : place.left;
    finish->MoveWindow(left, place.top, width, height);
}

double CZELPropertySheet::GetDpiScale() const
{
    HDC screen = ::GetDC(nullptr);
    if (!screen)
        return 1.0;
    const int dpi = ::GetDeviceCaps(screen, LOGPIXELSX);
    ::ReleaseDC(nullptr, screen);
    // For example, 120 DPI gives 1.25 and 144 gives 1.5.
    return dpi / 96.0;
}

// The checks run in order. A key not in the selection, or a record that is no network record,
// gives false. Without the engine, or when the printer's web password is not enabled, the login is
// cleared and true is returned. When the remembered user and password are accepted, they are
// stored with the password encrypted. Otherwise the login dialog decides.
bool CZELPropertySheet::NetworkLoginCheck(const CString& portKey)
{
    auto found = selection.find(portKey);
    if (found == selection.end() || !found->second)
        return false;
    AppDeviceInfoRecord& record = *found->second;
    if (record.connectionKind != 0 || record.ipAddress.IsEmpty())
        return false;
    if (!CreateEngineBinding()) {
        // Without the engine no login can be asked or checked: the update
        // page shows each printer's failure instead.
        record.login.userName.Empty();
        record.login.password.Empty();
        return true;
    }
    if (!m_binding->IsTWSPasswordEnabled(record.ipAddress)) {
        record.login.userName.Empty();
        record.login.password.Empty();
        return true;
    }
    if (m_binding->ValidateNWDeviceCredential(record.ipAddress, m_user, m_password)) {
        record.login.userName = m_user;
        m_binding->Encrypt(m_password, &record.login.password);
        return true;
    }
    CDlgNetworkPrinterAuthentication login(record.ipAddress, this);
    // The record is not changed here; only whether the dialog returned IDOK is passed back.
    return login.DoModal() == IDOK;
}

void CZELPropertySheet::StoreNetworkCredentials(const CString& portKey, const CString& user, const CString& password)
{
    // The remembered login changes on every call, even when no selected record matches.
    m_user = user;
    m_password = password;
    auto found = selection.find(portKey);
    // The record is updated only when the key is in the selection and equals that record's
    // address, case ignored.
    if (found == selection.end() || !found->second || found->second->ipAddress.CompareNoCase(portKey) != 0)
        return;
    found->second->login.userName = user;
    // Without the engine the user name is stored but the record's password is left as it was.
    if (CreateEngineBinding())
        m_binding->Encrypt(password, &found->second->login.password);
}
