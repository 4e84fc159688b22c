// Skinned edits, list boxes and combo boxes: their colour messages, the
// combo box's own border and drop-down button in each look, the list box's
// skinned bar kept in step with the control, and an edit's border leaving
// an attached neighbour's strip alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/skin/controls/SKSkinObjectComboBox.h"
#include "app/skin/controls/SKSkinObjectListView.h"
#include "app/skin/controls/SKSkinObjectUser32Control.h"
#include "app/skin/core/SKSkinManager.h"
#include "support/SkinSynthetic.h"
#include "support/SkinTestSupport.h"
#include "tessel/ui.h"
#include "testing/canvas.h"
#include "testing/temp_folder.h"
#include "testing/window_log.h"
#include "win/controls.h"
#include "win/listbox.h"
#include "win/listview.h"
#include "win/module.h"
#include "win/scrollbar.h"
#include "win/sysmetrics.h"

namespace {

// Tests how skinned edits, combo boxes, list boxes and list views paint and behave, by printing
// each control onto a canvas and reading single pixels against the flat colours of a small skin
// built in code. The fixture loads that skin and creates a visible parent whose answer function
// hands out one brush for every control colour message. Control creates each child and makes sure
// a skin object is attached, and Object fetches it for state checks. Per test, the common controls
// version can be changed; TearDown restores it before the skin is unloaded.
constexpr uint32_t kEntryComboBorder = 0xA00010;
constexpr uint32_t kEntryEditBorder = 0xA00020;
// Pixel colour of frame `state` of the drop-down image, with frames counted from 1: state 3 gives
// 0xA00103. The tests read 1 as normal, 2 as hot, 3 as pressed and 4 as disabled.
constexpr uint32_t EntryButtonColour(int state)
{
    return 0xA00100u + uint32_t(state);
}
constexpr uint32_t kEntryParentFill = 0x224466;  // the parent's brush for every control colour

skintest::SyntheticSkin EntrySkin()
{
    skintest::SyntheticSkin skin;
    // Window and WindowText become the list view's colours in ListViewTakesTheSkinsWindowColours,
    // as RGB(5, 11, 10) and RGB(7, 11, 10).
    skin.ini = "[SysMetrics]\nBtnFace = 15 11 10\nWindow = 5 11 10\nWindowText = 7 11 10\nScrollbarWidth = "
               "17\nScrollbarHeight = 17\n";
    // Four 8 x 8 frames, one per button state, each a single flat colour, so any pixel inside the
    // button names its state.
    skin.images.push_back(skintest::FlatFrames(
        "DROPDOWN.PNG", 8, 8, {EntryButtonColour(1), EntryButtonColour(2), EntryButtonColour(3), EntryButtonColour(4)},
        false));
    // The border colours 160 0 16 and 160 0 32 are the kEntryComboBorder and kEntryEditBorder
    // values written in hex.
    skin.ini += "[ComboBox]\nBgType = BorderFill\nBorderColor = 160 0 16\n"
                "[ComboBox.DropDownButton]\nBgType = ImageFile\nImageFile = DROPDOWN.PNG\nImageCount = 4\nImageLayout "
                "= Vertical\n"
                "[Edit]\nBgType = BorderFill\nBorderColor = 160 0 32\n";
    return skin;
}

// The answer function is a plain function pointer with no context, so the brush and the message
// log are reached through these globals.
HBRUSH g_entryParentBrush = nullptr;
// Non-null only for the duration of one Print in ColourMessageFollowsState, so messages sent while
// the control is created or enabled are not counted.
std::vector<UINT>* g_entryColourMessages = nullptr;

// The range from WM_CTLCOLORMSGBOX to WM_CTLCOLORSTATIC covers every control colour message, and
// each one gets the same parent brush. Any other message gets nullopt and is left to the log
// window's own handling.
std::optional<LRESULT> EntryParentAnswer(HWND, UINT message, WPARAM, LPARAM)
{
    if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) {
        if (g_entryColourMessages)
            g_entryColourMessages->push_back(message);
        return reinterpret_cast<LRESULT>(g_entryParentBrush);
    }
    return std::nullopt;
}

class SkinEntries : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // Kept loaded for the whole test and freed in TearDown.
        comctl_ = LoadLibraryW(L"COMCTL32.DLL");
        ASSERT_NE(comctl_, nullptr);
        ASSERT_TRUE(SKGetSkinManager()->LoadSkinFile(EntrySkin().WriteFolder(folder_).c_str(), L"SYNTH.INI"));
        g_entryParentBrush = CreateSolidBrush(RGB(0x22, 0x44, 0x66));
        log.answer = &EntryParentAnswer;
        // The parent sits at screen origin 0,0, so a child's screen point is its client point plus
        // its placement: the combo's (130, 12) is (140, 22) on screen.
        parent_ = log.Create(WS_POPUP | WS_VISIBLE, RECT{0, 0, 400, 300});
        // Saved so that a test calling SetCommonControlsVersion cannot leak its value into later
        // tests.
        version_ = SKGetSkinManager()->GetCommonControlsVersion();
    }
    void TearDown() override
    {
        // The version is restored first. The windows go next, then the skin is unloaded with empty
        // names. The brush is deleted last, because the parent hands it out on every colour
        // message while windows still exist.
        SKGetSkinManager()->SetCommonControlsVersion(version_);
        WindowTest::TearDown();
        SKGetSkinManager()->LoadSkinFile(L"", L"");
        DeleteObject(g_entryParentBrush);
        g_entryParentBrush = nullptr;
        if (comctl_)
            FreeLibrary(comctl_);
    }
    HWND Control(const wchar_t* className, DWORD style, RECT place, DWORD exStyle = 0)
    {
        // Each control gets id 5 and is a visible child of the parent, so it paints and sends its
        // colour messages there.
        HWND control = CreateWindowExW(exStyle, className, L"", WS_CHILD | WS_VISIBLE | style, place.left, place.top,
                                       place.right - place.left, place.bottom - place.top, parent_,
                                       reinterpret_cast<HMENU>(5), nullptr, nullptr);
        EXPECT_NE(control, nullptr);
        // Attached by class name only when the manager has not already attached an object on its
        // own, so a control never gets a second one.
        if (control && !SKGetSkinManager()->FindSkinObject(control))
            SKGetSkinManager()->AttachSkinObject(control, className, nullptr, FALSE);
        return control;
    }
    template <typename T> T* Object(HWND window)
    {
        CSKSkinObject* object = SKGetSkinManager()->FindSkinObject(window);
        // dynamic_cast yields null when the attached object is not a T, which the tests then
        // assert against.
        return dynamic_cast<T*>(object);
    }
    static std::unique_ptr<Canvas> Print(HWND window, LPARAM what = PRF_CLIENT)
    {
        // The canvas covers the whole window rectangle, non-client area included, and starts
        // filled with 0x5A5A5A so unpainted pixels can be told apart.
        RECT rect{};
        GetWindowRect(window, &rect);
        auto canvas = std::make_unique<Canvas>(rect.right - rect.left, rect.bottom - rect.top, 0x5A5A5A);
        // PRF_CLIENT alone sends WM_PRINTCLIENT; any other flags, for example PRF_NONCLIENT |
        // PRF_CLIENT, send WM_PRINT with those flags.
        SendMessageW(window, what == PRF_CLIENT ? WM_PRINTCLIENT : WM_PRINT, reinterpret_cast<WPARAM>(canvas->dc()),
                     what);
        return canvas;
    }

    TempFolder folder_;
    HMODULE comctl_ = nullptr;
    HWND parent_ = nullptr;
    DWORD version_ = 0;
};

TEST_F(SkinEntries, ColourMessageFollowsState)
{
    struct Case {
        const char* name;
        const wchar_t* className;
        DWORD style;
        bool enabled;
        UINT expected;
    };
    const Case cases[] = {
        {"edit", WC_EDITW, 0, true, WM_CTLCOLOREDIT},
        {"read-only edit", WC_EDITW, ES_READONLY, true, WM_CTLCOLORSTATIC},
        {"disabled edit", WC_EDITW, 0, false, WM_CTLCOLORSTATIC},
        {"combo box", WC_COMBOBOXW, CBS_DROPDOWNLIST, true, WM_CTLCOLOREDIT},
        {"disabled combo box", WC_COMBOBOXW, CBS_DROPDOWNLIST, false, WM_CTLCOLORSTATIC},
        {"list box", WC_LISTBOXW, 0, true, WM_CTLCOLORLISTBOX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND control = Control(c.className, c.style, RECT{10, 10, 150, 34});
        // Read-only and disabled edits, as well as a disabled combo box, must ask for
        // WM_CTLCOLORSTATIC rather than WM_CTLCOLOREDIT.
        EnableWindow(control, c.enabled);
        auto* frame = Object<CSKSkinObjectFrame>(control);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->GetCtlColorMessage(), c.expected);
        std::vector<UINT> asked;
        g_entryColourMessages = &asked;
        Print(control, PRF_NONCLIENT | PRF_CLIENT);
        g_entryColourMessages = nullptr;
        // For the list box only the frame's reported message is checked; for the other controls
        // the parent must actually have been asked during the print.
        if (std::wstring(c.className) != WC_LISTBOXW) {
            EXPECT_NE(std::find(asked.begin(), asked.end(), c.expected), asked.end()) << "the parent is asked";
        }
        DestroyWindow(control);
    }
}

// Borders gone at creation; the skin's border and its button, on the left
// with WS_EX_RIGHT; the system's button strip painted over.
TEST_F(SkinEntries, ComboBoxBorderAndButton)
{
    struct Case {
        const char* name;
        DWORD style;
        DWORD exStyle;
        bool enabled;
        bool buttonLeft;
        int state;
    };
    const Case cases[] = {
        {"drop-down list", CBS_DROPDOWNLIST | WS_BORDER, WS_EX_CLIENTEDGE | WS_EX_STATICEDGE, true, false, 1},
        {"drop-down", CBS_DROPDOWN, WS_EX_CLIENTEDGE, true, false, 1},
        {"right to left", CBS_DROPDOWNLIST, WS_EX_RIGHT, true, true, 1},
        {"disabled", CBS_DROPDOWNLIST, 0, false, false, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND combo = Control(WC_COMBOBOXW, c.style, RECT{10, 10, 150, 34}, c.exStyle);
        EnableWindow(combo, c.enabled);
        // The skin strips WS_BORDER, WS_EX_CLIENTEDGE and WS_EX_STATICEDGE at creation, whichever
        // of them the case passes in.
        EXPECT_FALSE(GetWindowLongW(combo, GWL_STYLE) & WS_BORDER);
        EXPECT_FALSE(GetWindowLongW(combo, GWL_EXSTYLE) & (WS_EX_CLIENTEDGE | WS_EX_STATICEDGE));
        RECT client{};
        GetClientRect(combo, &client);
        // The window is 150 - 10 = 140 wide, so a client right edge of 140 means no system border
        // takes any width.
        ASSERT_EQ(client.right, 140) << "no border left";
        auto canvas = Print(combo);
        const int middle = client.bottom / 2;
        // Columns 0 and 139 are the skin's one-pixel border on either side.
        EXPECT_EQ(canvas->at(0, middle) & 0xFFFFFF, kEntryComboBorder);
        EXPECT_EQ(canvas->at(139, middle) & 0xFFFFFF, kEntryComboBorder);
        // Columns 1 and 138 are the background's frame, so a point 8 pixels inside either of them
        // falls in the button: x 9 when it is on the left, x 130 on the right. The text point sits
        // 30 pixels in from the opposite side.
        const int buttonX = c.buttonLeft ? 1 + 8 : 138 - 8;
        const int textX = c.buttonLeft ? 138 - 30 : 1 + 30;
        EXPECT_EQ(canvas->at(buttonX, middle) & 0xFFFFFF, EntryButtonColour(c.state));
        EXPECT_NE(canvas->at(textX, 3) & 0xFFFFFF, EntryButtonColour(c.state));
        // The 2-pixel frame of the background beside the button.
        EXPECT_EQ(canvas->at(c.buttonLeft ? 138 : 1, middle) & 0xFFFFFF, kEntryParentFill);
        DestroyWindow(combo);
    }
}

// A simple combo box: only the edit part's border, in the edit's colour,
// as high as the selection field; no button.
TEST_F(SkinEntries, SimpleComboBoxDrawsTheEditBorderOnly)
{
    HWND combo = Control(WC_COMBOBOXW, CBS_SIMPLE, RECT{10, 10, 150, 90});
    // The selection field is its item height (wParam -1 selects that field) plus two dialog-frame
    // heights, so its bottom border lies on row fieldHeight - 1.
    const int fieldHeight =
        int(SendMessageW(combo, CB_GETITEMHEIGHT, WPARAM(-1), 0)) + 2 * GetSystemMetrics(SM_CYDLGFRAME);
    auto canvas = Print(combo);
    EXPECT_EQ(canvas->at(0, 3) & 0xFFFFFF, kEntryEditBorder);
    EXPECT_EQ(canvas->at(139, 3) & 0xFFFFFF, kEntryEditBorder);
    EXPECT_EQ(canvas->at(70, fieldHeight - 1) & 0xFFFFFF, kEntryEditBorder);
    // Column 1 shows the parent's fill inside the border.
    EXPECT_EQ(canvas->at(1, 3) & 0xFFFFFF, kEntryParentFill);
    // No pixel of row 3, across the full 140 columns, may have the button's colour.
    for (int x = 0; x < 140; ++x)
        ASSERT_NE(canvas->at(x, 3) & 0xFFFFFF, EntryButtonColour(1)) << x;
}

// Dropped with the button held: PRESSED; released: HOT under the mouse.
TEST_F(SkinEntries, ComboBoxPressedWhileDroppedAndHeld)
{
    HWND combo = Control(WC_COMBOBOXW, CBS_DROPDOWNLIST, RECT{10, 10, 150, 34});
    SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"one"));
    auto* object = Object<CSKSkinObjectComboBox>(combo);
    ASSERT_NE(object, nullptr);
    // State 1 is normal before the mouse arrives.
    EXPECT_EQ(object->GetComboState(), 1);
    // Screen (140, 22) is client (130, 12): inside the button near the combo's right edge, so the
    // move makes it hot (2).
    tessel::platform::InjectMouseMove(10 + 130, 10 + 12);
    tessel::platform::ProcessPendingMessages();
    EXPECT_EQ(object->GetComboState(), 2);
    tessel::platform::InjectMouseButton(tessel::platform::MouseButton::Left, true);
    tessel::platform::ProcessPendingMessages();
    // The press drops the list. While the button is still held the state must be 3, and the
    // printed button must show the pressed frame.
    ASSERT_TRUE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_EQ(object->GetComboState(), 3);
    EXPECT_EQ(Print(combo)->at(130, 12) & 0xFFFFFF, EntryButtonColour(3));
    tessel::platform::InjectMouseButton(tessel::platform::MouseButton::Left, false);
    tessel::platform::ProcessPendingMessages();
    // After release the state may be hot or normal, but it must no longer be pressed.
    EXPECT_NE(object->GetComboState(), 3);
}

// The bar repaints only for a change of position or range, and only where
// the controls' own bars are older than 6.0.
TEST_F(SkinEntries, ListBoxBarFollowsKeysAndWheel)
{
    struct Step {
        const char* name;
        UINT message;
        WPARAM wParam;
        int repaints;
    };
    // Steps run in order from the top, and each expects a count that depends on the position left
    // by the steps before it. For example, "end again" repaints nothing because the list is
    // already at the bottom.
    const Step steps[] = {
        {"page down within the view", WM_KEYDOWN, VK_NEXT, 0},
        {"end", WM_KEYDOWN, VK_END, 1},
        {"end again", WM_KEYDOWN, VK_END, 0},
        {"wheel up", WM_MOUSEWHEEL, WPARAM(MAKELONG(0, 120)), 1},
        {"home", WM_KEYDOWN, VK_HOME, 1},
        {"home again", WM_KEYDOWN, VK_HOME, 0},
        {"wheel up at the top", WM_MOUSEWHEEL, WPARAM(MAKELONG(0, 120)), 0},
    };
    // Only the first version is below 0x60000, the point where the expected counts drop to zero
    // for every step.
    for (DWORD version : {0x50050u, 0x60000u}) {
        SCOPED_TRACE(testing::Message() << "version " << std::hex << version);
        SKGetSkinManager()->SetCommonControlsVersion(version);
        // With 40 items in a list 100 pixels high, the content overflows and the bar has a real
        // range.
        HWND list = Control(WC_LISTBOXW, WS_VSCROLL | LBS_NOTIFY, RECT{10, 10, 150, 110});
        for (int i = 0; i < 40; ++i)
            SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(std::to_wstring(i).c_str()));
        SetFocus(list);
        auto* object = Object<CSKSkinObjectListBox>(list);
        ASSERT_NE(object, nullptr);
        // Starts every version at the top; this is sent before any baseline is read, so its own
        // repaint is not counted.
        SendMessageW(list, WM_KEYDOWN, VK_HOME, 0);
        for (const Step& step : steps) {
            SCOPED_TRACE(step.name);
            // The count is read again before each step, so only that step's repaints are compared.
            const int before = object->GetBarRepaintCount();
            SendMessageW(list, step.message, step.wParam, 0);
            EXPECT_EQ(object->GetBarRepaintCount() - before, version < 0x60000 ? step.repaints : 0);
        }
        DestroyWindow(list);
    }
}

// A window laid 2 pixels over the edit's right border keeps that strip.
TEST_F(SkinEntries, EditBorderLeavesAnAttachedStrip)
{
    for (bool attached : {false, true}) {
        SCOPED_TRACE(attached ? "attached" : "alone");
        // The neighbour spans x 108 to 128 and the edit spans x 10 to 110, so they overlap in x
        // 108 and 109: the edit's window columns 98 and 99.
        HWND neighbour = attached ? CreateWindowExW(0, L"Static", L"", WS_CHILD | WS_VISIBLE, 108, 10, 20, 24, parent_,
                                                    nullptr, nullptr, nullptr)
                                  : nullptr;
        HWND edit = Control(WC_EDITW, 0, RECT{10, 10, 110, 34}, WS_EX_CLIENTEDGE);
        // The overlap counts only when the neighbour is the window right after the edit in the
        // z-order, which this assertion checks first.
        if (attached)
            ASSERT_EQ(GetWindow(edit, GW_HWNDNEXT), neighbour);
        auto canvas = Print(edit, PRF_NONCLIENT);
        EXPECT_EQ(canvas->at(0, 12) & 0xFFFFFF, kEntryEditBorder);
        // Column 99, the edit's right border, is drawn in the skin's colour only when no neighbour
        // covers it.
        EXPECT_EQ((canvas->at(99, 12) & 0xFFFFFF) == kEntryEditBorder, !attached);
        DestroyWindow(edit);
        if (neighbour)
            DestroyWindow(neighbour);
    }
}

// The view's colours: the skin's while skinned, the system's without.
TEST_F(SkinEntries, ListViewTakesTheSkinsWindowColours)
{
    HWND view = Control(WC_LISTVIEWW, LVS_REPORT, RECT{10, 10, 210, 110}, WS_EX_CLIENTEDGE);
    ASSERT_NE(Object<CSKSkinObjectListView>(view), nullptr);
    auto colours = [&] {
        return std::vector<COLORREF>{COLORREF(SendMessageW(view, LVM_GETBKCOLOR, 0, 0)),
                                     COLORREF(SendMessageW(view, LVM_GETTEXTBKCOLOR, 0, 0)),
                                     COLORREF(SendMessageW(view, LVM_GETTEXTCOLOR, 0, 0))};
    };
    // Background and text background both take the skin's Window colour, and the text takes
    // WindowText.
    const std::vector<COLORREF> skin{RGB(5, 11, 10), RGB(5, 11, 10), RGB(7, 11, 10)};
    EXPECT_EQ(colours(), skin) << "at creation";
    // Unloading the skin must hand the view back the system's window colours while it stays alive.
    SKGetSkinManager()->LoadSkinFile(L"", L"");
    EXPECT_EQ(colours(), (std::vector<COLORREF>{GetSysColor(COLOR_WINDOW), GetSysColor(COLOR_WINDOW),
                                                GetSysColor(COLOR_WINDOWTEXT)}));
    TempFolder again;
    // The same skin is written to a second folder and loaded while the view still exists, so the
    // colours must follow a skin change as well as creation.
    ASSERT_TRUE(SKGetSkinManager()->LoadSkinFile(EntrySkin().WriteFolder(again).c_str(), L"SYNTH.INI"));
    EXPECT_EQ(colours(), skin) << "on the skin's change";
}

// A thumb drag on the 9x family scrolls through LVM_SCROLL by whole rows.
TEST_F(SkinEntries, ListViewThumbOnTheOldFamilyScrollsByRows)
{
    // Holds a 9x-family system version for this test's scope only.
    skintest::ScopedSystemVersion old(skintest::VersionRecord(1, 4, 10));
    HWND view = Control(WC_LISTVIEWW, LVS_REPORT | WS_VSCROLL, RECT{10, 10, 210, 110});
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.cx = 150;
    column.pszText = const_cast<wchar_t*>(L"Name");
    SendMessageW(view, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
    for (int i = 0; i < 40; ++i) {
        const std::wstring text = std::to_wstring(i);
        LVITEMW item{};
        item.mask = LVIF_TEXT;
        item.iItem = i;
        item.pszText = const_cast<wchar_t*>(text.c_str());
        SendMessageW(view, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    }
    // The thumb value is taken as a row number: tracking to 7 puts row 7 at the top, and a final
    // position of 3 moves back to row 3.
    SendMessageW(view, WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 7), 0);
    EXPECT_EQ(SendMessageW(view, LVM_GETTOPINDEX, 0, 0), 7);
    SendMessageW(view, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 3), 0);
    EXPECT_EQ(SendMessageW(view, LVM_GETTOPINDEX, 0, 0), 3);
}

}  // namespace
