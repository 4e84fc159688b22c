// The SNMP community dialog: its fonts, texts and pixel layout, the hand-off
// to the host's owner window, the stored community and the dialog's colours.
#include "scout/dialog/Brisk2_OptionDlg.h"

#include "scout/dialog/Brisk2_SearcherDlg.h"
#include "win/registry.h"

namespace {

// Every font of the dialog is made from this face in OnInitDialog.
constexpr wchar_t kCommunityFace[] = L"Tahoma";
// What WriteCommunityName stores in place of an empty edit field.
constexpr wchar_t kCommunityDefault[] = L"public";
// The window's size and its offset from the desktop's middle.
constexpr int kCommunityWidth = 471;
constexpr int kCommunityHeight = 318;
// Half of the width and height, subtracted from the desktop's middle: on a 1920 by 1080 desktop
// the window lands at x 960 - 235 = 725, y 540 - 159 = 381.
constexpr int kCommunityHalfWidth = 235;
constexpr int kCommunityHalfHeight = 159;
// The dialog's background: OnEraseBkgnd paints it, and OnCtlColor gives it to the two static texts
// so they blend in.
constexpr COLORREF kCommunityBack = RGB(246, 246, 246);
constexpr COLORREF kCommunityText = RGB(54, 54, 54);

// The per-user key that WriteCommunityName creates: for a vendor X it is
// Software\X\SNMPCommunityName under HKEY_CURRENT_USER.
CString CommunityKeyPath(const CString& vendor)
{
    return L"Software\\" + vendor + L"\\SNMPCommunityName";
}

}  // namespace

IMPLEMENT_DYNAMIC(CBrisk2_OptionDlg, CDialog)

BEGIN_MESSAGE_MAP(CBrisk2_OptionDlg, CDialog)
ON_WM_ERASEBKGND()
ON_WM_CTLCOLOR()
ON_BN_CLICKED(9010, &CBrisk2_OptionDlg::OnBnClickedOk)
ON_BN_CLICKED(9011, &CBrisk2_OptionDlg::OnCancel)
END_MESSAGE_MAP()

CBrisk2_OptionDlg::CBrisk2_OptionDlg(IAppHandler* handler, HINSTANCE resInstance, WORD langId, CString vendor,
                                     CString valueName, CWnd* parent)
    : CDialog(IDD_COMMUNITY_DIALOG, parent), m_wLangId(langId), m_hResInstance(resInstance), m_strVendor(vendor),
      m_strValueName(valueName), m_pAppHandler(handler)
{
}

CBrisk2_OptionDlg::~CBrisk2_OptionDlg()
{
    if (m_hCtlBrush)
        ::DeleteObject(m_hCtlBrush);
}

void CBrisk2_OptionDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, 9008, m_staticTitle);
    DDX_Control(dx, 9009, m_staticNote);
    DDX_Control(dx, 9007, m_editCommunity);
    DDX_Control(dx, 9010, m_btnOk);
    DDX_Control(dx, 9011, m_btnCancel);
}

BOOL CBrisk2_OptionDlg::OnInitDialog()
{
    // The base call runs DoDataExchange, so the control members are attached before the fonts and
    // texts below are set on them.
    CDialog::OnInitDialog();
    // The fonts are members, so each one lives as long as the controls that use it.
    m_fontCancelSmall.CreateFont(-10, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, kCommunityFace);
    m_fontEdit.CreateFont(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, kCommunityFace);
    m_fontText.CreateFont(15, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, FF_SWISS, kCommunityFace);
    m_fontTitle.CreateFont(15, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, FF_SWISS, kCommunityFace);
    m_fontButton.CreateFont(-11, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, FF_SWISS, kCommunityFace);
    SetFont(&m_fontText);
    m_staticNote.SetFont(&m_fontText);
    m_staticTitle.SetFont(&m_fontTitle);
    m_editCommunity.SetFont(&m_fontEdit);
    m_btnOk.SetFont(&m_fontButton);
    // Only the language in m_wSmallCancelLangId gets the smaller Cancel font; every other language
    // keeps the bold button font.
    m_btnCancel.SetFont(m_wLangId == m_wSmallCancelLangId ? &m_fontCancelSmall : &m_fontButton);

    // For these two language ids the dialog and each existing control take the mirrored layout one
    // by one.
    if (m_wLangId == 1037 || m_wLangId == 1025) {
        ModifyStyleEx(0, WS_EX_LAYOUTRTL);
        for (CWnd* control :
             {static_cast<CWnd*>(&m_staticTitle), static_cast<CWnd*>(&m_staticNote),
              static_cast<CWnd*>(&m_editCommunity), static_cast<CWnd*>(&m_btnOk), static_cast<CWnd*>(&m_btnCancel)})
            control->ModifyStyleEx(0, WS_EX_LAYOUTRTL);
    }
    m_editCommunity.LimitText(kCommunityLimit);

    // The field starts with the stored community, or with the default when none is stored.
    m_editCommunity.SetWindowText(ReadCommunityName(m_strValueName));
    // Each visible text comes from the resource module in the dialog's language; an id with no
    // text there leaves the control empty.
    auto text = [this](UINT id) { return CBrisk2_SearcherDlg::GetMUIString(m_hResInstance, id, m_wLangId); };
    SetWindowText(text(9079));
    m_staticTitle.SetWindowText(text(9065));
    m_staticNote.SetWindowText(text(9066));
    m_btnOk.SetWindowText(text(9027));
    m_btnCancel.SetWindowText(text(9028));

    CRect desktop;
    ::GetClientRect(::GetDesktopWindow(), &desktop);
    const int x = desktop.Width() / 2 - kCommunityHalfWidth;
    const int y = desktop.Height() / 2 - kCommunityHalfHeight;
    MoveWindow(x, y, kCommunityWidth, kCommunityHeight);
    m_staticTitle.MoveWindow(20, 20, 417, 20);
    m_editCommunity.MoveWindow(20, 50, 417, 20);
    m_staticNote.MoveWindow(20, 80, 412, 165);
    m_btnOk.MoveWindow(269, 248, 82, 27);
    m_btnCancel.MoveWindow(356, 248, 82, 27);

    // The host may give the window a frame of its own: the client area
    // keeps its height.
    CRect before;
    GetClientRect(&before);
    if (m_pAppHandler)
        m_pAppHandler->SetOwnerWindow(m_hWnd);
    CRect after;
    GetClientRect(&after);
    // Grows the window by what the host's frame took from the client height: a client area 280
    // high before and 270 after gives a window 318 + 10 = 328 high, at the same centred place.
    MoveWindow(x, y, kCommunityWidth, kCommunityHeight + before.Height() - after.Height());

    m_editCommunity.SetFocus();
    return TRUE;
}

CString CBrisk2_OptionDlg::ReadCommunityName(CString valueName)
{
    return ReadStoredCommunity(m_strVendor, valueName);
}

int CBrisk2_OptionDlg::WriteCommunityName(CString valueName)
{
    UpdateData(TRUE);
    CString community;
    m_editCommunity.GetWindowText(community);
    if (community.IsEmpty())
        community = kCommunityDefault;
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, CommunityKeyPath(m_strVendor), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return 0;
    const auto* data = reinterpret_cast<const BYTE*>(community.GetString());
    // The length in bytes, without the terminator: "public" has 6 characters, so 12 bytes.
    const DWORD bytes = static_cast<DWORD>(community.GetLength()) * sizeof(WCHAR);
    // The same text goes to the key's default value and to the named value, so a reader of either
    // one sees it.
    RegSetValueExW(key, nullptr, 0, REG_SZ, data, bytes);
    RegSetValueExW(key, valueName, 0, REG_SZ, data, bytes);
    RegCloseKey(key);
    return 1;
}

void CBrisk2_OptionDlg::OnBnClickedOk()
{
    // The write's result is not checked: OK closes the dialog whether or not the community was
    // stored.
    WriteCommunityName(m_strValueName);
    OnOK();
}

BOOL CBrisk2_OptionDlg::PreTranslateMessage(MSG* msg)
{
    // Alt alone would move the focus to the menu the dialog does not have.
    if (msg->message == WM_KEYUP && msg->wParam == VK_MENU)
        msg->wParam = 3;
    return CDialog::PreTranslateMessage(msg);
}

BOOL CBrisk2_OptionDlg::OnEraseBkgnd(CDC* dc)
{
    CRect client;
    GetClientRect(&client);
    dc->FillSolidRect(&client, kCommunityBack);
    return TRUE;
}

HBRUSH CBrisk2_OptionDlg::OnCtlColor(CDC* dc, CWnd* window, UINT ctlColor)
{
    HBRUSH brush = CDialog::OnCtlColor(dc, window, ctlColor);
    // The brush made for the previous request is released at each new request, so at most one such
    // brush exists at a time.
    if (m_hCtlBrush) {
        ::DeleteObject(m_hCtlBrush);
        m_hCtlBrush = nullptr;
    }
    const int id = window ? window->GetDlgCtrlID() : 0;
    // Only the title (9008) and the note (9009) get the dialog's own colours.
    if (ctlColor != CTLCOLOR_STATIC || (id != 9008 && id != 9009))
        return brush;
    m_hCtlBrush = ::CreateSolidBrush(kCommunityBack);
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(kCommunityText);
    dc->SetBkColor(kCommunityBack);
    return m_hCtlBrush;
}
