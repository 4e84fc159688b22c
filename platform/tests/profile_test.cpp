// Ini files through the profile functions, on real files.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "sim/harness/ChildProcess.h"
#include "win/codepage.h"
#include "win/error.h"
#include "win/file.h"
#include "win/profile.h"
#include "win/wtext.h"

using tessel::platform::Utf8ToWide;
using tessel::platform::WideToUtf16Le;
using tessel::platform::WideToUtf8;

namespace {

class Profile : public testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp fills in the XXXXXX in place, so the pattern has to be a writable array and not
        // a string literal; dir_ then holds the name of the directory it created.
        char pattern[] = "/tmp/tessel-profile-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    // Removes the directory and whatever a test left in it. gtest runs TearDown after a failed
    // assertion too, so the files of a failing test go as well.
    void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }

    // The POSIX path that the test's own file helpers use. The profile calls get the WinPath form
    // instead.
    std::string PathOf(const std::string& name) const { return dir_ + "/" + name; }
    // The file's name as the system passes it: with backslashes.
    std::wstring WinPath(const std::string& name) const
    {
        // Every '/' turns into '\', so a name like /tmp/x/app.ini reaches the profile calls as
        // \tmp\x\app.ini. Every test therefore goes through their handling of backslash paths.
        std::wstring path = Utf8ToWide(PathOf(name));
        for (wchar_t& c : path) {
            if (c == L'/')
                c = L'\\';
        }
        return path;
    }
    void Put(const std::string& name, const std::string& bytes) const
    {
        // Binary mode keeps "\r\n" and any byte exactly as given. The temporary stream is
        // destroyed at the end of the statement, so the file is complete before the next call
        // reads it.
        std::ofstream(PathOf(name), std::ios::binary) << bytes;
    }
    std::string Bytes(const std::string& name) const
    {
        // Reads the whole file in binary, so a test can compare the bytes a write left behind with
        // the exact bytes it expects.
        std::ifstream in(PathOf(name), std::ios::binary);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }
    // Lists the directory without "." and "..". The order is whatever readdir gives, so a caller
    // that expects more than one name sorts the list first.
    std::vector<std::string> Entries() const
    {
        std::vector<std::string> names;
        DIR* d = opendir(dir_.c_str());
        while (dirent* e = readdir(d)) {
            // Tests compare the result against the expected files alone, so no lock, backup or
            // temporary file may remain next to them.
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                names.push_back(e->d_name);
        }
        closedir(d);
        return names;
    }

    std::string dir_;
};

struct Read {
    // For example, for a list read with size 13 and count 11, text is "Alpha\0Beta\0\0#": the two
    // terminators and one untouched '#'.
    std::wstring text;  // the buffer up to the count and the terminators after it (a list: and one more)
    // The value GetPrivateProfileStringW returned: the characters it reports as written, without a
    // terminator.
    DWORD count;
    // GetLastError taken right after the call. It is 12345 if the call did not set it.
    DWORD error;
};

Read GetString(const wchar_t* section, const wchar_t* key, const wchar_t* defaultValue, const std::wstring& file,
               DWORD size = 256)
{
    // Filling with '#' leaves a mark on every position the call did not write, so the kept text
    // shows how far the call wrote.
    std::wstring buffer(size, L'#');
    // A marker value, so a call that leaves the last error alone can be told from one that sets
    // ERROR_SUCCESS.
    SetLastError(12345);
    const DWORD count = GetPrivateProfileStringW(section, key, defaultValue, buffer.data(), size, file.c_str());
    const DWORD error = GetLastError();
    // A null section asks for the list of section names, and a null key asks for the key names of
    // one section. Both come back as a list ending in an extra terminator.
    const bool list = !section || !key;
    // The min keeps substr inside the buffer when the result was cut. For example, size 2 with
    // count 0 in list form keeps min(2, 2) = 2 characters, "\0\0".
    const size_t shown = std::min<size_t>(size, count + (list ? 2 : 1));  // a list may end in two terminators
    return {buffer.substr(0, shown), count, error};
}

// A value read back with room to spare: the text without its terminator.
std::wstring Value(const wchar_t* section, const wchar_t* key, const std::wstring& file)
{
    // The placeholder default makes a missing key show up as "<missing>" rather than as an empty
    // value.
    Read read = GetString(section, key, L"<missing>", file);
    // Drops the single terminator that GetString kept after a value. This assumes the value fits
    // the 256-character buffer.
    read.text.pop_back();
    return read.text;
}

// One file for many lookup rules: blanks around names, quoted and half-quoted values, an empty
// value, a line without '=', a ';' inside a value, a commented-out key, a non-ASCII section and
// key written in UTF-8, and a second section whose name differs only in case.
const char* kSample = "; settings of the wizard\r\n"
                      "[Settings]\r\n"
                      "  ModelID =  ABC-1  \r\n"
                      "Quoted=\"  spaced  \"\r\n"
                      "Single='x'\r\n"
                      "Unbalanced=\"x\r\n"
                      "Empty=\r\n"
                      "NoEquals\r\n"
                      "Inline=a ; not a comment\r\n"
                      ";Hidden=1\r\n"
                      "\r\n"
                      "[R\xC3\xA9glages]\r\n"
                      "Cl\xC3\xA9=\xE2\x82\xAC"
                      "uro\r\n"
                      "[settings]\r\n"
                      "Later=2\r\n"
                      "[Other]\r\n"
                      "ModelID=other\r\n";

// A writer in a process of its own: on "go", 100 keys of its own into the
// file, then its count of failed writes.
int ProfileWriter()
{
    // The parent sets both variables when it starts the child (see ChildProcess at the end of this
    // file).
    const std::wstring file = Utf8ToWide(getenv("PROFILE_FILE"));
    const std::wstring writer = Utf8ToWide(getenv("PROFILE_WRITER"));
    // Waiting for "go" lets the parent start all writers first, so their writes overlap. Any other
    // message ends the child with 1.
    if (tessel::harness::HearFromParent() != "go")
        return 1;
    int failed = 0;
    for (int i = 0; i < 100; ++i) {
        const std::wstring key = writer + L"-" + std::to_wstring(i);
        // Odd and even i go to different sections, and the key is also the value. For example,
        // writer 2 at i = 3 writes 2-3=2-3 into [Odd].
        if (!WritePrivateProfileStringW(i % 2 ? L"Odd" : L"Even", key.c_str(), key.c_str(), file.c_str()))
            ++failed;
    }
    // The count goes back as text, and the parent expects "0".
    tessel::harness::TellParent(std::to_string(failed));
    return 0;
}

// Registered during static initialisation, so the harness can start this test binary in the
// "profile-writer" mode. The bool only exists to make that call happen.
const bool kWriter = tessel::harness::RegisterChildMode("profile-writer", ProfileWriter);

}  // namespace

TEST_F(Profile, ReadsValuesWithTheOriginalsRules)
{
    Put("app.ini", kSample);
    const std::wstring file = WinPath("app.ini");
    // The rows expect blanks trimmed from names and values, case ignored, one matching pair of
    // quotes stripped, a ';' inside a value kept, and an unmatched quote kept. A missing key or
    // section gives the default with its trailing blanks trimmed and its leading ones kept (" d "
    // becomes " d"), gives "" for a null default, and sets ERROR_FILE_NOT_FOUND.
    struct Case {
        const wchar_t* section;
        const wchar_t* key;
        const wchar_t* defaultValue;
        std::wstring value;
        DWORD error;
    } cases[] = {
        {L"Settings", L"ModelID", L"d", L"ABC-1", ERROR_SUCCESS},
        {L"SETTINGS", L"modelid", L"d", L"ABC-1", ERROR_SUCCESS},
        {L" Settings ", L" ModelID", L"d", L"ABC-1", ERROR_SUCCESS},
        {L"Settings", L"Quoted", L"d", L"  spaced  ", ERROR_SUCCESS},
        {L"Settings", L"Single", L"d", L"x", ERROR_SUCCESS},
        {L"Settings", L"Unbalanced", L"d", L"\"x", ERROR_SUCCESS},
        {L"Settings", L"Empty", L"d", L"", ERROR_SUCCESS},
        {L"Settings", L"NoEquals", L"d", L"", ERROR_SUCCESS},
        {L"Settings", L"Inline", L"d", L"a ; not a comment", ERROR_SUCCESS},
        {L"Settings", L"Later", L"d", L"2", ERROR_SUCCESS},  // sections of one name are one section
        {L"Other", L"ModelID", L"d", L"other", ERROR_SUCCESS},
        {L"R\u00C9GLAGES", L"CL\u00C9", L"d", L"\u20ACuro", ERROR_SUCCESS},
        {L"Settings", L";Hidden", L"d", L"d", ERROR_FILE_NOT_FOUND},
        {L"Settings", L"Missing", L"dflt \t ", L"dflt", ERROR_FILE_NOT_FOUND},
        {L"Settings", L"Missing", nullptr, L"", ERROR_FILE_NOT_FOUND},
        {L"Nowhere", L"ModelID", L" d ", L" d", ERROR_FILE_NOT_FOUND},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.section << " / " << c.key);
        const Read read = GetString(c.section, c.key, c.defaultValue, file);
        // The text must be the value followed by exactly one terminator. GetString keeps count + 1
        // characters, so a missing terminator or an off-by-one count fails here.
        EXPECT_EQ(read.text, c.value + L'\0');
        EXPECT_EQ(read.count, c.value.size());
        EXPECT_EQ(read.error, c.error);
    }
    // A missing file gives the default.
    const Read missing = GetString(L"Settings", L"ModelID", L"d", WinPath("none.ini"));
    EXPECT_EQ(missing.text, std::wstring(L"d\0", 2));
    EXPECT_EQ(missing.error, ERROR_FILE_NOT_FOUND);
}

TEST_F(Profile, TruncatesValuesAndListsToTheBuffer)
{
    // [alpha] repeats [Alpha] in another case, so a key list of Alpha merges Key, K2 and K3.
    // [Beta] exists but holds no keys.
    Put("app.ini", "[Alpha]\r\nKey=ABCDEF\r\nK2=1\r\n[Beta]\r\n[alpha]\r\nK3=1\r\n");
    const std::wstring file = WinPath("app.ini");
    using namespace std::string_literals;
    // A value is cut to size - 1 characters plus a terminator, with ERROR_MORE_DATA: "ABCDEF" in 6
    // gives "ABCDE" and a count of 5. A list is cut to size - 2 and ends in two terminators: the
    // section names need 12, so 11 gives "Alpha\0Bet\0\0" and a count of 9. An empty section gives
    // ERROR_SUCCESS, and a missing one gives ERROR_FILE_NOT_FOUND.
    struct Case {
        const wchar_t* section;
        const wchar_t* key;
        DWORD size;
        std::wstring text;  // buffer up to the count and its terminators
        DWORD count;
        DWORD error;
    } cases[] = {
        {L"Alpha", L"Key", 7, L"ABCDEF\0"s, 6, ERROR_SUCCESS},
        {L"Alpha", L"Key", 6, L"ABCDE\0"s, 5, ERROR_MORE_DATA},
        {L"Alpha", L"Key", 1, L"\0"s, 0, ERROR_MORE_DATA},
        {L"Alpha", L"None", 3, L"de\0"s, 2, ERROR_MORE_DATA},  // the default is cut the same way
        {nullptr, nullptr, 13, L"Alpha\0Beta\0\0#"s, 11, ERROR_SUCCESS},
        {nullptr, nullptr, 12, L"Alpha\0Beta\0\0"s, 11, ERROR_SUCCESS},
        {nullptr, nullptr, 11, L"Alpha\0Bet\0\0"s, 9, ERROR_MORE_DATA},
        {nullptr, nullptr, 2, L"\0\0"s, 0, ERROR_MORE_DATA},
        {L"ALPHA", nullptr, 64, L"Key\0K2\0K3\0\0#"s, 10, ERROR_SUCCESS},
        {L"Alpha", nullptr, 6, L"Key\0\0\0"s, 4, ERROR_MORE_DATA},
        {L"Beta", nullptr, 64, L"\0\0"s, 0, ERROR_SUCCESS},
        {L"Gamma", nullptr, 64, L"\0\0"s, 0, ERROR_FILE_NOT_FOUND},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.section ? c.section : L"(sections)") << " / "
                                        << (c.key ? c.key : L"(keys)") << " / " << c.size);
        // Every row passes "default", so the missing key with size 3 shows that the default is cut
        // to "de" like a real value.
        const Read read = GetString(c.section, c.key, L"default", file, c.size);
        EXPECT_EQ(read.text, c.text);
        EXPECT_EQ(read.count, c.count);
        EXPECT_EQ(read.error, c.error);
    }
    // A null buffer is refused with a count of 0 and ERROR_INVALID_PARAMETER instead of just
    // reporting the needed size.
    EXPECT_EQ(GetPrivateProfileStringW(L"Alpha", L"Key", L"", nullptr, 10, file.c_str()), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    // The section-name call is the list form, with its size - 2 rule.
    for (const DWORD size : {12u, 11u, 2u}) {
        SCOPED_TRACE(size);
        std::wstring names(size, L'#');
        const DWORD count = GetPrivateProfileSectionNamesW(names.data(), size, file.c_str());
        // 12 holds all 11 characters and both terminators. Smaller sizes give size - 2 characters:
        // 11 gives 9 and 2 gives 0.
        EXPECT_EQ(count, size == 12 ? 11u : size - 2);
        // Compares the names cut at count and followed by one terminator. For example, count 9
        // expects "Alpha\0Bet\0".
        EXPECT_EQ(names.substr(0, count + 1), std::wstring(L"Alpha\0Beta\0", 11).substr(0, count) + L'\0');
    }
}

// A whole section in one reading: each key once (its first entry, across
// sections of the same name), its value as a lookup of the key gives it.
TEST_F(Profile, ReadsAWholeSection)
{
    // The second spelling [texts] adds two=2 and a repeated ONE. The ';' line is skipped, and
    // "bare" has no '='.
    Put("app.ini", "[Texts]\r\nOne = 1 \r\n; note=skipped\r\nquoted=\"a b\"\r\nbare\r\n[Other]\r\nx=9\r\n"
                   "[texts]\r\nONE=again\r\ntwo=2\r\n");
    const std::wstring file = WinPath("app.ini");
    std::wstring buffer(64, L'#');
    // An upper-case name finds both spellings of the section.
    const DWORD count = GetPrivateProfileSectionW(L"TEXTS", buffer.data(), 64, file.c_str());
    std::wstring expected;
    for (const wchar_t* entry : {L"One=1", L"quoted=a b", L"bare=", L"two=2"})
        expected += std::wstring(entry) + L'\0';
    // The count covers every entry together with its own terminator: 6 + 11 + 6 + 6 = 29. It does
    // not include the final list terminator.
    EXPECT_EQ(count, expected.size());
    EXPECT_EQ(buffer.substr(0, count + 1), expected + L'\0');
    for (const wchar_t* key : {L"One", L"quoted", L"bare", L"two"}) {
        wchar_t value[16] = {};
        GetPrivateProfileStringW(L"Texts", key, L"-", value, 16, file.c_str());
        // Finds the key's entry in the expected list. The text after '=' up to that entry's
        // terminator is what a single lookup must return.
        const size_t at = expected.find(std::wstring(key) + L"=");
        ASSERT_NE(at, std::wstring::npos);
        EXPECT_EQ(std::wstring(value), std::wstring(expected.c_str() + at + wcslen(key) + 1)) << WideToUtf8(key);
    }
    // Cut as the other lists are; a missing section is an empty list.
    EXPECT_EQ(GetPrivateProfileSectionW(L"Texts", buffer.data(), 8, file.c_str()), 6u);
    EXPECT_EQ(GetLastError(), ERROR_MORE_DATA);
    EXPECT_EQ(GetPrivateProfileSectionW(L"None", buffer.data(), 64, file.c_str()), 0u);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(buffer[0], L'\0');
}

TEST_F(Profile, ReadsIntegers)
{
    // Covers signs, trailing junk, no digits, an empty value, 0x, 0X, 0o and 0b prefixes, a number
    // beyond 32 bits and a quoted number.
    Put("app.ini", "[N]\r\nplain=42\r\nneg= -7 \r\nplus=+5\r\ntail=12abc\r\nword=abc\r\nempty=\r\nhex=0x1F\r\n"
                   "upperHex=0X1F\r\noctal=0o17\r\nbinary=0b101\r\nwrap=4294967297\r\nquoted=\"9\"\r\n");
    const std::wstring file = WinPath("app.ini");
    // The expected results: parsing stops at the first non-digit ("12abc" gives 12, "abc" gives
    // 0), an empty value gives the default like a missing key, only a lower-case 0x starts hex
    // ("0X1F" gives 0), and 4294967297 wraps modulo 2^32 to 1.
    struct Case {
        const wchar_t* key;
        UINT value;
    } cases[] = {
        {L"plain", 42},   {L"neg", static_cast<UINT>(-7)},
        {L"plus", 5},     {L"tail", 12},
        {L"word", 0},     {L"empty", 99},
        {L"missing", 99}, {L"hex", 31},
        {L"upperHex", 0}, {L"octal", 15},
        {L"binary", 5},   {L"wrap", 1},
        {L"quoted", 9},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetPrivateProfileIntW(L"N", c.key, 99, file.c_str()), c.value) << c.key;
    EXPECT_EQ(GetPrivateProfileIntW(L"N", L"plain", 99, WinPath("none.ini").c_str()), 99u);
    // The framework's settings reader tells a missing key from a real value by two reads.
    EXPECT_EQ(GetPrivateProfileIntA("N", "missing", 6844, WideToUtf8(file).c_str()), 6844u);
    // Case is ignored on the narrow call too, for both the section and the key.
    EXPECT_EQ(GetPrivateProfileIntA("n", "PLAIN", 6844, WideToUtf8(file).c_str()), 42u);
}

TEST_F(Profile, ReadsEveryEncodingAndLineBreak)
{
    // U+1F600 as the surrogate pair that UTF-16 files carry.
    const std::wstring value = L"Gr\u00FC\u00DFe " + std::wstring{0xD83D, 0xDE00};
    // The [Zwei] part ends its lines with "\n" and with a lone "\r", so A and B are found only if
    // both count as line breaks.
    const std::wstring text = L"[Sprache]\r\nName=" + value + L"\r\n[Zwei]\nA=1\rB=2\n";
    const std::string utf8 = WideToUtf8(text);
    // The same text as plain UTF-8, as UTF-8 behind the EF BB BF byte-order mark, and as UTF-16LE.
    const std::pair<std::string, std::string> files[] = {
        {"plain.ini", utf8}, {"bom.ini", "\xEF\xBB\xBF" + utf8}, {"wide.ini", WideToUtf16Le(text, true)}};
    for (const auto& [fileName, bytes] : files) {
        SCOPED_TRACE(fileName);
        Put(fileName, bytes);
        const std::wstring file = WinPath(fileName);
        // The name is asked for in another case, and it has to come back with the surrogate pair
        // intact.
        EXPECT_EQ(Value(L"SPRACHE", L"name", file), value);
        EXPECT_EQ(Value(L"Zwei", L"A", file), L"1");
        EXPECT_EQ(Value(L"Zwei", L"B", file), L"2");
    }
}

TEST_F(Profile, RereadsTheFileOnEveryCall)
{
    Put("app.ini", "[A]\r\nK=1\r\n");
    EXPECT_EQ(Value(L"A", L"K", WinPath("app.ini")), L"1");
    Put("app.ini", "[A]\r\nK=2\r\n");
    // The file changed between the two calls, so reading 2 shows that the first read was not kept.
    EXPECT_EQ(Value(L"A", L"K", WinPath("app.ini")), L"2");
}

TEST_F(Profile, WritesChangeOnlyWhatTheyMustInEveryEncoding)
{
    using Write = std::function<BOOL(const wchar_t* file)>;
    // The pointers are copied into the closure. They point to string literals, so they stay valid
    // after the rows are built.
    const auto set = [](const wchar_t* section, const wchar_t* key, const wchar_t* value) {
        return Write([=](const wchar_t* file) { return WritePrivateProfileStringW(section, key, value, file); });
    };
    // The rows expect only the touched line to change. A replaced value keeps the key's spelling
    // and indent but drops the inline ';' text. A new key goes after the section's last key,
    // before blank and comment lines. A final line without a break gets "\r\n". A file broken with
    // "\n" stays that way. Deleting a section removes every line up to the next header, including
    // "; about Keep". Deleting a key that is not there succeeds and changes nothing.
    struct Case {
        const char* what;
        std::wstring before;
        Write write;
        std::wstring after;
    } cases[] = {
        {"replace keeps spelling and comments", L"; top\r\n[App]\r\nA=1\r\n  b = old ; x\r\n\r\n[Next]\r\nC=3\r\n",
         set(L"app", L"B", L"new"), L"; top\r\n[App]\r\nA=1\r\n  b = new\r\n\r\n[Next]\r\nC=3\r\n"},
        {"new key after the section's last key", L"[App]\r\nA=1\r\n\r\n; next\r\n[Next]\r\n", set(L"App", L"New", L"v"),
         L"[App]\r\nA=1\r\nNew=v\r\n\r\n; next\r\n[Next]\r\n"},
        {"new key in an empty section", L"[A]\r\n[B]\r\n", set(L"a", L"k", L"v"), L"[A]\r\nk=v\r\n[B]\r\n"},
        {"new section at the end", L"[App]\r\nA=1", set(L"Zed", L"K", L"v"), L"[App]\r\nA=1\r\n[Zed]\r\nK=v\r\n"},
        {"line feeds stay line feeds", L"[App]\nA=1\n", set(L"App", L"B", L"2"), L"[App]\nA=1\nB=2\n"},
        {"delete key", L"[App]\r\nA=1\r\nB=2\r\n", set(L"App", L"a", nullptr), L"[App]\r\nB=2\r\n"},
        {"delete section", L"; c\r\n[App]\r\nA=1\r\n; about Keep\r\n[Keep]\r\nK=1\r\n", set(L"APP", nullptr, nullptr),
         L"; c\r\n[Keep]\r\nK=1\r\n"},
        {"delete what is not there", L"[App]\r\nA=1\r\n", set(L"App", L"B", nullptr), L"[App]\r\nA=1\r\n"},
        {"non-ASCII names and values", L"[R\u00E9glages]\r\nCl\u00E9=a\r\n",
         set(L"R\u00C9GLAGES", L"CL\u00C9", L"\u20AC"), L"[R\u00E9glages]\r\nCl\u00E9=\u20AC\r\n"},
        {"quotes and blanks are written as given", L"[A]\r\n", set(L"A", L"K", L" \"q\" "), L"[A]\r\nK= \"q\" \r\n"},
    };
    // Each row runs in each encoding. The expected bytes are the row's text in the same encoding,
    // so a write must keep the file's encoding and its byte-order mark.
    const std::pair<const char*, std::function<std::string(const std::wstring&)>> encodings[] = {
        {"UTF-8", [](const std::wstring& t) { return WideToUtf8(t); }},
        {"UTF-8 with BOM", [](const std::wstring& t) { return "\xEF\xBB\xBF" + WideToUtf8(t); }},
        {"UTF-16LE", [](const std::wstring& t) { return WideToUtf16Le(t, true); }},
    };
    for (const auto& [encodingName, encode] : encodings) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << encodingName << ": " << c.what);
            Put("app.ini", encode(c.before));
            EXPECT_TRUE(c.write(WinPath("app.ini").c_str()));
            // A byte-for-byte comparison, so any change to another line, a line break or the mark
            // shows up.
            EXPECT_EQ(Bytes("app.ini"), encode(c.after));
        }
    }
    // Nothing but the file is left in its folder.
    EXPECT_EQ(Entries(), std::vector<std::string>{"app.ini"});
}

TEST_F(Profile, WritesKeepBytesThatAreNotText)
{
    // A Latin-1 comment is not UTF-8; the write must not touch it.
    const std::string before = "; caf\xE9\r\n[A]\r\nK=1\r\n";
    Put("app.ini", before);
    EXPECT_TRUE(WritePrivateProfileStringW(L"A", L"K", L"2", WinPath("app.ini").c_str()));
    // Only the K line changes. The byte that is not UTF-8 stays exactly where it was.
    EXPECT_EQ(Bytes("app.ini"), "; caf\xE9\r\n[A]\r\nK=2\r\n");

    // An odd last byte of a UTF-16LE file stays where it was.
    Put("wide.ini", WideToUtf16Le(L"[A]\r\nK=1\r\n", true) + "\x41");
    EXPECT_TRUE(WritePrivateProfileStringW(L"A", L"K", L"2", WinPath("wide.ini").c_str()));
    // The stray byte after the last full UTF-16 unit is kept after the rewritten text.
    EXPECT_EQ(Bytes("wide.ini"), WideToUtf16Le(L"[A]\r\nK=2\r\n", true) + "\x41");
}

TEST_F(Profile, CreatesFilesInUtf8WithWindowsLineBreaks)
{
    EXPECT_TRUE(WritePrivateProfileStringW(L"Sec", L"Key", L"\u00E9t\u00E9", WinPath("new.ini").c_str()));
    EXPECT_TRUE(WritePrivateProfileStringW(L"Two", L"K", L"v", WinPath("new.ini").c_str()));
    // A new file is UTF-8 without a byte-order mark, with "\r\n" breaks. A second write adds its
    // section at the end.
    EXPECT_EQ(Bytes("new.ini"), "[Sec]\r\nKey=\xC3\xA9t\xC3\xA9\r\n[Two]\r\nK=v\r\n");
    struct stat info;
    ASSERT_EQ(stat(PathOf("new.ini").c_str(), &info), 0);
    // umask can only be read by setting it, so it is set to 0 and then put back at once.
    const mode_t mask = umask(0);
    umask(mask);
    // The new file must have the mode an open with 0666 would give under the current umask.
    EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask);

    // A name without a folder is in the current directory.
    char* previous = getcwd(nullptr, 0);
    ASSERT_EQ(chdir(dir_.c_str()), 0);
    // A bare name is resolved against the current directory, here dir_.
    EXPECT_TRUE(WritePrivateProfileStringA("S", "K", "here", "plain.ini"));
    // "here" has no digits, so the integer read gives 0 and not the default 7. A present value
    // never falls back to the default.
    EXPECT_EQ(GetPrivateProfileIntW(L"S", L"K", 7, L"plain.ini"), 0u);
    char buffer[8];
    EXPECT_EQ(GetPrivateProfileStringA("S", "K", "", buffer, sizeof buffer, "plain.ini"), 4u);
    EXPECT_STREQ(buffer, "here");
    // The directory is restored before the test ends, so later tests do not run inside a directory
    // TearDown removes.
    ASSERT_EQ(chdir(previous), 0);
    std::free(previous);
    EXPECT_EQ(Bytes("plain.ini"), "[S]\r\nK=here\r\n");

    // Deleting from a file that is not there creates nothing.
    EXPECT_TRUE(WritePrivateProfileStringW(L"S", nullptr, nullptr, WinPath("ghost.ini").c_str()));
    EXPECT_FALSE(std::ifstream(PathOf("ghost.ini")).good());
}

TEST_F(Profile, RefusesWritesThatWouldBreakTheFile)
{
    const std::string before = "[A]\r\nK=1\r\n";
    Put("app.ini", before);
    const std::wstring file = WinPath("app.ini");
    // Each row would add a line break, end a section name, or give a key that holds '=', is blank,
    // or starts with '[' or ';'. A null section is also refused. Each must fail with
    // ERROR_INVALID_PARAMETER and leave the file as it was.
    struct Case {
        const wchar_t* section;
        const wchar_t* key;
        const wchar_t* value;
    } cases[] = {
        {L"A", L"K", L"1\r\n[B]"}, {L"A", L"K\n", L"1"}, {L"A]", L"K", L"1"}, {L"A", L"K=2", L"1"},
        {L"A", L" ", L"1"},        {L"A", L"[B", L"1"},  {L"A", L";K", L"1"}, {nullptr, L"K", L"1"},
    };
    for (const Case& c : cases) {
        // Cleared first, so the expected error must come from the failing call.
        SetLastError(0);
        EXPECT_FALSE(WritePrivateProfileStringW(c.section, c.key, c.value, file.c_str()));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    }
    EXPECT_EQ(Bytes("app.ini"), before);

    // UTF-16 without the little-endian mark cannot take lines written here.
    const std::string bigEndian("\xFE\xFF\0[\0A\0]\0\r\0\n", 12);
    Put("big.ini", bigEndian);
    EXPECT_FALSE(WritePrivateProfileStringW(L"A", L"K", L"1", WinPath("big.ini").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA);
    EXPECT_EQ(Bytes("big.ini"), bigEndian);

    // The missing folders are not created, and the call fails with ERROR_PATH_NOT_FOUND.
    EXPECT_FALSE(WritePrivateProfileStringW(L"A", L"K", L"1", WinPath("no/such/folder.ini").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

TEST_F(Profile, WritesThroughALinkToTheFile)
{
    Put("real.ini", "[A]\r\nK=1\r\n");
    // A relative target, resolved in dir_ next to the link.
    ASSERT_EQ(symlink("real.ini", PathOf("link.ini").c_str()), 0);
    EXPECT_TRUE(WritePrivateProfileStringW(L"A", L"K", L"2", WinPath("link.ini").c_str()));
    struct stat info;
    // lstat looks at the link itself. It is still a link after the write, so the write went
    // through to real.ini instead of replacing the link with a file.
    ASSERT_EQ(lstat(PathOf("link.ini").c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    EXPECT_EQ(Bytes("real.ini"), "[A]\r\nK=2\r\n");
}

TEST_F(Profile, ADriveLetterPathNamesTheFileCreateFileWOpens)
{
    // "C:" in front of the backslash path must name the same POSIX file for the profile calls and
    // for CreateFileW.
    const std::wstring path = L"C:" + WinPath("drive.ini");
    EXPECT_TRUE(WritePrivateProfileStringW(L"A", L"K", L"1", path.c_str()));
    EXPECT_EQ(Bytes("drive.ini"), "[A]\r\nK=1\r\n");
    wchar_t value[8];
    EXPECT_EQ(GetPrivateProfileStringW(L"A", L"K", L"", value, 8, path.c_str()), 1u);
    EXPECT_EQ(std::wstring(value), L"1");
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
}

TEST_F(Profile, ReadersNeverSeeHalfAFile)
{
    const std::wstring file = WinPath("app.ini");
    // A value long enough that each write takes a while, so a half-written file would be seen by
    // the readers.
    const std::wstring longValue(20000, L'x');
    ASSERT_TRUE(WritePrivateProfileStringW(L"A", L"Value", L"short", file.c_str()));
    // [Z] comes after [A], so a file caught partway through a write would most likely lack Stable.
    ASSERT_TRUE(WritePrivateProfileStringW(L"Z", L"Stable", L"yes", file.c_str()));

    std::atomic<bool> done{false};
    std::atomic<int> reads{0}, bad{0};
    std::vector<std::thread> readers;
    for (int r = 0; r < 3; ++r) {
        readers.emplace_back([&] {
            // 30000 characters holds the 20000-character value with room to spare, so no read is
            // cut.
            std::wstring buffer(30000, L'\0');
            while (!done) {
                GetPrivateProfileStringW(L"A", L"Value", L"", buffer.data(), 30000, file.c_str());
                const std::wstring value = buffer.c_str();
                GetPrivateProfileStringW(L"Z", L"Stable", L"", buffer.data(), 30000, file.c_str());
                // A read counts as bad if the value is neither whole version or if Stable is
                // missing.
                if ((value != L"short" && value != longValue) || std::wstring(buffer.c_str()) != L"yes")
                    ++bad;
                ++reads;
            }
        });
    }
    // Two writers of their own keys besides: neither may lose the other's changes.
    std::thread other([&] {
        for (int i = 0; i < 100; ++i)
            WritePrivateProfileStringW(L"B", (L"K" + std::to_wstring(i)).c_str(), L"1", file.c_str());
    });
    for (int i = 0; i < 100; ++i)
        ASSERT_TRUE(WritePrivateProfileStringW(L"A", L"Value", i % 2 ? longValue.c_str() : L"short", file.c_str()));
    other.join();
    // Set only after both writers have finished, so the readers run for the whole time the file is
    // being rewritten.
    done = true;
    for (std::thread& t : readers)
        t.join();
    EXPECT_GT(reads.load(), 0);
    EXPECT_EQ(bad.load(), 0);
    // Every B key must still be there after all of A's rewrites.
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(GetPrivateProfileIntW(L"B", (L"K" + std::to_wstring(i)).c_str(), 0, file.c_str()), 1u) << i;
    EXPECT_EQ(Entries(), std::vector<std::string>{"app.ini"});
}

TEST_F(Profile, WritersInSeveralProcessesKeepEachOthersKeys)
{
    // Starts with [Even] only, so each child's first Odd write adds the section.
    Put("shared.ini", "[Even]\r\n");
    ASSERT_EQ(symlink("shared.ini", PathOf("link.ini").c_str()), 0);
    std::vector<std::unique_ptr<tessel::harness::ChildProcess>> writers;
    for (int w = 0; w < 4; ++w) {
        // Half of them come through the link.
        const std::string file = PathOf(w % 2 ? "link.ini" : "shared.ini");
        writers.push_back(std::make_unique<tessel::harness::ChildProcess>(
            "profile-writer", std::vector<std::string>{"PROFILE_FILE=" + file, "PROFILE_WRITER=" + std::to_string(w)}));
        ASSERT_TRUE(writers.back()->Started());
    }
    // "go" goes out only after all four have started, so their writes overlap.
    for (auto& writer : writers)
        writer->Tell("go");
    for (auto& writer : writers) {
        // Each child reports its count of failed writes, which must be 0. It must then exit with
        // code 0.
        EXPECT_EQ(writer->Hear(), "0") << "failed writes";
        EXPECT_EQ(writer->Wait(60000), 0);
    }
    const std::wstring file = WinPath("shared.ini");
    for (int w = 0; w < 4; ++w) {
        for (int i = 0; i < 100; ++i) {
            const std::wstring key = std::to_wstring(w) + L"-" + std::to_wstring(i);
            // Every key of every writer must be readable in its section: for example "3-7" in
            // [Odd] with the value "3-7".
            EXPECT_EQ(Value(i % 2 ? L"Odd" : L"Even", key.c_str(), file), key);
        }
    }
    struct stat info;
    // The writes went through the link and left it a link.
    ASSERT_EQ(lstat(PathOf("link.ini").c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    std::vector<std::string> entries = Entries();
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, (std::vector<std::string>{"link.ini", "shared.ini"})) << "no lock or temporary file stays";
}
