/*
 * Runs the network login dialog. DoDataExchange binds the ID and password edits to m_id and
 * m_password, and binds the nine markup statics in kLoginStatics order. OnInitDialog limits the
 * edits, colours the statics, mirrors and places the controls for right-to-left languages, and
 * loads the texts with the error line hidden. Both the OK button and Enter (through OnOK) lead to
 * one check: the typed values are read, the sheet's engine binding validates them, and then the
 * credentials are stored and the dialog closes, or the error line is shown. PreTranslateMessage
 * swallows key presses while Esc is held down.
 */
#include "app/wizard/CDlgNetworkPrinterAuthentication.h"

#include "app/program/AppSettings.h"
#include "app/program/LanguageFiles.h"
#include "app/wizard/CZELPropertySheet.h"
#include "app/wizard/WizardResources.h"
#include "app/wizard/WizardUi.h"
#include "win/font.h"
#include "win/icon.h"
#include "win/input.h"

namespace {

// The markup statics in the order of the dialog's controls; the error line first.
constexpr int kLoginStatics[9] = {kIdcLoginError,         kIdcLoginIntro,      kIdcLoginIdLabel,
                                  kIdcLoginPasswordLabel, kIdcLoginModelLabel, kIdcLoginModel,
                                  kIdcLoginAddressLabel,  kIdcLoginAddress,    kIdcLoginGuide};
// EM_LIMITTEXT uses this limit to cap the characters that can be typed into each edit.
constexpr int kLoginLimit = 18;

}  // namespace

BEGIN_MESSAGE_MAP(CDlgNetworkPrinterAuthentication, CDialog)
ON_BN_CLICKED(kIdcLoginOk, &CDlgNetworkPrinterAuthentication::OnBnClickedOk)
ON_BN_CLICKED(kIdcLoginCancel, &CDlgNetworkPrinterAuthentication::OnBnClickedCancel)
ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CDlgNetworkPrinterAuthentication::CDlgNetworkPrinterAuthentication(const CString& address, CWnd* parent)
    : CDialog(kIddLogin, parent), m_address(address), m_sheet(dynamic_cast<CZELPropertySheet*>(parent))
{
    CreateWizardFont(m_buttonFont, 15, FW_NORMAL);
    m_icon = LoadIconW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kIdiProgram));
}

CDlgNetworkPrinterAuthentication::~CDlgNetworkPrinterAuthentication()
{
    if (m_icon)
        DestroyIcon(m_icon);
}

void CDlgNetworkPrinterAuthentication::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Text(dx, kIdcLoginId, m_id);
    DDX_Text(dx, kIdcLoginPassword, m_password);
    // m_statics[i] matches kLoginStatics[i], so index 0 is the error line, and the indices used in
    // LoadTexts follow this order.
    for (int i = 0; i < 9; ++i)
        DDX_Control(dx, kLoginStatics[i], m_statics[i]);
}

BOOL CDlgNetworkPrinterAuthentication::OnInitDialog()
{
    const BOOL result = CDialog::OnInitDialog();
    m_background.CreateSolidBrush(RGB(255, 255, 255));
    for (int id : {kIdcLoginId, kIdcLoginPassword})
        SendDlgItemMessage(id, EM_LIMITTEXT, kLoginLimit, 0);
    SetIcon(m_icon, TRUE);
    // The error line is coloured once here; it becomes visible only after a refused login.
    m_statics[0].SetTextColor(kErrorColour);
    for (int i = 1; i < 9; ++i)
        m_statics[i].SetTextColor(RGB(0, 0, 0));
    for (CMarkupStatic& item : m_statics)
        item.SetBkColor(RGB(255, 255, 255));
    if (gAppSettings.rightToLeft) {
        MirrorWizardWindow(this);
        for (int id : {kIdcLoginGroup, kIdcLoginError, kIdcLoginOk, kIdcLoginCancel, kIdcLoginIdLabel,
                       kIdcLoginPasswordLabel, kIdcLoginModelLabel, kIdcLoginModel, kIdcLoginAddressLabel,
                       kIdcLoginAddress, kIdcLoginGuide, kIdcLoginIntro, kIdcLoginId, kIdcLoginPassword})
            MirrorWizardWindow(GetDlgItem(id));
        RECT desktop{};
        ::GetWindowRect(::GetDesktopWindow(), &desktop);
        // The offsets are half the fixed size (420/2 = 210, 390/2 = 195), which centres the dialog
        // on the desktop.
        SetWindowPos(nullptr, (desktop.right - desktop.left) / 2 - 210, (desktop.bottom - desktop.top) / 2 - 195, 420,
                     390, SWP_NOZORDER | SWP_NOACTIVATE);
        // Fixed client positions for the mirrored layout: the intro at the top, model and address
        // next, the login group, the guide, the error line, and OK and Cancel at y = 315.
        static const struct {
            int id;
            int x, y, width, height;
        } places[] = {{kIdcLoginModelLabel, 20, 65, 180, 20},   {kIdcLoginModel, 205, 65, 110, 20},
                      {kIdcLoginAddressLabel, 20, 95, 180, 20}, {kIdcLoginAddress, 205, 95, 110, 20},
                      {kIdcLoginGroup, 20, 120, 370, 85},       {kIdcLoginIdLabel, 35, 135, 150, 25},
                      {kIdcLoginId, 155, 135, 230, 25},         {kIdcLoginPasswordLabel, 35, 170, 150, 25},
                      {kIdcLoginPassword, 155, 170, 230, 25},   {kIdcLoginIntro, 20, 20, 370, 40},
                      {kIdcLoginGuide, 20, 235, 370, 35},       {kIdcLoginError, 20, 280, 370, 35},
                      {kIdcLoginOk, 170, 315, 100, 25},         {kIdcLoginCancel, 285, 315, 100, 25}};
        for (const auto& p : places)
            if (CWnd* item = GetDlgItem(p.id))
                item->MoveWindow(p.x, p.y, p.width, p.height);
    }
    LoadTexts();
    return result;
}

void CDlgNetworkPrinterAuthentication::LoadTexts()
{
    CreateWizardFont(m_textFont, 12, FW_NORMAL);
    SetWindowText(LoadUiString(L"FWAPP_NW_AUTH_TITLE"));
    CString model, address;
    // The value statics show ": " followed by the value, next to their separate label statics.
    model.Format(L": %s", ReadIniString(L"ModelID").GetString());
    address.Format(L": %s", m_address.GetString());
    // Each entry pairs an m_statics index with its text. Index 0, the error line, is left out; it
    // gets its font and text only on failure.
    const struct {
        int index;
        CString text;
    } texts[] = {
        {1, LoadUiString(L"FWAPP_NW_AUTH_INFO")},
        {4, LoadUiString(L"FWAPP_DL_HEADING_MODEL_NAME")},
        {5, model},
        {6, LoadUiString(L"FWAPP_DL_HEADING_PORT")},
        {7, address},
        {8, LoadUiString(L"FWAPP_NW_AUTH_USERGUIDESTR")},
        {2, LoadUiString(L"FWAPP_NW_AUTH_USERNAME")},
        {3, LoadUiString(L"FWAPP_NW_AUTH_PASSWORD")},
    };
    for (const auto& t : texts) {
        m_statics[t.index].SetFont(&m_textFont);
        m_statics[t.index].SetWindowText(t.text);
    }
    for (const auto& [id, key] :
         {std::pair{kIdcLoginOk, L"FWAPP_NW_AUTH_Ok"}, std::pair{kIdcLoginCancel, L"BTN_CANCEL"}})
        if (CWnd* button = GetDlgItem(id)) {
            button->SetFont(&m_buttonFont);
            button->SetWindowText(LoadUiString(key));
        }
    // The error line stays hidden until a login is refused.
    m_statics[0].ShowWindow(SW_HIDE);
}

void CDlgNetworkPrinterAuthentication::OnBnClickedOk()
{
    // UpdateData copies the edits into m_id and m_password before they are validated.
    UpdateData(TRUE);
    CZELPropertySheet* sheet = m_sheet;
    // Without a sheet, or when the binding cannot be created, the click does nothing: the dialog
    // stays open and no error is shown.
    if (!sheet || !sheet->CreateEngineBinding())
        return;
    if (sheet->Binding()->ValidateNWDeviceCredential(m_address, m_id, m_password)) {
        // Credentials are handed to the sheet, keyed by the address, only after the binding
        // accepts them.
        sheet->StoreNetworkCredentials(m_address, m_id, m_password);
        EndDialog(IDOK);
        return;
    }
    // The font is set here because LoadTexts gave index 0 no font.
    m_statics[0].SetFont(&m_textFont);
    m_statics[0].SetWindowText(LoadUiString(L"FWAPP_NW_AUTH_ERROR_LOGIN_FAILED"));
    m_statics[0].ShowWindow(SW_SHOW);
}

void CDlgNetworkPrinterAuthentication::OnBnClickedCancel()
{
    EndDialog(IDCANCEL);
}

void CDlgNetworkPrinterAuthentication::OnCancel()
{
    EndDialog(IDCANCEL);
}

void CDlgNetworkPrinterAuthentication::OnOK()
{
    // Enter goes through the same check, so the default button cannot close the dialog without an
    // accepted login.
    OnBnClickedOk();
}

BOOL CDlgNetworkPrinterAuthentication::PreTranslateMessage(MSG* msg)
{
    // GetKeyState reads the key state at the time of this message. Any key press that arrives
    // while Esc is down is dropped, so Esc never reaches the dialog manager's cancel.
    if (msg->message == WM_KEYDOWN && GetKeyState(VK_ESCAPE) < 0)
        return TRUE;
    return CDialog::PreTranslateMessage(msg);
}

HBRUSH CDlgNetworkPrinterAuthentication::OnCtlColor(CDC*, CWnd*, UINT)
{
    return m_background;
}
