// The gallery's dialogs (templates 172, 235, 155 and 300 of its own
// resources, linked into this test) as class-library dialogs driven by
// injected input.
#include "dialogs_page.h"
#include "tessel/clock.h"
#include "tessel/ui.h"
#include "testing/window_log.h"

using namespace tessel::platform;

namespace {

// The helpers find controls in whichever window is active, so they reach a dialog only while its
// modal loop runs, which is why every use below sits inside a RunWhenIdle callback queued before
// DoModal.
class GalleryDialogs : public WindowTest {
protected:
    static HWND Item(int id) { return GetDlgItem(GetActiveWindow(), id); }
    // Clicks the centre of the control's screen rectangle: a control at (100, 200)-(180, 224) is
    // clicked at (140, 212).
    static void ClickItem(int id)
    {
        RECT rect;
        GetWindowRect(Item(id), &rect);
        InjectClick((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    }
    // At most 63 characters and a terminator fit the zeroed buffer, so a longer caption comes back
    // cut and a failed read gives an empty string.
    static std::wstring TextOf(HWND window)
    {
        wchar_t text[64] = {};
        GetWindowTextW(window, text, 64);
        return text;
    }
};

}  // namespace

// The steps are queued before DoModal and run from inside its loop; each one reads the state the
// previous step's input left, then injects the next input.
TEST_F(GalleryDialogs, TheLoginTakesEighteenCharactersAndSwallowsEsc)
{
    gallery::CLoginDialog login;
    bool errorShown = false;
    bool stillOpen = false;
    RunWhenIdle([] { InjectKeyPress(VK_RETURN); });  // both empty: the error line, no end
    RunWhenIdle([&] {
        errorShown = IsWindowVisible(Item(1090));
        InjectKeyPress(VK_ESCAPE);
    });
    RunWhenIdle([&] {
        // Item 1094 is looked up only to learn whether the dialog window still exists after Esc.
        stillOpen = IsWindow(Item(1094));
        // The text goes to the focused field, and Tab moves on so the next text lands in the field
        // read back as the password.
        InjectText(L"admin");
        InjectKeyPress(VK_TAB);
    });
    // Nineteen characters are typed, so the limit of eighteen is reached and passed by one.
    RunWhenIdle([] { InjectText(L"abcdefghijklmnopqrs"); });
    RunWhenIdle([&] {
        EXPECT_EQ(SendMessageW(Item(1093), EM_GETPASSWORDCHAR, 0, 0), L'*');
        InjectKeyPress(VK_RETURN);
    });
    EXPECT_EQ(login.DoModal(), IDOK);
    EXPECT_TRUE(errorShown);
    EXPECT_TRUE(stillOpen) << "Esc does not end the login";
    EXPECT_EQ(login.m_strLoginId, L"admin");
    EXPECT_EQ(login.m_strLoginPassword, L"abcdefghijklmnopqr") << "the nineteenth character is refused";
}

// In each case Esc is pressed first and must leave the dialog open, so the result and GetAnswer
// come from the button alone: 1032 gives IDOK and 1, 1033 gives IDCANCEL and 0.
TEST_F(GalleryDialogs, TheQuestionIsAnsweredByItsButtonsOnly)
{
    struct Case {
        int button;
        INT_PTR result;
        BYTE answer;
    } cases[] = {{1032, IDOK, 1}, {1033, IDCANCEL, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // A new dialog for each case, so no answer carries over from the one before.
        gallery::CQuestionDialog question;
        std::wstring yes;
        RunWhenIdle([&] {
            yes = TextOf(Item(1032));
            InjectKeyPress(VK_ESCAPE);
        });
        RunWhenIdle([&] { ClickItem(c.button); });
        EXPECT_EQ(question.DoModal(), c.result);
        EXPECT_EQ(question.GetAnswer(), c.answer);
        EXPECT_EQ(yes, L"Yes");
    }
}

TEST_F(GalleryDialogs, TheWaitBarMovesOneStepASecond)
{
    // With the virtual clock installed, each step reads the bar and then moves time on by 1000 ms,
    // so nine steps expect the positions 1 to 9.
    VirtualClock clock;
    clock.Install();
    gallery::CWaitDialog wait;
    std::vector<int> positions;
    auto step = [&] {
        positions.push_back(static_cast<int>(SendMessageW(Item(1027), PBM_GETPOS, 0, 0)));
        clock.Advance(1000);
    };
    for (int i = 0; i < 9; ++i)
        RunWhenIdle(step);
    EXPECT_EQ(wait.DoModal(), IDOK) << "the gallery's wait ends after one round";
    EXPECT_EQ(positions, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

TEST_F(GalleryDialogs, ButtonsOfEveryKindTakeTheKeyboardAndTheMouse)
{
    gallery::CButtonsDialog buttons;
    std::vector<LRESULT> radios;
    LRESULT check = -1;
    int scroll = -1;
    // Focus starts on the middle radio button 310; Down then moves the check to 311, so 309, 310
    // and 311 are expected at 0, 0 and 1.
    RunWhenIdle([] { SetFocus(Item(310)); });
    RunWhenIdle([] { InjectKeyPress(VK_DOWN); });  // the next radio button of the group, checked
    RunWhenIdle([&] {
        for (int id : {309, 310, 311})
            radios.push_back(SendMessageW(Item(id), BM_GETCHECK, 0, 0));
        InjectKey(VK_MENU, true);
        InjectKeyPress('C');  // Alt+C: the check box
        InjectKey(VK_MENU, false);
    });
    RunWhenIdle([&] {
        check = SendMessageW(Item(305), BM_GETCHECK, 0, 0);
        RECT bar;
        GetWindowRect(Item(314), &bar);
        // Thirty pixels in from the bar's right end lies on the track past the thumb, so the click
        // pages rather than hitting an arrow.
        InjectClick(bar.right - 30, (bar.top + bar.bottom) / 2);  // the page right of the thumb
    });
    RunWhenIdle([&] {
        scroll = GetScrollPos(Item(314), SB_CTL);
        ClickItem(IDOK);
    });
    EXPECT_EQ(buttons.DoModal(), IDOK);
    EXPECT_EQ(radios, (std::vector<LRESULT>{0, 0, 1}));
    EXPECT_EQ(check, BST_CHECKED);
    EXPECT_EQ(scroll, 40) << "a page of 10 further";
}
