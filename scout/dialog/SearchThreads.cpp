// The search dialog's searches: Search Now and the search by address, their
// worker threads, the start and stop of a search from its button, the status
// line and the device-not-identified message.
//
// The workers never touch a window themselves: BeginSearch, EndSearch, the
// list's layout and the rows of each found device are requests sent to the
// dialog (WM_SEARCH_CALL), which its thread handles one at a time, in the
// order the worker sends them. The dialog waits for the worker before the
// next search starts and before its window goes, serving those requests
// meanwhile; the Search Now worker waits for its additional-info threads
// before it frees the records they fill. A worker that outlives the dialog's
// wait touches nothing of the object's (WorkerLease.h): after each filter
// call, which goes into the host, it looks whether the dialog let go of it.
#include <atomic>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "scout/dialog/Brisk2_SearcherDlg.h"
#include "scout/dialog/WorkerLease.h"
#include "scout/framework/Cmn/Common/SLogger.h"
#include "scout/service/HFWrapper.h"
#include "scout/service/IPRangeIterator.h"
#include "scout/service/VendorName.h"
#include "win/clock.h"
#include "win/com.h"
#include "win/event.h"
#include "win/handle.h"
#include "win/thread.h"
#include "win/wait.h"

namespace {

// The requests of WM_SEARCH_CALL.
enum SearchRequest : WPARAM {
    kSearchBegin = 1,
    kSearchEnd,
    kSearchLayout,
    kSearchIntake,
    kSearchIntakeSelected,
    kSearchStatus,
    kSearchRangeOverlap,
    kSearchRangeIntake,
    kSearchIntakeMany,
};

// Search Now hands its USB devices (found all at once) to the dialog's
// thread this many to a call, not one call per device.
constexpr size_t kSearchIntakeChunk = 64;

constexpr UINT_PTR kSearchBusyTimer = 1002;
constexpr UINT kSearchBusyPeriod = 100;
constexpr UINT kSearchStoppingPeriod = 200;
constexpr DWORD kSearchStatusPause = 50;
// The collection waits this long at most for an additional-info thread to
// report before it looks at the stop flag again.
constexpr DWORD kSearchReportWait = 250;
// A worker's helpers end within this bound (each SNMP query of theirs is
// bounded by the framework's time-outs).
constexpr DWORD kSearchHelperWait = 60000;
constexpr const wchar_t* kSearchMacColumn = L"1.3.6.1.2.1.2.2.1.6";
constexpr int kSearchStatusKind = 5;
// The range listing looks at the stop flag at least this often while the
// discovery reports nothing.
constexpr DWORD kRangeReportWait = 100;

// One network record of a Search Now and its additional-info thread.
struct AdditionalInfoJob {
    PrinterInfo* record = nullptr;
    HANDLE reported = nullptr;  // set once the record is ready
    HANDLE thread = nullptr;
    // Set by the Search Now worker once its collection has ended while this
    // thread still runs (a Stop, or the dialog closing): it asks nothing
    // more. Shared, as a thread past the worker's bound keeps it.
    std::shared_ptr<std::atomic<bool>> stopped;
};

bool SearchRecordReady(PrinterInfo& record)
{
    return std::atomic_ref<bool>(record.infoready).load(std::memory_order_acquire);
}

void SetSearchRecordReady(PrinterInfo& record, bool ready)
{
    std::atomic_ref<bool>(record.infoready).store(ready, std::memory_order_release);
}

DWORD WINAPI ThreadGetAdditionalInfo(LPVOID argument)
{
    auto* job = static_cast<AdditionalInfoJob*>(argument);
    PrinterInfo& record = *job->record;
    // Each query of a device that went silent takes its whole time-out:
    // after a Stop the thread asks no further one.
    auto searching = [job] { return !job->stopped || !job->stopped->load(); };
    {
        HFWrapper wrapper;
        if (record.macaddress.IsEmpty() && searching())
            record.macaddress = wrapper.GetMacAddressByWalk(record.ipaddress, GetVendorName(), kSearchMacColumn);
        if (!record.macaddress.IsEmpty()) {
            if (record.deviceid.Find(L"EXT") >= 0 && record.ext.IsEmpty() && searching())
                wrapper.GetExtInfo(&record.ext, record.ipaddress);
            if (record.status.IsEmpty() && searching())
                wrapper.GetNetworkInfo(record.ipaddress, &record.status, kSearchStatusKind);
        }
    }
    SetSearchRecordReady(record, true);
    SetEvent(job->reported);
    return 0;
}

// A printer answers the IPv4 broadcast and the IPv6 multicast alike, so a
// Search Now finds it once per family. It is listed once, under its IPv4
// address (the address the other searches and the host take): true for a
// record of another family whose MAC address an IPv4 record of the same
// search has.
// ipv4 holds the MAC addresses of those IPv4 records (a record's MAC
// address, once it has one, stays).
bool SearchNowIPv4Twin(const PrinterInfo& record, const std::unordered_set<std::wstring>& ipv4)
{
    if (record.macaddress.IsEmpty() || IsValidIPv4Address(record.ipaddress))
        return false;
    return ipv4.count(std::wstring(record.macaddress.GetString())) != 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// The dialog's side

bool CBrisk2_SearcherDlg::OnDialogThread() const
{
    return m_dwDialogThread == 0 || GetCurrentThreadId() == m_dwDialogThread;
}

LRESULT CBrisk2_SearcherDlg::CallDialog(WPARAM request, LPARAM argument)
{
    if (OnDialogThread())
        return OnSearchCall(request, argument);
    // A window that went answers 0 at once.
    return m_hSearchWindow ? ::SendMessageW(m_hSearchWindow, WM_SEARCH_CALL, request, argument) : 0;
}

void CBrisk2_SearcherDlg::PlaceStatusLine()
{
    const int y0 = m_nSearchAreaTop;
    CRect status(93, 131, 350, 155);
    CPoint busy(52, 122);
    if (m_nSearchMode == 3) {
        if (m_wLangId == 1031) {
            status = CRect(42, 131, 300, 155);
            busy = CPoint(10, 122);
        } else if (m_wLangId == 1036) {
            status = CRect(60, 131, 300, 155);
            busy = CPoint(22, 122);
        } else {
            status = CRect(93, 131, 285, 155);
        }
    }
    status.OffsetRect(0, y0);
    busy.Offset(0, y0);
    m_rcStatusText = status;
    m_ptBusyIcon = busy;
    m_rcBusy = CRect(busy.x, busy.y, busy.x + 32, busy.y + 32);
}

void CBrisk2_SearcherDlg::SetStatusText(CString text)
{
    if (!OnDialogThread()) {
        // The text is the dialog thread's; the worker waits as it shows.
        CallDialog(kSearchStatus, reinterpret_cast<LPARAM>(&text));
        Sleep(kSearchStatusPause);
        return;
    }
    m_strStatusText = text;
    if (m_hWnd)
        InvalidateRect(&m_rcStatusText, FALSE);
}

bool CBrisk2_SearcherDlg::StartSearch(CButton& button, UINT tabId, LPTHREAD_START_ROUTINE worker)
{
    // The worker of the search before may still free what it found.
    JoinSearchThread();
    m_pWrapper->SetCancel(false);
    button.SetWindowText(Text(9029));
    for (int id : {1008, 9001, 1007, 1012, 9006}) {
        if (CWnd* control = GetDlgItem(id))
            control->EnableWindow(FALSE);
    }
    m_bSearchRunning = 1;
    m_nSearchState = 4;
    // Not idle from the press on: a close that comes before the worker's
    // BeginSearch waits for the search's end as well.
    m_bIdle = 0;
    m_bAutoTabAvailable = tabId == 1061;
    m_bAddressTabAvailable = tabId == 1062;
    m_bRangeTabAvailable = tabId == 1063;
    InvalidateRect(&m_rcPanelStrip, FALSE);
    if (tabId == 1061)
        NewSearchFunctor();
    if (tabId == 1063) {
        // Both threads of the range search before have ended (joined above).
        delete m_pRangeFunctor;
        m_pRangeFunctor = new NetForEachFunctor;
    }
    m_hSearchWindow = m_hWnd;
    m_searchLease = std::make_shared<WorkerLease>();
    m_hSearchThread = StartLeasedWorker(m_searchLease, worker, this);
    if (!m_hSearchThread) {
        // Nothing searches: the search ends as it began.
        EndSearch();
        return false;
    }
    Invalidate(FALSE);
    return true;
}

void CBrisk2_SearcherDlg::StopSearch(CButton& button)
{
    button.EnableWindow(FALSE);
    m_nSearchState = 5;
    SetTimer(kSearchBusyTimer, kSearchStoppingPeriod, nullptr);
    m_bSearchRunning = 0;
    m_pWrapper->SetCancel(true);
    if (&button == &m_btnSearchAddress)
        m_editAddress.SetFocus();
    Invalidate(FALSE);
}

void CBrisk2_SearcherDlg::OnBnClickedButtonAutomaticSearch()
{
    m_btnModeSearchNow.SetFocus();
    UpdateData(TRUE);
    PlaceStatusLine();
    if (m_bSearchRunning)
        StopSearch(m_btnSearchNow);
    else
        StartSearch(m_btnSearchNow, 1061, &CBrisk2_SearcherDlg::ThreadSearchPrinter_UpdateOnce);
}

void CBrisk2_SearcherDlg::OnBnClickedSearchIpAddress()
{
    m_btnModeAddress.SetFocus();
    UpdateData(TRUE);
    PlaceStatusLine();
    CString address;
    m_editAddress.GetWindowText(address);
    if (address.IsEmpty()) {
        ShowMessageBox(L"iptext1.onempty", Text(9010), MB_ICONEXCLAMATION);
        m_editAddress.SetEnabledLook(1);
        m_editAddress.SetFocus();
        return;
    }
    if (m_bSearchRunning) {
        StopSearch(m_btnSearchAddress);
        return;
    }
    // The worker searches the text read here.
    m_strSearchAddress = address;
    m_editAddress.SetEnabledLook(0);
    StartSearch(m_btnSearchAddress, 1062, &CBrisk2_SearcherDlg::ThreadSearchIPAddress);
}

CString CBrisk2_SearcherDlg::GetIPAddressText(CIPAddressCtrl& control)
{
    BYTE field[4] = {};
    if (control.GetAddress(field[0], field[1], field[2], field[3]) != 4)
        return CString();
    CString text;
    text.Format(L"%d.%d.%d.%d", field[0], field[1], field[2], field[3]);
    return text;
}

namespace {

// A range end whose last part is 0 ends in 1 instead, in the text and in its
// control; true when it was changed.
bool RangeEndFromZero(CIPAddressCtrl& control, CString& text)
{
    IPAddressParts parts = SplitIPAddress(text, 1);
    if (!parts.valid || (parts.octet4 != L"0" && parts.octet4 != L"000"))
        return false;
    text.Format(L"%s.%s.%s.1", CIPRangeIterator::TrimLeadingZeros(parts.octet1).GetString(),
                CIPRangeIterator::TrimLeadingZeros(parts.octet2).GetString(),
                CIPRangeIterator::TrimLeadingZeros(parts.octet3).GetString());
    control.SetAddress(static_cast<BYTE>(std::wcstol(parts.octet1, nullptr, 10)),
                       static_cast<BYTE>(std::wcstol(parts.octet2, nullptr, 10)),
                       static_cast<BYTE>(std::wcstol(parts.octet3, nullptr, 10)), 1);
    return true;
}

}  // namespace

void CBrisk2_SearcherDlg::OnBnClickedSearchIpRange()
{
    m_btnModeRange.SetFocus();
    if (!m_bSearchRunning)
        m_strStatusText.Empty();
    UpdateData(TRUE);
    PlaceStatusLine();
    CString start = GetIPAddressText(m_ipRangeStart);
    CString end = GetIPAddressText(m_ipRangeEnd);
    if (RangeEndFromZero(m_ipRangeStart, start))
        m_strRangeStart = start;
    if (RangeEndFromZero(m_ipRangeEnd, end))
        m_strRangeEnd = end;
    CIPRangeIterator range;
    range.SetRange(start, end);
    const bool valid = CIPRangeIterator::IsInRange(range.Increment(), start, end) != FALSE;
    if (start.IsEmpty() || end.IsEmpty()) {
        ShowMessageBox(L"iptext1.onempty", Text(9010), MB_ICONEXCLAMATION);
        m_ipRangeStart.SetFocus();
        return;
    }
    if (!valid) {
        ShowMessageBox(L"iprange.Invalid", Text(9162), MB_ICONEXCLAMATION);
        m_ipRangeStart.SetFocus();
        return;
    }
    if (m_bSearchRunning) {
        StopSearch(m_btnSearchRange);
        SetStatusText(CString());
        m_ipRangeStart.SetFocus();
    } else {
        m_strRangeStart = start;
        m_strRangeEnd = end;
        SaveIPRange();
        // The threads search the range read here.
        m_strRangeSearchStart = start;
        m_strRangeSearchEnd = end;
        StartSearch(m_btnSearchRange, 1063, &CBrisk2_SearcherDlg::ThreadSearchIPRange);
    }
    Invalidate(FALSE);
}

void CBrisk2_SearcherDlg::BeginSearch(const int* kind)
{
    (void)kind;
    if (!OnDialogThread()) {
        CallDialog(kSearchBegin, 0);
        return;
    }
    m_listCtrl.SetSearching(1);
    m_listCtrl.EnableHeaderCheck(false);
    m_bIdle = 0;
    m_btnAdvance.EnableWindow(FALSE);
    m_bSearchBusy = 1;
    SetTimer(kSearchBusyTimer, kSearchBusyPeriod, nullptr);
    if (m_nSearchMode != 2) {
        m_listCtrl.DeleteAllItems();
        m_pListItems->clear();
        // The header's check-all box unchecked.
        if (m_listCtrl.m_header.m_hWnd) {
            HDITEMW box{};
            box.mask = HDI_IMAGE;
            box.iImage = 1;
            m_listCtrl.m_header.SetItem(0, &box);
        }
        {
            IntakeBatch batch(*this);
            for (PrinterInfo record : m_printerList) {
                int index = -1;
                InputPrinterInfo(&record, &index, 1, 0, 1);
            }
            for (int row = 0; row < static_cast<int>(m_printerList.size()); ++row)
                m_listCtrl.SetItemCheck(row, true);
        }
        CRect area;
        m_listCtrl.GetWindowRect(&area);
        ScreenToClient(&area);
        InvalidateRect(&area, FALSE);
    }
    InvalidateRect(&m_rcDescription, FALSE);
}

void CBrisk2_SearcherDlg::EndSearch()
{
    if (!OnDialogThread()) {
        CallDialog(kSearchEnd, 0);
        return;
    }
    FlushSearchIntake();
    m_listCtrl.EnableHeaderCheck(true);
    m_bSearchBusy = 0;
    KillTimer(kSearchBusyTimer);
    m_bAutoTabAvailable = m_bAddressTabAvailable = m_bRangeTabAvailable = 1;
    m_bSearchRunning = 0;
    m_bIdle = 1;
    m_nSearchState = m_nSearchMode;
    if (m_nSearchMode == 3)
        Invalidate(TRUE);
    else
        InvalidateRect(&m_rcSearchArea, FALSE);
    CheckbtnEnableState();
    for (CButton* button : {&m_btnSearchNow, &m_btnSearchAddress, &m_btnSearchRange}) {
        button->SetWindowText(Text(9007));
        button->EnableWindow(TRUE);
    }
    m_editAddress.SetEnabledLook(1);
    for (CWnd* control :
         {static_cast<CWnd*>(&m_ipRangeStart), static_cast<CWnd*>(&m_ipRangeEnd), static_cast<CWnd*>(&m_btnCancel),
          static_cast<CWnd*>(&m_btnOption), static_cast<CWnd*>(&m_btnAdvance)})
        control->EnableWindow(TRUE);
    m_listCtrl.SetSearching(0);
    UpdateSelButtonState(-1);
}

LRESULT CBrisk2_SearcherDlg::OnSearchCall(WPARAM wParam, LPARAM lParam)
{
    // A closing window takes no more requests: the worker winds down.
    if (m_bClosing || !m_hWnd)
        return 0;
    switch (wParam) {
    case kSearchBegin:
        BeginSearch();
        break;
    case kSearchEnd:
        EndSearch();
        break;
    case kSearchLayout:
        AdjustListLayout();
        break;
    case kSearchRangeOverlap:
        // 2: the device is listed already.
        return ChackOverlap(reinterpret_cast<PrinterInfo*>(lParam)) >= 0 ? 2 : 1;
    case kSearchRangeIntake: {
        auto* record = reinterpret_cast<PrinterInfo*>(lParam);
        int index = -1;
        InputPrinterInfo(record, &index, 0, 0, 1);
        InvalidateRect(&m_rcCounter, FALSE);
        break;
    }
    case kSearchStatus:
        SetStatusText(*reinterpret_cast<const CString*>(lParam));
        break;
    case kSearchIntakeMany:
        for (PrinterInfo& record : *reinterpret_cast<std::vector<PrinterInfo>*>(lParam)) {
            if (!m_bSearchIntakeOpen) {
                BeginIntakeBatch();
                m_bSearchIntakeOpen = true;
            }
            int index = ChackOverlap(&record);
            InputPrinterInfo(&record, &index, 0, 0, 1);
        }
        break;
    case kSearchIntake:
    case kSearchIntakeSelected: {
        auto* record = reinterpret_cast<PrinterInfo*>(lParam);
        if (!m_bSearchIntakeOpen) {
            BeginIntakeBatch();
            m_bSearchIntakeOpen = true;
        }
        int index = ChackOverlap(record);
        // The login state was decided on the worker. The counter is drawn
        // again with the rows, when the batch closes.
        InputPrinterInfo(record, &index, 0, wParam == kSearchIntakeSelected ? 1 : 0, 1);
        break;
    }
    default:
        return 0;
    }
    return 1;
}

LRESULT CBrisk2_SearcherDlg::OnSearchMessage(WPARAM wParam, LPARAM lParam)
{
    (void)lParam;
    auto* buffer = reinterpret_cast<wchar_t*>(wParam);
    const CString text = buffer ? buffer : L"";
    delete[] buffer;
    // 1: the text was taken (the sender frees it otherwise).
    if (m_bClosing)
        return 1;
    // The one-record document of the address that was not identified, for
    // the host's handler to read with the event.
    PrinterInfo record;
    record.ipaddress = m_strSearchAddress;
    MakeDeviceListXML(PrinterInfoList{record}, false);
    ShowMessageBox(L"iptext1.Invalid", text, MB_ICONEXCLAMATION);
    return 1;
}

void CBrisk2_SearcherDlg::IntakeFromWorker(PrinterInfo& record, int select)
{
    record.loggedin = CheckLoginState(&record);
    CallDialog(select ? kSearchIntakeSelected : kSearchIntake, reinterpret_cast<LPARAM>(&record));
}

void CBrisk2_SearcherDlg::JoinSearchThread()
{
    if (!m_hSearchThread)
        return;
    // Past the bound (a host that does not answer its filter call) the
    // worker runs on detached: the dialog lets go of it once it is out of
    // what it does on the object, and it touches the object no more.
    if (!WaitForWorkerThread(m_hSearchThread, kWorkerJoinWaitMs) && m_searchLease)
        m_searchLease->Revoke(ServeWhileWaiting);
    m_searchLease.reset();
    CloseHandle(m_hSearchThread);
    m_hSearchThread = nullptr;
}

void CBrisk2_SearcherDlg::OnDestroy()
{
    // No worker outlives the window: stop the search and wait for it.
    m_bClosing = true;
    // The batch of the search's last devices ends unpainted: the window goes.
    m_bBatchRedrawDue = false;
    FlushSearchIntake();
    m_bSearchRunning = 0;
    if (m_pWrapper)
        m_pWrapper->SetCancel(true);
    KillTimer(kSearchBusyTimer);
    JoinSearchThread();
    m_hSearchWindow = nullptr;
    // Nor a status refresh.
    m_bStopStatusThreads = true;
    JoinStatusThread();
    m_hStatusWindow = nullptr;
    // Nor a status question of mode 2.
    StopOptionStatuses();
    // Nor a stored device's MAC question.
    StopStoredMacs();
    CDialog::OnDestroy();
}

INT_PTR CBrisk2_SearcherDlg::DoModal()
{
    const INT_PTR result = CDialog::DoModal();
    m_bSearchRunning = 0;
    if (m_pWrapper)
        m_pWrapper->SetCancel(true);
    JoinSearchThread();
    return result;
}

// ---------------------------------------------------------------------------
// The workers

DWORD WINAPI CBrisk2_SearcherDlg::ThreadSearchPrinter_UpdateOnce(LPVOID argument)
{
    auto* dialog = static_cast<CBrisk2_SearcherDlg*>(argument);
    HalvernFramework::Logger::ConfigureFromFile(L"./WinDebugAndFile.cfg");
    const bool com = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    dialog->BeginSearch();
    const CString community = dialog->GetSNMPSettings(dialog->GetSNMPCommunityKey());

    std::vector<PrinterInfo*> records;
    PrinterInfoList usb;
    std::vector<std::unique_ptr<AdditionalInfoJob>> jobs;
    HANDLE reported = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    auto stopped = std::make_shared<std::atomic<bool>>(false);
    if (dialog->m_bSearchRunning)
        dialog->m_pWrapper->SearchAllPrinters(community, dialog->m_strIoType, &records, dialog->m_pSearchFunctor);
    dialog->CallDialog(kSearchLayout, 0);

    if (dialog->m_bSearchRunning) {
        // The IPv4 records whose MAC address the discovery gave, and then
        // those listed: their other family's records are not listed.
        std::unordered_set<std::wstring> ipv4;
        for (const PrinterInfo* record : records) {
            if (!record->deviceid.IsEmpty() && !record->macaddress.IsEmpty() && IsValidIPv4Address(record->ipaddress))
                ipv4.insert(std::wstring(record->macaddress.GetString()));
        }
        // Which records wait for a thread of their own.
        std::vector<bool> pending(records.size(), false);
        int outstanding = 0;
        for (size_t i = 0; i < records.size() && dialog->m_bSearchRunning; ++i) {
            PrinterInfo& record = *records[i];
            if (record.deviceid.IsEmpty())
                continue;
            if (record.ipaddress.Find(L"USB") >= 0) {
                usb.push_back(record);
                continue;
            }
            if (SearchRecordReady(record) || !reported || SearchNowIPv4Twin(record, ipv4))
                continue;
            auto job = std::make_unique<AdditionalInfoJob>();
            job->record = &record;
            job->reported = reported;
            job->stopped = stopped;
            job->thread = CreateThread(nullptr, 0, ThreadGetAdditionalInfo, job.get(), 0, nullptr);
            if (!job->thread)
                continue;
            pending[i] = true;
            ++outstanding;
            jobs.push_back(std::move(job));
        }
        // Each record as its thread reports it, while the search is not stopped.
        while (dialog->m_bSearchRunning) {
            for (size_t i = 0; i < records.size() && dialog->m_bSearchRunning; ++i) {
                PrinterInfo& record = *records[i];
                if (!SearchRecordReady(record))
                    continue;
                SetSearchRecordReady(record, false);
                if (pending[i]) {
                    pending[i] = false;
                    --outstanding;
                }
                // A network device without a MAC address is never listed.
                if (record.macaddress.IsEmpty() || SearchNowIPv4Twin(record, ipv4))
                    continue;
                if (IsValidIPv4Address(record.ipaddress))
                    ipv4.insert(std::wstring(record.macaddress.GetString()));
                if (dialog->Filter(record)) {
                    dialog->SetContent(record);
                    dialog->IntakeFromWorker(record, 0);
                }
                if (LeasePin::LetGo())
                    break;
            }
            if (outstanding <= 0 || LeasePin::LetGo())
                break;
            WaitForSingleObject(reported, kSearchReportWait);
        }
        // Every thread has reported, or the search was stopped: those that
        // still run end after the query they are in.
        stopped->store(true);
        // The USB devices last, so that they stand on top, in the order
        // found, a chunk at a time.
        std::vector<PrinterInfo> chunk;
        auto handOver = [&chunk, dialog] {
            if (!chunk.empty() && !dialog->m_bClosing && !LeasePin::LetGo())
                dialog->CallDialog(kSearchIntakeMany, reinterpret_cast<LPARAM>(&chunk));
            chunk.clear();
        };
        for (const PrinterInfo& found : usb) {
            // Nor for a window that goes: its Cancel waits for this thread.
            if (dialog->m_bClosing || LeasePin::LetGo())
                break;
            PrinterInfo copy = found;
            if (dialog->Filter(copy)) {
                dialog->SetContent(copy);
                copy.loggedin = dialog->CheckLoginState(&copy);
                chunk.push_back(std::move(copy));
                if (chunk.size() >= kSearchIntakeChunk)
                    handOver();
            }
        }
        handOver();
    }
    stopped->store(true);
    if (!LeasePin::LetGo())
        dialog->EndSearch();
    // Done with the object: what follows is the worker's own.
    if (LeasePin* pin = LeasePin::Current())
        pin->Suspend();
    if (com)
        CoUninitialize();

    // The records go only after the threads that fill them have ended.
    bool allEnded = true;
    const ULONGLONG deadline = GetTickCount64() + kSearchHelperWait;
    for (auto& job : jobs) {
        const ULONGLONG now = GetTickCount64();
        const DWORD left = now >= deadline ? 0 : static_cast<DWORD>(deadline - now);
        if (WaitForSingleObject(job->thread, left) != WAIT_OBJECT_0)
            allEnded = false;
        CloseHandle(job->thread);
    }
    if (!allEnded) {
        // A helper that never ended keeps its record, its job and the event.
        for (auto& job : jobs)
            job.release();
        return 0;
    }
    for (PrinterInfo* record : records)
        delete record;
    if (reported)
        CloseHandle(reported);
    return 0;
}

DWORD WINAPI CBrisk2_SearcherDlg::ThreadSearchIPAddress(LPVOID argument)
{
    auto* dialog = static_cast<CBrisk2_SearcherDlg*>(argument);
    const bool com = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    dialog->BeginSearch();
    const CString address = dialog->m_strSearchAddress;
    bool found = false;
    if (SplitIPAddress(address, 1).octet4 == L"255")
        dialog->m_bSearchRunning = 0;
    const CString community = dialog->GetSNMPSettings(dialog->GetSNMPCommunityKey());
    PrinterInfo record;
    if (dialog->m_bSearchRunning) {
        found = dialog->m_pWrapper->SearchPrinterByIpAddress(address, community, &record, true);
        if (record.macaddress.IsEmpty()) {
            found = false;
            dialog->m_bSearchRunning = 0;
        }
    }
    if (dialog->m_bSearchRunning && dialog->Filter(record)) {
        dialog->SetContent(record);
        dialog->IntakeFromWorker(record, 1);
    }
    if (LeasePin::LetGo()) {
        if (com)
            CoUninitialize();
        return 0;
    }
    const int state = dialog->m_nSearchState;
    dialog->CallDialog(kSearchLayout, 0);
    // The message comes before the search ends, from the dialog's thread.
    if (state != 5 && !found && !dialog->m_bStopStatusThreads && dialog->m_hSearchWindow) {
        CString message = GetMUIString(dialog->m_hResInstance, 9163, dialog->m_wLangId);
        message.Replace(L"%s", address);
        auto* buffer = new wchar_t[static_cast<size_t>(message.GetLength()) + 1];
        wmemcpy(buffer, message.GetString(), static_cast<size_t>(message.GetLength()) + 1);
        // The handler frees the text and answers 1; a window that went answers 0.
        if (!::SendMessageW(dialog->m_hSearchWindow, WM_SEARCH_MESSAGE, reinterpret_cast<WPARAM>(buffer), 0))
            delete[] buffer;
    }
    dialog->EndSearch();
    if (com)
        CoUninitialize();
    return 0;
}

DWORD WINAPI CBrisk2_SearcherDlg::ThreadSearchIPRange(LPVOID argument)
{
    auto* dialog = static_cast<CBrisk2_SearcherDlg*>(argument);
    const bool com = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    dialog->BeginSearch();
    const CString community = dialog->GetSNMPSettings(dialog->GetSNMPCommunityKey());
    NetForEachFunctor* functor = dialog->m_pRangeFunctor;
    // The listing starts once the search has begun, so that the two never
    // add rows at once; it is woken by each report.
    dialog->m_bRangeDiscoveryDone = false;
    dialog->m_hRangeReport = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    HANDLE listing = nullptr;
    if (functor && dialog->m_hRangeReport) {
        functor->SetReportEvent(dialog->m_hRangeReport);
        listing = StartLeasedWorker(dialog->m_searchLease, ThreadSearchIPRange_UI, dialog);
    }
    if (listing && dialog->m_bSearchRunning)
        dialog->m_pWrapper->SearchPrinterByIpRange(dialog->m_strRangeSearchStart, dialog->m_strRangeSearchEnd,
                                                   community, nullptr, functor);
    if (functor)
        functor->SetReportEvent(nullptr);
    dialog->m_bRangeDiscoveryDone = true;
    bool listingEnded = true;
    if (listing) {
        SetEvent(dialog->m_hRangeReport);
        // Each of its queries is bounded by the framework's time-outs; its
        // filter calls are not. The wait holds nothing of the object's: the
        // dialog may let go of both threads meanwhile.
        LeasePin* pin = LeasePin::Current();
        if (pin)
            pin->Suspend();
        listingEnded = WaitForSingleObject(listing, kSearchHelperWait) == WAIT_OBJECT_0;
        CloseHandle(listing);
        if (pin && !pin->Resume()) {
            if (com)
                CoUninitialize();
            return 0;
        }
    }
    // A listing that never ended keeps its event.
    if (dialog->m_hRangeReport && listingEnded) {
        CloseHandle(dialog->m_hRangeReport);
        dialog->m_hRangeReport = nullptr;
    }
    dialog->CallDialog(kSearchLayout, 0);
    dialog->EndSearch();
    if (com)
        CoUninitialize();
    return 0;
}

DWORD WINAPI CBrisk2_SearcherDlg::ThreadSearchIPRange_UI(LPVOID argument)
{
    auto* dialog = static_cast<CBrisk2_SearcherDlg*>(argument);
    const bool com = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    NetForEachFunctor* functor = dialog->m_pRangeFunctor;
    HFWrapper wrapper;
    // Every reported device once, in the order reported.
    size_t next = 0;
    while (dialog->m_bSearchRunning) {
        // Read before the devices: a device reported just before the end is
        // still taken.
        const bool finished = dialog->m_bRangeDiscoveryDone;
        HalvernFramework::Common::Net::SNetDeviceInfo device;
        bool taken = false;
        {
            HalvernFramework::SMutexLocker locker(functor->m_mutex);
            if (next < functor->getDevices().size()) {
                device = functor->getDevices()[next++];
                taken = true;
            }
        }
        if (!taken) {
            if (finished)
                break;
            WaitForSingleObject(dialog->m_hRangeReport, kRangeReportWait);
            continue;
        }
        PrinterInfo record = wrapper.GetPrinterInfo(device, true);
        if (record.ipaddress.IsEmpty() || record.macaddress.IsEmpty() || record.deviceid.IsEmpty())
            continue;
        // The status line reads "Searching... <address>".
        dialog->SetStatusText(record.ipaddress);
        // The rows are the dialog thread's: the overlap check runs there
        // (1: not listed yet).
        if (dialog->CallDialog(kSearchRangeOverlap, reinterpret_cast<LPARAM>(&record)) != 1)
            continue;
        if (dialog->m_bSearchRunning && dialog->Filter(record)) {
            dialog->SetContent(record);
            record.loggedin = dialog->CheckLoginState(&record);
            dialog->CallDialog(kSearchRangeIntake, reinterpret_cast<LPARAM>(&record));
        }
        if (LeasePin::LetGo()) {
            if (com)
                CoUninitialize();
            return 0;
        }
    }
    dialog->CallDialog(kSearchLayout, 0);
    if (com)
        CoUninitialize();
    return 0;
}
