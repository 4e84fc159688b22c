/*
 * Tests the library's dialog data exchange on a plain popup window whose child controls are made
 * by hand. UpdateData(FALSE) copies the members of CSettings into the controls, and
 * UpdateData(TRUE) copies them back, in the order DoDataExchange lists them. The first test
 * round-trips text, a password edit bound to a CEdit, a check box and a radio group. The second
 * shows a length check failing the read, which stops the exchange at that line.
 */
#include <string>

#include "tessel/ui.h"
#include "testing/window_log.h"
#include "win/classlib/classlib.h"

using namespace tessel::platform;

namespace {

// Control ids; the radios take kFirstRadio to kFirstRadio + 2, and a radio value of 2 stands for
// kFirstRadio + 2, as the first test shows.
enum { kName = 10, kSecret = 11, kCheck = 12, kFirstRadio = 13 };

// A window whose controls exchange values with its members.
class CSettings : public CWnd {
public:
    CString name = L"Public";
    CString secret;
    int check = BST_CHECKED;
    int radio = 1;
    CEdit secretEdit;
    int changes = 0;

    void Make()
    {
        ASSERT_TRUE(CreateEx(0, nullptr, L"", WS_POPUP | WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0));
        // The control id goes in the menu argument, as it does for any child window.
        auto control = [&](const wchar_t* className, DWORD style, int id, int y) {
            // Made bottom first, so that the first made comes first in the tab order.
            return CreateWindowExW(0, className, L"", WS_CHILD | WS_VISIBLE | style, 10, y, 150, 20, m_hWnd,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
        };
        // Only the first radio carries WS_GROUP, which starts the group the other two follow.
        for (int i = 2; i >= 0; --i)
            control(WC_BUTTONW, BS_AUTORADIOBUTTON | (i == 0 ? WS_GROUP : 0), kFirstRadio + i, 100 + 22 * i);
        control(WC_BUTTONW, BS_AUTOCHECKBOX | WS_GROUP, kCheck, 70);
        control(WC_EDITW, ES_AUTOHSCROLL | ES_PASSWORD, kSecret, 40);
        control(WC_EDITW, ES_AUTOHSCROLL, kName, 10);
    }

protected:
    void DoDataExchange(CDataExchange* dx) override
    {
        DDX_Text(dx, kName, name);
        // When values go to the controls, this sets the edit's text limit to 18. When they come
        // back, a longer text fails the whole exchange here, before the later lines run.
        DDV_MaxChars(dx, name, 18);
        // Binds secretEdit to the existing password edit, so its m_hWnd is set after the first
        // exchange.
        DDX_Control(dx, kSecret, secretEdit);
        DDX_Text(dx, kSecret, secret);
        DDX_Check(dx, kCheck, check);
        DDX_Radio(dx, kFirstRadio, radio);
    }
    // Counts EN_CHANGE from the name edit only; the secret edit's changes are not mapped.
    afx_msg void OnChange() { ++changes; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CSettings, CWnd)
ON_EN_CHANGE(kName, &CSettings::OnChange)
END_MESSAGE_MAP()

class DataExchange : public WindowTest {};

}  // namespace

TEST_F(DataExchange, ValuesGoToTheControlsAndComeBack)
{
    CSettings settings;
    settings.Make();
    ASSERT_TRUE(settings.UpdateData(FALSE));
    EXPECT_EQ(settings.changes, 0) << "the controls' notifications wait while the exchange sets them";
    CString shown;
    settings.GetDlgItemText(kName, shown);
    EXPECT_EQ(shown, L"Public");
    EXPECT_EQ(settings.SendDlgItemMessage(kName, EM_GETLIMITTEXT), 18) << "the limit goes to the edit";
    EXPECT_EQ(settings.IsDlgButtonChecked(kCheck), static_cast<UINT>(BST_CHECKED));
    EXPECT_EQ(settings.GetCheckedRadioButton(kFirstRadio, kFirstRadio + 2), kFirstRadio + 1);
    EXPECT_NE(settings.secretEdit.m_hWnd, nullptr) << "the control object is bound";
    EXPECT_EQ(settings.secretEdit.GetPasswordChar(), L'*');

    // The user changes them.
    settings.GetDlgItem(kName)->SetFocus();
    // Selects all of "Public", so the first typed character replaces it.
    SendMessageW(GetFocus(), EM_SETSEL, 0, -1);
    InjectText(L"Private");
    settings.secretEdit.SetFocus();
    InjectText(L"pass word");
    ProcessPendingMessages();
    // The seven characters of "Private" make seven name changes; the nine typed into the secret
    // edit are not counted.
    EXPECT_EQ(settings.changes, 7);
    settings.CheckDlgButton(kCheck, BST_UNCHECKED);
    // BM_CLICK checks an auto radio and unchecks the others in its group, so the read gives index
    // 2.
    settings.SendDlgItemMessage(kFirstRadio + 2, BM_CLICK);
    ASSERT_TRUE(settings.UpdateData(TRUE));
    EXPECT_EQ(settings.name, L"Private");
    EXPECT_EQ(settings.secret, L"pass word");
    EXPECT_EQ(settings.check, BST_UNCHECKED);
    EXPECT_EQ(settings.radio, 2);

    // None checked reads as -1, and -1 unchecks them all.
    settings.CheckRadioButton(kFirstRadio, kFirstRadio + 2, 0);
    ASSERT_TRUE(settings.UpdateData(TRUE));
    EXPECT_EQ(settings.radio, -1);
    settings.radio = 0;
    settings.UpdateData(FALSE);
    EXPECT_EQ(settings.GetCheckedRadioButton(kFirstRadio, kFirstRadio + 2), kFirstRadio);
}

TEST_F(DataExchange, ATextOverItsLimitFailsTheExchange)
{
    CSettings settings;
    settings.Make();
    // The text is set before any UpdateData(FALSE), so the edit has no limit of 18 yet and keeps
    // all 32 characters.
    settings.SetDlgItemText(kName, L"a name much longer than eighteen");
    settings.CheckDlgButton(kCheck, BST_UNCHECKED);
    std::vector<std::wstring> boxes;
    // Each validation box's text is recorded and answered with IDOK.
    SetMessageBoxResponder([&](const MessageBoxRecord& box) {
        boxes.push_back(box.text);
        return IDOK;
    });
    EXPECT_FALSE(settings.UpdateData(TRUE));
    // Cleared so no later box reaches this lambda, which refers to the local boxes.
    SetMessageBoxResponder({});
    EXPECT_EQ(boxes, std::vector<std::wstring>{L"Please enter no more than 18 characters."}) << "the user is told";
    HWND name = settings.GetDlgItem(kName)->m_hWnd;
    EXPECT_EQ(GetFocus(), name) << "the failing control gets the focus back";
    DWORD start = 0, end = 0;
    SendMessageW(name, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(end - start, 32u) << "its text selected";
    EXPECT_EQ(settings.check, BST_CHECKED) << "the members after the failing one keep their values";
}
