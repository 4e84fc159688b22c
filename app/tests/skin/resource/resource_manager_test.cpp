// The resource manager over resource modules compiled for the test
// (modules/: English and German, English only, no language) and the test
// program's own resources (resources/), which the fallback reads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/skin/draw/SKDrawHelpers.h"
#include "app/skin/image/SKImageBitmaps.h"
#include "app/skin/resource/SKResourceManager.h"
#include "support/SkinTestSupport.h"
#include "tessel/ui.h"
#include "win/module.h"
#include "win/resource.h"
#include "win/sysmetrics.h"

namespace {

// Each test starts with a plain manager, no resource module and the
// program's resource handle, and checks at its end that the class
// library's resource handle is the one it started with.
class SkinResourceManager : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetManager();
        saved_ = AfxGetResourceHandle();
    }
    void TearDown() override
    {
        EXPECT_EQ(AfxGetResourceHandle(), saved_) << "the class library's resource handle is restored";
        ResetManager();
    }
    static void ResetManager()
    {
        ASSERT_TRUE(InstallResourceManager(new CSKResourceManager));
        SKResourceManagerInstance()->AttachResourceModule(nullptr);
        SKSetXmlResourceManagerMaker(nullptr);
    }
    // Opens the test module on the current manager; the new current manager.
    static CSKResourceManager* Open(const char* fixture)
    {
        EXPECT_TRUE(SKResourceManagerInstance()->OpenResourceFile(skintest::TestResourceModulePath(fixture).c_str()))
            << fixture;
        return SKResourceManagerInstance();
    }

    HINSTANCE saved_ = nullptr;
};

SIZE IconSize(HICON icon)
{
    ICONINFO info{};
    if (!icon || !GetIconInfo(icon, &info))
        return SIZE{0, 0};
    BITMAP bitmap{};
    GetObjectW(info.hbmColor, sizeof(bitmap), &bitmap);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    return SIZE{bitmap.bmWidth, bitmap.bmHeight};
}

TEST_F(SkinResourceManager, LanguageTable)
{
    int count = 0;
    const SK_RESOURCE_LANGUAGE* rows = SKResourceLanguages(&count);
    ASSERT_EQ(count, 35);
    EXPECT_EQ(rows[0].wLanguage, 1049);
    EXPECT_EQ(rows[7].wLanguage, 1033);
    EXPECT_EQ(rows[7].nCodePage, 0u) << "English takes the system's ANSI code page";
    EXPECT_EQ(std::wstring(rows[31].lpszCaption), L"Ukrainian ") << "the trailing blank is kept";
    EXPECT_EQ(rows[34].wLanguage, 1028);
    EXPECT_EQ(rows[34].nFontCharSet, 136);

    CSKResourceManager manager;
    EXPECT_EQ(manager.LanguageId(), 1033) << "a new manager speaks English";
    manager.SetLanguageById(1030);
    EXPECT_EQ(std::wstring(manager.GetLanguageRow()->lpszCaption), L"Danish");
    manager.SetLanguageById(1034);
    EXPECT_EQ(manager.LanguageId(), 1033) << "a language missing from the table selects English";
    EXPECT_EQ(std::wstring(manager.GetLanguageRow()->lpszCaption), L"English (United States)");
}

// The first language other than 1033 wins; 1033 alone gives 1033; neutral
// resources alone give 0, which selects English.
TEST_F(SkinResourceManager, DetectsTheResourceModulesLanguage)
{
    struct Case {
        const char* fixture;
        WORD detected;
        WORD selected;
    } cases[] = {{"german", 1031, 1031}, {"english", 1033, 1033}, {"neutral", 0, 1033}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        CSKResourceManager* manager = Open(c.fixture);
        ASSERT_NE(CSKResourceManager::GetResourceModule(), nullptr);
        EXPECT_EQ(manager->LanguageId(), c.selected);
        EXPECT_EQ(manager->DetectResourceLanguage(), c.detected);
    }
}

// Right-to-left reading for the code pages of Hebrew and Arabic only.
TEST_F(SkinResourceManager, LocalizedMessageBoxesReadRightToLeftForHebrewAndArabic)
{
    using tessel::platform::MessageBoxRecord;
    std::vector<MessageBoxRecord> boxes;
    tessel::platform::SetMessageBoxResponder([&](const MessageBoxRecord& box) {
        boxes.push_back(box);
        return IDOK;
    });
    const WORD languages[] = {1037, 1025, 1033, 1049, 1031, 1041};
    CSKResourceManager* manager = SKResourceManagerInstance();
    for (WORD language : languages) {
        manager->SetLanguageById(language);
        manager->MessageBoxLocalized(L"text", MB_OK | MB_ICONWARNING);
    }
    manager->SetLanguageById(1033);
    manager->MessageBoxForId(17, MB_OK);
    tessel::platform::SetMessageBoxResponder({});
    ASSERT_EQ(boxes.size(), std::size(languages) + 1);
    for (size_t i = 0; i < std::size(languages); ++i) {
        const bool rtl = languages[i] == 1037 || languages[i] == 1025;
        EXPECT_EQ((boxes[i].type & MB_RTLREADING) != 0, rtl) << languages[i];
        EXPECT_EQ(boxes[i].type & ~MB_RTLREADING, UINT(MB_OK | MB_ICONWARNING)) << languages[i];
    }
    EXPECT_EQ(boxes.back().text, L"Application text") << "by id, from the application's strings";
}

// Strings of the resource module, walked within the block; the application's
// strings where the module has none; a cut-short block fails.
TEST_F(SkinResourceManager, StringsFromTheModuleAndTheApplication)
{
    CSKResourceManager* manager = Open("german");
    HMODULE module = CSKResourceManager::GetResourceModule();
    CString text;
    const int length = CSKResourceManager::FetchStringFromModule(module, 31, text);
    EXPECT_EQ(length, text.GetLength());
    EXPECT_TRUE(text == L"Last of the block" || text == L"Letzter des Blocks") << "after skipping 15 entries";
    EXPECT_TRUE(manager->FetchString(text, 16));
    EXPECT_TRUE(text == L"Open" || text == L"Öffnen");
    EXPECT_EQ(CSKResourceManager::FetchStringFromModule(module, 17, text), 0) << "an empty entry";
    EXPECT_TRUE(text.IsEmpty());
    BOOL error = TRUE;
    EXPECT_TRUE(manager->FetchString(17, &error) == L"Application text");
    EXPECT_FALSE(error);
    for (UINT id : {64u, 65u, 79u})
        EXPECT_EQ(CSKResourceManager::FetchStringFromModule(module, id, text), 0) << id << ": the block is cut short";
    EXPECT_TRUE(manager->FetchString(999, &error).IsEmpty());
    EXPECT_TRUE(error);
}

// OpenResourceFile: "xml" in any case makes the XML manager (none yet: an
// invalid one, so the current manager stays); an empty path makes the
// application's module the resource module.
TEST_F(SkinResourceManager, OpenResourceFileByExtension)
{
    CSKResourceManager* before = SKResourceManagerInstance();
    EXPECT_FALSE(before->OpenResourceFile(L"Strings.XML"));
    EXPECT_EQ(SKResourceManagerInstance(), before) << "a manager that did not load is refused";

    static std::wstring s_path;
    SKSetXmlResourceManagerMaker([](LPCWSTR path) {
        s_path = path;
        auto* made = new CSKResourceManager;
        made->SetLanguageById(1036);
        return made;
    });
    EXPECT_TRUE(before->OpenResourceFile(L"C:/lang/Strings.Xml"));
    EXPECT_EQ(s_path, L"C:/lang/Strings.Xml");
    EXPECT_NE(SKResourceManagerInstance(), before);
    SKSetXmlResourceManagerMaker(nullptr);

    EXPECT_TRUE(SKResourceManagerInstance()->OpenResourceFile(L""));
    HMODULE application = AfxGetInstanceHandle() ? AfxGetInstanceHandle() : GetModuleHandleW(nullptr);
    EXPECT_EQ(CSKResourceManager::GetResourceModule(), application);
    EXPECT_EQ(SKResourceManagerInstance()->LanguageId(), 1033) << "the program's strings are English";
    EXPECT_FALSE(InstallResourceManager(nullptr));

    // A manager replaced lets go of its library, and of the resource module
    // that named it.
    Open("german");
    ASSERT_NE(CSKResourceManager::GetResourceModule(), application);
    ResetManager();
    EXPECT_EQ(CSKResourceManager::GetResourceModule(), nullptr);
}

// Menus, toolbars, bitmaps, cursors, dialogs and HTML: the module's, else
// the application's; the class library's handle restored after each.
TEST_F(SkinResourceManager, SwitchedFetchesFallBackToTheApplication)
{
    CSKResourceManager* manager = Open("german");
    CMenu moduleMenu, applicationMenu, missingMenu;
    ASSERT_TRUE(manager->FetchMenu(moduleMenu, 500));
    EXPECT_EQ(AfxGetResourceHandle(), saved_);
    WCHAR caption[32] = {};
    GetMenuStringW(moduleMenu, 0, caption, 32, MF_BYPOSITION);
    EXPECT_EQ(std::wstring(caption), L"&Datei");
    ASSERT_TRUE(manager->FetchMenu(applicationMenu, 600));
    GetMenuStringW(applicationMenu, 0, caption, 32, MF_BYPOSITION);
    EXPECT_EQ(std::wstring(caption), L"&Help");
    EXPECT_FALSE(manager->FetchMenu(missingMenu, 601));

    CToolBar moduleBar, applicationBar, missingBar;
    ASSERT_TRUE(manager->FetchToolBar(&moduleBar, 510));
    EXPECT_EQ(moduleBar.GetCount(), 4);
    EXPECT_EQ(moduleBar.GetItemID(3), 102u);
    ASSERT_TRUE(manager->FetchToolBar(&applicationBar, 610));
    EXPECT_EQ(applicationBar.GetCount(), 1);
    EXPECT_FALSE(manager->FetchToolBar(&missingBar, 611));
    EXPECT_FALSE(manager->FetchToolBar(nullptr, 510));

    CBitmap moduleBitmap, applicationBitmap;
    EXPECT_TRUE(manager->FetchBitmap(moduleBitmap, 510));
    EXPECT_TRUE(manager->FetchBitmap(applicationBitmap, 610));
    EXPECT_EQ(PixelOfBitmap(moduleBitmap, 5, 5), RGB(40, 100, 180)) << "the toolbar strip's blue square";

    EXPECT_NE(manager->FetchCursor(530), nullptr);
    EXPECT_NE(manager->FetchDialogTemplate(540), nullptr);
    EXPECT_EQ(manager->FetchDialogTemplate(541), nullptr);

    CString html;
    EXPECT_TRUE(manager->FetchHtml(html, 550));
    EXPECT_TRUE(html == L"<p>Grüße</p>") << "UTF-8 as the ANSI code page";
    EXPECT_TRUE(manager->FetchHtml(html, 650)) << "the application's page";
    EXPECT_FALSE(manager->FetchHtml(html, 551));
    EXPECT_TRUE(html.IsEmpty());
}

TEST_F(SkinResourceManager, IconsAtTwoSizes)
{
    CSKResourceManager* manager = Open("german");
    HMODULE module = CSKResourceManager::GetResourceModule();
    for (int side : {16, 32}) {
        SCOPED_TRACE(side);
        HICON fetched = manager->FetchIconBySize(520, side, side);
        EXPECT_EQ(IconSize(fetched).cx, side);
        HICON made = manager->MakeIconFromModule(module, MAKEINTRESOURCEW(520), side, side);
        EXPECT_EQ(IconSize(made).cx, side);
        HICON application = manager->FetchIconBySize(620, side, side);
        EXPECT_EQ(IconSize(application).cx, side) << "the application's icon";
        for (HICON icon : {fetched, made, application}) {
            if (icon)
                DestroyIcon(icon);
        }
    }
    EXPECT_EQ(manager->MakeIconFromModule(module, MAKEINTRESOURCEW(521), 16, 16), nullptr);
    EXPECT_EQ(manager->MakeIconFromModule(nullptr, MAKEINTRESOURCEW(520), 16, 16), nullptr);
}

// The holders convert in the row's code page where the system has it
// (1252) and through the ANSI code page (UTF-8) for every other, so that
// nothing is lost.
TEST_F(SkinResourceManager, CodePageHolders)
{
    CSKResourceManager* manager = SKResourceManagerInstance();
    struct Case {
        WORD language;
        const wchar_t* text;
        std::string bytes;
    } cases[] = {
        {1033, L"Grüße",
         "Gr\xC3\xBC\xC3\x9F"
         "e"},
        {1031, L"Grüße",
         "Gr\xFC\xDF"
         "e"},
        {1049, L"Привет", "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"},
        {1041, L"日本", "\xE6\x97\xA5\xE6\x9C\xAC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        manager->SetLanguageById(c.language);
        CSKWideToCodePage narrow(c.text);
        EXPECT_EQ(std::string(narrow.c_str(), narrow.GetLength()), c.bytes);
        CSKCodePageToWide wide(c.bytes.c_str());
        EXPECT_EQ(std::wstring(wide.c_str()), c.text);
        EXPECT_EQ(std::wstring(CSKCodePageToWide(c.bytes.c_str(), 2).c_str()).size() <= 2, true);
    }
    EXPECT_EQ(CSKWideToCodePage(nullptr).GetLength(), 0);
}

// The icon-title font takes the manager's character set: the system's,
// or the row's when the manager prefers it.
TEST_F(SkinResourceManager, IconFontTakesTheCharacterSet)
{
    LOGFONTW system{};
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETICONTITLELOGFONT, sizeof(system), &system, 0));
    CSKResourceManager* manager = SKResourceManagerInstance();
    manager->SetLanguageById(1049);
    LOGFONTW font{};
    ASSERT_TRUE(CSKDrawHelpers::GetIconLogFont(&font));
    EXPECT_EQ(font.lfCharSet, system.lfCharSet);
    manager->SetPreferRowCharset(TRUE);
    ASSERT_TRUE(CSKDrawHelpers::GetIconLogFont(&font));
    EXPECT_EQ(font.lfCharSet, 204);
    EXPECT_EQ(std::wstring(font.lfFaceName), std::wstring(system.lfFaceName));
    EXPECT_FALSE(CSKDrawHelpers::GetIconLogFont(nullptr));
}

}  // namespace
