// The network settings sheet as a host sees it: the pages an option document
// chooses, the tabs' captions, the page shown first, the language's reading
// direction, the sheet's own buttons hidden and its height, the vendor whose
// record the SNMP page edits, and the exports around it.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "sim/harness/ChildProcess.h"
#include "support/ConfigDeckHost.h"
#include "tessel/gdi.h"
#include "tessel/png.h"
#include "tessel/ui.h"
#include "testing/golden.h"
#include "testing/text_fit.h"
#include "win/commctrl.h"
#include "win/dialog.h"
#include "win/input.h"
#include "win/module.h"
#include "win/paint.h"
#include "win/prsht.h"
#include "win/wtext.h"

using namespace tessel::platform;

namespace configdeck_test {
namespace {

constexpr int kSnmpRadio = 9018;
constexpr int kDiscoveryLabel = 9042;
constexpr int kSnmpOk = 9040;

const std::wstring kSnmpTab = L"SNMP settings" + std::wstring(21, L'\t');

enum class Shown { None, Snmp, Discovery };

Shown ShownPage()
{
    HWND page = reinterpret_cast<HWND>(SendMessageW(GetActiveWindow(), PSM_GETCURRENTPAGEHWND, 0, 0));
    if (!page)
        return Shown::None;
    if (GetDlgItem(page, kSnmpRadio))
        return Shown::Snmp;
    return GetDlgItem(page, kDiscoveryLabel) ? Shown::Discovery : Shown::None;
}

class NetworkSheet : public ConfigDeckHost {
protected:
    // The height of the layer's own sheet with the library's two page
    // templates and no Apply button.
    int PlainSheetHeight()
    {
        PROPSHEETPAGEW pages[2] = {};
        for (int i = 0; i < 2; ++i) {
            pages[i].dwSize = sizeof(PROPSHEETPAGEW);
            pages[i].hInstance = library->module;
            pages[i].pszTemplate = MAKEINTRESOURCEW(9119 + i);
            pages[i].pfnDlgProc = [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; };
        }
        PROPSHEETHEADERW header{};
        header.dwSize = sizeof(header);
        header.dwFlags = PSH_PROPSHEETPAGE | PSH_NOAPPLYNOW | PSH_MODELESS;
        header.pszCaption = L"plain";
        header.nPages = 2;
        header.ppsp = pages;
        HWND sheet = reinterpret_cast<HWND>(PropertySheetW(&header));
        EXPECT_NE(sheet, nullptr);
        RECT rect{};
        GetWindowRect(sheet, &rect);
        DestroyWindow(sheet);
        return rect.bottom - rect.top;
    }
};

struct SheetCase {
    const char* what;
    const char* language;
    std::optional<std::string> options;
    int tabs;
    Shown shown;
    bool rightToLeft;
};

std::string Mode(const std::string& mode)
{
    return OptionDocument({{"dialogmode", mode}});
}

TEST_F(NetworkSheet, OptionsAndLanguageChooseThePagesAndTheDirection)
{
    const int plainHeight = PlainSheetHeight();
    const SheetCase cases[] = {
        {"no document", "EN", std::nullopt, 0, Shown::None, false},
        {"mode 6", "EN", Mode("6"), 1, Shown::Snmp, false},
        {"mode 7", "EN", Mode("7"), 2, Shown::Snmp, false},
        {"mode 8", "EN", Mode("8"), 2, Shown::Discovery, false},
        {"mode 5", "EN", Mode("5"), 0, Shown::None, false},
        {"leading digits", "EN", Mode("6abc"), 1, Shown::Snmp, false},
        {"no mode", "EN", OptionDocument({{"vendor", "Acme"}}), 0, Shown::None, false},
        {"declared UTF-16", "EN", std::string("<?xml version=\"1.0\" encoding=\"UTF-16\"?>") + Mode("7"), 2,
         Shown::Snmp, false},
        {"not parsing", "EN", std::string("<option><dialogmode>7</dialogmode>"), 0, Shown::None, false},
        {"lower case code", "en", Mode("7"), 2, Shown::Snmp, false},
        {"Korean", "KR", Mode("7"), 2, Shown::Snmp, false},
        {"Hebrew in lower case", "hb", Mode("6"), 1, Shown::Snmp, true},
        {"Arabic", "AB", Mode("8"), 2, Shown::Discovery, true},
        {"no code", nullptr, Mode("6"), 1, Shown::Snmp, false},
    };
    for (const SheetCase& c : cases) {
        SCOPED_TRACE(c.what);
        registry.reset();
        registry = std::make_unique<tessel::harness::TempRegistry>();
        bool seen = false;
        Then([&] {
            seen = true;
            HWND sheet = Sheet();
            EXPECT_EQ(WindowText(sheet), L"Network Settings");
            EXPECT_FALSE(IsWindowVisible(GetDlgItem(sheet, IDOK)));
            EXPECT_FALSE(IsWindowVisible(GetDlgItem(sheet, IDCANCEL)));
            EXPECT_EQ(GetDlgItem(sheet, ID_APPLY_NOW), nullptr);
            EXPECT_EQ(SendMessageW(TabControl(), TCM_GETITEMCOUNT, 0, 0), c.tabs);
            if (c.tabs >= 1)
                EXPECT_EQ(TabCaption(0), kSnmpTab);
            if (c.tabs >= 2)
                EXPECT_EQ(TabCaption(1), L"Discovery Settings");
            EXPECT_EQ(ShownPage(), c.shown);
            if (c.shown == Shown::Snmp)
                EXPECT_EQ(WindowText(Item(kSnmpRadio)), L"SNMPv1/v2") << "English texts";
            if (c.shown == Shown::Discovery)
                EXPECT_EQ(WindowText(Item(IDOK)), L"OK");
            EXPECT_EQ((GetWindowLongPtrW(sheet, GWL_EXSTYLE) & WS_EX_LAYOUTRTL) != 0, c.rightToLeft);
            if (c.tabs > 0) {
                RECT rect{};
                GetWindowRect(sheet, &rect);
                EXPECT_EQ(rect.bottom - rect.top, plainHeight - 30);
            }
            InjectKeyPress(VK_ESCAPE);
        });
        EXPECT_EQ(Show(c.language, c.options ? c.options->c_str() : nullptr), 0);
        EXPECT_TRUE(seen);
        EXPECT_EQ(GetActiveWindow(), nullptr) << "the sheet went";
        // The SNMP page, shown or leading, opens the vendor's record.
        EXPECT_EQ(RecordExists(), c.tabs > 0);
        EXPECT_EQ(RecordNumber(L"SNMP"), -1) << "nothing stored";
    }
}

// The SNMP page's record is the option document's vendor's; an empty or a
// missing vendor element means "Halvern".
TEST_F(NetworkSheet, TheVendorChoosesTheRecord)
{
    const struct {
        std::string options;
        const wchar_t* stored;
        const wchar_t* untouched;
    } cases[] = {
        {OptionDocument({{"dialogmode", "6"}, {"vendor", "Acme"}}), L"Acme", L"Halvern"},
        {OptionDocument({{"dialogmode", "6"}, {"vendor", ""}}), L"Halvern", L"Acme"},
        {OptionDocument({{"dialogmode", "6"}}), L"Halvern", L"Acme"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        registry.reset();
        registry = std::make_unique<tessel::harness::TempRegistry>();
        Then([] { Click(kSnmpOk); });
        EXPECT_EQ(Show("EN", c.options.c_str()), 0);
        EXPECT_EQ(RecordNumber(L"SNMP", c.stored), 1);
        EXPECT_EQ(RecordText(L"CommunityName", c.stored), L"Public");
        EXPECT_FALSE(RecordExists(c.untouched));
    }
}

// The exports besides GetConfigurationUI answer as an in-process server
// without classes; the first argument of GetConfigurationUI is never read.
TEST_F(NetworkSheet, TheOtherExportsAndTheReservedArgument)
{
    EXPECT_EQ(library->exports.DllCanUnloadNow(), S_OK);
    void* object = reinterpret_cast<void*>(1);
    EXPECT_EQ(library->exports.DllGetClassObject(IID_IUnknown, IID_IUnknown, &object), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(library->exports.DllRegisterServer(), S_OK);
    EXPECT_EQ(library->exports.DllUnregisterServer(), S_OK);
    const std::string options = Mode("6");
    for (int32_t reserved : {0, -1, 0x7FFFFFFF}) {
        Then([] {
            EXPECT_EQ(ShownPage(), Shown::Snmp);
            InjectKeyPress(VK_ESCAPE);
        });
        EXPECT_EQ(library->exports.GetConfigurationUI(reserved, "EN", options.c_str()), 0);
    }
}

// In mode 8 the SNMP page is made when its tab is first clicked; its tab
// keeps the sheet's caption, and so its width.
TEST_F(NetworkSheet, TheSnmpTabKeepsItsCaptionWhenFirstShown)
{
    const std::string options = Mode("8");
    std::wstring caption;
    Then([] { ClickTab(0); });
    Then([&] {
        EXPECT_EQ(ShownPage(), Shown::Snmp);
        caption = TabCaption(0);
        InjectKeyPress(VK_ESCAPE);
    });
    EXPECT_EQ(Show("EN", options.c_str()), 0);
    EXPECT_EQ(caption, kSnmpTab);
}

// The library loads, shows its sheet and unloads twice in one process.
TEST_F(NetworkSheet, LoadsAndUnloadsTwice)
{
    library.reset();
    const std::string options = Mode("7");
    for (int round = 0; round < 2; ++round) {
        ConfigDeckLibrary again;
        ASSERT_NE(again.module, nullptr);
        Then([] { ClickTab(1); });
        Then([] {
            EXPECT_EQ(ShownPage(), Shown::Discovery);
            Click(IDCANCEL);
        });
        EXPECT_EQ(again.exports.GetConfigurationUI(0, "EN", options.c_str()), 0) << round;
    }
}

}  // namespace
}  // namespace configdeck_test

namespace configdeck_test {
namespace {

// The sheet as a person sees it, with the test font: the discovery page in
// front (mode 8) and the right-to-left sheet of "AB" (mode 6).
TEST_F(NetworkSheet, LooksAsItsPictures)
{
    const struct {
        const char* language;
        std::string options;
        const char* golden;
    } cases[] = {
        {"EN", Mode("8"), "discovery_page"},
        {"AB", Mode("6"), "sheet_ab"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.golden);
        HBITMAP shot = nullptr;
        Then([&] {
            UpdateWindow(Sheet());
            shot = SnapshotWindow(Sheet());
            InjectKeyPress(VK_ESCAPE);
        });
        EXPECT_EQ(Show(c.language, c.options.c_str()), 0);
        EXPECT_TRUE(PictureLooksLike(shot, c.golden));
        DeleteObject(shot);
    }
}

// The SNMP page (mode 7) and the discovery page (mode 8) in front, with the
// fonts the layer chooses: every text, from the templates and the string
// table, fits its box.
TEST_F(NetworkSheet, TextsFitWithTheChosenFonts)
{
    tessel::platform::UseTestFontForAllFaces(false);
    for (const char* mode : {"7", "8"}) {
        SCOPED_TRACE(mode);
        Then([&] {
            UpdateWindow(Sheet());
            EXPECT_TRUE(TextsFit(Sheet()));
            InjectKeyPress(VK_ESCAPE);
        });
        EXPECT_EQ(Show("EN", Mode(mode).c_str()), 0);
    }
    tessel::platform::UseTestFontForAllFaces(true);
}

// The gallery's page in its own process, with the real font (DejaVu): the
// sheet of mode 7 as ui-gallery saves it, within the tolerance of FreeType's
// rendering.
TEST_F(NetworkSheet, TheGalleryPageShowsTheSheetWithTheRealFont)
{
    const std::string snapshot = folder->Native() + "/configdeck.png";
    const std::string program = WideToUtf8(ProgramFolder()) + "ui-gallery";
    std::string output;
    ASSERT_EQ(tessel::harness::RunToEnd({program, "--page", "configdeck", "--snapshot", snapshot}, -1,
                                        tessel::harness::kChildWaitMs, &output),
              0)
        << output;
    EXPECT_NE(output.find("GetConfigurationUI 0"), std::string::npos) << output;
    HBITMAP drawn = ReadPngFile(Utf8ToWide(snapshot));
    ASSERT_NE(drawn, nullptr);
    BITMAP size{};
    GetObjectW(drawn, sizeof(size), &size);
    EXPECT_TRUE(PictureLooksLike(drawn, "gallery_dejavu", 48, size.bmWidth * size.bmHeight / 50));
    DeleteObject(drawn);
    EXPECT_EQ(tessel::harness::RunToEnd({program, "--page", "configdeck", "--mode"}, -1, tessel::harness::kChildWaitMs),
              2)
        << "usage";
}

}  // namespace
}  // namespace configdeck_test
