/*
 * Implements the GETNEXT table walk. start records the columns, limits and first OIDs to ask; each
 * processResponse matches the reply to the previous request against those columns. It then
 * delivers the lowest row index any column advanced to and yields the next OIDs. m_column_oids and
 * m_next_oids stay parallel by position, and a column that ends is dropped from both. The walk
 * calls onEnd and leaves out empty when no column advances, the callback stops it, or the row or
 * end limit is hit.
 */
#include "scout/framework/Cmn/SNMPSDK2/SSNMPSimpleTableWalk.h"

#include "scout/framework/Cmn/Common/SLogger.h"

namespace HalvernFramework::SNMPSDK2 {

SSNMPTableWalk::SCallback::~SCallback() = default;
SSNMPTableWalk::~SSNMPTableWalk() = default;

SSNMPSimpleTableWalk::SSNMPSimpleTableWalk() : m_rowLimit(0), m_rowsDelivered(0)
{
}

// All walk state is reset here, so one object can be reused for a new walk. With no columns, out
// is empty.
void SSNMPSimpleTableWalk::start(const std::vector<SSNMPOid>& columns, std::vector<SSNMPOid>& out, uint32_t rowLimit,
                                 const SSNMPOid& startIndex, const SSNMPOid& endIndex)
{
    m_column_oids = columns;
    m_rowLimit = rowLimit;
    m_startIndex = startIndex;
    m_endIndex = endIndex;
    m_rowsDelivered = 0;
    m_next_oids.clear();
    for (const SSNMPOid& column : columns)
        m_next_oids.push_back(column + startIndex);
    out = m_next_oids;
}

void SSNMPSimpleTableWalk::processResponse(SSNMPVarBindList::const_iterator begin, SSNMPVarBindList::const_iterator end,
                                           SCallback& callback, std::vector<SSNMPOid>& out)
{
    out.clear();

    // The cell each column got. A cell qualifies when it lies under its
    // column, carries a value and comes after the OID asked: an agent that
    // repeats or goes backwards ends the column instead of the walk going on.
    struct SCell {
        bool qualifies;
        SSNMPVarBind binding;
        SSNMPOid rowIndex;
    };
    std::vector<SCell> cells;
    size_t varbinds = 0;
    // Bindings past the column count are skipped but still counted, so the size check below sees
    // the mismatch.
    for (SSNMPVarBindList::const_iterator it = begin; it != end; ++it, ++varbinds) {
        if (varbinds >= m_column_oids.size())
            continue;
        const SSNMPOid& column = m_column_oids[varbinds];
        // Example: after asking column.3, an answer of column.3 again, or column.2, fails the
        // ordering test. That column ends instead of looping.
        const bool qualifies =
            it->oid.startsWith(column) && !it->value.isException() && m_next_oids[varbinds] < it->oid;
        // Per the class contract, the row index is the part of the OID after the column.
        // Non-qualifying cells get an empty index that is never compared.
        cells.push_back({qualifies, *it, qualifies ? SSNMPOid(it->oid, column.size()) : SSNMPOid()});
    }

    // The smallest qualifying index is the next row in OID order. Columns whose cell lies beyond
    // it have no cell in this row.
    const SSNMPOid* rowIndex = nullptr;
    for (const SCell& cell : cells)
        if (cell.qualifies && (!rowIndex || cell.rowIndex < *rowIndex))
            rowIndex = &cell.rowIndex;
    // The mismatch is only logged. The walk continues with the columns that were matched by
    // position.
    if (varbinds != m_column_oids.size())
        HF_LOG(L"HF_SNMP_SDK2", Logger::LEVEL_ERROR,
               L"SSNMPSimpleTableWalk::processResponse: m_column_oids/response varbind list size mismatch");
    if (!rowIndex) {
        HF_LOG(L"HF_SNMP_SDK2", Logger::LEVEL_DEBUG, L"SSNMPSimpleTableWalk::processResponse: no row id, done");
        callback.onEnd();
        return;
    }
    const SSNMPOid index = *rowIndex;

    Row row;
    std::vector<SSNMPOid> columns;
    std::vector<SSNMPOid> next;
    // Example: with columns A and B, asking A.1 and B.1 gets back A.2 and B.3. Row 2 is delivered
    // with A only. The next request asks A.2 and B.1 again, so B.3 returns once rows reach 3.
    for (size_t i = 0; i < cells.size(); ++i) {
        const SCell& cell = cells[i];
        if (!cell.qualifies)
            continue;  // beyond the column, or an exception: the column is done
        columns.push_back(m_column_oids[i]);
        if (cell.rowIndex == index) {
            row[m_column_oids[i]] = cell.binding.value;
            next.push_back(cell.binding.oid);
        } else {
            next.push_back(m_next_oids[i]);  // no cell in this row: asked again
        }
    }
    // Dropping ended columns here keeps reply positions aligned with columns on the next request.
    m_column_oids.swap(columns);
    m_next_oids.swap(next);

    if (callback.onRow(index, row)) {
        callback.onEnd();
        return;
    }
    // The counter only advances when a limit is set. With a limit of 3, the third row delivered
    // ends the walk.
    if (m_rowLimit != 0 && ++m_rowsDelivered >= m_rowLimit) {
        callback.onEnd();
        return;
    }
    // A row equal to or past the end index is still delivered, and only then does the walk end.
    if (!m_endIndex.empty() && !(index < m_endIndex)) {
        callback.onEnd();
        return;
    }
    out = m_next_oids;
}

}  // namespace HalvernFramework::SNMPSDK2
