/*
 * Checks THFString's storage rules. An empty string keeps no heap buffer and points at its own
 * capacity word. A non-empty string holds a buffer sized exactly to its text plus the terminator.
 * CountingAllocator plugs into the string's allocator parameter to record each block size and
 * count releases, and the fixture clears these records before every test. Further tests cover
 * failed and self-referencing assignments, copies, grow and resize, comparison, trimming searches
 * and substr.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "hfdll/THFString.h"

using HalvernFramework::ECaseSensitivity;
using HalvernFramework::Inner::THFCharAllocator;
using HalvernFramework::Inner::THFCharTraits;
using HalvernFramework::Inner::THFString;

namespace {

// Records every block size the string asks for, so exact fit is visible.
struct CountingAllocator {
    // Block sizes in request order, counted in characters; the members are static because the
    // string calls its allocator through static functions.
    static std::vector<unsigned> allocs;
    static int deallocs;
    static char* Alloc(unsigned n)
    {
        allocs.push_back(n);
        return THFCharAllocator<char>::Alloc(n);
    }
    static void Dealloc(char* block)
    {
        ++deallocs;
        THFCharAllocator<char>::Dealloc(block);
    }
};
std::vector<unsigned> CountingAllocator::allocs;
int CountingAllocator::deallocs = 0;

using CountedString = THFString<char, THFCharTraits<char>, CountingAllocator>;
using String = THFString<char>;
using WString = THFString<wchar_t>;

class THFStringBuffers : public ::testing::Test {
protected:
    void SetUp() override
    {
        CountingAllocator::allocs.clear();
        CountingAllocator::deallocs = 0;
    }
};

// Assumes the string's data pointer is its first member and the capacity word follows it; returns
// that word's address for comparison with &s[0].
template <class S> const void* CapacityWord(const S& s)
{
    return reinterpret_cast<const char*>(&s) + sizeof(void*);
}

}  // namespace

TEST(THFString, EmptyStringPointsAtItsOwnCapacityWord)
{
    String narrow;
    WString wide;
    EXPECT_TRUE(narrow.isInline());
    EXPECT_TRUE(narrow.isEmpty());
    EXPECT_EQ(narrow.length(), 0u);
    EXPECT_EQ(static_cast<const void*>(&narrow[0]), CapacityWord(narrow));
    EXPECT_EQ(narrow[0], '\0');
    // A wide character covers the whole capacity word, which must read as 0.
    EXPECT_TRUE(wide.isInline());
    EXPECT_EQ(static_cast<const void*>(&wide[0]), CapacityWord(wide));
    EXPECT_EQ(wide[0], L'\0');

    String cleared("abc");
    cleared.clear();
    EXPECT_TRUE(cleared.isInline());
    EXPECT_EQ(cleared[0], '\0');
}

TEST_F(THFStringBuffers, BuffersFitTheTextExactlyAndAreReusedForTheSameLength)
{
    {
        CountedString s;
        EXPECT_TRUE(CountingAllocator::allocs.empty());
        // The first non-empty text allocates 4 characters: 3 for abc plus 1 for the terminator.
        EXPECT_TRUE(s.assign("abc"));
        const char* first = &s[0];
        // The length is the same, so the buffer is reused in place and nothing is freed.
        EXPECT_TRUE(s.assign("xyz"));
        EXPECT_EQ(&s[0], first);
        EXPECT_EQ(CountingAllocator::deallocs, 0);
        EXPECT_TRUE(s.assign("abcd"));
        EXPECT_EQ(CountingAllocator::deallocs, 1);
        EXPECT_STREQ(&s[0], "abcd");

        // A null text counts as empty: the buffer is freed and the string goes inline.
        EXPECT_TRUE(s.assign(static_cast<const char*>(nullptr)));
        EXPECT_TRUE(s.isInline());
        EXPECT_EQ(CountingAllocator::deallocs, 2);
        s.assign("ab");
        EXPECT_TRUE(s.assign(""));
        EXPECT_TRUE(s.isInline());

        s.assign("ab");
        // append("cd") replaces the 3-character buffer with a 5-character one; the null and empty
        // appends allocate nothing.
        s.append("cd").append(nullptr).append("");
        EXPECT_STREQ(&s[0], "abcd");
    }
    // Trace of the allocations: abc 4, abcd 5, ab 3, ab again 3, abcd 5. The five frees come from
    // abcd replacing abc, the null assignment, the empty assignment, the append and the
    // destructor.
    EXPECT_EQ(CountingAllocator::allocs, (std::vector<unsigned>{4, 5, 3, 3, 5}));
    EXPECT_EQ(CountingAllocator::deallocs, 5);
}

TEST(THFString, FailedAssignmentsLeaveTheStringUnchanged)
{
    String s("keep");
    const String other("abc");
    // A null text with a nonzero count fails, and so does a position past the other string's
    // length of 3; neither touches s.
    EXPECT_FALSE(s.assign(static_cast<const char*>(nullptr), 2));
    EXPECT_FALSE(s.assign(other, 4));
    EXPECT_STREQ(&s[0], "keep");
    EXPECT_TRUE(s.assign(other, 3));  // pos at the end: the empty text
    EXPECT_TRUE(s.isInline());
    // The count limits how many characters are copied, so only abc is taken.
    EXPECT_TRUE(s.assign("abcdef", 3));
    EXPECT_STREQ(&s[0], "abc");
    EXPECT_TRUE(s.assign("abcdef", 0));
    EXPECT_TRUE(s.isInline());
}

TEST(THFString, CopiesOwnTheirBuffers)
{
    String empty;
    // Copying an empty string allocates nothing.
    String emptyCopy(empty);
    EXPECT_TRUE(emptyCopy.isInline());

    String* original = new String("text");
    String copy(*original);
    String assigned;
    assigned = *original;
    // Each copy has its own buffer, so deleting the original leaves both copies readable.
    EXPECT_NE(&copy[0], &(*original)[0]);
    delete original;
    EXPECT_STREQ(&copy[0], "text");
    EXPECT_STREQ(&assigned[0], "text");
}

// Assigning a string its own text, or a part of it, copies before the old
// buffer goes; ASan reports any read of the freed buffer.
TEST(THFString, AssigningItsOwnTextIsSafe)
{
    struct Case {
        const char* name;
        std::function<void(String&)> op;
        const char* expected;
    };
    const Case cases[] = {
        {"whole text", [](String& s) { s.assign(&s[0]); }, "abcdef"},
        {"tail", [](String& s) { s.assign(&s[2]); }, "cdef"},
        {"string itself", [](String& s) { s = s; }, "abcdef"},
        {"itself from pos", [](String& s) { s.assign(s, 3); }, "def"},
        {"head by count", [](String& s) { s.assign(&s[1], 2); }, "bc"},
        {"whole by count", [](String& s) { s.assign(&s[0], 6); }, "abcdef"},
        {"appended to itself", [](String& s) { s.append(&s[0]); }, "abcdefabcdef"},
        {"tail appended", [](String& s) { s.append(&s[4]); }, "abcdefef"},
        {"tail of a grown buffer",
         [](String& s) {
             // Filling with 0 keeps the text ending at 6 while the buffer grows to 32, so the
             // source lies inside a buffer larger than the result.
             s.grow(32, 0);
             s.assign(&s[2]);
         },
         "cdef"},
        {"grown buffer appended to itself",
         [](String& s) {
             s.grow(32, 0);
             s.append(&s[1]);
         },
         "abcdefbcdef"},
    };
    for (const Case& c : cases) {
        String s("abcdef");
        c.op(s);
        EXPECT_STREQ(&s[0], c.expected) << c.name;
        EXPECT_EQ(s.length(), std::string(c.expected).size()) << c.name;
    }
}

TEST(THFString, GrowAndResizeKeepTheTextTerminated)
{
    String s("abcdef");
    // resize counts the terminator in the size: 3 characters hold ab and its terminator.
    EXPECT_TRUE(s.resize(3, 'x'));
    EXPECT_STREQ(&s[0], "ab");
    EXPECT_TRUE(s.resize(6, 'x'));  // the old terminator is kept
    EXPECT_STREQ(&s[0], "ab");
    // Indexes 0 to 2 still hold ab and its terminator; indexes 3 to 5 take the fill.
    EXPECT_EQ(s[5], 'x');
    EXPECT_TRUE(s.grow(4, 'y'));  // already large enough
    // A size of 0 frees the buffer and makes the string inline.
    EXPECT_TRUE(s.resize(0, 'x'));
    EXPECT_TRUE(s.isInline());

    // Nothing is kept from an empty string, so the fill gets a terminator.
    String grown;
    EXPECT_TRUE(grown.grow(4, 'y'));
    // grow(4) yields three fill characters and a terminator in the last slot.
    EXPECT_STREQ(&grown[0], "yyy");
    String resized;
    EXPECT_TRUE(resized.resize(3, 'z'));
    EXPECT_STREQ(&resized[0], "zz");
}

TEST(THFString, CompareFollowsTheEmptyAndNullRules)
{
    struct Case {
        const char* string;
        unsigned pos;
        const char* text;
        int expected;
    };
    // compare returns -1, 0 or 1 for the text of s from pos against the given text; a null text
    // and an empty text both count as empty.
    const Case cases[] = {
        {"", 0, nullptr, 0}, {"", 0, "", 0},       {"", 0, "a", -1},    {"a", 0, nullptr, 1},
        {"a", 0, "", 1},     {"abc", 1, "bc", 0},  {"abc", 4, "", 0},    // pos beyond the length counts as empty
        {"abc", 4, "a", -1}, {"abc", 3, "a", -1},  {"A", 0, "a", -1},    // ordinal: A orders before a
        {"b", 0, "a", 1},    {"ab", 0, "abc", -1}, {"\xE9", 0, "a", 1},  // unsigned codes: a byte above 0x7F orders
                                                                         // last
    };
    for (const Case& c : cases) {
        const String s(c.string);
        EXPECT_EQ(s.compare(c.pos, c.text), c.expected) << '"' << c.string << "\" at " << c.pos;
    }

    EXPECT_FALSE(String() < String());
    EXPECT_FALSE(String() != String(""));
    EXPECT_TRUE(String("a") < String("b"));
    EXPECT_TRUE(String("a") != String("A"));
    EXPECT_EQ(WString(L"\xFF01").compare(WString(L"a")), 1);
    // Under SWITCHED, ABC and abc compare equal.
    EXPECT_EQ(String("ABC").compare(String("abc"), ECaseSensitivity::SWITCHED), 0);
}

TEST(THFString, FindNotOfTrimsFromBothEnds)
{
    struct Case {
        const char* string;
        unsigned pos;
        unsigned first;
        unsigned last;
    };
    const unsigned npos = String::npos;
    // findFirstNotOf searches forward from pos. findLastNotOf searches backward from the end and
    // stops at pos, so in an a followed by spaces, searched down to 1, the a at index 0 is never
    // reached. In two spaces, ab and a space, the first other character is at 2 and the last at 3.
    const Case cases[] = {
        {"  ab ", 0, 2, 3},       {"   ", 0, npos, npos}, {"", 0, npos, npos},
        {"  ab ", 5, npos, npos},                                                   // pos at the length
        {"  ab ", 6, npos, npos}, {"ab \t", 1, 1, 1},     {"a   ", 1, npos, npos},  // pos bounds the backward search
        {"ab", 0, 0, 1},
    };
    for (const Case& c : cases) {
        const String s(c.string);
        EXPECT_EQ(s.findFirstNotOf(" \t", c.pos, 0), c.first) << '"' << c.string << "\" from " << c.pos;
        EXPECT_EQ(s.findLastNotOf(" \t", c.pos, 0), c.last) << '"' << c.string << "\" down to " << c.pos;
    }
    EXPECT_EQ(WString(L"\t x ").findFirstNotOf(L" \t", 0, 0), 2u);
}

TEST(THFString, SubstrClampsToTheText)
{
    struct Case {
        unsigned pos;
        unsigned count;
        const char* expected;
    };
    const Case cases[] = {
        {1, 100, "bc"}, {0, 2, "ab"}, {3, 1, ""}, {4, 1, ""}, {1, 0, ""}, {0, String::npos, "abc"},
    };
    const String s("abc");
    for (const Case& c : cases) {
        const String part = s.substr(c.pos, c.count);
        EXPECT_STREQ(&part[0], c.expected) << c.pos << ", " << c.count;
        EXPECT_EQ(part.isInline(), *c.expected == 0);
    }
}
