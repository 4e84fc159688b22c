/*
 * Tests the IP address control: its layout as four edit children, typing into them, and reading
 * and setting the address through IPM messages and window text. The control is created in the
 * fixture's parent window. Fields orders its children by screen position. TypeInto feeds injected
 * characters one by one, processing messages after each, so a field that moves the focus on does
 * so before the next character arrives. Address wraps IPM_GETADDRESS, whose answer is the number
 * of filled fields, and it writes the packed address when given a pointer.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "testing/canvas.h"
#include "testing/control_fixture.h"
#include "win/input.h"

using namespace tessel::platform;

namespace {

class IpAddresses : public ControlTest {
protected:
    // The rectangle is 160 wide and 24 high at (10, 10); the layout test expects every field to
    // end within those 160 pixels.
    HWND MakeIp() { return Make(WC_IPADDRESSW, L"", WS_TABSTOP, RECT{10, 10, 170, 34}); }

    // The control's children from left to right.
    static std::vector<HWND> Fields(HWND ip)
    {
        std::vector<HWND> fields;
        // Children come in window order, not screen order, hence the sort by left edge that
        // follows.
        for (HWND child = GetWindow(ip, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
            fields.push_back(child);
        std::sort(fields.begin(), fields.end(), [](HWND a, HWND b) {
            RECT ra, rb;
            GetWindowRect(a, &ra);
            GetWindowRect(b, &rb);
            return ra.left < rb.left;
        });
        return fields;
    }

    // Types one character at a time: injected keys go to the window that has
    // the focus when they are injected.
    static void TypeInto(const std::wstring& text)
    {
        for (wchar_t c : text) {
            InjectText(std::wstring(1, c));
            ProcessPendingMessages();
        }
    }

    static LRESULT Address(HWND ip, DWORD* address)
    {
        return SendMessageW(ip, IPM_GETADDRESS, 0, reinterpret_cast<LPARAM>(address));
    }
};

}  // namespace

TEST_F(IpAddresses, FourEditFieldsSideBySide)
{
    HWND ip = MakeIp();
    std::vector<HWND> fields = Fields(ip);
    ASSERT_EQ(fields.size(), 4u);
    RECT previous{0, 0, 0, 0};
    for (HWND field : fields) {
        wchar_t name[16] = {};
        GetClassNameW(field, name, 16);
        EXPECT_STREQ(name, L"Edit");
        RECT rect;
        GetWindowRect(field, &rect);
        // MapWindowPoints turns the screen rectangle into the control's client coordinates, so it
        // can be checked against the control's width.
        MapWindowPoints(nullptr, ip, reinterpret_cast<POINT*>(&rect), 2);
        // Comparing with right - 1 lets a field start exactly where the one before ends, while
        // still rejecting any overlap.
        EXPECT_GT(rect.left, previous.right - 1) << "each right of the one before";
        // Each field is limited to three characters, enough for 0 to 255.
        EXPECT_EQ(SendMessageW(field, EM_GETLIMITTEXT, 0, 0), 3);
        previous = rect;
    }
    EXPECT_LE(previous.right, 160);
}

TEST_F(IpAddresses, TypedTextFillsTheFieldsAndIsCounted)
{
    struct Case {
        const wchar_t* typed;
        LRESULT filled;
        DWORD address;
        const wchar_t* text;
    } cases[] = {
        {L"192.168.0.1", 4, 0xC0A80001, L"192.168.0.1"},
        {L"10.0.0.7", 4, 0x0A000007, L"10.0.0.7"},
        {L"1.2", 2, 0x01020000, L"1.2.0.0"},
        {L"", 0, 0, L"0.0.0.0"},
        {L"12345", 2, 0x7B2D0000, L"123.45.0.0"},      // the third digit moves on
        {L"300.1.1.1", 4, 0xFF010101, L"255.1.1.1"},   // clamped when left
        {L"1..2", 2, 0x01020000, L"1.2.0.0"},          // a dot in an empty field stays
        {L"1a2 3", 2, 0x0C030000, L"12.3.0.0"},        // letters go nowhere, a blank moves on
        {L"1.2.3.4567", 4, 0x010203FF, L"1.2.3.255"},  // the last field keeps its three digits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "typed " << testing::PrintToString(std::wstring(c.typed)));
        HWND ip = MakeIp();
        SetFocus(ip);
        // The first case's comment repeats for every case, since each one makes a new control.
        EXPECT_EQ(GetFocus(), Fields(ip)[0]) << "the control gives the focus to its first field";
        TypeInto(c.typed);
        SetFocus(parent);  // leaving clamps
        // The sentinel shows the address is written even when no field is filled, as in the empty
        // case, where it becomes 0.
        DWORD address = 0xDEADBEEF;
        EXPECT_EQ(Address(ip, &address), c.filled);
        EXPECT_EQ(address, c.address);
        EXPECT_EQ(Text(ip), c.text);
        DestroyWindow(ip);
    }
}

TEST_F(IpAddresses, MessagesSetClearAndReadTheAddress)
{
    HWND ip = MakeIp();
    DWORD address = 0;
    EXPECT_TRUE(SendMessageW(ip, IPM_SETADDRESS, 0, MAKEIPADDRESS(172, 16, 5, 9)));
    EXPECT_EQ(Address(ip, &address), 4);
    EXPECT_EQ(address, 0xAC100509u);
    // The second field, counted from the left, holds the second number.
    EXPECT_EQ(Text(Fields(ip)[1]), L"16");
    SendMessageW(ip, IPM_CLEARADDRESS, 0, 0);
    EXPECT_EQ(Address(ip, &address), 0);
    // A null pointer still gets the count of filled fields.
    EXPECT_EQ(Address(ip, nullptr), 0);

    struct Case {
        const wchar_t* text;
        LRESULT filled;
        const wchar_t* shown;
    } texts[] = {
        {L"192.168.1.255", 4, L"192.168.1.255"}, {L"10.20", 2, L"10.20.0.0"}, {L"1..3.4", 3, L"1.0.3.4"},
        {L"999.1.1.1", 4, L"255.1.1.1"},         {L"", 0, L"0.0.0.0"},
    };
    for (const Case& c : texts) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
        // Setting the text parses it into the fields: in "1..3.4" the second field stays empty, so
        // three are counted and it shows as 0.
        EXPECT_TRUE(SetWindowTextW(ip, c.text));
        EXPECT_EQ(Address(ip, nullptr), c.filled);
        EXPECT_EQ(Text(ip), c.shown);
    }
    SetWindowTextW(ip, L"192.168.100.200");
    wchar_t buffer[9];
    std::fill(std::begin(buffer), std::end(buffer), L'#');
    // With room for 8 characters, 7 are copied and the eighth slot gets the terminator.
    // GetWindowTextW answers 7, and buffer[8] keeps its '#', showing nothing was written past the
    // given size.
    EXPECT_EQ(GetWindowTextW(ip, buffer, 8), 7);
    EXPECT_EQ(std::wstring(buffer, 8), std::wstring(L"192.168\0", 8));
    EXPECT_EQ(buffer[8], L'#');
}

// What a message loop takes from the queue while the user types into the
// control: keys addressed to the focused field, so a filter that walks up
// from the message's window reaches the control and its parent, and can
// swallow them.
TEST_F(IpAddresses, TheFieldsKeysComeThroughTheMessageLoop)
{
    HWND ip = MakeIp();
    SetFocus(ip);
    // The keys for '1', '5' and '.' are queued, then drained by the loop below instead of
    // ProcessPendingMessages.
    InjectText(L"15.");
    std::vector<HWND> keyWindows;
    MSG msg;
    // A key down skipped before TranslateMessage makes no character, so the '5' never reaches the
    // field. The '.' still moves the focus to the second field.
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_KEYDOWN) {
            keyWindows.push_back(msg.hwnd);
            if (msg.wParam == '5')
                continue;  // the filter swallows it
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    // One WM_KEYDOWN for each of the three typed characters, each addressed to the first field, a
    // child of the control.
    ASSERT_EQ(keyWindows.size(), 3u);
    for (HWND window : keyWindows) {
        EXPECT_EQ(window, Fields(ip)[0]);
        EXPECT_EQ(GetParent(window), ip);
    }
    EXPECT_EQ(Text(Fields(ip)[0]), L"1");
    EXPECT_EQ(GetFocus(), Fields(ip)[1]);
}

TEST_F(IpAddresses, TheFieldsTakeTheParentsColours)
{
    HBRUSH green = CreateSolidBrush(RGB(0, 200, 0));
    std::vector<UINT> asked;
    // The hook answers both colour messages with the green brush and records which one was asked,
    // letting the test tell enabled fields (WM_CTLCOLOREDIT) from disabled ones
    // (WM_CTLCOLORSTATIC).
    log.answer = [&](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message != WM_CTLCOLOREDIT && message != WM_CTLCOLORSTATIC)
            return std::nullopt;
        asked.push_back(message);
        return reinterpret_cast<LRESULT>(green);
    };
    HWND ip = MakeIp();
    UpdateWindow(parent);
    RECT field;
    GetClientRect(Fields(ip)[2], &field);
    // 0x00C800 is RGB(0, 200, 0) as 0xRRGGBB. Both the third field's client area and the control's
    // own background show the parent's brush.
    EXPECT_EQ(ClientPixel(Fields(ip)[2], 1, field.bottom / 2), 0x00C800u);
    EXPECT_EQ(ClientPixel(ip, 1, 1), 0x00C800u);
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.back(), static_cast<UINT>(WM_CTLCOLOREDIT));
    EnableWindow(ip, FALSE);
    // Disabling the control disables its fields too, which is why they then ask for
    // WM_CTLCOLORSTATIC.
    EXPECT_FALSE(IsWindowEnabled(Fields(ip)[3]));
    asked.clear();
    UpdateWindow(parent);
    EXPECT_EQ(asked.back(), static_cast<UINT>(WM_CTLCOLORSTATIC));
    // The hook captures the brush and the vector by reference, so it is cleared before the brush
    // is deleted and the test returns.
    log.answer = nullptr;
    DestroyWindow(ip);
    DeleteObject(green);
}
