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

constexpr int kLoginOk = 1087;
constexpr int kLoginCancel = 1088;
constexpr int kLoginId = 1094;
constexpr int kLoginPassword = 1093;
constexpr int kLoginError = 1090;
// The markup statics in the order of the dialog's controls; the error line first.
constexpr int kLoginStatics[9] = {kLoginError, 1102, 1091, 1092, 1132, 1133, 1134, 1135, 1136};
constexpr int kLoginLimit = 18;

}  // namespace

BEGIN_MESSAGE_MAP(CDlgNetworkPrinterAuthentication, CDialog)
ON_BN_CLICKED(kLoginOk, &CDlgNetworkPrinterAuthentication::OnBnClickedOk)
ON_BN_CLICKED(kLoginCancel, &CDlgNetworkPrinterAuthentication::OnBnClickedCancel)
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
    DDX_Text(dx, kLoginId, m_id);
    DDX_Text(dx, kLoginPassword, m_password);
    for (int i = 0; i < 9; ++i)
        DDX_Control(dx, kLoginStatics[i], m_statics[i]);
}

BOOL CDlgNetworkPrinterAuthentication::OnInitDialog()
{
    const BOOL result = CDialog::OnInitDialog();
    m_background.CreateSolidBrush(RGB(255, 255, 255));
    for (int id : {kLoginId, kLoginPassword})
        SendDlgItemMessage(id, EM_LIMITTEXT, kLoginLimit, 0);
    SetIcon(m_icon, TRUE);
    m_statics[0].SetTextColor(kErrorColour);
    for (int i = 1; i < 9; ++i)
        m_statics[i].SetTextColor(RGB(0, 0, 0));
    for (CMarkupStatic& item : m_statics)
        item.SetBkColor(RGB(255, 255, 255));
    if (gAppSettings.rightToLeft) {
        MirrorWizardWindow(this);
        for (int id : {1089, 1090, 1087, 1088, 1091, 1092, 1132, 1133, 1134, 1135, 1136, 1102, 1094, 1093})
            MirrorWizardWindow(GetDlgItem(id));
        RECT desktop{};
        ::GetWindowRect(::GetDesktopWindow(), &desktop);
        SetWindowPos(nullptr, (desktop.right - desktop.left) / 2 - 210, (desktop.bottom - desktop.top) / 2 - 195, 420,
                     390, SWP_NOZORDER | SWP_NOACTIVATE);
        static const struct {
            int id;
            int x, y, width, height;
        } places[] = {{1132, 20, 65, 180, 20},   {1133, 205, 65, 110, 20}, {1134, 20, 95, 180, 20},
                      {1135, 205, 95, 110, 20},  {1089, 20, 120, 370, 85}, {1091, 35, 135, 150, 25},
                      {1094, 155, 135, 230, 25}, {1092, 35, 170, 150, 25}, {1093, 155, 170, 230, 25},
                      {1102, 20, 20, 370, 40},   {1136, 20, 235, 370, 35}, {1090, 20, 280, 370, 35},
                      {1087, 170, 315, 100, 25}, {1088, 285, 315, 100, 25}};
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
    model.Format(L": %s", ReadIniString(L"ModelID").GetString());
    address.Format(L": %s", m_address.GetString());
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
    for (const auto& [id, key] : {std::pair{kLoginOk, L"FWAPP_NW_AUTH_Ok"}, std::pair{kLoginCancel, L"BTN_CANCEL"}})
        if (CWnd* button = GetDlgItem(id)) {
            button->SetFont(&m_buttonFont);
            button->SetWindowText(LoadUiString(key));
        }
    m_statics[0].ShowWindow(SW_HIDE);
}

void CDlgNetworkPrinterAuthentication::OnBnClickedOk()
{
    UpdateData(TRUE);
    CZELPropertySheet* sheet = m_sheet;
    if (!sheet || !sheet->CreateEngineBinding())
        return;
    if (sheet->Binding()->ValidateNWDeviceCredential(m_address, m_id, m_password)) {
        sheet->StoreNetworkCredentials(m_address, m_id, m_password);
        EndDialog(IDOK);
        return;
    }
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
    OnBnClickedOk();
}

BOOL CDlgNetworkPrinterAuthentication::PreTranslateMessage(MSG* msg)
{
    if (msg->message == WM_KEYDOWN && GetKeyState(VK_ESCAPE) < 0)
        return TRUE;
    return CDialog::PreTranslateMessage(msg);
}

HBRUSH CDlgNetworkPrinterAuthentication::OnCtlColor(CDC*, CWnd*, UINT)
{
    return m_background;
}
