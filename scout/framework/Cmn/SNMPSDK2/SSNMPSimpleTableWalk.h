#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "scout/framework/Cmn/Common/SNoncopyable.h"
#include "scout/framework/Cmn/SNMPSDK2/SSNMPVarBindList.h"

namespace HalvernFramework::SNMPSDK2 {

// A table read row by row with GETNEXT requests, one OID per column. The walk
// sends nothing: its owner asks the OIDs it names and hands it the answers.
class SSNMPTableWalk {
public:
    // Column OID to the cell's value, for the columns that have a cell in the row.
    typedef std::map<SSNMPOid, SSNMPValue> Row;

    class SCallback {
    public:
        virtual ~SCallback();
        // True stops the walk.
        virtual bool onRow(const SSNMPOid& rowIndex, const Row& row) = 0;
        virtual void onEnd() = 0;
    };

    virtual ~SSNMPTableWalk();
    // The OIDs to ask first go to out.
    virtual void start(const std::vector<SSNMPOid>& columns, std::vector<SSNMPOid>& out, uint32_t rowLimit,
                       const SSNMPOid& startIndex, const SSNMPOid& endIndex) = 0;
    // The answer to the last OIDs asked; out receives the OIDs to ask next,
    // empty when the walk is over.
    virtual void processResponse(SSNMPVarBindList::const_iterator begin, SSNMPVarBindList::const_iterator end,
                                 SCallback& callback, std::vector<SSNMPOid>& out) = 0;
};

// Rows are indexes after the column OID, delivered in OID order; a sparse
// column is asked again until the rows reach its next cell. Limits: a row
// count (0: none), a start index (rows after it) and an end index (the last
// row delivered is the first one not below it).
class SSNMPSimpleTableWalk : public SSNMPTableWalk, private SNoncopyable {
public:
    SSNMPSimpleTableWalk();

    void start(const std::vector<SSNMPOid>& columns, std::vector<SSNMPOid>& out, uint32_t rowLimit,
               const SSNMPOid& startIndex, const SSNMPOid& endIndex) override;
    void processResponse(SSNMPVarBindList::const_iterator begin, SSNMPVarBindList::const_iterator end,
                         SCallback& callback, std::vector<SSNMPOid>& out) override;

private:
    std::vector<SSNMPOid> m_column_oids;
    std::vector<SSNMPOid> m_next_oids;
    uint32_t m_rowLimit;
    SSNMPOid m_startIndex;
    SSNMPOid m_endIndex;
    uint32_t m_rowsDelivered;
};

}  // namespace HalvernFramework::SNMPSDK2
