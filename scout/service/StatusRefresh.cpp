// The status refresh of the held devices: whether each still answers and is
// still the same device. Without a window (RefreshDeviceList) it touches no
// control; the dialog's own steps (busy timer, rows, list redraws) come with
// the dialog.
#include <algorithm>
#include <atomic>
#include <vector>

#include "scout/dialog/Brisk2_SearcherDlg.h"
#include "scout/dialog/WorkerLease.h"
#include "scout/service/HFWrapper.h"
#include "scout/service/QuestionPoolImpl.h"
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

namespace {

// 0 when the device at the address reports the listed MAC address (any, when
// none is listed), else 1.
int AskDeviceIdentity(const CString& address, const CString& macAddress, const CString& community)
{
    MacCheckRecord check = {};
    Narrow(check.address, address);
    Narrow(check.macAddress, macAddress);
    CompareDeviceMacAddress(&check, community);
    return check.sameDevice ? 0 : 1;
}

// The refresh's identity checks of the network devices, asked beside its
// thread: the question carries what the check reads, so that an asker
// touches nothing of the dialog's.
struct IdentityAsking {
    struct Question {
        size_t index = 0;
        CString address;
        CString macAddress;
        CString community;
    };
    struct Answer {
        size_t index = 0;
        int code = 1;
    };
    static constexpr size_t kInFlight = 16;
};

using IdentityQuestions = QuestionPoolT<IdentityAsking>;

}  // namespace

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

    // A network device's identity check is the slow question (a silent
    // device costs its time-outs): the checks are asked ahead, side by side,
    // at most kInFlight at once, and each device's step goes on here as its
    // answer comes. Everything that touches the dialog, the host's filter and
    // the lookups of single devices stay on this thread.
    IdentityQuestions questions(nullptr, 0, [](IdentityAsking::Question& question, const std::atomic<bool>&) {
        return IdentityAsking::Answer{question.index,
                                      AskDeviceIdentity(question.address, question.macAddress, question.community)};
    });
    // The devices asked whose answer has not been taken; only so many are
    // put at a time, so that a stop leaves no question waiting for an asker.
    std::vector<size_t> asked;
    bool pooled = true;
    bool communityRead = false;
    CString community;

    bool scannerSeen = false;
    bool stopped = false;
    bool letGo = false;
    // The rest of a network device's step, once its identity is known; false
    // when the refresh ends here.
    auto settle = [&](size_t i, int code) {
        if (self->m_bStopStatusThreads) {
            stopped = true;
            return false;
        }
        PrinterInfo& record = work[i];
        record.statuscode = code;
        if (record.statuscode != 0)
            record.statuscode = 1;
        else if (!self->m_bStopStatusThreads && !self->RefreshPrinterInfo(record))
            record.statuscode = 1;
        // The dialog let go of this thread during the host's filter call.
        if (LeasePin::LetGo()) {
            letGo = true;
            return false;
        }
        handOver(i);
        if (self->m_bStopStatusThreads) {
            stopped = true;
            return false;
        }
        return true;
    };
    auto settleAnswers = [&](const std::vector<IdentityAsking::Answer>& answers) {
        for (const IdentityAsking::Answer& answer : answers) {
            const auto due = std::find(asked.begin(), asked.end(), answer.index);
            if (due == asked.end())
                continue;
            asked.erase(due);
            if (!settle(answer.index, answer.code))
                return false;
        }
        return true;
    };
    // Waits for the next answers and settles them.
    auto settleNext = [&]() {
        const std::vector<IdentityAsking::Answer> answers = questions.WaitAndTake();
        if (!answers.empty())
            return settleAnswers(answers);
        // No asker could be started: the devices asked are asked here, and
        // so are the rest, one after another.
        pooled = false;
        questions.Stop();
        while (!asked.empty()) {
            const size_t i = asked.front();
            asked.erase(asked.begin());
            if (self->m_bStopStatusThreads) {
                stopped = true;
                return false;
            }
            if (!settle(i, AskDeviceIdentity(work[i].ipaddress, work[i].macaddress, community)))
                return false;
        }
        return true;
    };

    for (size_t i = 0; i < work.size(); ++i) {
        PrinterInfo& record = work[i];
        if (record.port.Find(L"Usbscan") >= 0) {
            scannerSeen = true;
            record.statuscode = 1;
            continue;
        }
        // The answers that have come meanwhile go first.
        if (!settleAnswers(questions.Take()))
            break;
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
            if (LeasePin::LetGo()) {
                letGo = true;
                break;
            }
            if (!current) {
                record.statuscode = 1;
                record.statusmessage = GetMUIString(self->m_hResInstance, kNotOperating, self->m_wLangId);
            }
            handOver(i);
            if (self->m_bStopStatusThreads) {
                stopped = true;
                break;
            }
            continue;
        }
        if (!communityRead) {
            community = self->GetSNMPSettings(self->m_strSnmpCommunityKey);
            communityRead = true;
        }
        bool going = true;
        while (going && pooled && asked.size() >= IdentityAsking::kInFlight)
            going = settleNext();
        if (!going)
            break;
        if (pooled) {
            questions.Put({i, record.ipaddress, record.macaddress, community});
            asked.push_back(i);
        } else if (!settle(i, AskDeviceIdentity(record.ipaddress, record.macaddress, community))) {
            break;
        }
    }
    while (!stopped && !letGo && !asked.empty()) {
        if (!settleNext())
            break;
    }
    // What is still asked is not waited for beyond its own question.
    questions.Stop();

    if (letGo || LeasePin::LetGo()) {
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
    return AskDeviceIdentity(record.ipaddress, record.macaddress, community);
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
