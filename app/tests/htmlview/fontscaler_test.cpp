// The dialog font scaler on templates of a data module of the test's own:
// the template's font at a resolution, its dialog units, both template
// forms, and templates that end early.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/htmlview/DlgFontScaler.h"
#include "tessel/rescontainer.h"
#include "tessel/ui.h"
#include "testing/temp_folder.h"
#include "testing/window_log.h"
#include "win/classlib/classlib.h"
#include "win/dialog.h"
#include "win/font.h"
#include "win/module.h"
#include "win/wtext.h"

namespace {

// A data module of RT_DIALOG resources (id, bytes), written as a resource
// container into a folder of the test's.
class DialogModule {
public:
    // Lays out the container in one buffer: header first, then the entry table, then each dialog's
    // bytes. It writes the buffer to a file in the test's own folder and loads that file as a
    // module. module_ stays null when the load fails, which the test checks before use.
    explicit DialogModule(std::vector<std::pair<UINT, std::vector<unsigned char>>> dialogs)
    {
        using namespace tessel::platform;
        // Space for the header and every entry is reserved up front and zeroed, so the first
        // resource's offset already lies past the table; the real header and entries are copied
        // over that space once all offsets are known.
        std::vector<unsigned char> out(sizeof(ContainerHeader) + dialogs.size() * sizeof(ContainerEntry), 0);
        std::vector<ContainerEntry> entries;
        for (const auto& [id, bytes] : dialogs) {
            // Padding comes before each resource so the offset recorded for it is a multiple of
            // kContainerAlignment.
            while (out.size() % kContainerAlignment)
                out.push_back(0);
            // Type 5 is the resource type number of RT_DIALOG; the entry records the id, the
            // aligned offset and the byte count of this template.
            entries.push_back(
                ContainerEntry{5, id, 0, static_cast<uint32_t>(out.size()), static_cast<uint32_t>(bytes.size()), 0});
            out.insert(out.end(), bytes.begin(), bytes.end());
        }
        // The tail is padded too, so totalSize is itself a multiple of the alignment.
        while (out.size() % kContainerAlignment)
            out.push_back(0);
        ContainerHeader header{};
        std::memcpy(header.magic, kContainerMagic, sizeof(header.magic));
        header.entryCount = static_cast<uint32_t>(entries.size());
        header.entriesOffset = sizeof(ContainerHeader);
        // The names area starts right after the entry table and is empty, so resources are found
        // by number only.
        header.namesOffset = static_cast<uint32_t>(sizeof(ContainerHeader) + entries.size() * sizeof(ContainerEntry));
        header.namesSize = 0;
        header.totalSize = static_cast<uint32_t>(out.size());
        std::memcpy(out.data(), &header, sizeof(header));
        std::memcpy(out.data() + sizeof(header), entries.data(), entries.size() * sizeof(ContainerEntry));
        // temp_ is declared before module_, so the destructor body frees the module before the
        // folder holding its file goes away.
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
    // Bytes are written little-endian, as in a DLGTEMPLATE: style, extended style, item count, x,
    // y, cx, cy, then empty menu, class and title. Because of DS_SETFONT, a point size and face
    // name follow. Each item array is {id, x, y, cx, cy} in dialog units.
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
        // Each DLGITEMTEMPLATE must start on a DWORD boundary, counted from the start of the
        // buffer.
        while (b.size() % 4)
            b.push_back(0);
        dword(WS_CHILD | WS_VISIBLE);
        dword(0);
        word(item[1]), word(item[2]), word(item[3]), word(item[4]);
        // The classic form has a 16-bit id after the place, unlike the extended form's 32-bit id
        // before it.
        word(item[0]);
        word(0xFFFF), word(0x0082);  // Static
        word(0);                     // no title
        word(0);                     // no extra data
    }
    return b;
}

class FontScaler : public WindowTest {
protected:
    // Every test starts with a fresh dialog built from template 320 of the application's own
    // resources.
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

    // GetWindowRect gives screen coordinates; mapping both corners into the parent's client area
    // gives the place the scaler sets.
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
        // Built the way the scaler builds its font, so the expected places use the same base
        // units.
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
        // The average letter width is rounded to the nearest pixel: a 338-pixel run gives 338 / 26
        // = 13, then (13 + 1) / 2 = 7, which is 6.5 rounded up.
        return SIZE{(letters.cx / 26 + 1) / 2, metrics.tmHeight};
    }

    // Horizontal dialog units are quarters of the base width and vertical ones eighths of the base
    // height. Left and size are rounded separately: with base {6, 14}, x = 10 and cx = 60 give
    // left 15 and right 15 + 90 = 105.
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
    // Kept to check that Restore hands the dialog its original font again.
    const HFONT before = reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0));
    CDlgFontScaler scaler;
    ASSERT_TRUE(scaler.Apply(AfxGetResourceHandle(), dialog, 320, 96.0));
    LOGFONTW font{};
    GetObjectW(scaler.GetNewFont(), sizeof(font), &font);
    // 8 points at 96 pixels an inch is 8 x 96 / 72 = 10.67 pixels, rounded to 11; a negative
    // height asks for character height.
    EXPECT_EQ(font.lfHeight, -11) << "8 points at 96 pixels an inch";
    EXPECT_STREQ(font.lfFaceName, L"Segoe UI");
    EXPECT_EQ(font.lfCharSet, DEFAULT_CHARSET);
    EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0)), scaler.GetNewFont());
    const SIZE base = BaseUnits(-11);
    EXPECT_EQ(Place(GetDlgItem(dialog, 321)), Expected(base, 10, 8, 60, 10));
    EXPECT_EQ(Place(GetDlgItem(dialog, 323)), Expected(base, 100, 56, 50, 14));
    CRect client;
    GetClientRect(dialog, &client);
    // Template 320's client area is 160 x 80 dialog units, converted with the same rounding as the
    // controls.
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
    // The character set of the user-interface language goes into the next font. It is reset at the
    // end so later tests see the default again.
    SetUiCharset(238);
    ASSERT_TRUE(scaler.Apply(AfxGetResourceHandle(), dialog, 320, 96.0)) << "applying again restores first";
    GetObjectW(scaler.GetNewFont(), sizeof(font), &font);
    EXPECT_EQ(font.lfCharSet, 238) << "the language's character set";
    SetUiCharset(DEFAULT_CHARSET);
}

TEST_F(FontScaler, NoFontInTheTemplateIsSegoeUi8)
{
    // Template 330 carries no DS_SETFONT, so the scaler falls back to its default face and size.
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
    // Without control 322 the walk through the template stops there: 321 before it is scaled,
    // while 323 after it keeps its place and font.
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
    // Cutting six bytes drops the last item's class ordinal, empty title and extra-data count, so
    // the template ends mid-item.
    truncated.resize(truncated.size() - 6);  // the last item's class is cut
    // 342 is ten zero bytes, too short for any header; 343 is not in the module at all.
    DialogModule module({{340, classic}, {341, truncated}, {342, std::vector<unsigned char>(10, 0)}});
    ASSERT_NE(module.module(), nullptr);

    const CRect first = Place(GetDlgItem(dialog, 321));
    const HFONT before = reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0));
    CRect window;
    GetWindowRect(dialog, &window);
    CDlgFontScaler scaler;
    // Each bad template must fail before anything changes: the control's place, the dialog's font
    // and its window rectangle stay as they were.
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
    // 9 points at 96 pixels an inch is exactly 12 pixels.
    EXPECT_EQ(font.lfHeight, -12) << "9 points";
    const SIZE base = BaseUnits(-12);
    for (const auto& item : items)
        EXPECT_EQ(Place(GetDlgItem(dialog, item[0])), Expected(base, item[1], item[2], item[3], item[4])) << item[0];
    CRect client;
    GetClientRect(dialog, &client);
    EXPECT_EQ(client.Width(), static_cast<int>(120 * base.cx / 4.0 + 0.5));
}
