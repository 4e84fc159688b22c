// Update mode (dialog mode 5): the application's stored device list with a
// live status per device. The user adds devices through a nested search
// dialog, deletes chosen ones, refreshes the status and confirms one device,
// which stores the list and goes back to the caller.
//
// The status refresh runs on a worker thread of its own (StatusRefresh.cpp).
// It never touches a window, a row or the held devices itself: it works on a
// copy of the held devices and sends each result to the dialog
// (WM_STATUS_CALL), whose thread puts it into the held devices and the rows.
// Every refresh's thread is joined before the next one starts, before a
// handler works on the lists and before the window goes; one that outlives
// that wait (behind a host's filter call) touches nothing of the object's
// any more (WorkerLease.h).
#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "scout/dialog/Brisk2_SearcherDlg.h"
#include "scout/dialog/DeviceIdentity.h"
#include "scout/dialog/DialogResources.h"
#include "scout/dialog/StatusQuestions.h"
#include "scout/dialog/WorkerLease.h"
#include "scout/service/DeviceListXml.h"
#include "scout/service/XmlDocument.h"
#include "win/globalmem.h"
#include "win/handle.h"
#include "win/mutex.h"
#include "win/path.h"
#include "win/thread.h"
#include "win/wait.h"

bool CBrisk2_SearcherDlg::s_bFirstStatusRefresh = true;

namespace {

constexpr UINT_PTR kUpdateBusyTimer = 1002;
constexpr UINT kUpdateBusyPeriod = 100;
constexpr DWORD kUpdateListLockMs = 10000;
constexpr DWORD kUpdateDeleteLockMs = 200;
constexpr DWORD kUpdateNoticeStep = 100;
constexpr COLORREF kUpdateBanner = RGB(245, 245, 245);
constexpr COLORREF kUpdateBannerLine = RGB(218, 218, 218);
constexpr COLORREF kUpdateBannerText = RGB(54, 54, 54);
constexpr int kUpdateButtonWidth = 82;
constexpr int kUpdateButtonHeight = 27;

// The named mutex of the lists, held for a scope when obtained in time.
class UpdateListLock {
public:
    UpdateListLock(HANDLE mutex, DWORD waitMs) : mutex_(mutex)
    {
        const DWORD result = mutex ? WaitForSingleObject(mutex, waitMs) : WAIT_FAILED;
        locked_ = result == WAIT_OBJECT_0 || result == WAIT_ABANDONED_0;
    }
    ~UpdateListLock()
    {
        if (locked_)
            ReleaseMutex(mutex_);
    }
    UpdateListLock(const UpdateListLock&) = delete;
    UpdateListLock& operator=(const UpdateListLock&) = delete;
    bool Locked() const { return locked_; }

private:
    HANDLE mutex_;
    bool locked_ = false;
};

bool UpdateRecordMatches(const PrinterInfo& record, const CString& address, const CString& name)
{
    return (record.ipaddress == address && record.devicename == name) ||
           (record.column3 == address && record.column2 == name);
}

// A row takes the refreshed record; it keeps the login state its intake gave it.
void UpdateTakeRecord(PrinterInfo& row, const PrinterInfo& record)
{
    const int loggedin = row.loggedin;
    row = record;
    row.loggedin = loggedin;
}

void UpdateRowTexts(CCheckListCtrl& list, int row, const PrinterInfo& record)
{
    const CString texts[5] = {record.column1, record.column2, record.column3, record.column4, record.column5};
    for (int column = 1; column <= 5; ++column)
        list.SetItemText(row, column, texts[column - 1]);
}

using NameBuckets = std::unordered_map<std::wstring, std::set<size_t>>;

void PutName(NameBuckets& buckets, const CString& name, size_t i, bool add)
{
    const std::wstring key = name.GetString();
    if (add) {
        buckets[key].insert(i);
        return;
    }
    const auto found = buckets.find(key);
    if (found == buckets.end())
        return;
    found->second.erase(i);
    if (found->second.empty())
        buckets.erase(found);
}

size_t FirstOf(const NameBuckets& buckets, const CString& name)
{
    const auto found = buckets.find(name.GetString());
    return found == buckets.end() ? DeviceIdentityIndex::npos : *found->second.begin();
}

bool IsScannerEntry(const PrinterInfo& record)
{
    return record.iodetail == L"scan";
}

}  // namespace

// The held devices and the rows of a status refresh, indexed for the sync of
// each refreshed device and the sync at its end, and kept current as the
// refresh replaces held devices and the rows' records. A row with an address
// takes the first held device (in the held devices' order) that is the same
// device, or, when its status is not 0, that is a scanner entry of its name.
// A row without an address walks the held devices taking each one's status
// until it meets a scanner entry of its name while the status it has is not
// 0 (so the entry's predecessor's status decides, the row's own for the
// first held device), and takes that entry.
struct UpdateSyncIndex {
    UpdateSyncIndex(const PrinterInfoList& heldList, const PrinterInfoList& rowList)
        : held(heldList), rows(rowList), heldIds(heldList), rowIds(rowList), heldCount(heldList.size()),
          rowCount(rowList.size())
    {
        for (size_t k = 0; k < held.size(); ++k)
            IndexHeld(k, true);
        for (size_t i = 0; i < rows.size(); ++i)
            IndexRow(i, true);
    }
    // Whether the lists are still the indexed ones: rows and held devices
    // are neither added nor removed while a refresh runs (Delete drops the
    // index, and a list of another length is indexed anew).
    bool Fits(const PrinterInfoList& heldList, const PrinterInfoList& rowList) const
    {
        return &heldList == &held && &rowList == &rows && heldList.size() == heldCount && rowList.size() == rowCount;
    }
    void HeldChanging(size_t k)
    {
        heldIds.Remove(k);
        IndexHeld(k, false);
    }
    void HeldChanged(size_t k)
    {
        heldIds.Add(k);
        IndexHeld(k, true);
    }
    void RowChanging(size_t i)
    {
        rowIds.Remove(i);
        IndexRow(i, false);
    }
    void RowChanged(size_t i)
    {
        rowIds.Add(i);
        IndexRow(i, true);
    }
    // The first scanner entry named so.
    size_t FirstScannerEntry(const CString& name) const { return FirstOf(scannersByName, name); }
    // Where the walk of a row without an address stops.
    size_t ScannerEntryMet(const PrinterInfo& row) const
    {
        if (row.statuscode != 0 && !held.empty() && IsScannerEntry(held[0]) && held[0].devicename == row.devicename)
            return 0;
        return FirstOf(scannersAfterStatus, row.devicename);
    }

    const PrinterInfoList& held;
    const PrinterInfoList& rows;
    DeviceIdentityIndex heldIds;
    DeviceIdentityIndex rowIds;
    // The scanner entries by name; those of them after a held device whose
    // status is not 0.
    NameBuckets scannersByName;
    NameBuckets scannersAfterStatus;
    // The rows by device name; the rows without an address.
    NameBuckets rowsByName;
    std::set<size_t> rowsWithoutAddress;

private:
    void IndexHeld(size_t k, bool add)
    {
        if (IsScannerEntry(held[k]))
            PutName(scannersByName, held[k].devicename, k, add);
        // An entry's place after its predecessor goes with the status of
        // the predecessor, and the next entry's with this one's.
        AfterStatus(k, add);
        AfterStatus(k + 1, add);
    }
    void AfterStatus(size_t k, bool add)
    {
        if (k == 0 || k >= held.size() || !IsScannerEntry(held[k]))
            return;
        if (!add || held[k - 1].statuscode != 0)
            PutName(scannersAfterStatus, held[k].devicename, k, add);
    }
    void IndexRow(size_t i, bool add)
    {
        PutName(rowsByName, rows[i].devicename, i, add);
        if (!add)
            rowsWithoutAddress.erase(i);
        else if (rows[i].ipaddress.IsEmpty())
            rowsWithoutAddress.insert(i);
    }

    size_t heldCount;
    size_t rowCount;
};

// ---------------------------------------------------------------------------
// The start

void CBrisk2_SearcherDlg::InitUpdateMode()
{
    const CString path = GetStoredListPath();
    if (path.IsEmpty()) {
        StartStatusRefresh();
        EnableListEditButtons(false);
        return;
    }
    // The stored devices may join the rows only after the window shows
    // (those asked for their MAC addresses): the caller's devices, the
    // refresh and the list's layout follow them.
    EnableListEditButtons(false);
    auto later = std::make_shared<bool>(false);
    AddPrintersToPrinterList(path, true, false, true, nullptr, [this, later](bool) {
        // The caller's devices after the stored ones.
        LoadDeviceListFromOption(1, 1);
        StartStatusRefresh();
        EnableListEditButtons(false);
        // The start lays the list out for its rows only when they are in by then.
        if (*later)
            AdjustListLayout();
    });
    *later = true;
}

void CBrisk2_SearcherDlg::InitUpdateRowsWithoutWindow()
{
    std::wstring nolt;
    std::wstring folder;
    if (!StoredListFolders(nolt, folder))
        return;
    // The start makes the list's folder, which is not made here: a folder
    // that is not there holds no list. Asking the stored devices without a
    // MAC address for it could take their time-outs and would store the
    // SNMP settings' defaults where there are none; they come as stored,
    // and no refresh follows.
    const CString path = tessel::platform::JoinPath(folder, L"devices.xml").c_str();
    m_bAskStoredMacs = false;
    AddPrintersToPrinterList(path, true, false, true, nullptr, [this](bool) { LoadDeviceListFromOption(1, 1); });
    m_bAskStoredMacs = true;
}

void CBrisk2_SearcherDlg::ChooseTopUpdateRow()
{
    if (!m_listCtrl.m_hWnd)
        return;
    const int rows = m_listCtrl.GetItemCount();
    m_listCtrl.m_selectedRows.clear();
    for (int row = 0; row < rows; ++row) {
        m_listCtrl.SetItemCheck(row, false);
        m_listCtrl.SelectItem(row, false);
    }
    m_listCtrl.SetSelectedItem(0);
    m_listCtrl.SetFocusItem(0);
    m_listCtrl.SetCurSel(0);
    s_bFirstStatusRefresh = false;
    m_listCtrl.m_nCheckedCount = 1;
    CheckbtnEnableState();
}

void CBrisk2_SearcherDlg::LayoutUpdateMode()
{
    CRect desktop;
    ::GetClientRect(::GetDesktopWindow(), &desktop);
    MoveWindow(desktop.Width() / 2 - 354, desktop.Height() / 2 - 223, 709, 493);
    for (int id : {9005, 1109, 1110, 1113, 1114, 1006, 1112, 1027, 1061, 1062, 1063, 1014, 1011,
                   1013, 1007, 1008, 9001, 9006, 1047, 1117, 9003, 9004, 1118, 1131, 1132, 1133}) {
        if (CWnd* control = GetDlgItem(id))
            control->ShowWindow(SW_HIDE);
    }
    struct Place {
        int id;
        int x;
        int y;
        bool enabled;
    };
    const Place places[] = {{1010, 519, 403, false},
                            {1012, 606, 403, true},
                            {1015, 519, 27, true},
                            {9002, 606, 27, false},
                            {9015, 432, 27, false}};
    for (const Place& place : places) {
        if (CWnd* control = GetDlgItem(place.id)) {
            control->MoveWindow(place.x, place.y, kUpdateButtonWidth, kUpdateButtonHeight);
            control->EnableWindow(place.enabled);
            control->ShowWindow(SW_SHOW);
        }
    }
    m_staticStatus.ShowWindow(SW_SHOW);
    m_listCtrl.MoveWindow(15, 92, 673, 292);
}

// ---------------------------------------------------------------------------
// The status refresh, the dialog's side

bool CBrisk2_SearcherDlg::StartStatusRefresh()
{
    // A refresh never starts while another one lives; one that has finished
    // its work is only winding down.
    if (m_hStatusThread) {
        if (m_bStatusThreadRunning)
            return false;
        JoinStatusThread();
    }
    m_bStatusThreadRunning = 1;
    // The refresh chooses the stored selection again at its end.
    ++m_nSelectionSerial;
    m_hStatusWindow = m_hWnd;
    m_statusLease = std::make_shared<WorkerLease>();
    m_hStatusThread = StartLeasedWorker(
        m_statusLease, [](LPVOID dialog) -> DWORD { return CBrisk2_SearcherDlg::ThreadSetStatusOfAllPrinters(dialog); },
        this);
    if (!m_hStatusThread) {
        m_bStatusThreadRunning = 0;
        return false;
    }
    return true;
}

LRESULT CBrisk2_SearcherDlg::CallStatus(WPARAM request, LPARAM argument)
{
    if (OnDialogThread())
        return OnStatusCall(request, argument);
    return m_hStatusWindow ? ::SendMessageW(m_hStatusWindow, WM_STATUS_CALL, request, argument) : 0;
}

void CBrisk2_SearcherDlg::JoinStatusThread()
{
    if (!m_hStatusThread)
        return;
    // The thread's steps are bounded by their own time-outs (the lists' lock,
    // each device's queries), its filter calls into the host are not: past
    // the bound the dialog lets go of it and it runs on detached, touching
    // nothing of the object's. What it sends is served, and what needs
    // painting painted, while the dialog waits.
    if (!WaitForWorkerThread(m_hStatusThread, kWorkerJoinWaitMs) && m_statusLease)
        m_statusLease->Revoke(ServeWhileWaiting);
    m_statusLease.reset();
    CloseHandle(m_hStatusThread);
    m_hStatusThread = nullptr;
}

void CBrisk2_SearcherDlg::WaitForStatusThreads()
{
    // A stored list still read is read to its end first: whatever comes
    // next works on the whole list.
    SettleStoredMacs();
    if (m_nDialogMode != 5 && !m_hStatusThread)
        return;
    m_bStopStatusThreads = true;
    JoinStatusThread();
    m_bStatusThreadRunning = 0;
}

void CBrisk2_SearcherDlg::EnableListEditButtons(bool enable)
{
    if (!m_hWnd)
        return;
    m_btnSelDelete.EnableWindow(enable);
    m_btnSelRefresh.EnableWindow(enable);
}

LRESULT CBrisk2_SearcherDlg::OnStatusCall(WPARAM wParam, LPARAM lParam)
{
    if (!m_hWnd)
        return 0;
    switch (wParam) {
    case kStatusRefreshBegin: {
        if (!m_bStopStatusThreads) {
            m_nBusyTimerId = SetTimer(kUpdateBusyTimer, kUpdateBusyPeriod, nullptr);
            m_listCtrl.EnableHeaderCheck(false);
        }
        UpdateListLock lock(m_pAppMutex, kUpdateListLockMs);
        UpdateInitPrinterInfoFromBuffer();
        m_pSyncIndex.reset();
        *reinterpret_cast<PrinterInfoList*>(lParam) = m_printerList;
        break;
    }
    case kStatusRefreshRow: {
        const auto* result = reinterpret_cast<const StatusRefreshResult*>(lParam);
        if (m_bStopStatusThreads)
            break;
        // The held device it was made from, unless it was deleted meanwhile.
        UpdateSyncIndex& index = SyncIndex();
        DeviceAddressFormCache form(result->before->ipaddress);
        for (size_t k : index.heldIds.All(*result->before, form)) {
            if (m_printerList[k].devicename == result->before->devicename) {
                index.HeldChanging(k);
                m_printerList[k] = *result->after;
                index.HeldChanged(k);
                break;
            }
        }
        SyncListRow(*result->after);
        if (!m_bStopStatusThreads)
            m_listCtrl.UpdatePrinterInfo(*result->after);
        break;
    }
    case kStatusRefreshFinish: {
        const bool stopped = lParam != 0;
        if (!stopped && !m_bStopStatusThreads) {
            SyncListWithPrinterList();
            m_bShowRefreshIndicator = false;
            CRect banner(0, 0, 709, 81);
            InvalidateRect(&banner, TRUE);
            KillTimer(kUpdateBusyTimer);
            m_listCtrl.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
            if (m_listCtrl.GetItemCount() > 0 && m_listCtrl.GetSelectedIndex() == -1)
                ChooseStoredSelection();
        }
        KillTimer(kUpdateBusyTimer);
        m_pSyncIndex.reset();
        m_bStatusThreadRunning = 0;
        if (!m_bStopStatusThreads)
            CheckbtnEnableState();
        m_listCtrl.EnableHeaderCheck(true);
        break;
    }
    default:
        return 0;
    }
    return 1;
}

// ---------------------------------------------------------------------------
// The rows' sync with the held devices

UpdateSyncIndex& CBrisk2_SearcherDlg::SyncIndex()
{
    if (!m_pSyncIndex || !m_pSyncIndex->Fits(m_printerList, *m_pListItems))
        m_pSyncIndex = std::make_shared<UpdateSyncIndex>(m_printerList, *m_pListItems);
    return *m_pSyncIndex;
}

void CBrisk2_SearcherDlg::SyncRow(UpdateSyncIndex& index, size_t i, const std::vector<size_t>* refreshed)
{
    PrinterInfo& x = (*m_pListItems)[i];
    size_t take = DeviceIdentityIndex::npos;
    bool sameDevice = false;
    if (x.ipaddress.IsEmpty()) {
        take = index.ScannerEntryMet(x);
        if (take == DeviceIdentityIndex::npos) {
            if (!m_printerList.empty())
                x.statuscode = m_printerList.back().statuscode;
            return;
        }
    } else {
        // The first held device that is the same device (among those that
        // are the refreshed device, when one is given); the first scanner
        // entry of its name when its status is not 0. At one place the same
        // device goes first.
        DeviceAddressFormCache form(x.ipaddress);
        size_t same = DeviceIdentityIndex::npos;
        if (!refreshed) {
            same = index.heldIds.First(x, form);
        } else {
            for (size_t k : *refreshed) {
                if (index.heldIds.Matches(k, x, form)) {
                    same = k;
                    break;
                }
            }
        }
        const size_t scanner = x.statuscode != 0 ? index.FirstScannerEntry(x.devicename) : DeviceIdentityIndex::npos;
        if (same == DeviceIdentityIndex::npos && scanner == DeviceIdentityIndex::npos)
            return;
        sameDevice = same <= scanner;
        take = sameDevice ? same : scanner;
    }
    const PrinterInfo& y = m_printerList[take];
    index.RowChanging(i);
    UpdateTakeRecord(x, y);
    index.RowChanged(i);
    if (!sameDevice || y.statuscode != 1)
        UpdateRowTexts(m_listCtrl, static_cast<int>(i), y);
}

void CBrisk2_SearcherDlg::SyncListRow(const PrinterInfo& record)
{
    UpdateListLock lock(m_pAppMutex, kUpdateListLockMs);
    if (!lock.Locked())
        return;
    UpdateSyncIndex& index = SyncIndex();
    // The held devices that are the refreshed one. The rows they (and the
    // scanner entries) can change: those that are the same device as one
    // of them, those whose status is not 0 with a scanner entry's name, and
    // those without an address (which walk every held device). Any other
    // row stays as it is.
    DeviceAddressFormCache recordForm(record.ipaddress);
    const std::vector<size_t> refreshed = index.heldIds.All(record, recordForm);
    std::vector<size_t> visit(index.rowsWithoutAddress.begin(), index.rowsWithoutAddress.end());
    for (size_t k : refreshed) {
        DeviceAddressFormCache form(m_printerList[k].ipaddress);
        const std::vector<size_t> same = index.rowIds.All(m_printerList[k], form);
        visit.insert(visit.end(), same.begin(), same.end());
    }
    for (const auto& scanners : index.scannersByName) {
        const auto named = index.rowsByName.find(scanners.first);
        if (named == index.rowsByName.end())
            continue;
        for (size_t i : named->second) {
            if ((*m_pListItems)[i].statuscode != 0)
                visit.push_back(i);
        }
    }
    std::sort(visit.begin(), visit.end());
    visit.erase(std::unique(visit.begin(), visit.end()), visit.end());
    for (size_t i : visit) {
        SyncRow(index, i, &refreshed);
        if (m_bStopStatusThreads)
            return;
    }
}

void CBrisk2_SearcherDlg::SyncListWithPrinterList()
{
    const CString address = m_listCtrl.m_strSelectedAddress;
    const CString name = m_listCtrl.m_strSelectedName;
    UpdateListLock lock(m_pAppMutex, kUpdateListLockMs);
    if (!lock.Locked())
        return;
    UpdateSyncIndex& index = SyncIndex();
    for (size_t i = 0; i < m_pListItems->size(); ++i)
        SyncRow(index, i, nullptr);
    if (!m_bHeadless && m_nDialogMode == 5) {
        for (int row = 0; row < m_listCtrl.GetItemCount(); ++row) {
            m_listCtrl.SetSelectedAddress(m_listCtrl.GetItemText(row, 3), row);
            m_listCtrl.SetSelectedName(m_listCtrl.GetItemText(row, 2), row);
        }
        // The chosen device stays the chosen one (each row's store above
        // also made its texts the current ones).
        const int chosen = m_listCtrl.GetSelectedIndex();
        if (chosen >= 0 && chosen < m_listCtrl.GetItemCount()) {
            m_listCtrl.m_strSelectedAddress = m_listCtrl.GetItemText(chosen, 3);
            m_listCtrl.m_strSelectedName = m_listCtrl.GetItemText(chosen, 2);
        } else {
            m_listCtrl.m_strSelectedAddress = address;
            m_listCtrl.m_strSelectedName = name;
        }
    }
}

bool CBrisk2_SearcherDlg::ReadStoredSelection(PrinterInfo& selected, bool* macDue)
{
    // The stored selection goes into a block of this call's own: the
    // caller's output stays as it is.
    HGLOBAL own = nullptr;
    HGLOBAL* const callers = m_phOutXml;
    m_phOutXml = &own;
    GetSelectedDeviceText();
    m_phOutXml = callers;
    if (!own)
        return false;
    const CString text(static_cast<const wchar_t*>(own));
    GlobalFree(own);
    if (text.IsEmpty())
        return false;
    selected = AddPrintersToPrinterList(text, false, true, true, nullptr);
    *macDue = selected.macaddress.IsEmpty() && selected.iotype == L"Network";
    return true;
}

int CBrisk2_SearcherDlg::GetStoredSelectionIndex(const PrinterInfo& selected)
{
    return IsPrinterAlreadyInList(selected);
}

void CBrisk2_SearcherDlg::ChooseStoredSelection()
{
    // An answer still to come for an earlier choice is not taken.
    ++m_nSelectionSerial;
    PrinterInfo selected;
    bool macDue = false;
    if (!ReadStoredSelection(selected, &macDue)) {
        ApplyStoredSelection(nullptr);
        return;
    }
    if (!macDue) {
        ApplyStoredSelection(&selected);
        return;
    }
    m_selectionAsked = selected;
    if (!m_pSelectionMac) {
        m_pSelectionMac = MakeMacQuestions(m_hWnd);
    }
    m_pSelectionMac->Put({m_nSelectionSerial, selected});
}

void CBrisk2_SearcherDlg::TakeSelectionMac()
{
    if (!m_pSelectionMac)
        return;
    for (const MacQuestions::Answer& answer : m_pSelectionMac->Take()) {
        if (answer.serial != m_nSelectionSerial)
            continue;
        PrinterInfo selected = m_selectionAsked;
        selected.macaddress = answer.mac;
        ApplyStoredSelection(&selected);
        if (!m_bStatusThreadRunning && !m_bStopStatusThreads)
            CheckbtnEnableState();
    }
    // The asker has ended, or ends at once, once nothing is pending.
    if (m_pSelectionMac->Pending() == 0)
        StopSelectionMac();
}

void CBrisk2_SearcherDlg::StopSelectionMac()
{
    if (m_pSelectionMac)
        m_pSelectionMac->Stop();
    m_pSelectionMac.reset();
}

void CBrisk2_SearcherDlg::ApplyStoredSelection(const PrinterInfo* selected)
{
    if (m_listCtrl.GetItemCount() <= 0 || m_listCtrl.GetSelectedIndex() != -1)
        return;
    const int row = selected ? GetStoredSelectionIndex(*selected) : -1;
    m_listCtrl.SetSelectedItem(row);
    if (s_bFirstStatusRefresh) {
        m_listCtrl.SetCurSel(row);
        s_bFirstStatusRefresh = false;
    }
    m_listCtrl.Invalidate(FALSE);
}

void CBrisk2_SearcherDlg::SetStatusCodeOfAllPrinters(int code)
{
    for (PrinterInfo& record : *m_pListItems)
        record.statuscode = code;
    if (m_listCtrl.m_hWnd)
        m_listCtrl.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void CBrisk2_SearcherDlg::OnBnClickedSelRefresh()
{
    if (m_bStatusThreadRunning)
        return;
    m_bStopStatusThreads = false;
    m_bShowRefreshIndicator = true;
    for (int id : {9002, 1010, 9015}) {
        if (CWnd* control = GetDlgItem(id))
            control->EnableWindow(FALSE);
    }
    Invalidate(FALSE);
    SetStatusCodeOfAllPrinters(4);
    if (!StartStatusRefresh()) {
        m_bShowRefreshIndicator = false;
        CheckbtnEnableState();
    }
}

// ---------------------------------------------------------------------------
// The buttons

void CBrisk2_SearcherDlg::CheckUpdateButtons()
{
    if (m_bNoticePending || m_bWaitingForCaller)
        return;
    const int selected = m_listCtrl.GetSelectedIndex();
    const CString address = m_listCtrl.GetSelectedAddress(-1);
    const CString name = m_listCtrl.GetSelectedName(-1);
    const bool idle = !m_bStatusThreadRunning && !m_bStopStatusThreads;
    if (selected == -1 || address.IsEmpty()) {
        m_btnSelDelete.EnableWindow(FALSE);
        m_btnSelOk.EnableWindow(FALSE);
    } else {
        for (const PrinterInfo& record : *m_pListItems) {
            if (m_bStopStatusThreads)
                break;
            if (!UpdateRecordMatches(record, address, name))
                continue;
            m_btnSelOk.EnableWindow(m_listCtrl.m_nCheckedCount == 1);
            if (idle)
                m_btnSelDelete.EnableWindow(TRUE);
            else
                m_btnSelOk.SetFocus();
            break;
        }
    }
    if (idle) {
        m_btnSelRefresh.EnableWindow(m_listCtrl.GetItemCount() > 0);
        m_btnSelDelete.EnableWindow(m_listCtrl.m_nCheckedCount > 0);
        m_btnSelAdd.EnableWindow(TRUE);
    }
}

void CBrisk2_SearcherDlg::DeleteSelectedPrinters()
{
    // While a refresh runs its results go into the lists under this lock:
    // the deletion waits a little for it, no more.
    std::unique_ptr<UpdateListLock> lock;
    if (m_bStatusThreadRunning == 1) {
        lock = std::make_unique<UpdateListLock>(m_pAppMutex, kUpdateDeleteLockMs);
        if (!lock->Locked()) {
            ShowMessageBox(L"deletebtn.event", Text(9069), MB_OK);
            return;
        }
    }
    if (ShowMessageBox(L"deletebtn.onclick", Text(9052), MB_YESNO) != IDYES)
        return;
    // The lists lose rows: a refresh's sync indexes them anew.
    m_pSyncIndex.reset();
    if (m_listCtrl.m_selectedRows.empty()) {
        ShowMessageBox(L"deletebtn.onclick", Text(9070), MB_OK);
        return;
    }
    const int current = m_listCtrl.GetCurSel();
    int above = 0;
    std::vector<int> removed;
    for (const auto& entry : m_listCtrl.m_selectedRows) {
        const int row = entry.first;
        const CString address = m_listCtrl.GetSelectedAddress(row);
        const CString name = m_listCtrl.GetSelectedName(row);
        if (m_listCtrl.GetCurSel() == row)
            m_listCtrl.SetCurSel(-1);
        if (m_listCtrl.m_nLastSelectedRow == row)
            m_listCtrl.m_nLastSelectedRow = -1;
        PrinterInfoList& rows = *m_pListItems;
        auto found = std::find_if(rows.begin(), rows.end(), [&](const PrinterInfo& record) {
            return UpdateRecordMatches(record, address, name);
        });
        if (found == rows.end())
            continue;
        rows.erase(found);
        if (!m_strSelectedAddress.IsEmpty() && m_strSelectedAddress == address)
            m_strSelectedAddress.Empty();
        removed.push_back(row);
        // The current row keeps its device: it moves up by every deleted
        // row above it.
        if (row < current)
            ++above;
        auto held = std::find_if(m_printerList.begin(), m_printerList.end(), [&](const PrinterInfo& record) {
            return record.ipaddress == address && record.devicename == name;
        });
        if (held != m_printerList.end())
            m_printerList.erase(held);
    }
    if (m_listCtrl.GetCurSel() != -1 && above > 0)
        m_listCtrl.SetCurSel(current - above);
    const int count = m_listCtrl.GetItemCount();
    for (auto row = removed.rbegin(); row != removed.rend(); ++row) {
        if (*row >= 0 && *row < count)
            m_listCtrl.DeleteItem(*row);
    }
    for (auto row = removed.rbegin(); row != removed.rend(); ++row) {
        m_listCtrl.RemoveSelectedAddress(m_listCtrl.GetSelectedAddress(*row), *row);
        m_listCtrl.RemoveSelectedName(m_listCtrl.GetSelectedName(*row), *row);
    }
    m_listCtrl.m_selectedRows.clear();
    m_listCtrl.m_nCheckedCount = 0;
    m_listCtrl.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    m_listCtrl.SetFocusItem(-1);
    m_listCtrl.SetSelectedAddress(L"", -1);
    CheckbtnEnableState();
    GeneratePrinterInfo(false, false);
}

void CBrisk2_SearcherDlg::OnBnClickedSelOk()
{
    CWaitCursor wait;
    WaitForStatusThreads();
    const CString address = m_listCtrl.GetSelectedAddress(-1);
    const CString name = m_listCtrl.GetSelectedName(-1);
    if (m_listCtrl.GetSelectedIndex() != -1) {
        for (PrinterInfo& record : *m_pListItems) {
            if (!UpdateRecordMatches(record, address, name))
                continue;
            m_bStopStatusThreads = false;
            // The chosen device as it is now; the answer itself is not
            // needed. Its row keeps its login state, and with it its check.
            PrinterInfo fresh = record;
            RefreshPrinterInfo(fresh);
            UpdateTakeRecord(record, fresh);
            m_strSelectedAddress = address;
            break;
        }
    }
    WaitForStatusThreads();
    GeneratePrinterInfo(false, true);
    GeneratePrinterInfo(true, false);
    WaitForNotice();
    m_bOkConfirmed = true;
    OnOK();
}

DWORD WINAPI CBrisk2_SearcherDlg::NoticeThread(LPVOID dialog)
{
    auto* self = static_cast<CBrisk2_SearcherDlg*>(dialog);
    self->ShowMessageBox(L"selectbtn.event", CString(), 0);
    self->m_bNoticePending = false;
    return 0;
}

void CBrisk2_SearcherDlg::WaitForNotice()
{
    m_bWaitingForCaller = true;
    m_nBusyTimerId = SetTimer(kUpdateBusyTimer, kUpdateBusyPeriod, nullptr);
    m_listCtrl.EnableHeaderCheck(false);
    for (int id : {9002, 1012, 1015, 1010, 9015}) {
        if (CWnd* control = GetDlgItem(id))
            control->EnableWindow(FALSE);
    }
    Invalidate(FALSE);
    m_bNoticePending = true;
    HANDLE thread = CreateThread(nullptr, 0, &CBrisk2_SearcherDlg::NoticeThread, this, 0, nullptr);
    if (!thread) {
        m_bNoticePending = false;
        return;
    }
    // The caller's handler may take as long as it likes: the dialog goes on
    // painting and ticking meanwhile, its buttons disabled.
    while (m_bNoticePending) {
        const DWORD woke = MsgWaitForMultipleObjects(1, &thread, FALSE, kUpdateNoticeStep, QS_ALLINPUT);
        if (woke == WAIT_OBJECT_0)
            break;
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                // For the modal loop, after the notice.
                PostQuitMessage(static_cast<int>(msg.wParam));
                break;
            }
            if (!PreTranslateMessage(&msg)) {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
        }
    }
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    m_bNoticePending = false;
    KillTimer(kUpdateBusyTimer);
}

// ---------------------------------------------------------------------------
// Adding through a nested search dialog

void CBrisk2_SearcherDlg::AppendDeviceElements(IXMLDOMDocumentPtr document, IXMLDOMElementPtr list,
                                               const PrinterInfoList& records)
{
    for (const PrinterInfo& record : records) {
        IXMLDOMElementPtr device = document->createElement(L"device");
        const bool usb = record.ipaddress.Find(L"USB") >= 0 || record.ipaddress.Find(L"usb") >= 0;
        const std::pair<const wchar_t*, CString> fields[] = {
            {L"devicename", record.devicename},
            {L"modelname", record.modelname},
            {L"location", record.location},
            {L"ipaddress", record.ipaddress},
            {L"status", record.status},
            {L"macaddress", record.macaddress},
            {L"deviceid", record.deviceid},
            {L"ext", record.ext},
            {L"ipv6address", record.ipv6address},
            {L"systemdescription", record.systemdescription},
            {L"serialnumber", record.serialnumber},
            {L"column1", usb ? CString() : record.column1},
            {L"column2", record.column2},
            {L"column3", record.column3},
            {L"column4", record.column4},
            {L"column5", record.column5},
            {L"iotype", record.iotype},
        };
        for (const auto& field : fields)
            AppendTextElement(document, device, field.first, field.second);
        list->appendChild(device);
    }
}

void CBrisk2_SearcherDlg::MakeSearchOptionXML(const PrinterInfoList& list, HGLOBAL* out)
{
    *out = nullptr;
    IXMLDOMDocumentPtr document = CreateXmlDocument();
    if (!document)
        return;
    try {
        IXMLDOMProcessingInstructionPtr declaration =
            document->createProcessingInstruction(L"xml", L"version=\"1.0\" encoding=\"UTF-16\"");
        if (declaration)
            document->appendChild(declaration);
        IXMLDOMElementPtr option = document->createElement(L"option");
        const std::pair<const wchar_t*, CString> texts[] = {
            {L"basiccolumn", L"3"},
            {L"dialogmode", L"1"},
            {L"snmp_community_key", m_strSnmpCommunityKey},
            {L"iotype", m_strIoType},
            {L"searchusbscanner", m_bSearchUsbScanner ? L"1" : L"0"},
            {L"mui_filename", m_strMuiFileName},
            {L"vendor", m_strVendor},
            {L"xmldevicepath", m_strXmlDevicePath},
            {L"iprangepath", m_strIpRangePath},
        };
        for (const auto& text : texts)
            AppendTextElement(document, option, text.first, text.second);
        IXMLDOMElementPtr devices = document->createElement(L"devicelist");
        devices->setAttribute(L"version", _variant_t(L"1.0.1"));
        AppendDeviceElements(document, devices, list);
        option->appendChild(devices);
        document->appendChild(option);
        BSTR xml = nullptr;
        if (FAILED(document->get_xml(&xml)))
            return;
        const CString text(xml);
        SysFreeString(xml);
        *out = TextBlock(text);
    } catch (const _com_error&) {
        *out = nullptr;
    }
}

void CBrisk2_SearcherDlg::OnBnClickedButtonListPrinterAdd()
{
    {
        CWaitCursor wait;
        // The refresh stops and its thread is gone before any flag is cleared.
        WaitForStatusThreads();
        KillTimer(kUpdateBusyTimer);
        m_bStatusThreadRunning = 0;
        m_bShowRefreshIndicator = false;
        m_bStopStatusThreads = false;
        CheckbtnEnableState();
        Invalidate(FALSE);
        UpdateWindow();
    }
    HGLOBAL option = nullptr;
    MakeSearchOptionXML(*m_pListItems, &option);
    HGLOBAL answer = nullptr;
    INT_PTR result = IDCANCEL;
    if (option) {
        CBrisk2_SearcherDlg nested(nullptr, m_wLangId, &answer, nullptr, static_cast<const wchar_t*>(option), nullptr,
                                   m_pAppHandler);
        result = nested.DoModal();
    }
    if (option)
        GlobalFree(option);
    CString text;
    if (answer) {
        text = static_cast<const wchar_t*>(answer);
        GlobalFree(answer);
    }
    if (result != IDOK)
        return;
    if (m_pAppHandler)
        m_pAppHandler->SetParentWindow(m_hWnd);
    // The nested search's devices join as the stored ones do; the rest
    // follows once they are in.
    AddPrintersToPrinterList(text, false, false, false, nullptr, [this](bool usbAdded) {
        GeneratePrinterInfo(false, false);
        const int rows = m_listCtrl.GetItemCount();
        if (rows > 0 && m_listCtrl.GetSelectedIndex() == -1) {
            const int row = usbAdded ? 0 : rows - 1;
            m_listCtrl.SetSelectedItem(row);
            m_listCtrl.EnsureVisible(row, FALSE);
        }
        CheckbtnEnableState();
        if (rows > 9)
            AdjustListLayout();
        Invalidate();
    });
}

// ---------------------------------------------------------------------------
// The banner

void CBrisk2_SearcherDlg::PaintUpdateBanner(CDC* dc)
{
    // The banner is painted around the controls on it (the buttons and the
    // status line), which paint themselves: whenever the banner is painted
    // they stay as they are, whatever order the paints come in.
    const int saved = dc->SaveDC();
    const CRect banner(0, 0, 750, 82);
    for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        CRect place;
        if (!::IsWindowVisible(child) || !::GetWindowRect(child, &place))
            continue;
        ScreenToClient(&place);
        CRect overlap;
        if (overlap.IntersectRect(&place, &banner))
            dc->ExcludeClipRect(&place);
    }
    PaintUpdateBannerParts(dc);
    dc->RestoreDC(saved);
}

void CBrisk2_SearcherDlg::PaintUpdateBannerParts(CDC* dc)
{
    dc->FillSolidRect(CRect(0, 0, 709, 81), kUpdateBanner);
    dc->FillSolidRect(CRect(0, 81, 750, 82), kUpdateBannerLine);
    if (!m_staticStatus.m_hWnd)
        return;
    m_staticStatus.SetFont(&m_fontSmall, FALSE);
    const bool busy = m_bShowRefreshIndicator || m_bNoticePending || m_bWaitingForCaller;
    CString text;
    CRect area = m_rcBusy;
    if (busy) {
        text = Text(m_bShowRefreshIndicator ? 9069 : 9078);
        area = CRect(m_rcBusy.left + 30, m_rcBusy.top + 5, m_rcBusy.right + 350, m_rcBusy.bottom);
    } else {
        text = Text(9081) + L"\n" + Text(9082);
        area.right += 350;
        m_staticStatus.SetFont(&m_fontButton, FALSE);
    }
    if (text != m_strBannerText) {
        dc->SetTextColor(kUpdateBannerText);
        dc->SetBkMode(TRANSPARENT);
        m_strBannerText = text;
        m_staticStatus.MoveWindow(&area);
        dc->FillSolidRect(CRect(0, 0, 709, 70), kUpdateBanner);
        m_staticStatus.SetWindowText(text);
    }
    if (!busy)
        return;
    HBITMAP spinner = LoadScoutBitmap(IDB_BUSY_SPINNER);
    CDC source;
    if (spinner && source.CreateCompatibleDC(dc)) {
        HGDIOBJ previous = source.SelectObject(spinner);
        const bool rtl = IsRtlLanguage();
        const int size = rtl ? 23 : 24;
        const int from = rtl ? 264 - 24 * m_nAnimFrame : 24 * m_nAnimFrame;
        dc->BitBlt(m_ptBusyIcon.x, m_ptBusyIcon.y, size, size, &source, from, 0, SRCINVERT);
        source.SelectObject(previous);
    }
    if (spinner)
        ::DeleteObject(spinner);
}
