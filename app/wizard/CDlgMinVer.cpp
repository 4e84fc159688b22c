/*
 * Builds and runs the coded message box. The constructors load the program icon and the button
 * font; the version-record constructor also keeps six version texts, of which index 4 is the
 * download link. OnInitDialog sets the white background and the icon and calls LoadTexts. For
 * right-to-left languages it then mirrors the window and gives it a fixed size and fixed button
 * places. LoadTexts chooses the caption, the message and the button texts from m_code, and for
 * codes 3 and 9 it hides Cancel and centres OK. Each button handler turns m_code into m_answer
 * before the dialog closes.
 */
#include "app/wizard/CDlgMinVer.h"

#include "app/program/AppSettings.h"
#include "app/program/LanguageFiles.h"
#include "app/wizard/WizardResources.h"
#include "win/font.h"
#include "win/icon.h"
#include "win/muldiv.h"

namespace {

// The fonts of the wizard's dialogs: "Segoe UI" of a pixel height in the
// language's character set.
void CreateDialogFont(CFont& font, int height, int weight)
{
    font.CreateFont(height, 0, 0, 0, weight, FALSE, FALSE, FALSE, static_cast<BYTE>(gAppSettings.fontCharset),
                    OUT_CHARACTER_PRECIS, CLIP_CHARACTER_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"Segoe UI");
}

void AddLayoutRtl(CWnd* window)
{
    // GetDlgItem can return null for a missing control; such controls are skipped.
    if (window)
        window->ModifyStyleEx(0, WS_EX_LAYOUTRTL);
}

}  // namespace

BEGIN_MESSAGE_MAP(CDlgMinVer, CDialog)
ON_WM_CTLCOLOR()
ON_BN_CLICKED(kIdcMessageOk, &CDlgMinVer::OnBnClickedOk)
ON_BN_CLICKED(kIdcMessageCancel, &CDlgMinVer::OnBnClickedCancel)
END_MESSAGE_MAP()

CDlgMinVer::CDlgMinVer(int* code, CWnd* parent) : CDialog(kIddMessage, parent)
{
    CreateDialogFont(m_buttonFont, 15, FW_NORMAL);
    m_icon = LoadIconW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kIdiProgram));
    // A null code pointer is treated as code 0, the question about leaving the wizard.
    m_code = code ? *code : 0;
}

CDlgMinVer::CDlgMinVer(const VersionRecord& version, int* code, CWnd* parent) : CDlgMinVer(code, parent)
{
    // The order matters: OpenDownloadUrl reads index 4.
    m_versionTexts[0] = version.currentVersion;
    m_versionTexts[1] = version.latestVersion;
    m_versionTexts[2] = version.updateDate;
    m_versionTexts[3] = version.homeUrl;
    m_versionTexts[4] = version.downloadUrl;
    m_versionTexts[5] = version.minimumCompatibleVersion;
}

CDlgMinVer::~CDlgMinVer()
{
    if (m_icon)
        DestroyIcon(m_icon);
}

void CDlgMinVer::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, kIdcMessageText, m_message);
}

BOOL CDlgMinVer::OnInitDialog()
{
    // The base call attaches m_message through DoDataExchange before its colours are set.
    const BOOL result = CDialog::OnInitDialog();
    m_background.CreateSolidBrush(RGB(255, 255, 255));
    m_message.SetTextColor(RGB(0, 0, 0));
    m_message.SetBkColor(RGB(255, 255, 255));
    SetIcon(m_icon, TRUE);
    LoadTexts();
    // These fixed places are set after LoadTexts, so they replace any placement LoadTexts made,
    // including the centred OK button.
    if (gAppSettings.rightToLeft) {
        AddLayoutRtl(this);
        AddLayoutRtl(GetDlgItem(kIdcMessageText));
        AddLayoutRtl(GetDlgItem(kIdcMessageOk));
        AddLayoutRtl(GetDlgItem(kIdcMessageCancel));
        RECT desktop{};
        ::GetWindowRect(::GetDesktopWindow(), &desktop);
        const int width = desktop.right - desktop.left, height = desktop.bottom - desktop.top;
        // The offsets are half the size (476/2 = 238, 171/2 rounded down = 85). On a 1920x1080
        // desktop the window lands at (722, 455).
        SetWindowPos(nullptr, width / 2 - 238, height / 2 - 85, 476, 171, SWP_NOZORDER | SWP_NOACTIVATE);
        if (CWnd* ok = GetDlgItem(kIdcMessageOk))
            ok->MoveWindow(250, 90, 100, 25);
        if (CWnd* cancel = GetDlgItem(kIdcMessageCancel))
            cancel->MoveWindow(360, 90, 100, 25);
    }
    return result;
}

void CDlgMinVer::LoadTexts()
{
    CWnd* ok = GetDlgItem(kIdcMessageOk);
    CWnd* cancel = GetDlgItem(kIdcMessageCancel);
    // Code 3 keeps the caption from the dialog template.
    if (m_code != 3)
        SetWindowText(LoadUiString(L"FWAPP_MAINHEADING "));
    CString message;
    bool hasMessage = true;
    switch (m_code) {
    case 0:
        message = L"\n\n" + LoadUiString(L"FWAPP_WARNING_CANCEL");
        break;
    case 4:
        message = LoadUiString(L"FWAPP_USB_COM_MSG1") + L"\r\n" + LoadUiString(L"FWAPP_RETRY_MSG");
        break;
    case 5:
        message = LoadUiString(L"FWAPP_NW_COM_MSG1") + L"\r\n" + LoadUiString(L"FWAPP_RETRY_MSG");
        break;
    case 9:
        message = L"\r\n\r\n\t\t" + LoadUiString(L"FWAPP_ABOUT_VERSION") + L" " + ReadIniString(L"Util_Version") +
                  L"\r\n\r\n\t\t" + LoadUiString(L"FWAPP_ABOUT_COPYRIGHT");
        break;
    // Codes 1, 2 and 3 and any unknown code set no message, so the static keeps the template's
    // text and font.
    default:
        hasMessage = false;
        break;
    }
    if (hasMessage) {
        CreateDialogFont(m_textFont, 12, FW_NORMAL);
        m_message.SetFont(&m_textFont);
        m_message.SetWindowText(message);
    }
    // Codes 1 and 2 keep the template's button texts.
    switch (m_code) {
    case 0:
        ok->SetFont(&m_buttonFont);
        ok->SetWindowText(LoadUiString(L"FWAPP_YES "));
        cancel->SetFont(&m_buttonFont);
        cancel->SetWindowText(LoadUiString(L"FWAPP_No"));
        break;
    case 4:
    case 5:
        ok->SetFont(&m_buttonFont);
        ok->SetWindowText(LoadUiString(L"FWAPP_YES"));
        cancel->SetFont(&m_buttonFont);
        cancel->SetWindowText(LoadUiString(L"FWAPP_NO"));
        break;
    case 3: {
        cancel->ShowWindow(SW_HIDE);
        RECT text{};
        m_message.GetWindowRect(&text);
        // Code 3 moves the message to (50, 50) and keeps its size.
        m_message.MoveWindow(50, 50, text.right - text.left, text.bottom - text.top);
        CentreOkButton();
        break;
    }
    case 9: {
        cancel->ShowWindow(SW_HIDE);
        CentreOkButton();
        // The about text has five lines of the markup font (two blank ones
        // first, one between the version and the copyright; 12 points a
        // line): its box reaches down to the button at the foot, and the
        // dialog grows where the box would still cut off the last line.
        HDC dc = ::GetDC(m_hWnd);
        CFont lineFont;
        // Converts 12 points to pixels. At 96 dpi, MulDiv(12, 96, 72) gives 16.
        CreateDialogFont(lineFont, MulDiv(12, GetDeviceCaps(dc, LOGPIXELSY), 72), FW_NORMAL);
        HGDIOBJ previous = SelectObject(dc, lineFont.GetSafeHandle());
        TEXTMETRICW metrics{};
        GetTextMetricsW(dc, &metrics);
        SelectObject(dc, previous);
        ::ReleaseDC(m_hWnd, dc);
        RECT text{}, button{}, frame{};
        m_message.GetWindowRect(&text);
        ok->GetWindowRect(&button);
        ScreenToClient(&text);
        ScreenToClient(&button);
        // Example: the box top is at 20 and a line is 16 pixels with no leading, so five lines end
        // at 100; with the button top at 90 the limit is 86, giving a lack of 14 pixels of growth.
        const int lack = text.top + 5 * (metrics.tmHeight + metrics.tmExternalLeading) - (button.top - 4);
        if (lack > 0) {
            GetWindowRect(&frame);
            SetWindowPos(nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top + lack,
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            // After the dialog grows, OK is centred again at the new bottom and its rectangle is
            // read again, so the box is stretched to the new top.
            CentreOkButton();
            ok->GetWindowRect(&button);
            ScreenToClient(&button);
        }
        // The box only ever grows downward to 4 pixels above the button; it is never shrunk.
        if (button.top - 4 > text.bottom)
            m_message.MoveWindow(text.left, text.top, text.right - text.left, button.top - 4 - text.top);
        break;
    }
    default:
        break;
    }
}

void CDlgMinVer::CentreOkButton()
{
    CWnd* ok = GetDlgItem(kIdcMessageOk);
    RECT client{}, button{};
    GetClientRect(&client);
    ok->GetWindowRect(&button);
    const int width = button.right - button.left, height = button.bottom - button.top;
    // Example: a client area 300 wide and a button 100 by 25 give x = 100 and a top 35 pixels
    // above the client bottom.
    ok->MoveWindow((client.right - width) / 2, client.bottom - 10 - height, width, height);
}

HBRUSH CDlgMinVer::OnCtlColor(CDC*, CWnd*, UINT)
{
    return m_background;
}

// OK answers: code 0 gives 1; codes 1 and 2 open the download and give 1; codes 3, 4 and 5 give 0;
// other codes keep the previous answer.
void CDlgMinVer::OnBnClickedOk()
{
    switch (m_code) {
    case 0:
        m_answer = 1;
        break;
    case 1:
    case 2:
        OpenDownloadUrl();
        m_answer = 1;
        break;
    case 3:
    case 4:
    case 5:
        m_answer = 0;
        break;
    default:
        break;
    }
    CDialog::OnOK();
}

void CDlgMinVer::OnBnClickedCancel()
{
    // Cancel answers: codes 0, 2 and 3 give 0; codes 1, 4 and 5 give 1. So for codes 4 and 5 an
    // answer of 1 comes from the Cancel button.
    switch (m_code) {
    case 0:
    case 2:
    case 3:
        m_answer = 0;
        break;
    case 1:
    case 4:
    case 5:
        m_answer = 1;
        break;
    default:
        break;
    }
    // EndDialog is called directly because the overridden OnCancel does nothing.
    EndDialog(IDCANCEL);
}

void CDlgMinVer::OnCancel()
{
}

void CDlgMinVer::OpenDownloadUrl()
{
    CZELClientHelper helper;
    helper.OpenBrowserWindow(m_versionTexts[4]);
}
