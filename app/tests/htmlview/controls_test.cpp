#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/htmlview/BitmapSkinButton.h"
#include "app/htmlview/Brisk2Image.h"
#include "app/htmlview/DlgFontScaler.h"
#include "app/htmlview/LockHeaderCtrl.h"
#include "tessel/rescontainer.h"
#include "tessel/ui.h"
#include "testing/canvas.h"
#include "testing/temp_folder.h"
#include "testing/window_log.h"
#include "win/classlib/classlib.h"
#include "win/dialog.h"
#include "win/font.h"
#include "win/module.h"
#include "win/region.h"
#include "win/sysmetrics.h"
#include "win/wtext.h"

using tessel::platform::InjectMouseButton;
using tessel::platform::InjectMouseMove;
using tessel::platform::MouseButton;
using tessel::platform::ProcessPendingMessages;

namespace {

// The pictures of the tests' resources.
enum : UINT { kRed = 201, kGreen, kBlue, kGrey, kYellow, kMask, kLastColumnMask, kTile };
constexpr uint32_t kRedPixel = 0xFF0000, kGreenPixel = 0x00FF00, kBluePixel = 0x0000FF, kGreyPixel = 0x808080,
                   kYellowPixel = 0xFFFF00;

// Dialog 310 of the resources, modeless, with its buttons.
class SkinButtons : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        ASSERT_TRUE(dialog.Create(310u));
        ProcessPendingMessages();
    }

    void Bind(CBitmapSkinButton& button, int id)
    {
        ASSERT_TRUE(button.SubclassDlgItem(static_cast<UINT>(id), &dialog));
        button.LoadSkinBitmaps(kRed, kGreen, kBlue, kGrey, kYellow, 0, 0, 0, 0);
        button.Invalidate();
        button.UpdateWindow();
    }

    static uint32_t Middle(CWnd& button)
    {
        CRect client;
        button.GetClientRect(&client);
        return ClientPixel(button, client.Width() / 2, 2 + (client.Height() - 20) / 2);
    }

    static void MoveOnto(CWnd& window, int dx = 0)
    {
        CRect rect;
        window.GetWindowRect(&rect);
        InjectMouseMove(rect.CenterPoint().x + dx, rect.CenterPoint().y);
        ProcessPendingMessages();
    }

    static void Button(bool down)
    {
        InjectMouseButton(MouseButton::Left, down);
        ProcessPendingMessages();
    }

    static void Click(CWnd& window)
    {
        MoveOnto(window);
        Button(true);
        Button(false);
    }

    CDialog dialog;
};

}  // namespace

TEST_F(SkinButtons, TheLooksFollowTheMouseTheFocusAndTheState)
{
    CBitmapSkinButton button;
    Bind(button, 312);
    EXPECT_EQ(button.GetStyle() & BS_TYPEMASK, static_cast<DWORD>(BS_OWNERDRAW));
    EXPECT_EQ(Middle(button), kRedPixel) << "normal";
    MoveOnto(button);
    EXPECT_TRUE(button.IsHovering());
    EXPECT_EQ(Middle(button), kBluePixel) << "hover";
    Button(true);
    EXPECT_FALSE(button.IsHovering()) << "the press ends the hover";
    EXPECT_EQ(Middle(button), kGreenPixel) << "pressed";
    InjectMouseMove(2, 2);  // off the button, still pressed
    ProcessPendingMessages();
    EXPECT_FALSE(button.GetState() & BST_PUSHED);
    EXPECT_EQ(Middle(button), kYellowPixel) << "released look, with the focus it took";
    MoveOnto(button);
    EXPECT_TRUE(button.GetState() & BST_PUSHED) << "back on it: pressed again";
    EXPECT_EQ(Middle(button), kGreenPixel);
    Button(false);
    EXPECT_EQ(button.GetCheck(), 0) << "a push button never reports checked";
    button.SetCheck(BST_CHECKED);
    EXPECT_EQ(button.GetCheck(), 0);
    InjectMouseMove(2, 2);
    ProcessPendingMessages();
    EXPECT_FALSE(button.IsHovering()) << "the mouse left";
    EXPECT_EQ(Middle(button), kYellowPixel) << "focus";
    dialog.GetDlgItem(311)->SetFocus();
    button.UpdateWindow();
    EXPECT_EQ(Middle(button), kRedPixel);
    button.EnableWindow(FALSE);
    button.UpdateWindow();
    EXPECT_EQ(Middle(button), kGreyPixel) << "disabled";

    // A missing disabled picture is the normal one.
    button.LoadSkinBitmaps(kBlue, kGreen, 0, 0, 0, 0, 0, 0, 0);
    button.Invalidate();
    button.UpdateWindow();
    EXPECT_EQ(Middle(button), kBluePixel);
}

TEST_F(SkinButtons, CheckBoxesToggleOnlyWhenReleasedOverThem)
{
    CBitmapSkinButton check;
    Bind(check, 313);
    EXPECT_EQ(check.GetKind(), CBitmapSkinButton::kCheckKind);
    Click(check);
    EXPECT_EQ(check.GetCheck(), BST_CHECKED);
    EXPECT_EQ(Middle(check), kGreenPixel) << "checked shows the pressed picture";
    Click(check);
    EXPECT_EQ(check.GetCheck(), BST_UNCHECKED);
    MoveOnto(check);
    Button(true);
    InjectMouseMove(2, 2);
    ProcessPendingMessages();
    Button(false);
    EXPECT_EQ(check.GetCheck(), BST_UNCHECKED) << "released outside";
    // The space bar acts as a release; a double click as a second press.
    check.SetFocus();
    tessel::platform::InjectKeyPress(VK_SPACE);
    ProcessPendingMessages();
    EXPECT_EQ(check.GetCheck(), BST_CHECKED);
    CRect rect;
    check.GetClientRect(&rect);
    check.SendMessage(WM_LBUTTONDBLCLK, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(check.GetState() & BST_PUSHED, static_cast<UINT>(BST_PUSHED));
    check.ReleaseTracking();
    EXPECT_NE(::GetCapture(), check.m_hWnd);
}

TEST_F(SkinButtons, CheckingARadioButtonUnchecksTheRestOfItsGroup)
{
    CBitmapSkinButton radios[3], push, other;
    for (int i = 0; i < 3; ++i)
        Bind(radios[i], 314 + i);
    Bind(push, 317);
    Bind(other, 318);
    EXPECT_EQ(radios[0].GetKind(), CBitmapSkinButton::kRadioKind);
    EXPECT_EQ(push.GetKind(), CBitmapSkinButton::kPushKind);
    other.SetCheck(BST_CHECKED);
    Click(radios[0]);
    EXPECT_EQ(radios[0].GetCheck(), BST_CHECKED);
    Click(radios[2]);
    EXPECT_EQ(radios[2].GetCheck(), BST_CHECKED);
    EXPECT_EQ(radios[0].GetCheck(), BST_UNCHECKED) << "through the posted uncheck";
    EXPECT_EQ(radios[1].GetCheck(), BST_UNCHECKED);
    EXPECT_EQ(push.GetCheck(), BST_UNCHECKED);
    EXPECT_EQ(Middle(push), kRedPixel) << "the push button in the group is unchanged";
    EXPECT_EQ(other.GetCheck(), BST_CHECKED) << "another group is left alone";
    // Checking a check box posts nothing.
    CBitmapSkinButton check;
    Bind(check, 313);
    radios[1].SetCheck(BST_CHECKED);
    ProcessPendingMessages();
    check.SetCheck(BST_CHECKED);
    ProcessPendingMessages();
    EXPECT_EQ(radios[1].GetCheck(), BST_CHECKED);
}

TEST_F(SkinButtons, DrawModesMasksAndKinds)
{
    // The kind by the button's type, 0 to 11.
    const int kinds[12] = {0, 0, 2, 2, 4, 2, 2, 0, 0, 4, 0, 0};
    for (int type = 0; type < 12; ++type) {
        SCOPED_TRACE(type);
        CBitmapSkinButton button;
        ASSERT_TRUE(
            button.Create(L"", WS_CHILD | WS_VISIBLE | static_cast<DWORD>(type), CRect(0, 0, 10, 10), &dialog, 400));
        EXPECT_EQ(button.GetKind(), kinds[type]);
        EXPECT_EQ(button.GetStyle() & BS_TYPEMASK, static_cast<DWORD>(BS_OWNERDRAW));
        button.DestroyWindow();
    }

    CBitmapSkinButton button;
    Bind(button, 312);
    EXPECT_EQ(Middle(button), kRedPixel);
    CRect before;
    button.GetWindowRect(&before);
    // 5 tiles, -3 is normal; without a mask the size is left alone.
    const struct {
        short mode;
        short expected;
    } modes[] = {{5, 2}, {2, 2}, {1, 1}, {0, 0}, {-3, 0}};
    for (const auto& m : modes) {
        button.LoadSkinBitmaps(kTile, 0, 0, 0, 0, 0, m.mode, 0, 0);
        EXPECT_EQ(button.GetDrawMode(), m.expected) << m.mode;
    }
    CRect after;
    button.GetWindowRect(&after);
    EXPECT_EQ(after, before);
    button.LoadSkinBitmaps(kTile, 0, 0, 0, 0, 0, 5, 0, 0);
    button.SetWindowText(L"");  // no caption over the pixels
    button.Invalidate();
    button.UpdateWindow();
    CRect client;
    button.GetClientRect(&client);
    const int left = (client.right - 5) / 2, top = (client.bottom - 4) / 2;
    EXPECT_EQ(ClientPixel(button, left, top), 0x14283Cu) << "the first tile's dark column";
    EXPECT_EQ(ClientPixel(button, left + 5, top + 4), 0x14283Cu) << "the next tile, right and down";
    EXPECT_EQ(ClientPixel(button, left + 6, top), 0xFAE678u);

    // Mode 0 with a mask: the mask's size and region, the picture inside.
    button.LoadSkinBitmaps(kRed, 0, 0, 0, 0, kMask, 0, 0, 0);
    button.GetWindowRect(&after);
    EXPECT_EQ(after.Width(), 40);
    EXPECT_EQ(after.Height(), 20);
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(GetWindowRgn(button, region), ERROR);
    EXPECT_FALSE(PtInRegion(region, 0, 0));
    EXPECT_TRUE(PtInRegion(region, 20, 10));
    button.Invalidate();
    button.UpdateWindow();
    EXPECT_EQ(ClientPixel(button, 20, 10), kRedPixel);

    // A mask whose only black pixel is in its last column.
    button.LoadSkinBitmaps(kRed, 0, 0, 0, 0, kLastColumnMask, 1, 0, 0);
    ASSERT_NE(GetWindowRgn(button, region), ERROR);
    RECT box;
    GetRgnBox(region, &box);
    EXPECT_EQ(CRect(box), CRect(7, 2, 8, 3));
    DeleteObject(region);
}

// ---------------------------------------------------------------------------
// The resource image

TEST(ResourceImage, DrawsAScaledPngWithAlphaAndNothingForAMissingName)
{
    ULONG_PTR token = 0;
    Gdiplus::GdiplusStartupInput input;
    ASSERT_EQ(Gdiplus::GdiplusStartup(&token, &input, nullptr), Gdiplus::Ok);
    {
        Canvas canvas(40, 40, 0xFFFFFFFF);
        CBrisk2_Image image(L"PNG", L"TEST_ALPHA");
        ASSERT_EQ(image.GetLastStatus(), Gdiplus::Ok);
        EXPECT_EQ(image.GetWidth(), 8u);
        EXPECT_EQ(image.GetHeight(), 8u);
        Gdiplus::Graphics graphics(canvas.dc());
        EXPECT_EQ(graphics.DrawImage(&image, 10, 10, 16, 16), Gdiplus::Ok);
        // Red opaque, nothing, and blue at half alpha over white, twice as large.
        EXPECT_EQ(canvas.at(13, 13) & 0xFFFFFF, 0xFF0000u);
        EXPECT_EQ(canvas.at(22, 13) & 0xFFFFFF, 0xFFFFFFu);
        const uint32_t blend = canvas.at(18, 22) & 0xFFFFFF;
        EXPECT_NEAR(static_cast<int>(blend >> 16), 127, 2);
        EXPECT_NEAR(static_cast<int>((blend >> 8) & 0xFF), 127, 2);
        EXPECT_EQ(blend & 0xFF, 0xFFu);
        EXPECT_EQ(canvas.at(9, 9) & 0xFFFFFF, 0xFFFFFFu) << "nothing outside";

        Canvas other(40, 40, 0xFFFFFFFF);
        CBrisk2_Image missing(L"PNG", L"NO_SUCH_PICTURE");
        EXPECT_NE(missing.GetLastStatus(), Gdiplus::Ok);
        Gdiplus::Graphics otherGraphics(other.dc());
        EXPECT_NE(otherGraphics.DrawImage(&missing, 0, 0, 40, 40), Gdiplus::Ok);
        EXPECT_EQ(other.Colors(), std::vector<uint32_t>(40 * 40, 0xFFFFFF));
        CBrisk2_Image notPng(L"PNG", MAKEINTRESOURCEW(201));
        EXPECT_NE(notPng.GetLastStatus(), Gdiplus::Ok);
    }
    Gdiplus::GdiplusShutdown(token);
}

// ---------------------------------------------------------------------------
// The dialog font scaler

namespace {

// A data module of RT_DIALOG resources (id, bytes), written as a resource
// container into a folder of the test's.
class DialogModule {
public:
    explicit DialogModule(std::vector<std::pair<UINT, std::vector<unsigned char>>> dialogs)
    {
        using namespace tessel::platform;
        std::vector<unsigned char> out(sizeof(ContainerHeader) + dialogs.size() * sizeof(ContainerEntry), 0);
        std::vector<ContainerEntry> entries;
        for (const auto& [id, bytes] : dialogs) {
            while (out.size() % kContainerAlignment)
                out.push_back(0);
            entries.push_back(
                ContainerEntry{5, id, 0, static_cast<uint32_t>(out.size()), static_cast<uint32_t>(bytes.size()), 0});
            out.insert(out.end(), bytes.begin(), bytes.end());
        }
        while (out.size() % kContainerAlignment)
            out.push_back(0);
        ContainerHeader header{};
        std::memcpy(header.magic, kContainerMagic, sizeof(header.magic));
        header.entryCount = static_cast<uint32_t>(entries.size());
        header.entriesOffset = sizeof(ContainerHeader);
        header.namesOffset = static_cast<uint32_t>(sizeof(ContainerHeader) + entries.size() * sizeof(ContainerEntry));
        header.namesSize = 0;
        header.totalSize = static_cast<uint32_t>(out.size());
        std::memcpy(out.data(), &header, sizeof(header));
        std::memcpy(out.data() + sizeof(header), entries.data(), entries.size() * sizeof(ContainerEntry));
        path_ = temp_.Native() + "/dialogs.res";
        FILE* file = std::fopen(path_.c_str(), "wb");
        std::fwrite(out.data(), 1, out.size(), file);
        std::fclose(file);
        module_ = LoadLibraryExW(tessel::platform::Utf8ToWide(path_).c_str(), nullptr, 0);
    }
    ~DialogModule()
    {
        if (module_)
            FreeLibrary(module_);
    }
    HMODULE module() const { return module_; }

private:
    TempFolder temp_;
    std::string path_;
    HMODULE module_ = nullptr;
};

// A classic template: DS_SETFONT, the font "Segoe UI" at 9 points, and
// items with ids and places of its own.
std::vector<unsigned char> ClassicTemplate(const std::vector<std::array<int, 5>>& items, short cx, short cy)
{
    std::vector<unsigned char> b;
    auto word = [&](int v) {
        b.push_back(static_cast<unsigned char>(v & 0xFF));
        b.push_back(static_cast<unsigned char>((v >> 8) & 0xFF));
    };
    auto dword = [&](DWORD v) {
        word(static_cast<int>(v & 0xFFFF));
        word(static_cast<int>(v >> 16));
    };
    auto text = [&](const wchar_t* t) {
        for (; *t; ++t)
            word(*t);
        word(0);
    };
    dword(WS_POPUP | DS_SETFONT);
    dword(0);
    word(static_cast<int>(items.size()));
    word(0), word(0), word(cx), word(cy);
    word(0), word(0), word(0);  // no menu, class or title
    word(9);
    text(L"Segoe UI");
    for (const auto& item : items) {
        while (b.size() % 4)
            b.push_back(0);
        dword(WS_CHILD | WS_VISIBLE);
        dword(0);
        word(item[1]), word(item[2]), word(item[3]), word(item[4]);
        word(item[0]);
        word(0xFFFF), word(0x0082);  // Static
        word(0);                     // no title
        word(0);                     // no extra data
    }
    return b;
}

class FontScaler : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        dialog = CreateDialogParamW(AfxGetResourceHandle(), MAKEINTRESOURCEW(320), nullptr, nullptr, 0);
        ASSERT_NE(dialog, nullptr);
    }

    static LOGFONTW FontOf(HWND window)
    {
        LOGFONTW font{};
        GetObjectW(reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0)), sizeof(font), &font);
        return font;
    }

    static CRect Place(HWND control)
    {
        CRect rect;
        GetWindowRect(control, &rect);
        MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&rect), 2);
        return rect;
    }

    // The base units of a font made as the scaler makes it.
    static SIZE BaseUnits(int height)
    {
        HFONT font = CreateFontW(height, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Segoe UI");
        HDC dc = GetDC(nullptr);
        HGDIOBJ previous = SelectObject(dc, font);
        SIZE letters{};
        GetTextExtentPoint32W(dc, L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52, &letters);
        TEXTMETRICW metrics{};
        GetTextMetricsW(dc, &metrics);
        SelectObject(dc, previous);
        ReleaseDC(nullptr, dc);
        DeleteObject(font);
        return SIZE{(letters.cx / 26 + 1) / 2, metrics.tmHeight};
    }

    static CRect Expected(SIZE base, int x, int y, int cx, int cy)
    {
        auto round = [](double v) { return static_cast<int>(v + 0.5); };
        const int left = round(x * base.cx / 4.0), top = round(y * base.cy / 8.0);
        return CRect(left, top, left + round(base.cx * cx / 4.0), top + round(base.cy * cy / 8.0));
    }

    HWND dialog = nullptr;
};

}  // namespace

TEST_F(FontScaler, TheTemplatesFontAtTheResolutionAndItsDialogUnits)
{
    const HFONT before = reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0));
    CDlgFontScaler scaler;
    ASSERT_TRUE(scaler.Apply(AfxGetResourceHandle(), dialog, 320, 96.0));
    LOGFONTW font{};
    GetObjectW(scaler.GetNewFont(), sizeof(font), &font);
    EXPECT_EQ(font.lfHeight, -11) << "8 points at 96 pixels an inch";
    EXPECT_STREQ(font.lfFaceName, L"Segoe UI");
    EXPECT_EQ(font.lfCharSet, DEFAULT_CHARSET);
    EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0)), scaler.GetNewFont());
    const SIZE base = BaseUnits(-11);
    EXPECT_EQ(Place(GetDlgItem(dialog, 321)), Expected(base, 10, 8, 60, 10));
    EXPECT_EQ(Place(GetDlgItem(dialog, 323)), Expected(base, 100, 56, 50, 14));
    CRect client;
    GetClientRect(dialog, &client);
    EXPECT_EQ(client.Width(), static_cast<int>(160 * base.cx / 4.0 + 0.5));
    EXPECT_EQ(client.Height(), static_cast<int>(80 * base.cy / 8.0 + 0.5));

    // Restore: the fonts back, the places kept.
    scaler.Restore();
    EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0)), before);
    EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(GetDlgItem(dialog, 321), WM_GETFONT, 0, 0)), before);
    EXPECT_EQ(Place(GetDlgItem(dialog, 321)), Expected(base, 10, 8, 60, 10));

    // At 144 pixels an inch: 8 points are 16 pixels.
    ASSERT_TRUE(scaler.Apply(AfxGetResourceHandle(), dialog, 320, 144.0));
    GetObjectW(scaler.GetNewFont(), sizeof(font), &font);
    EXPECT_EQ(font.lfHeight, -16);
    SetUiCharset(238);
    ASSERT_TRUE(scaler.Apply(AfxGetResourceHandle(), dialog, 320, 96.0)) << "applying again restores first";
    GetObjectW(scaler.GetNewFont(), sizeof(font), &font);
    EXPECT_EQ(font.lfCharSet, 238) << "the language's character set";
    SetUiCharset(DEFAULT_CHARSET);
}

TEST_F(FontScaler, NoFontInTheTemplateIsSegoeUi8)
{
    HWND plain = CreateDialogParamW(AfxGetResourceHandle(), MAKEINTRESOURCEW(330), nullptr, nullptr, 0);
    ASSERT_NE(plain, nullptr);
    CDlgFontScaler scaler;
    ASSERT_TRUE(scaler.Apply(AfxGetResourceHandle(), plain, 330, 96.0));
    LOGFONTW font{};
    GetObjectW(scaler.GetNewFont(), sizeof(font), &font);
    EXPECT_EQ(font.lfHeight, -11);
    EXPECT_EQ(font.lfWeight, 400);
    EXPECT_EQ(font.lfItalic, 0);
    EXPECT_STREQ(font.lfFaceName, L"Segoe UI");
}

TEST_F(FontScaler, AMissingControlEndsTheWalk)
{
    const CRect last = Place(GetDlgItem(dialog, 323));
    const HFONT before = reinterpret_cast<HFONT>(SendMessageW(GetDlgItem(dialog, 323), WM_GETFONT, 0, 0));
    DestroyWindow(GetDlgItem(dialog, 322));
    CDlgFontScaler scaler;
    ASSERT_TRUE(scaler.Apply(AfxGetResourceHandle(), dialog, 320, 96.0));
    EXPECT_EQ(Place(GetDlgItem(dialog, 321)), Expected(BaseUnits(-11), 10, 8, 60, 10));
    EXPECT_EQ(Place(GetDlgItem(dialog, 323)), last);
    EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(GetDlgItem(dialog, 323), WM_GETFONT, 0, 0)), before);
}

TEST_F(FontScaler, ClassicTemplatesAtTheirOwnOffsetsAndTruncatedOnesChangeNothing)
{
    const std::vector<std::array<int, 5>> items = {{321, 20, 4, 40, 8}, {322, 20, 20, 30, 12}, {323, 2, 40, 20, 10}};
    std::vector<unsigned char> classic = ClassicTemplate(items, 120, 60);
    std::vector<unsigned char> truncated = classic;
    truncated.resize(truncated.size() - 6);  // the last item's class is cut
    DialogModule module({{340, classic}, {341, truncated}, {342, std::vector<unsigned char>(10, 0)}});
    ASSERT_NE(module.module(), nullptr);

    const CRect first = Place(GetDlgItem(dialog, 321));
    const HFONT before = reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0));
    CRect window;
    GetWindowRect(dialog, &window);
    CDlgFontScaler scaler;
    for (UINT id : {341u, 342u, 343u}) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(scaler.Apply(module.module(), dialog, id, 96.0));
        EXPECT_EQ(Place(GetDlgItem(dialog, 321)), first);
        EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0)), before);
        CRect now;
        GetWindowRect(dialog, &now);
        EXPECT_EQ(now, window);
    }

    ASSERT_TRUE(scaler.Apply(module.module(), dialog, 340, 96.0));
    LOGFONTW font{};
    GetObjectW(scaler.GetNewFont(), sizeof(font), &font);
    EXPECT_EQ(font.lfHeight, -12) << "9 points";
    const SIZE base = BaseUnits(-12);
    for (const auto& item : items)
        EXPECT_EQ(Place(GetDlgItem(dialog, item[0])), Expected(base, item[1], item[2], item[3], item[4])) << item[0];
    CRect client;
    GetClientRect(dialog, &client);
    EXPECT_EQ(client.Width(), static_cast<int>(120 * base.cx / 4.0 + 0.5));
}

// ---------------------------------------------------------------------------
// The column-lock header

TEST_F(SkinButtons, ALockedHeaderRefusesDividerDragsAndTheSizingCursor)
{
    CListCtrl list;
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 60, 300, 200), &dialog, 500));
    list.InsertColumn(0, L"Name", LVCFMT_LEFT, 100);
    list.InsertColumn(1, L"State", LVCFMT_LEFT, 100);
    CLockHeaderCtrl header;
    ASSERT_TRUE(header.SubclassWindow(list.GetHeaderCtrl()->m_hWnd));
    HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
    auto drag = [&](int to) {
        POINT from{100, 5}, end{to, 5};
        header.ClientToScreen(&from);
        header.ClientToScreen(&end);
        SetCursor(arrow);
        InjectMouseMove(from.x - 1, from.y);
        InjectMouseMove(from.x, from.y);
        ProcessPendingMessages();
        const HCURSOR shown = GetCursor();
        InjectMouseButton(MouseButton::Left, true);
        InjectMouseMove(end.x, end.y);
        InjectMouseButton(MouseButton::Left, false);
        ProcessPendingMessages();
        return shown;
    };
    header.locked = TRUE;
    EXPECT_EQ(drag(150), arrow) << "no sizing cursor";
    EXPECT_EQ(list.GetColumnWidth(0), 100);
    header.locked = FALSE;
    EXPECT_EQ(drag(150), LoadCursorW(nullptr, IDC_SIZEWE));
    EXPECT_EQ(list.GetColumnWidth(0), 150);
}
