// MessageBoxW: a "#32770" dialog from user's own template, shown or
// answered by the test interface's responder, with the keys and the icons.
// This program does not link comctl: the box loads it for its buttons.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tessel/ui.h"
#include "testing/window_log.h"
#include "win/controls.h"
#include "win/dialog.h"
#include "win/menu.h"
#include "win/wtext.h"

using namespace tessel::platform;

namespace {

// Adds nothing to WindowTest; the tests use its log to create owner windows.
class MessageBoxTest : public WindowTest {};

}  // namespace

namespace {

// The colours the layer's icons are drawn in (0x00RRGGBB).
constexpr uint32_t kStopRed = 0xD8302C;
constexpr uint32_t kSignBlue = 0x2A6FC9;
constexpr uint32_t kWarningYellow = 0xF5C518;

// Scans the client area row by row and stops at the first pixel equal to colour, so an empty
// client area gives false. colour is in the 0x00RRGGBB form of the constants above.
bool ShowsColour(HWND window, uint32_t colour)
{
    RECT client;
    GetClientRect(window, &client);
    for (int y = 0; y < client.bottom; ++y) {
        for (int x = 0; x < client.right; ++x) {
            if (ClientPixel(window, x, y) == colour)
                return true;
        }
    }
    return false;
}

// Clicks a button of the active message box.
void ClickBoxButton(int id)
{
    RECT r;
    // The rectangle is in screen coordinates and the click lands at its centre, e.g. left 100 and
    // right 180 give x 140. The box must still be the active window when this runs.
    GetWindowRect(GetDlgItem(GetActiveWindow(), id), &r);
    InjectClick((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

}  // namespace

TEST_F(MessageBoxTest, ResponderAnswersAndBoxesAreRecorded)
{
    // With a responder set, each call is answered and recorded without a window being shown. Only
    // a type exactly MB_YESNO gets IDYES; the third box, with icon and reading-order flags, gets
    // IDOK.
    SetMessageBoxResponder([](const MessageBoxRecord& box) { return box.type == MB_YESNO ? IDYES : IDOK; });
    HWND owner = log.Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{10, 10, 300, 200});
    EXPECT_EQ(MessageBoxW(owner, L"Do you want to add selected device(s)?", L"Add Device", MB_YESNO), IDYES);
    // A null owner and a null caption; the text holds format specifiers, which must come back
    // unexpanded.
    EXPECT_EQ(MessageBoxW(nullptr, L"%s%n", nullptr, MB_OK | MB_ICONEXCLAMATION), IDOK);
    // The narrow bytes are recorded as the wide text compared below.
    EXPECT_EQ(MessageBoxA(nullptr,
                          "Gr\xc3\xbc\xc3\x9f"
                          "e",
                          "T", MB_ICONINFORMATION | MB_RTLREADING),
              IDOK);
    std::vector<MessageBoxRecord> boxes = MessageBoxes();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].owner, owner);
    EXPECT_EQ(boxes[0].text, L"Do you want to add selected device(s)?");
    EXPECT_EQ(boxes[0].caption, L"Add Device");
    EXPECT_EQ(boxes[0].type, MB_YESNO);
    EXPECT_EQ(boxes[1].text, L"%s%n") << "the text as given";
    EXPECT_EQ(boxes[1].caption, L"Error") << "the default caption";
    EXPECT_EQ(boxes[2].text, L"Gr\u00fc\u00dfe");
    EXPECT_EQ(boxes[2].type, MB_ICONINFORMATION | MB_RTLREADING);
    EXPECT_EQ(GetWindow(owner, GW_ENABLEDPOPUP), nullptr) << "no box was shown";
}

TEST_F(MessageBoxTest, WithoutResponderRunsAsADialog)
{
    HWND owner = log.Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{10, 10, 500, 400});
    std::vector<std::string> seen;
    // Runs while MessageBoxW below waits in its own loop, so the box is the active window, and
    // reads it before anything answers it.
    RunWhenIdle([&] {
        HWND box = GetActiveWindow();
        WCHAR cls[16], text[32], caption[32];
        GetClassNameW(box, cls, 16);
        GetDlgItemTextW(box, 0xFFFF, text, 32);
        GetWindowTextW(box, caption, 32);
        seen.push_back(WideToUtf8(std::wstring(cls) + L" " + caption + L": " + text));
        seen.push_back(IsWindowEnabled(owner) ? "owner enabled" : "owner disabled");
        // IDYES is 6 and IDNO is 7, matching the expected strings; OK and Cancel must stay hidden.
        for (int id : {IDOK, IDCANCEL, IDYES, IDNO}) {
            if (IsWindowVisible(GetDlgItem(box, id)))
                seen.push_back("button " + std::to_string(id));
        }
        UINT close = GetMenuState(GetSystemMenu(box, FALSE), SC_CLOSE, MF_BYCOMMAND);
        seen.push_back((close & MF_GRAYED) ? "close greyed" : "close enabled");
        seen.push_back(ShowsColour(box, kStopRed) ? "stop icon" : "no stop icon");
        InjectKeyPress(VK_ESCAPE);  // a box without Cancel ignores Esc
    });
    // Queued second: the Esc before it must leave the box open, so this click on Yes is what ends
    // it, with result 6.
    RunWhenIdle([] { ClickBoxButton(IDYES); });
    EXPECT_EQ(MessageBoxW(owner, L"100% %s", L"Update", MB_YESNO | MB_ICONSTOP), 6);
    EXPECT_EQ(seen, (std::vector<std::string>{"#32770 Update: 100% %s", "owner disabled", "button 6", "button 7",
                                              "close greyed", "stop icon"}));
    // Disabled while the box ran, the owner is enabled again once it returns.
    EXPECT_TRUE(IsWindowEnabled(owner));
    // A shown box is recorded like one the responder answers.
    ASSERT_EQ(MessageBoxes().size(), 1u);
}

TEST_F(MessageBoxTest, KeysAndIcons)
{
    struct Case {
        const char* what;
        UINT type;
        std::function<void()> keys;
        int result;
        uint32_t colour;  // shown somewhere in the box, 0 for none checked
    } cases[] = {
        {"Esc answers a lone OK", MB_OK | MB_ICONINFORMATION, [] { InjectKeyPress(VK_ESCAPE); }, IDOK, kSignBlue},
        {"Esc is Cancel", MB_OKCANCEL | MB_ICONEXCLAMATION, [] { InjectKeyPress(VK_ESCAPE); }, IDCANCEL,
         kWarningYellow},
        {"Enter on the first button", MB_YESNO, [] { InjectKeyPress(VK_RETURN); }, IDYES, 0},
        {"Enter on the second default", MB_YESNO | MB_DEFBUTTON2, [] { InjectKeyPress(VK_RETURN); }, IDNO, 0},
        {"a mnemonic", MB_YESNOCANCEL, [] { InjectKeyPress('N'); }, IDNO, 0},
        {"the close box", MB_OKCANCEL, [] { SendMessageW(GetActiveWindow(), WM_SYSCOMMAND, SC_CLOSE, 0); }, IDCANCEL,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool colourShown = false;
        // Reads the pixels before the keys end the box; the && skips the full scan when colour is
        // 0.
        RunWhenIdle([&] {
            colourShown = c.colour && ShowsColour(GetActiveWindow(), c.colour);
            c.keys();
        });
        // A fresh box for each case, ownerless; e.g. 'N' on Yes/No/Cancel must give IDNO.
        EXPECT_EQ(MessageBoxW(nullptr, L"Text", L"Caption", c.type), c.result);
        EXPECT_EQ(colourShown, c.colour != 0);
    }
}

TEST_F(MessageBoxTest, RightToLeftReading)
{
    DWORD boxStyle = 0, textStyle = 0, textExStyle = 0;
    // The styles are read inside the callback while the box exists; Enter then ends it with IDOK.
    RunWhenIdle([&] {
        HWND box = GetActiveWindow();
        boxStyle = static_cast<DWORD>(GetWindowLongW(box, GWL_EXSTYLE));
        textStyle = static_cast<DWORD>(GetWindowLongW(GetDlgItem(box, 0xFFFF), GWL_STYLE));
        textExStyle = static_cast<DWORD>(GetWindowLongW(GetDlgItem(box, 0xFFFF), GWL_EXSTYLE));
        InjectKeyPress(VK_RETURN);
    });
    EXPECT_EQ(MessageBoxW(nullptr, L"Text", L"Caption", MB_OK | MB_ICONSTOP | MB_RTLREADING), IDOK);
    EXPECT_TRUE(boxStyle & WS_EX_RTLREADING);
    EXPECT_TRUE(textExStyle & WS_EX_RTLREADING);
    EXPECT_EQ(textStyle & 0x3, 0x2u) << "the text is right-aligned";
}
