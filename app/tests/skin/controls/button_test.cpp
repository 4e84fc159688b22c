// Skinned buttons: the part and state each type and input draws, the hot
// look under the mouse and while captured, the group box's frame and its
// caption gap, the caption and the focus rectangle, and the control's own
// procedure kept from painting.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/skin/controls/SKSkinObjectButton.h"
#include "app/skin/core/SKSkinManager.h"
#include "app/skin/schema/SKSkinMetrics.h"
#include "support/SkinSynthetic.h"
#include "testing/canvas.h"
#include "testing/temp_folder.h"
#include "testing/window_log.h"
#include "win/bitmap.h"
#include "win/controls.h"
#include "win/gdi.h"
#include "win/module.h"
#include "win/resource.h"

namespace {

// Part p of "BUTTON" in state s is the colour 0x70ppss.
constexpr uint32_t ButtonColour(int part, int state)
{
    // Packs a part and a state into one colour so a read pixel names both. For example, part 3
    // state 5 gives 0x700000 + 0x300 + 5 = 0x700305. The group box's BorderColor "112 4 1" is
    // ButtonColour(4, 1) in the same scheme, since 112 is 0x70.
    return 0x700000u + uint32_t(part) * 0x100u + uint32_t(state);
}
constexpr uint32_t kButtonParentFill = 0x224466;  // the parent's WM_CTLCOLORBTN brush
constexpr uint32_t kButtonOwnerFill = 0x0A0B0C;   // what the parent's WM_DRAWITEM paints
// Print fills the canvas with this grey before WM_PRINTCLIENT, so a pixel still grey afterwards
// was never drawn by the button.
constexpr uint32_t kButtonCanvasFill = 0x5A5A5A;
// Matches "TextColor = 1 2 3" in the [Button.PushButton] section that ButtonSkin appends.
constexpr uint32_t kButtonPushText = 0x010203;

// Builds the skin's ini text and one vertical image strip per part, with every frame a flat
// ButtonColour(part, state). A pixel read from any drawn face or glyph therefore tells which part
// and which state frame was chosen.
skintest::SyntheticSkin ButtonSkin()
{
    skintest::SyntheticSkin skin;
    skin.ini = "[SysMetrics]\nBtnFace = 15 11 10\nBtnText = 18 11 10\n";
    struct Part {
        int part;
        const char* name;
        int count;
        int size;
        bool trueSize;
    };
    // The push face has 5 frames of 8 pixels and no SizingType line. The radio button has 8 frames
    // and the check box 12, both 13 pixels at TrueSize, so the glyph is drawn at its own size.
    const Part parts[] = {
        {1, "PushButton", 5, 8, false}, {2, "RadioButton", 8, 13, true}, {3, "CheckBox", 12, 13, true}};
    for (const Part& p : parts) {
        std::vector<uint32_t> colours;
        for (int state = 1; state <= p.count; ++state)
            colours.push_back(ButtonColour(p.part, state));
        // Part 2, for example, gives the file name "BUTTON2.PNG".
        const std::string file = "BUTTON" + std::to_string(p.part) + ".PNG";
        skin.images.push_back(skintest::FlatFrames(file, p.size, p.size, colours, false));
        // For the check box this appends "[Button.CheckBox]", ImageFile = BUTTON3.PNG, ImageLayout
        // = Vertical, ImageCount = 12 and SizingType = TrueSize.
        skin.ini += std::string("[Button.") + p.name + "]\nImageFile = " + file +
                    "\nImageLayout = Vertical\nImageCount = " + std::to_string(p.count) + "\n" +
                    (p.trueSize ? "SizingType = TrueSize\n" : "");
    }
    // The group box has no image, only a one-pixel border whose colour per state is
    // ButtonColour(4, 1) when normal and ButtonColour(4, 2) when disabled.
    skin.ini += "[Button.PushButton]\nTextColor = 1 2 3\n"
                "[Button.GroupBox]\nBgType = BorderFill\nBorderSize = 1\nBorderOnly = True\n"
                "[Button.GroupBox(Normal)]\nBorderColor = 112 4 1\n"
                "[Button.GroupBox(Disabled)]\nBorderColor = 112 4 2\n";
    return skin;
}

// Global because ButtonParentAnswer is a plain function pointer with no context. SetUp creates the
// brush, the parent hands it out on WM_CTLCOLORBTN, and TearDown deletes it.
HBRUSH g_buttonParentBrush = nullptr;

// The parent's answer, installed through log.answer. It returns the shared brush for
// WM_CTLCOLORBTN, paints kButtonOwnerFill for WM_DRAWITEM, and gives std::nullopt, meaning no
// answer from here, for every other message.
std::optional<LRESULT> ButtonParentAnswer(HWND, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CTLCOLORBTN)
        return reinterpret_cast<LRESULT>(g_buttonParentBrush);
    if (message == WM_DRAWITEM) {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        // The brush is created and deleted inside each WM_DRAWITEM, so nothing outlives the call.
        // The owner-drawn cases expect this fill at the face point.
        HBRUSH brush = CreateSolidBrush(RGB(0x0A, 0x0B, 0x0C));
        FillRect(item->hDC, &item->rcItem, brush);
        DeleteObject(brush);
        return TRUE;
    }
    (void)wParam;
    return std::nullopt;
}

class SkinButtons : public WindowTest {
protected:
    // The order matters. The skin is loaded before any button exists, and the brush and answer are
    // in place before the parent is created, so the parent's messages are answered from the start.
    void SetUp() override
    {
        WindowTest::SetUp();
        comctl_ = LoadLibraryW(L"COMCTL32.DLL");
        ASSERT_NE(comctl_, nullptr);
        // Writes the synthetic skin into folder_ and loads SYNTH.INI from there; if loading fails
        // the test stops at once.
        ASSERT_TRUE(SKGetSkinManager()->LoadSkinFile(ButtonSkin().WriteFolder(folder_).c_str(), L"SYNTH.INI"));
        g_buttonParentBrush = CreateSolidBrush(RGB(0x22, 0x44, 0x66));
        log.answer = &ButtonParentAnswer;
        parent_ = log.Create(WS_POPUP | WS_VISIBLE, RECT{0, 0, 400, 300});
    }
    void TearDown() override
    {
        // LoadSkinFile gets empty names and the brush is deleted only after WindowTest::TearDown
        // has run; COMCTL32 is released last.
        WindowTest::TearDown();
        SKGetSkinManager()->LoadSkinFile(L"", L"");
        DeleteObject(g_buttonParentBrush);
        g_buttonParentBrush = nullptr;
        if (comctl_)
            FreeLibrary(comctl_);
    }

    // Creates a visible child with id 101 at (10, 10) under parent_. A skin object is attached
    // only when the manager has not already attached one, so either way the button returned is
    // skinned.
    HWND Button(DWORD style, const wchar_t* text = L"Go", SIZE size = SIZE{80, 24})
    {
        HWND button = CreateWindowExW(0, L"Button", text, WS_CHILD | WS_VISIBLE | style, 10, 10, size.cx, size.cy,
                                      parent_, reinterpret_cast<HMENU>(101), nullptr, nullptr);
        EXPECT_NE(button, nullptr);
        if (!SKGetSkinManager()->FindSkinObject(button))
            SKGetSkinManager()->AttachSkinObject(button, L"Button", nullptr, FALSE);
        return button;
    }
    // Returns nullptr both when no object is attached and when the object is not a
    // CSKSkinObjectButton, which lets callers ASSERT_NE on the result.
    CSKSkinObjectButton* Object(HWND button)
    {
        CSKSkinObject* object = SKGetSkinManager()->FindSkinObject(button);
        return object && object->IsKindOf(RUNTIME_CLASS(CSKSkinObjectButton))
                   ? static_cast<CSKSkinObjectButton*>(object)
                   : nullptr;
    }
    // The client area as WM_PRINTCLIENT draws it over a grey canvas.
    std::unique_ptr<Canvas> Print(HWND button)
    {
        RECT client{};
        GetClientRect(button, &client);
        auto canvas = std::make_unique<Canvas>(client.right, client.bottom, kButtonCanvasFill);
        SendMessageW(button, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas->dc()), PRF_CLIENT);
        return canvas;
    }
    // The bounding box of the pixels a focus rectangle inverted over colour.
    static RECT InvertedBox(const Canvas& canvas, uint32_t under)
    {
        // The box starts inverted, with left and top at the full size and right and bottom at -1,
        // so the first hit sets it. If nothing matches, right stays -1 and an empty RECT is
        // returned, so right == 0 means "no rectangle". Over ButtonColour(1, 1) = 0x700101 the
        // sought colour is 0x8FFEFE.
        RECT box{canvas.width(), canvas.height(), -1, -1};
        for (int y = 0; y < canvas.height(); ++y)
            for (int x = 0; x < canvas.width(); ++x)
                if ((canvas.at(x, y) & 0xFFFFFF) == (~under & 0xFFFFFF)) {
                    box.left = std::min<LONG>(box.left, x);
                    box.top = std::min<LONG>(box.top, y);
                    // Right and bottom are exclusive, hence x + 1 and y + 1.
                    box.right = std::max<LONG>(box.right, x + 1);
                    box.bottom = std::max<LONG>(box.bottom, y + 1);
                }
        return box.right < 0 ? RECT{} : box;
    }

    TempFolder folder_;
    HMODULE comctl_ = nullptr;
    HWND parent_ = nullptr;
};

// The part and state of each type and input, read where it is drawn: the
// push face at (2, 2), the glyph of a 24-pixel-high box at (6, 12).
TEST_F(SkinButtons, PartAndStateFollowTypeAndInput)
{
    // The inputs applied after checking and enabling: a BM_SETSTATE press, a mouse move inside, a
    // press inside, and a press followed by a move outside while captured.
    enum Input { kNone, kSetState, kHot, kPress, kPressAndDragOff };
    struct Case {
        const char* name;
        DWORD style;
        WPARAM check;
        bool enabled;
        Input input;
        uint32_t expected;
        POINT at;
    };
    const POINT face{2, 2};
    const POINT glyph{6, 12};
    // As the cases expect, push frames 1 to 5 are normal, hot, pressed, disabled and default.
    // Disabled wins over pressed, and a drag off while captured reads hot, not default. Check
    // frames 1, 3, 5, 6, 8, 9 and 12 are unchecked, pressed, checked, checked hot, checked
    // disabled, indeterminate and indeterminate disabled; radio frames 1, 6 and 8 follow the same
    // layout. A push-like checked box draws the pressed push face. BS_LEFTTEXT moves the glyph to
    // x = 80 - 6 = 74. The group box line at (0, 16) ignores hot, and owner-drawn shows the
    // parent's fill whatever the input.
    const Case cases[] = {
        {"push", BS_PUSHBUTTON, 0, true, kNone, ButtonColour(1, 1), face},
        {"default push", BS_DEFPUSHBUTTON, 0, true, kNone, ButtonColour(1, 5), face},
        {"push set pressed", BS_PUSHBUTTON, 0, true, kSetState, ButtonColour(1, 3), face},
        {"push hot", BS_PUSHBUTTON, 0, true, kHot, ButtonColour(1, 2), face},
        {"push pressed by the mouse", BS_PUSHBUTTON, 0, true, kPress, ButtonColour(1, 3), face},
        {"push dragged off while captured", BS_DEFPUSHBUTTON, 0, true, kPressAndDragOff, ButtonColour(1, 2), face},
        {"push disabled and pressed", BS_PUSHBUTTON, 0, false, kSetState, ButtonColour(1, 4), face},
        {"check box", BS_AUTOCHECKBOX, 0, true, kNone, ButtonColour(3, 1), glyph},
        {"check box checked", BS_AUTOCHECKBOX, BST_CHECKED, true, kNone, ButtonColour(3, 5), glyph},
        {"check box checked hot", BS_AUTOCHECKBOX, BST_CHECKED, true, kHot, ButtonColour(3, 6), glyph},
        {"check box pressed", BS_AUTOCHECKBOX, 0, true, kSetState, ButtonColour(3, 3), glyph},
        {"three-state indeterminate", BS_AUTO3STATE, BST_INDETERMINATE, true, kNone, ButtonColour(3, 9), glyph},
        {"three-state indeterminate disabled", BS_3STATE, BST_INDETERMINATE, false, kNone, ButtonColour(3, 12), glyph},
        {"disabled checked box", BS_CHECKBOX, BST_CHECKED, false, kSetState, ButtonColour(3, 8), glyph},
        {"push-like box checked", BS_AUTOCHECKBOX | BS_PUSHLIKE, BST_CHECKED, true, kNone, ButtonColour(1, 3), face},
        {"push-like box checked, disabled", BS_AUTOCHECKBOX | BS_PUSHLIKE, BST_CHECKED, false, kNone,
         ButtonColour(1, 4), face},
        {"radio", BS_AUTORADIOBUTTON, 0, true, kNone, ButtonColour(2, 1), glyph},
        {"radio checked hot", BS_RADIOBUTTON, BST_CHECKED, true, kHot, ButtonColour(2, 6), glyph},
        {"radio checked disabled", BS_RADIOBUTTON, BST_CHECKED, false, kNone, ButtonColour(2, 8), glyph},
        {"check box glyph on the right", BS_AUTOCHECKBOX | BS_LEFTTEXT, 0, true, kNone, ButtonColour(3, 1),
         POINT{80 - 6, 12}},
        {"group box", BS_GROUPBOX, 0, true, kHot, ButtonColour(4, 1), POINT{0, 16}},
        {"group box disabled", BS_GROUPBOX, 0, false, kNone, ButtonColour(4, 2), POINT{0, 16}},
        {"owner drawn", BS_OWNERDRAW, 0, true, kSetState, kButtonOwnerFill, face},
        {"owner drawn hot", BS_OWNERDRAW, 0, true, kHot, kButtonOwnerFill, face},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND button = Button(c.style);
        // Check state and enabling are set before any input, so the input acts on the final type
        // and check.
        SendMessageW(button, BM_SETCHECK, c.check, 0);
        EnableWindow(button, c.enabled);
        switch (c.input) {
        case kSetState:
            SendMessageW(button, BM_SETSTATE, TRUE, 0);
            break;
        case kHot:
            // (5, 5) lies inside the 80 by 24 client; no button flag is set, so this is a plain
            // hover.
            SendMessageW(button, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
            break;
        case kPress:
            SendMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
            break;
        case kPressAndDragOff:
            SendMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
            // x = 200 lies outside the 80-pixel-wide button while the left button is still held.
            SendMessageW(button, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(200, 5));
            break;
        case kNone:
            break;
        }
        auto canvas = Print(button);
        EXPECT_EQ(canvas->at(c.at.x, c.at.y) & 0xFFFFFF, c.expected) << std::hex << canvas->at(c.at.x, c.at.y);
        // A press can leave this button holding the capture; it is released so the next case
        // starts without it.
        if (GetCapture() == button)
            ReleaseCapture();
        DestroyWindow(button);
    }
}

// Hot follows the mouse and its leave; a group box ignores the mouse.
TEST_F(SkinButtons, HotFollowsTheMouse)
{
    HWND push = Button(BS_PUSHBUTTON);
    CSKSkinObjectButton* object = Object(push);
    ASSERT_NE(object, nullptr);
    SendMessageW(push, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    EXPECT_TRUE(object->IsHot());
    // x = 500 is outside the client, so the move alone clears hot.
    SendMessageW(push, WM_MOUSEMOVE, 0, MAKELPARAM(500, 5));
    EXPECT_FALSE(object->IsHot());
    SendMessageW(push, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    // After re-entering, WM_MOUSELEAVE by itself must clear hot as well.
    SendMessageW(push, WM_MOUSELEAVE, 0, 0);
    EXPECT_FALSE(object->IsHot());

    HWND group = Button(BS_GROUPBOX);
    SendMessageW(group, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    // Even a move inside the client leaves a group box not hot.
    EXPECT_FALSE(Object(group)->IsHot());
}

// Drawn without a buffer: the frame line over what was there, the inside
// left alone, the line cut where the caption stands.
TEST_F(SkinButtons, GroupBoxFrameAndCaptionGap)
{
    HWND group = Button(BS_GROUPBOX, L"Options", SIZE{160, 80});
    CSKSkinManagerMetrics* metrics = SKGetSkinManager()->GetCurrentSchema()->GetMetrics();
    auto canvas = Print(group);
    // The frame's top line lies at half the height of a space.
    int line = -1;
    // Scans column 0 down to y = 19 for the first frame-coloured pixel; requiring y of at least 1
    // shows the line is below the top edge.
    for (int y = 0; y < 20 && line < 0; ++y)
        if ((canvas->at(0, y) & 0xFFFFFF) == ButtonColour(4, 1))
            line = y;
    ASSERT_GE(line, 1);
    // (40, 40) lies inside the 160 by 80 box, where the grey canvas must remain.
    EXPECT_EQ(canvas->at(40, 40) & 0xFFFFFF, kButtonCanvasFill) << "the inside shows through";
    EXPECT_EQ(canvas->at(4, line) & 0xFFFFFF, ButtonColour(4, 1)) << "the line before the caption";
    // The gap begins at cxBorder + 8 - cxEdge. With cxBorder 1 and cxEdge 2, for example, pixel 7
    // shows the parent's brush and pixel 6 is still frame.
    const int gapLeft = metrics->m_cxBorder + 8 - metrics->m_cxEdge;
    EXPECT_EQ(canvas->at(gapLeft, line) & 0xFFFFFF, kButtonParentFill) << "the gap starts one edge early";
    EXPECT_EQ(canvas->at(gapLeft - 1, line) & 0xFFFFFF, ButtonColour(4, 1));
    EXPECT_EQ(canvas->at(150, line) & 0xFFFFFF, ButtonColour(4, 1)) << "the line after the caption";

    HWND untitled = Button(BS_GROUPBOX, L"", SIZE{160, 80});
    auto bare = Print(untitled);
    // With an empty caption the line continues through the place where the gap would start.
    EXPECT_EQ(bare->at(gapLeft + 2, line) & 0xFFFFFF, ButtonColour(4, 1)) << "no caption, no gap";
}

// The caption in the part's text colour; the focus rectangle where the
// rules put it, or none without a caption or image.
TEST_F(SkinButtons, CaptionAndFocusRectangle)
{
    HWND push = Button(BS_PUSHBUTTON, L"Go", SIZE{80, 24});
    auto unfocused = Print(push);
    bool text = false;
    // The caption is found by any pixel exactly equal to the text colour, wherever the text lands.
    for (uint32_t pixel : unfocused->Colors())
        text = text || pixel == kButtonPushText;
    EXPECT_TRUE(text) << "the caption in PUSHBUTTON's text colour";
    EXPECT_EQ(InvertedBox(*unfocused, ButtonColour(1, 1)).right, 0) << "no focus, no rectangle";

    SetFocus(push);
    ASSERT_EQ(GetFocus(), push);
    // Focused and not hot: the push face stays normal under the rectangle.
    auto focused = Print(push);
    // For an 80 by 24 push button the rectangle is inset 3 pixels on every side: (3, 3) to (77,
    // 21).
    const RECT pushFocus = InvertedBox(*focused, ButtonColour(1, 1));
    EXPECT_EQ(pushFocus.left, 3);
    EXPECT_EQ(pushFocus.top, 3);
    EXPECT_EQ(pushFocus.right, 77);
    EXPECT_EQ(pushFocus.bottom, 21);

    struct Case {
        const char* name;
        DWORD style;
        const wchar_t* text;
        bool rectangle;
    };
    const Case cases[] = {
        {"check box with a caption", BS_AUTOCHECKBOX, L"Go", true},
        {"check box without a caption", BS_AUTOCHECKBOX, L"", false},
        {"push button without a caption", BS_PUSHBUTTON, L"", false},
        {"bitmap button without a bitmap", BS_PUSHBUTTON | BS_BITMAP, L"Go", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND button = Button(c.style, c.text);
        SetFocus(button);
        auto canvas = Print(button);
        // A check box's rectangle lies over the parent's brush around the text; a push button's
        // lies over its normal face.
        const uint32_t under = (c.style & BS_TYPEMASK) == BS_AUTOCHECKBOX ? kButtonParentFill : ButtonColour(1, 1);
        const RECT box = InvertedBox(*canvas, under);
        EXPECT_EQ(box.right > 0, c.rectangle);
        if (c.rectangle && (c.style & BS_TYPEMASK) == BS_AUTOCHECKBOX)
            EXPECT_GE(box.left, 13 + 3 - 1) << "around the text, right of the glyph";
        DestroyWindow(button);
    }
}

// A bitmap button draws its picture as it is, disabled too; only the face
// shows the state. A hidden focus draws no rectangle.
TEST_F(SkinButtons, ImagesAndHiddenFocus)
{
    // Every pixel is green, so the low 24 bits 0x00FF00 are what the test expects at (20, 12), the
    // centre of the 40 by 24 button.
    std::vector<uint32_t> pixels(64, 0xFF00FF00u);
    HBITMAP picture = CreateBitmap(8, 8, 1, 32, pixels.data());
    for (bool enabled : {true, false}) {
        SCOPED_TRACE(enabled ? "enabled" : "disabled");
        HWND button = Button(BS_PUSHBUTTON | BS_BITMAP, L"", SIZE{40, 24});
        SendMessageW(button, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(picture));
        EnableWindow(button, enabled);
        auto canvas = Print(button);
        EXPECT_EQ(canvas->at(20, 12) & 0xFFFFFF, 0x00FF00u) << "centred, unchanged";
        // Only the face around the picture tells the state: frame 1 when enabled, frame 4 when
        // disabled.
        EXPECT_EQ(canvas->at(2, 2) & 0xFFFFFF, ButtonColour(1, enabled ? 1 : 4));
        DestroyWindow(button);
    }
    DeleteObject(picture);

    HWND push = Button(BS_PUSHBUTTON, L"Go");
    SetFocus(push);
    // The button keeps focus, but UISF_HIDEFOCUS suppresses the rectangle; clearing the flag
    // brings the rectangle back on the next print.
    SendMessageW(push, WM_UPDATEUISTATE, MAKEWPARAM(UIS_SET, UISF_HIDEFOCUS), 0);
    EXPECT_EQ(InvertedBox(*Print(push), ButtonColour(1, 1)).right, 0);
    SendMessageW(push, WM_UPDATEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
    EXPECT_GT(InvertedBox(*Print(push), ButtonColour(1, 1)).right, 0);
}

// BM_SETSTATE and WM_SETTEXT run with the window hidden from the control's
// own painting; the window is visible again and the skin's look shows.
TEST_F(SkinButtons, SetStateKeepsTheSkinsPicture)
{
    HWND push = Button(BS_PUSHBUTTON);
    // Paints pending for the parent are flushed first, so later pixel reads reflect only the
    // button's own repaint.
    UpdateWindow(parent_);
    SendMessageW(push, BM_SETSTATE, TRUE, 0);
    // The style must still carry WS_VISIBLE after the message returns, and the object must record
    // the push.
    EXPECT_TRUE(GetWindowLongW(push, GWL_STYLE) & WS_VISIBLE);
    EXPECT_TRUE(Object(push)->IsPushed());
    UpdateWindow(push);
    // The painted window, not just a print, shows the pressed face, frame 3.
    EXPECT_EQ(ClientPixel(push, 2, 2), ButtonColour(1, 3));
    SendMessageW(push, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"Again"));
    EXPECT_TRUE(GetWindowLongW(push, GWL_STYLE) & WS_VISIBLE);
    wchar_t text[16] = {};
    GetWindowTextW(push, text, 16);
    EXPECT_EQ(std::wstring(text), L"Again");
    SendMessageW(push, BM_SETSTATE, FALSE, 0);
    UpdateWindow(push);
    // Releasing the state returns the face to frame 1 on the next paint.
    EXPECT_EQ(ClientPixel(push, 2, 2), ButtonColour(1, 1));
}

// The factory gives this skin object, drawing from the skin's "BUTTON"
// class, to every "Button" window, to the names entered as its synonyms
// and to a window-forms class whose middle part names BUTTON (such objects
// carry the window-forms flag); a window-forms group box is then drawn
// through the buffer on the parent's brush, not over what is under it.
TEST_F(SkinButtons, FactoryGivesTheButtonObjectByClassName)
{
    HWND plain = Button(BS_PUSHBUTTON);
    ASSERT_NE(Object(plain), nullptr);
    // Each skinned button in the cases must share this class with the plain button.
    CSKSkinManagerClass* buttonClass = Object(plain)->GetSkinClass();
    ASSERT_NE(buttonClass, nullptr);
    const struct {
        const wchar_t* className;
        bool button;
        bool windowsForms;
    } cases[] = {
        {L"Button", true, false},
        {L"BUTTON", true, false},
        {L"TCheckBox", true, false},
        {L"WindowsForms10.BUTTON.app.0.1", true, true},
        {L"WindowsForms10.Button.app.0.2", true, true},
        {L"WindowsForms10.Window.8.app.0.1", false, true},
        {L"WindowsForms10BUTTON", false, true},  // no middle part: the default object
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::wstring(c.className).c_str());
        // Every window is a real Button group box; it is detached and attached again under the
        // case's class name, so the object is chosen by that name alone.
        HWND group = CreateWindowExW(0, L"Button", L"Options", WS_CHILD | WS_VISIBLE | BS_GROUPBOX, 10, 10, 160, 80,
                                     parent_, nullptr, nullptr, nullptr);
        ASSERT_NE(group, nullptr);
        SKGetSkinManager()->DetachSkinObject(group, FALSE);
        CSKSkinObject* object = SKGetSkinManager()->AttachSkinObject(group, c.className, nullptr, FALSE);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->IsKindOf(RUNTIME_CLASS(CSKSkinObjectButton)), c.button ? TRUE : FALSE);
        EXPECT_EQ(object->IsWindowsForms(), c.windowsForms ? TRUE : FALSE);
        if (c.button) {
            EXPECT_EQ(object->GetSkinClass(), buttonClass);
            // At (80, 50), inside the box, a window-forms object fills with the parent's brush,
            // while any other object leaves the grey canvas showing.
            const uint32_t inside = c.windowsForms ? kButtonParentFill : kButtonCanvasFill;
            EXPECT_EQ(Print(group)->at(80, 50) & 0xFFFFFF, inside);
        }
        DestroyWindow(group);
    }
}

}  // namespace
