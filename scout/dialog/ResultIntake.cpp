// The small operations on the dialog's rows that the service uses: the
// command-set test of a device ID, the copy of the rows into the held
// devices and the MAC address of a listed device.
#include <algorithm>

#include "scout/dialog/Brisk2_SearcherDlg.h"
#include "scout/service/HFWrapper.h"
#include "scout/service/VendorName.h"

int CBrisk2_SearcherDlg::GetCommandSet(CString deviceId)
{
    const int start = deviceId.Find(L"CMD:");
    if (start < 0)
        return 0;
    const int from = start + 4;
    const int end = deviceId.Find(L';', from);
    const CString commandSet = end < 0 ? CString() : deviceId.Mid(from, end - from);
    return commandSet.Find(L"EXT") >= 0 ? 1 : 0;
}

void CBrisk2_SearcherDlg::UpdateInitPrinterInfoFromBuffer()
{
    const size_t common = std::min(m_pListItems->size(), m_printerList.size());
    std::copy_n(m_pListItems->begin(), common, m_printerList.begin());
}

CString CBrisk2_SearcherDlg::GetMacAddress(const PrinterInfo& record)
{
    if (record.iotype != L"Network")
        return CString();
    HFWrapper wrapper;
    return wrapper.GetMacAddressByWalk(record.ipaddress, GetVendorName(), L"1.3.6.1.2.1.2.2.1.6");
}

int CBrisk2_SearcherDlg::InputPrinterInfo(PrinterInfo* record, int* index, int checkLogin, int select, int atTop)
{
    if (checkLogin == 1)
        record->loggedin = CheckLoginState(record);
    record->basiccolumn = m_nBasicColumn;
    InputPrinterInfo2ListItem(record, index, select, atTop);
    InputPrinterInfo2ListBuffer(record, index, atTop);
    m_listCtrl.m_header.ApplySort();
    if (*index != -1 && select == 1 && m_listCtrl.m_hWnd) {
        const int row = ChackOverlap(record);
        if (row >= 0) {
            m_listCtrl.SelectItem(row, true);
            m_listCtrl.EnsureVisible(row, FALSE);
            if (m_listCtrl.m_selectedRows.find(row) == m_listCtrl.m_selectedRows.end())
                m_listCtrl.m_selectedRows[row] = row;
            m_listCtrl.m_nLastSelectedRow = row;
        }
    }
    if (m_hWnd && m_listCtrl.m_hWnd) {
        CRect area;
        m_listCtrl.GetWindowRect(&area);
        ScreenToClient(&area);
        InvalidateRect(&area, FALSE);
        m_listCtrl.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    }
    return record->loggedin;
}

void CBrisk2_SearcherDlg::InputPrinterInfo2ListItem(PrinterInfo* record, int* index, int select, int atTop)
{
    // Without a window there is no list control: the rows are the records.
    if (!m_listCtrl.m_hWnd)
        return;
    bool wasChecked = false;
    if (*index != -1) {
        if (select == 1)
            wasChecked = m_listCtrl.GetCheck(*index) != 0;
        m_listCtrl.DeleteItem(*index);
    }
    const int position = m_nDialogMode == 5 && atTop == 0 ? m_listCtrl.GetItemCount() : 0;
    const int row = m_listCtrl.InsertItem(position, L"");
    const CString texts[5] = {record->column1, record->column2, record->column3, record->column4, record->column5};
    for (int column = 1; column <= 5; ++column)
        m_listCtrl.SetItemText(row, column, texts[column - 1]);
    if (position == 0 && m_listCtrl.GetCurSel() != -1)
        m_listCtrl.SetCurSel(m_listCtrl.GetCurSel() + 1);
    if (m_nDialogMode == 5) {
        // Each row's texts; the chosen device's stay the current ones.
        const CString address = m_listCtrl.m_strSelectedAddress;
        const CString name = m_listCtrl.m_strSelectedName;
        for (int i = 0; i < m_listCtrl.GetItemCount(); ++i) {
            m_listCtrl.SetSelectedAddress(m_listCtrl.GetItemText(i, 3), i);
            m_listCtrl.SetSelectedName(m_listCtrl.GetItemText(i, 2), i);
        }
        m_listCtrl.m_strSelectedAddress = address;
        m_listCtrl.m_strSelectedName = name;
    }
    if (select == 1) {
        m_listCtrl.SelectItem(row, true);
        m_listCtrl.SetItemCheck(row, true);
        if (m_nDialogMode == 5) {
            m_listCtrl.SetSelectedItem(row);
            m_listCtrl.EnsureVisible(row, FALSE);
            m_listCtrl.m_nCheckedCount = 1;
        } else if (*index != -1) {
            m_listCtrl.EnsureVisible(*index, FALSE);
        }
        if (wasChecked)
            m_listCtrl.SetItemCheck(0, true);
    }
}

void CBrisk2_SearcherDlg::InputPrinterInfo2ListBuffer(PrinterInfo* record, int* index, int atTop)
{
    PrinterInfoList& rows = *m_pListItems;
    if (*index != -1 && *index >= 0 && static_cast<size_t>(*index) < rows.size())
        rows.erase(rows.begin() + *index);
    if (m_nDialogMode == 5 && atTop == 0)
        rows.push_back(*record);
    else
        rows.insert(rows.begin(), *record);
}

namespace {

CString IntakeKey(const PrinterInfo& record, int column)
{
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
        return CString();
    }
}

}  // namespace

int CBrisk2_SearcherDlg::ChackOverlap(PrinterInfo* record)
{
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
            const int path = GetPrinterDeviceID(*record).Find(L"CM3E00") >= 0 ? 1 : 0;
            return CheckLogin(record->ipaddress, m_strLoginId, m_strLoginPassword, path);
        }
        return 0;
    default:
        return 0;
    }
}
