// The skin file reader in both forms and the schema: the INI syntax, the
// name tables, the value syntaxes, property keys and the query fallbacks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/skin/core/SKSkinManager.h"
#include "app/skin/image/SKSkinImage.h"
#include "app/skin/schema/SKSkinResourceFile.h"
#include "app/skin/schema/SKSkinSchema.h"
#include "support/SkinSynthetic.h"
#include "testing/temp_folder.h"

namespace {

using skintest::SyntheticSkin;

// Reads until ReadString fails; the cap of 100 lines ends the loop even if a reader kept returning
// lines.
std::vector<std::wstring> ReadAllLines(CSKSkinManagerResourceFile* reader)
{
    std::vector<std::wstring> lines;
    CString line;
    while (reader->ReadString(line) && lines.size() < 100)
        lines.push_back(line.GetString());
    return lines;
}

// Readers are reference-counted like schemas and released through InternalRelease, not delete.
struct ReaderRelease {
    void operator()(CSKSkinManagerResourceFile* reader) const { reader->InternalRelease(); }
};
using ReaderPtr = std::unique_ptr<CSKSkinManagerResourceFile, ReaderRelease>;

// Each reader is bound to the global skin manager.
ReaderPtr NewReader()
{
    return ReaderPtr(new CSKSkinManagerResourceFile(SKGetSkinManager()));
}

struct SchemaRelease {
    void operator()(CSKSkinManagerSchema* schema) const { schema->InternalRelease(); }
};
using SchemaPtr = std::unique_ptr<CSKSkinManagerSchema, SchemaRelease>;

// Writes only the INI text, with no images, and opens it as SYNTH.INI; the result is null when the
// open fails.
SchemaPtr ParseSkin(const TempFolder& folder, const std::string& ini)
{
    SyntheticSkin skin;
    skin.ini = ini;
    const std::wstring path = skin.WriteFolder(folder);
    return SchemaPtr(SKGetSkinManager()->OpenSchema(path.c_str(), L"SYNTH.INI"));
}

TEST(SkinFileReader, FolderFormReadsEightBitLinesAndKeepsTheLastOne)
{
    TempFolder folder;
    SyntheticSkin skin;
    // CRLF and a bare LF both end a line, and the final line without any line end is still
    // delivered.
    skin.ini = "[Globals]\r\nA = 1\nlast";
    const std::wstring path = skin.WriteFolder(folder);
    ReaderPtr reader = NewReader();
    ASSERT_TRUE(reader->OpenFile(path.c_str(), L"SYNTH.INI"));
    // A reader opened on a folder has no module handle.
    EXPECT_EQ(reader->GetModuleHandle(), nullptr);
    EXPECT_EQ(ReadAllLines(reader.get()), (std::vector<std::wstring>{L"[Globals]", L"A = 1", L"last"}));
    EXPECT_FALSE(reader->OpenFile(L"", L"SYNTH.INI")) << "an empty path";
    EXPECT_FALSE(reader->OpenFile(folder.Path(L"missing").c_str(), L"SYNTH.INI"));
}

TEST(SkinFileReader, ModuleFormFindsTextsByResourceNameAndIndex)
{
    TempFolder folder;
    // Raw bytes in UTF-8 become UTF-16LE units; the mark becomes U+FEFF.
    folder.Write("cr.txt", "A\r\nB\rC");
    folder.Write("bom.txt", "\xEF\xBB\xBF[Globals]\r\nX=1\r\n");
    folder.Write("metallic.txt", "metallic\r\n");
    folder.Write("blue.txt", "blue\r\n");
    folder.Write("themes.txt", "; index\r\n[File.Metallic]\r\n[File.Blue]\r\n");
    std::string error;
    // Each script line names a text resource, the file holding its bytes, and the encoding it is
    // stored in.
    const std::wstring module = skintest::CompileContainer(folder,
                                                           "textfile ZIZ_popupwindow_ini cr.txt utf16le\n"
                                                           "textfile BOM_ini bom.txt utf16le\n"
                                                           "textfile Metallic_ini metallic.txt utf16le\n"
                                                           "textfile Blue_ini blue.txt utf16le\n"
                                                           "textfile THEMES_INI themes.txt utf16le\n",
                                                           "skin.hskin", &error);
    ASSERT_FALSE(module.empty()) << error;
    struct Case {
        const wchar_t* ini;
        std::vector<std::wstring> lines;
    };
    // An INI name is looked up as a resource with the dot turned into an underscore, and without
    // regard to case, as bom.ini finding BOM_ini shows. A lone CR also ends a line, and the
    // leading U+FEFF is dropped from the first line.
    const Case cases[] = {
        // The last line has no CR and is delivered all the same.
        {L"ZIZ_popupwindow.ini", {L"A", L"B", L"C"}},
        {L"bom.ini", {L"[Globals]", L"X=1"}},
        {L"", {L"metallic"}},
    };
    for (const Case& c : cases) {
        ReaderPtr reader = NewReader();
        ASSERT_TRUE(reader->OpenFile(module.c_str(), c.ini)) << c.ini;
        EXPECT_NE(reader->GetModuleHandle(), nullptr);
        EXPECT_EQ(ReadAllLines(reader.get()), c.lines) << c.ini;
    }
    ReaderPtr reader = NewReader();
    // An empty INI name opens the resource named by the first [File.X] section of THEMES_INI, here
    // Metallic, as X followed by _ini.
    ASSERT_TRUE(reader->OpenFile(module.c_str(), L""));
    EXPECT_EQ(reader->GetIniName(), CString(L"Metallic_ini"));
    // A name with no matching resource fails to open.
    EXPECT_FALSE(reader->OpenFile(module.c_str(), L"missing.ini"));
}

TEST(SkinFileReader, AFolderWinsAndImagesAreFoundInSubfoldersOrByResourceName)
{
    TempFolder folder;
    SyntheticSkin skin;
    skin.ini = "[Globals]\nImageFile = PARTS\\BUTTON.BMP\n";
    skin.images.push_back(skintest::FlatFrames("PARTS\\BUTTON.BMP", 4, 3, {0x112233}, true));
    std::string error;
    // The module form stores the image under a resource name with the backslash and the dot turned
    // into underscores.
    const std::wstring module = skin.WriteModule(folder, "skin.hskin", "", &error);
    ASSERT_FALSE(module.empty()) << error;
    ReaderPtr moduleReader = NewReader();
    ASSERT_TRUE(moduleReader->OpenFile(module.c_str(), L"SYNTH.INI"));
    std::unique_ptr<CSKSkinImage> fromModule(moduleReader->LoadImage(L"PARTS\\BUTTON.BMP"));
    ASSERT_NE(fromModule, nullptr) << "the resource PARTS_BUTTON_BMP";
    EXPECT_EQ(fromModule->GetWidth(), 4);
    // An image with no matching resource gives null rather than a default.
    EXPECT_EQ(std::unique_ptr<CSKSkinImage>(moduleReader->LoadImage(L"PARTS\\OTHER.BMP")), nullptr);

    // A folder of the module's name holding the INI wins.
    TempFolder other;
    // Given a name, WriteFolder writes the skin into a folder called skin.hskin inside the second
    // temp folder.
    const std::wstring skinFolder = skin.WriteFolder(other, "skin.hskin");
    ReaderPtr folderReader = NewReader();
    ASSERT_TRUE(folderReader->OpenFile(skinFolder.c_str(), L"SYNTH.INI"));
    EXPECT_EQ(folderReader->GetModuleHandle(), nullptr);
    // The folder reader finds the image in the PARTS subfolder, with the 3-pixel height it was
    // written with.
    std::unique_ptr<CSKSkinImage> fromFolder(folderReader->LoadImage(L"PARTS\\BUTTON.BMP"));
    ASSERT_NE(fromFolder, nullptr);
    EXPECT_EQ(fromFolder->GetHeight(), 3);
}

TEST(SkinSchema, NameTablesAndKeys)
{
    // Receives the type of each looked-up name. The cases use 1 for strings, 2 integers, 3
    // booleans, 4 colours, 5 margins, 6 fonts, 7 integer lists, 8 enums and 9 positions.
    int type = 0;
    struct Property {
        const wchar_t* name;
        int id;
        int type;
    };
    // The first and the last name of every run.
    const Property properties[] = {
        {L"String", 201, 1},
        {L"IntList", 211, 7},
        {L"ColorSchemes", 401, 1},
        {L"Charset", 403, 2},
        {L"DisplayName", 601, 1},
        {L"Description", 608, 1},
        {L"CaptionFont", 801, 6},
        {L"IconTitleFont", 806, 6},
        {L"FlatMenus", 1001, 3},
        {L"SizingBorderWidth", 1201, 2},
        {L"MenuBarHeight", 1209, 2},
        {L"MinColorDepth", 1301, 2},
        {L"CssName", 1401, 1},
        {L"XmlName", 1402, 1},
        {L"Scrollbar", 1601, 4},
        {L"MenuBar", 1631, 4},
        {L"FromHue1", 1801, 2},
        {L"ToHue5", 1810, 2},
        {L"FromColor1", 2001, 4},
        {L"ToColor5", 2010, 4},
        {L"Transparent", 2201, 3},
        {L"SourceShrink", 2213, 3},
        {L"ImageCount", 2401, 2},
        {L"TrueSizeStretchMark", 2419, 2},
        {L"MinDpi5", 2424, 2},
        {L"GlyphFont", 2601, 6},
        {L"ImageFile", 3001, 1},
        {L"ImageFile5", 3006, 1},
        {L"GlyphImageFile", 3008, 1},
        {L"Text", 3201, 1},
        {L"Offset", 3401, 9},
        {L"NormalSize", 3409, 9},
        {L"SizingMargins", 3601, 5},
        {L"CaptionMargins", 3603, 5},
        {L"BorderColor", 3801, 4},
        {L"TextShadowColor", 3818, 4},
        {L"AccentColorHint", 3823, 4},
        {L"BgType", 4001, 8},
        {L"TrueSizeScalingType", 4015, 8},
        {L"UserPicture", 5001, 3},
        {L"BlendColor", 5003, 4},
        {L"ImageFile6", 0, 0},
        {L"Colour", 0, 0},
    };
    for (const Property& p : properties) {
        // An unknown name, such as ImageFile6 past the ImageFile run or the spelling Colour,
        // returns 0 and sets the type to 0.
        EXPECT_EQ(CSKSkinManagerSchema::PropertyIdFromName(p.name, &type), p.id) << p.name;
        EXPECT_EQ(type, p.type) << p.name;
    }
    // Class names match without regard to case.
    EXPECT_EQ(CSKSkinManagerSchema::ClassIdFromName(L"menuband"), 30);
    EXPECT_EQ(CSKSkinManagerSchema::PartIdFromName(L"WINDOW", L"SMALLFRAMEBOTTOMSIZINGTEMPLATE"), 37);
    EXPECT_EQ(CSKSkinManagerSchema::PartIdFromName(L"PAGE", L"DOWNHORZ"), 4);
    EXPECT_EQ(CSKSkinManagerSchema::StateIdFromName(L"CHECKBOX", L"MIXEDDISABLED"), 12);
    EXPECT_EQ(CSKSkinManagerSchema::StateIdFromName(L"ARROWBTN", L"RIGHTDISABLED"), 16);
    // Enum values are looked up within the named enum, and a value that belongs to no entry of
    // that enum gives -1.
    EXPECT_EQ(CSKSkinManagerSchema::EnumValueFromName(L"OFFSETTYPE", L"BELOWLASTBUTTON"), 13);
    EXPECT_EQ(CSKSkinManagerSchema::EnumValueFromName(L"BGTYPE", L"STRETCH"), -1);
    // The key is ((state * 64 + part) * 64 + class) * 16384 + id. Here (2 * 64 + 1) * 64 + 7 =
    // 8263, and 8263 * 16384 + 3803 = 135384795. The state thus sits at 2^26, so 4096 states reach
    // 2^38, a multiple of 2^32.
    EXPECT_EQ(CSKSkinManagerSchema::MakePropertyKey(7, 1, 2, 3803), ((2u * 64 + 1) * 64 + 7) * 16384 + 3803);
    // Wrap-around in 32 bits.
    EXPECT_EQ(CSKSkinManagerSchema::MakePropertyKey(0, 0, 4096, 0), 0u);
    // A section name is split into class, part and state, with property 0: WINDOW is class 6,
    // CAPTION is part 1 and ACTIVE is state 1.
    EXPECT_EQ(CSKSkinManagerSchema::SectionKeyFromName(L"WINDOW.CAPTION(ACTIVE)"),
              CSKSkinManagerSchema::MakePropertyKey(6, 1, 1, 0));
}

TEST(SkinSchema, ParsesSectionsValuesAndFallsBack)
{
    TempFolder folder;
    // The INI mixes valid lines with comments, stray whitespace, odd number forms, repeated and
    // unrecognised sections, and malformed lines.
    SchemaPtr schema = ParseSkin(folder, "ImageCount = 9 ; before any section\n"
                                         "[Globals]\n"
                                         "TextColor = 1 2 3\n"
                                         "[Button]\n"
                                         "TextColor = 0 0 255\n"
                                         "[Button.Pushbutton]\n"
                                         "  TextColor = 0 255 0   ; green\n"
                                         "SizingMargins = 1, 2, 3, 4\n"
                                         "Font = Tahoma, 8, Bold\n"
                                         "GlyphFont = Arial,10\n"
                                         "BgType = Stretch\n"
                                         "ImageLayout = vertical\n"
                                         "Offset = 0x10, 010\n"
                                         "BorderColor = 256 257 -1\n"
                                         "Transparent = true\n"
                                         "ImageCount = 12abc\n"
                                         "=5\n"
                                         "no equals sign\n"
                                         "[Button.Pushbutton(Hot)]\n"
                                         "TextColor = 255 0 0\n"
                                         "[Button(Hot)]\n"
                                         "BorderSize = 7\n"
                                         "[Tab.TabItemBothEdge(Hot)]\n"
                                         "BorderSize = 8\n"
                                         "[Toolbar::Button]\n"
                                         "BorderSize = 9\n"
                                         "[Button.Checkbox] ; comment\n"
                                         "BorderSize = 10\n"
                                         "[Edit]\n"
                                         "Width = 5\n"
                                         "[Edit]\n"
                                         "Width = 6\n"
                                         "Height = 3\n"
                                         "Height = ;\n"
                                         "IntList = 1, 2\n"
                                         "[Edit.EditText]\n"
                                         "IntList = 3\n");
    ASSERT_NE(schema, nullptr);
    COLORREF color = 0;
    struct ColorCase {
        int classId, part, state;
        COLORREF color;
    };
    const ColorCase colors[] = {
        {7, 1, 2, RGB(255, 0, 0)},  // [Button.Pushbutton(Hot)]
        {7, 1, 3, RGB(0, 255, 0)},  // state 3 falls back to the part
        {7, 2, 0, RGB(0, 0, 255)},  // another part to the class
        {22, 0, 0, RGB(1, 2, 3)},   // another class to Globals
    };
    // Each query tries the exact state section first, then the part, then the class, then
    // [Globals].
    for (const ColorCase& c : colors) {
        EXPECT_EQ(schema->QueryColor(c.classId, c.part, c.state, 3803, &color), S_OK);
        EXPECT_EQ(color, c.color) << c.classId << "," << c.part << "," << c.state;
    }
    // 256, 257 and -1 each keep their low 8 bits: 0, 1 and 255.
    EXPECT_EQ(schema->QueryColor(7, 1, 0, 3801, &color), S_OK);
    EXPECT_EQ(color, RGB(0, 1, 255)) << "each number cut to 8 bits";
    RECT rect{};
    // The SizingMargins numbers are taken as left, right, top, bottom.
    EXPECT_EQ(schema->QueryRect(7, 1, 0, 3601, &rect), S_OK);
    EXPECT_EQ(rect.left, 1);
    EXPECT_EQ(rect.top, 3);
    EXPECT_EQ(rect.right, 2);
    EXPECT_EQ(rect.bottom, 4);
    LOGFONTW font{};
    // Property 210 is the Font line. 8 points becomes -MulDiv(8, 96, 72) = -11 (10.67 rounded),
    // Bold gives 700, and the face name is stored upper-cased.
    EXPECT_EQ(schema->QueryFont(7, 1, 0, 210, &font), S_OK);
    EXPECT_EQ(font.lfHeight, -11);
    EXPECT_EQ(font.lfWeight, 700);
    EXPECT_STREQ(font.lfFaceName, L"TAHOMA");
    // "Arial,10" without a style word gives normal weight 400, and a height of -13 from 13.33.
    EXPECT_EQ(schema->QueryFont(7, 1, 0, 2601, &font), S_OK);
    EXPECT_EQ(font.lfHeight, -13);
    EXPECT_EQ(font.lfWeight, 400);
    int value = 0;
    // An enum name that does not belong to the property's enum is still stored, as -1, and the
    // query succeeds.
    EXPECT_EQ(schema->QueryEnum(7, 1, 0, 4001, &value), S_OK);
    EXPECT_EQ(value, -1) << "STRETCH is no BGTYPE";
    EXPECT_EQ(schema->QueryEnum(7, 1, 0, 4011, &value), S_OK);
    EXPECT_EQ(value, 0);
    POINT position{};
    // Number prefixes follow C rules: 0x10 is hex 16 and 010 is octal 8.
    EXPECT_EQ(schema->QueryPosition(7, 1, 0, 3401, &position), S_OK);
    EXPECT_EQ(position.x, 16);
    EXPECT_EQ(position.y, 8);
    BOOL flag = FALSE;
    EXPECT_EQ(schema->QueryBool(7, 1, 0, 2201, &flag), S_OK);
    EXPECT_TRUE(flag);
    // Digits are read up to the first non-digit, so "12abc" stores 12.
    EXPECT_EQ(schema->QueryInt(7, 1, 0, 2401, &value), S_OK);
    EXPECT_EQ(value, 12);
    // A stored value of another type gives E_INVALIDARG, while a property found nowhere gives
    // E_FAIL.
    EXPECT_EQ(schema->QueryInt(7, 1, 0, 3803, &value), E_INVALIDARG) << "a colour asked as integer";
    EXPECT_EQ(schema->QueryInt(3, 0, 0, 2401, &value), E_FAIL) << "the line before any section is ignored";
    // Unrecognised sections: their lines are ignored.
    EXPECT_EQ(schema->QueryInt(7, 0, 0, 2403, &value), E_FAIL);
    EXPECT_EQ(schema->QueryInt(15, 4, 2, 2403, &value), E_FAIL);
    EXPECT_EQ(schema->QueryInt(9, 1, 0, 2403, &value), E_FAIL);
    EXPECT_EQ(schema->QueryInt(7, 3, 0, 2403, &value), E_FAIL);
    EXPECT_EQ(schema->GetIgnoredSectionCount(), 4);
    EXPECT_EQ(schema->GetIgnoredLineCount(), 2) << "=5 and the line without an equals sign";
    // A later line replaces, also across repeated sections; an empty INT is 0.
    EXPECT_EQ(schema->QueryInt(22, 0, 0, 2416, &value), S_OK);
    EXPECT_EQ(value, 6);
    EXPECT_EQ(schema->QueryInt(22, 0, 0, 2417, &value), S_OK);
    EXPECT_EQ(value, 0);
    // INTLIST values are never stored.
    EXPECT_EQ(schema->FindProperty(22, 1, 0, 211), nullptr);
    EXPECT_EQ(schema->FindProperty(22, 0, 0, 211), nullptr);
    // The skin has no AlphaLevel line, so premultiplying stays on.
    EXPECT_TRUE(schema->GetPremultiply());
}

TEST(SkinSchema, AlphaLevel255DeclaresPremultipliedImages)
{
    struct Case {
        const char* ini;
        BOOL premultiply;
    };
    // AlphaLevel = 255 under either [Documentation] or [Globals] turns premultiplying off. With a
    // 254 first in [Documentation], a later 255 in [Globals] leaves it on, and a skin with no
    // AlphaLevel also leaves it on.
    const Case cases[] = {
        {"[Documentation]\nAlphaLevel = 255\n", FALSE},
        {"[Globals]\nAlphaLevel = 255\n", FALSE},
        {"[Documentation]\nAlphaLevel = 254\n[Globals]\nAlphaLevel = 255\n", TRUE},
        {"[Documentation]\nAuthor = x\n", TRUE},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        SchemaPtr schema = ParseSkin(folder, c.ini);
        ASSERT_NE(schema, nullptr);
        EXPECT_EQ(schema->GetPremultiply(), c.premultiply) << c.ini;
    }
}

TEST(SkinSchema, PropertiesCompareByType)
{
    // FromText takes the type name, the type number and the value text.
    std::unique_ptr<CSKSkinManagerSchemaProperty> a(CSKSkinManagerSchemaProperty::FromText(L"TEXT", 1, L"abc"));
    std::unique_ptr<CSKSkinManagerSchemaProperty> b(CSKSkinManagerSchemaProperty::FromText(L"TEXT", 1, L"ABC"));
    std::unique_ptr<CSKSkinManagerSchemaProperty> c(CSKSkinManagerSchemaProperty::FromText(L"WIDTH", 2, L"3"));
    // TEXT values compare without regard to case, while properties of different types do not
    // compare equal.
    EXPECT_TRUE(a->IsEqual(b.get()));
    EXPECT_FALSE(a->IsEqual(c.get()));
    // INTLIST text produces no property at all.
    EXPECT_EQ(CSKSkinManagerSchemaProperty::FromText(L"INTLIST", 7, L"1"), nullptr);
    // A face name longer than 31 characters leaves face and size empty.
    std::unique_ptr<CSKSkinManagerSchemaProperty> font(
        CSKSkinManagerSchemaProperty::FromText(L"FONT", 6, L"ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFG, 12, BOLD"));
    EXPECT_STREQ(font->m_font.lfFaceName, L"");
    EXPECT_EQ(font->m_font.lfHeight, 0);
}

}  // namespace
