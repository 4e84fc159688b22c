// The device-list page's rows: one per shown record, the location of a
// network printer read from the printer when its row is made.
#include <string>

#include "VorSNMP.h"
#include "app/discovery/CDlgDeviceList.h"
#include "app/discovery/SNMPDeviceQueries.h"
#include "engine/core/GetSNMPCommunity.h"
#include "engine/util/SNMPHelper.h"
#include "win/codepage.h"

namespace {

// The location column holds at most this many characters.
constexpr int kLocationChars = 64;
// The location is asked this many times, one second each, no retries.
constexpr int kLocationTries = 4;
constexpr int kLocationTimeoutSeconds = 1;

// The columns of a row.
enum RowColumn { kCheckColumn = 0, kModelColumn = 1, kPortColumn = 2, kLocationColumn = 3, kVersionColumn = 4 };

// A location text of UTF-8 bytes: empty when it needs more characters than
// the column holds.
CString LocationOfUtf8(const std::string& bytes)
{
    if (bytes.empty())
        return CString();
    const int length = static_cast<int>(bytes.size());
    const int needed = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), length, nullptr, 0);
    if (needed <= 0 || needed > kLocationChars)
        return CString();
    wchar_t text[kLocationChars] = {};
    MultiByteToWideChar(CP_UTF8, 0, bytes.data(), length, text, kLocationChars);
    return CString(text, needed);
}

}  // namespace

CString CDlgDeviceList::ReadPrinterLocation(const CString& address)
{
    CString community;
    GetSNMPCommunity(&community);
    std::vector<SNMPDataType> values;
    CString location;
    if (GetSNMPValues(address, community, {kSysLocationOid}, kLocationTimeoutSeconds, 0, kLocationTries, &values) ==
            0 &&
        !values.empty())
        location = LocationOfUtf8(values[0].toString());
    if (location.CompareNoCase(L"Not Configured") == 0 || location.CompareNoCase(L"Not Available") == 0)
        location.Empty();
    return location;
}

void CDlgDeviceList::AddDeviceRow(AppDeviceInfoRecord record)
{
    if (!m_list.m_hWnd)
        return;
    const bool usb = record.connectionKind == 1;
    const CString port = usb ? record.portName : record.ipAddress;
    if (record.modelName.IsEmpty() || port.IsEmpty() || record.firmwareVersion.IsEmpty())
        return;
    const int count = m_list.GetItemCount();
    for (int row = 0; row < count; ++row)
        if (m_list.GetItemText(row, kPortColumn).CompareNoCase(port) == 0)
            return;
    // The printer is asked only for a row that will be made.
    const CString location = usb ? CString() : ReadPrinterLocation(port);
    const int row = m_list.InsertItem(count, L"");
    if (row < 0)
        return;
    m_list.SetItemText(row, kModelColumn, record.modelName);
    m_list.SetItemText(row, kPortColumn, port);
    m_list.SetItemText(row, kLocationColumn, location);
    m_list.SetItemText(row, kVersionColumn, record.firmwareVersion);
    if (m_lastSeenChecked.size() < static_cast<size_t>(row) + 1) {
        m_lastSeenChecked.resize(row + 1, 0);
        m_nowChecked.resize(row + 1, 0);
    }
}

void CDlgDeviceList::FillDeviceRows()
{
    for (const auto& [key, record] : ShownDevices)
        AddDeviceRow(record);
    m_listEmpty = m_list.m_hWnd && m_list.GetItemCount() == 0 ? 1 : 0;
    // While the wait dialog's modal loop still runs, the sheet is disabled:
    // focusing the list now would activate it disabled (its frame drawn
    // inactive). The list is focused once the wait dialog has gone.
    if (m_list.m_hWnd && !m_wait)
        m_list.SetFocus();
}
