// XML resource documents: the menu and dialog templates built from their
// sections (the manager that answers from them: xml_resource_manager_test.cpp).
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

class XmlTemplates : public testing::Test {
protected:
    // Each test runs between CoInitialize and CoUninitialize on its own thread; SUCCEEDED also
    // accepts S_FALSE (already initialized), and each successful call is balanced by the one in
    // TearDown. A failure stops the test before any XML node is made.
    void SetUp() override { ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr))); }
    void TearDown() override { CoUninitialize(); }

    // The section at the path of a document in element mode.
    static CSKPropExchangeXMLNode* Section(CSKPropExchangeXMLNode& root, LPCWSTR path)
    {
        // OpenSection answers with the base type, so the result is cast to the element-mode node
        // it is in these documents; each test releases the section it opens with InternalRelease.
        return static_cast<CSKPropExchangeXMLNode*>(root.OpenSection(path));
    }

    // Reads the 2-byte field at offset in host byte order, as the template builders lay it out.
    // The caller must keep offset + 2 within bytes, since nothing checks it.
    static WORD Word(const std::vector<BYTE>& bytes, size_t offset)
    {
        WORD value = 0;
        // The copy avoids reading a WORD through a possibly unaligned pointer into the byte
        // buffer.
        std::memcpy(&value, bytes.data() + offset, 2);
        return value;
    }
};

}  // namespace

TEST_F(XmlTemplates, MenusAreCollectedDepthFirst)
{
    CSKPropExchangeXMLNode root(TRUE, nullptr, L"resource");
    ASSERT_TRUE(root.LoadXML(L"<resource><menu><id>7</id>"
                             L"<menuitem><caption>File</caption>"
                             L"<menuitem><id>100</id><caption>Open</caption></menuitem>"
                             L"<menuitem/>"
                             L"<menuitem><id>101</id><caption>Exit</caption></menuitem></menuitem>"
                             L"<menuitem><id>200</id><caption>Help</caption></menuitem>"
                             L"</menu></resource>"));
    // The predicate picks the menu whose id child is 7.
    CSKPropExchangeXMLNode* menu = Section(root, L"menu[id = \"7\"]");
    const std::vector<SKMenuItemTemplateInfo> items = SKCollectMenuItems(menu);
    struct Expected {
        WORD options;
        WORD id;
        const wchar_t* caption;
    } expected[] = {{0x10, 0, L"File"}, {0, 100, L"Open"}, {0x800, 0, L""}, {0x80, 101, L"Exit"}, {0x80, 200, L"Help"}};
    ASSERT_EQ(items.size(), std::size(expected));
    for (size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(items[i].options, expected[i].options);
        EXPECT_EQ(items[i].id, expected[i].id);
        EXPECT_EQ(items[i].caption, CString(expected[i].caption));
    }
    std::vector<BYTE> bytes;
    ASSERT_TRUE(SKBuildMenuTemplate(items, bytes));
    // The header's version and offset words come first; a popup item has no id word, so its option
    // sits at 4 and its caption starts at 6.
    EXPECT_EQ(Word(bytes, 0), 0);
    EXPECT_EQ(Word(bytes, 4), 0x10);  // the popup has no identifier
    EXPECT_EQ(Word(bytes, 6), L'F');
    HMENU loaded = LoadMenuIndirectW(reinterpret_cast<LPCMENUTEMPLATEW>(bytes.data()));
    ASSERT_NE(loaded, nullptr);
    // Two top-level items (File, Help), and the popup holds Open, the separator and Exit.
    EXPECT_EQ(GetMenuItemCount(loaded), 2);
    EXPECT_EQ(GetMenuItemCount(GetSubMenu(loaded, 0)), 3);
    DestroyMenu(loaded);
    menu->InternalRelease();

    std::vector<SKMenuItemTemplateInfo> none;
    // An empty item list is refused.
    EXPECT_FALSE(SKBuildMenuTemplate(none, bytes));
}

TEST_F(XmlTemplates, DialogsFollowTheTemplateLayout)
{
    CSKPropExchangeXMLNode root(TRUE, nullptr, L"resource");
    ASSERT_TRUE(root.LoadXML(L"<resource><dialog><id>9</id><caption>Hello</caption><position>1, 2, 200, 100</position>"
                             L"<control><class>BUTTON</class><caption>ignored</caption><resource>5</resource>"
                             L"<id>1</id><position>10, 20, 50, 14</position></control>"
                             L"</dialog></resource>"));
    CSKPropExchangeXMLNode* dialog = Section(root, L"dialog[id = \"9\"]");
    std::vector<BYTE> bytes;
    // The dialog's id is passed in, and the checks below find it as the 4-byte help id at offset
    // 4.
    ASSERT_TRUE(SKBuildDialogTemplate(dialog, 9, bytes));
    dialog->InternalRelease();
    // (10 + 26 + 43) rounded down to 4: a 76-byte header.
    const size_t header = 76;
    // The single control takes 44 bytes: its fixed fields, the "BUTTON" class, the 0xFFFF/5
    // ordinal title and its extra count. Its caption "ignored" is not written, because the
    // resource number replaces it as the title.
    ASSERT_EQ(bytes.size(), header + ((2 * 6 + 2 * 1 + 33) & ~3u));
    EXPECT_EQ(Word(bytes, 0), 1);
    EXPECT_EQ(Word(bytes, 2), 0xFFFF);
    EXPECT_EQ(bytes[4], 9);
    EXPECT_EQ(bytes[12], 0x40);  // DS_SETFONT
    // The item count is a 16-bit field at offset 16.
    EXPECT_EQ(Word(bytes, 16), 1);
    EXPECT_EQ(Word(bytes, 22), 200);
    EXPECT_EQ(Word(bytes, 30), L'H');
    EXPECT_EQ(Word(bytes, 42), 8);                   // the point size after "Hello"
    EXPECT_EQ(Word(bytes, 48), L'M');                // weight, italic and character set between
    // The control's style double word sits at offset 8 of the item, after its help id and extended
    // style, so its high word is at 10.
    EXPECT_EQ(Word(bytes, header + 8 + 2), 0x5002);  // the default style's high word
    EXPECT_EQ(Word(bytes, header + 12), 10);
    EXPECT_EQ(Word(bytes, header + 24), L'B');
    EXPECT_EQ(Word(bytes, header + 24 + 14), 0xFFFF);  // the resource number as title
    EXPECT_EQ(Word(bytes, header + 24 + 16), 5);
}

TEST_F(XmlTemplates, TooManyControlsAreRefused)
{
    std::string xml = "<resource><dialog><id>1</id>";
    // 70000 controls cannot be counted in the template's 16-bit item count, whose largest value is
    // 65535.
    for (int i = 0; i < 70000; ++i)
        xml += "<control/>";
    xml += "</dialog></resource>";
    CSKPropExchangeXMLNode root(TRUE, nullptr, L"resource");
    ASSERT_TRUE(root.LoadFromText(xml.c_str()));
    CSKPropExchangeXMLNode* dialog = Section(root, L"dialog[id = \"1\"]");
    std::vector<BYTE> bytes;
    EXPECT_FALSE(SKBuildDialogTemplate(dialog, 1, bytes));
    // A refused dialog leaves the output buffer empty.
    EXPECT_TRUE(bytes.empty());
    dialog->InternalRelease();
}
