#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "engine/core/Base64.h"
#include "engine/core/EngineStatus.h"
#include "engine/core/FirmwareTransfer.h"
#include "engine/core/RawTcpClient.h"
#include "engine/core/UpdateStatusRecord.h"
#include "engine/http/HttpClient.h"
#include "engine/util/StringUtil.h"
#include "win/clock.h"
#include "win/codepage.h"
#include "win/debug.h"
#include "win/event.h"
#include "win/handle.h"
#include "win/thread.h"
#include "win/wait.h"
#include "win/wininet.h"

using Tarvo::CHttpClientW;

namespace {

constexpr unsigned short kRawPort = 9100;
constexpr DWORD kPieceBytes = 65000;
constexpr int64_t kTimeLimitSeconds = 20 * 60;

// The internet session of one exchange with the printer (the page's GET, or
// the upload), opened for the client. A watcher thread cuts it when the job
// is asked to stop or the exchange's time limit passes: it closes the
// session, so that a call waiting in it (for a head that keeps coming, an
// answer that does not, a body the printer does not take) fails at once, and
// so does the client's next call; and it sets the client's cancel event, so
// that the client's pause between attempts to end the upload ends too.
class WatchedSession {
public:
    WatchedSession(const UpgradeJob& job, int64_t limitSeconds, CHttpClientW& client)
        : m_job(job), m_client(client), m_deadline(GetTickCount64() + static_cast<ULONGLONG>(limitSeconds) * 1000),
          m_session(client.OpenInternet()), m_done(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
          m_cut(CreateEventW(nullptr, TRUE, FALSE, nullptr))
    {
        if (m_session && m_done)
            m_watcher = CreateThread(nullptr, 0, Watch, this, 0, nullptr);
        m_client.SetCancelEvent(m_cut);
    }

    ~WatchedSession()
    {
        if (m_watcher) {
            // The watcher waits for this event and does nothing that blocks.
            SetEvent(m_done);
            WaitForSingleObject(m_watcher, INFINITE);
            CloseHandle(m_watcher);
        }
        m_client.SetCancelEvent(nullptr);
        for (HANDLE event : {m_done, m_cut})
            if (event)
                CloseHandle(event);
        Close();
    }

    WatchedSession(const WatchedSession&) = delete;
    WatchedSession& operator=(const WatchedSession&) = delete;

    HINTERNET Handle() const { return m_session; }
    // The time limit closed the session.
    bool LimitPassed() const { return m_limitPassed.load(); }

private:
    static DWORD WINAPI Watch(LPVOID parameter)
    {
        static_cast<WatchedSession*>(parameter)->Run();
        return 0;
    }

    void Run()
    {
        const HANDLE stop = m_job.StopEvent();
        for (;;) {
            const ULONGLONG now = GetTickCount64();
            if (now >= m_deadline) {
                m_limitPassed = true;
                break;
            }
            // Without a stop event the request is looked at every 100 ms.
            const DWORD wait = static_cast<DWORD>(std::min<ULONGLONG>(m_deadline - now, stop ? 0x7FFFFFFF : 100));
            const HANDLE events[2] = {m_done, stop};
            const DWORD woken = WaitForMultipleObjects(stop ? 2 : 1, events, FALSE, wait);
            if (woken == WAIT_OBJECT_0)
                return;
            if (woken != WAIT_TIMEOUT || m_job.stopRequested.load())
                break;
        }
        Close();
        if (m_cut)
            SetEvent(m_cut);
    }

    void Close()
    {
        std::lock_guard<std::mutex> held(m_lock);
        if (m_open) {
            m_open = false;
            InternetCloseHandle(m_session);
        }
    }

    const UpgradeJob& m_job;
    CHttpClientW& m_client;
    const ULONGLONG m_deadline;  // on GetTickCount64
    const HINTERNET m_session;
    const HANDLE m_done;
    const HANDLE m_cut;  // set when the watcher has closed the session
    HANDLE m_watcher = nullptr;
    std::mutex m_lock;
    bool m_open = m_session != nullptr;
    std::atomic<bool> m_limitPassed{false};
};

void NotResponding(UpgradeJob& job)
{
    job.SetStatus(kStatusNotResponding, StatusText::NotRespondingLater);
}

// The printer did not answer the page or the upload: the upload is given up.
bool GiveUp(UpgradeJob& job, CHttpClientW& client)
{
    client.Cancel();
    client.ClearParams();
    client.ClearHeaders();
    OutputDebugStringW(
        L"TesselDLL:FWUpgradeProcessThread:: HTTPS catch block Device is not responding. Please check the "
        L"connection of the device and the computer.\n");
    NotResponding(job);
    return false;
}

// "Basic " and the Base64 of the UTF-8 bytes of the whole "user:password".
std::wstring BasicAuthorization(const CString& user, const CString& password)
{
    const std::string credentials = WideToMultiByte(std::wstring((user + L":" + password).GetString()), CP_UTF8);
    std::string encoded(Base64EncodedLength(credentials.size()) + 1, '\0');
    EncodeBase64(reinterpret_cast<const BYTE*>(credentials.data()), reinterpret_cast<BYTE*>(encoded.data()),
                 credentials.size());
    encoded.resize(encoded.size() - 1);
    return L"Basic " + std::wstring(encoded.begin(), encoded.end());
}

void TimedOut(UpgradeJob& job, CHttpClientW& client)
{
    client.Cancel();
    job.SetStatus(kStatusTimeout, StatusText::Timeout);
}

// The upload: the parameters are set; false after a failure (status set).
// The time limit is watched inside each step as well as between them.
bool Upload(UpgradeJob& job, CHttpClientW& client, const std::wstring& url)
{
    job.SetStatus(kStatusDownloading, StatusText::Downloading);
    OutputDebugStringW(L"TesselDLL:FWUpgradeProcessThread:: Before BeginUpload");
    WatchedSession session(job, kTimeLimitSeconds, client);
    const int64_t started = _time64(nullptr);
    CHttpClientW::CHttpPostStat stat;
    std::unique_ptr<CHttpClientW::CHttpResponse> response;
    DWORD status = 0;
    try {
        client.BeginUpload(session.Handle(), url.c_str(), FALSE);
        OutputDebugStringW(L"TesselDLL:FWUpgradeProcessThread:: After BeginUpload");
        while (!response) {
            client.QueryPostStat(stat);
            ReportUploadProgress(stat, &job);
            response.reset(client.Proceed(kPieceBytes));
            OutputDebugStringW(L"TesselDLL:FWUpgradeProcessThread:: After Proceed");
            if (!WorkerPause(job, 10)) {
                client.Cancel();
                return false;
            }
            // An answer that came is not replaced by the time limit.
            if (!response && (_time64(nullptr) - started > kTimeLimitSeconds || session.LimitPassed())) {
                TimedOut(job, client);
                return false;
            }
        }
        // (An answer whose head the limit cut off has no status.)
        status = response->GetStatus();
    } catch (const Tarvo::httpclientexceptionW&) {
        if (!session.LimitPassed())
            throw;
        OutputDebugStringW(L"TesselDLL:FWUpgradeProcessThread:: the upload's time limit has passed\n");
        TimedOut(job, client);
        return false;
    }
    // A printer that refuses the upload has not taken the firmware.
    if (status < 200 || status >= 400) {
        CString line;
        line.Format(L"TesselDLL:FWUpgradeProcessThread:: upload answered %u\n", status);
        OutputDebugStringW(line);
        job.SetStatus(kStatusFailed, StatusText::FailedPollingAfterPhase);
        return false;
    }
    job.SetStatus(kStatusDownloaded, StatusText::Downloaded);
    return true;
}

}  // namespace

bool SendFirmwareOverNetwork(UpgradeJob& job, int deviceTimeout, const BYTE* pjl)
{
    OutputDebugStringW(L"TesselDLL:FWUpgradeProcessThread:: Network Started");
    const std::wstring pageUrl = std::wstring(job.ConnectionPort.GetString()) + L"/FileDownload.cgi";
    OutputDebugStringW(L"TesselDLL:FWUpgradeProcessThread:: HttpClient functionality about to start");
    // Each job has a client of its own: a redirect to https is this job's alone.
    CHttpClientW client;
    client.SetInternetOpenParams(L"VorHttp Internet Agent", 0, nullptr, nullptr, 0);
    client.SetUtf8Encoding(TRUE);
    client.SetInternetAccessType(1);
    OutputDebugStringW(L"TesselDLL:FWUpgradeProcessThread:: after SetInternetAccessType");
    try {
        DWORD pageStatus = 0;
        {
            // The page's GET has the upload's time limit too (its head alone
            // may take ten receive time-outs).
            WatchedSession pageSession(job, kTimeLimitSeconds, client);
            std::unique_ptr<CHttpClientW::CHttpResponse> page(
                client.RequestGet(pageSession.Handle(), pageUrl.c_str(), FALSE));
            if (!page)
                return GiveUp(job, client);
            OutputDebugStringW(L"TesselDLL:FWUpgradeProcessThread:: after RequestGet");
            pageStatus = page->GetStatus();
            OutputDebugStringW(L"TesselDLL:FWUpgradeProcessThread:: after GetStatus");
        }
        if (pageStatus == 401)
            client.AddHeader(L"Authorization", BasicAuthorization(job.Username, job.Password).c_str());

        RawTcpClient raw;
        raw.SetTarget(job.ConnectionPort, kRawPort);
        if (!raw.Open() && !raw.Open()) {
            NotResponding(job);
            return false;
        }
        if (raw.Write(pjl, static_cast<int>(kUpgradePjlBytes), 1000) < static_cast<int>(kUpgradePjlBytes)) {
            raw.Close();
            NotResponding(job);
            return false;
        }
        OutputDebugStringW(L"TesselDLL:FWUpgradeProcessThread:: Sent PJL command thru TCPClient");
        raw.Close();

        client.m_dwTimeout = static_cast<DWORD>(deviceTimeout) * 1000;
        client.AddParam(L"name", L"file_download", 0);
        client.AddParam(L"file_download", job.romPath, CHttpClientW::PARAM_ATTR_FILE);
        const std::wstring uploadUrl = client.m_strRedirectUrl.empty() ? pageUrl : client.m_strRedirectUrl;
        return Upload(job, client, uploadUrl);
    } catch (const Tarvo::httpclientexceptionW& error) {
        CString line;
        line.Format(L"TesselDLL:FWUpgradeProcessThread:: HTTPS catch error %d .\n", error.LastError());
        OutputDebugStringW(line);
        return GiveUp(job, client);
    }
}
