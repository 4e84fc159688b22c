// Name-value maps, URL analysis and post statistics of the HTTP client library.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/http/HttpClientMap.h"
#include "engine/http/HttpPostStat.h"
#include "engine/http/HttpTool.h"
#include "engine/http/HttpUrlAnalyzer.h"

using namespace Tarvo;

// Names are compared without regard to case: iteration puts "A" and "a" ahead of "b", and within
// one name keeps the order of adding, so the "A" added with flag 4 comes before the "a" added with
// flag 9.
TEST(HttpClientMap, OrderCaseAndRuns)
{
    CHttpClientMapT<CHttpToolW> map;
    map.Add(L"b", L"1", 0);
    map.Add(L"A", L"2", 4);
    map.Add(L"a", nullptr, 9);
    std::vector<std::wstring> names;
    for (auto it = map.Begin(); it != map.End(); ++it)
        names.push_back(map.NameOf(it));
    EXPECT_EQ(names, (std::vector<std::wstring>{L"A", L"a", L"b"}));
    // Count with a name counts that name's entries in any case; without a name it counts all
    // entries.
    EXPECT_EQ(map.Count(L"a"), 2u);
    EXPECT_EQ(map.Count(), 3u);
    EXPECT_STREQ(map.GetValue(L"A", 1), L"");  // stored without value
    // The second argument indexes among the entries of one name: index 1 of "a" is the later of
    // the two, the one added with flag 9.
    EXPECT_EQ(map.GetFlag(L"a", 1), 9u);
    // Index 2 is past both "a" entries, so the value reads as null and the flag as 0.
    EXPECT_EQ(map.GetValue(L"a", 2), nullptr);
    EXPECT_EQ(map.GetFlag(L"a", 2), 0u);
    EXPECT_FALSE(map.Exists(L"a", 2));
    // GetKey indexes all entries in iteration order, so 2 is "b" and 3 is past the end.
    EXPECT_STREQ(map.GetKey(2), L"b");
    EXPECT_EQ(map.GetKey(3), nullptr);

    // Set with an index replaces the value of that entry of the name, here the one added without a
    // value.
    map.Set(L"a", L"x", 5, 1);
    EXPECT_STREQ(map.GetValue(L"a", 1), L"x");
    map.Set(L"new", L"y", 0, 3);  // an absent name is added
    EXPECT_STREQ(map.GetValue(L"NEW"), L"y");
    // Removing index 0 of "A" drops the first entry of the name, so the "x" entry moves to index 0
    // and a later Remove at index 1 finds nothing.
    EXPECT_TRUE(map.Remove(L"A", 0));
    EXPECT_STREQ(map.GetValue(L"a"), L"x");
    EXPECT_FALSE(map.Remove(L"a", 1));
    // RemoveAll and Clear report whether anything was removed: false for an unknown name or an
    // already empty map.
    EXPECT_FALSE(map.RemoveAll(L"zzz"));
    EXPECT_TRUE(map.RemoveAll(L"A"));
    EXPECT_TRUE(map.Clear());
    EXPECT_FALSE(map.Clear());
    EXPECT_TRUE(map.Empty());
    // A null name is rejected with an exception rather than stored.
    try {
        map.Add(nullptr, L"v");
        FAIL();
    } catch (const httpclientexceptionW& e) {
        EXPECT_STREQ(e.ErrorMessage(), L"CHttpClientMapT::Add: szName can not be NULL.");
    }
}

TEST(HttpUrlAnalyzer, SplitsTable)
{
    struct Case {
        const char* url;
        DWORD parts[12];  // offset and length of scheme, host, port, path, query, fragment
    };
    const Case cases[] = {
        {"abcd://node:8080/dir/file?x=1#top", {0, 4, 7, 4, 12, 4, 16, 9, 25, 4, 29, 4}},
        {"node/dir", {0, 0, 0, 4, 4, 0, 4, 4, 8, 0, 8, 0}},
        {"node:80:90", {0, 0, 0, 4, 5, 5, 10, 0, 10, 0, 10, 0}},
        {"http://u:p@h/", {0, 4, 7, 1, 9, 3, 12, 1, 13, 0, 13, 0}},
        {"http://h?q#f", {0, 4, 7, 1, 8, 0, 8, 0, 8, 2, 10, 2}},
        {"", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        CHttpUrlAnalyzerT<CHttpToolA> a(c.url, 0);
        DWORD got[12] = {a.SchemeOffset(), a.SchemeLength(), a.HostOffset(),     a.HostLength(),
                         a.PortOffset(),   a.PortLength(),   a.PathOffset(),     a.PathLength(),
                         a.QueryOffset(),  a.QueryLength(),  a.FragmentOffset(), a.FragmentLength()};
        EXPECT_EQ(std::vector<DWORD>(got, got + 12), std::vector<DWORD>(c.parts, c.parts + 12));
        std::wstring wide(c.url, c.url + strlen(c.url));
        CHttpUrlAnalyzerT<CHttpToolW> w(wide.c_str(), 0);
        EXPECT_EQ(w.PathOffset(), a.PathOffset());
        EXPECT_EQ(w.FragmentLength(), a.FragmentLength());
    }
    try {
        CHttpUrlAnalyzerT<CHttpToolW> bad(L"x", 65001);
        FAIL();
    } catch (const httpclientexceptionW& e) {
        EXPECT_STREQ(e.ErrorMessage(),
                     L"CHttpUrlAnalyzerT::Analyze: CP_UTF8 and CP_UTF7 can not be used for the CodePage parameter.");
    }
}

TEST(HttpPostStat, CountsAndInactiveReaders)
{
    CHttpPostStatT<CHttpToolW> stat;
    EXPECT_FALSE(stat.IsActive());
    try {
        stat.TotalByte();
        FAIL();
    } catch (const httpclientexceptionW& e) {
        EXPECT_STREQ(e.ErrorMessage(), L"CHttpPostStatT::TotalByte: The post context is not active.");
    }
    stat._MakeActive(100, 40, 2, 1);
    EXPECT_STREQ(stat.CurrParam(), L"NULL");
    stat._StartNewEntry(L"file_download", 40, TRUE, L"/tmp/fw.bin");
    EXPECT_EQ(stat.PostedCount(), 1u);
    EXPECT_EQ(stat.PostedFileCount(), 1u);
    EXPECT_TRUE(stat.CurrParamIsFile());
    EXPECT_EQ(stat.CurrParamRemainByte(), 40u);
    stat._AddPostedBytes(40);
    EXPECT_EQ(stat.PostedByte(), 40u);
    EXPECT_EQ(stat.ActualPostedByte(), 40u);
    EXPECT_TRUE(stat.CurrParamIsComplete());
    EXPECT_FALSE(stat.IsComplete());

    CHttpPostStatT<CHttpToolW> copy(stat);
    EXPECT_STREQ(copy.CurrFile(), L"/tmp/fw.bin");
    stat._MakeInactive();
    EXPECT_EQ(copy.PostedByte(), 40u);
    try {
        stat._AddActualPostedBytes(1);
        FAIL();
    } catch (const httpclientexceptionW& e) {
        EXPECT_STREQ(e.ErrorMessage(), L"CHttpPostStatT::_TestAddActualPostedBytes: The post context is not active.");
    }
    copy._AddActualPostedBytes(60);
    EXPECT_TRUE(copy.IsComplete());
    try {
        copy._AddActualPostedBytes(0xFFFFFFFFu);
        FAIL();
    } catch (const httpclientexceptionW& e) {
        EXPECT_EQ(e.ErrorCode(), 112u);
    }
}
