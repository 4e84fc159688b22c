// The table walk against a small in-memory agent that answers GETNEXT, and
// against hand-made answers for the cases an agent should not produce.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "scout/framework/Cmn/SNMPSDK2/SSNMPSimpleTableWalk.h"
#include "support/framework_log_capture.h"
#include "support/framework_snmp_agents.h"

using namespace HalvernFramework;
using namespace HalvernFramework::SNMPSDK2;
using framework_test::LogCapture;
using framework_test::Narrow;
using framework_test::Oid;

namespace {

// Columns 1.3.6.1.9.1.<c>; a cell (c, row) holds the integer 10 * row + c.
SSNMPOid Column(unsigned c)
{
    // Column c is the OID 1.3.6.1.9.1.c, so Column(2) is 1.3.6.1.9.1.2. The walk is started with
    // these OIDs as its column prefixes.
    return Oid(("1.3.6.1.9.1." + std::to_string(c)).c_str());
}

// Cell(3, 2) is 1.3.6.1.9.1.3.2, and STable::add stores 23 there. The row index of every cell is
// therefore its last component.
SSNMPOid Cell(unsigned c, unsigned row)
{
    return Oid(("1.3.6.1.9.1." + std::to_string(c) + "." + std::to_string(row)).c_str());
}

// Answers GETNEXT from its cells, endOfMibView past the last one.
struct STable {
    // Keyed by SSNMPOid, so answer() finds the next cell by the map's ordering of OIDs.
    std::map<SSNMPOid, SSNMPValue> cells;

    void add(unsigned c, std::vector<unsigned> rows)
    {
        for (unsigned row : rows)
            cells[Cell(c, row)] = SSNMPValue::makeInteger(static_cast<int32_t>(10 * row + c));
    }
    // Each asked OID gets exactly one varbind in the same position. An answer built here always
    // has as many entries as the request.
    SSNMPVarBindList answer(const std::vector<SSNMPOid>& asked) const
    {
        SSNMPVarBindList list;
        for (const SSNMPOid& oid : asked) {
            // upper_bound skips a cell equal to the asked OID, as GETNEXT must. Under that
            // ordering, asking for cell (1, 3) when column 1 ends at row 3 yields cell (2, 1), the
            // first cell of the next column.
            auto next = cells.upper_bound(oid);
            if (next == cells.end())
                list.add(oid, SSNMPValue::makeEndOfMibView());
            else
                list.add(next->first, next->second);
        }
        return list;
    }
};

// Rows as "index:c=value,c=value" and the number of ends.
struct SRecorder : SSNMPTableWalk::SCallback {
    bool onRow(const SSNMPOid& rowIndex, const SSNMPTableWalk::Row& row) override
    {
        std::ostringstream text;
        // Builds text such as "1:1=11,2=12" for row 1 with columns 1 and 2; each column is printed
        // as the last component of its column OID, so Column(2) prints as 2.
        text << Narrow(rowIndex.toString()) << ":";
        const char* separator = "";
        for (const auto& [column, value] : row) {
            text << separator << column.data()[column.size() - 1] << "=" << value.toInt64();
            separator = ",";
        }
        rows.push_back(text.str());
        // Returning true once stopAfter rows are recorded is how the stop case asks the walk to
        // end. With the default 0 it never holds, because the count is at least 1 after the push.
        return rows.size() == stopAfter;
    }
    void onEnd() override { ++ends; }

    std::vector<std::string> rows;
    int ends = 0;
    size_t stopAfter = 0;
};

struct SWalk {
    std::vector<std::string> rows;
    int ends = 0;
    int requests = 0;
};

SWalk Walk(const STable& table, std::vector<unsigned> columns, uint32_t limit = 0, const char* start = "",
           const char* end = "", size_t stopAfter = 0)
{
    std::vector<SSNMPOid> columnOids;
    for (unsigned c : columns)
        columnOids.push_back(Column(c));
    SSNMPSimpleTableWalk walk;
    SRecorder recorder;
    recorder.stopAfter = stopAfter;
    std::vector<SSNMPOid> asked;
    // An empty string passes a default SSNMPOid, which is what these tests use for an unbounded
    // start or end.
    walk.start(columnOids, asked, limit, *start ? Oid(start) : SSNMPOid(), *end ? Oid(end) : SSNMPOid());
    SWalk result;
    // The walk leaves asked empty when it wants nothing more. The cap of 50 requests keeps a walk
    // that never ends from hanging the test.
    while (!asked.empty() && result.requests < 50) {
        ++result.requests;
        const SSNMPVarBindList answer = table.answer(asked);
        walk.processResponse(answer.begin(), answer.end(), recorder, asked);
    }
    result.rows = recorder.rows;
    result.ends = recorder.ends;
    return result;
}

typedef std::vector<std::string> Rows;

}  // namespace

TEST(FrameworkTableWalk, WalksColumnsRowByRow)
{
    STable oneColumn;
    oneColumn.add(1, {1, 2, 3});
    oneColumn.add(2, {1});  // the column after it
    SWalk walk = Walk(oneColumn, {1});
    EXPECT_EQ(walk.rows, (Rows{"1:1=11", "2:1=21", "3:1=31"}));
    EXPECT_EQ(walk.ends, 1);
    // Three requests bring rows 1 to 3. The fourth is answered with cell (2, 1), which lies
    // outside column 1 and ends the walk.
    EXPECT_EQ(walk.requests, 4);

    STable sparse;
    sparse.add(1, {1, 3});
    sparse.add(2, {1, 2, 3});
    walk = Walk(sparse, {1, 2});
    // The second request brings cells 1.3 and 2.2. Only the lowest index, 2, makes a row, and
    // column 1's answer waits for row 3.
    EXPECT_EQ(walk.rows, (Rows{"1:1=11,2=12", "2:2=22", "3:1=31,2=32"}));
    EXPECT_EQ(walk.ends, 1);
}

TEST(FrameworkTableWalk, LimitsStartEndAndStop)
{
    STable table;
    table.add(1, {1, 2, 3, 4, 5, 6, 7, 8});
    SWalk walk = Walk(table, {1}, 5);
    EXPECT_EQ(walk.rows, (Rows{"1:1=11", "2:1=21", "3:1=31", "4:1=41", "5:1=51"}));
    EXPECT_EQ(walk.ends, 1);
    // With a limit of 5, the fifth row ends the walk. The extra request that found the next column
    // in the first test is not sent.
    EXPECT_EQ(walk.requests, 5);

    // The end bound is inclusive, so index 3 is still reported.
    walk = Walk(table, {1}, 0, "", "3");
    EXPECT_EQ(walk.rows, (Rows{"1:1=11", "2:1=21", "3:1=31"}));
    EXPECT_EQ(walk.ends, 1);

    STable gap;
    gap.add(1, {1, 2, 4, 5});
    walk = Walk(gap, {1}, 0, "", "3");
    // With no row 3, the expected rows still include 4, the first index beyond the end bound.
    EXPECT_EQ(walk.rows, (Rows{"1:1=11", "2:1=21", "4:1=41"}));

    // The start bound is exclusive and the end bound inclusive, so bounds 2 and 4 give rows 3 and
    // 4.
    walk = Walk(table, {1}, 0, "2", "4");
    EXPECT_EQ(walk.rows, (Rows{"3:1=31", "4:1=41"}));

    walk = Walk(table, {1}, 0, "", "", 2);
    EXPECT_EQ(walk.rows, (Rows{"1:1=11", "2:1=21"}));
    // Stopping from onRow still calls onEnd, exactly once.
    EXPECT_EQ(walk.ends, 1);
}

TEST(FrameworkTableWalk, AnswersWithoutARowEndTheWalk)
{
    LogCapture log;
    // An empty table answers each column with endOfMibView, so the first response holds no row at
    // all.
    SWalk walk = Walk(STable(), {1, 2});
    EXPECT_TRUE(walk.rows.empty());
    EXPECT_EQ(walk.ends, 1);
    EXPECT_EQ(walk.requests, 1);
    ASSERT_EQ(log.matching("SSNMPSimpleTableWalk::processResponse: no row id, done").size(), 1u);
    EXPECT_EQ(log.matching("no row id").front().level, "DEBUG");
    EXPECT_EQ(log.matching("no row id").front().function,
              "HalvernFramework::SNMPSDK2::SSNMPSimpleTableWalk::processResponse");
}

TEST(FrameworkTableWalk, AShortAnswerKeepsTheColumnsItCovers)
{
    LogCapture log;
    SSNMPSimpleTableWalk walk;
    SRecorder recorder;
    std::vector<SSNMPOid> asked;
    // Two columns are asked for, but only one varbind comes back.
    walk.start({Column(1), Column(2)}, asked, 0, SSNMPOid(), SSNMPOid());
    SSNMPVarBindList answer;
    answer.add(Cell(1, 1), SSNMPValue::makeInteger(11));
    walk.processResponse(answer.begin(), answer.end(), recorder, asked);
    EXPECT_EQ(recorder.rows, Rows{"1:1=11"});
    // The walk keeps asking only for the column the answer covered, starting from the cell that
    // column returned.
    EXPECT_EQ(asked, std::vector<SSNMPOid>{Cell(1, 1)});
    ASSERT_EQ(log.matching("m_column_oids/response varbind list size mismatch").size(), 1u);
    EXPECT_EQ(log.matching("size mismatch").front().level, "ERROR");
}

// An agent that answers the OID asked, or one before it, cannot keep a walk going.
TEST(FrameworkTableWalk, AnAnswerNotAfterTheOidAskedEndsItsColumn)
{
    for (const char* repeated : {"1.3.6.1.9.1.1.2", "1.3.6.1.9.1.1.1"}) {
        SSNMPSimpleTableWalk walk;
        SRecorder recorder;
        std::vector<SSNMPOid> asked;
        // Start index 2 means column 1 is asked from 1.3.6.1.9.1.1.2. The answers tried are that
        // same OID and 1.3.6.1.9.1.1.1, which comes before it.
        walk.start({Column(1)}, asked, 0, Oid("2"), SSNMPOid());
        SSNMPVarBindList answer;
        answer.add(Oid(repeated), SSNMPValue::makeInteger(1));
        walk.processResponse(answer.begin(), answer.end(), recorder, asked);
        EXPECT_TRUE(recorder.rows.empty()) << repeated;
        // Neither answer is reported. The column ends, leaving nothing to ask, and onEnd runs
        // once.
        EXPECT_TRUE(asked.empty());
        EXPECT_EQ(recorder.ends, 1);
    }
}
