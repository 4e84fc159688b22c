/*
 * Checks the markup drawer's links, pictures, animations, strings and cursor against a data module
 * of test pictures. The MarkupImageTest fixture installs that module both as the application's
 * resource handle and as the drawer's resource module, and TearDown puts the previous handle back.
 * Most tests measure and draw through Render, then drive the drawer with HandleMouseMove,
 * HandleClick or AdvanceAnimations. Results are compared as messages logged for a window, as text
 * parts, or as whole canvases of pixels drawn with CDrawManager.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/markup_fixture.h"
#include "tessel/shell.h"
#include "win/classlib/state.h"
#include "win/module.h"
#include "win/path.h"
#include "win/wtext.h"

using tessel::platform::WideToUtf8;

namespace {

// Messages in the WM_APP range, so they cannot clash with system messages. Hot-link changes arrive
// as kHotMessage and link clicks as kLinkMessage.
constexpr UINT kHotMessage = WM_APP + 1, kLinkMessage = WM_APP + 2;

// The pictures' data module as the application's resources and as the
// drawer's resource module, for one test.
class MarkupImageTest : public MarkupTest {
protected:
    // The base SetUp runs first so that the drawer exists. The previous resource handle is saved
    // so TearDown can restore it; otherwise later tests would keep loading from this module.
    void SetUp() override
    {
        MarkupTest::SetUp();
        ASSERT_NE(pictures.module(), nullptr);
        previous = AfxGetResourceHandle();
        AfxSetResourceHandle(pictures.module());
        drawer->SetResourceModule(pictures.module());
    }
    // Restores the handle before the base TearDown, in the reverse order of SetUp.
    void TearDown() override
    {
        AfxSetResourceHandle(previous);
        MarkupTest::TearDown();
    }

    // Integer midpoint. For example, an area {0, 0, 17, 21} gives (8, 10).
    POINT Middle(const LinkArea& area) const
    {
        return POINT{(area.left + area.right) / 2, (area.top + area.bottom) / 2};
    }
    // Returns the wParam of each kHotMessage the log recorded for the window, in the order it was
    // sent.
    std::vector<WPARAM> HotMessages(HWND window) const
    {
        std::vector<WPARAM> indexes;
        for (const LoggedMessage& entry : log.Entries(window, kHotMessage))
            indexes.push_back(entry.wParam);
        return indexes;
    }

    // A member, so the module is loaded before SetUp runs and stays loaded for the whole test.
    GalleryPictures pictures;
    HINSTANCE previous = nullptr;
};

// Two canvases' pixels are the same.
bool SamePixels(const Canvas& a, const Canvas& b)
{
    // Two canvases match only when their full pixel data compares equal.
    return a.Colors() == b.Colors();
}

}  // namespace

TEST_F(MarkupImageTest, HotLinksAndTheirNotifications)
{
    HWND window = log.Create(WS_OVERLAPPEDWINDOW, RECT{0, 0, 200, 100});
    drawer->SetHotLinkNotify(window, kHotMessage, 7);
    // The second link wraps: its two pieces share one index.
    Render(L"<a msg=one>aa</a> x <a msg=two>bbbb cccc</a>", 80);
    const std::vector<LinkArea>& areas = drawer->LinkAreas();
    ASSERT_EQ(areas.size(), 3u);
    EXPECT_EQ(areas[0].index, 0);
    EXPECT_EQ(areas[1].index, 1);
    EXPECT_EQ(areas[2].index, 1);
    EXPECT_NE(areas[1].top, areas[2].top);
    // The right and bottom edges count as inside, and one pixel past them gives -1.
    EXPECT_EQ(drawer->LinkAtPoint(POINT{areas[0].right, areas[0].bottom}), 0) << "edges are inside";
    EXPECT_EQ(drawer->LinkAtPoint(POINT{areas[0].right + 1, areas[0].top}), -1);

    const POINT first = Middle(areas[0]), second = Middle(areas[1]), secondWrapped = Middle(areas[2]);
    const POINT outside{190, 90};
    // The first move over link 0 sends 0, and the repeated move sends nothing. Moving to link 1
    // sends 1, its wrapped piece sends nothing because the index is unchanged, and leaving sends
    // (WPARAM)-2 once. HandleMouseMove returns true only while over a link.
    EXPECT_TRUE(drawer->HandleMouseMove(first));
    EXPECT_TRUE(drawer->HandleMouseMove(first));
    EXPECT_TRUE(drawer->HandleMouseMove(second));
    EXPECT_TRUE(drawer->HandleMouseMove(secondWrapped));
    EXPECT_FALSE(drawer->HandleMouseMove(outside));
    EXPECT_FALSE(drawer->HandleMouseMove(outside));
    EXPECT_EQ(HotMessages(window), (std::vector<WPARAM>{0, 1, static_cast<WPARAM>(-2)}));
    ASSERT_EQ(log.Entries(window, kHotMessage).size(), 3u);
    // lParam carries the 7 given to SetHotLinkNotify.
    EXPECT_EQ(log.Entries(window, kHotMessage)[0].lParam, 7);

    // Both pieces of the hot link draw with "a:hover"; the other with "a:link".
    drawer->HandleMouseMove(secondWrapped);
    parts.clear();
    drawer->RenderMarkup(canvas->dc(), RECT{0, 0, 80, 100});
    std::vector<int> underlined;
    for (const MarkupTextPart& part : parts)
        if (part.style.linkKind != kMarkupNoLink)
            underlined.push_back(part.style.underline);
    // The first link is not underlined, while both pieces of the hot second link are.
    EXPECT_EQ(underlined, (std::vector<int>{0, 1, 1}));
}

TEST_F(MarkupImageTest, ClickedLinks)
{
    HWND window = log.Create(WS_OVERLAPPEDWINDOW, RECT{0, 0, 200, 100});
    std::vector<std::string> texts;
    // The answer hook turns the wParam text into a std::string while the message is being handled
    // and returns nothing, so the default handling still runs.
    log.answer = [&](HWND, UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
        if (message == kLinkMessage)
            texts.push_back(WideToUtf8(reinterpret_cast<const wchar_t*>(wParam)));
        return std::nullopt;
    };
    drawer->SetLinkMessageTarget(window, kLinkMessage, 3);
    Render(L"<a msg=x>aa</a> <a>bb</a>");
    ASSERT_EQ(drawer->LinkAreas().size(), 2u);
    // The second link has no msg, so hovering over it sets no cursor.
    EXPECT_FALSE(drawer->HandleMouseMove(Middle(drawer->LinkAreas()[1]))) << "a link without text sets no cursor";
    // Of the three clicks (a link with msg, one without, and one outside any area), only the first
    // sends kLinkMessage.
    drawer->HandleClick(Middle(drawer->LinkAreas()[0]));
    drawer->HandleClick(Middle(drawer->LinkAreas()[1]));
    drawer->HandleClick(POINT{300, 300});
    EXPECT_EQ(texts, (std::vector<std::string>{"x"}));
    ASSERT_EQ(log.Entries(window, kLinkMessage).size(), 1u);
    EXPECT_EQ(log.Entries(window, kLinkMessage)[0].lParam, 3);

    // An "href" reaches the shell's open as one unchanged argument.
    tessel::platform::SetShellOpenProgram("/bin/true");
    tessel::platform::ClearShellOpenLaunches();
    // The href holds a space, a semicolon and a double quote inside single quotes. All must reach
    // the launch as one argument.
    Render(L"<a href='" + tessel::platform::Utf8ToWide("http://host/a b;c\"d") + L"'>link</a>");
    ASSERT_EQ(drawer->LinkAreas().size(), 1u);
    drawer->HandleClick(Middle(drawer->LinkAreas()[0]));
    Render(L"<a href=\"x'y z\">link</a>");
    drawer->HandleClick(Middle(drawer->LinkAreas()[0]));
    const auto launches = tessel::platform::ShellOpenLaunches();
    // The program is reset before the assertions, so a failing assertion does not leave it set for
    // later tests.
    tessel::platform::SetShellOpenProgram(std::string());
    ASSERT_EQ(launches.size(), 2u);
    EXPECT_EQ(launches[0], (std::vector<std::string>{"/bin/true", "http://host/a b;c\"d"}));
    EXPECT_EQ(launches[1], (std::vector<std::string>{"/bin/true", "x'y z"}));
}

// Every measured size includes the extra 1 the measuring pass adds. Percent widths scale the
// picture's own size, so 50% of 48 gives 24. A picture that cannot be loaded, or a frame that does
// not exist, reserves nothing, and the size is then 1.
TEST_F(MarkupImageTest, PicturesReserveTheirBoxes)
{
    const struct {
        const wchar_t* text;
        SIZE size;
    } cases[] = {
        {L"<bmp idres=101>", {48 + 1, 48 + 1}},
        {L"<bmp idres=101 width=50%>", {24 + 1, 48 + 1}},
        {L"<bmp iddll=2 width=10 height=20px>", {10 + 1, 20 + 1}},
        {L"<icon idres=4>", {32 + 1, 32 + 1}},
        {L"<icon idres=4 style=s>", {36 + 1, 36 + 1}},
        {L"<icon idres=4 hotstyle=s>", {36 + 1, 36 + 1}},
        {L"<icon idres=4 width=50%>", {16 + 1, 32 + 1}},
        {L"<ilst iddll=1 cx=16>", {16 + 1, 16 + 1}},
        {L"<ilst iddll=1 index=3>", {16 + 1, 16 + 1}},
        {L"<ilst iddll=1 index=4>", {0, 0}},              // no such frame: nothing
        {L"<bmp idres=77>", {0, 0}},                      // a picture that cannot be loaded
        {L"a<bmp idres=101>", {8 + 48 + 1, 48 + 4 + 1}},  // on the text's baseline
    };
    for (const auto& c : cases) {
        const SIZE size = Render(c.text);
        // An expected 0 stands for "nothing reserved", which measures as 1.
        EXPECT_EQ(size.cx, c.size.cx ? c.size.cx : 1) << WideToUtf8(c.text);
        EXPECT_EQ(size.cy, c.size.cy ? c.size.cy : 1) << WideToUtf8(c.text);
    }
    // A wide picture wraps to a line of its own.
    EXPECT_EQ(Render(L"aaaa<bmp idres=101>", 60).cy, 20 + 48 + 1);

    // "hotstyle=s": drawn moved by the shadow's offset until the link is hot,
    // then in place with its shadow.
    HICON icon = CMarkupDrawer::LoadIconRes(4, 32, 32);
    ASSERT_NE(icon, nullptr);
    Canvas moved(400, 300, 0xFFFFFFFF), shadowed(400, 300, 0xFFFFFFFF);
    CDrawManager draw;
    draw.DrawIconWithEffects(moved.dc(), 0, 0, 32, 32, icon, 0, TRUE, 4, 4, 7, 7, drawer->ShadowColor());
    draw.DrawIconWithEffects(shadowed.dc(), 0, 0, 32, 32, icon, kEffectSoftShadow, TRUE, 4, 4, 7, 7,
                             drawer->ShadowColor());
    DestroyIcon(icon);
    canvas->Fill(0xFFFFFFFF);
    // While the link is not hot, the icon must match the moved picture.
    Render(L"<a msg=m><icon idres=4 hotstyle=s></a>");
    EXPECT_TRUE(SamePixels(*canvas, moved));

    ASSERT_EQ(drawer->LinkAreas().size(), 1u);
    // The point (10, 10) lies inside the icon's link area, so the link becomes hot and the next
    // draw shows the shadow.
    drawer->HandleMouseMove(POINT{10, 10});
    canvas->Fill(0xFFFFFFFF);
    drawer->RenderMarkup(canvas->dc(), RECT{0, 0, 37, 37});
    EXPECT_TRUE(SamePixels(*canvas, shadowed));
}

TEST_F(MarkupImageTest, AnimatedStrip)
{
    // With speed=5 the frame advances on every fifth tick, and the 4 frames wrap back to 0 on tick
    // 19.
    Render(L"<ilst iddll=1 cx=16 speed=5>");
    ASSERT_EQ(drawer->Animations().size(), 1u);
    EXPECT_EQ(drawer->Animations()[0].frameCount, 4);
    std::vector<int> frames;
    for (int tick = 0; tick < 20; ++tick) {
        const bool changed = drawer->AdvanceAnimations();
        EXPECT_EQ(changed, tick % 5 == 4) << tick;
        frames.push_back(drawer->Animations()[0].frame);
    }
    EXPECT_EQ(frames, (std::vector<int>{0, 0, 0, 0, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 0}));

    // The drawing pass shows the animation's frame: frame 2 as the strip's third frame.
    for (int tick = 0; tick < 10; ++tick)
        drawer->AdvanceAnimations();
    canvas->Fill(0xFFFFFFFF);
    drawer->RenderMarkup(canvas->dc(), RECT{0, 0, 17, 17});
    Canvas expected(400, 300, 0xFFFFFFFF);
    HBITMAP strip = drawer->LoadBitmapFromModule(1, std::wstring());
    CDrawManager draw;
    draw.DrawStripFrame(expected.dc(), 0, 0, 16, 16, strip, 2, 16, 16, FALSE, 0xFF00FF, 0, FALSE, 4, 4, 7, 7, 0);
    DeleteObject(strip);
    EXPECT_TRUE(SamePixels(*canvas, expected));
    // A new measuring pass starts the animation again.
    Render(L"<ilst iddll=1 cx=16 speed=5 index=1>");
    EXPECT_EQ(drawer->Animations()[0].frame, 1);
}

// A disabled drawer draws its pictures greyed in their own shape: the mask
// colour is a key, not a colour to draw, and stays as written.
TEST_F(MarkupImageTest, DisabledPicturesKeepTheirMask)
{
    drawer->SetGreyedColor(RGB(128, 128, 128));
    drawer->SetEnabled(false);
    Render(L"<bmp idres=101 mask=#FF00FF>");
    // The corner pixel (0, 0) has the mask colour, so it stays the background white. The middle
    // (24, 24) is drawn in the greyed colour.
    EXPECT_EQ(canvas->at(0, 0) & 0xFFFFFF, 0xFFFFFFu) << "a masked corner";
    EXPECT_EQ(canvas->at(24, 24) & 0xFFFFFF, 0x808080u);
}

// Handles only of the kind the tag needs, alive; names of libraries load nothing.
TEST_F(MarkupImageTest, HandlesAndModulesThatAreRefused)
{
    HBITMAP deleted = CMarkupDrawer::LoadBitmapRes(101);
    DeleteObject(deleted);
    HICON icon = CMarkupDrawer::LoadIconRes(4, 32, 32);
    HBITMAP live = CMarkupDrawer::LoadBitmapRes(101);
    // Turns a handle into the decimal text that the handle attribute reads.
    auto number = [](const void* handle) { return std::to_wstring(reinterpret_cast<uintptr_t>(handle)); };
    EXPECT_EQ(Render(L"x<bmp handle=" + number(live) + L">").cx, 8 + 48 + 1);
    // Each case reserves only the 8 pixels of "x": a deleted bitmap, an icon given to bmp, a
    // bitmap given to icon, made-up numbers, and a library name given to srcdll.
    for (const std::wstring& text :
         {L"x<bmp handle=" + number(deleted) + L">", L"x<bmp handle=" + number(icon) + L">",
          L"x<icon handle=" + number(live) + L">", std::wstring(L"x<bmp handle=123456789>"),
          std::wstring(L"x<ilst handle=0x7fff0000>"), std::wstring(L"x<bmp iddll=1 srcdll=TesselTestMod.dll>")}) {
        EXPECT_EQ(Render(text).cx, 8 + 1) << WideToUtf8(text);
    }
    EXPECT_EQ(Render(L"x<icon handle=" + number(icon) + L">").cx, 8 + 32 + 1);
    // The variable would be set if the library's start-up code had run, and the module must not be
    // loaded either.
    EXPECT_EQ(GetEnvironmentVariableW(L"TESSEL_TESTMOD_STARTED", nullptr, 0), 0u) << "the library's code ran";
    EXPECT_EQ(GetModuleHandleW(L"TesselTestMod.dll"), nullptr);
    // The drawer must leave a given bitmap alive, so the test itself deletes it.
    EXPECT_EQ(GetObjectType(live), static_cast<DWORD>(OBJ_BITMAP)) << "a handle's picture is not released";
    DeleteObject(live);
    DestroyIcon(icon);
}

TEST_F(MarkupImageTest, ResourcesStringsAndImageLists)
{
    EXPECT_EQ(WideToUtf8(CMarkupDrawer::LoadStringRes(201)), "first line\nsecond line");
    EXPECT_EQ(WideToUtf8(CMarkupDrawer::LoadStringLine(201, 1)), "second line");
    EXPECT_EQ(WideToUtf8(CMarkupDrawer::LoadStringLine(201, 2)), "");
    EXPECT_EQ(WideToUtf8(CMarkupDrawer::LoadStringRes(0)), "");
    EXPECT_EQ(WideToUtf8(drawer->LoadStringFromModule(201, std::wstring())), "first line\nsecond line");

    // The image list: "ilst" without a source takes its images.
    drawer->SetImageListFromResource(1, 16, 16, 4, 0xFF00FF);
    EXPECT_EQ(Render(L"<ilst index=3>").cx, 16 + 1);
    EXPECT_EQ(Render(L"<ilst index=4>").cx, 1);
    EXPECT_EQ(Render(L"<ilst index=1 width=200%>").cx, 32 + 1);

    // The link cursor: the shared hand by default, a given one taken over.
    EXPECT_EQ(drawer->GetLinkCursor(), LoadCursorW(nullptr, IDC_HAND));
    // A cursor that is set replaces the shared hand, and setting nullptr goes back to it.
    drawer->SetLinkCursor(CopyIcon(drawer->GetLinkCursor()));
    EXPECT_NE(drawer->GetLinkCursor(), LoadCursorW(nullptr, IDC_HAND));
    drawer->SetLinkCursor(nullptr);
    EXPECT_EQ(drawer->GetLinkCursor(), LoadCursorW(nullptr, IDC_HAND));
    // A module loaded by the drawer is its own.
    drawer->LoadResourceModule((tessel::platform::ProgramFolder() + L"htmlview_gallery.tres").c_str(),
                               LOAD_LIBRARY_AS_DATAFILE);
    EXPECT_EQ(drawer->GetResourceModule(), pictures.module()) << "the same data module, one more reference";
    drawer->SetResourceModule(nullptr);
}
