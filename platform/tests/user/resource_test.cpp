// Resources: the container rescomp makes from tests/resources/program (the
// program's own) and tests/resources/languages (a data module beside the
// tests), the language rule and the loaders of user; bounded reads are in
// resource_bounds_test.cpp.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "resource_bytes.h"
#include "tessel/png.h"
#include "tessel/rescontainer.h"
#include "testing/canvas.h"
#include "testing/temp_folder.h"
#include "win/dialog.h"
#include "win/error.h"
#include "win/menu.h"
#include "win/module.h"
#include "win/path.h"
#include "win/resource.h"
#include "win/sysmetrics.h"
#include "win/wtext.h"

using namespace tessel::platform;
using namespace resource_bytes;

namespace {

// The entry of a string block, read through 16-bit units.
std::u16string BlockEntry(Bytes block, int index)
{
    // Each entry is a 16-bit count followed by that many UTF-16 units, so skipping an entry moves
    // 2 + 2 × count bytes. With "Network Settings" (16 units) as entry 0, entry 1 starts at 2 + 32
    // = 34. An empty entry is a bare zero count and moves 2 bytes.
    size_t at = 0;
    for (int i = 0; i < index; ++i)
        at += 2 + 2 * size_t{At<WORD>(block.data, at)};
    std::u16string text;
    // Copies the counted units of the entry reached; a count of zero gives an empty text, which is
    // how an unused entry reads.
    for (WORD i = 0, n = At<WORD>(block.data, at); i < n; ++i)
        text += static_cast<char16_t>(At<WORD>(block.data, at + 2 + 2 * size_t{i}));
    return text;
}

// LoadStringW returns the number of units copied, without the terminator, and 0 on a miss, so a
// missing id gives an empty string rather than an error; a text longer than 255 units comes back
// cut to fit the buffer.
std::wstring Loaded(HINSTANCE module, UINT id)
{
    WCHAR buffer[256];
    int n = LoadStringW(module, id, buffer, 256);
    return std::wstring(buffer, static_cast<size_t>(n));
}

// status holds rescomp's exit code, or -1 when the pipe could not be opened or the shell did not
// exit normally; output holds everything the run printed.
struct RescompRun {
    int status;
    std::string output;
};

// options: further arguments, each in single quotes.
RescompRun Rescomp(const std::string& manifest, const std::string& container, const std::string& options = "")
{
    // A run that does not end is killed: its status is then not 1.
    std::string command = "timeout -s KILL 5 " + std::string(TESSEL_RESCOMP) + " '" + manifest + "' '" + container +
                          "' " + options + " 2>&1";
    // The command ends in 2>&1, so the error messages the tests search for arrive through this
    // pipe together with the normal output.
    FILE* pipe = popen(command.c_str(), "r");
    RescompRun run{-1, {}};
    if (!pipe)
        return run;
    char buffer[512];
    // fread returns 0 at the end of the stream, which ends the loop; reading to the end before
    // pclose collects all of the output.
    while (size_t n = fread(buffer, 1, sizeof(buffer), pipe))
        run.output.append(buffer, n);
    int status = pclose(pipe);
    // pclose gives a wait status, and WEXITSTATUS means something only when WIFEXITED holds, hence
    // -1 otherwise.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// Existence is judged by opening for reading, so a path that exists but cannot be opened also
// counts as absent.
bool FileExists(const std::string& path)
{
    return std::ifstream(path).good();
}

}  // namespace

TEST(Resources, Template235HasTheExtendedLayout)
{
    // Dialog 235 comes from the program's own resources (null module); it is an extended template,
    // whose fixed header is read at byte offsets below.
    Bytes t = Locked(nullptr, FindResourceW(nullptr, MAKEINTRESOURCEW(235), RT_DIALOG));
    ASSERT_TRUE(t.data);
    // The locked data must start on a 4-byte boundary, because the item alignment below is counted
    // from the template's start.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(t.data) % 4, 0u);
    // Read as one little-endian DWORD, the version word 1 lands in the low half and the 0xFFFF
    // signature in the high half, giving 0xFFFF0001.
    EXPECT_EQ(At<DWORD>(t.data, 0), 0xFFFF0001u) << "version 1, signature 0xFFFF";
    // Help id and extended style fill offsets 4 to 11, so the style sits at 12, the item count at
    // 16, and x, y, cx, cy at 18, 20, 22 and 24; only cx and cy are checked.
    EXPECT_EQ(At<DWORD>(t.data, 12), 0x80C800C0u) << "style";
    EXPECT_EQ(At<WORD>(t.data, 16), 14) << "items";
    EXPECT_EQ(At<short>(t.data, 22), 290);
    EXPECT_EQ(At<short>(t.data, 24), 207);
    // The menu and class fields start at 26; each is either 0xFFFF plus a number (4 bytes) or a
    // terminated text, and SkipField tells them apart by the first word.
    size_t at = 26;
    SkipField(t.data, &at);  // menu
    SkipField(t.data, &at);  // class
    // The title ends in a space, and it is kept as stored.
    EXPECT_EQ(TextAt(t.data, &at), u"Halvern network printer authentication ");
    EXPECT_EQ(At<WORD>(t.data, at), 8) << "points";
    // Skips the point size word, the weight word and the italic and character-set bytes (2 + 2 + 1
    // + 1) to reach the face name.
    at += 6;
    EXPECT_EQ(TextAt(t.data, &at), u"Segoe UI");

    // The expected items in stored order; cls 0x80, 0x81 and 0x82 are the predefined button, edit
    // and static classes.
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
        // Each item starts on a 4-byte boundary: (at + 3) & ~3 rounds up, so 130 becomes 132 while
        // 132 stays.
        at = (at + 3) & ~size_t{3};
        SCOPED_TRACE(item.id);
        // An item's fixed part is 24 bytes (help id, extended style, style, four coordinates and a
        // 32-bit id); the assertion stops the test before a short template would be read past its
        // end.
        ASSERT_LE(at + 24, t.size);
        EXPECT_EQ(At<short>(t.data, at + 12), item.x);
        EXPECT_EQ(At<short>(t.data, at + 14), item.y);
        EXPECT_EQ(At<short>(t.data, at + 16), item.cx);
        EXPECT_EQ(At<short>(t.data, at + 18), item.cy);
        EXPECT_EQ(At<DWORD>(t.data, at + 20), item.id);
        // Only these two bits are compared; the other style bits differ from item to item.
        EXPECT_EQ(At<DWORD>(t.data, at + 8) & 0x50000000u, 0x50000000u) << "WS_CHILD | WS_VISIBLE";
        at += 24;
        // For every item here the class is given as 0xFFFF followed by its number, not as a text.
        EXPECT_EQ(At<WORD>(t.data, at), 0xFFFF);
        EXPECT_EQ(At<WORD>(t.data, at + 2), item.cls);
        at += 4;
        EXPECT_EQ(TextAt(t.data, &at), item.title);
        // The trailing word counts creation-data bytes; zero means the next item follows right
        // after alignment.
        EXPECT_EQ(At<WORD>(t.data, at), 0) << "no creation data";
        at += 2;
    }
    // After the last item the template ends exactly, with no padding, so the walk stops at its
    // size.
    EXPECT_EQ(at, t.size);
}

TEST(Resources, StringBlocksHoldSixteenCountedStrings)
{
    // Strings are stored sixteen to a block whose id is id / 16 + 1: 9200 / 16 + 1 = 576 and 9200
    // % 16 = 0, so 9200 to 9215 are entries 0 to 15 of this block.
    Bytes block = Locked(nullptr, FindResourceW(nullptr, MAKEINTRESOURCEW(9200 / 16 + 1), RT_STRING));
    ASSERT_TRUE(block.data);
    // Every entry, empty or not, costs one count unit plus its text, so the block's size in bytes
    // must be twice that sum; any padding or extra bytes would break the equality.
    size_t units = 0;
    for (int i = 0; i < 16; ++i)
        units += 1 + BlockEntry(block, i).size();
    EXPECT_EQ(block.size, 2 * units);
    EXPECT_EQ(BlockEntry(block, 0), u"Network Settings");
    EXPECT_EQ(BlockEntry(block, 1), u"SNMP settings");
    EXPECT_EQ(BlockEntry(block, 12), u"Discovery Settings");
    EXPECT_EQ(BlockEntry(block, 15), u"Last of its block");
    EXPECT_EQ(BlockEntry(block, 2), u"");

    // 9201 is entry 1 and 9215 is entry 15, the last of the block.
    EXPECT_EQ(Loaded(nullptr, 9201), L"SNMP settings");
    EXPECT_EQ(Loaded(nullptr, 9215), L"Last of its block") << "the last entry of its block";
    WCHAR small[5];
    // With room for 5 units, 4 are copied and the fifth holds the terminator; the return counts
    // only the copied units.
    EXPECT_EQ(LoadStringW(nullptr, 9200, small, 5), 4);
    EXPECT_STREQ(small, L"Netw");
    const WCHAR* kept = nullptr;
    // A buffer size of 0 makes LoadStringW write a pointer to the stored text into the buffer
    // argument and return its length, here 18 for entry 12 (9212); the stored text has no
    // terminator, hence the explicit length.
    EXPECT_EQ(LoadStringW(nullptr, 9212, reinterpret_cast<LPWSTR>(&kept), 0), 18);
    EXPECT_EQ(std::wstring(kept, 18), L"Discovery Settings");
    // Entry 2 (9202) is empty, and 9300 falls in block 582, which is not stored; both read as 0.
    EXPECT_EQ(LoadStringW(nullptr, 9202, small, 5), 0) << "an empty entry";
    EXPECT_EQ(LoadStringW(nullptr, 9300, small, 5), 0) << "a missing block";
}

TEST(Resources, NamesAndTypesAsTextMatchWithoutCase)
{
    // The name is asked in lower case and the type as "Png", while enumeration lists the type as
    // PNG, so the match ignores case.
    Bytes png = Locked(nullptr, FindResourceW(nullptr, L"idb_png_welcome_image", L"Png"));
    ASSERT_TRUE(png.data);
    EXPECT_EQ(std::memcmp(png.data, "\x89PNG", 4), 0);
    // A text name made of # and digits is taken as that number.
    EXPECT_TRUE(FindResourceW(nullptr, L"#246", RT_GROUP_ICON)) << "a number written as #246";

    Bytes ini = Locked(nullptr, FindResourceW(nullptr, L"THEMES_INI", L"TEXTFILE"));
    ASSERT_TRUE(ini.data);
    const char16_t expected[] = u"[File.Blue]\nName=Bl\u00e4u\n";
    // sizeof(expected) counts the 2-byte terminator of the literal, which the resource does not
    // store.
    ASSERT_EQ(ini.size, sizeof(expected) - 2) << "UTF-16LE units without a terminator";
    // Compares unit by unit up to, but not including, the terminator; ä is a single 16-bit unit
    // here.
    for (size_t i = 0; i + 1 < std::size(expected); ++i)
        EXPECT_EQ(At<WORD>(ini.data, 2 * i), expected[i]);
    Bytes raw = Locked(nullptr, FindResourceW(nullptr, L"RAW_INI", L"TEXTFILE"));
    // RAW_INI holds the same text as UTF-8 bytes, where ä is the two bytes C3 A4.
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
    // Each miss returns null with its own reason: an absent name in a present type, or a type the
    // program lacks altogether (23 is not among the types enumerated below).
    for (const Miss& miss : misses) {
        // Clearing the error first shows that FindResourceW itself set it.
        SetLastError(0);
        EXPECT_FALSE(FindResourceW(nullptr, miss.name, miss.type));
        EXPECT_EQ(GetLastError(), miss.error);
    }
}

TEST(Resources, OnlyAFoundHandleNamesAResource)
{
    HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(235), RT_DIALOG);
    ASSERT_TRUE(found);
    // A real handle gives a nonzero size, so the zeros below come from the bad handles alone.
    EXPECT_TRUE(SizeofResource(nullptr, found));
    int local = 0;
    // The bad handles are one 8 bytes inside a real handle, the address of a local and null; under
    // both the null module and the program's handle, each must fail with ERROR_INVALID_HANDLE, so
    // only a value FindResourceW returned is accepted.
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
    // Numbered ids print as #n, the way a manifest may write them, and text ids print as they are.
    auto name = [](LPCWSTR n) {
        return IS_INTRESOURCE(n) ? L"#" + std::to_wstring(reinterpret_cast<ULONG_PTR>(n)) : std::wstring(n);
    };
    // The callbacks are captureless lambdas so that they convert to function pointers, which
    // cannot carry captures; these static pointers carry the list to fill and the formatter
    // instead, and each walk re-points sink first.
    static std::vector<std::wstring>* sink;
    static std::wstring (*show)(LPCWSTR);
    sink = &types;
    // Unary + turns the captureless lambda into a plain function pointer.
    show = +name;
    ASSERT_TRUE(EnumResourceTypesW(
        nullptr, [](HMODULE, LPWSTR type, LONG_PTR) { return sink->push_back(show(type)), TRUE; }, 0));
    // Text types come first, then numbered types in rising order: 1 cursor, 2 bitmap, 3 icon, 4
    // menu, 5 dialog, 6 string, 12 cursor group, 14 icon group.
    EXPECT_EQ(types, (std::vector<std::wstring>{L"PNG", L"TEXTFILE", L"#1", L"#2", L"#3", L"#4", L"#5", L"#6", L"#12",
                                                L"#14"}));
    std::vector<std::wstring> texts;
    sink = &texts;
    ASSERT_TRUE(EnumResourceNamesW(
        nullptr, L"TEXTFILE", [](HMODULE, LPCWSTR, LPWSTR n, LONG_PTR) { return sink->push_back(show(n)), TRUE; }, 0));
    // Names of one type are listed in order, RAW_INI before THEMES_INI.
    EXPECT_EQ(texts, (std::vector<std::wstring>{L"RAW_INI", L"THEMES_INI"}));
    std::vector<std::wstring> stopped;
    sink = &stopped;
    // Bitmaps 160 and 161 both exist (both are loaded below), so a single collected name proves
    // the walk ended at the first FALSE, and the enumeration then returns FALSE.
    EXPECT_FALSE(EnumResourceNamesW(
        nullptr, RT_BITMAP, [](HMODULE, LPCWSTR, LPWSTR n, LONG_PTR) { return sink->push_back(show(n)), FALSE; }, 0));
    EXPECT_EQ(stopped, (std::vector<std::wstring>{L"#160"})) << "the callback's FALSE stops the walk";
}

// Opens the languages module as a data file before each test and frees it after; a test that frees
// it itself sets module to null so that TearDown does not free it twice.
class DataModule : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An assertion in SetUp stops the test, and the streamed value puts the error code in the
        // log.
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
        // The block is id / 16 + 1 and the entry is id % 16, so 9006 gives block 563, entry 14.
        return BlockEntry(Locked(module, FindResourceExW(module, RT_STRING, MAKEINTRESOURCEW(id / 16 + 1), language)),
                          static_cast<int>(id % 16));
    }
    HMODULE module = nullptr;
};

TEST_F(DataModule, LanguagesAsTheTableSays)
{
    // Languages are LANGID values whose primary language is the low 10 bits: 1025 (0x0401) and
    // 3073 (0x0C01) have primary 1, 1031 (0x0407) has 7 and 2057 (0x0809) has 9.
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
        // An exact match is tried first, then the primary language alone: 1025 reaches the table
        // stored under 1, while 2057 falls to 9, which is not stored, and never goes on to 1033.
        HRSRC found = FindResourceExW(module, RT_STRING, MAKEINTRESOURCEW(9006 / 16 + 1), c.language);
        if (!c.text) {
            EXPECT_FALSE(found);
            // Every miss reports ERROR_RESOURCE_LANG_NOT_FOUND, and the module stays usable: an
            // English lookup right after it still works.
            EXPECT_EQ(GetLastError(), ERROR_RESOURCE_LANG_NOT_FOUND);
            EXPECT_EQ(TextIn(1033), u"Add") << "the caller's retry in English";
        } else {
            EXPECT_EQ(TextIn(c.language), c.text);
        }
    }
    // 9061 sits in block 567, which is stored only under 1033, so Arabic finds no table there even
    // though block 563 has one under 1.
    EXPECT_FALSE(FindResourceExW(module, RT_STRING, MAKEINTRESOURCEW(9061 / 16 + 1), 1025)) << "only in English";
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_LANG_NOT_FOUND);
}

TEST_F(DataModule, FindResourceTakesNeutralUserEnglishThenAny)
{
    // LoadStringW asks without a language, so the lookup order decides: 9120 is stored both
    // neutral and in English, and the neutral text wins.
    EXPECT_EQ(Loaded(module, 9120), L"neutral 9120") << "neutral first";
    EXPECT_EQ(TextIn(1033, 9120), u"English 9120");
    // Block 563 is stored under 1 and 1033 with no neutral copy, so English is taken before the
    // table under 1.
    EXPECT_EQ(Loaded(module, 9006), L"Add") << "1033 before the table under 1";
    // 9100 exists only under 1 and is reached by the last step, which takes any language.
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
    // A data-file module exports nothing, so a lookup by name fails with ERROR_PROC_NOT_FOUND.
    EXPECT_FALSE(GetProcAddress(module, "LoadStringW"));
    EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
    // Loading the same file again returns the same handle and adds a reference; freeing once
    // leaves the first reference, which still serves strings.
    HMODULE again = LoadLibraryW(L"TesselTestLanguages.tres");
    EXPECT_EQ(again, module) << "the same file counts one more reference";
    EXPECT_TRUE(FreeLibrary(again));
    EXPECT_EQ(Loaded(module, 9006), L"Add");
    EXPECT_TRUE(FreeLibrary(module));
    SetLastError(0);
    // After the last FreeLibrary the handle no longer names a module, and a lookup through it
    // fails with ERROR_RESOURCE_DATA_NOT_FOUND.
    EXPECT_FALSE(FindResourceW(module, MAKEINTRESOURCEW(9006 / 16 + 1), RT_STRING)) << "gone with its last reference";
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_DATA_NOT_FOUND);
    // The module is already freed, so TearDown must not free it again.
    module = nullptr;
}

TEST(Resources, DamagedContainersAreRefused)
{
    TempFolder folder;
    // The intact container is read byte for byte; each case changes one thing in a copy of it.
    std::ifstream in(NativePathUtf8(ProgramFolder() + L"TesselTestLanguages.tres"), std::ios::binary);
    std::string good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(good.size(), sizeof(ContainerHeader));
    // Writes a 32-bit value at an offset into a fresh copy of the good bytes, so each case carries
    // exactly one damage.
    auto patched = [&](size_t offset, uint32_t value) {
        std::string bytes = good;
        std::memcpy(bytes.data() + offset, &value, sizeof(value));
        return bytes;
    };
    // Entries follow the header directly, so the first entry's fields sit at
    // sizeof(ContainerHeader) plus their offsetof.
    const size_t firstEntry = sizeof(ContainerHeader);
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
    // Every damaged file, including the one cut by its last 8 bytes, must be refused at load with
    // ERROR_BAD_FORMAT; a module loaded anyway is freed so that later cases are unaffected.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        folder.Write("damaged.tres", c.bytes);
        SetLastError(0);
        HMODULE module = LoadLibraryExW(folder.Path(L"damaged.tres").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        EXPECT_FALSE(module);
        EXPECT_EQ(GetLastError(), ERROR_BAD_FORMAT);
        if (module)
            FreeLibrary(module);
    }
}

TEST(Resources, BitmapsLoadAsDibsWithTheirColours)
{
    // Bitmap 160 is 4 by 2; each case loads it with its flags and reads one pixel as 0x00RRGGBB.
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
    // LR_LOADMAP3DCOLORS replaces the greys 192, 128 and 223 with the face, shadow and light
    // system colours, and leaves other colours such as white alone.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto bitmap = static_cast<HBITMAP>(
            LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(160), IMAGE_BITMAP, 0, 0, c.flags));
        ASSERT_TRUE(bitmap);
        DIBSECTION section{};
        // For a DIB section GetObjectW fills the whole DIBSECTION and returns its size; without
        // LR_CREATEDIBSECTION only the BITMAP part is checked.
        int got = GetObjectW(bitmap, sizeof(section), &section);
        EXPECT_EQ(section.dsBm.bmWidth, 4);
        EXPECT_EQ(section.dsBm.bmHeight, 2);
        if (c.flags & LR_CREATEDIBSECTION) {
            EXPECT_EQ(got, static_cast<int>(sizeof(DIBSECTION)));
            EXPECT_EQ(section.dsBm.bmBitsPixel, 24) << "an opaque picture is stored in 24 bits";
        }
        EXPECT_EQ(PixelOf(bitmap, c.x, c.y), c.expected);
        DeleteObject(bitmap);
    }
    // Bitmap 161 has translucent pixels, so it keeps 32 bits per pixel to carry alpha.
    auto alpha = static_cast<HBITMAP>(
        LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(161), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    BITMAP bm{};
    GetObjectW(alpha, sizeof(bm), &bm);
    EXPECT_EQ(bm.bmBitsPixel, 32) << "a translucent picture keeps its alpha";
    DeleteObject(alpha);
    // Asked for 8 by 4, each source pixel covers a 2-by-2 block: (1,1) maps to source (0,0), red,
    // and (7,3) maps to source (3,1), the grey 223 (0xDF), kept because no colour mapping is asked
    // for.
    auto stretched = static_cast<HBITMAP>(
        LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(160), IMAGE_BITMAP, 8, 4, LR_CREATEDIBSECTION));
    GetObjectW(stretched, sizeof(bm), &bm);
    EXPECT_EQ(bm.bmWidth, 8) << "the size asked for";
    EXPECT_EQ(PixelOf(stretched, 1, 1), 0xFF0000u);
    EXPECT_EQ(PixelOf(stretched, 7, 3), 0xDFDFDFu);
    DeleteObject(stretched);
    // LoadBitmapW gives the unmapped colours: (1,0) is green.
    HBITMAP plain = LoadBitmapW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(160));
    ASSERT_TRUE(plain);
    EXPECT_EQ(PixelOf(plain, 1, 0), 0x00FF00u);
    DeleteObject(plain);
}

// Group 246 holds a 16 and a 32 pixel image with different centre colours, so the centre tells
// which image a size picked.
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
        // GetIconInfo hands back its own colour and mask bitmaps, which the caller deletes.
        ICONINFO info{};
        ASSERT_TRUE(GetIconInfo(icon, &info));
        BITMAP bm{};
        GetObjectW(info.hbmColor, sizeof(bm), &bm);
        EXPECT_EQ(bm.bmWidth, c.size);
        EXPECT_EQ(PixelOf(info.hbmColor, c.size / 2, c.size / 2), c.centre) << "the image of that size";
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
        EXPECT_TRUE(DestroyIcon(icon));
    }
    // LoadIconW gives a shared icon: a second call returns the same handle, and DestroyIcon
    // reports success but leaves that handle in place.
    HICON shared = LoadIconW(program, MAKEINTRESOURCEW(246));
    ASSERT_TRUE(shared);
    EXPECT_EQ(LoadIconW(program, MAKEINTRESOURCEW(246)), shared) << "loaded once";
    EXPECT_TRUE(DestroyIcon(shared));
    EXPECT_EQ(LoadIconW(program, MAKEINTRESOURCEW(246)), shared) << "a shared icon stays";

    // Cursor 300 comes from its group with its hotspot 3,4 and fIcon false.
    HCURSOR cursor = LoadCursorW(program, MAKEINTRESOURCEW(300));
    ASSERT_TRUE(cursor);
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(cursor, &info));
    EXPECT_FALSE(info.fIcon);
    EXPECT_EQ(info.xHotspot, 3u);
    EXPECT_EQ(info.yHotspot, 4u);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);

    // With a null module the ids name system icons; IDI_HAND and IDI_ERROR name the same one, so
    // LoadImageW with LR_SHARED returns the handle LoadIconW gave. An id that is no system icon
    // fails.
    HICON stop = LoadIconW(nullptr, IDI_HAND);
    ASSERT_TRUE(stop);
    EXPECT_EQ(LoadImageW(nullptr, IDI_ERROR, IMAGE_ICON, 0, 0, LR_SHARED), stop);
    EXPECT_FALSE(LoadIconW(nullptr, MAKEINTRESOURCEW(1)));
}

// A PNG file of the given width and height whose image data is cut short:
// enough for its header to be read.
std::string PngHeader(uint32_t width, uint32_t height)
{
    // Encodes a 32-bit value most significant byte first, as PNG stores numbers.
    auto big = [](uint32_t v) {
        return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                           static_cast<char>(v)};
    };
    // A chunk is its data length, then type and data, then the CRC-32 of type and data (reflected
    // polynomial 0xEDB88320, started from all ones and inverted at the end); the length leaves out
    // the 4-byte type, so IEND gets 0 and IHDR 13.
    auto chunk = [&big](const std::string& typeAndData) {
        uint32_t crc = 0xFFFFFFFF;
        for (char c : typeAndData) {
            crc ^= static_cast<uint8_t>(c);
            for (int k = 0; k < 8; ++k)
                crc = crc & 1 ? (crc >> 1) ^ 0xEDB88320 : crc >> 1;
        }
        return big(static_cast<uint32_t>(typeAndData.size() - 4)) + typeAndData + big(~crc);
    };
    // The signature, then an IHDR with the given size; the IDAT is too short to decode an image,
    // which is enough for a reader that checks only the header.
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
    // Opening a FIFO with no writer would block; a run that hangs on it is killed by the timeout
    // in Rescomp and then fails the status check.
    ASSERT_EQ(mkfifo((folder.Native() + "/pipe.png").c_str(), 0600), 0);
    folder.Write("big.ini", "");
    // truncate makes a file of 16 MiB + 1 byte (16 << 20 is 16,777,216) without writing it, one
    // byte over the limit.
    ASSERT_EQ(truncate((folder.Native() + "/big.ini").c_str(), (16 << 20) + 1), 0);
    // A height of 4097 is one over the 4096 limit the message names.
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
        {"\ntoolbar 7 16 15\n", 2, "a toolbar needs at least one button id"},
        {"toolbar 7 16 15 100 0x10000\n", 1, "bad button id"},
        {"raw 23 8\n", 1, "missing file"},
        {"raw 0 8 big.ini\n", 1, "a resource number runs from 1 to 65535"},
    };
    // Each case writes the manifest, runs rescomp and expects status 1, an error prefixed with the
    // manifest path, a colon, the line number and a colon, the case's message, and no container
    // left behind.
    for (const Case& c : cases) {
        // One manifest holds a 65536-character string, so the trace shows only its first 80
        // characters.
        SCOPED_TRACE(c.manifest.substr(0, 80));
        folder.Write("resources.txt", c.manifest);
        const std::string manifest = folder.Native() + "/resources.txt";
        const std::string container = folder.Native() + "/out.tres";
        RescompRun run = Rescomp(manifest, container);
        EXPECT_EQ(run.status, 1);
        // Lines count from 1, so a manifest that starts with two newlines reports its third line.
        EXPECT_NE(run.output.find(manifest + ":" + std::to_string(c.line) + ": "), std::string::npos) << run.output;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
        EXPECT_FALSE(FileExists(container)) << "nothing is written";
    }
    // A manifest that is no file to read.
    for (const std::string manifest :
         {folder.Native() + "/art", folder.Native() + "/pipe.png", std::string("/dev/zero")}) {
        // When the manifest itself is a folder, a FIFO or a device, the error carries no line and
        // starts with the path; rfind(..., 0) == 0 tests for that prefix.
        RescompRun run = Rescomp(manifest, folder.Native() + "/out.tres");
        EXPECT_EQ(run.status, 1) << manifest;
        EXPECT_EQ(run.output.rfind(manifest + ": ", 0), 0u) << run.output;
    }
    // Defining string 1 twice is an error only within one language; after "language 7" the same id
    // is accepted.
    folder.Write("resources.txt", "string 1 \"a\"\nlanguage 7\nstring 1 \"b\"\n");
    EXPECT_EQ(Rescomp(folder.Native() + "/resources.txt", folder.Native() + "/out.tres").status, 0)
        << "the same id in two languages";
}

// "raw" stores a file's bytes as they are under a numeric or text type (an
// HTML page, a crafted block); "toolbar" stores the toolbar record of type
// 241: version 1, the image size, the count and the ids, 16 bits each.
TEST(Rescomp, RawBytesAndToolBarRecords)
{
    TempFolder folder;
    const std::string page = "<html><body>\xC3\xA9t\xC3\xA9</body></html>";
    // The count says 5 units but only one follows; raw stores it without checking the string-block
    // layout.
    const std::string block("\x05\x00\x41\x00", 4);  // a count of 5 and one character
    folder.Write("page.html", page);
    folder.Write("cut.bin", block);
    const std::string container = folder.Native() + "/out.tres";
    // The manifest uses numbered ids 23 and 7, the text type and name Crafted and Cut, type 6
    // (string blocks) with name 3, and a toolbar 170 with image size 16 by 15 and ids 100, 0 and
    // 0x1234.
    folder.Write("resources.txt", "raw 23 7 page.html\nraw Crafted Cut cut.bin\nraw 6 3 cut.bin\n"
                                  "toolbar 170 16 15 100 0 0x1234\n");
    RescompRun run = Rescomp(folder.Native() + "/resources.txt", container);
    ASSERT_EQ(run.status, 0) << run.output;
    HMODULE module = LoadLibraryExW(Utf8ToWide(container).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_TRUE(module) << GetLastError();
    // Returns "(none)" when the resource is absent, so a failed lookup shows as a mismatch instead
    // of reading through a null handle.
    auto bytes = [&](LPCWSTR name, LPCWSTR type) {
        HRSRC found = FindResourceW(module, name, type);
        if (!found)
            return std::string("(none)");
        return std::string(static_cast<const char*>(LockResource(LoadResource(module, found))),
                           SizeofResource(module, found));
    };
    EXPECT_EQ(bytes(MAKEINTRESOURCEW(7), RT_HTML), page);
    EXPECT_EQ(bytes(L"CUT", L"crafted"), block) << "a text type, matched without case";
    EXPECT_EQ(bytes(MAKEINTRESOURCEW(3), RT_STRING), block) << "a string block as it is, cut short";
    EXPECT_EQ(bytes(MAKEINTRESOURCEW(170), MAKEINTRESOURCEW(241)),
              std::string("\x01\x00\x10\x00\x0F\x00\x03\x00\x64\x00\x00\x00\x34\x12", 14));
    FreeLibrary(module);
}

// The files a manifest names are looked for in its folder, then in the art
// folder (--art: the pictures the build draws): a file of the manifest's own
// folder wins, the dependency file names the files that were read, and
// without the art folder a file that only it holds cannot be read.
TEST(Rescomp, FilesComeFromTheArtFolderWhenTheManifestsFolderLacksThem)
{
    TempFolder folder;
    const std::string art = folder.Native() + "/art";
    ASSERT_EQ(mkdir(art.c_str(), 0700), 0);
    // Draws a picture of the given size filled with 0xFF204080 and writes it as a PNG file.
    auto picture = [](const std::string& path, int width, int height) {
        Canvas canvas(width, height, 0xFF204080);
        return WritePng(canvas.bitmap(), Utf8ToWide(path));
    };
    // own.png exists in both folders with different sizes, so the loaded size tells which folder
    // was used; drawn.png exists only in the art folder.
    ASSERT_TRUE(picture(folder.Native() + "/own.png", 2, 2));
    ASSERT_TRUE(picture(art + "/own.png", 5, 5));
    ASSERT_TRUE(picture(art + "/drawn.png", 3, 1));
    folder.Write("resources.txt", "bitmap 1 own.png\nbitmap 2 drawn.png\n");
    const std::string manifest = folder.Native() + "/resources.txt";
    const std::string container = folder.Native() + "/out.tres";

    RescompRun run = Rescomp(manifest, container, "--art '" + art + "' --depfile '" + container + ".d'");
    ASSERT_EQ(run.status, 0) << run.output;
    HMODULE module = LoadLibraryExW(Utf8ToWide(container).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_TRUE(module) << GetLastError();
    // Bitmap 1 must be the 2-by-2 picture from the manifest's folder and bitmap 2 the 3-by-1 from
    // the art folder; the pixel is the fill colour without its alpha byte.
    for (auto [id, width, height] : {std::tuple{1, 2, 2}, std::tuple{2, 3, 1}}) {
        auto bitmap = static_cast<HBITMAP>(LoadImageW(module, MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0, 0));
        ASSERT_TRUE(bitmap) << id;
        BITMAP bm{};
        GetObjectW(bitmap, sizeof(bm), &bm);
        EXPECT_EQ(bm.bmWidth, width) << id;
        EXPECT_EQ(bm.bmHeight, height) << id;
        EXPECT_EQ(PixelOf(bitmap, 0, 0), 0x204080u) << id;
        DeleteObject(bitmap);
    }
    FreeLibrary(module);
    std::ifstream in(container + ".d");
    const std::string depends((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The dependency file lists each file read by its full path, and the art copy of own.png is
    // absent because it was never read.
    EXPECT_NE(depends.find(folder.Native() + "/own.png"), std::string::npos) << depends;
    EXPECT_NE(depends.find(art + "/drawn.png"), std::string::npos) << depends;
    EXPECT_EQ(depends.find(art + "/own.png"), std::string::npos) << depends;

    // Removing the first container lets the FileExists check below show that the failed run wrote
    // nothing.
    std::remove(container.c_str());
    run = Rescomp(manifest, container);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find(manifest + ":2: "), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("drawn.png"), std::string::npos) << run.output;
    EXPECT_FALSE(FileExists(container));
}
