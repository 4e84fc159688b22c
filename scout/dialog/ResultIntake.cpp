// The small operations on the dialog's rows that the service uses: the
// command-set test of a device ID, the copy of the rows into the held
// devices and the MAC address of a listed device.
#include <algorithm>

#include "scout/dialog/Brisk2_SearcherDlg.h"
#include "scout/framework/Cmn/NetSDK/SIPAddress.h"
#include "scout/service/HFWrapper.h"
#include "scout/service/VendorName.h"

// Looks for "CMD:" in the device ID and takes the text from just after it up to the next ';'. The
// result is 1 only when that text contains "EXT". For example, "MFG:X;CMD:ESC,EXT;" gives the
// segment "ESC,EXT" and so 1. An ID with no "CMD:" gives 0.
int CBrisk2_SearcherDlg::GetCommandSet(CString deviceId)
{
    const int start = deviceId.Find(L"CMD:");
    if (start < 0)
        return 0;
    const int from = start + 4;
    const int end = deviceId.Find(L';', from);
    // With no ';' after "CMD:", the segment is taken as empty, so "CMD:EXT" at the very end of the
    // ID gives 0.
    const CString commandSet = end < 0 ? CString() : deviceId.Mid(from, end - from);
    return commandSet.Find(L"EXT") >= 0 ? 1 : 0;
}

void CBrisk2_SearcherDlg::UpdateInitPrinterInfoFromBuffer()
{
    // Copies only as many rows as both lists hold, in order. The entries of the longer list past
    // that count stay as they were, and neither list changes size.
    const size_t common = std::min(m_pListItems->size(), m_printerList.size());
    std::copy_n(m_pListItems->begin(), common, m_printerList.begin());
}

CString CBrisk2_SearcherDlg::GetMacAddress(const PrinterInfo& record)
{
    // Only a "Network" record has an address to walk for a MAC address; every other record gets an
    // empty text.
    if (record.iotype != L"Network")
        return CString();
    HFWrapper wrapper;
    return wrapper.GetMacAddressByWalk(record.ipaddress, GetVendorName(), L"1.3.6.1.2.1.2.2.1.6");
}

int CBrisk2_SearcherDlg::InputPrinterInfo(PrinterInfo* record, int* index, int checkLogin, int select, int atTop)
{
    // With any other checkLogin value, the record keeps the loggedin value it came with, and that
    // value is returned.
    if (checkLogin == 1)
        record->loggedin = CheckLoginState(record);
    record->basiccolumn = m_nBasicColumn;
    // The control comes first: it reads the check of row *index before deleting it. Both calls
    // then remove that row and put the record at the same place, so buffer index i stays control
    // row i.
    InputPrinterInfo2ListItem(record, index, select, atTop);
    InputPrinterInfo2ListBuffer(record, index, atTop);
    // Without a sort column the rows stay where they are and only their
    // states are noted, which a batch does once at its end.
    const int sortColumn = m_listCtrl.m_header.m_nSortColumn;
    // With a sort column in range, the sort runs for every record even inside a batch, so the row
    // lookup below sees the sorted order.
    if (m_nIntakeBatch > 0 && (sortColumn < 1 || sortColumn >= CCheckHeadCtrl::kColumns))
        m_bBatchSnapshotDue = true;
    else
        m_listCtrl.m_header.ApplySort();
    if (*index != -1 && select == 1 && m_listCtrl.m_hWnd) {
        // The record's row is looked up again because the sort may have moved it. ChackOverlap
        // counts positions in the buffer, which match the control's rows.
        const int row = ChackOverlap(record);
        if (row >= 0) {
            m_listCtrl.SelectItem(row, true);
            m_listCtrl.EnsureVisible(row, FALSE);
            // The selected-row map is keyed by row number, and an existing entry is left alone.
            if (m_listCtrl.m_selectedRows.find(row) == m_listCtrl.m_selectedRows.end())
                m_listCtrl.m_selectedRows[row] = row;
            m_listCtrl.m_nLastSelectedRow = row;
        }
    }
    // Inside a batch the repaint waits for EndIntakeBatch, so a batch of many records paints once.
    if (m_nIntakeBatch > 0)
        m_bBatchRedrawDue = true;
    else
        RedrawListNow();
    return record->loggedin;
}

void CBrisk2_SearcherDlg::RedrawListNow()
{
    // Does nothing once either window is gone. Otherwise the dialog area under the list (its
    // screen rectangle turned into client coordinates) is invalidated without erasing, and then
    // the list is painted at once.
    if (m_hWnd && m_listCtrl.m_hWnd) {
        CRect area;
        m_listCtrl.GetWindowRect(&area);
        ScreenToClient(&area);
        InvalidateRect(&area, FALSE);
        m_listCtrl.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    }
}

void CBrisk2_SearcherDlg::StoreAllRowTexts()
{
    // The Set calls below overwrite the current address and name, so both are saved here and put
    // back after the loop.
    const CString address = m_listCtrl.m_strSelectedAddress;
    const CString name = m_listCtrl.m_strSelectedName;
    for (int i = 0; i < m_listCtrl.GetItemCount(); ++i) {
        // Column 3 holds each row's address and column 2 its name. This is one pair of calls per
        // row, which is why a batch does it once.
        m_listCtrl.SetSelectedAddress(m_listCtrl.GetItemText(i, 3), i);
        m_listCtrl.SetSelectedName(m_listCtrl.GetItemText(i, 2), i);
    }
    m_listCtrl.m_strSelectedAddress = address;
    m_listCtrl.m_strSelectedName = name;
}

void CBrisk2_SearcherDlg::InputPrinterInfo2ListItem(PrinterInfo* record, int* index, int select, int atTop)
{
    // Without a window there is no list control: the rows are the records.
    if (!m_listCtrl.m_hWnd)
        return;
    // The replaced row's check must be read before DeleteItem removes it.
    bool wasChecked = false;
    if (*index != -1) {
        if (select == 1)
            wasChecked = m_listCtrl.GetCheck(*index) != 0;
        m_listCtrl.DeleteItem(*index);
    }
    // Mode 5 with atTop 0 appends; every other call inserts at row 0. For example, in mode 5 with
    // 7 rows the new row goes to position 7.
    const int position = m_nDialogMode == 5 && atTop == 0 ? m_listCtrl.GetItemCount() : 0;
    const int row = m_listCtrl.InsertItem(position, L"");
    const CString texts[5] = {record->column1, record->column2, record->column3, record->column4, record->column5};
    for (int column = 1; column <= 5; ++column)
        m_listCtrl.SetItemText(row, column, texts[column - 1]);
    // Inserting at row 0 moves every row down by one, so the current selection index is moved with
    // it.
    if (position == 0 && m_listCtrl.GetCurSel() != -1)
        m_listCtrl.SetCurSel(m_listCtrl.GetCurSel() + 1);
    if (m_nDialogMode == 5) {
        // Each row's texts; the chosen device's stay the current ones. Every
        // row's are stored again, so a batch stores them once at its end.
        if (m_nIntakeBatch > 0)
            m_bBatchRowTextsDue = true;
        else
            StoreAllRowTexts();
    }
    if (select == 1) {
        m_listCtrl.SelectItem(row, true);
        m_listCtrl.SetItemCheck(row, true);
        if (m_nDialogMode == 5) {
            m_listCtrl.SetSelectedItem(row);
            m_listCtrl.EnsureVisible(row, FALSE);
            // In mode 5 only the new row counts as checked.
            m_listCtrl.m_nCheckedCount = 1;
        } else if (*index != -1) {
            m_listCtrl.EnsureVisible(*index, FALSE);
        }
        // The check of the row that was replaced goes to row 0.
        if (wasChecked)
            m_listCtrl.SetItemCheck(0, true);
    }
}

void CBrisk2_SearcherDlg::InputPrinterInfo2ListBuffer(PrinterInfo* record, int* index, int atTop)
{
    // Keeps the buffer in step with the control: the same row index is removed, and the same front
    // or back rule applies as for the control.
    PrinterInfoList& rows = *m_pListItems;
    if (*index != -1 && *index >= 0 && static_cast<size_t>(*index) < rows.size()) {
        // While a batch is open, the identity counts drop the removed row and add the new one, so
        // they always match the buffer's contents.
        if (m_pBatchIdentities)
            m_pBatchIdentities->Count(rows[static_cast<size_t>(*index)], -1);
        rows.erase(rows.begin() + *index);
    }
    if (m_nDialogMode == 5 && atTop == 0)
        rows.push_back(*record);
    else
        rows.push_front(*record);
    if (m_pBatchIdentities)
        m_pBatchIdentities->Count(*record, 1);
}

// The scope of an IntakeBatch object is one batch: the constructor begins it and the destructor
// ends it, even when the scope is left early.
CBrisk2_SearcherDlg::IntakeBatch::IntakeBatch(CBrisk2_SearcherDlg& dialog) : m_dialog(dialog)
{
    m_dialog.BeginIntakeBatch();
}

CBrisk2_SearcherDlg::IntakeBatch::~IntakeBatch()
{
    m_dialog.EndIntakeBatch();
}

void CBrisk2_SearcherDlg::BeginIntakeBatch()
{
    // Batches nest. Only the outermost Begin sets up state, and only the matching last End does
    // the deferred work. For example, two Begins leave the counter at 2, and only the second End
    // runs.
    if (m_nIntakeBatch++ > 0)
        return;
    m_bBatchRowTextsDue = m_bBatchSnapshotDue = m_bBatchRedrawDue = false;
    // The counts start from every row already listed, so rows from before the batch are counted
    // too.
    m_pBatchIdentities = std::make_unique<RowIdentityCounts>();
    for (const PrinterInfo& row : *m_pListItems)
        m_pBatchIdentities->Count(row, 1);
    m_listCtrl.DeferHeaderCheck(true);
}

void CBrisk2_SearcherDlg::EndIntakeBatch()
{
    if (--m_nIntakeBatch > 0)
        return;
    // The deferred steps run in order: row texts (only with a window), the sort, the header check,
    // and the repaint. The repaint comes last so it shows the sorted rows.
    m_pBatchIdentities.reset();
    if (m_bBatchRowTextsDue && m_listCtrl.m_hWnd)
        StoreAllRowTexts();
    if (m_bBatchSnapshotDue)
        m_listCtrl.m_header.ApplySort();
    m_listCtrl.DeferHeaderCheck(false);
    if (m_bBatchRedrawDue)
        RedrawListNow();
    m_bBatchRowTextsDue = m_bBatchSnapshotDue = m_bBatchRedrawDue = false;
}

void CBrisk2_SearcherDlg::FlushSearchIntake()
{
    if (!m_bSearchIntakeOpen)
        return;
    // The flag is cleared first, so a second flush does nothing and the batch is closed only once.
    m_bSearchIntakeOpen = false;
    EndIntakeBatch();
    if (m_hWnd)
        InvalidateRect(&m_rcCounter, FALSE);
}

namespace {

// A "Network" record's address in one form when it is a literal address;
// empty for a host name or an empty text, which may name any address.
std::wstring LiteralPlace(const CString& address)
{
    using HalvernFramework::NetSDK::SIPAddress;
    SIPAddress parsed;
    // The parsed address is written back in canonical form, so two spellings of one literal
    // address give one key.
    if (address.IsEmpty() || !SIPAddress::FromString(address.GetString(), parsed))
        return std::wstring();
    return L"#" + std::wstring(parsed.toString(true).c_str());
}

bool IsNetwork(const PrinterInfo& record)
{
    return record.iotype == L"Network";
}

int Counted(const std::unordered_map<std::wstring, int>& counts, const std::wstring& key)
{
    const auto found = counts.find(key);
    return found == counts.end() ? 0 : found->second;
}

void Add(std::unordered_map<std::wstring, int>& counts, const std::wstring& key, int by)
{
    // Entries that drop to zero are erased, so the map holds only nonzero counts. A +1 followed by
    // a -1 for the same key leaves no entry.
    if ((counts[key] += by) == 0)
        counts.erase(key);
}

}  // namespace

// A call with by = -1 undoes a call with +1 for the same row. Every row is counted by its address
// text, and non-"Network" rows are also counted in otherAddress. "Network" rows add their MAC
// (when known) and either their canonical place or one host-name count.
void RowIdentityCounts::Count(const PrinterInfo& row, int by)
{
    const std::wstring address = row.ipaddress.GetString();
    Add(this->address, address, by);
    if (!IsNetwork(row)) {
        Add(otherAddress, address, by);
        return;
    }
    if (!row.macaddress.IsEmpty())
        Add(networkMac, row.macaddress.GetString(), by);
    const std::wstring place = LiteralPlace(row.ipaddress);
    if (place.empty()) {
        networkNames += by;
        return;
    }
    Add(networkPlace, place, by);
    if (row.macaddress.IsEmpty())
        Add(networkPlaceNoMac, place, by);
}

bool RowIdentityCounts::MayMatch(const PrinterInfo& record) const
{
    const std::wstring address = record.ipaddress.GetString();
    // Either side not "Network": the same address text.
    if (!IsNetwork(record))
        return Counted(this->address, address) > 0;
    // Any non-"Network" row with the same address text, or any host-name row, can match a
    // "Network" record.
    if (Counted(otherAddress, address) > 0 || networkNames > 0)
        return true;
    const std::wstring place = LiteralPlace(record.ipaddress);
    if (place.empty())
        return true;
    // Both MAC addresses known: they decide; else the addresses do (the
    // same text is the same literal address).
    if (!record.macaddress.IsEmpty())
        return Counted(networkMac, record.macaddress.GetString()) > 0 || Counted(networkPlaceNoMac, place) > 0;
    return Counted(networkPlace, place) > 0;
}

namespace {

// The record's own text, not a copy: a search compares it with every row.
const CString& IntakeKey(const PrinterInfo& record, int column)
{
    // Column numbers outside 1 to 4, including 5, give an empty key, so matching then falls to the
    // MAC address alone.
    static const CString none;
    switch (column) {
    case 1:
        return record.column1;
    case 2:
        return record.column2;
    case 3:
        return record.column3;
    case 4:
        return record.column4;
    default:
        return none;
    }
}

}  // namespace

int CBrisk2_SearcherDlg::ChackOverlap(PrinterInfo* record)
{
    // Scans the buffer from the top and returns the position of the first row whose key column or
    // MAC address equals the record's, or -1 when none does.
    const CString key = IntakeKey(*record, m_nBasicColumn);
    int counter = 0;
    for (const PrinterInfo& row : *m_pListItems) {
        // An empty key tells nothing: such devices are told apart by MAC.
        if (!key.IsEmpty() && key == IntakeKey(row, m_nBasicColumn))
            return counter;
        if (!record->macaddress.IsEmpty() && record->macaddress == row.macaddress)
            return counter;
        ++counter;
    }
    return -1;
}

int CBrisk2_SearcherDlg::CheckLoginState(PrinterInfo* record)
{
    // Modes 1, 2 and 5 count every record as logged in. In modes 3 and 4 only a "Local" record, or
    // a "Network" record with an address that passes CheckLogin, counts as logged in.
    switch (m_nDialogMode) {
    case 1:
    case 2:
    case 5:
        return 1;
    case 3:
    case 4:
        if (record->iotype == L"Local")
            return 1;
        if (record->iotype == L"Network" && !record->ipaddress.IsEmpty()) {
            // The path argument is 1 when the device ID contains "CM3E00", and 0 otherwise.
            const int path = GetPrinterDeviceID(*record).Find(L"CM3E00") >= 0 ? 1 : 0;
            return CheckLogin(record->ipaddress, m_strLoginId, m_strLoginPassword, path);
        }
        return 0;
    default:
        return 0;
    }
}
