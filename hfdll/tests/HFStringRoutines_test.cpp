/*
 * Tests the compare, find, copy, append and character-search routines, along with the
 * character-traits wrapper over them, for narrow and wide text. A derived struct re-exports the
 * protected compare and find routines so the tests can call them directly. Case folding follows
 * the C runtime's current locale. The last test switches to the user locale and uses a destructor
 * to put the C locale back, so later tests again see folding of A-Z only.
 */
#include <gtest/gtest.h>

#include "hfdll/ECompareResult.h"
#include "hfdll/HFStringRoutines.h"
#include "hfdll/THFCharTraits.h"
#include "win/codepage.h"

using HalvernFramework::ECaseSensitivity;
using HalvernFramework::ECompareResult;
using HalvernFramework::HFStringRoutines;
using HalvernFramework::Inner::THFCharTraits;

namespace {

// Opens the protected routines to the tests.
struct Routines : HFStringRoutines {
    using HFStringRoutines::CompareCaseInsensitive;
    using HFStringRoutines::CompareCaseSensitive;
    using HFStringRoutines::FindSubstrInsensitive;
    using HFStringRoutines::FindSubstrSensitive;
};

// Index of a found position, -1 for null.
template <class T> int IndexIn(const T* s, const T* found)
{
    // The pointer difference gives the index; a null result maps to -1 so it can sit in the same
    // table as found positions.
    return found ? static_cast<int>(found - s) : -1;
}

}  // namespace

TEST(ECompareResult, ConvertFromIntKeepsOnlyTheSign)
{
    EXPECT_EQ(ECompareResult::ConvertFromInt(-7), ECompareResult::LESS);
    EXPECT_EQ(ECompareResult::ConvertFromInt(0), ECompareResult::EQUAL);
    EXPECT_EQ(ECompareResult::ConvertFromInt(42), ECompareResult::GREATER);
    // LESS has the underlying value -1, the same value that Compare returns for a smaller first
    // text in the traits test.
    EXPECT_EQ(static_cast<int>(ECompareResult::LESS), -1);
}

TEST(THFCharTraits, TheFlagMeansFoldingInCompareAndExactnessInFind)
{
    using Traits = THFCharTraits<char>;
    const ECaseSensitivity::E flag0 = ECaseSensitivity::DEFAULT;
    // The flag means opposite things in the two operations: SWITCHED folds case in Compare but
    // searches exactly in Find, and DEFAULT does the reverse, as the paired assertions show.
    const ECaseSensitivity::E flag1 = ECaseSensitivity::SWITCHED;

    EXPECT_EQ(Traits::Compare("ABC", "abc", flag1), 0);
    EXPECT_EQ(Traits::Compare("ABC", "abc", flag0), -1);
    // With a count of 3, only "abc" is compared, so the differing fourth characters do not matter.
    EXPECT_EQ(Traits::Compare("abcX", "ABCy", 3, flag1), 0);
    EXPECT_EQ(Traits::Compare("abcX", "abcy", 4, flag0), -1);

    const char* abc = "ABC";
    EXPECT_EQ(Traits::Find(abc, "b", flag1), nullptr);
    EXPECT_EQ(Traits::Find(abc, "b", flag0), abc + 1);
    // An empty pattern matches at the start of the text.
    EXPECT_EQ(Traits::Find(abc, "", flag1), abc);
    // The single-character Find does not fold under either flag: 'b' is absent from "ABC" both
    // times.
    EXPECT_EQ(Traits::Find(abc, 'b', flag0), nullptr);
    EXPECT_EQ(Traits::Find(abc, 'b', flag1), nullptr);

    const wchar_t* wide = L"ABC";
    EXPECT_EQ(THFCharTraits<wchar_t>::Find(wide, L"bc", flag0), wide + 1);
    EXPECT_EQ(THFCharTraits<wchar_t>::Compare(L"ABC", L"abc", flag1), 0);
}

TEST(HFStringRoutines, FindSubstrInsensitive)
{
    struct Case {
        const char* s;
        const char* sub;
        int expected;
    };
    // A null pattern behaves like the empty one and matches at 0; an empty text never matches, not
    // even the empty pattern; and a null text gives null.
    const Case cases[] = {
        {"aab", "AB", 1}, {"aaab", "AAB", 1},  // a failed attempt restarts one past its start
        {"xyz", "Z", 2},  {"ab", "abc", -1},   // the text ends before the pattern
        {"abc", "d", -1}, {"abc", "", 0},     {"abc", nullptr, 0},    {"", "", -1},
        {"", "a", -1},    {nullptr, "a", -1}, {"Se\xC9", "\xE9", -1},  // narrow text folds A-Z only
    };
    for (const Case& c : cases)
        EXPECT_EQ(IndexIn(c.s, Routines::FindSubstrInsensitive(c.s, c.sub)), c.expected)
            << (c.s ? c.s : "(null)") << " / " << (c.sub ? c.sub : "(null)");

    const wchar_t* model = L"Halvern TQ-2020 Printer";
    // The folded search finds "printer" at index 16, while the sensitive search fails on the
    // capital P.
    EXPECT_EQ(IndexIn(model, Routines::FindSubstrInsensitive(model, L"printer")), 16);
    EXPECT_EQ(Routines::FindSubstrSensitive(model, L"printer"), nullptr);
}

TEST(HFStringRoutines, CompareRoutines)
{
    struct Case {
        const char* a;
        const char* b;
        int sensitive;
        int insensitive;
    };
    // For "_" against "A", the sensitive result puts '_' above 'A', but folding turns 'A' into
    // 'a', which is above '_', so the sign flips. 0xE9 above 0x7F shows that narrow bytes compare
    // as unsigned.
    const Case cases[] = {
        {"abc", "abc", 0, 0},   {"abc", "ABD", 1, -1}, {"ab", "abc", -1, -1},
        {"", "", 0, 0},         {"_", "A", 1, -1},  // folding is to lower case, as the C library's
        {"\xE9", "\x7F", 1, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Routines::CompareCaseSensitive(c.a, c.b), c.sensitive) << c.a << " / " << c.b;
        EXPECT_EQ(Routines::CompareCaseInsensitive(c.a, c.b), c.insensitive) << c.a << " / " << c.b;
    }
    // 0xFFFF compares above 0x0001, so wide units are compared without sign.
    EXPECT_EQ(Routines::CompareCaseSensitive(L"ab\xFFFF", L"ab\x0001"), 1);
    EXPECT_EQ(Routines::CompareCaseInsensitive(L"PRINTER-1", L"printer-2", 8), 0);
    // A count of zero compares nothing and gives equal.
    EXPECT_EQ(Routines::CompareCaseSensitive("abc", "abd", 0), 0);
}

TEST(HFStringRoutines, CopyAppendAndFindChar)
{
    char buffer[16] = "ab";
    // Append with a count adds at most that many characters, here "cd", and returns the
    // destination.
    EXPECT_EQ(HFStringRoutines::Append(buffer, "cdef", 2), buffer);
    EXPECT_STREQ(buffer, "abcd");
    // A count larger than the source stops at the source's terminator, so all of "xy" is appended.
    HFStringRoutines::Append(buffer, "xy", 5);
    EXPECT_STREQ(buffer, "abcdxy");
    HFStringRoutines::Append(buffer, "!");
    EXPECT_STREQ(buffer, "abcdxy!");
    HFStringRoutines::Copy(buffer, "zz", 2);  // no terminator
    EXPECT_STREQ(buffer, "zzcdxy!");
    // Without a count, Copy also writes the terminator, cutting the text to "q".
    HFStringRoutines::Copy(buffer, "q");
    EXPECT_STREQ(buffer, "q");

    const wchar_t* path = L"a\\b\\c";
    EXPECT_EQ(HFStringRoutines::FindChar(path, L'\\'), path + 1);
    EXPECT_EQ(HFStringRoutines::ReverseFindChar(path, L'\\'), path + 3);
    // Searching for zero finds the terminator itself from either end, at index 5.
    EXPECT_EQ(HFStringRoutines::FindChar(path, 0), path + 5);
    EXPECT_EQ(HFStringRoutines::ReverseFindChar(path, 0), path + 5);
    EXPECT_EQ(HFStringRoutines::FindChar(path, L'x'), nullptr);
    EXPECT_EQ(HFStringRoutines::Length(path), 5u);
}

// Folding is the C runtime's of the library's current character-type locale:
// A-Z only until the switch to the user's locale.
TEST(HFStringRoutines, CaseFoldingFollowsTheLocaleSwitch)
{
    struct RestoreLocale {
        // The destructor restores the C locale even when the test ends early, so the switch does
        // not carry into later tests.
        ~RestoreLocale() { tessel::platform::SetCrtLocale(tessel::platform::CrtLocale::C); }
    } restore;
    const wchar_t* location = L"Caf\x00C9 Nord";
    EXPECT_EQ(Routines::FindSubstrInsensitive(location, L"\x00E9"), nullptr);
    // In the C locale, the accented capital and small letters stay distinct, and 0xC9 compares
    // below 0xE9.
    EXPECT_EQ(Routines::CompareCaseInsensitive(L"\x00C9", L"\x00E9"), -1);

    tessel::platform::SetCrtLocale(tessel::platform::CrtLocale::User);
    // After the switch, "\x00E9 n" matches "\x00C9 N" at index 3, folding both the accented letter
    // and the N.
    EXPECT_EQ(Routines::FindSubstrInsensitive(location, L"\x00E9 n"), location + 3);
    EXPECT_EQ(Routines::CompareCaseInsensitive(L"\x00C9", L"\x00E9"), 0);
    EXPECT_EQ(THFCharTraits<wchar_t>::Compare(L"CAF\x00C9", L"caf\x00E9", ECaseSensitivity::SWITCHED), 0);
}
