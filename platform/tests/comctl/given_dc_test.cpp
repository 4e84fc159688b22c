/*
 * Checks that list boxes, combo boxes and tab controls paint the same pixels into a DC handed to
 * them by WM_PAINT or WM_PRINTCLIENT as they show on screen. Shown lets the top-level window
 * finish painting, snapshots the control and copies the bitmap into a Canvas. PaintedInto gives
 * the DC of a new Canvas, filled with 0xFFFFFF and sized to the client area, to the control with
 * the chosen message. Each case fills its control with items, a selection and focus before both
 * comparisons.
 */
#include <functional>
#include <memory>

#include "control_fixture.h"
#include "support/canvas.h"

using namespace tessel::platform;

namespace {

class GivenDc : public ControlTest {
protected:
    // What the screen shows of the control's client area.
    static std::unique_ptr<Canvas> Shown(HWND control)
    {
        // Pending paints finish first, so the snapshot shows the control fully drawn.
        UpdateWindow(GetAncestor(control, GA_ROOT));
        HBITMAP shot = SnapshotWindow(control, false);
        BITMAP bm{};
        GetObjectW(shot, sizeof(bm), &bm);
        auto canvas = std::make_unique<Canvas>(bm.bmWidth, bm.bmHeight);
        HDC memory = CreateCompatibleDC(nullptr);
        // The snapshot is selected into a memory DC so it can be blitted. The old object is put
        // back before the DC and the bitmap are deleted.
        HGDIOBJ previous = SelectObject(memory, shot);
        BitBlt(canvas->dc(), 0, 0, bm.bmWidth, bm.bmHeight, memory, 0, 0, SRCCOPY);
        SelectObject(memory, previous);
        DeleteDC(memory);
        DeleteObject(shot);
        return canvas;
    }

    static std::unique_ptr<Canvas> PaintedInto(HWND control, UINT message)
    {
        RECT client;
        GetClientRect(control, &client);
        auto canvas = std::make_unique<Canvas>(client.right, client.bottom, 0xFFFFFF);
        SendMessageW(control, message, reinterpret_cast<WPARAM>(canvas->dc()),
                     message == WM_PRINTCLIENT ? PRF_CLIENT : 0);
        return canvas;
    }
};

}  // namespace

// A skin paints these controls through WM_PAINT with its own DC or
// WM_PRINTCLIENT: either gives what the screen shows.
TEST_F(GivenDc, ListBoxComboBoxAndTabsPaintIntoAGivenDcAsOnTheScreen)
{
    struct Case {
        const wchar_t* className;
        DWORD style;
        std::function<void(HWND)> fill;
    } cases[] = {
        {WC_LISTBOXW, WS_VSCROLL,
         [](HWND c) {
             for (const wchar_t* t : {L"one", L"two", L"three"})
                 SendMessageW(c, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
             SendMessageW(c, LB_SETCURSEL, 1, 0);
         }},
        {WC_COMBOBOXW, CBS_DROPDOWNLIST,
         [](HWND c) {
             SendMessageW(c, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"MD5"));
             SendMessageW(c, CB_SETCURSEL, 0, 0);
             SetFocus(c);
         }},
        {WC_TABCONTROLW, 0,
         [](HWND c) {
             TCITEMW item{};
             item.mask = TCIF_TEXT;
             for (const wchar_t* t : {L"General", L"Advanced"}) {
                 item.pszText = const_cast<wchar_t*>(t);
                 SendMessageW(c, TCM_INSERTITEMW, 9, reinterpret_cast<LPARAM>(&item));
             }
             SendMessageW(c, TCM_SETCURSEL, 1, 0);
             SetFocus(c);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.className)));
        HWND control = Make(c.className, L"", c.style, RECT{10, 10, 200, 110});
        c.fill(control);
        std::unique_ptr<Canvas> shown = Shown(control);
        // Both given-DC paths must match the same screen pixels.
        EXPECT_EQ(PaintedInto(control, WM_PAINT)->Colors(), shown->Colors());
        EXPECT_EQ(PaintedInto(control, WM_PRINTCLIENT)->Colors(), shown->Colors());
        DestroyWindow(control);
    }
}
