// The status refresh of the held devices: whether each still answers and is
// still the same device. Without a window (RefreshDeviceList) it touches no
// control; the dialog's own steps (busy timer, rows, list redraws) come with
// the dialog.
#include "scout/dialog/Brisk2_SearcherDlg.h"
#include "scout/dialog/WorkerLease.h"
#include "scout/service/HFWrapper.h"
#include "scout/service/StillImageScanners.h"
#include "scout/service/UsbPrinterQuery.h"
#include "scout/service/VendorName.h"
#include "win/codepage.h"
#include "win/com.h"
#include "win/mutex.h"
#include "win/wait.h"

namespace {

constexpr UINT kNotOperating = 9030;
constexpr UINT kValueChanged = 9031;
constexpr DWORD kMutexWaitMs = 10000;

// A named mutex taken for the length of a scope, when it is obtained within
// the wait.
class NamedMutexLock {
public:
    NamedMutexLock(HANDLE mutex, DWORD waitMs) : mutex_(mutex)
    {
        const DWORD result = mutex ? WaitForSingleObject(mutex, waitMs) : WAIT_FAILED;
        locked_ = result == WAIT_OBJECT_0 || result == WAIT_ABANDONED_0;
    }
    ~NamedMutexLock()
    {
        if (locked_)
            ReleaseMutex(mutex_);
    }
    NamedMutexLock(const NamedMutexLock&) = delete;
    NamedMutexLock& operator=(const NamedMutexLock&) = delete;
    bool Locked() const { return locked_; }

private:
    HANDLE mutex_;
    bool locked_ = false;
};

// The C runtime's conversion into a record's text, cut to fit with its terminator.
void Narrow(char (&out)[260], const CString& text)
{
    const size_t written = tessel::crt::wcstombs(out, text, sizeof out - 1);
    out[written == static_cast<size_t>(-1) ? 0 : written] = '\0';
}

CString Widen(const char* text)
{
    WCHAR wide[260] = {};
    const size_t written = tessel::crt::mbstowcs(wide, text, 259);
    return written == static_cast<size_t>(-1) ? CString() : CString(wide);
}

// The column texts of a record found again.
void SetColumns(PrinterInfo& record)
{
    record.column1 = record.productname;
    record.column2 = record.devicename;
    record.column3 = record.ipaddress;
    record.column4 = record.location;
}

}  // namespace

int CompareDeviceMacAddress(MacCheckRecord* check, const wchar_t* community)
{
    (void)community;
    HFWrapper wrapper;
    const CString found = wrapper.GetMacAddressByWalk(Widen(check->address), GetVendorName(), L"1.3.6.1.2.1.2.2.1.6");
    const CString listed = Widen(check->macAddress);
    check->sameDevice = listed.IsEmpty() ? !found.IsEmpty() : listed.CompareNoCase(found) == 0;
    return 0;
}

UINT CBrisk2_SearcherDlg::ThreadSetStatusOfAllPrinters(LPVOID dialog)
{
    auto* self = static_cast<CBrisk2_SearcherDlg*>(dialog);
    // The filter's documents need COM on this thread.
    const bool comInitialized = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    // With a window the held devices are the dialog thread's: this thread
    // works on a copy and hands each result over; without one it works on
    // them itself.
    const bool windowed = !self->m_bHeadless;
    PrinterInfoList copy;
    if (windowed)
        self->CallStatus(kStatusRefreshBegin, reinterpret_cast<LPARAM>(&copy));
    else
        self->UpdateInitPrinterInfoFromBuffer();
    PrinterInfoList& work = windowed ? copy : self->m_printerList;
    const PrinterInfoList before = windowed ? copy : PrinterInfoList();
    auto handOver = [&](size_t i) {
        if (!windowed || self->m_bStopStatusThreads)
            return;
        StatusRefreshResult result{&before[i], &work[i]};
        self->CallStatus(kStatusRefreshRow, reinterpret_cast<LPARAM>(&result));
    };

    bool scannerSeen = false;
    bool stopped = false;
    for (size_t i = 0; i < work.size(); ++i) {
        PrinterInfo& record = work[i];
        if (record.port.Find(L"Usbscan") >= 0) {
            scannerSeen = true;
            record.statuscode = 1;
            continue;
        }
        if (self->m_bStopStatusThreads) {
            stopped = true;
            break;
        }
        if (record.ipaddress.Find(L"USB") >= 0) {
            CString message;
            record.statuscode = self->GetPrinterStatus(record, &message);
            // A printer found on the port replaces the whole record.
            const bool current = self->RefreshPrinterInfo(record);
            // The dialog let go of this thread during the host's filter call.
            if (LeasePin::LetGo())
                break;
            if (!current) {
                record.statuscode = 1;
                record.statusmessage = GetMUIString(self->m_hResInstance, kNotOperating, self->m_wLangId);
            }
        } else {
            self->CheckNetworkDevice(record);
            if (record.statuscode != 0)
                record.statuscode = 1;
            else if (!self->m_bStopStatusThreads && !self->RefreshPrinterInfo(record))
                record.statuscode = 1;
            if (LeasePin::LetGo())
                break;
        }
        handOver(i);
        if (self->m_bStopStatusThreads) {
            stopped = true;
            break;
        }
    }
    if (LeasePin::LetGo()) {
        if (comInitialized)
            CoUninitialize();
        return 0;
    }
    if (!stopped && !self->m_bStopStatusThreads && scannerSeen) {
        self->RefreshScannerEntries(work);
        if (LeasePin::LetGo()) {
            if (comInitialized)
                CoUninitialize();
            return 0;
        }
        for (size_t i = 0; i < work.size() && windowed; ++i) {
            if (before[i].port.Find(L"Usbscan") >= 0)
                handOver(i);
        }
    }
    if (windowed)
        self->CallStatus(kStatusRefreshFinish, stopped ? 1 : 0);
    self->m_bStatusThreadRunning = 0;
    if (comInitialized)
        CoUninitialize();
    return 0;
}

int CBrisk2_SearcherDlg::GetPrinterStatus(PrinterInfo& record, CString* message)
{
    int answer = 0;
    CString deviceId;
    if (record.ipaddress.Find(L"USB") >= 0 || record.ipaddress.Find(L"usb") >= 0) {
        deviceId = UsbPrinterQuery::Query(record.devicepath, 0);
    } else {
        const CString community = GetSNMPSettings(m_strSnmpCommunityKey);
        HFWrapper wrapper;
        wrapper.GetNetworkInfo(record.ipaddress, community, &deviceId, 0);
    }
    message->Empty();
    if (deviceId.IsEmpty()) {
        *message = GetMUIString(m_hResInstance, kNotOperating, m_wLangId);
        answer = 1;
    } else if (GetModelFromDeviceID(deviceId) != record.modelname) {
        *message = GetMUIString(m_hResInstance, kValueChanged, m_wLangId);
        answer = 2;
    }
    return answer;
}

bool CBrisk2_SearcherDlg::RefreshPrinterInfo(PrinterInfo& record)
{
    PrinterInfo found;
    {
        NamedMutexLock lock(m_pFindPrinterMutex, kMutexWaitMs);
        if (!lock.Locked() || m_bStopStatusThreads)
            return false;
        if (record.iotype.IsEmpty())
            record.iotype = record.ipaddress.Find(L"USB") >= 0 ? L"Local" : L"Network";
        const CString community = GetSNMPSettings(m_strSnmpCommunityKey);
        FindByAddress(record.ipaddress, community, true, found);
        if (!found.deviceid.IsEmpty())
            AssignScannerPort(found);
    }
    if (!Filter(found))
        return !LeasePin::LetGo() && m_nDialogMode == 5;
    // Only the answer counts here: no column texts are taken from the filter.
    EndFilter();
    // Not found, or a network device found without its MAC address: the
    // record keeps its data and its status.
    if (found.macaddress.IsEmpty() && found.ipaddress.Find(L"USB") < 0)
        return true;
    record = found;
    SetColumns(record);
    return true;
}

bool CBrisk2_SearcherDlg::CheckNetworkDevice(PrinterInfo& record)
{
    record.statuscode = CheckDeviceIdentity(record);
    return true;
}

int CBrisk2_SearcherDlg::CheckDeviceIdentity(const PrinterInfo& record)
{
    const CString community = GetSNMPSettings(m_strSnmpCommunityKey);
    MacCheckRecord check = {};
    Narrow(check.address, record.ipaddress);
    Narrow(check.macAddress, record.macaddress);
    CompareDeviceMacAddress(&check, community);
    return check.sameDevice ? 0 : 1;
}

void CBrisk2_SearcherDlg::RefreshScannerEntries()
{
    RefreshScannerEntries(m_printerList);
}

void CBrisk2_SearcherDlg::RefreshScannerEntries(PrinterInfoList& held)
{
    std::vector<ScannerInfo> scanners;
    StillImageScanners::Enumerate(scanners);
    // First by address, then by name among the records not found yet.
    for (int pass = 0; pass < 2; ++pass) {
        for (const ScannerInfo& scanner : scanners) {
            PrinterInfo found = ScannerToPrinterInfo(scanner);
            if (!Filter(found)) {
                // The dialog let go of this thread during the host's filter call.
                if (LeasePin::LetGo())
                    return;
                continue;
            }
            EndFilter();
            for (PrinterInfo& record : held) {
                const bool match = pass == 0 ? record.ipaddress == found.ipaddress
                                             : record.statuscode != 0 && record.devicename == found.devicename;
                if (match) {
                    SetColumns(found);
                    record = found;
                    record.statuscode = 0;
                    break;
                }
            }
        }
    }
}

void CBrisk2_SearcherDlg::AppendRefreshedRecords()
{
    NamedMutexLock lock(m_pAppMutex, kMutexWaitMs);
    if (!lock.Locked())
        return;
    m_pListItems->insert(m_pListItems->end(), m_printerList.begin(), m_printerList.end());
}
