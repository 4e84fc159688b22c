/*
 * Tests the registry calls against a database file: each test points TESSEL_REGISTRY at a new file
 * in its own temp directory, and SetRegistryDatabase(nullptr) makes the next call open the place
 * the environment names. TearDown checks that the count of open handles is back to what SetUp saw,
 * so each test must close every key it opens. The Key wrapper does that closing, and the helpers
 * set and read string and DWORD values. The tests cover paths, value sizes, enumeration order and
 * cost, case, access rights, stale handles, RegGetValueW, switching databases, and writers in
 * several threads, forked processes and a killed process. The last test checks the file itself
 * with SQLite.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "tessel/handle.h"
#include "tessel/registry.h"
#include "win/handle.h"
#include "win/registry.h"

using namespace tessel::platform;

namespace {

// Closes the key when the test leaves the scope.
struct Key {
    // A null h means there is nothing to close, which is the state after a failed open.
    HKEY h = nullptr;
    Key() = default;
    // Copying is deleted, so each handle is closed by one Key only.
    Key(const Key&) = delete;
    ~Key()
    {
        if (h)
            RegCloseKey(h);
    }
    // Taking the address gives the HKEY slot itself, so &key goes straight to the out parameter of
    // the Reg calls. The Key object's own address then needs std::addressof.
    PHKEY operator&() { return &h; }
    operator HKEY() const { return h; }
};

// Casts any data pointer to the const BYTE* the Reg*Ex calls take.
const BYTE* Bytes(const void* p)
{
    return static_cast<const BYTE*>(p);
}

LONG SetText(HKEY key, const wchar_t* name, const wchar_t* text, DWORD type = REG_SZ)
{
    // The size counts the terminator in bytes: "ab" is (2 + 1) * sizeof(WCHAR).
    return RegSetValueExW(key, name, 0, type, Bytes(text), static_cast<DWORD>((wcslen(text) + 1) * sizeof(WCHAR)));
}

LONG SetDword(HKEY key, const wchar_t* name, DWORD value)
{
    // A DWORD value always takes 4 bytes.
    return RegSetValueExW(key, name, 0, REG_DWORD, Bytes(&value), sizeof value);
}

std::wstring GetText(HKEY key, const wchar_t* name)
{
    // The buffer is zeroed so a value stored without a terminator still reads as a string. Any
    // failure, including a value too big for 256 characters, gives "<missing>".
    wchar_t buffer[256] = {};
    DWORD size = sizeof buffer;
    return RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<LPBYTE>(buffer), &size) == ERROR_SUCCESS
               ? buffer
               : L"<missing>";
}

// Every test gets a database of its own, named by TESSEL_REGISTRY.
class Registry : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/tessel-registry-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        path_ = dir_ + "/registry.db";
        // Overwrites any value the process inherited, so every test uses its own file.
        setenv("TESSEL_REGISTRY", path_.c_str(), 1);
        // Null makes the registry pick the database from the environment again. Without it, the
        // previous test's database would stay in use.
        SetRegistryDatabase(nullptr);
        // The count before the test, compared in TearDown to catch a handle left open.
        handles_ = OpenHandleCount();
    }
    void TearDown() override
    {
        EXPECT_EQ(OpenHandleCount(), handles_) << "a key handle was left open";
        // The database is released before its directory is removed.
        SetRegistryDatabase(nullptr);
        std::filesystem::remove_all(dir_);
    }

    std::string dir_;
    std::string path_;
    size_t handles_ = 0;
};

using RegistryProcesses = Registry;

}  // namespace

TEST_F(Registry, CreateOpenCloseAndDeleteKeys)
{
    Key deep;
    DWORD disposition = 0;
    // Every key along the path is created at once, and the disposition reports the new key.
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Tessel\\Deep", 0, nullptr, REG_OPTION_NON_VOLATILE,
                              KEY_ALL_ACCESS, nullptr, &deep, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    {
        Key again;
        // A different case and a trailing backslash name the same key, so the disposition says it
        // already existed.
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"software\\TESSEL\\deep\\", 0, nullptr, 0, KEY_READ, nullptr,
                                  &again, &disposition),
                  ERROR_SUCCESS);
        EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
        Key middle;
        EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Tessel", 0, KEY_READ, &middle), ERROR_SUCCESS)
            << "intermediate keys are created";
    }

    Key missing;
    // A non-null junk value, so the test can see that a failed open writes null into the out
    // parameter.
    missing.h = reinterpret_cast<HKEY>(1);
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Nothing", 0, KEY_READ, &missing), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(missing.h, nullptr);
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Tessel", 0, KEY_READ, &missing), ERROR_FILE_NOT_FOUND)
        << "the roots are separate trees";
    // A path that starts with a backslash is rejected as a bad path, not as a missing key.
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"\\Software", 0, KEY_READ, &missing), ERROR_BAD_PATHNAME);
    // A handle the registry never gave out is reported as invalid.
    EXPECT_EQ(RegOpenKeyExW(reinterpret_cast<HKEY>(0x1234), L"", 0, KEY_READ, &missing), ERROR_INVALID_HANDLE);

    // HKEY_CLASSES_ROOT is the machine's classes key.
    Key htm;
    ASSERT_EQ(RegCreateKeyW(HKEY_CLASSES_ROOT, L".htm", &htm), ERROR_SUCCESS);
    EXPECT_EQ(SetText(htm, nullptr, L"htmlfile"), ERROR_SUCCESS);
    wchar_t text[32];
    // The old call takes and returns the size in bytes, as a LONG.
    LONG size = sizeof text;
    EXPECT_EQ(RegQueryValueW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Classes\\.htm", text, &size), ERROR_SUCCESS);
    EXPECT_STREQ(text, L"htmlfile");
    // "htmlfile" is 8 characters plus the terminator.
    EXPECT_EQ(size, static_cast<LONG>(9 * sizeof(WCHAR)));

    // A key with subkeys stays; the roots and the classes key always stay.
    EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\Tessel"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteKeyW(HKEY_CLASSES_ROOT, L""), ERROR_ACCESS_DENIED);
    // Deleting .htm through HKEY_LOCAL_MACHINE works because it is the key created through
    // HKEY_CLASSES_ROOT.
    EXPECT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Classes\\.htm"), ERROR_SUCCESS);
    // The view flag is accepted and makes no difference to which key is deleted.
    EXPECT_EQ(RegDeleteKeyExW(HKEY_CURRENT_USER, L"Software\\Tessel\\Deep", KEY_WOW64_64KEY, 0), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\Tessel\\Deep"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\Tessel"), ERROR_SUCCESS);

    // A tree goes whole.
    Key tree;
    ASSERT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, L"Tree\\A\\B", &tree), ERROR_SUCCESS);
    EXPECT_EQ(SetDword(tree, L"v", 1), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteTreeW(HKEY_CURRENT_USER, L"Tree"), ERROR_SUCCESS);
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Tree", 0, KEY_READ, &missing), ERROR_FILE_NOT_FOUND);

    // The handle is taken out of the wrapper, so its destructor does not close it a second time
    // after the test does.
    HKEY closing = deep.h;
    deep.h = nullptr;
    EXPECT_EQ(RegCloseKey(closing), ERROR_SUCCESS);
    // A marker, so a call that sets the last error would show up.
    SetLastError(1234);
    EXPECT_EQ(RegCloseKey(closing), ERROR_INVALID_HANDLE);
    EXPECT_EQ(GetLastError(), 1234u) << "results come back as the result only";
    // Closing a predefined root key is accepted and is not a double close.
    EXPECT_EQ(RegCloseKey(HKEY_LOCAL_MACHINE), ERROR_SUCCESS);
}

// The first processor's identifier is answered from the machine, in the
// original's form, in every new database.
TEST_F(Registry, ProcessorIdentifierFromTheMachine)
{
    Key processor;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0", 0, KEY_READ,
                            &processor),
              ERROR_SUCCESS);
    wchar_t text[256] = {};
    DWORD size = sizeof text;
    DWORD type = 0;
    ASSERT_EQ(RegQueryValueExW(processor, L"Identifier", nullptr, &type, reinterpret_cast<LPBYTE>(text), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    const std::wstring identifier = text;
    // The test only checks that the three labels are present, not the numbers after them.
    EXPECT_NE(identifier.find(L" Family "), std::wstring::npos) << identifier.c_str();
    EXPECT_NE(identifier.find(L" Model "), std::wstring::npos);
    EXPECT_NE(identifier.find(L" Stepping "), std::wstring::npos);
    // The reported size covers the text and its terminator.
    EXPECT_EQ(size, (identifier.size() + 1) * sizeof(WCHAR));
}

TEST_F(Registry, ValuesRoundTripWithWindowsSizes)
{
    const DWORD dword = 0x12345678;
    const ULONGLONG qword = 0x1122334455667788ull;
    const BYTE binary[] = {0, 1, 0, 0xFF, 7};
    const wchar_t multi[] = L"one\0two\0";       // two strings and the list's terminator
    const wchar_t pair[] = {0xD83D, 0xDE00, 0};  // one character above U+FFFF as UTF-16
    // Each size is in bytes exactly as stored. "unterminated" leaves out the terminator. multi is
    // "one\0two\0" plus the array's own terminator, 9 characters. REG_NONE stores nothing.
    struct Case {
        const wchar_t* name;
        DWORD type;
        const void* data;
        DWORD size;
    } cases[] = {
        {L"sz", REG_SZ, L"ab", 3 * sizeof(WCHAR)},
        {L"", REG_SZ, L"default", 8 * sizeof(WCHAR)},
        {L"accented", REG_SZ, L"\u00e9t\u00e9", 4 * sizeof(WCHAR)},
        {L"surrogates", REG_SZ, pair, 3 * sizeof(WCHAR)},
        {L"unterminated", REG_SZ, L"xyz", 3 * sizeof(WCHAR)},
        {L"expand", REG_EXPAND_SZ, L"%HOME%\\x", 9 * sizeof(WCHAR)},
        {L"multi", REG_MULTI_SZ, multi, 9 * sizeof(WCHAR)},
        {L"dword", REG_DWORD, &dword, 4},
        {L"qword", REG_QWORD, &qword, 8},
        {L"binary", REG_BINARY, binary, sizeof binary},
        {L"none", REG_NONE, nullptr, 0},
    };
    Key key;
    ASSERT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, L"Values", &key), ERROR_SUCCESS);
    for (const Case& c : cases)
        ASSERT_EQ(RegSetValueExW(key, c.name, 0, c.type, Bytes(c.data), c.size), ERROR_SUCCESS);

    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "value \"" << c.name << "\"");
        // 99 is not a value type, so it shows whether the call wrote the type. A null data pointer
        // asks for the size only.
        DWORD type = 99, size = 0;
        EXPECT_EQ(RegQueryValueExW(key, c.name, nullptr, &type, nullptr, &size), ERROR_SUCCESS);
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(size, c.size);

        // A buffer 8 bytes bigger than needed, so the full-size read has room.
        std::vector<BYTE> buffer(c.size + 8, 0xAA);
        if (c.size) {
            // One byte short of the stored size must fail and report the size it needs. Values of
            // size 0 have nothing to come up short on.
            size = c.size - 1;
            EXPECT_EQ(RegQueryValueExW(key, c.name, nullptr, &type, buffer.data(), &size), ERROR_MORE_DATA);
            EXPECT_EQ(size, c.size) << "the needed size comes back";
        }
        size = static_cast<DWORD>(buffer.size());
        ASSERT_EQ(RegQueryValueExW(key, c.name, nullptr, &type, buffer.data(), &size), ERROR_SUCCESS);
        EXPECT_EQ(size, c.size);
        if (c.size) {
            // Empty values have nothing to compare.
            EXPECT_EQ(memcmp(buffer.data(), c.data, c.size), 0);
        }
    }

    // Text stored without its terminator is handed out terminated when there is room.
    wchar_t text[8];
    DWORD size = sizeof text;
    EXPECT_EQ(RegSetValueExW(key, L"unterminated", 0, REG_SZ, Bytes(L"xyz"), 3 * sizeof(WCHAR)), ERROR_SUCCESS);
    EXPECT_EQ(RegQueryValueExW(key, L"unterminated", nullptr, nullptr, reinterpret_cast<LPBYTE>(text), &size),
              ERROR_SUCCESS);
    // The size reported is the stored size without a terminator, yet the text arrives terminated
    // because the buffer had room for one.
    EXPECT_EQ(size, 3 * sizeof(WCHAR));
    EXPECT_STREQ(text, L"xyz");

    // The narrow calls carry UTF-8 text and see the same value.
    EXPECT_EQ(RegSetValueExA(key, "narrow", 0, REG_SZ, Bytes("h\xc3\xa9llo"), 7), ERROR_SUCCESS);
    EXPECT_EQ(GetText(key, L"narrow"), L"h\u00e9llo");
    char narrow[16];
    size = sizeof narrow;
    EXPECT_EQ(RegQueryValueExA(key, "accented", nullptr, nullptr, reinterpret_cast<LPBYTE>(narrow), &size),
              ERROR_SUCCESS);
    // 6 bytes: the two accented characters take two UTF-8 bytes each, then the 't' and the
    // terminator.
    EXPECT_EQ(size, 6u);
    EXPECT_STREQ(narrow, "\xc3\xa9t\xc3\xa9");

    EXPECT_EQ(RegDeleteValueW(key, L"dword"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValueW(key, L"dword"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegQueryValueExW(key, L"dword", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
    // Data without a size pointer is a bad parameter.
    EXPECT_EQ(RegQueryValueExW(key, L"x", nullptr, nullptr, reinterpret_cast<LPBYTE>(text), nullptr),
              ERROR_INVALID_PARAMETER);
}

TEST_F(Registry, EnumerationOrderCountsAndNameBuffers)
{
    Key parent;
    ASSERT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, L"Enum", &parent), ERROR_SUCCESS);
    // Created out of order, so the enumeration must sort the names itself.
    for (const wchar_t* name : {L"gamma", L"_under", L"Beta", L"alpha2", L"\u00c4rger", L"ALPHA"}) {
        Key child;
        ASSERT_EQ(RegCreateKeyW(parent, name, &child), ERROR_SUCCESS);
    }
    // Case-insensitive alphabetical: upper-cased, '_' sorts after the letters.
    std::vector<std::wstring> keys;
    wchar_t name[64];
    for (DWORD i = 0;; ++i) {
        DWORD cch = 64;
        LONG result = RegEnumKeyExW(parent, i, name, &cch, nullptr, nullptr, nullptr, nullptr);
        if (result == ERROR_NO_MORE_ITEMS)
            break;
        ASSERT_EQ(result, ERROR_SUCCESS);
        // The count returned is the name's length without the terminator.
        EXPECT_EQ(cch, wcslen(name));
        keys.push_back(name);
    }
    // "ALPHA" comes before "alpha2" because a prefix sorts first.
    EXPECT_EQ(keys, (std::vector<std::wstring>{L"ALPHA", L"alpha2", L"Beta", L"gamma", L"_under", L"\u00c4rger"}));
    wchar_t className[16] = L"Cls";
    Key sub, beta;
    // Beta already exists, so only the new Sub gets the class.
    ASSERT_EQ(RegCreateKeyExW(parent, L"Beta\\Sub", 0, className, 0, KEY_READ, nullptr, &sub, nullptr), ERROR_SUCCESS);
    ASSERT_EQ(RegOpenKeyExW(parent, L"beta", 0, KEY_READ, &beta), ERROR_SUCCESS);
    DWORD classSize = 16;
    // The class size comes back in characters without the terminator.
    ASSERT_EQ(RegQueryInfoKeyW(sub, className, &classSize, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                               nullptr, nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_STREQ(className, L"Cls");
    EXPECT_EQ(classSize, 3u);
    classSize = 16;
    ASSERT_EQ(RegQueryInfoKeyW(beta, className, &classSize, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                               nullptr, nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(classSize, 0u) << "the class goes to the new key only";
    EXPECT_EQ(RegDeleteKeyW(parent, L"Beta\\Sub"), ERROR_SUCCESS);
    // Index 2 is Beta in the sorted order above.
    EXPECT_EQ(RegEnumKeyW(parent, 2, name, 64), ERROR_SUCCESS);
    EXPECT_STREQ(name, L"Beta");
    // A 4-character buffer cannot hold "ALPHA".
    DWORD cch = 4;
    EXPECT_EQ(RegEnumKeyExW(parent, 0, name, &cch, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
    EXPECT_EQ(cch, 6u) << "room needed, with the terminator";

    // Values come in the order they were first set; overwriting keeps the place.
    EXPECT_EQ(SetText(parent, L"zeta", L"0123456789"), ERROR_SUCCESS);
    EXPECT_EQ(SetDword(parent, L"Alpha", 1), ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExW(parent, L"mid", 0, REG_BINARY, Bytes("0123456789abcdefghijklmn"), 24), ERROR_SUCCESS);
    EXPECT_EQ(SetText(parent, L"ZETA", L"x"), ERROR_SUCCESS);
    std::vector<std::wstring> values;
    for (DWORD i = 0;; ++i) {
        DWORD nameSize = 64, type = 0, dataSize = 0;
        LONG result = RegEnumValueW(parent, i, name, &nameSize, nullptr, &type, nullptr, &dataSize);
        if (result == ERROR_NO_MORE_ITEMS)
            break;
        ASSERT_EQ(result, ERROR_SUCCESS);
        values.push_back(name);
    }
    EXPECT_EQ(values, (std::vector<std::wstring>{L"zeta", L"Alpha", L"mid"}));
    BYTE data[4];
    // The DWORD at index 1 (Alpha) needs 4 bytes, and the call reports that size.
    DWORD dataSize = 2, nameSize = 64, type = 0;
    EXPECT_EQ(RegEnumValueW(parent, 1, name, &nameSize, nullptr, &type, data, &dataSize), ERROR_MORE_DATA);
    EXPECT_EQ(dataSize, 4u);
    // "zeta" needs 5 characters including the terminator.
    nameSize = 2;
    EXPECT_EQ(RegEnumValueW(parent, 0, name, &nameSize, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
    EXPECT_EQ(nameSize, 5u);

    // Six subkeys, and the longest subkey name is 6 characters ("alpha2", "_under"). Three values,
    // and the longest value name is "Alpha" with 5 characters. The largest data is mid's 24 bytes.
    DWORD subkeys = 0, maxSubkey = 0, count = 0, maxName = 0, maxData = 0;
    ASSERT_EQ(RegQueryInfoKeyW(parent, nullptr, nullptr, nullptr, &subkeys, &maxSubkey, nullptr, &count, &maxName,
                               &maxData, nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(subkeys, 6u);
    EXPECT_EQ(maxSubkey, 6u);
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(maxName, 5u);
    EXPECT_EQ(maxData, 24u);
    // A text value whose wide size must now be reported as the largest data.
    EXPECT_EQ(SetText(parent, L"long", L"0123456789"), ERROR_SUCCESS);
    ASSERT_EQ(RegQueryInfoKeyW(parent, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &maxData,
                               nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(maxData, 11 * sizeof(WCHAR)) << "text is counted as the wide calls hand it out";

    // All children are deleted so the last enumeration finds none.
    for (const wchar_t* child : {L"gamma", L"_under", L"Beta", L"alpha2", L"\u00c4rger", L"ALPHA"})
        EXPECT_EQ(RegDeleteKeyW(parent, child), ERROR_SUCCESS);
    EXPECT_EQ(RegEnumKeyW(parent, 0, name, 64), ERROR_NO_MORE_ITEMS);
}

// The database's steps to enumerate every subkey and every value of a key
// with count of each, counting up the index as callers do.
uint64_t StepsToEnumerate(int count)
{
    Key parent;
    // Each count gets its own key, so the two runs do not share entries.
    const std::wstring path = L"Steps" + std::to_wstring(count);
    EXPECT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, path.c_str(), &parent), ERROR_SUCCESS);
    for (int i = 0; i < count; ++i) {
        // Five-digit numbers give names of equal length, so the sorted order equals the creation
        // order. Each value's data therefore equals its index, as checked at 890.
        const std::wstring name = L"Port" + std::to_wstring(10000 + i);
        Key child;
        EXPECT_EQ(RegCreateKeyW(parent, name.c_str(), &child), ERROR_SUCCESS);
        EXPECT_EQ(SetDword(parent, name.c_str(), static_cast<DWORD>(i)), ERROR_SUCCESS);
    }
    // The difference of the step counter covers only the two enumerations.
    const uint64_t before = RegistryStepsTaken();
    int keys = 0, values = 0;
    wchar_t name[64];
    // Asks each index in turn until the subkeys run out.
    while (RegEnumKeyW(parent, static_cast<DWORD>(keys), name, 64) == ERROR_SUCCESS)
        ++keys;
    for (;; ++values) {
        DWORD cch = 64, type = 0, data = 0, size = sizeof data;
        if (RegEnumValueW(parent, static_cast<DWORD>(values), name, &cch, nullptr, &type,
                          reinterpret_cast<LPBYTE>(&data), &size) != ERROR_SUCCESS)
            break;
        EXPECT_EQ(data, static_cast<DWORD>(values));
    }
    const uint64_t steps = RegistryStepsTaken() - before;
    EXPECT_EQ(keys, count);
    EXPECT_EQ(values, count);
    return steps;
}

TEST_F(Registry, EnumeratingAKeyCostsTheSameForEachIndex)
{
    // Four times the subkeys and values: four times the work, not sixteen.
    const uint64_t small = StepsToEnumerate(100);
    const uint64_t large = StepsToEnumerate(400);
    // The step counts are stored in the test report, so they can be compared between runs.
    RecordProperty("steps_100", std::to_string(small));
    RecordProperty("steps_400", std::to_string(large));
    ASSERT_GT(small, 0u);
    // Linear work gives about 4 times the steps. Work that rescans the earlier entries for each
    // index would give about 16 times.
    EXPECT_LT(large, small * 5) << small << " steps for 100, " << large << " for 400";
}

// An enumeration through one handle answers each index as a fresh handle
// would at that moment, whatever changed in between.
TEST_F(Registry, EnumerationSeesChangesMadeWhileItRuns)
{
    struct Case {
        const char* what;
        std::function<void(HKEY)> change;
        DWORD from;  // index asked after the change
    };
    // Each name is both a subkey and a DWORD value, so every change moves both lists at once.
    auto add = [](const wchar_t* name) {
        return [name](HKEY parent) {
            Key child;
            ASSERT_EQ(RegCreateKeyW(parent, name, &child), ERROR_SUCCESS);
            ASSERT_EQ(SetDword(parent, name, 7), ERROR_SUCCESS);
        };
    };
    auto remove = [](const wchar_t* name) {
        return [name](HKEY parent) {
            ASSERT_EQ(RegDeleteKeyW(parent, name), ERROR_SUCCESS);
            ASSERT_EQ(RegDeleteValueW(parent, name), ERROR_SUCCESS);
        };
    };
    // Before each change the handle has read indexes 0 to 2 (A, B, C). Then it continues at the
    // given index. For example, after A is removed, index 3 over B, C, D, E must give E, as a
    // fresh handle does.
    const Case cases[] = {
        {"added before the last one seen", add(L"B1"), 3},
        {"added after it", add(L"Z9"), 3},
        {"removed before it", remove(L"A"), 3},
        {"the last one seen removed", remove(L"C"), 3},
        {"the next one removed", remove(L"D"), 3},
        {"nothing changed, the index goes back", [](HKEY) {}, 1},
        {"nothing changed, the index skips one", [](HKEY) {}, 4},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::wstring path = L"Moving" + std::to_wstring(++round);
        Key parent;
        ASSERT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, path.c_str(), &parent), ERROR_SUCCESS);
        for (const wchar_t* name : {L"A", L"B", L"C", L"D", L"E"})
            add(name)(parent);
        wchar_t name[16];
        DWORD cch = 16;
        // Reads indexes 0 to 2 of keys and values first, so the handle has an enumeration in
        // progress before the change.
        for (DWORD i = 0; i <= 2; ++i) {
            ASSERT_EQ(RegEnumKeyW(parent, i, name, 16), ERROR_SUCCESS);
            cch = 16;
            ASSERT_EQ(RegEnumValueW(parent, i, name, &cch, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
        }
        c.change(parent);
        Key fresh;
        // Opened after the change, so it gives the reference answer for every index.
        ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &fresh), ERROR_SUCCESS);
        for (DWORD i = c.from;; ++i) {
            wchar_t seen[16] = L"?", expected[16] = L"?";
            const LONG result = RegEnumKeyW(parent, i, seen, 16);
            // The results must match too, including ERROR_NO_MORE_ITEMS at the same index.
            ASSERT_EQ(result, RegEnumKeyW(fresh, i, expected, 16)) << "subkey " << i;
            EXPECT_STREQ(seen, expected) << "subkey " << i;
            DWORD seenSize = 16, expectedSize = 16;
            const LONG valueResult = RegEnumValueW(parent, i, seen, &seenSize, nullptr, nullptr, nullptr, nullptr);
            ASSERT_EQ(valueResult, RegEnumValueW(fresh, i, expected, &expectedSize, nullptr, nullptr, nullptr, nullptr))
                << "value " << i;
            if (valueResult == ERROR_SUCCESS)
                EXPECT_STREQ(seen, expected) << "value " << i;
            // The loop stops only once both lists are used up on both handles.
            if (result == ERROR_NO_MORE_ITEMS && valueResult == ERROR_NO_MORE_ITEMS)
                break;
        }
    }
}

TEST_F(Registry, NamesIgnoreCaseAndKeepTheirSpelling)
{
    // Pairs that differ only in case, in several scripts. The Greek pair also maps the final sigma
    // to the capital sigma.
    const struct {
        const wchar_t* created;
        const wchar_t* other;
    } pairs[] = {
        {L"MixedCase", L"mIXEDcASE"},
        {L"\u00e9t\u00e9", L"\u00c9T\u00c9"},                                                // Latin-1
        {L"\u0151\u00ff", L"\u0150\u0178"},                                                  // Latin Extended-A
        {L"\u03c9\u03bc\u03ad\u03b3\u03b1\u03c2", L"\u03a9\u039c\u0388\u0393\u0391\u03a3"},  // Greek, final sigma
        {L"\u043f\u0440\u0438\u0432\u0435\u0442\u0451", L"\u041f\u0420\u0418\u0412\u0415\u0422\u0401"},  // Cyrillic
    };
    Key root;
    ASSERT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, L"Case", &root), ERROR_SUCCESS);
    for (const auto& p : pairs) {
        SCOPED_TRACE(testing::Message() << "name " << p.created);
        Key created, other;
        // Created in one spelling and then opened in the other. The value is written under both
        // spellings, and a single value must hold the last write.
        ASSERT_EQ(RegCreateKeyW(root, p.created, &created), ERROR_SUCCESS);
        EXPECT_EQ(RegOpenKeyExW(root, p.other, 0, KEY_READ, &other), ERROR_SUCCESS);
        EXPECT_EQ(SetText(root, p.created, L"first"), ERROR_SUCCESS);
        EXPECT_EQ(SetText(root, p.other, L"second"), ERROR_SUCCESS);
        EXPECT_EQ(GetText(root, p.created), L"second");
    }
    DWORD subkeys = 0, values = 0;
    ASSERT_EQ(RegQueryInfoKeyW(root, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr, nullptr,
                               nullptr, nullptr),
              ERROR_SUCCESS);
    // Exactly one subkey and one value for each pair, so no spelling made a second entry.
    EXPECT_EQ(subkeys, std::size(pairs));
    EXPECT_EQ(values, std::size(pairs));
    wchar_t name[32];
    DWORD cch = 32;
    ASSERT_EQ(RegEnumValueW(root, 0, name, &cch, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_STREQ(name, L"MixedCase") << "the first spelling stays";

    Key distinct;
    // A prefix of an existing name does not match.
    EXPECT_EQ(RegOpenKeyExW(root, L"MixedCas", 0, KEY_READ, &distinct), ERROR_FILE_NOT_FOUND);
    // A null subkey empties Case itself of subkeys and values.
    EXPECT_EQ(RegDeleteTreeW(root, nullptr), ERROR_SUCCESS);
}

TEST_F(Registry, AccessRightsOfTheHandleAreEnforced)
{
    {
        // The block closes the setup handle before the rights are tested.
        Key setup;
        ASSERT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, L"Rights\\Existing", &setup), ERROR_SUCCESS);
        ASSERT_EQ(SetDword(setup, L"kept", 7), ERROR_SUCCESS);
    }
    Key reader, writer, viewed;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Rights", 0, KEY_READ | KEY_WOW64_32KEY, &reader), ERROR_SUCCESS);
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Rights", 0, KEY_WRITE, &writer), ERROR_SUCCESS);
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Rights\\Existing", 0, KEY_QUERY_VALUE | KEY_WOW64_64KEY, &viewed),
              ERROR_SUCCESS);

    DWORD value = 0, size = sizeof value;
    // Each call needs a right its handle was not opened with, so each is refused with
    // ERROR_ACCESS_DENIED.
    EXPECT_EQ(RegSetValueExW(reader, L"v", 0, REG_DWORD, Bytes(&value), 4), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteValueW(viewed, L"kept"), ERROR_ACCESS_DENIED);
    Key sub;
    EXPECT_EQ(RegCreateKeyExW(reader, L"New", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub, nullptr),
              ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegCreateKeyExW(reader, L"Existing", 0, nullptr, 0, KEY_READ, nullptr, &sub, nullptr), ERROR_SUCCESS)
        << "an existing key opens without the right to create";
    // A handle with KEY_WRITE alone cannot read values.
    EXPECT_EQ(RegQueryValueExW(writer, L"v", nullptr, nullptr, nullptr, &size), ERROR_ACCESS_DENIED);
    wchar_t name[16];
    // KEY_QUERY_VALUE alone does not allow listing the subkeys.
    EXPECT_EQ(RegEnumKeyW(viewed, 0, name, 16), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteTreeW(reader, nullptr), ERROR_ACCESS_DENIED);

    // Once the writer has set v, the reader sees it.
    EXPECT_EQ(RegSetValueExW(writer, L"v", 0, REG_DWORD, Bytes(&value), 4), ERROR_SUCCESS);
    EXPECT_EQ(RegQueryValueExW(reader, L"v", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(RegQueryValueExW(viewed, L"kept", nullptr, nullptr, reinterpret_cast<LPBYTE>(&value), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(value, 7u) << "one view for both view flags";
}

TEST_F(Registry, HandleOfADeletedKeyAnswersKeyDeleted)
{
    Key doomed, sub;
    ASSERT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, L"Doomed", &doomed), ERROR_SUCCESS);
    ASSERT_EQ(SetDword(doomed, L"v", 1), ERROR_SUCCESS);
    // The key is deleted while doomed is still open, then a key of the same name is created.
    ASSERT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, L"Doomed"), ERROR_SUCCESS);
    Key recreated;
    ASSERT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, L"Doomed", &recreated), ERROR_SUCCESS);

    DWORD size = 0;
    wchar_t name[16];
    // Every call through the stale handle gives ERROR_KEY_DELETED instead of reaching the new key
    // of the same name.
    EXPECT_EQ(RegQueryValueExW(doomed, L"v", nullptr, nullptr, nullptr, &size), ERROR_KEY_DELETED);
    EXPECT_EQ(SetDword(doomed, L"v", 2), ERROR_KEY_DELETED);
    EXPECT_EQ(RegCreateKeyW(doomed, L"Child", &sub), ERROR_KEY_DELETED);
    EXPECT_EQ(RegEnumKeyW(doomed, 0, name, 16), ERROR_KEY_DELETED);
    EXPECT_EQ(RegQueryInfoKeyW(doomed, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                               nullptr, nullptr),
              ERROR_KEY_DELETED);
    EXPECT_EQ(RegQueryValueExW(recreated, L"v", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND)
        << "the new key is a new key";
}

TEST_F(Registry, GetValueChecksTypesAndTerminatesText)
{
    Key key;
    ASSERT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, L"Get", &key), ERROR_SUCCESS);
    // The variable that the expansion below has to fill in.
    setenv("TESSEL_REGISTRY_TEST_DIR", "/opt/x", 1);
    // Stored without a terminator.
    ASSERT_EQ(RegSetValueExW(key, L"bare", 0, REG_SZ, Bytes(L"abc"), 3 * sizeof(WCHAR)), ERROR_SUCCESS);
    // One variable that is set and one that is not.
    ASSERT_EQ(SetText(key, L"path", L"%TESSEL_REGISTRY_TEST_DIR%\\bin;%NOT_SET_ANYWHERE%", REG_EXPAND_SZ),
              ERROR_SUCCESS);
    ASSERT_EQ(SetDword(key, L"number", 5), ERROR_SUCCESS);
    // Binary data of 4 and of 3 bytes, to test what RRF_RT_DWORD accepts.
    ASSERT_EQ(RegSetValueExW(key, L"four", 0, REG_BINARY, Bytes("\1\0\0\0"), 4), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(key, L"three", 0, REG_BINARY, Bytes("\1\0\0"), 3), ERROR_SUCCESS);

    wchar_t text[64];
    DWORD type = 0, size = sizeof text;
    EXPECT_EQ(RegGetValueW(HKEY_CURRENT_USER, L"Get", L"bare", RRF_RT_REG_SZ, &type, text, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 4 * sizeof(WCHAR)) << "the terminator is added and counted";
    EXPECT_STREQ(text, L"abc");

    size = sizeof text;
    // Asking for REG_SZ also accepts an expandable value: it is expanded and reported as REG_SZ. A
    // variable that is not set stays as written.
    EXPECT_EQ(RegGetValueW(key, nullptr, L"path", RRF_RT_REG_SZ, &type, text, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    EXPECT_STREQ(text, L"/opt/x\\bin;%NOT_SET_ANYWHERE%");
    size = sizeof text;
    // RRF_NOEXPAND gives the stored text and its real type.
    EXPECT_EQ(RegGetValueW(key, nullptr, L"path", RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND, &type, text, &size),
              ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_EXPAND_SZ));
    EXPECT_STREQ(text, L"%TESSEL_REGISTRY_TEST_DIR%\\bin;%NOT_SET_ANYWHERE%");
    // Without RRF_NOEXPAND, asking for REG_EXPAND_SZ alone is refused as a bad parameter.
    EXPECT_EQ(RegGetValueW(key, nullptr, L"path", RRF_RT_REG_EXPAND_SZ, &type, text, &size), ERROR_INVALID_PARAMETER);

    DWORD number = 0;
    size = sizeof number;
    EXPECT_EQ(RegGetValueW(key, nullptr, L"number", RRF_RT_DWORD, &type, &number, &size), ERROR_SUCCESS);
    EXPECT_EQ(number, 5u);
    size = sizeof number;
    // A 4-byte binary value passes as a DWORD.
    EXPECT_EQ(RegGetValueW(key, nullptr, L"four", RRF_RT_DWORD, &type, &number, &size), ERROR_SUCCESS);
    EXPECT_EQ(number, 1u);
    size = sizeof number;
    // A 3-byte binary value does not, because it is not DWORD-sized.
    EXPECT_EQ(RegGetValueW(key, nullptr, L"three", RRF_RT_DWORD, &type, &number, &size), ERROR_DATATYPE_MISMATCH);
    size = sizeof text;
    // A DWORD is not REG_SZ. RRF_ZEROONFAILURE clears the buffer on that failure.
    EXPECT_EQ(RegGetValueW(key, nullptr, L"number", RRF_RT_REG_SZ | RRF_ZEROONFAILURE, &type, text, &size),
              ERROR_UNSUPPORTED_TYPE);
    EXPECT_EQ(text[0], L'\0') << "zeroed on failure";
    // Two bytes are too few. The size reported includes the terminator the call adds.
    size = 2;
    EXPECT_EQ(RegGetValueW(key, nullptr, L"bare", RRF_RT_ANY, &type, text, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 4 * sizeof(WCHAR));
    // A missing subkey is found missing even with a null data pointer.
    EXPECT_EQ(RegGetValueW(key, L"Nothing", L"bare", RRF_RT_ANY, &type, nullptr, &size), ERROR_FILE_NOT_FOUND);

    // The old default-value query answers "" for a key without one.
    LONG oldSize = sizeof text;
    EXPECT_EQ(RegQueryValueW(HKEY_CURRENT_USER, L"Get", text, &oldSize), ERROR_SUCCESS);
    // The size is one WCHAR: the terminator alone.
    EXPECT_EQ(oldSize, static_cast<LONG>(sizeof(WCHAR)));
    EXPECT_STREQ(text, L"");
}

TEST_F(Registry, SwitchingDatabasesAndTheDefaultPlace)
{
    Key key;
    ASSERT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, L"Switch", &key), ERROR_SUCCESS);
    ASSERT_EQ(SetDword(key, L"v", 1), ERROR_SUCCESS);

    std::string other = dir_ + "/other.db";
    // Switches to a new database file for this process.
    SetRegistryDatabase(other.c_str());
    DWORD size = 0;
    Key missing;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Switch", 0, KEY_READ, &missing), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegQueryValueExW(key, L"v", nullptr, nullptr, nullptr, &size), ERROR_KEY_DELETED)
        << "a handle belongs to its database";
    // Selecting the new database created its file.
    EXPECT_TRUE(std::filesystem::exists(other));

    // Without TESSEL_REGISTRY the database lives under XDG_DATA_HOME, folder and all.
    unsetenv("TESSEL_REGISTRY");
    setenv("XDG_DATA_HOME", (dir_ + "/data").c_str(), 1);
    // Resolves the place again, now from XDG_DATA_HOME.
    SetRegistryDatabase(nullptr);
    Key fresh;
    ASSERT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, L"Switch", &fresh), ERROR_SUCCESS);
    // The path is $XDG_DATA_HOME/tessel/registry.db, and the missing folders were created on first
    // use.
    EXPECT_TRUE(std::filesystem::exists(dir_ + "/data/tessel/registry.db"));

    // Back to the first database, whose data must still be in its file.
    setenv("TESSEL_REGISTRY", path_.c_str(), 1);
    SetRegistryDatabase(nullptr);
    Key back;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Switch", 0, KEY_READ, &back), ERROR_SUCCESS);
    DWORD value = 0;
    size = sizeof value;
    EXPECT_EQ(RegQueryValueExW(back, L"v", nullptr, nullptr, reinterpret_cast<LPBYTE>(&value), &size), ERROR_SUCCESS);
    EXPECT_EQ(value, 1u);
}

TEST_F(Registry, NotADatabaseIsReportedAndNothingElseIsTouched)
{
    std::string junk = dir_ + "/junk.db";
    FILE* f = fopen(junk.c_str(), "w");
    ASSERT_NE(f, nullptr);
    // Enough text to fill a header, so the file is read and rejected instead of looking empty.
    fputs("this is not a database, and it is long enough to have a header of sorts......", f);
    fclose(f);
    auto before = std::filesystem::file_size(junk);
    SetRegistryDatabase(junk.c_str());
    Key key;
    // Opening a file that is not a database fails with ERROR_BADDB and no handle.
    EXPECT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, L"X", &key), ERROR_BADDB);
    EXPECT_EQ(key.h, nullptr);
    // The file keeps its size, so nothing was written into it.
    EXPECT_EQ(std::filesystem::file_size(junk), before);
}

// Two processes (one of them with two threads) write into one key at once:
// every value arrives, and each side reads what the other committed.
TEST_F(RegistryProcesses, ConcurrentWritersLoseNothing)
{
    // Each of the three writers writes 150 values into the same key.
    constexpr int kEach = 150;
    Key setup;
    // The key is created before the fork, so the child starts with a copy of a process whose
    // database is already open.
    ASSERT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, L"Before", &setup), ERROR_SUCCESS);  // the parent's database is open

    // Opens or creates Shared\Both for every value, sets prefix + i to i * 7, closes the key
    // again, and counts every failed step.
    auto writeAll = [](const wchar_t* prefix) {
        int failures = 0;
        for (int i = 0; i < kEach; ++i) {
            HKEY key = nullptr;
            DWORD disposition = 0;
            if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Shared\\Both", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                                &disposition) != ERROR_SUCCESS) {
                ++failures;
                continue;
            }
            std::wstring name = prefix + std::to_wstring(i);
            DWORD value = static_cast<DWORD>(i * 7);
            failures += RegSetValueExW(key, name.c_str(), 0, REG_DWORD, Bytes(&value), 4) != ERROR_SUCCESS;
            RegCloseKey(key);
        }
        return failures;
    };

    pid_t child = fork();
    ASSERT_NE(child, -1);
    // _exit skips the copied gtest state and the atexit handlers, so only the exit code reports
    // the child's result.
    if (child == 0)
        _exit(writeAll(L"child") == 0 ? 0 : 1);
    // -1 shows a thread that never stored its count.
    int threadFailures = -1;
    std::thread thread([&] { threadFailures = writeAll(L"thread"); });
    EXPECT_EQ(writeAll(L"parent"), 0);
    thread.join();
    EXPECT_EQ(threadFailures, 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);

    Key shared;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Shared\\Both", 0, KEY_READ, &shared), ERROR_SUCCESS);
    DWORD count = 0;
    ASSERT_EQ(RegQueryInfoKeyW(shared, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count, nullptr, nullptr,
                               nullptr, nullptr),
              ERROR_SUCCESS);
    // 3 writers times 150 values gives 450, so no value was lost or written twice.
    EXPECT_EQ(count, 3u * kEach);
    for (const wchar_t* prefix : {L"child", L"parent", L"thread"}) {
        for (int i = 0; i < kEach; ++i) {
            std::wstring name = prefix + std::to_wstring(i);
            DWORD value = 0, size = 4;
            ASSERT_EQ(RegQueryValueExW(shared, name.c_str(), nullptr, nullptr, reinterpret_cast<LPBYTE>(&value), &size),
                      ERROR_SUCCESS);
            EXPECT_EQ(value, static_cast<DWORD>(i * 7));
        }
    }
}

// Threads of one process share its connection and its prepared queries:
// each reads back exactly what it wrote while the others write, enumerate
// and count (a count runs two queries at once) beside it.
TEST_F(Registry, ThreadsSharingTheConnectionReadWhatTheyWrote)
{
    constexpr int kThreads = 4;
    constexpr int kEach = 60;
    // -1 marks a thread that never reported.
    std::vector<int> failures(kThreads, -1);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &failures] {
            int failed = 0;
            Key key;
            // Each thread has its own key, so its own writes set every count it sees.
            const std::wstring path = L"Threads\\T" + std::to_wstring(t);
            failed += RegCreateKeyW(HKEY_CURRENT_USER, path.c_str(), &key) != ERROR_SUCCESS;
            for (int i = 0; i < kEach; ++i) {
                const std::wstring name = L"v" + std::to_wstring(i);
                // For example, thread 2 at i = 5 writes 2005.
                failed += SetDword(key, name.c_str(), static_cast<DWORD>(t * 1000 + i)) != ERROR_SUCCESS;
                DWORD value = 0, size = sizeof value, values = 0;
                failed += RegQueryValueExW(key, name.c_str(), nullptr, nullptr, reinterpret_cast<LPBYTE>(&value),
                                           &size) != ERROR_SUCCESS ||
                          value != static_cast<DWORD>(t * 1000 + i);
                // After the i-th write, the thread's key holds exactly i + 1 values.
                failed += RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr,
                                           nullptr, nullptr, nullptr) != ERROR_SUCCESS ||
                          values != static_cast<DWORD>(i + 1);
            }
            // Values come in the order they were set, so index n holds t * 1000 + n. The list has
            // to end at exactly 60.
            for (DWORD index = 0;; ++index) {
                wchar_t name[16];
                DWORD cch = 16, value = 0, size = sizeof value;
                if (RegEnumValueW(key, index, name, &cch, nullptr, nullptr, reinterpret_cast<LPBYTE>(&value), &size) !=
                    ERROR_SUCCESS) {
                    failed += index != static_cast<DWORD>(kEach);
                    break;
                }
                failed += value != static_cast<DWORD>(t * 1000) + index;
            }
            // Each thread writes only its own slot, read after the join.
            failures[static_cast<size_t>(t)] = failed;
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(failures[static_cast<size_t>(t)], 0) << "thread " << t;
}

// A writer killed at any moment leaves the last value it committed, whole.
TEST_F(RegistryProcesses, KilledWriterLeavesTheLastValueWhole)
{
    // 48 KiB per write, so a kill can land in the middle of one.
    constexpr size_t kBlob = 48 * 1024;
    // Every byte depends on the round, and the first 4 bytes hold the round number. A read can
    // then tell its round and rebuild the whole blob to compare. For example, round 1 is filled
    // with byte 38.
    auto blobOf = [](DWORD round) {
        std::vector<BYTE> blob(kBlob, static_cast<BYTE>(round * 37 + 1));
        memcpy(blob.data(), &round, sizeof round);
        return blob;
    };
    Key key;
    ASSERT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, L"Crash", &key), ERROR_SUCCESS);
    std::vector<BYTE> first = blobOf(0);
    // Round 0 is committed before any child starts, so there is always a whole value to find.
    ASSERT_EQ(RegSetValueExW(key, L"blob", 0, REG_BINARY, first.data(), kBlob), ERROR_SUCCESS);

    DWORD highest = 0;
    for (int attempt = 0; attempt < 12; ++attempt) {
        int committed[2];
        // The child reports its first commit through this pipe.
        ASSERT_EQ(pipe(committed), 0);
        pid_t child = fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            close(committed[0]);
            // The child writes rounds without end from highest + 1 on. Only SIGKILL stops it. It
            // reports on the pipe after the first of them commits.
            for (DWORD round = highest + 1;; ++round) {
                std::vector<BYTE> blob = blobOf(round);
                if (RegSetValueExW(key, L"blob", 0, REG_BINARY, blob.data(), kBlob) == ERROR_SUCCESS &&
                    round == highest + 1) {
                    char done = 1;
                    (void)!write(committed[1], &done, 1);
                }
            }
        }
        // The parent closes its write end, so the read below returns if the child dies before it
        // reports.
        close(committed[1]);
        // Kill only after the first commit, so a slow start on a loaded machine
        // still gives the test something to check; then at varying moments.
        char done = 0;
        EXPECT_EQ(read(committed[0], &done, 1), 1);
        close(committed[0]);
        // Waits 0, 7, 14 and so on up to 77 ms, so the kills land at different points of a write.
        std::this_thread::sleep_for(std::chrono::milliseconds(attempt * 7));
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);

        std::vector<BYTE> read(kBlob + 16);
        DWORD size = static_cast<DWORD>(read.size());
        ASSERT_EQ(RegQueryValueExW(key, L"blob", nullptr, nullptr, read.data(), &size), ERROR_SUCCESS);
        // The value must have its full size, not a cut one.
        ASSERT_EQ(size, kBlob);
        DWORD round = 0;
        memcpy(&round, read.data(), sizeof round);
        read.resize(size);
        // The blob must match the round named in its first bytes in full, with no mix of two
        // rounds.
        ASSERT_EQ(read, blobOf(round)) << "attempt " << attempt;
        // The child committed at least round highest + 1, so every attempt must see a newer round.
        EXPECT_GT(round, highest);
        highest = round;
    }
    EXPECT_GT(highest, 0u) << "the writers got some rounds done";

    sqlite3* db = nullptr;
    // Opens the file with SQLite directly, outside the registry calls.
    ASSERT_EQ(sqlite3_open(path_.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* check = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(check), SQLITE_ROW);
    // integrity_check returns a single "ok" row when it finds no damage.
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(check, 0)), "ok");
    sqlite3_finalize(check);
    sqlite3_close(db);
}
