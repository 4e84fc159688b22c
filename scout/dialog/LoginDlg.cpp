// The web login's ID and password dialog: pre-filled when the ID is saved,
// laid out in pixels and centred on the desktop, Enter never closing it.
#include "scout/dialog/LoginDlg.h"

#include "scout/dialog/Brisk2_SearcherDlg.h"
#include "scout/dialog/DialogResources.h"

namespace {

// Every font in the dialog uses this face at a pixel height and is created once in OnInitDialog.
constexpr wchar_t kLoginFace[] = L"Tahoma";
constexpr COLORREF kLoginWhite = RGB(255, 255, 255);
constexpr COLORREF kLoginBar = RGB(245, 245, 245);
constexpr COLORREF kLoginLabelText = RGB(91, 91, 91);
// The button bar's band under OK and Cancel.
constexpr int kLoginBarTop = 206;
// OnPaint fills this band across the full client width, behind the buttons placed at y 217.
constexpr int kLoginBarBottom = 252;

void LoginFont(CFont& font, int height, int weight)
{
    font.CreateFont(height, 0, 0, 0, weight, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                    PROOF_QUALITY, FF_SWISS, kLoginFace);
}

// A control id with its client position and size in pixels; OnInitDialog moves each control it
// finds there, overriding the template's layout.
struct LoginPlace {
    int id;
    int x, y, width, height;
};
constexpr LoginPlace kLoginPlaces[] = {
    {1127, 63, 24, 234, 64},   {1122, 57, 90, 83, 21},    {1121, 57, 127, 83, 21},  {1047, 151, 90, 146, 21},
    {1119, 151, 127, 146, 21}, {1120, 151, 164, 234, 21}, {1006, 193, 217, 82, 27}, {1011, 280, 217, 82, 27},
};

}  // namespace

IMPLEMENT_DYNAMIC(CBrisk2_LoginDlg, CDialog)

BEGIN_MESSAGE_MAP(CBrisk2_LoginDlg, CDialog)
ON_BN_CLICKED(1006, &CBrisk2_LoginDlg::OnBnClickedOk)
ON_BN_CLICKED(1011, &CBrisk2_LoginDlg::OnCancel)
ON_WM_PAINT()
ON_WM_CTLCOLOR()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CBrisk2_LoginDlg::CBrisk2_LoginDlg(CString* id, CString* password, int* saveId, WORD langId, CWnd* parent)
    : CDialog(IDD_LOGIN_DIALOG, parent), m_pstrId(id), m_pstrPassword(password), m_pnSaveId(saveId), m_wLangId(langId)
{
}

CBrisk2_LoginDlg::~CBrisk2_LoginDlg()
{
    // The last control-colour brush goes with the dialog.
    if (m_hCtlBrush)
        ::DeleteObject(m_hCtlBrush);
}

// Binds the control members by id; CDialog::OnInitDialog runs this before the members are used
// below.
void CBrisk2_LoginDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, 1047, m_editId);
    DDX_Control(dx, 1119, m_editPassword);
    DDX_Control(dx, 1120, m_checkSaveId);
    DDX_Control(dx, 1122, m_staticIdLabel);
    DDX_Control(dx, 1121, m_staticPasswordLabel);
    DDX_Control(dx, 1127, m_staticMessage);
    DDX_Control(dx, 1006, m_btnOk);
    DDX_Control(dx, 1011, m_btnCancel);
}

BOOL CBrisk2_LoginDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // All three pointers given to the constructor are read here and written on OK, so they must
    // outlive the dialog; the ID and password are shown only when the save flag is 1.
    if (*m_pnSaveId == 1) {
        m_editId.SetWindowText(*m_pstrId);
        m_editPassword.SetWindowText(*m_pstrPassword);
    }
    // The saved flag is passed straight through as the check state.
    m_checkSaveId.SendMessage(BM_SETCHECK, static_cast<WPARAM>(*m_pnSaveId), 0);
    m_editId.SetOwnerText(1);
    m_editPassword.SetOwnerText(1);

    LoginFont(m_fontButton, 13, FW_NORMAL);
    LoginFont(m_fontMessage, 13, FW_NORMAL);
    LoginFont(m_fontLabel, 14, FW_BOLD);
    m_staticMessage.SetFont(&m_fontMessage);
    m_staticIdLabel.SetFont(&m_fontLabel);
    m_staticPasswordLabel.SetFont(&m_fontLabel);
    for (CWnd* button :
         {static_cast<CWnd*>(&m_checkSaveId), static_cast<CWnd*>(&m_btnOk), static_cast<CWnd*>(&m_btnCancel)})
        button->SetFont(&m_fontButton);

    // Labels come from the library's own string table, in English where the language lacks them.
    const HINSTANCE texts = ScoutResourceModule();
    const struct {
        int id;
        UINT text;
    } labels[] = {{1122, 9045}, {1121, 9046}, {1127, 9049}, {1120, 9047}, {1006, 9027}, {1011, 9028}};
    for (const auto& label : labels)
        SetDlgItemText(label.id, CBrisk2_SearcherDlg::GetMUIString(texts, label.text, m_wLangId));

    CRect desktop;
    ::GetClientRect(::GetDesktopWindow(), &desktop);
    // Centres a 385 x 279 window: on a 1920 x 1080 desktop it goes to 960 - 192 = 768 and 540 -
    // 139 = 401.
    MoveWindow(desktop.Width() / 2 - 192, desktop.Height() / 2 - 139, 385, 279);
    for (const LoginPlace& place : kLoginPlaces) {
        if (CWnd* control = GetDlgItem(place.id))
            control->MoveWindow(place.x, place.y, place.width, place.height);
    }
    UpdateData(FALSE);
    return TRUE;
}

void CBrisk2_LoginDlg::OnBnClickedOk()
{
    // The caller's strings and flag change only here; Cancel leaves them as they were.
    UpdateData(TRUE);
    CString id;
    CString password;
    m_editId.GetWindowText(id);
    m_editPassword.GetWindowText(password);
    *m_pnSaveId = static_cast<int>(m_checkSaveId.SendMessage(BM_GETCHECK, 0, 0));
    *m_pstrId = id;
    *m_pstrPassword = password;
    OnOK();
}

BOOL CBrisk2_LoginDlg::PreTranslateMessage(MSG* msg)
{
    if (msg->message == WM_KEYDOWN) {
        // Enter presses no button.
        if (msg->wParam == VK_RETURN)
            msg->wParam = 1;
        // F1 and every Ctrl shortcut (paste included) are swallowed.
        if (GetKeyState(VK_F1) < 0 || GetKeyState(VK_CONTROL) < 0)
            return TRUE;
    }
    // Every other key, including Enter with its rewritten code, goes on to the normal dialog
    // handling.
    return CDialog::PreTranslateMessage(msg);
}

BOOL CBrisk2_LoginDlg::OnEraseBkgnd(CDC* dc)
{
    CRect client;
    GetClientRect(&client);
    // The whole client is white; OnPaint adds only the grey bar.
    dc->FillSolidRect(&client, kLoginWhite);
    return TRUE;
}

void CBrisk2_LoginDlg::OnPaint()
{
    CPaintDC paint(this);
    CRect client;
    GetClientRect(&client);
    paint.FillSolidRect(CRect(0, kLoginBarTop, client.Width(), kLoginBarBottom), kLoginBar);
}

HBRUSH CBrisk2_LoginDlg::OnCtlColor(CDC* dc, CWnd* window, UINT ctlColor)
{
    // The base brush is kept for every control this does not recolour.
    HBRUSH brush = CDialog::OnCtlColor(dc, window, ctlColor);
    // Only the latest call's brush is kept: the previous one is deleted before a new one is made,
    // and the destructor deletes the last.
    if (m_hCtlBrush) {
        ::DeleteObject(m_hCtlBrush);
        m_hCtlBrush = nullptr;
    }
    const int id = window ? window->GetDlgCtrlID() : 0;
    // A check box asks for its colours as a static does: the Save ID box is
    // white either way.
    const bool saveBox = (ctlColor == CTLCOLOR_BTN || ctlColor == CTLCOLOR_STATIC) && id == 1120;
    const bool message = ctlColor == CTLCOLOR_STATIC && id == 1127;
    const bool label = ctlColor == CTLCOLOR_STATIC && (id == 1122 || id == 1121);
    if (!saveBox && !message && !label)
        return brush;
    // A transparent text background on a white brush blends the message, labels and check box into
    // the dialog; only the labels also get the grey text colour.
    m_hCtlBrush = ::CreateSolidBrush(kLoginWhite);
    dc->SetBkMode(TRANSPARENT);
    if (label)
        dc->SetTextColor(kLoginLabelText);
    dc->SetBkColor(kLoginWhite);
    return m_hCtlBrush;
}
