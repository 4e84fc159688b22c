// The XML resource manager answering from a resource document, with the
// plain manager (the test program's own resources) for what it lacks.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "app/skin/resource/SKResourceManagerXML.h"
#include "app/skin/resource/SKXMLResourceTemplates.h"
#include "support/SkinTestSupport.h"
#include "win/codepage.h"
#include "win/dialog.h"
#include "win/file.h"
#include "win/menu.h"
#include "win/module.h"
#include "win/path.h"
#include "win/process.h"
#include "win/window.h"

namespace {

// A document in compact mode (values as attributes): German, two strings,
// the menu of two levels, a dialog with three controls and one that claims
// more controls than a template counts.
constexpr char kXmlResourceDocument[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<resource CompactMode=\"1\" LANGID=\"1031\">\n"
    "  <string id=\"5\" value=\"Gr\xC3\xBC\xC3\x9F"
    "e\"/>\n"
    "  <string id=\"-2\" value=\"minus two\"/>\n"
    "  <string id=\"6\"/>\n"
    "  <menu id=\"7\">\n"
    "    <menuitem caption=\"&amp;File\">\n"
    "      <menuitem id=\"100\" caption=\"&amp;Open\"/>\n"
    "      <menuitem/>\n"
    "      <menuitem id=\"101\" caption=\"E&amp;xit\"/>\n"
    "    </menuitem>\n"
    "    <menuitem id=\"200\" caption=\"&amp;Help\"/>\n"
    "  </menu>\n"
    "  <menu id=\"8\"/>\n"
    "  <dialog id=\"9\" caption=\"Hello\" position=\"0, 0, 200, 100\" style=\"2160590976\">\n"
    "    <control caption=\"Name:\" id=\"10\" position=\"7, 9, 40, 8\"/>\n"
    "    <control class=\"EDIT\" id=\"11\" position=\"50, 7, 140, 12\" style=\"1350631552\"/>\n"
    "    <control class=\"BUTTON\" caption=\"OK\" id=\"1\" position=\"143, 79, 50, 14\" style=\"1342242817\"/>\n"
    "  </dialog>\n"
    "</resource>\n";

class XmlResourceManager : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
        ASSERT_TRUE(InstallResourceManager(new CSKResourceManager));
        SKResourceManagerInstance()->AttachResourceModule(nullptr);
        SKSetXmlResourceManagerMaker(nullptr);
    }
    void TearDown() override
    {
        ASSERT_TRUE(InstallResourceManager(new CSKResourceManager));
        for (const std::wstring& file : files_)
            DeleteFileW(file.c_str());
        CoUninitialize();
    }

    // A file of the temporary folder holding the text.
    std::wstring Write(const wchar_t* name, const std::string& text)
    {
        wchar_t folder[MAX_PATH + 1] = {};
        GetTempPathW(MAX_PATH, folder);
        files_.push_back(std::wstring(folder) + L"xmlres-" + std::to_wstring(GetCurrentProcessId()) + L"-" + name);
        std::ofstream out(std::string(files_.back().begin(), files_.back().end()), std::ios::binary);
        out << text;
        return files_.back();
    }

    std::vector<std::wstring> files_;
};

std::wstring MenuText(HMENU menu, UINT position)
{
    WCHAR text[64] = {};
    GetMenuStringW(menu, position, text, 64, MF_BYPOSITION);
    return text;
}

UINT MenuId(HMENU menu, UINT position)
{
    MENUITEMINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_ID;
    GetMenuItemInfoW(menu, position, TRUE, &info);
    return info.wID;
}

}  // namespace

// OpenResourceFile installs the XML manager of a document; strings by
// signed identifier, an element without value gives the empty text; what
// the document lacks comes from the application's resources.
TEST_F(XmlResourceManager, StringsAndLanguageFromTheDocument)
{
    const std::wstring path = Write(L"strings.XmL", kXmlResourceDocument);
    CSKResourceManager* before = SKResourceManagerInstance();
    ASSERT_TRUE(before->OpenResourceFile(path.c_str()));
    CSKResourceManager* manager = SKResourceManagerInstance();
    ASSERT_NE(dynamic_cast<CSKResourceManagerXML*>(manager), nullptr);
    EXPECT_EQ(manager->LanguageId(), 1031);
    EXPECT_EQ(manager->ConversionCodePage(), 1252u);

    const struct {
        UINT id;
        const wchar_t* text;
        BOOL found;
    } cases[] = {
        {5, L"Grüße", TRUE}, {static_cast<UINT>(-2), L"minus two", TRUE},
        {6, L"", TRUE},      {17, L"Application text", TRUE},  // the application's
        {18, L"", FALSE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        CString text = L"old";
        EXPECT_EQ(manager->FetchString(text, c.id), c.found);
        EXPECT_TRUE(text == c.text) << text.GetString();
    }
    BOOL error = TRUE;
    EXPECT_TRUE(manager->FetchString(5, &error) == L"Grüße");
    EXPECT_FALSE(error);
}

// Without "LANGID" the document is English (United States); a document that
// does not load, or whose root is not "resource", leaves the current manager.
TEST_F(XmlResourceManager, LanguageDefaultAndDocumentsThatDoNotLoad)
{
    CSKResourceManager* current = SKResourceManagerInstance();
    current->SetLanguageById(1049);
    const struct {
        const wchar_t* name;
        const char* text;  // null: no file
    } refused[] = {
        {L"missing.xml", nullptr},
        {L"broken.xml", "<resource><string id=\"5\""},
        {L"other.xml", "<settings CompactMode=\"1\" LANGID=\"1031\"/>"},
        {L"empty.xml", ""},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(std::string(r.name, r.name + std::wcslen(r.name)));
        std::wstring path = r.text ? Write(r.name, r.text) : std::wstring(L"/nonexistent/") + r.name;
        EXPECT_FALSE(current->OpenResourceFile(path.c_str()));
        EXPECT_EQ(SKResourceManagerInstance(), current);
        EXPECT_EQ(current->LanguageId(), 1049);
        CSKResourceManagerXML direct(path.c_str());
        EXPECT_FALSE(direct.IsValid());
    }

    const std::wstring plain =
        Write(L"plain.xml", "<resource CompactMode=\"1\"><string id=\"1\" value=\"one\"/></resource>");
    ASSERT_TRUE(current->OpenResourceFile(plain.c_str()));
    EXPECT_EQ(SKResourceManagerInstance()->LanguageId(), 1033);
    EXPECT_STREQ(SKResourceManagerInstance()->GetLanguageRow()->lpszCaption, L"English (United States)");

    // Made from a section the caller holds: its reference is the manager's.
    auto* section = new CSKPropExchangeXMLNode(TRUE, nullptr, L"resource");
    ASSERT_TRUE(
        section->LoadXML(L"<resource CompactMode=\"1\" LANGID=\"1036\"><string id=\"3\" value=\"trois\"/></resource>"));
    auto* fromSection = new CSKResourceManagerXML(section);
    ASSERT_TRUE(InstallResourceManager(fromSection));
    EXPECT_EQ(fromSection->LanguageId(), 1036);
    EXPECT_TRUE(fromSection->FetchString(3) == L"trois");
    fromSection->CloseResources();
    EXPECT_FALSE(fromSection->IsValid());
    EXPECT_EQ(fromSection->GetRootSection(), nullptr);
    EXPECT_TRUE(fromSection->FetchString(17) == L"Application text") << "closed, it answers as the plain manager";
}

// A skin's menu template through LoadMenuIndirectW: a popup of three (the middle a
// separator) and a last item; a menu without items, or none, is the
// application's or nothing.
TEST_F(XmlResourceManager, MenusAreLoadedFromTheirTemplates)
{
    const std::wstring path = Write(L"menus.xml", kXmlResourceDocument);
    CSKResourceManagerXML manager(path.c_str());
    ASSERT_TRUE(manager.IsValid());
    CMenu menu;
    ASSERT_TRUE(manager.FetchMenu(menu, 7));
    ASSERT_EQ(GetMenuItemCount(menu), 2);
    EXPECT_EQ(MenuText(menu, 0), L"&File");
    EXPECT_EQ(MenuText(menu, 1), L"&Help");
    EXPECT_EQ(MenuId(menu, 1), 200u);
    HMENU file = GetSubMenu(menu, 0);
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(GetMenuItemCount(file), 3);
    EXPECT_EQ(MenuId(file, 0), 100u);
    EXPECT_EQ(MenuText(file, 0), L"&Open");
    EXPECT_NE(GetMenuState(file, 1, MF_BYPOSITION) & MF_SEPARATOR, 0u);
    EXPECT_EQ(MenuId(file, 2), 101u);

    CMenu empty, application, missing;
    EXPECT_FALSE(manager.FetchMenu(empty, 8)) << "no items, and the application has no menu 8";
    ASSERT_TRUE(manager.FetchMenu(application, 600));
    EXPECT_EQ(MenuText(application, 0), L"&Help");
    EXPECT_FALSE(manager.FetchMenu(missing, 601));
}

// The dialog template made into a dialog by the layer's dialog manager:
// caption, controls of their classes at their places; the same memory on a
// second request; a dialog claiming 70,000 controls is the plain manager's.
TEST_F(XmlResourceManager, DialogTemplatesAreBuiltOnceAndShowAsDialogs)
{
    const std::wstring path = Write(L"dialogs.xml", kXmlResourceDocument);
    CSKResourceManagerXML manager(path.c_str());
    ASSERT_TRUE(manager.IsValid());
    LPCDLGTEMPLATEW first = manager.FetchDialogTemplate(9);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(manager.FetchDialogTemplate(9), first) << "from the cache";
    EXPECT_EQ(manager.FetchDialogTemplate(10), nullptr) << "neither the document nor the application has it";

    HWND dialog = CreateDialogIndirectParamW(
        GetModuleHandleW(nullptr), first, nullptr, [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0);
    ASSERT_NE(dialog, nullptr);
    WCHAR text[64] = {};
    GetWindowTextW(dialog, text, 64);
    EXPECT_EQ(std::wstring(text), L"Hello");
    const struct {
        int id;
        const wchar_t* className;
        const wchar_t* text;
        RECT units;
    } controls[] = {
        {10, L"Static", L"Name:", {7, 9, 40, 8}},
        {11, L"Edit", L"", {50, 7, 140, 12}},
        {1, L"Button", L"OK", {143, 79, 50, 14}},
    };
    HWND previous = nullptr;
    for (const auto& c : controls) {
        SCOPED_TRACE(c.id);
        HWND control = GetDlgItem(dialog, c.id);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(GetWindow(previous ? previous : dialog, previous ? GW_HWNDNEXT : GW_CHILD), control)
            << "in document order";
        previous = control;
        GetClassNameW(control, text, 64);
        EXPECT_EQ(_wcsicmp(text, c.className), 0) << text;
        GetWindowTextW(control, text, 64);
        EXPECT_EQ(std::wstring(text), c.text);
        RECT expected{c.units.left, c.units.top, c.units.left + c.units.right, c.units.top + c.units.bottom};
        MapDialogRect(dialog, &expected);
        RECT place{};
        GetWindowRect(control, &place);
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&place), 2);
        EXPECT_EQ(place.left, expected.left);
        EXPECT_EQ(place.top, expected.top);
        EXPECT_EQ(place.right - place.left, expected.right - expected.left);
        EXPECT_EQ(place.bottom - place.top, expected.bottom - expected.top);
    }
    EXPECT_EQ(GetWindowLongW(GetDlgItem(dialog, 11), GWL_STYLE) & WS_BORDER, LONG(WS_BORDER));
    DestroyWindow(dialog);

    // Too many controls: the document's dialog is refused, and the plain
    // manager's answer (the process's resource module's dialog 540) stands.
    std::string many = "<resource CompactMode=\"1\"><dialog id=\"540\">";
    for (int i = 0; i < 70000; ++i)
        many += "<control/>";
    many += "</dialog></resource>";
    CSKResourceManagerXML crowded(Write(L"crowded.xml", many).c_str());
    ASSERT_TRUE(crowded.IsValid());
    EXPECT_EQ(crowded.FetchDialogTemplate(540), nullptr) << "no resource module holds 540";
    CSKResourceManager plain;
    HMODULE module =
        LoadLibraryExW(skintest::TestResourceModulePath("german").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module, nullptr);
    plain.AttachResourceModule(module);
    LPCDLGTEMPLATEW fromModule = crowded.FetchDialogTemplate(540);
    EXPECT_NE(fromModule, nullptr);
    EXPECT_EQ(fromModule, plain.FetchDialogTemplate(540));
    plain.AttachResourceModule(nullptr);
    FreeLibrary(module);
}
