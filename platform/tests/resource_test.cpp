// Resources: the container rescomp makes from tests/resources/program (the
// program's own) and tests/resources/languages (a data module beside the
// tests), the language rule, the loaders of user, and bounded reads.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "support/temp_folder.h"
#include "tessel/rescontainer.h"
#include "win/dialog.h"
#include "win/error.h"
#include "win/menu.h"
#include "win/module.h"
#include "win/path.h"
#include "win/resource.h"
#include "win/sysmetrics.h"
#include "win/wtext.h"

using namespace tessel::platform;

namespace {

// Reads a T through memcpy, so an offset that is not a multiple of sizeof(T) is read without an
// aligned load. The caller keeps offset + sizeof(T) inside the data.
template <class T> T At(const BYTE* data, size_t offset)
{
    T value;
    std::memcpy(&value, data + offset, sizeof(T));
    return value;
}

// A resource's locked bytes and their size. The default, null with size 0, stands for a resource
// that was not found.
struct Bytes {
    const BYTE* data = nullptr;
    DWORD size = 0;
};

// Turns a handle from FindResourceW into its bytes. A null handle gives the empty Bytes without
// calling LoadResource or SizeofResource, so a miss can be passed straight on.
Bytes Locked(HMODULE module, HRSRC resource)
{
    if (!resource)
        return {};
    return Bytes{static_cast<const BYTE*>(LockResource(LoadResource(module, resource))),
                 SizeofResource(module, resource)};
}

// The units of a text in a template from offset, and the offset after its terminator.
std::u16string TextAt(const BYTE* data, size_t* offset)
{
    std::u16string text;
    for (WORD c; (c = At<WORD>(data, *offset)) != 0; *offset += 2)
        text += static_cast<char16_t>(c);
    *offset += 2;
    return text;
}

// Skips a text or a 0xFFFF-number field.
void SkipField(const BYTE* data, size_t* offset)
{
    // A field starting with 0xFFFF holds that marker and a 16-bit ordinal, four bytes in all.
    // Anything else is a zero-ended text, skipped through TextAt, so an empty text costs two
    // bytes.
    if (At<WORD>(data, *offset) == 0xFFFF)
        *offset += 4;
    else
        TextAt(data, offset);
}

// The entry of a string block, read through 16-bit units.
std::u16string BlockEntry(Bytes block, int index)
{
    // A block has no index: entry i is found by walking the entries before it. Each entry costs 2
    // + 2 × length bytes, so entries of 16 and 13 units put entry 2 at 34 + 28 = 62.
    size_t at = 0;
    for (int i = 0; i < index; ++i)
        at += 2 + 2 * size_t{At<WORD>(block.data, at)};
    std::u16string text;
    // n is read once from the length unit. The text is the n units after it, since entries carry
    // no terminator.
    for (WORD i = 0, n = At<WORD>(block.data, at); i < n; ++i)
        text += static_cast<char16_t>(At<WORD>(block.data, at + 2 + 2 * size_t{i}));
    return text;
}

std::wstring Loaded(HINSTANCE module, UINT id)
{
    WCHAR buffer[256];
    // LoadStringW copies at most 255 units and a terminator. It returns the count copied, which is
    // 0 for a missing or empty string, so the wstring holds exactly the loaded text.
    int n = LoadStringW(module, id, buffer, 256);
    return std::wstring(buffer, static_cast<size_t>(n));
}

// The colour of a pixel of a bitmap (0x00RRGGBB).
uint32_t PixelOf(HBITMAP bitmap, int x, int y)
{
    BITMAP bm{};
    GetObjectW(bitmap, sizeof(bm), &bm);
    BITMAPINFO info{};
    // A negative height asks for top-down rows, so row y of the picture is row y of the buffer. 32
    // bits with BI_RGB gives one uint32 per pixel with no row padding.
    info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), bm.bmWidth, -bm.bmHeight, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    std::vector<uint32_t> pixels(static_cast<size_t>(bm.bmWidth) * bm.bmHeight);
    GetDIBits(nullptr, bitmap, 0, static_cast<UINT>(bm.bmHeight), pixels.data(), &info, DIB_RGB_COLORS);
    // Each uint32 holds blue in its low byte, then green and red. The mask drops the top byte to
    // leave 0x00RRGGBB.
    return pixels[static_cast<size_t>(y) * bm.bmWidth + x] & 0xFFFFFF;
}

uint32_t Rgb(COLORREF c)
{
    // COLORREF keeps red in the low byte and blue in bits 16 to 23. The outer bytes are swapped to
    // match PixelOf, so 0x00E0D0C0 becomes 0x00C0D0E0.
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

// The exit code of a rescomp run, or -1 when it did not exit normally, together with everything it
// printed on standard output and error.
struct RescompRun {
    int status;
    std::string output;
};

RescompRun Rescomp(const std::string& manifest, const std::string& container)
{
    // A run that does not end is killed: its status is then not 1.
    std::string command =
        "timeout -s KILL 5 " + std::string(TESSEL_RESCOMP) + " '" + manifest + "' '" + container + "' 2>&1";
    // popen runs the command through the shell. The 2>&1 sends error messages into the same pipe
    // as the output, so tests can search one string.
    FILE* pipe = popen(command.c_str(), "r");
    RescompRun run{-1, {}};
    if (!pipe)
        return run;
    char buffer[512];
    // Reads until fread returns 0, so output holds everything printed before the process ended.
    while (size_t n = fread(buffer, 1, sizeof(buffer), pipe))
        run.output.append(buffer, n);
    int status = pclose(pipe);
    // pclose gives the shell's wait status. WIFEXITED is false when the process died on a signal,
    // and status is then -1 rather than a code.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

bool FileExists(const std::string& path)
{
    // True when the path opens for reading, so a container that was never written counts as
    // absent.
    return std::ifstream(path).good();
}

}  // namespace

// Walks dialog template 235 field by field. It checks the fixed header offsets, then the menu,
// class, title and font, then 14 items each on a 4-byte boundary, and requires the last item to
// end exactly at the resource's size.
TEST(Resources, Template235HasTheExtendedLayout)
{
    Bytes t = Locked(nullptr, FindResourceW(nullptr, MAKEINTRESOURCEW(235), RT_DIALOG));
    ASSERT_TRUE(t.data);
    // Item alignment below is counted from the template's start. That only yields DWORD-aligned
    // items in memory when the template itself starts on a 4-byte boundary.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(t.data) % 4, 0u);
    EXPECT_EQ(At<DWORD>(t.data, 0), 0xFFFF0001u) << "version 1, signature 0xFFFF";
    EXPECT_EQ(At<DWORD>(t.data, 12), 0x80C800C0u) << "style";
    EXPECT_EQ(At<WORD>(t.data, 16), 14) << "items";
    // Width sits at 22 and height at 24. They follow the item count at 16 and x and y at 18 and
    // 20.
    EXPECT_EQ(At<short>(t.data, 22), 290);
    EXPECT_EQ(At<short>(t.data, 24), 207);
    size_t at = 26;
    SkipField(t.data, &at);  // menu
    SkipField(t.data, &at);  // class
    EXPECT_EQ(TextAt(t.data, &at), u"Halvern network printer authentication ");
    EXPECT_EQ(At<WORD>(t.data, at), 8) << "points";
    // Skips the weight word and the italic and charset bytes after the point size, landing on the
    // typeface.
    at += 6;
    EXPECT_EQ(TextAt(t.data, &at), u"Segoe UI");

    // One expected item as the extended item layout stores it. cls is the ordinal after 0xFFFF in
    // the class field: 0x80 Button, 0x81 Edit, 0x82 Static.
    struct Item {
        DWORD id;
        short x, y, cx, cy;
        WORD cls;  // the predefined class number
        std::u16string title;
    } items[] = {
        {1089, 10, 70, 270, 60, 0x80, u""},
        {1091, 15, 80, 90, 15, 0x82, u"ID"},
        {1094, 110, 80, 165, 15, 0x81, u""},
        {1092, 15, 105, 90, 15, 0x82, u"Password"},
        {1093, 110, 105, 165, 15, 0x81, u""},
        {1090, 10, 160, 270, 18, 0x82, u"Static"},
        {1087, 120, 189, 75, 15, 0x80, u"OK"},
        {1088, 205, 189, 75, 15, 0x80, u"Cancel"},
        {1102, 10, 10, 270, 28, 0x82, u"Static"},
        {1132, 10, 45, 130, 10, 0x82, u"Model Name"},
        {1133, 150, 45, 130, 10, 0x82, u": Model"},
        {1134, 10, 60, 130, 10, 0x82, u"IP Address(Port)"},
        {1135, 150, 60, 130, 10, 0x82, u": 192.0.2.1"},
        {1136, 10, 135, 270, 18, 0x82, u"Static"},
    };
    for (const Item& item : items) {
        // Rounds up to a multiple of 4, since each item starts DWORD-aligned: 94 becomes 96, and
        // 96 stays 96.
        at = (at + 3) & ~size_t{3};
        SCOPED_TRACE(item.id);
        // The 24 fixed bytes of an item must lie inside the resource before any of them is read.
        ASSERT_LE(at + 24, t.size);
        // Offsets within an item: help id at 0, extended style at 4, style at 8, then x, y, cx and
        // cy at 12 to 18, and the 32-bit id at 20.
        EXPECT_EQ(At<short>(t.data, at + 12), item.x);
        EXPECT_EQ(At<short>(t.data, at + 14), item.y);
        EXPECT_EQ(At<short>(t.data, at + 16), item.cx);
        EXPECT_EQ(At<short>(t.data, at + 18), item.cy);
        EXPECT_EQ(At<DWORD>(t.data, at + 20), item.id);
        EXPECT_EQ(At<DWORD>(t.data, at + 8) & 0x50000000u, 0x50000000u) << "WS_CHILD | WS_VISIBLE";
        at += 24;
        EXPECT_EQ(At<WORD>(t.data, at), 0xFFFF);
        EXPECT_EQ(At<WORD>(t.data, at + 2), item.cls);
        at += 4;
        EXPECT_EQ(TextAt(t.data, &at), item.title);
        // The last word of an item counts its creation data. Zero means the next item follows,
        // after alignment.
        EXPECT_EQ(At<WORD>(t.data, at), 0) << "no creation data";
        at += 2;
    }
    // No bytes trail the last item.
    EXPECT_EQ(at, t.size);
}

TEST(Resources, StringBlocksHoldSixteenCountedStrings)
{
    // A string's block is id / 16 + 1, so ids 9200 to 9215 share block 576. Within it, 9200 is
    // entry 0 and 9215 is entry 15.
    Bytes block = Locked(nullptr, FindResourceW(nullptr, MAKEINTRESOURCEW(9200 / 16 + 1), RT_STRING));
    ASSERT_TRUE(block.data);
    size_t units = 0;
    for (int i = 0; i < 16; ++i)
        units += 1 + BlockEntry(block, i).size();
    // Each entry costs one length unit plus its text. A block of exactly 16 entries with nothing
    // after them has this byte size.
    EXPECT_EQ(block.size, 2 * units);
    EXPECT_EQ(BlockEntry(block, 0), u"Network Settings");
    EXPECT_EQ(BlockEntry(block, 1), u"SNMP settings");
    EXPECT_EQ(BlockEntry(block, 12), u"Discovery Settings");
    EXPECT_EQ(BlockEntry(block, 15), u"Last of its block");
    EXPECT_EQ(BlockEntry(block, 2), u"");

    EXPECT_EQ(Loaded(nullptr, 9201), L"SNMP settings");
    EXPECT_EQ(Loaded(nullptr, 9215), L"Last of its block") << "the last entry of its block";
    WCHAR small[5];
    // A 5-unit buffer takes 4 units and the terminator, and the return value counts only the 4
    // copied.
    EXPECT_EQ(LoadStringW(nullptr, 9200, small, 5), 4);
    EXPECT_STREQ(small, L"Netw");
    const WCHAR* kept = nullptr;
    // With a buffer size of 0, LoadStringW writes a pointer to the text inside the resource
    // instead of copying it, and returns the full length. That text has no terminator, so it is
    // read by its length.
    EXPECT_EQ(LoadStringW(nullptr, 9212, reinterpret_cast<LPWSTR>(&kept), 0), 18);
    EXPECT_EQ(std::wstring(kept, 18), L"Discovery Settings");
    // Entry 2 has length 0, so 9202 gives 0 exactly as id 9300 does, whose block 582 is absent.
    EXPECT_EQ(LoadStringW(nullptr, 9202, small, 5), 0) << "an empty entry";
    EXPECT_EQ(LoadStringW(nullptr, 9300, small, 5), 0) << "a missing block";
}

TEST(Resources, NamesAndTypesAsTextMatchWithoutCase)
{
    // "Png" and "idb_png_welcome_image" find their resource whatever the case of their letters.
    Bytes png = Locked(nullptr, FindResourceW(nullptr, L"idb_png_welcome_image", L"Png"));
    ASSERT_TRUE(png.data);
    EXPECT_EQ(std::memcmp(png.data, "\x89PNG", 4), 0);
    // A text of "#" followed by digits is taken as the number it spells, here 246.
    EXPECT_TRUE(FindResourceW(nullptr, L"#246", RT_GROUP_ICON)) << "a number written as #246";

    Bytes ini = Locked(nullptr, FindResourceW(nullptr, L"THEMES_INI", L"TEXTFILE"));
    ASSERT_TRUE(ini.data);
    const char16_t expected[] = u"[File.Blue]\nName=Bl\u00e4u\n";
    // The expected size leaves out the two bytes of the literal's terminator, so the resource
    // holds exactly the text's units.
    ASSERT_EQ(ini.size, sizeof(expected) - 2) << "UTF-16LE units without a terminator";
    for (size_t i = 0; i + 1 < std::size(expected); ++i)
        EXPECT_EQ(At<WORD>(ini.data, 2 * i), expected[i]);
    Bytes raw = Locked(nullptr, FindResourceW(nullptr, L"RAW_INI", L"TEXTFILE"));
    // RAW_INI keeps its bytes as they are, so the non-ASCII letter stays as its two UTF-8 bytes.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(raw.data), raw.size), "[File.Blue]\nName=Bl\xc3\xa4u\n");

    struct Miss {
        LPCWSTR type;
        LPCWSTR name;
        DWORD error;
    } misses[] = {
        {RT_DIALOG, MAKEINTRESOURCEW(236), ERROR_RESOURCE_NAME_NOT_FOUND},
        {RT_HTML, MAKEINTRESOURCEW(235), ERROR_RESOURCE_TYPE_NOT_FOUND},
        {L"PNG", L"IDB_PNG_NONE", ERROR_RESOURCE_NAME_NOT_FOUND},
    };
    // A missing name inside an existing type and a missing type give different errors. "PNG"
    // exists as a type, so its miss is a name miss.
    for (const Miss& miss : misses) {
        // Reset first, so each check sees only what this FindResourceW set.
        SetLastError(0);
        EXPECT_FALSE(FindResourceW(nullptr, miss.name, miss.type));
        EXPECT_EQ(GetLastError(), miss.error);
    }
}

TEST(Resources, OnlyAFoundHandleNamesAResource)
{
    HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(235), RT_DIALOG);
    ASSERT_TRUE(found);
    EXPECT_TRUE(SizeofResource(nullptr, found));
    int local = 0;
    // None of these values was returned by FindResourceW: one lies 8 bytes inside a real handle,
    // one is a stack address, and one is null. Under both a null module and the program's own
    // handle, each is refused with ERROR_INVALID_HANDLE, and LoadResource gives nothing.
    for (HRSRC bad : {reinterpret_cast<HRSRC>(reinterpret_cast<BYTE*>(found) + 8), reinterpret_cast<HRSRC>(&local),
                      static_cast<HRSRC>(nullptr)}) {
        for (HMODULE module : {static_cast<HMODULE>(nullptr), GetModuleHandleW(nullptr)}) {
            SetLastError(0);
            EXPECT_EQ(SizeofResource(module, bad), 0u);
            EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
            EXPECT_FALSE(LoadResource(module, bad));
        }
    }
}

TEST(Resources, EnumerationListsTypesNamesAndLanguages)
{
    std::vector<std::wstring> types;
    auto name = [](LPCWSTR n) {
        return IS_INTRESOURCE(n) ? L"#" + std::to_wstring(reinterpret_cast<ULONG_PTR>(n)) : std::wstring(n);
    };
    // The enumeration callbacks are plain function pointers, so the lambdas handed to them capture
    // nothing. sink and show are static so those callbacks can still reach the list and the
    // formatter.
    static std::vector<std::wstring>* sink;
    static std::wstring (*show)(LPCWSTR);
    sink = &types;
    // Unary plus turns the captureless lambda into a function pointer.
    show = +name;
    ASSERT_TRUE(EnumResourceTypesW(
        nullptr, [](HMODULE, LPWSTR type, LONG_PTR) { return sink->push_back(show(type)), TRUE; }, 0));
    // Named types come first, in capitals even though one was searched as "Png". Numeric types
    // follow in rising order: 1 cursor, 2 bitmap, 3 icon, 4 menu, 5 dialog, 6 string, 12 cursor
    // group and 14 icon group.
    EXPECT_EQ(types, (std::vector<std::wstring>{L"PNG", L"TEXTFILE", L"#1", L"#2", L"#3", L"#4", L"#5", L"#6", L"#12",
                                                L"#14"}));
    std::vector<std::wstring> texts;
    sink = &texts;
    ASSERT_TRUE(EnumResourceNamesW(
        nullptr, L"TEXTFILE", [](HMODULE, LPCWSTR, LPWSTR n, LONG_PTR) { return sink->push_back(show(n)), TRUE; }, 0));
    EXPECT_EQ(texts, (std::vector<std::wstring>{L"RAW_INI", L"THEMES_INI"}));
    std::vector<std::wstring> stopped;
    sink = &stopped;
    // The bitmap type holds 160 and 161. A callback returning FALSE on the first name makes the
    // whole enumeration return FALSE after seeing only #160.
    EXPECT_FALSE(EnumResourceNamesW(
        nullptr, RT_BITMAP, [](HMODULE, LPCWSTR, LPWSTR n, LONG_PTR) { return sink->push_back(show(n)), FALSE; }, 0));
    EXPECT_EQ(stopped, (std::vector<std::wstring>{L"#160"})) << "the callback's FALSE stops the walk";
}

// Each test gets the languages container opened as a data module in SetUp. TearDown frees it
// unless the test already freed it and set module to null.
class DataModule : public ::testing::Test {
protected:
    void SetUp() override
    {
        module = LoadLibraryExW(L"TesselTestLanguages.tres", nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_TRUE(module) << GetLastError();
    }
    void TearDown() override
    {
        if (module)
            FreeLibrary(module);
    }
    // The text of a string in the block found for the language; empty on a miss.
    std::u16string TextIn(WORD language, UINT id = 9006)
    {
        // The block is looked up for exactly one language, and the entry is id % 16 of it. For
        // 9006 that is block 563, entry 14.
        return BlockEntry(Locked(module, FindResourceExW(module, RT_STRING, MAKEINTRESOURCEW(id / 16 + 1), language)),
                          static_cast<int>(id % 16));
    }
    HMODULE module = nullptr;
};

TEST_F(DataModule, LanguagesAsTheTableSays)
{
    // Block 563 is stored under 1 and 1033. A search matches the language exactly or else its
    // primary language alone, the low 10 bits. So 1025 (0x401) and 3073 (0xC01) both reach 1,
    // while 2057 (0x809) reduces to 9, which has no table, and 1031 reduces to 7.
    struct Case {
        WORD language;
        const char16_t* text;  // null: a miss
    } cases[] = {
        {1033, u"Add"},
        {1, u"table 1, string 9006"},
        {1025, u"table 1, string 9006"},  // Arabic reaches the table stored under its primary language
        {3073, u"table 1, string 9006"},
        {1031, nullptr},
        {9, nullptr},  // the primary language alone does not reach 1033
        {2057, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        SetLastError(0);
        HRSRC found = FindResourceExW(module, RT_STRING, MAKEINTRESOURCEW(9006 / 16 + 1), c.language);
        if (!c.text) {
            EXPECT_FALSE(found);
            EXPECT_EQ(GetLastError(), ERROR_RESOURCE_LANG_NOT_FOUND);
            // After a language miss, asking again for 1033 still finds the English table.
            EXPECT_EQ(TextIn(1033), u"Add") << "the caller's retry in English";
        } else {
            EXPECT_EQ(TextIn(c.language), c.text);
        }
    }
    // Block 567, which holds 9061, is stored only under 1033. Arabic therefore neither matches it
    // nor falls back to it.
    EXPECT_FALSE(FindResourceExW(module, RT_STRING, MAKEINTRESOURCEW(9061 / 16 + 1), 1025)) << "only in English";
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_LANG_NOT_FOUND);
}

TEST_F(DataModule, FindResourceTakesNeutralUserEnglishThenAny)
{
    // Without a language, 9120, which exists both as neutral and under 1033, yields the neutral
    // text. 9006 yields the 1033 table before the one under 1, and 9100 is found under 1 alone.
    EXPECT_EQ(Loaded(module, 9120), L"neutral 9120") << "neutral first";
    EXPECT_EQ(TextIn(1033, 9120), u"English 9120");
    EXPECT_EQ(Loaded(module, 9006), L"Add") << "1033 before the table under 1";
    EXPECT_EQ(Loaded(module, 9100), L"only under 1") << "any language last";
    EXPECT_EQ(Loaded(module, 9061), L"Authentication failed.");

    std::vector<WORD> languages;
    static std::vector<WORD>* sink;
    sink = &languages;
    ASSERT_TRUE(EnumResourceLanguagesW(
        module, RT_STRING, MAKEINTRESOURCEW(9006 / 16 + 1),
        [](HMODULE, LPCWSTR, LPCWSTR, WORD l, LONG_PTR) {
            sink->push_back(l);
            return TRUE;
        },
        0));
    // The languages of one name are listed in rising order.
    EXPECT_EQ(languages, (std::vector<WORD>{1, 1033}));
}

TEST_F(DataModule, HasResourcesAndNoProcedures)
{
    SetLastError(0);
    // A data module exposes no procedures, so even a well-known export name fails with
    // ERROR_PROC_NOT_FOUND.
    EXPECT_FALSE(GetProcAddress(module, "LoadStringW"));
    EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
    // Loading the same file again returns the same handle with one more reference, which the
    // FreeLibrary below drops.
    HMODULE again = LoadLibraryW(L"TesselTestLanguages.tres");
    EXPECT_EQ(again, module) << "the same file counts one more reference";
    EXPECT_TRUE(FreeLibrary(again));
    EXPECT_EQ(Loaded(module, 9006), L"Add");
    EXPECT_TRUE(FreeLibrary(module));
    SetLastError(0);
    // Once the last reference is gone, the handle finds nothing and reports
    // ERROR_RESOURCE_DATA_NOT_FOUND.
    EXPECT_FALSE(FindResourceW(module, MAKEINTRESOURCEW(9006 / 16 + 1), RT_STRING)) << "gone with its last reference";
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_DATA_NOT_FOUND);
    // Set to null so TearDown does not free the module a second time.
    module = nullptr;
}

TEST(Resources, DamagedContainersAreRefused)
{
    TempFolder folder;
    std::ifstream in(NativePathUtf8(ProgramFolder() + L"TesselTestLanguages.tres"), std::ios::binary);
    std::string good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(good.size(), sizeof(ContainerHeader));
    // Copies the good container and overwrites 4 bytes at offset, so each case differs from a
    // loadable file in one field only.
    auto patched = [&](size_t offset, uint32_t value) {
        std::string bytes = good;
        std::memcpy(bytes.data() + offset, &value, sizeof(value));
        return bytes;
    };
    const size_t firstEntry = sizeof(ContainerHeader);
    // Each case breaks one rule: an entry count running past the file, a size of 1 MiB, the odd
    // offset 33, a type marked with kNamedKey whose index 4000 lies past the names, and a file 8
    // bytes short. All must be refused at load with ERROR_BAD_FORMAT.
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"entries beyond the end", patched(8, 1000)},
        {"data beyond the end", patched(firstEntry + offsetof(ContainerEntry, size), 1u << 20)},
        {"misaligned data", patched(firstEntry + offsetof(ContainerEntry, offset), 33)},
        {"a name beyond the names", patched(firstEntry + offsetof(ContainerEntry, type), kNamedKey | 4000)},
        {"a cut file", good.substr(0, good.size() - 8)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        folder.Write("damaged.tres", c.bytes);
        SetLastError(0);
        HMODULE module = LoadLibraryExW(folder.Path(L"damaged.tres").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        EXPECT_FALSE(module);
        EXPECT_EQ(GetLastError(), ERROR_BAD_FORMAT);
        // Frees a module only if a case was wrongly accepted, so later cases start clean.
        if (module)
            FreeLibrary(module);
    }
}

TEST(Resources, BitmapsLoadAsDibsWithTheirColours)
{
    // Bitmap 160 is 4 by 2 pixels. With LR_LOADMAP3DCOLORS, the greys 192, 128 and 223 become the
    // system's face, shadow and light colours and white is left alone. Without the flag, grey 192
    // stays as stored.
    struct Case {
        const char* what;
        UINT flags;
        int x, y;
        uint32_t expected;  // 0x00RRGGBB
    } cases[] = {
        {"red", LR_CREATEDIBSECTION, 0, 0, 0xFF0000},
        {"blue", LR_CREATEDIBSECTION, 2, 0, 0x0000FF},
        {"grey 192 kept", LR_CREATEDIBSECTION, 3, 0, 0xC0C0C0},
        {"grey 192 as the face", LR_CREATEDIBSECTION | LR_LOADMAP3DCOLORS, 3, 0, Rgb(GetSysColor(COLOR_3DFACE))},
        {"grey 128 as the shadow", LR_LOADMAP3DCOLORS, 2, 1, Rgb(GetSysColor(COLOR_3DSHADOW))},
        {"grey 223 as the light", LR_LOADMAP3DCOLORS, 3, 1, Rgb(GetSysColor(COLOR_3DLIGHT))},
        {"white kept", LR_LOADMAP3DCOLORS, 0, 1, 0xFFFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto bitmap = static_cast<HBITMAP>(
            LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(160), IMAGE_BITMAP, 0, 0, c.flags));
        ASSERT_TRUE(bitmap);
        DIBSECTION section{};
        int got = GetObjectW(bitmap, sizeof(section), &section);
        EXPECT_EQ(section.dsBm.bmWidth, 4);
        EXPECT_EQ(section.dsBm.bmHeight, 2);
        // Only a DIB section fills the whole DIBSECTION. GetObjectW returns the bytes it wrote, so
        // the count shows which kind of bitmap was made.
        if (c.flags & LR_CREATEDIBSECTION) {
            EXPECT_EQ(got, static_cast<int>(sizeof(DIBSECTION)));
            EXPECT_EQ(section.dsBm.bmBitsPixel, 24) << "an opaque picture is stored in 24 bits";
        }
        EXPECT_EQ(PixelOf(bitmap, c.x, c.y), c.expected);
        DeleteObject(bitmap);
    }
    auto alpha = static_cast<HBITMAP>(
        LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(161), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    BITMAP bm{};
    GetObjectW(alpha, sizeof(bm), &bm);
    EXPECT_EQ(bm.bmBitsPixel, 32) << "a translucent picture keeps its alpha";
    DeleteObject(alpha);
    // Asked for 8 by 4, the 4 by 2 picture is scaled by 2 each way. Pixel (1,1) comes from (0,0),
    // red, and (7,3) comes from (3,1), grey 223 (0xDF), left unmapped since the flag is not given.
    auto stretched = static_cast<HBITMAP>(
        LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(160), IMAGE_BITMAP, 8, 4, LR_CREATEDIBSECTION));
    GetObjectW(stretched, sizeof(bm), &bm);
    EXPECT_EQ(bm.bmWidth, 8) << "the size asked for";
    EXPECT_EQ(PixelOf(stretched, 1, 1), 0xFF0000u);
    EXPECT_EQ(PixelOf(stretched, 7, 3), 0xDFDFDFu);
    DeleteObject(stretched);
    HBITMAP plain = LoadBitmapW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(160));
    ASSERT_TRUE(plain);
    EXPECT_EQ(PixelOf(plain, 1, 0), 0x00FF00u);
    DeleteObject(plain);
}

TEST(Resources, IconsAndCursorsFromTheirGroups)
{
    HMODULE program = GetModuleHandleW(nullptr);
    struct Case {
        int size;
        uint32_t centre;
    } cases[] = {{16, 0x0000FF}, {32, 0xFF0000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        auto icon = static_cast<HICON>(LoadImageW(program, MAKEINTRESOURCEW(246), IMAGE_ICON, c.size, c.size, 0));
        ASSERT_TRUE(icon);
        ICONINFO info{};
        ASSERT_TRUE(GetIconInfo(icon, &info));
        BITMAP bm{};
        GetObjectW(info.hbmColor, sizeof(bm), &bm);
        EXPECT_EQ(bm.bmWidth, c.size);
        EXPECT_EQ(PixelOf(info.hbmColor, c.size / 2, c.size / 2), c.centre) << "the image of that size";
        // GetIconInfo hands out bitmaps that the caller deletes.
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
        EXPECT_TRUE(DestroyIcon(icon));
    }
    HICON shared = LoadIconW(program, MAKEINTRESOURCEW(246));
    ASSERT_TRUE(shared);
    // LoadIconW shares its icons: a second load returns the same handle. DestroyIcon on that
    // shared icon leaves it in place for the next load.
    EXPECT_EQ(LoadIconW(program, MAKEINTRESOURCEW(246)), shared) << "loaded once";
    EXPECT_TRUE(DestroyIcon(shared));
    EXPECT_EQ(LoadIconW(program, MAKEINTRESOURCEW(246)), shared) << "a shared icon stays";

    HCURSOR cursor = LoadCursorW(program, MAKEINTRESOURCEW(300));
    ASSERT_TRUE(cursor);
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(cursor, &info));
    // A cursor reports fIcon as false and gives the hot spot stored with its image.
    EXPECT_FALSE(info.fIcon);
    EXPECT_EQ(info.xHotspot, 3u);
    EXPECT_EQ(info.yHotspot, 4u);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);

    HICON stop = LoadIconW(nullptr, IDI_HAND);
    ASSERT_TRUE(stop);
    // IDI_ERROR names the same system icon as IDI_HAND, and LR_SHARED returns that same shared
    // handle. The number 1 names no system icon.
    EXPECT_EQ(LoadImageW(nullptr, IDI_ERROR, IMAGE_ICON, 0, 0, LR_SHARED), stop);
    EXPECT_FALSE(LoadIconW(nullptr, MAKEINTRESOURCEW(1)));
}

namespace {

// Writes in host byte order at a position the string already holds, without growing it.
void Put16(std::string& s, size_t at, uint16_t v)
{
    std::memcpy(s.data() + at, &v, 2);
}

void Put32(std::string& s, size_t at, uint32_t v)
{
    std::memcpy(s.data() + at, &v, 4);
}

// A 2 x 2 24-bit .bmp file: blue, green / red, white (top row first).
std::string BmpFile()
{
    // A 14-byte file header, a 40-byte info header and 16 bytes of pixels. Each 2-pixel row of
    // 3-byte pixels takes 6 bytes, padded to 8.
    std::string file(14 + 40 + 16, '\0');
    file[0] = 'B';
    file[1] = 'M';
    Put32(file, 2, static_cast<uint32_t>(file.size()));
    // Pixels start at 54. Then come header size 40, width 2, height 2, one plane and 24 bits. A
    // positive height stores the bottom row first.
    Put32(file, 10, 54);
    Put32(file, 14, 40);
    Put32(file, 18, 2);
    Put32(file, 22, 2);
    Put16(file, 26, 1);
    Put16(file, 28, 24);
    const unsigned char rows[16] = {0,   0, 255, 255, 255, 255, 0, 0,   // bottom: red, white
                                    255, 0, 0,   0,   255, 0,   0, 0};  // top: blue, green
    std::memcpy(file.data() + 54, rows, 16);
    return file;
}

// An .ico (or .cur with its hot spot) file of one 2 x 2 32-bit image.
std::string IconFile(bool cursor)
{
    // The image is a 40-byte header, 16 bytes of colour (four 4-byte pixels) and an 8-byte mask of
    // two rows padded to 4 bytes. Its height of 4 counts both the colour half and the mask half, 2
    // rows each.
    std::string image(40 + 16 + 8, '\0');
    Put32(image, 0, 40);
    Put32(image, 4, 2);
    Put32(image, 8, 4);
    Put16(image, 12, 1);
    Put16(image, 14, 32);
    for (int i = 0; i < 4; ++i)
        Put32(image, 40 + 4 * static_cast<size_t>(i), 0xFF00FF00u);
    // A 6-byte directory head (reserved, type 1 for an icon or 2 for a cursor, count 1) and one
    // 16-byte entry. The entry holds width and height at 6 and 7, the words at 10 and 12 (the hot
    // spot for a cursor), the image size at 14 and its offset at 18, just past the directory.
    std::string file(6 + 16, '\0');
    Put16(file, 2, cursor ? 2 : 1);
    Put16(file, 4, 1);
    file[6] = 2;
    file[7] = 2;
    Put16(file, 10, cursor ? 1 : 1);
    Put16(file, 12, cursor ? 1 : 32);
    Put32(file, 14, static_cast<uint32_t>(image.size()));
    Put32(file, 18, static_cast<uint32_t>(file.size()));
    return file + image;
}

}  // namespace

TEST(Resources, FilesLoadAndShortDataIsRefused)
{
    TempFolder folder;
    std::string bmp = BmpFile();
    std::string ico = IconFile(false);
    std::string cur = IconFile(true);
    // Each bad copy breaks one bound. tall.bmp claims a row that is not there, and cut.bmp stops
    // at 60 of 70 bytes. far.ico and long.ico point or reach past the file, tall.ico's image
    // header outgrows its image, header.ico holds 12 of the 22 directory bytes, and icon.cur is an
    // icon file loaded as a cursor.
    std::string tallBmp = bmp;
    Put32(tallBmp, 22, 3);  // three rows claimed, two present
    std::string farIcon = ico;
    Put32(farIcon, 18, 1000);  // the image beyond the file
    std::string longIcon = ico;
    Put32(longIcon, 14, 1000);  // more bytes than the file has
    std::string tallIcon = ico;
    Put32(tallIcon, 22 + 8, 40);  // the image's header claims 20 rows
    struct Case {
        const char* name;
        std::string bytes;
        UINT type;
        bool loads;
    } cases[] = {
        {"a.bmp", bmp, IMAGE_BITMAP, true},
        {"b.ico", ico, IMAGE_ICON, true},
        {"c.cur", cur, IMAGE_CURSOR, true},
        {"tall.bmp", tallBmp, IMAGE_BITMAP, false},
        {"cut.bmp", bmp.substr(0, 60), IMAGE_BITMAP, false},
        {"far.ico", farIcon, IMAGE_ICON, false},
        {"long.ico", longIcon, IMAGE_ICON, false},
        {"tall.ico", tallIcon, IMAGE_ICON, false},
        {"header.ico", ico.substr(0, 12), IMAGE_ICON, false},
        {"icon.cur", ico, IMAGE_CURSOR, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        folder.Write(c.name, c.bytes);
        SetLastError(0);
        HANDLE image = LoadImageW(nullptr, folder.Path(Utf8ToWide(c.name)).c_str(), c.type, 0, 0,
                                  LR_LOADFROMFILE | LR_CREATEDIBSECTION);
        EXPECT_EQ(image != nullptr, c.loads);
        if (!c.loads) {
            EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA);
        }
        if (image && c.type == IMAGE_BITMAP) {
            // PixelOf reads top-down, so (0,0) is the blue of the top row, and (0,1) is the red of
            // the bottom row, which is stored first.
            EXPECT_EQ(PixelOf(static_cast<HBITMAP>(image), 0, 0), 0x0000FFu);
            EXPECT_EQ(PixelOf(static_cast<HBITMAP>(image), 0, 1), 0xFF0000u);
            DeleteObject(image);
        } else if (image) {
            DestroyIcon(static_cast<HICON>(image));
        }
    }
}

TEST(Resources, ShortResourceDataIsRefused)
{
    // The program's container with bitmap 160's header claiming more rows,
    // opened as a data module.
    HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(160), RT_BITMAP);
    Bytes dib = Locked(nullptr, found);
    ASSERT_TRUE(dib.data);
    size_t available = 0;
    // ResourceSpan gives the bytes from a pointer to the end of the resource holding it. That is
    // the whole size from the start, 10 fewer from 10 bytes in, and false for an address inside no
    // resource.
    ASSERT_TRUE(ResourceSpan(dib.data, &available));
    EXPECT_EQ(available, dib.size);
    ASSERT_TRUE(ResourceSpan(dib.data + 10, &available));
    EXPECT_EQ(available, dib.size - 10u);
    int dummy = 0;
    EXPECT_FALSE(ResourceSpan(&dummy, &available));

    TempFolder folder;
    std::ifstream in(NativePathUtf8(ProgramFolder() + L"TesselTestProgram.tres"), std::ios::binary);
    std::string container((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(container.empty());
    // The program's container is loaded as a module to learn where bitmap 160's data lies. Its
    // distance from the module handle is then taken as the bitmap's offset in the file.
    HMODULE clean = LoadLibraryExW(NativePath(ProgramFolder() + L"TesselTestProgram.tres").c_str(), nullptr, 0);
    ASSERT_TRUE(clean);
    Bytes copy = Locked(clean, FindResourceW(clean, MAKEINTRESOURCEW(160), RT_BITMAP));
    ASSERT_TRUE(copy.data);
    const size_t offset = static_cast<size_t>(copy.data - reinterpret_cast<const BYTE*>(clean));
    FreeLibrary(clean);
    // biHeight is 8 bytes into the info header. Claiming 3 rows for a 2-row picture leaves the
    // stored pixels too short.
    Put32(container, offset + 8, 3);  // biHeight
    folder.Write("short.tres", container);
    HMODULE module = LoadLibraryExW(folder.Path(L"short.tres").c_str(), nullptr, 0);
    ASSERT_TRUE(module);
    SetLastError(0);
    // The container itself stays sound, so the module loads; only reading the image must fail with
    // ERROR_INVALID_DATA.
    EXPECT_FALSE(LoadImageW(module, MAKEINTRESOURCEW(160), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA);
    FreeLibrary(module);
}

// A PNG file of the given width and height whose image data is cut short:
// enough for its header to be read.
std::string PngHeader(uint32_t width, uint32_t height)
{
    // Writes a 32-bit value most significant byte first, as PNG stores numbers.
    auto big = [](uint32_t v) {
        return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                           static_cast<char>(v)};
    };
    auto chunk = [&big](const std::string& typeAndData) {
        // The CRC-32 used for PNG chunks: start from all ones, apply the reflected polynomial
        // 0xEDB88320 bit by bit, and invert the result.
        uint32_t crc = 0xFFFFFFFF;
        for (char c : typeAndData) {
            crc ^= static_cast<uint8_t>(c);
            for (int k = 0; k < 8; ++k)
                crc = crc & 1 ? (crc >> 1) ^ 0xEDB88320 : crc >> 1;
        }
        // The length counts only the data, so the 4 type bytes are taken off. The empty IEND chunk
        // therefore gets length 0.
        return big(static_cast<uint32_t>(typeAndData.size() - 4)) + typeAndData + big(~crc);
    };
    return "\x89PNG\r\n\x1a\n" + chunk("IHDR" + big(width) + big(height) + std::string("\x08\x06\x00\x00\x00", 5)) +
           chunk(std::string("IDAT\x78\x9c\x03\x00", 8)) + chunk("IEND");
}

TEST(Rescomp, BadManifestsFailWithFileAndLine)
{
    TempFolder folder;
    // Art that is no file to read, or too much of one: a folder, a FIFO
    // without a writer, a device without end, a file over 16 MiB and an
    // image over 4096 pixels high.
    ASSERT_EQ(mkdir((folder.Native() + "/art").c_str(), 0700), 0);
    ASSERT_EQ(mkfifo((folder.Native() + "/pipe.png").c_str(), 0600), 0);
    folder.Write("big.ini", "");
    // Extends the empty file to 16 MiB plus one byte, just over the limit, without writing its
    // bytes.
    ASSERT_EQ(truncate((folder.Native() + "/big.ini").c_str(), (16 << 20) + 1), 0);
    folder.Write("tall.png", PngHeader(16, 4097));
    struct Case {
        std::string manifest;
        int line;
        const char* message;
    } cases[] = {
        {"language 1033\nsting 1 \"x\"\n", 2, "unknown statement \"sting\""},
        {"dialog 1 size 10 10 style WS_CHILD|WS_NOSUCH\nend\n", 1, "unknown constant \"WS_NOSUCH\""},
        {"dialog 1 size 10 10\n  control 1 Button \"OK\" at 1 1 size 5 5\n", 2, "dialog without \"end\""},
        {"string 5 \"open\n", 1, "text without its closing quote"},
        {"\n\nbitmap 3 art/none.png\n", 3, "cannot read"},
        {"string 5 \"a\"\nstring 5 \"b\"\n", 2, "string 5 is already defined"},
        {"dialog 1 size 10 10 style DS_SETFONT\nend\n", 1, "DS_SETFONT without a font"},
        {"dialog 1 size 10 10\n control 1 Button \"OK\" size 5 5\nend\n", 2, "needs \"at\" and \"size\""},
        {"png 1 resources.txt\n", 1, "is no PNG image"},
        {"menu 4\n  popup \"x\"\n  end\nend\n", 3, "an empty pop-up"},
        {"dialog 1 size 10 10\n control 1 Static #99999999999 at 1 1 size 5 5\nend\n", 2,
         "a resource number runs from 1 to 65535"},
        {"dialog 1 size 10 10\n control 1 Static #12x at 1 1 size 5 5\nend\n", 2,
         "a resource number runs from 1 to 65535"},
        {"\nstring 1 \"a\"\nstring 2 \"" + std::string(65536, 'x') + "\"\n", 3, "at most 65535 characters"},
        {"bitmap 1 art\n", 1, "art is a folder"},
        {"\ntextfile 2 art utf16le\n", 2, "art is a folder"},
        {"icon 3 art/../pipe.png\n", 1, "pipe.png is no regular file"},
        {"png 4 /dev/zero\n", 1, "/dev/zero is no regular file"},
        {"textfile 5 big.ini\n", 1, "big.ini is larger than 16 MiB"},
        {"bitmap 6 tall.png\n", 1, "an image is at most 4096 pixels wide and high"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.manifest.substr(0, 80));
        folder.Write("resources.txt", c.manifest);
        const std::string manifest = folder.Native() + "/resources.txt";
        const std::string container = folder.Native() + "/out.tres";
        RescompRun run = Rescomp(manifest, container);
        // An error means status 1, output holding "path:line: " and the message, and no container
        // left behind.
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.output.find(manifest + ":" + std::to_string(c.line) + ": "), std::string::npos) << run.output;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
        EXPECT_FALSE(FileExists(container)) << "nothing is written";
    }
    // A manifest that is no file to read.
    for (const std::string manifest :
         {folder.Native() + "/art", folder.Native() + "/pipe.png", std::string("/dev/zero")}) {
        RescompRun run = Rescomp(manifest, folder.Native() + "/out.tres");
        EXPECT_EQ(run.status, 1) << manifest;
        // rfind from position 0 matches only at the start, so the message must begin with the
        // manifest's own path.
        EXPECT_EQ(run.output.rfind(manifest + ": ", 0), 0u) << run.output;
    }
    // The same id is accepted twice when a language statement sits between the two definitions.
    folder.Write("resources.txt", "string 1 \"a\"\nlanguage 7\nstring 1 \"b\"\n");
    EXPECT_EQ(Rescomp(folder.Native() + "/resources.txt", folder.Native() + "/out.tres").status, 0)
        << "the same id in two languages";
}

// Crafted data for the readers of templates, string blocks, menus, DIBs,
// icons, cursors and containers: every cut of a good resource, inconsistent
// ones and seeded random changes. The crafted resource stands last in a data
// module of its own, so a read past its end leaves the module's memory (and
// ASan stops the test).
namespace {

// One resource of a crafted container: a numeric type and name with its bytes.
struct Crafted {
    WORD type;
    WORD name;
    std::string bytes;
};

std::string ContainerOf(const std::vector<Crafted>& resources)
{
    // Room for the header and the entry table is reserved first and filled in last. Each
    // resource's bytes then start on the next multiple of kContainerAlignment.
    std::string out(sizeof(ContainerHeader) + resources.size() * sizeof(ContainerEntry), '\0');
    std::vector<ContainerEntry> entries;
    for (const Crafted& r : resources) {
        // Rounds up to a multiple of the alignment a: (size + a − 1) / a × a turns 40 into 48 when
        // a is 16, and leaves 48 at 48.
        out.resize((out.size() + kContainerAlignment - 1) / kContainerAlignment * kContainerAlignment, '\0');
        entries.push_back(ContainerEntry{r.type, r.name, 0, static_cast<uint32_t>(out.size()),
                                         static_cast<uint32_t>(r.bytes.size()), 0});
        out += r.bytes;
    }
    ContainerHeader header{};
    std::memcpy(header.magic, kContainerMagic, sizeof(header.magic));
    header.entryCount = static_cast<uint32_t>(entries.size());
    header.entriesOffset = sizeof(ContainerHeader);
    // No names are written, so the names start where the table ends. totalSize covers the whole
    // string, whose last bytes are the last resource.
    header.namesOffset = static_cast<uint32_t>(sizeof(ContainerHeader) + entries.size() * sizeof(ContainerEntry));
    header.totalSize = static_cast<uint32_t>(out.size());
    std::memcpy(out.data(), &header, sizeof(header));
    std::memcpy(out.data() + sizeof(header), entries.data(), entries.size() * sizeof(ContainerEntry));
    return out;
}

// A container file opened as a data module for as long as it lives.
class CraftedModule {
public:
    // Every instance writes the same file name, so one must be destroyed before the next is made.
    // Copying is deleted so each module is freed once.
    CraftedModule(const TempFolder& folder, const std::string& bytes)
    {
        folder.Write("crafted.tres", bytes);
        module_ = LoadLibraryExW(folder.Path(L"crafted.tres").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    }
    ~CraftedModule()
    {
        if (module_)
            FreeLibrary(module_);
    }
    CraftedModule(const CraftedModule&) = delete;
    CraftedModule& operator=(const CraftedModule&) = delete;
    // Null when the loader refused the file.
    HMODULE get() const { return module_; }

private:
    HMODULE module_ = nullptr;
};

std::string ProgramResource(LPCWSTR type, WORD name)
{
    // Copies one of the program's own resources as bytes.
    Bytes b = Locked(nullptr, FindResourceW(nullptr, MAKEINTRESOURCEW(name), type));
    return std::string(reinterpret_cast<const char*>(b.data), b.size);
}

const BYTE* Data(const std::string& bytes)
{
    return reinterpret_cast<const BYTE*>(bytes.data());
}

// The bytes from offset on with a few of them changed at random.
std::string Mutated(const std::string& bytes, size_t from, std::mt19937& random)
{
    std::string out = bytes;
    // Positions are drawn from [from, size − 1], so from must be below the size. One to four
    // positions get any byte value, possibly the same position twice, and the bytes before from
    // never change.
    std::uniform_int_distribution<size_t> where(from, out.size() - 1);
    std::uniform_int_distribution<int> value(0, 255);
    for (int n = std::uniform_int_distribution<int>(1, 4)(random); n > 0; --n)
        out[where(random)] = static_cast<char>(value(random));
    return out;
}

using Patch = std::function<void(std::string&)>;

template <class T> Patch Set(size_t at, T value)
{
    // Captures offset and value by copy, so the patch can be stored and applied later to any copy
    // of the bytes.
    return [at, value](std::string& bytes) { std::memcpy(bytes.data() + at, &value, sizeof(T)); };
}

// One reader of one kind of resource: the crafted resource is resource 1 of
// its type, after what it needs.
struct Reader {
    const char* what;
    WORD type;
    std::string good;
    // Resources placed ahead of the crafted one: the images a group names, or a group that names
    // the crafted image.
    std::vector<Crafted> before;
    std::function<bool(HMODULE)> read;  // true when it made something of the resource
    std::vector<Patch> inconsistent;    // each makes the resource disagree with itself
    size_t mutableFrom = 0;             // random changes from here on
};

// name defaults to 1, the crafted resource. A loaded image is freed with the call for its kind,
// and only success is reported.
bool LoadsImage(HMODULE module, UINT type, int size, UINT flags, WORD name = 1)
{
    HANDLE image = LoadImageW(module, MAKEINTRESOURCEW(name), type, size, size, flags);
    if (!image)
        return false;
    if (type == IMAGE_BITMAP)
        DeleteObject(image);
    else
        DestroyIcon(static_cast<HICON>(image));
    return true;
}

// The images a group directory names, under their own ids.
std::vector<Crafted> ImagesOf(const std::string& group, WORD imageType)
{
    std::vector<Crafted> images;
    // A group directory is a 6-byte head with the count at offset 4, followed by 14-byte entries
    // whose last word is the image id. Entry 1's id is at 6 + 14 + 12 = 32.
    for (size_t i = 0; i < At<WORD>(Data(group), 4); ++i) {
        WORD id = At<WORD>(Data(group), 6 + 14 * i + 12);
        images.push_back(Crafted{imageType, id, ProgramResource(MAKEINTRESOURCEW(imageType), id)});
    }
    return images;
}

// A group directory of one of the group's images alone, named 1.
std::string OneImageOf(const std::string& group, size_t image = 0)
{
    // Keeps the head and the chosen entry, then sets the count to 1 and the entry's id to 1, the
    // name the crafted image receives.
    std::string one = group.substr(0, 6) + group.substr(6 + 14 * image, 14);
    Set<WORD>(4, 1)(one);
    Set<WORD>(6 + 12, 1)(one);
    return one;
}

// Where a template's items begin: after the header of template 235's form.
size_t ItemsOffset(const std::string& dialog)
{
    // Takes the same path through the header as Template235HasTheExtendedLayout, then rounds to 4
    // where the first item starts.
    size_t at = 26;
    SkipField(Data(dialog), &at);
    SkipField(Data(dialog), &at);
    TextAt(Data(dialog), &at);
    at += 6;
    TextAt(Data(dialog), &at);
    return (at + 3) & ~size_t{3};
}

// The flag words of a menu template's items, depth first as they lie.
std::vector<size_t> MenuFlags(const std::string& menu)
{
    std::vector<size_t> flags;
    // Starts past the 4-byte header of version and offset.
    for (size_t at = 4; at < menu.size();) {
        flags.push_back(at);
        WORD f = At<WORD>(Data(menu), at);
        // A pop-up item is a flag word and its text; any other item has a 2-byte id between them.
        // The walk takes nested items in the order they lie, without tracking depth.
        at += (f & MF_POPUP) ? 2 : 4;
        TextAt(Data(menu), &at);
    }
    return flags;
}

LRESULT CALLBACK PlainControlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(window, message, wParam, lParam);
}

// Template 235's controls as plain windows: these tests do not load comctl.
void RegisterPlainControls()
{
    // Registers Button, Static and Edit with DefWindowProcW, so CreateDialogParamW finds a class
    // for every control of template 235.
    for (LPCWSTR name : {L"Button", L"Static", L"Edit"}) {
        WNDCLASSW wc{};
        wc.lpfnWndProc = PlainControlProc;
        wc.lpszClassName = name;
        RegisterClassW(&wc);
    }
}

std::vector<Reader> Readers()
{
    const std::string dialog = ProgramResource(RT_DIALOG, 235);
    const std::string menu = ProgramResource(RT_MENU, 200);
    const std::string icons = ProgramResource(RT_GROUP_ICON, 246);
    const std::string cursors = ProgramResource(RT_GROUP_CURSOR, 300);
    const std::vector<Crafted> iconImages = ImagesOf(icons, 3);
    const std::vector<Crafted> cursorImages = ImagesOf(cursors, 1);
    // Clearing MF_END on every item leaves the menu without an end inside its bytes, so its reader
    // must stop at the resource's end.
    std::vector<Patch> menuWithoutEnd;
    for (size_t at : MenuFlags(menu))
        menuWithoutEnd.push_back(Set<WORD>(at, static_cast<WORD>(At<WORD>(Data(menu), at) & ~MF_END)));
    return {
        {"dialog template",
         5,
         dialog,
         {},
         [](HMODULE m) {
             // A dialog counts as read only when it was created and could also be destroyed.
             HWND d = CreateDialogParamW(m, MAKEINTRESOURCEW(1), nullptr, nullptr, 0);
             return d && DestroyWindow(d);
         },
         {Set<WORD>(16, 15), Set<WORD>(dialog.size() - 2, 0xFFFF)},  // one item more; creation data past the end
         ItemsOffset(dialog)},
        {"string block",
         6,
         ProgramResource(RT_STRING, 9200 / 16 + 1),
         {},
         [](HMODULE m) {
             bool any = false;
             for (UINT id = 0; id < 16; ++id) {
                 WCHAR text[32];
                 // Each id is loaded by copy and once more in the pointer form. The block counts
                 // as read when any entry had text.
                 any |= LoadStringW(m, id, text, 32) > 0;
                 const WCHAR* kept = nullptr;
                 LoadStringW(m, id, reinterpret_cast<LPWSTR>(&kept), 0);
             }
             return any;
         },
         {Set<WORD>(0, 0x7FFF)}},
        {"menu",
         4,
         menu,
         {},
         [](HMODULE m) {
             HMENU loaded = LoadMenuW(m, MAKEINTRESOURCEW(1));
             return loaded && DestroyMenu(loaded);
         },
         {[=](std::string& bytes) {
              // Applies every MF_END patch to the same copy, as a single inconsistent case.
              for (const Patch& p : menuWithoutEnd)
                  p(bytes);
          },
          Set<WORD>(2, 0x7FFF)}},
        {"bitmap",
         2,
         ProgramResource(RT_BITMAP, 160),
         {},
         [](HMODULE m) {
             // The single | runs both loads even when the first fails. The inconsistent patches
             // set height 3, header size 1000, 8 bits per pixel and width -4.
             return LoadsImage(m, IMAGE_BITMAP, 0, LR_CREATEDIBSECTION | LR_LOADMAP3DCOLORS) |
                    LoadsImage(m, IMAGE_BITMAP, 0, 0);
         },
         {Set<LONG>(8, 3), Set<DWORD>(0, 1000), Set<WORD>(14, 8), Set<LONG>(4, -4)}},
        {"translucent bitmap",
         2,
         ProgramResource(RT_BITMAP, 161),
         {},
         [](HMODULE m) { return LoadsImage(m, IMAGE_BITMAP, 0, LR_CREATEDIBSECTION); },
         {Set<LONG>(4, 5), Set<DWORD>(16, 3)}},  // 3: BI_BITFIELDS
        {"icon group",
         14,
         icons,
         iconImages,
         [](HMODULE m) { return LoadsImage(m, IMAGE_ICON, 16, 0) | LoadsImage(m, IMAGE_ICON, 32, 0); },
         {Set<WORD>(4, 3), Set<WORD>(2, 2)}},
        {"icon image",
         3,
         iconImages.front().bytes,
         {Crafted{14, 2, OneImageOf(icons)}},
         [](HMODULE m) { return LoadsImage(m, IMAGE_ICON, 0, LR_DEFAULTSIZE, 2); },
         {Set<LONG>(8, 33), Set<LONG>(4, 1025), Set<LONG>(8, 200), Set<WORD>(14, 8)}},
        {"cursor group",
         12,
         cursors,
         cursorImages,
         [](HMODULE m) { return LoadsImage(m, IMAGE_CURSOR, 0, LR_DEFAULTSIZE); },
         {Set<WORD>(4, 2)}},
        {"cursor image",
         1,
         cursorImages.front().bytes,
         {Crafted{12, 2, OneImageOf(cursors)}},
         [](HMODULE m) { return LoadsImage(m, IMAGE_CURSOR, 0, LR_DEFAULTSIZE, 2); },
         {Set<LONG>(4 + 8, 200), Set<LONG>(4 + 4, -1)}},
    };
}

// Reads every byte of every resource the module lists.
unsigned ReadEverything(HMODULE module)
{
    unsigned sum = 0;
    // Walks types, names and languages through nested callbacks. The sum's address travels in
    // every LONG_PTR, and adding each byte forces every byte to be read.
    EnumResourceTypesW(
        module,
        [](HMODULE m, LPWSTR type, LONG_PTR p) {
            EnumResourceNamesW(
                m, type,
                [](HMODULE m, LPCWSTR type, LPWSTR name, LONG_PTR p) {
                    EnumResourceLanguagesW(
                        m, type, name,
                        [](HMODULE m, LPCWSTR type, LPCWSTR name, WORD language, LONG_PTR p) {
                            // Each copy is looked up by its exact language, so every language
                            // stored under a name is read.
                            Bytes b = Locked(m, FindResourceExW(m, type, name, language));
                            for (DWORD i = 0; i < b.size; ++i)
                                *reinterpret_cast<unsigned*>(p) += b.data[i];
                            return TRUE;
                        },
                        p);
                    return TRUE;
                },
                p);
            return TRUE;
        },
        reinterpret_cast<LONG_PTR>(&sum));
    return sum;
}

}  // namespace

TEST(Resources, SharedIconsBelongToTheLoadOfTheirModule)
{
    TempFolder folder;
    const std::string icons = ProgramResource(RT_GROUP_ICON, 246);
    const std::string blue = ImagesOf(icons, 3).front().bytes;  // 16 x 16, 32 bits
    std::string green = blue;
    // The pixels start after the 40-byte header. 16 × 16 pixels of 4 bytes are rewritten, and the
    // mask after them is kept.
    for (size_t at = 40; at < 40 + 16 * 16 * 4; at += 4)
        Set<DWORD>(at, 0xFF00FF00)(green);
    std::vector<uint32_t> centres;
    for (const std::string& image : {blue, green}) {
        // The same file, of the same size, each time; the module before freed.
        CraftedModule module(folder, ContainerOf({Crafted{3, 1, image}, {14, 1, OneImageOf(icons)}}));
        ASSERT_TRUE(module.get());
        // The file has the same path and size each round, since the module of the previous round
        // was freed first.
        HICON icon = LoadIconW(module.get(), MAKEINTRESOURCEW(1));
        ASSERT_TRUE(icon);
        EXPECT_EQ(LoadIconW(module.get(), MAKEINTRESOURCEW(1)), icon) << "shared while the module stays";
        ICONINFO info{};
        ASSERT_TRUE(GetIconInfo(icon, &info));
        centres.push_back(PixelOf(info.hbmColor, 16, 16));
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
    }
    // The icon shared by the first module is not returned for the second, so each load shows its
    // own image.
    EXPECT_EQ(centres, (std::vector<uint32_t>{0x0000FF, 0x00FF00})) << "each module's own image";
}

TEST(ResourceReaders, CutOrInconsistentResourcesAreRefused)
{
    RegisterPlainControls();
    TempFolder folder;
    for (const Reader& reader : Readers()) {
        SCOPED_TRACE(reader.what);
        ASSERT_FALSE(reader.good.empty());
        // Builds a container of the reader's helper resources plus the given bytes as resource 1
        // of its type, then reads it. The error is reset so the checks after a read see only its
        // own.
        auto read = [&](const std::string& bytes) {
            std::vector<Crafted> resources = reader.before;
            resources.push_back(Crafted{reader.type, 1, bytes});
            CraftedModule module(folder, ContainerOf(resources));
            EXPECT_TRUE(module.get());
            SetLastError(0);
            return module.get() && reader.read(module.get());
        };
        EXPECT_TRUE(read(reader.good)) << "the whole resource";
        // A string block's entries that lie whole inside the cut still load: checked below.
        for (size_t cut = 0; cut < reader.good.size() && reader.type != 6; ++cut) {
            SCOPED_TRACE(cut);
            EXPECT_FALSE(read(reader.good.substr(0, cut)));
            EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA);
        }
        for (size_t i = 0; i < reader.inconsistent.size(); ++i) {
            SCOPED_TRACE(i);
            std::string bytes = reader.good;
            reader.inconsistent[i](bytes);
            EXPECT_FALSE(read(bytes));
            // An inconsistent resource may be refused with any error, but some error must be set.
            EXPECT_NE(GetLastError(), 0u);
        }
    }
}

TEST(ResourceReaders, AStringBlockCutShortKeepsTheEntriesBeforeTheCut)
{
    TempFolder folder;
    const std::string block = ProgramResource(RT_STRING, 9200 / 16 + 1);
    std::vector<size_t> ends;  // where each entry's units end
    // ends[i] is where entry i's units stop. With entries of 16 and 13 units, ends[0] is 34 and
    // ends[1] is 62.
    for (size_t at = 0; ends.size() < 16; ends.push_back(at))
        at += 2 + 2 * size_t{At<WORD>(Data(block), at)};
    for (size_t cut = 0; cut < block.size(); ++cut) {
        SCOPED_TRACE(cut);
        CraftedModule module(folder, ContainerOf({Crafted{6, 1, block.substr(0, cut)}}));
        ASSERT_TRUE(module.get());
        for (UINT id = 0; id < 16; ++id) {
            WCHAR text[32];
            SetLastError(0);
            int n = LoadStringW(module.get(), id, text, 32);
            // Ids 0 to 15 lie in block 1. An entry wholly before the cut loads with its length,
            // (ends[i] − ends[i − 1]) / 2 − 1, so entry 1 gives (62 − 34) / 2 − 1 = 13. An entry
            // crossing the cut returns 0 with ERROR_INVALID_DATA.
            if (ends[id] <= cut) {
                EXPECT_EQ(n, static_cast<int>((ends[id] - (id ? ends[id - 1] : 0)) / 2 - 1));
            } else {
                EXPECT_EQ(n, 0);
                EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA);
            }
        }
    }
}

TEST(ResourceReaders, RandomlyChangedResourcesAreReadInsideTheirBounds)
{
    RegisterPlainControls();
    TempFolder folder;
    // A fixed seed repeats the same changes on every run, so a failure can be reproduced.
    std::mt19937 random(27);
    for (const Reader& reader : Readers()) {
        SCOPED_TRACE(reader.what);
        for (int round = 0; round < 300; ++round) {
            std::vector<Crafted> resources = reader.before;
            resources.push_back(Crafted{reader.type, 1, Mutated(reader.good, reader.mutableFrom, random)});
            CraftedModule module(folder, ContainerOf(resources));
            ASSERT_TRUE(module.get());
            // The result is not checked, since a change may leave the resource sound or not. What
            // matters is that reading stays inside the module's memory.
            reader.read(module.get());
        }
    }

    // Bitmap, icon and cursor files.
    struct File {
        const char* name;
        std::string bytes;
        UINT type;
    } files[] = {{"r.bmp", BmpFile(), IMAGE_BITMAP},
                 {"r.ico", IconFile(false), IMAGE_ICON},
                 {"r.cur", IconFile(true), IMAGE_CURSOR}};
    for (const File& file : files) {
        SCOPED_TRACE(file.name);
        for (int round = 0; round < 300; ++round) {
            // Changes may land on any byte of the file, headers included.
            folder.Write(file.name, Mutated(file.bytes, 0, random));
            HANDLE image = LoadImageW(nullptr, folder.Path(Utf8ToWide(file.name)).c_str(), file.type, 0, 0,
                                      LR_LOADFROMFILE | LR_LOADMAP3DCOLORS);
            if (image && file.type == IMAGE_BITMAP)
                DeleteObject(image);
            else if (image)
                DestroyIcon(static_cast<HICON>(image));
        }
    }

    // Containers whose header, entries and names are changed: refused, or
    // every resource they list lies inside them.
    std::ifstream in(NativePathUtf8(ProgramFolder() + L"TesselTestProgram.tres"), std::ios::binary);
    const std::string container((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ContainerHeader header = At<ContainerHeader>(Data(container), 0);
    // The index is everything up to the end of the names. Changes start after the magic, and the
    // resource data after the index is appended unchanged.
    const std::string index = container.substr(0, header.namesOffset + header.namesSize);
    int loaded = 0;
    for (int round = 0; round < 500; ++round) {
        std::string bytes = Mutated(index, sizeof(header.magic), random) + container.substr(index.size());
        CraftedModule module(folder, bytes);
        if (module.get()) {
            ++loaded;
            ReadEverything(module.get());
        } else {
            // A refused container must report ERROR_BAD_FORMAT, while one that loads is read byte
            // by byte above.
            EXPECT_EQ(GetLastError(), ERROR_BAD_FORMAT);
        }
    }
    // Requires that at least one of the 500 changed containers still loads.
    EXPECT_GT(loaded, 0) << "some changes leave a sound container";
}
