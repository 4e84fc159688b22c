// The printer's web login: whether the printer's upload page asks for a login,
// and whether it takes an ID and password. Each check is one POST without a
// body to port 80 of the device's address.
#include <vector>

#include "scout/dialog/Brisk2_SearcherDlg.h"
#include "scout/service/HFWrapper.h"
#include "scout/service/UsbPrinterQuery.h"
#include "win/codepage.h"
#include "win/wininet.h"

namespace {

// The message resource that CheckLogin shows when the credentials are not accepted.
constexpr UINT kAuthenticationFailed = 9061;
// A printer that accepts the connection and never answers does not hold
// its thread for longer than this.
constexpr DWORD kLoginTimeoutMs = 10000;
// The HTTP Unauthorized status: the page asks for credentials, or it has refused the ones sent.
constexpr DWORD kDenied = 401;

// The standard Base64 alphabet, indexed by each 6-bit group of the input.
const char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

}  // namespace

// A local printer is asked over USB and a network printer over SNMP. In either case the extended
// reply (kind 2) is fetched only when the device ID (kind 0) passes GetCommandSet; otherwise the
// result is empty. Any other iotype also gives an empty text.
CString CBrisk2_SearcherDlg::GetPrinterDeviceID(const PrinterInfo& record)
{
    if (record.iotype == L"Local") {
        if (!GetCommandSet(UsbPrinterQuery::Query(record.devicepath, 0)))
            return CString();
        return UsbPrinterQuery::Query(record.devicepath, 2);
    }
    if (record.iotype == L"Network") {
        const CString community = GetSNMPSettings(m_strSnmpCommunityKey);
        // A wrapper of its own: the check runs on whichever thread lists the device.
        HFWrapper wrapper;
        CString deviceId;
        wrapper.GetNetworkInfo(record.ipaddress, community, &deviceId, 0);
        if (!GetCommandSet(deviceId))
            return CString();
        CString extended;
        wrapper.GetNetworkInfo(record.ipaddress, community, &extended, 2);
        return extended;
    }
    return CString();
}

// Example: "MFG:X;MDL:ABC 12;CMD:Y;" gives "ABC 12". A missing "MDL:" key gives an empty text, and
// so does a model with no closing ';'.
CString CBrisk2_SearcherDlg::GetModelFromDeviceID(const CString& deviceId)
{
    const int start = deviceId.Find(L"MDL:");
    if (start < 0)
        return CString();
    const int from = start + 4;
    const int end = deviceId.Find(L';', from);
    return end < 0 ? CString() : deviceId.Mid(from, end - from);
}

// Writes (count + 2) / 3 * 4 characters and no terminator, so the caller sizes and zeroes out.
// Example: "Ma" (count 2) makes chunk 0x4D6100, which gives 'T', 'W', 'E' and then '=' for the
// missing third byte.
void CBrisk2_SearcherDlg::Base64Encode(const unsigned char* data, char* out, int count)
{
    int o = 0;
    for (int i = 0; i < count; i += 3) {
        const int left = count - i;
        const unsigned chunk = (static_cast<unsigned>(data[i]) << 16) |
                               (left > 1 ? static_cast<unsigned>(data[i + 1]) << 8 : 0u) |
                               (left > 2 ? static_cast<unsigned>(data[i + 2]) : 0u);
        out[o++] = kBase64Alphabet[(chunk >> 18) & 0x3F];
        out[o++] = kBase64Alphabet[(chunk >> 12) & 0x3F];
        out[o++] = left > 1 ? kBase64Alphabet[(chunk >> 6) & 0x3F] : '=';
        out[o++] = left > 2 ? kBase64Alphabet[chunk & 0x3F] : '=';
    }
}

// Returns the HTTP status of one bodyless POST, or 0 when opening, connecting, sending or reading
// the status fails. A useSolutionPath of 1 picks the /solution page, and every handle opened is
// closed before returning.
DWORD CBrisk2_SearcherDlg::PostLoginProbe(const CString& address, int useSolutionPath, const CString& headers)
{
    const wchar_t* path = useSolutionPath == 1 ? L"/solution/FileDownload.cgi" : L"/FileDownload.cgi";
    DWORD status = 0;
    // The exchange stops at the first call that fails: the status stays 0.
    HINTERNET internet = InternetOpenW(L"QCM", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
    if (!internet)
        return status;
    DWORD timeout = kLoginTimeoutMs;
    // Both waits are bounded, the connect wait and the receive wait.
    InternetSetOptionW(internet, INTERNET_OPTION_CONNECT_TIMEOUT, &timeout, sizeof timeout);
    InternetSetOptionW(internet, INTERNET_OPTION_RECEIVE_TIMEOUT, &timeout, sizeof timeout);
    HINTERNET connection =
        InternetConnectW(internet, address, INTERNET_DEFAULT_HTTP_PORT, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0);
    HINTERNET request = nullptr;
    if (connection) {
        LPCWSTR acceptTypes[] = {nullptr};
        request =
            HttpOpenRequestW(connection, L"POST", path, nullptr, nullptr, acceptTypes, INTERNET_FLAG_NO_CACHE_WRITE, 0);
    }
    // The header length is counted in wide characters. An empty headers text sends no extra
    // header.
    if (request && HttpSendRequestW(request, headers, static_cast<DWORD>(headers.GetLength()), nullptr, 0)) {
        DWORD size = sizeof status;
        if (!HttpQueryInfoW(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size, nullptr))
            status = 0;
    }
    if (request)
        InternetCloseHandle(request);
    if (connection)
        InternetCloseHandle(connection);
    InternetCloseHandle(internet);
    return status;
}

int CBrisk2_SearcherDlg::IsLoginRequired(CString address, int useSolutionPath)
{
    // Only a 401 counts as asking for a login; a failed exchange (0) or any other status gives 0.
    return PostLoginProbe(address, useSolutionPath, CString()) == kDenied ? 1 : 0;
}

int CBrisk2_SearcherDlg::CheckLogin(CString address, CString id, CString password, int useSolutionPath)
{
    CString credentials;
    // The "id:password" form of HTTP Basic authentication; it always holds at least the ':'.
    credentials.Format(L"%s:%s", id.GetString(), password.GetString());
    // The bytes of the thread's ANSI code page, of any length.
    const int bytes =
        WideCharToMultiByte(CP_THREAD_ACP, 0, credentials, credentials.GetLength(), nullptr, 0, nullptr, nullptr);
    // The extra zero byte keeps the narrow copy terminated.
    std::vector<char> narrow(static_cast<size_t>(bytes) + 1, '\0');
    WideCharToMultiByte(CP_THREAD_ACP, 0, credentials, credentials.GetLength(), narrow.data(), bytes, nullptr, nullptr);
    // Four characters for each started group of three bytes, plus a terminator. Example: 5 bytes
    // give (5 + 2) / 3 * 4 = 8 characters.
    std::vector<char> encoded(static_cast<size_t>((bytes + 2) / 3 * 4) + 1, '\0');
    Base64Encode(reinterpret_cast<const unsigned char*>(narrow.data()), encoded.data(), bytes);

    const CString headers = L"Authorization: Basic " + CString(encoded.data()) + L"\r\n";
    const DWORD status = PostLoginProbe(address, useSolutionPath, headers);
    // Any answer other than 401 counts as accepted, including statuses such as 404 or 500. Only
    // "no answer" (0) and 401 fail.
    if (status != 0 && status != kDenied)
        return 1;
    // The failure box is shown only while no search is running.
    if (!m_bSearchRunning)
        ShowMessageBox(L"loginwindow.failauthentication",
                       GetMUIString(m_hResInstance, kAuthenticationFailed, m_wLangId), 0);
    return 0;
}
