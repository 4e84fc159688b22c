#include <memory>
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

using Tarvo::CHttpClientW;

namespace {

constexpr unsigned short kRawPort = 9100;
constexpr DWORD kPieceBytes = 65000;
constexpr int64_t kTimeLimitSeconds = 20 * 60;

void Trace(const wchar_t* text)
{
    OutputDebugStringW(text);
}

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
    Trace(L"TesselDLL:FWUpgradeProcessThread:: HTTPS catch block Device is not responding. Please check the "
          L"connection of the device and the computer.\n");
    NotResponding(job);
    return false;
}

// "Basic " and the Base64 of the UTF-8 bytes of the whole "user:password".
std::wstring BasicAuthorization(const CString& user, const CString& password)
{
    const std::string credentials =
        WideToMultiByte(std::wstring((user + L":" + password).GetString()), CP_UTF8);
    std::string encoded(Base64EncodedLength(credentials.size()) + 1, '\0');
    EncodeBase64(reinterpret_cast<const BYTE*>(credentials.data()), reinterpret_cast<BYTE*>(encoded.data()),
                 credentials.size());
    encoded.resize(encoded.size() - 1);
    return L"Basic " + std::wstring(encoded.begin(), encoded.end());
}

// The upload: the parameters are set; false after a failure (status set).
bool Upload(UpgradeJob& job, CHttpClientW& client, const std::wstring& url)
{
    job.SetStatus(kStatusDownloading, StatusText::Downloading);
    Trace(L"TesselDLL:FWUpgradeProcessThread:: Before BeginUpload");
    client.BeginUpload(url.c_str(), FALSE);
    Trace(L"TesselDLL:FWUpgradeProcessThread:: After BeginUpload");
    const int64_t started = _time64(nullptr);
    CHttpClientW::CHttpPostStat stat;
    std::unique_ptr<CHttpClientW::CHttpResponse> response;
    while (!response) {
        client.QueryPostStat(stat);
        ReportUploadProgress(stat, &job);
        response.reset(client.Proceed(kPieceBytes));
        Trace(L"TesselDLL:FWUpgradeProcessThread:: After Proceed");
        if (!WorkerPause(job, 10)) {
            client.Cancel();
            return false;
        }
        if (_time64(nullptr) - started > kTimeLimitSeconds) {
            client.Cancel();
            job.SetStatus(kStatusTimeout, StatusText::Timeout);
            return false;
        }
    }
    // A printer that refuses the upload has not taken the firmware.
    const DWORD status = response->GetStatus();
    if (status < 200 || status >= 400) {
        CString line;
        line.Format(L"TesselDLL:FWUpgradeProcessThread:: upload answered %u\n", status);
        Trace(line);
        job.SetStatus(kStatusFailed, StatusText::FailedPollingAfterPhase);
        return false;
    }
    job.SetStatus(kStatusDownloaded, StatusText::Downloaded);
    return true;
}

}  // namespace

bool SendFirmwareOverNetwork(UpgradeJob& job, int deviceTimeout, const BYTE* pjl)
{
    Trace(L"TesselDLL:FWUpgradeProcessThread:: Network Started");
    const std::wstring pageUrl = std::wstring(job.ConnectionPort.GetString()) + L"/FileDownload.cgi";
    Trace(L"TesselDLL:FWUpgradeProcessThread:: HttpClient functionality about to start");
    // Each job has a client of its own: a redirect to https is this job's alone.
    CHttpClientW client;
    client.SetInternetOpenParams(L"VorHttp Internet Agent", 0, nullptr, nullptr, 0);
    client.SetUtf8Encoding(TRUE);
    client.SetInternetAccessType(1);
    Trace(L"TesselDLL:FWUpgradeProcessThread:: after SetInternetAccessType");
    try {
        std::unique_ptr<CHttpClientW::CHttpResponse> page(client.RequestGet(pageUrl.c_str(), FALSE));
        if (!page)
            return GiveUp(job, client);
        Trace(L"TesselDLL:FWUpgradeProcessThread:: after RequestGet");
        const DWORD pageStatus = page->GetStatus();
        Trace(L"TesselDLL:FWUpgradeProcessThread:: after GetStatus");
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
        Trace(L"TesselDLL:FWUpgradeProcessThread:: Sent PJL command thru TCPClient");
        raw.Close();

        client.m_dwTimeout = static_cast<DWORD>(deviceTimeout) * 1000;
        client.AddParam(L"name", L"file_download", 0);
        client.AddParam(L"file_download", job.romPath, CHttpClientW::PARAM_ATTR_FILE);
        const std::wstring uploadUrl = client.m_strRedirectUrl.empty() ? pageUrl : client.m_strRedirectUrl;
        return Upload(job, client, uploadUrl);
    } catch (const Tarvo::httpclientexceptionW& error) {
        CString line;
        line.Format(L"TesselDLL:FWUpgradeProcessThread:: HTTPS catch error %d .\n", error.LastError());
        Trace(line);
        return GiveUp(job, client);
    }
}
