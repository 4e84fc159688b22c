// What the search dialog remembers per user between runs: the range last
// searched and the widths of the list's columns, under
// HKCU "Software\<vendor>\NOLT\<iprangepath>".
#include <cwchar>

#include "scout/dialog/Brisk2_SearcherDlg.h"
#include "win/registry.h"

namespace {

// A value's room: 130 text units with the terminator (260 bytes where a unit
// takes two).
constexpr DWORD kRememberedUnits = 130;
constexpr DWORD kRememberedBytes = kRememberedUnits * sizeof(WCHAR);

// The value's text; false when it is missing or does not fit the room with
// its terminator (the writers store none, so 130 characters do not fit).
bool ReadRememberedText(HKEY key, const wchar_t* name, CString& text)
{
    WCHAR buffer[kRememberedUnits + 1] = {};
    DWORD bytes = kRememberedBytes;
    if (RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &bytes) != ERROR_SUCCESS)
        return false;
    if (bytes >= kRememberedBytes && buffer[kRememberedUnits - 1] != L'\0')
        return false;
    text = buffer;
    return true;
}

void WriteRememberedText(HKEY key, const wchar_t* name, const CString& text)
{
    RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.GetString()),
                   static_cast<DWORD>(text.GetLength()) * sizeof(WCHAR));
}

// The value names' stem and the array of the dialog mode (null: none).
const wchar_t* WidthStem(int mode)
{
    switch (mode) {
    case 1:
        return L"Add_ColumnWidth";
    case 5:
        return L"List_ColumnWidth";
    case 3:
    case 4:
        return L"Update_ColumnWidth";
    default:
        return nullptr;
    }
}

// Column 0 under the stem alone, column n under the stem and n - 1.
CString WidthValueName(const wchar_t* stem, int column)
{
    CString name = stem;
    if (column > 0) {
        CString digit;
        digit.Format(L"%d", column - 1);
        name += digit;
    }
    return name;
}

}  // namespace

CString CBrisk2_SearcherDlg::RememberedKeyPath() const
{
    return L"Software\\" + m_strVendor + L"\\NOLT\\" + m_strIpRangePath;
}

int* CBrisk2_SearcherDlg::RememberedWidths(int* count)
{
    switch (m_nDialogMode) {
    case 1:
        *count = 5;
        return m_nAddColumnWidths;
    case 5:
        *count = 5;
        return m_nListColumnWidths;
    case 3:
    case 4:
        *count = 6;
        return m_nUpdateColumnWidths;
    default:
        *count = 0;
        return nullptr;
    }
}

void CBrisk2_SearcherDlg::LoadIPRange()
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, RememberedKeyPath(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return;
    ReadRememberedText(key, L"IPRangeStart", m_strRangeStart);
    ReadRememberedText(key, L"IPRangeEnd", m_strRangeEnd);
    RegCloseKey(key);
}

BOOL CBrisk2_SearcherDlg::SaveIPRange()
{
    if (m_strRangeStart.IsEmpty() || m_strRangeEnd.IsEmpty())
        return FALSE;
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, RememberedKeyPath(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr,
                        &key, nullptr) != ERROR_SUCCESS)
        return FALSE;
    WriteRememberedText(key, L"IPRangeStart", m_strRangeStart);
    WriteRememberedText(key, L"IPRangeEnd", m_strRangeEnd);
    RegCloseKey(key);
    return TRUE;
}

void CBrisk2_SearcherDlg::LoadColumnWidths()
{
    const wchar_t* stem = WidthStem(m_nDialogMode);
    int count = 0;
    int* widths = RememberedWidths(&count);
    if (!stem || !widths)
        return;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, RememberedKeyPath(), 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
        return;
    for (int column = 0; column < count; ++column) {
        CString text;
        if (ReadRememberedText(key, WidthValueName(stem, column), text))
            widths[column] = static_cast<int>(std::wcstol(text.GetString(), nullptr, 10));
    }
    RegCloseKey(key);
}

void CBrisk2_SearcherDlg::SaveColumnWidths()
{
    const wchar_t* stem = WidthStem(m_nDialogMode);
    int count = 0;
    const int* widths = RememberedWidths(&count);
    if (!stem || !widths)
        return;
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, RememberedKeyPath(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr,
                        &key, nullptr) != ERROR_SUCCESS)
        return;
    for (int column = 0; column < count; ++column) {
        if (widths[column] <= 0)
            continue;
        CString text;
        text.Format(L"%d", widths[column]);
        WriteRememberedText(key, WidthValueName(stem, column), text);
    }
    RegCloseKey(key);
}

void CBrisk2_SearcherDlg::KeepColumnWidths()
{
    int count = 0;
    int* widths = RememberedWidths(&count);
    if (!widths) {
        // Other modes take the first kind's array, which is not saved.
        widths = m_nAddColumnWidths;
        count = 5;
    }
    if (m_listCtrl.m_hWnd) {
        for (int column = 0; column < count; ++column)
            widths[column] = m_listCtrl.GetColumnWidth(column);
        // The room the scroll bar took is not the user's choice: stored, it
        // would narrow the column once more with every full list.
        if (m_bLastColumnNarrowed && (m_nDialogMode == 1 || m_nDialogMode == 5) && widths[4] > 0)
            widths[4] += kLastColumnScrollRoom;
    }
    SaveColumnWidths();
    LoadColumnWidths();
}
