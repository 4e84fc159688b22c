// The device-list page's rows: one per shown record, the location of a
// network printer asked beside the page once its row is made: up to
// kLocationReadsInFlight printers at once, each answer shown as it comes.
#include <algorithm>
#include <set>
#include <string>

#include "VorSNMP.h"
#include "app/discovery/LocationReads.h"
#include "app/discovery/SNMPDeviceQueries.h"
#include "app/wizard/CDlgDeviceList.h"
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

// The width a cell needs for a text in the list's font: the text and the
// list's padding on either side.
int CellWidth(CListCtrl& list, const CString& text)
{
    constexpr int kPadding = 12;
    HDC dc = ::GetDC(list.m_hWnd);
    CFont* font = list.GetFont();
    HGDIOBJ previous = font ? SelectObject(dc, font->GetSafeHandle()) : nullptr;
    SIZE size{0, 0};
    GetTextExtentPoint32W(dc, text, text.GetLength(), &size);
    if (previous)
        SelectObject(dc, previous);
    ::ReleaseDC(list.m_hWnd, dc);
    return static_cast<int>(size.cx) + kPadding;
}

// The model column grows to show a row's model whole (the printers name
// themselves, "Halvern LX-4200 Series" with the real font is wider than the
// column's 110 pixels); the width comes from the firmware column, the last
// and widest, as far as that one still shows the row's version whole.
void FitModelColumn(CListCtrl& list, const CString& model, const CString& version)
{
    const int width = list.GetColumnWidth(kModelColumn), last = list.GetColumnWidth(kVersionColumn);
    const int gain = std::min(CellWidth(list, model) - width, last - CellWidth(list, version));
    if (gain <= 0)
        return;
    list.SetColumnWidth(kModelColumn, width + gain);
    list.SetColumnWidth(kVersionColumn, last - gain);
}

}  // namespace

CString CDlgDeviceList::ReadPrinterLocation(const CString& address, const CString& community,
                                            const std::atomic<bool>* stop)
{
    CString location;
    // One try at a time, so that a stop waits for one time-out at most.
    for (int attempt = 0; attempt < kLocationTries && !(stop && *stop); ++attempt) {
        std::vector<SNMPDataType> values;
        if (GetSNMPValues(address, community, {kSysLocationOid}, kLocationTimeoutSeconds, 0, 1, &values) == 0) {
            if (!values.empty())
                location = LocationOfUtf8(values[0].toString());
            break;
        }
    }
    if (location.CompareNoCase(L"Not Configured") == 0 || location.CompareNoCase(L"Not Available") == 0)
        location.Empty();
    return location;
}

int CDlgDeviceList::LocationReadsPending() const
{
    return m_locations ? m_locations->Pending() : 0;
}

std::unordered_set<std::wstring> CDlgDeviceList::ListedPorts()
{
    std::unordered_set<std::wstring> listed;
    const int count = m_list.m_hWnd ? m_list.GetItemCount() : 0;
    for (int row = 0; row < count; ++row) {
        CString port = m_list.GetItemText(row, kPortColumn);
        port.MakeLower();
        listed.insert(port.GetString());
    }
    return listed;
}

void CDlgDeviceList::AddDeviceRow(AppDeviceInfoRecord record)
{
    std::unordered_set<std::wstring> listed = ListedPorts();
    AddDeviceRowOnce(record, listed);
}

void CDlgDeviceList::AddDeviceRowOnce(const AppDeviceInfoRecord& record, std::unordered_set<std::wstring>& listed)
{
    if (!m_list.m_hWnd)
        return;
    const bool usb = record.connectionKind == 1;
    const CString port = usb ? record.portName : record.ipAddress;
    if (record.modelName.IsEmpty() || port.IsEmpty() || record.firmwareVersion.IsEmpty())
        return;
    CString key = port;
    key.MakeLower();
    if (!listed.insert(key.GetString()).second)
        return;
    const int count = m_list.GetItemCount();
    const int row = m_list.InsertItem(count, L"");
    if (row < 0)
        return;
    m_list.SetItemText(row, kModelColumn, record.modelName);
    m_list.SetItemText(row, kPortColumn, port);
    m_list.SetItemText(row, kLocationColumn, L"");
    m_list.SetItemText(row, kVersionColumn, record.firmwareVersion);
    FitModelColumn(m_list, record.modelName, record.firmwareVersion);
    if (m_lastSeenChecked.size() < static_cast<size_t>(row) + 1) {
        m_lastSeenChecked.resize(row + 1, 0);
        m_nowChecked.resize(row + 1, 0);
    }
    // The printer is asked only for a row that was made.
    if (!usb) {
        if (!m_locations)
            m_locations = std::make_unique<LocationReads>(m_hWnd);
        CString community;
        GetSNMPCommunity(&community);
        m_locations->Put({port, row, community});
    }
}

LRESULT CDlgDeviceList::OnLocationRead(WPARAM, LPARAM)
{
    if (!m_locations || !m_list.m_hWnd)
        return 0;
    for (const LocationReads::Answer& answer : m_locations->Take()) {
        if (answer.location.IsEmpty())
            continue;
        // The row it was asked for, unless rows were deleted meanwhile.
        int row = answer.row;
        const int count = m_list.GetItemCount();
        if (row >= count || m_list.GetItemText(row, kPortColumn).CompareNoCase(answer.port) != 0) {
            row = -1;
            for (int i = 0; i < count && row < 0; ++i)
                if (m_list.GetItemText(i, kPortColumn).CompareNoCase(answer.port) == 0)
                    row = i;
        }
        if (row >= 0)
            m_list.SetItemText(row, kLocationColumn, answer.location);
    }
    return 0;
}

void CDlgDeviceList::FillDeviceRows()
{
    std::unordered_set<std::wstring> listed = ListedPorts();
    for (const auto& [key, record] : ShownDevices)
        AddDeviceRowOnce(record, listed);
    m_listEmpty = m_list.m_hWnd && m_list.GetItemCount() == 0 ? 1 : 0;
    // While the wait dialog's modal loop still runs, the sheet is disabled:
    // focusing the list now would activate it disabled (its frame drawn
    // inactive). The list is focused once the wait dialog has gone.
    if (m_list.m_hWnd && !m_wait)
        m_list.SetFocus();
}

DeviceRecordList CDlgDeviceList::CheckedDevices(int* checkedRows)
{
    *checkedRows = 0;
    HWND listWindow = m_hWnd ? ::GetDlgItem(m_hWnd, kListId) : nullptr;
    if (!listWindow)
        return {};
    // The ports of the checked rows, read before anything can pump messages.
    std::vector<CString> ports;
    const int rows = static_cast<int>(::SendMessageW(listWindow, LVM_GETITEMCOUNT, 0, 0));
    for (int row = 0; row < rows; ++row) {
        const UINT state = static_cast<UINT>(
            ::SendMessageW(listWindow, LVM_GETITEMSTATE, static_cast<WPARAM>(row), LVIS_STATEIMAGEMASK));
        if (((state & LVIS_STATEIMAGEMASK) >> 12) != 2)
            continue;
        wchar_t text[520] = {};
        LVITEMW item{};
        item.iSubItem = kPortColumn;
        item.pszText = text;
        item.cchTextMax = 520;
        ::SendMessageW(listWindow, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
        ports.emplace_back(text);
    }
    *checkedRows = static_cast<int>(ports.size());
    // Each port's record copied once.
    DeviceRecordList chosen;
    std::set<CString> taken;
    for (const CString& port : ports) {
        if (taken.count(port))
            continue;
        for (const auto& [key, record] : ShownDevices) {
            if (record.portName.CompareNoCase(port) != 0)
                continue;
            chosen.emplace_back(port, record);
            taken.insert(port);
            break;
        }
    }
    return chosen;
}
