// The dialog manager with the test font: templates from the program's
// resources (tests/resources/program) and built in memory, layout in dialog
// units, focus, the keyboard of modal dialogs driven by injected input,
// nested and ended loops, bounded template reads, items and DWLP_ values.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tessel/gdi.h"
#include "tessel/ui.h"
#include "testing/window_log.h"
#include "win/controls.h"
#include "win/dialog.h"
#include "win/error.h"
#include "win/globalmem.h"
#include "win/menu.h"
#include "win/module.h"
#include "win/resource.h"
#include "win/wtext.h"

using namespace tessel::platform;

namespace {

// What the current test's dialog procedure does; every message is recorded.
struct Script {
    // When empty, ScriptProc answers FALSE to every message.
    std::function<INT_PTR(HWND, UINT, WPARAM, LPARAM)> handle;
    // Every message ScriptProc sees, in order; KeyHungryProc also appends key codes here.
    std::vector<UINT> messages;
    // Set on WM_INITDIALOG, so it names the latest dialog even after that dialog is destroyed.
    HWND dialog = nullptr;
};
// Points at the fixture's Script between SetUp and TearDown; while null, ScriptProc answers FALSE
// without recording.
Script* g_script = nullptr;

// Records the message, remembers the dialog on WM_INITDIALOG, then passes everything to the
// current test's handler.
INT_PTR CALLBACK ScriptProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!g_script)
        return FALSE;
    g_script->messages.push_back(message);
    if (message == WM_INITDIALOG)
        g_script->dialog = dialog;
    return g_script->handle ? g_script->handle(dialog, message, wParam, lParam) : FALSE;
}

// Ends the dialog with the command id for the commands in the list.
std::function<INT_PTR(HWND, UINT, WPARAM, LPARAM)> EndOn(std::vector<std::pair<int, INT_PTR>> commands)
{
    // The list is captured by value, so the handler outlives its argument. The first pair whose id
    // equals the command's low word ends the dialog with that pair's result.
    return [commands](HWND dialog, UINT message, WPARAM wParam, LPARAM) -> INT_PTR {
        if (message != WM_COMMAND)
            return FALSE;
        for (const auto& [id, result] : commands) {
            if (LOWORD(wParam) == id) {
                EndDialog(dialog, result);
                return TRUE;
            }
        }
        return FALSE;
    };
}

// A DLGTEMPLATEEX laid out as the XML resource manager builds it in memory.
struct Control {
    DWORD style;
    short x, y, cx, cy;
    DWORD id;
    std::u16string cls;
    std::u16string caption;
    // A nonzero value writes the title as 0xFFFF followed by this ordinal instead of the caption.
    WORD resource = 0;
};

// Writes values at byte offsets into a zero-filled buffer sized in advance. Text writes no
// terminator because the buffer is already zero there.
struct Builder {
    std::vector<BYTE> bytes;
    void Word(size_t at, WORD v) { std::memcpy(bytes.data() + at, &v, 2); }
    void Dword(size_t at, DWORD v) { std::memcpy(bytes.data() + at, &v, 4); }
    void Text(size_t at, const std::u16string& text)
    {
        for (size_t i = 0; i < text.size(); ++i)
            Word(at + 2 * i, text[i]);
    }
};

// Lays out a DLGTEMPLATEEX: header fields at fixed offsets, caption from 30, then the font block.
// Items follow, each starting on a 4-byte boundary. Menu and class stay zero, and so does each
// item's extra-data count. headerSize, if given, receives the header's rounded size.
std::vector<BYTE> XmlTemplate(DWORD style, short cx, short cy, const std::u16string& caption,
                              const std::vector<Control>& controls, WORD points = 8,
                              const std::u16string& face = u"MS Sans Serif", size_t* headerSize = nullptr)
{
    // The header is 40 fixed bytes, including both terminators, plus both strings, rounded up to
    // 4. A 5-character caption and the 13-character default face give (10 + 26 + 43) & ~3 = 76.
    const size_t header = (2 * caption.size() + 2 * face.size() + 43) & ~size_t{3};
    size_t total = header;
    std::vector<size_t> sizes;
    for (const Control& c : controls) {
        size_t title = c.resource ? 1 : c.caption.size();
        // Each item is 30 fixed bytes plus its strings, rounded up to 4. A resource title counts
        // as one character, because 0xFFFF and the ordinal fill the same 4 bytes as one character
        // and its null.
        sizes.push_back((2 * c.cls.size() + 2 * title + 33) & ~size_t{3});
        total += sizes.back();
    }
    Builder b{std::vector<BYTE>(total, 0)};
    // dlgVer 1 and signature 0xFFFF mark the extended form.
    b.Word(0, 1);
    b.Word(2, 0xFFFF);
    // DS_SETFONT is always added because the font block is always written.
    b.Dword(12, style | DS_SETFONT);
    b.Word(16, static_cast<WORD>(controls.size()));
    b.Word(22, static_cast<WORD>(cx));
    b.Word(24, static_cast<WORD>(cy));
    b.Text(30, caption);
    // The font block follows the caption's terminator: point size, then weight, italic and charset
    // left zero, then the face at +6.
    size_t font = 30 + 2 * caption.size() + 2;
    b.Word(font, points);
    b.Text(font + 6, face);
    size_t at = header;
    for (size_t i = 0; i < controls.size(); ++i) {
        const Control& c = controls[i];
        b.Dword(at + 8, c.style);
        b.Word(at + 12, static_cast<WORD>(c.x));
        b.Word(at + 14, static_cast<WORD>(c.y));
        b.Word(at + 16, static_cast<WORD>(c.cx));
        b.Word(at + 18, static_cast<WORD>(c.cy));
        b.Dword(at + 20, c.id);
        b.Text(at + 24, c.cls);
        size_t title = at + 24 + 2 * c.cls.size() + 2;
        if (c.resource) {
            b.Word(title, 0xFFFF);
            b.Word(title + 2, c.resource);
        } else {
            b.Text(title, c.caption);
        }
        at += sizes[i];
    }
    if (headerSize)
        *headerSize = header;
    return b.bytes;
}

// The same bytes in a global block, which bounds the template's reads.
struct GlobalTemplate {
    // A GMEM_FIXED block's pointer is usable as the template, so the block's exact size is what
    // limits the dialog manager's reads. The truncation tests depend on that.
    explicit GlobalTemplate(const std::vector<BYTE>& bytes) : block(GlobalAlloc(GMEM_FIXED, bytes.size()))
    {
        std::memcpy(block, bytes.data(), bytes.size());
    }
    ~GlobalTemplate() { GlobalFree(block); }
    LPCDLGTEMPLATEW get() const { return static_cast<LPCDLGTEMPLATEW>(block); }
    HGLOBAL block;
};

// Style bits every child control in these templates carries.
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

// A dialog with a labelled edit, a group of auto radio buttons (the third
// disabled) and two buttons.
std::vector<BYTE> RadioTemplate()
{
    // The edit has no WS_GROUP, so it shares the label's group. The four radios form one group,
    // closed by OK's WS_GROUP, and OK with Cancel form another.
    return XmlTemplate(
        WS_POPUP | WS_CAPTION | WS_SYSMENU, 200, 120, u"Radio",
        {
            {kChild | WS_GROUP, 5, 5, 40, 10, 100, u"Static", u"&Name"},
            {kChild | WS_TABSTOP | WS_BORDER, 50, 5, 100, 12, 101, u"Edit", u""},
            {kChild | WS_GROUP | WS_TABSTOP | BS_AUTORADIOBUTTON, 5, 25, 60, 10, 110, u"Button", u"&Alpha"},
            {kChild | BS_AUTORADIOBUTTON, 5, 40, 60, 10, 111, u"Button", u"&Beta"},
            {kChild | WS_DISABLED | BS_AUTORADIOBUTTON, 5, 55, 60, 10, 112, u"Button", u"&Gamma"},
            {kChild | BS_AUTORADIOBUTTON, 5, 70, 60, 10, 113, u"Button", u"&Delta"},
            {kChild | WS_GROUP | WS_TABSTOP | BS_DEFPUSHBUTTON, 40, 100, 50, 14, IDOK, u"Button", u"OK"},
            {kChild | WS_TABSTOP | BS_PUSHBUTTON, 100, 100, 50, 14, IDCANCEL, u"Button", u"Cancel"},
        });
}

HINSTANCE Program()
{
    return GetModuleHandleW(nullptr);
}

// The control's screen rectangle mapped into the dialog's client coordinates, where template
// positions are laid out.
RECT RectIn(HWND dialog, HWND control)
{
    RECT r;
    GetWindowRect(control, &r);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// 0 when nothing has the focus.
int FocusId()
{
    return GetDlgCtrlID(GetFocus());
}

class Dialogs : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // The standard controls come with comctl (linked), registered when it loads.
        ASSERT_TRUE(GetModuleHandleW(L"COMCTL32.DLL"));
        // Set after the base SetUp and cleared before the base TearDown, so only this test's
        // dialogs are recorded.
        g_script = &script;
    }
    void TearDown() override
    {
        g_script = nullptr;
        WindowTest::TearDown();
    }
    Script script;
};

}  // namespace

TEST_F(Dialogs, Template235LandsAtExactPixels)
{
    HWND dialog = CreateDialogParamW(Program(), MAKEINTRESOURCEW(235), nullptr, ScriptProc, 0);
    ASSERT_TRUE(dialog) << GetLastError();
    RECT client;
    GetClientRect(dialog, &client);
    // The test font at 8 points: base units 5 x 13 pixels.
    EXPECT_EQ(client.right, 363);
    EXPECT_EQ(client.bottom, 336);
    RECT units{0, 0, 4, 8};
    ASSERT_TRUE(MapDialogRect(dialog, &units));
    EXPECT_EQ(units.right, 5);
    EXPECT_EQ(units.bottom, 13);
    // In template order. Each rectangle maps its position and size separately: for 1087, left 120
    // * 5/4 = 150, top 189 * 13/8 = 307.1 gives 307, width 93.75 gives 94 (right 244), height 24.4
    // gives 24 (bottom 331).
    struct Expected {
        int id;
        RECT rect;
        const wchar_t* text;
    } expected[] = {
        {1089, {13, 114, 351, 212}, L""},
        {1091, {19, 130, 132, 154}, L"ID"},
        {1094, {138, 130, 344, 154}, L""},
        {1092, {19, 171, 132, 195}, L"Password"},
        {1093, {138, 171, 344, 195}, L""},
        {1090, {13, 260, 351, 289}, L"Static"},
        {1087, {150, 307, 244, 331}, L"OK"},
        {1088, {256, 307, 350, 331}, L"Cancel"},
        {1102, {13, 16, 351, 62}, L"Static"},
        {1132, {13, 73, 176, 89}, L"Model Name"},
        {1133, {188, 73, 351, 89}, L": Model"},
        {1134, {13, 98, 176, 114}, L"IP Address(Port)"},
        {1135, {188, 98, 351, 114}, L": 192.0.2.1"},
        {1136, {13, 219, 351, 248}, L"Static"},
    };
    HWND child = GetWindow(dialog, GW_CHILD);
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.id);
        EXPECT_EQ(GetDlgCtrlID(child), e.id) << "template order is z-order";
        HWND control = GetDlgItem(dialog, e.id);
        ASSERT_TRUE(control);
        RECT r = RectIn(dialog, control);
        EXPECT_EQ(r.left, e.rect.left);
        EXPECT_EQ(r.top, e.rect.top);
        EXPECT_EQ(r.right, e.rect.right);
        EXPECT_EQ(r.bottom, e.rect.bottom);
        WCHAR text[64];
        GetDlgItemTextW(dialog, e.id, text, 64);
        EXPECT_STREQ(text, e.text);
        child = GetWindow(child, GW_HWNDNEXT);
    }
    WCHAR caption[64];
    GetWindowTextW(dialog, caption, 64);
    EXPECT_STREQ(caption, L"Halvern network printer authentication ");
    EXPECT_TRUE(GetWindowLongW(dialog, GWL_EXSTYLE) & WS_EX_DLGMODALFRAME) << "DS_MODALFRAME";
    EXPECT_FALSE(IsWindowVisible(dialog)) << "the template has no WS_VISIBLE";
    EXPECT_TRUE(SendMessageW(dialog, WM_GETFONT, 0, 0));
    WCHAR cls[16];
    GetClassNameW(dialog, cls, 16);
    EXPECT_STREQ(cls, L"#32770");
    DestroyWindow(dialog);
}

TEST_F(Dialogs, AnXmlBuiltTemplateMakesTheSameDialog)
{
    size_t header = 0;
    // Only the header size is wanted here; the bytes are thrown away.
    XmlTemplate(0, 10, 10, u"Login", {}, 8, u"MS Sans Serif", &header);
    EXPECT_EQ(header, 76u) << "a 5-character caption and the default face";

    // Template 235 written as the XML resource manager builds it.
    std::vector<Control> controls = {
        {kChild | BS_GROUPBOX, 10, 70, 270, 60, 1089, u"Button", u""},
        {kChild, 15, 80, 90, 15, 1091, u"Static", u"ID"},
        {kChild | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 110, 80, 165, 15, 1094, u"Edit", u""},
        {kChild, 15, 105, 90, 15, 1092, u"Static", u"Password"},
        {kChild | ES_PASSWORD | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 110, 105, 165, 15, 1093, u"Edit", u""},
        {kChild, 10, 160, 270, 18, 1090, u"Static", u"Static"},
        {kChild | BS_DEFPUSHBUTTON | WS_TABSTOP, 120, 189, 75, 15, 1087, u"Button", u"OK"},
        {kChild | WS_TABSTOP, 205, 189, 75, 15, 1088, u"Button", u"Cancel"},
        {kChild, 10, 10, 270, 28, 1102, u"Static", u"Static"},
        {kChild, 10, 45, 130, 10, 1132, u"Static", u"Model Name"},
        {kChild, 150, 45, 130, 10, 1133, u"Static", u": Model"},
        {kChild, 10, 60, 130, 10, 1134, u"Static", u"IP Address(Port)"},
        {kChild, 150, 60, 130, 10, 1135, u"Static", u": 192.0.2.1"},
        {kChild, 10, 135, 270, 18, 1136, u"Static", u"Static"},
    };
    // Same units and controls as the resource, so both dialogs must get the same client size and
    // child rectangles.
    GlobalTemplate built(
        XmlTemplate(0x80C800C0, 290, 207, u"Halvern network printer authentication ", controls, 8, u"Segoe UI"));
    HWND fromMemory = CreateDialogIndirectParamW(Program(), built.get(), nullptr, ScriptProc, 0);
    HWND fromResource = CreateDialogParamW(Program(), MAKEINTRESOURCEW(235), nullptr, ScriptProc, 0);
    ASSERT_TRUE(fromMemory);
    ASSERT_TRUE(fromResource);
    RECT a, b;
    GetClientRect(fromMemory, &a);
    GetClientRect(fromResource, &b);
    EXPECT_TRUE(EqualRect(&a, &b));
    HWND x = GetWindow(fromMemory, GW_CHILD);
    HWND y = GetWindow(fromResource, GW_CHILD);
    // Walks both child lists in step; the two checks after the loop require them to end together.
    for (; x && y; x = GetWindow(x, GW_HWNDNEXT), y = GetWindow(y, GW_HWNDNEXT)) {
        SCOPED_TRACE(GetDlgCtrlID(y));
        EXPECT_EQ(GetDlgCtrlID(x), GetDlgCtrlID(y));
        EXPECT_EQ(GetWindowLongW(x, GWL_STYLE), GetWindowLongW(y, GWL_STYLE));
        RECT rx = RectIn(fromMemory, x), ry = RectIn(fromResource, y);
        EXPECT_TRUE(EqualRect(&rx, &ry));
        WCHAR cx[32], cy[32];
        GetClassNameW(x, cx, 32);
        GetClassNameW(y, cy, 32);
        EXPECT_STREQ(cx, cy);
    }
    EXPECT_FALSE(x);
    EXPECT_FALSE(y);
}

TEST_F(Dialogs, InitDialogNamesTheFirstTabStopAndItsAnswerPlacesTheFocus)
{
    struct Case {
        INT_PTR answer;
        int ownFocus;  // set by the procedure, 0 for none
        int expected;
    } cases[] = {{TRUE, 0, 1094}, {FALSE, 1093, 1093}, {TRUE, 1093, 1094}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        HWND firstGiven = nullptr;
        script.handle = [&](HWND dialog, UINT message, WPARAM wParam, LPARAM) -> INT_PTR {
            if (message != WM_INITDIALOG)
                return FALSE;
            firstGiven = reinterpret_cast<HWND>(wParam);
            // Three characters, so a Tab-style focus on 1094 shows the selection 0..3.
            SetDlgItemTextW(dialog, 1094, L"abc");
            if (c.ownFocus)
                SetFocus(GetDlgItem(dialog, c.ownFocus));
            return c.answer;
        };
        HWND dialog = CreateDialogParamW(Program(), MAKEINTRESOURCEW(235), nullptr, ScriptProc, 0);
        ASSERT_TRUE(dialog);
        EXPECT_EQ(GetDlgCtrlID(firstGiven), 1094);
        EXPECT_EQ(FocusId(), c.expected);
        if (c.answer) {
            EXPECT_EQ(SendMessageW(GetFocus(), EM_GETSEL, 0, 0), MAKELONG(0, 3))
                << "Tab-style focus selects an edit's text";
        }
        DestroyWindow(dialog);
    }
    // Messages pile up over all three cases; the first WM_SETFONT must still come before the first
    // WM_INITDIALOG.
    auto font = std::find(script.messages.begin(), script.messages.end(), static_cast<UINT>(WM_SETFONT));
    auto init = std::find(script.messages.begin(), script.messages.end(), static_cast<UINT>(WM_INITDIALOG));
    EXPECT_LT(font, init) << "the font comes before WM_INITDIALOG";
}

TEST_F(Dialogs, ModalKeyboardRuns)
{
    struct Case {
        const char* what;
        // Steps queued with RunWhenIdle before the modal loop starts and run from it in order, so
        // each focus sample follows the key before it.
        std::vector<std::function<void()>> keys;
        std::vector<int> focusAfterEachKey;  // 0: not checked
        INT_PTR result;
    } cases[] = {
        {"Tab walks the tab stops and wraps",
         {[] { InjectKeyPress(VK_TAB); }, [] { InjectKeyPress(VK_TAB); }, [] { InjectKeyPress(VK_TAB); },
          [] { InjectKeyPress(VK_TAB); }, [] { InjectKeyPress(VK_ESCAPE); }},
         {1093, 1087, 1088, 1094, 0},
         IDCANCEL},
        {"Shift+Tab walks back",
         {[] {
              InjectKey(VK_SHIFT, true);
              InjectKeyPress(VK_TAB);
              InjectKey(VK_SHIFT, false);
          },
          [] { InjectKeyPress(VK_ESCAPE); }},
         {1088, 0},
         IDCANCEL},
        {"Enter in an edit presses the default button",
         {[] { InjectText(L"ab"); }, [] { InjectKeyPress(VK_RETURN); }},
         {1094, 0},
         IDOK},
        {"Enter on a focused push button presses it",
         {[] { InjectKeyPress(VK_TAB); }, [] { InjectKeyPress(VK_TAB); }, [] { InjectKeyPress(VK_TAB); },
          [] { InjectKeyPress(VK_RETURN); }},
         {1093, 1087, 1088, 0},
         1088},
        {"Esc gives IDCANCEL", {[] { InjectKeyPress(VK_ESCAPE); }}, {0}, IDCANCEL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // OK (1087) maps to IDOK, Cancel (1088) ends with its own id, and Esc arrives as IDCANCEL.
        script.handle = EndOn({{1087, IDOK}, {1088, 1088}, {IDCANCEL, IDCANCEL}});
        std::vector<int> focus;
        // The tab stops of 235 are 1094, 1093, 1087, 1088, and the first one starts with the
        // focus. Three Tabs reach 1088, a fourth wraps, and Shift+Tab from 1094 wraps back to
        // 1088.
        for (size_t i = 0; i < c.keys.size(); ++i) {
            RunWhenIdle(c.keys[i]);
            if (c.focusAfterEachKey[i])
                RunWhenIdle([&] { focus.push_back(FocusId()); });
        }
        // Zero entries skip the sample for that key, so only the nonzero ones are expected.
        std::vector<int> expectedFocus;
        for (int f : c.focusAfterEachKey) {
            if (f)
                expectedFocus.push_back(f);
        }
        EXPECT_EQ(DialogBoxParamW(Program(), MAKEINTRESOURCEW(235), nullptr, ScriptProc, 0), c.result);
        EXPECT_EQ(focus, expectedFocus);
    }
}

TEST_F(Dialogs, ArrowsMoveInsideARadioGroup)
{
    GlobalTemplate t(RadioTemplate());
    HWND dialog = CreateDialogIndirectParamW(Program(), t.get(), nullptr, ScriptProc, 0);
    ASSERT_TRUE(dialog);
    struct Step {
        int from;
        BOOL previous;
        int next;
    } table[] = {
        {110, FALSE, 111},       {111, FALSE, 113},                           // the disabled 112 is passed over
        {113, FALSE, 110},                                                    // wrapping inside the group
        {110, TRUE, 113},        {113, TRUE, 111},        {100, FALSE, 101},  // the label's group holds the edit
        {IDOK, FALSE, IDCANCEL}, {IDCANCEL, FALSE, IDOK},
    };
    for (const Step& s : table) {
        SCOPED_TRACE(s.from);
        // Moves stay inside the group a WS_GROUP control starts and skip the disabled 112.
        EXPECT_EQ(GetDlgCtrlID(GetNextDlgGroupItem(dialog, GetDlgItem(dialog, s.from), s.previous)), s.next);
    }
    // From the edit, the next tab stop is Alpha, the first radio.
    EXPECT_EQ(GetDlgCtrlID(GetNextDlgTabItem(dialog, GetDlgItem(dialog, 101), FALSE)), 110);
    // With no start and previous TRUE the result is the last tab stop, Cancel.
    EXPECT_EQ(GetDlgCtrlID(GetNextDlgTabItem(dialog, nullptr, TRUE)), IDCANCEL);
    DestroyWindow(dialog);

    // Driven by keys: Down checks the next auto radio button, Up goes back.
    std::vector<int> checked;
    // Collects the checked radios among 110..113 in the active dialog. Auto radios keep one
    // checked, so each call adds one id: Down gives 111, Down skips 112 to 113, Up returns to 111.
    auto record = [&] {
        HWND d = GetActiveWindow();
        for (int id = 110; id <= 113; ++id) {
            if (IsDlgButtonChecked(d, id) == 1)
                checked.push_back(id);
        }
    };
    script.handle = EndOn({{IDOK, IDOK}, {IDCANCEL, IDCANCEL}});
    RunWhenIdle([] { SetFocus(GetDlgItem(GetActiveWindow(), 110)); });
    RunWhenIdle([] { InjectKeyPress(VK_DOWN); });
    RunWhenIdle(record);
    RunWhenIdle([] { InjectKeyPress(VK_DOWN); });
    RunWhenIdle(record);
    RunWhenIdle([] { InjectKeyPress(VK_UP); });
    RunWhenIdle(record);
    RunWhenIdle([] { InjectKeyPress(VK_ESCAPE); });
    EXPECT_EQ(DialogBoxIndirectParamW(Program(), t.get(), nullptr, ScriptProc, 0), IDCANCEL);
    EXPECT_EQ(checked, (std::vector<int>{111, 113, 111}));
}

TEST_F(Dialogs, MnemonicsMoveTheFocusAndPressButtons)
{
    GlobalTemplate t(RadioTemplate());
    script.handle = EndOn({{IDOK, IDOK}, {IDCANCEL, IDCANCEL}});
    std::vector<int> focus;
    std::vector<UINT> betaChecked;
    // A step that holds Alt around the key, so the dialog sees a system-key mnemonic.
    auto alt = [](BYTE key) {
        return [key] {
            InjectKey(VK_MENU, true);
            InjectKeyPress(key);
            InjectKey(VK_MENU, false);
        };
    };
    RunWhenIdle(alt('N'));  // the label's mnemonic: the focus goes to the edit after it
    RunWhenIdle([&] { focus.push_back(FocusId()); });
    RunWhenIdle(alt('B'));  // a radio button takes the focus and is clicked
    RunWhenIdle([&] {
        focus.push_back(FocusId());
        betaChecked.push_back(IsDlgButtonChecked(GetActiveWindow(), 111));
    });
    RunWhenIdle([] { InjectKeyPress('D'); });  // a button focus takes mnemonics without Alt
    RunWhenIdle([&] { focus.push_back(FocusId()); });
    RunWhenIdle(alt('G'));  // a disabled control has none
    RunWhenIdle([&] { focus.push_back(FocusId()); });
    RunWhenIdle([] { InjectKeyPress(VK_ESCAPE); });
    EXPECT_EQ(DialogBoxIndirectParamW(Program(), t.get(), nullptr, ScriptProc, 0), IDCANCEL);
    EXPECT_EQ(focus, (std::vector<int>{101, 111, 113, 113}));
    EXPECT_EQ(betaChecked, (std::vector<UINT>{1}));
    // MessageBeeps records beeps, so the single entry comes from the unmatched Alt+G.
    EXPECT_EQ(MessageBeeps().size(), 1u) << "the unmatched Alt+G beeps";
}

TEST_F(Dialogs, NestedModalDialogsDisableTheirOwners)
{
    HWND owner = log.Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{10, 10, 400, 300});
    GlobalTemplate t(RadioTemplate());
    std::vector<std::string> seen;
    int depth = 0;
    // Enter presses OK in the outer dialog at depth 1. Its handler then runs an inner modal dialog
    // owned by the outer, inside the outer's own handler. The queued step sees the outer disabled
    // and sends Esc, which ends the inner with 22. After the inner returns, Esc is queued for the
    // outer, which ends with 11.
    script.handle = [&](HWND dialog, UINT message, WPARAM wParam, LPARAM) -> INT_PTR {
        if (message == WM_COMMAND && LOWORD(wParam) == IDOK) {
            if (depth == 1) {
                ++depth;
                // The dialog is captured by value because the handler's argument is gone by the
                // time the step runs.
                RunWhenIdle([&, dialog] {
                    seen.push_back(std::string("outer enabled while inner runs: ") +
                                   (IsWindowEnabled(dialog) ? "yes" : "no"));
                    InjectKeyPress(VK_ESCAPE);
                });
                INT_PTR inner = DialogBoxIndirectParamW(Program(), t.get(), dialog, ScriptProc, 0);
                seen.push_back("inner " + std::to_string(inner));
                seen.push_back(std::string("outer enabled after: ") + (IsWindowEnabled(dialog) ? "yes" : "no"));
                --depth;
                RunWhenIdle([] { InjectKeyPress(VK_ESCAPE); });
                return TRUE;
            }
        }
        if (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, depth == 2 ? 22 : 11);
            return TRUE;
        }
        return FALSE;
    };
    RunWhenIdle([&] {
        seen.push_back(std::string("owner enabled: ") + (IsWindowEnabled(owner) ? "yes" : "no"));
        depth = 1;
        InjectKeyPress(VK_RETURN);
    });
    EXPECT_EQ(DialogBoxIndirectParamW(Program(), t.get(), owner, ScriptProc, 0), 11);
    // The owner is enabled again once the outer dialog has returned.
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_EQ(seen, (std::vector<std::string>{"owner enabled: no", "outer enabled while inner runs: no", "inner 22",
                                              "outer enabled after: yes"}));
}

TEST_F(Dialogs, QuitInsideAModalLoopEndsItAndReachesTheOuterLoop)
{
    GlobalTemplate t(RadioTemplate());
    RunWhenIdle([] { PostQuitMessage(7); });
    // WM_QUIT inside the modal loop ends it with 0 and destroys the dialog, and the quit is passed
    // on with its code 7 to the loop below.
    EXPECT_EQ(DialogBoxIndirectParamW(Program(), t.get(), nullptr, ScriptProc, 0), 0);
    EXPECT_FALSE(script.dialog && IsWindow(script.dialog)) << "the dialog is gone";
    MSG msg{};
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE) && msg.message != WM_QUIT) {
    }
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT)) << "the outer loop gets it";
    EXPECT_EQ(msg.wParam, 7u);
}

TEST_F(Dialogs, EndedOrDestroyedInsideTheirOwnHandlers)
{
    GlobalTemplate t(RadioTemplate());
    HWND owner = log.Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{10, 10, 400, 300});
    struct Case {
        const char* what;
        std::function<INT_PTR(HWND, UINT, WPARAM, LPARAM)> handle;
        std::function<void()> step;
        INT_PTR result;
        // Whether WM_SHOWWINDOW with TRUE arrived. EndDialog during WM_INITDIALOG ends before the
        // dialog is shown, while a command arrives after it is shown.
        bool shown;
    } cases[] = {
        {"EndDialog from WM_INITDIALOG",
         [](HWND d, UINT m, WPARAM, LPARAM) -> INT_PTR {
             if (m == WM_INITDIALOG)
                 EndDialog(d, 5);
             return m == WM_INITDIALOG;
         },
         nullptr, 5, false},
        {"EndDialog and DestroyWindow from WM_INITDIALOG",
         [](HWND d, UINT m, WPARAM, LPARAM) -> INT_PTR {
             if (m == WM_INITDIALOG) {
                 EndDialog(d, 6);
                 DestroyWindow(d);
             }
             return m == WM_INITDIALOG;
         },
         nullptr, 6, false},
        {"DestroyWindow from a command",
         [](HWND d, UINT m, WPARAM w, LPARAM) -> INT_PTR {
             if (m == WM_COMMAND && LOWORD(w) == IDCANCEL)
                 DestroyWindow(d);
             return m == WM_COMMAND;
         },
         [] { InjectKeyPress(VK_ESCAPE); }, 0, true},
        {"EndDialog then DestroyWindow from a command",
         [](HWND d, UINT m, WPARAM w, LPARAM) -> INT_PTR {
             if (m == WM_COMMAND && LOWORD(w) == IDCANCEL) {
                 EndDialog(d, 9);
                 DestroyWindow(d);
             }
             return m == WM_COMMAND;
         },
         [] { InjectKeyPress(VK_ESCAPE); }, 9, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool shown = false;
        // Wraps each case's handler to notice the show; DestroyWindow without EndDialog leaves the
        // result at 0.
        script.handle = [&](HWND d, UINT m, WPARAM w, LPARAM l) -> INT_PTR {
            if (m == WM_SHOWWINDOW && w)
                shown = true;
            return c.handle(d, m, w, l);
        };
        if (c.step)
            RunWhenIdle(c.step);
        EXPECT_EQ(DialogBoxIndirectParamW(Program(), t.get(), owner, ScriptProc, 0), c.result);
        EXPECT_EQ(shown, c.shown);
        EXPECT_TRUE(IsWindowEnabled(owner));
        EXPECT_FALSE(IsWindow(script.dialog));
    }

    // The owner goes away while the dialog's loop runs.
    script.handle = nullptr;
    // Destroying the owner also destroys the dialog it owns, so the loop returns 0.
    RunWhenIdle([&] { DestroyWindow(owner); });
    EXPECT_EQ(DialogBoxIndirectParamW(Program(), t.get(), owner, ScriptProc, 0), 0);
    EXPECT_FALSE(IsWindow(script.dialog));

    // An owner already gone: no dialog is made.
    script.messages.clear();
    SetLastError(0);
    // An owner handle that is gone fails before any dialog exists: -1,
    // ERROR_INVALID_WINDOW_HANDLE, and no message reaches ScriptProc.
    EXPECT_EQ(DialogBoxIndirectParamW(Program(), t.get(), owner, ScriptProc, 0), -1);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    EXPECT_EQ(DialogBoxParamW(Program(), MAKEINTRESOURCEW(235), owner, ScriptProc, 0), -1);
    EXPECT_TRUE(script.messages.empty());
}

TEST_F(Dialogs, TruncatedOrInconsistentTemplatesFail)
{
    std::vector<BYTE> whole = RadioTemplate();
    // Cuts inside the signature, inside the header fields, in the caption, mid-items and just
    // before the end. Each must fail with ERROR_INVALID_DATA.
    for (size_t cut : {size_t{2}, size_t{20}, size_t{31}, whole.size() / 2, whole.size() - 3}) {
        SCOPED_TRACE(cut);
        GlobalTemplate t(std::vector<BYTE>(whole.begin(), whole.begin() + static_cast<ptrdiff_t>(cut)));
        SetLastError(0);
        EXPECT_FALSE(CreateDialogIndirectParamW(Program(), t.get(), nullptr, ScriptProc, 0));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA);
    }
    std::vector<BYTE> moreItems = whole;
    // Byte 16 is the low byte of cDlgItems.
    moreItems[16] = 9;  // one item more than the template holds
    GlobalTemplate t(moreItems);
    EXPECT_FALSE(CreateDialogIndirectParamW(Program(), t.get(), nullptr, ScriptProc, 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA);
    EXPECT_TRUE(script.messages.empty()) << "no dialog was made";

    // The uncut bytes still make a dialog, so each failure above comes from the cut alone.
    GlobalTemplate good(whole);
    HWND dialog = CreateDialogIndirectParamW(Program(), good.get(), nullptr, ScriptProc, 0);
    EXPECT_TRUE(dialog);
    DestroyWindow(dialog);
}

TEST_F(Dialogs, DialogValuesAndDefaultButton)
{
    const LONG_PTR kAnswer = 42;
    // An ordinary message's answer goes through DWLP_MSGRESULT: SendMessage returns 42 though the
    // procedure returns TRUE. For WM_CTLCOLORDLG the procedure's return value is passed back
    // itself.
    script.handle = [&](HWND dialog, UINT message, WPARAM, LPARAM) -> INT_PTR {
        if (message == WM_APP) {
            SetWindowLongPtrW(dialog, DWLP_MSGRESULT, kAnswer);
            return TRUE;
        }
        if (message == WM_CTLCOLORDLG)
            return reinterpret_cast<INT_PTR>(GetStockObject(WHITE_BRUSH));
        return FALSE;
    };
    HWND dialog = CreateDialogParamW(Program(), MAKEINTRESOURCEW(235), nullptr, ScriptProc, 0);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(GetWindowLongPtrW(dialog, DWLP_DLGPROC), reinterpret_cast<LONG_PTR>(&ScriptProc));
    SetWindowLongPtrW(dialog, DWLP_USER, 1234);
    EXPECT_EQ(GetWindowLongPtrW(dialog, DWLP_USER), 1234);
    EXPECT_EQ(SendMessageW(dialog, WM_APP, 0, 0), kAnswer) << "DWLP_MSGRESULT";
    EXPECT_EQ(SendMessageW(dialog, WM_CTLCOLORDLG, 0, 0), reinterpret_cast<LRESULT>(GetStockObject(WHITE_BRUSH)))
        << "answered directly";

    // Masked button type: 1 is BS_DEFPUSHBUTTON and 0 is BS_PUSHBUTTON.
    auto type = [&](int id) { return GetWindowLongW(GetDlgItem(dialog, id), GWL_STYLE) & BS_TYPEMASK; };
    EXPECT_EQ(SendMessageW(dialog, DM_GETDEFID, 0, 0), MAKELONG(1087, DC_HASDEFID));
    EXPECT_TRUE(SendMessageW(dialog, DM_SETDEFID, 1088, 0));
    EXPECT_EQ(SendMessageW(dialog, DM_GETDEFID, 0, 0), MAKELONG(1088, DC_HASDEFID));
    EXPECT_EQ(type(1088), 1) << "the new default shows the default frame";
    EXPECT_EQ(type(1087), 0);
    // lParam TRUE focuses the control given in wParam. With FALSE, wParam 0 moves to the next tab
    // stop and 1 to the previous, so 1087 goes to 1088 and back.
    SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dialog, 1087)), TRUE);
    EXPECT_EQ(FocusId(), 1087);
    EXPECT_EQ(type(1087), 1) << "a focused push button is the default one";
    EXPECT_EQ(type(1088), 0);
    SendMessageW(dialog, WM_NEXTDLGCTL, 0, FALSE);
    EXPECT_EQ(FocusId(), 1088);
    SendMessageW(dialog, WM_NEXTDLGCTL, 1, FALSE);
    EXPECT_EQ(FocusId(), 1087);
    DestroyWindow(dialog);
}

TEST_F(Dialogs, ItemsAndTheirTexts)
{
    GlobalTemplate t(RadioTemplate());
    HWND dialog = CreateDialogIndirectParamW(Program(), t.get(), nullptr, ScriptProc, 0);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(GetDlgCtrlID(GetDlgItem(dialog, 101)), 101);
    EXPECT_EQ(GetDlgCtrlID(dialog), 0) << "a top-level window has no control id";
    SetLastError(0);
    EXPECT_FALSE(GetDlgItem(dialog, 999));
    EXPECT_EQ(GetLastError(), ERROR_CONTROL_ID_NOT_FOUND);
    // Texts are taken as they are, never as formats.
    EXPECT_TRUE(SetDlgItemTextW(dialog, 101, L"%s%n%d"));
    WCHAR text[16];
    // The count excludes the terminator.
    EXPECT_EQ(GetDlgItemTextW(dialog, 101, text, 16), 6u);
    EXPECT_STREQ(text, L"%s%n%d");
    // An unknown id gives 0 and an empty string.
    EXPECT_EQ(GetDlgItemTextW(dialog, 999, text, 16), 0u);
    EXPECT_STREQ(text, L"");
    EXPECT_TRUE(CheckRadioButton(dialog, 110, 113, 112));
    for (int id = 110; id <= 113; ++id)
        EXPECT_EQ(IsDlgButtonChecked(dialog, id), id == 112 ? 1u : 0u);
    // No control in this range exists, and the call succeeds without touching 110..113.
    EXPECT_TRUE(CheckRadioButton(dialog, INT_MAX - 1, INT_MAX, INT_MAX)) << "a range up to the last int";
    // Unchecks 110 and checks 111; 112 stays checked from before.
    EXPECT_TRUE(CheckRadioButton(dialog, INT_MIN, 111, 111)) << "as wide as an int";
    for (int id = 110; id <= 113; ++id)
        EXPECT_EQ(IsDlgButtonChecked(dialog, id), id == 111 || id == 112 ? 1u : 0u) << "112 lies outside the range";
    // A range whose first id is above its last fails.
    EXPECT_FALSE(CheckRadioButton(dialog, 113, 110, 110));
    EXPECT_EQ(SendDlgItemMessageW(dialog, 110, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_RADIOBUTTON);
    DestroyWindow(dialog);
}

namespace {

// A classic DLGTEMPLATE with a font: its header, then DWORD-aligned items.
std::vector<BYTE> ClassicTemplate(bool cutShort)
{
    // Built from 16-bit words, so strings and padding come out whole. An odd word count means the
    // position is off a 4-byte boundary.
    std::vector<WORD> w;
    auto dword = [&](DWORD v) {
        w.push_back(static_cast<WORD>(v));
        w.push_back(static_cast<WORD>(v >> 16));
    };
    auto text = [&](const std::u16string& t) {
        w.insert(w.end(), t.begin(), t.end());
        w.push_back(0);
    };
    // style, then exStyle, then the item count and x, y, cx, cy.
    dword(WS_POPUP | WS_CAPTION | DS_SETFONT);
    dword(0);
    w.push_back(2);  // items
    for (WORD v : {0, 0, 100, 40})
        w.push_back(v);
    w.push_back(0);  // no menu
    w.push_back(0);  // the dialog class
    text(u"Classic");
    w.push_back(8);
    text(u"MS Shell Dlg");
    auto item = [&](DWORD style, short x, short y, short cx, short cy, WORD id, WORD cls, const std::u16string& t) {
        if (w.size() % 2)
            w.push_back(0);  // items start on a DWORD
        dword(style | WS_CHILD | WS_VISIBLE);
        dword(0);
        for (short v : {x, y, cx, cy})
            w.push_back(static_cast<WORD>(v));
        w.push_back(id);
        // 0xFFFF and an ordinal name a predefined class: 0x82 is Static and 0x80 is Button.
        w.push_back(0xFFFF);
        w.push_back(cls);
        text(t);
        w.push_back(0);  // no creation data
    };
    item(0, 4, 4, 60, 10, 200, 0x82, u"Label");
    item(WS_TABSTOP, 4, 20, 40, 14, IDOK, 0x80, u"OK");
    std::vector<BYTE> bytes(w.size() * 2);
    std::memcpy(bytes.data(), w.data(), bytes.size());
    // Dropping 4 bytes removes the last item's title terminator and its creation-data count.
    if (cutShort)
        bytes.resize(bytes.size() - 4);
    return bytes;
}

// Answers WM_GETDLGCODE with the value in GWLP_USERDATA, so each case sets its own code. It also
// records each WM_KEYDOWN key code so the test can see whether the key reached the control.
LRESULT CALLBACK KeyHungryProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_GETDLGCODE)
        return static_cast<LRESULT>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (message == WM_KEYDOWN && g_script)
        g_script->messages.push_back(static_cast<UINT>(wParam));
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

TEST_F(Dialogs, ClassicTemplatesAreReadToo)
{
    GlobalTemplate t(ClassicTemplate(false));
    HWND dialog = CreateDialogIndirectParamW(Program(), t.get(), nullptr, ScriptProc, 0);
    ASSERT_TRUE(dialog) << GetLastError();
    RECT client;
    GetClientRect(dialog, &client);
    EXPECT_EQ(client.right, 125);  // 100 units of 5 pixels / 4
    EXPECT_EQ(client.bottom, 65);  // 40 units of 13 pixels / 8
    HWND ok = GetDlgItem(dialog, IDOK);
    ASSERT_TRUE(ok);
    RECT r = RectIn(dialog, ok);
    // x: 4 units * 5 / 4 = 5; y: 20 units * 13 / 8 = 32.5, which rounds to 33.
    EXPECT_EQ(r.left, 5);
    EXPECT_EQ(r.top, 33);
    WCHAR cls[16];
    GetClassNameW(GetDlgItem(dialog, 200), cls, 16);
    EXPECT_STREQ(cls, L"Static");
    EXPECT_EQ(SendMessageW(ok, WM_GETFONT, 0, 0), SendMessageW(dialog, WM_GETFONT, 0, 0)) << "WM_SETFONT to controls";
    DestroyWindow(dialog);

    GlobalTemplate cut(ClassicTemplate(true));
    SetLastError(0);
    // The cut template is refused like the extended ones.
    EXPECT_FALSE(CreateDialogIndirectParamW(Program(), cut.get(), nullptr, ScriptProc, 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA);
}

TEST_F(Dialogs, AHugeTemplateFontIsClampedToTheScreenAndMeasuredWithoutRendering)
{
    // The system's face at the largest point size a template holds.
    tessel::platform::UseTestFontForAllFaces(false);
    // With the system face instead of the test font, the font's height is limited to the screen.
    GlobalTemplate huge(XmlTemplate(WS_POPUP | WS_CAPTION, 200, 120, u"Huge",
                                    {{kChild, 5, 5, 100, 10, 100, u"Static", u"Name"},
                                     {kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 40, 100, 50, 14, IDOK, u"Button", u"OK"}},
                                    0x8000, u"Segoe UI"));
    const size_t rendered = tessel::platform::RenderedGlyphCount();
    HWND dialog = CreateDialogIndirectParamW(Program(), huge.get(), nullptr, ScriptProc, 0);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(tessel::platform::RenderedGlyphCount(), rendered) << "laid out from metrics alone";
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ previous = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0)));
    TEXTMETRICW metrics{};
    EXPECT_TRUE(GetTextMetricsW(dc, &metrics));
    EXPECT_LE(metrics.tmHeight, 2160) << "no taller than a 4K screen";
    EXPECT_GE(metrics.tmHeight, 1900);
    SelectObject(dc, previous);
    DeleteDC(dc);
    RECT units{0, 0, 4, 8};
    MapDialogRect(dialog, &units);
    // The vertical dialog unit comes from the limited font: 8 units map to exactly tmHeight
    // pixels.
    EXPECT_EQ(units.bottom, metrics.tmHeight);
    DestroyWindow(dialog);
}

TEST_F(Dialogs, CentredAndNestedDialogs)
{
    GlobalTemplate centred(XmlTemplate(WS_POPUP | WS_CAPTION | DS_CENTER, 100, 40, u"Centre", {}));
    HWND dialog = CreateDialogIndirectParamW(Program(), centred.get(), nullptr, ScriptProc, 0);
    ASSERT_TRUE(dialog);
    RECT r;
    GetWindowRect(dialog, &r);
    // DS_CENTER centres the window on a 1024 x 768 screen.
    EXPECT_EQ(r.left, (1024 - (r.right - r.left)) / 2);
    EXPECT_EQ(r.top, (768 - (r.bottom - r.top)) / 2);
    DestroyWindow(dialog);

    // A DS_CONTROL dialog inside another: its controls join the outer tab order.
    GlobalTemplate outer(RadioTemplate());
    HWND host = CreateDialogIndirectParamW(Program(), outer.get(), nullptr, ScriptProc, 0);
    // DS_CONTROL drops WS_CAPTION and adds WS_EX_CONTROLPARENT, so the host's navigation searches
    // the page's own tab stops.
    GlobalTemplate inner(XmlTemplate(WS_CHILD | WS_VISIBLE | WS_CAPTION | DS_CONTROL, 80, 30, u"Inner",
                                     {{kChild | WS_TABSTOP, 2, 2, 40, 14, 300, u"Button", u"Inside"}}));
    HWND page = CreateDialogIndirectParamW(Program(), inner.get(), host, ScriptProc, 0);
    ASSERT_TRUE(page);
    EXPECT_EQ(GetParent(page), host);
    EXPECT_FALSE(GetWindowLongW(page, GWL_STYLE) & WS_CAPTION);
    EXPECT_TRUE(GetWindowLongW(page, GWL_EXSTYLE) & WS_EX_CONTROLPARENT);
    HWND inside = GetDlgItem(page, 300);
    std::vector<HWND> order;
    HWND at = nullptr;
    // Five steps from no start cover the host's four tab stops (edit, Alpha, OK, Cancel) and the
    // inner button.
    for (int i = 0; i < 5; ++i)
        order.push_back(at = GetNextDlgTabItem(host, at, FALSE));
    EXPECT_NE(std::find(order.begin(), order.end(), inside), order.end()) << "Tab reaches the inner control";
    DestroyWindow(host);
}

TEST_F(Dialogs, ControlsThatWantKeysKeepThem)
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = KeyHungryProc;
    wc.lpszClassName = L"TesselKeyHungry";
    RegisterClassW(&wc);
    GlobalTemplate t(RadioTemplate());
    struct Case {
        LRESULT code;
        WPARAM key;
        bool focusStays;
    } cases[] = {
        {0, VK_TAB, false},
        {DLGC_WANTTAB, VK_TAB, true},
        {0, VK_DOWN, false},
        {DLGC_WANTARROWS, VK_DOWN, true},
        {DLGC_WANTALLKEYS, VK_RETURN, true},
        {DLGC_WANTMESSAGE, VK_ESCAPE, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        HWND dialog = CreateDialogIndirectParamW(Program(), t.get(), nullptr, ScriptProc, 0);
        HWND hungry = CreateWindowExW(0, L"TesselKeyHungry", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 0, 10, 10,
                                      dialog, reinterpret_cast<HMENU>(400), nullptr, nullptr);
        // Last in the order: in the group of OK and Cancel.
        SetWindowPos(hungry, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        SetWindowLongPtrW(hungry, GWLP_USERDATA, c.code);
        SetFocus(hungry);
        script.messages.clear();
        // A keydown addressed to the focused control, handed straight to IsDialogMessageW instead
        // of through a queue.
        MSG msg{hungry, WM_KEYDOWN, c.key, 0, 0, {}};
        EXPECT_TRUE(IsDialogMessageW(dialog, &msg));
        EXPECT_EQ(GetFocus() == hungry, c.focusStays);
        // When the code asks for the key, the control gets it once and keeps the focus. Otherwise
        // the dialog moves the focus, by Tab or within the OK and Cancel group, and the control
        // never sees the key.
        EXPECT_EQ(std::count(script.messages.begin(), script.messages.end(), static_cast<UINT>(c.key)) == 1,
                  c.focusStays)
            << "the control got the key";
        // A message with no window is not the dialog's and is left to the caller.
        MSG other{nullptr, WM_KEYDOWN, c.key, 0, 0, {}};
        EXPECT_FALSE(IsDialogMessageW(dialog, &other)) << "a message for no window of the dialog";
        DestroyWindow(dialog);
    }
}
