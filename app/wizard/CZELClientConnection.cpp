// CZELClientHelper's connection checks with their retry prompts, and the
// browser window.
#include <algorithm>

#include "app/discovery/DeviceHTTPClient.h"
#include "app/wizard/CDlgMinVer.h"
#include "app/wizard/CZELClientHelper.h"
#include "app/wizard/WizardResult.h"
#include "hfdll/Common/DM/SDMDeviceInfo.h"
#include "hfdll/Common/SDevice.h"
#include "win/clock.h"
#include "win/com.h"
#include "win/exdisp.h"
#include "win/oleauto.h"
#include "win/sysmetrics.h"
#include "win/wininet.h"

namespace {

constexpr unsigned char kCheckPortFlags = 16;
constexpr DWORD kUsbRetryWaitMs = 10000;
// How long the network check waits for the printer's web server.
constexpr DWORD kNetworkCheckTimeoutMs = 5000;
// Limits for the browser window; a smaller screen gives its own size instead.
constexpr long kBrowserMaxWidth = 1070, kBrowserMaxHeight = 690;

// Asks whether to try again (code 4 or 5): true to retry, false when the
// user gives up or the wizard's result code says to stop.
bool AskRetry(int code)
{
    // The prompt reads the code through the pointer; an answer of 1 or a wizard result code of 2
    // ends the retries.
    CDlgMinVer prompt(&code, nullptr);
    prompt.DoModal();
    return prompt.GetAnswer() != 1 && GetWizardResultCode() != 2;
}

// Whether the web server at the address gives any HTTP answer to "/".
bool AnswersHttp(const CString& address)
{
    // Uses the system's proxy settings; without a session handle nothing can be tried, so the
    // result is false.
    HINTERNET internet = InternetOpenW(L"TesselApp", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
    if (!internet)
        return false;
    DWORD timeout = kNetworkCheckTimeoutMs;
    InternetSetOptionW(internet, INTERNET_OPTION_CONNECT_TIMEOUT, &timeout, sizeof timeout);
    InternetSetOptionW(internet, INTERNET_OPTION_RECEIVE_TIMEOUT, &timeout, sizeof timeout);
    bool answered = false;
    // Port 80, with an empty user name and password.
    if (HINTERNET connection =
            InternetConnectW(internet, address, INTERNET_DEFAULT_HTTP_PORT, L"", L"", INTERNET_SERVICE_HTTP, 0, 0)) {
        if (HINTERNET request =
                HttpOpenRequestW(connection, nullptr, L"/", nullptr, nullptr, nullptr, INTERNET_FLAG_RELOAD, 0)) {
            // HttpSendRequestW succeeds once a response arrives, whatever its status, so even a
            // 404 counts as an answer.
            answered = HttpSendRequestW(request, nullptr, 0, nullptr, 0) != FALSE;
            InternetCloseHandle(request);
        }
        InternetCloseHandle(connection);
    }
    // The handles are closed innermost first, on every path through the nested ifs.
    InternetCloseHandle(internet);
    return answered;
}

}  // namespace

bool CZELClientHelper::CheckUsbConnection(const AppDeviceInfoRecord& record)
{
    // The description is built once; each try opens a new SDevice from it.
    const HalvernFramework::Common::DM::SDMDeviceInfo description(
        record.vendorId, record.productId, record.deviceId.GetString(),
        HalvernFramework::Common::DM::SDMDeviceInfo::SELECT_DEFAULT, HalvernFramework::Inner::THFString<wchar_t>(),
        kCheckPortFlags);
    for (;;) {
        HalvernFramework::Common::SDevice printer;
        if (printer.open(description) == HalvernFramework::Common::SDeviceRes::SUCCESS) {
            // Opening is only the test, so the device is closed at once.
            printer.close();
            return true;
        }
        if (!AskRetry(4))
            return false;
        // Sleeps on the calling thread for 10 seconds before the next open.
        Sleep(kUsbRetryWaitMs);
    }
}

bool CZELClientHelper::CheckNetworkConnection(const AppDeviceInfoRecord& record)
{
    for (;;) {
        // A new client for each try, set to the IPv4 address only.
        ZIZ::DeviceIO::HTTPClient client;
        client.SetServer(record.ipAddress);
        // Opening makes the connection object only; the request shows
        // whether the printer is there.
        if (client.Open() && AnswersHttp(record.ipAddress)) {
            client.Close();
            return true;
        }
        // Unlike the USB check there is no pause here; a retry starts at once.
        if (!AskRetry(5))
            return false;
    }
}

bool CZELClientHelper::OpenBrowserWindow(const CString& url)
{
    // S_FALSE (COM already started on this thread) also passes this check and, like S_OK, is
    // balanced by the CoUninitialize below.
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)))
        return false;
    IWebBrowser2* browser = nullptr;
    // CLSCTX_LOCAL_SERVER makes the browser object in a process of its own.
    HRESULT hr = CoCreateInstance(CLSID_InternetExplorer, nullptr, CLSCTX_LOCAL_SERVER, IID_IWebBrowser2,
                                  reinterpret_cast<void**>(&browser));
    if (FAILED(hr) || !browser) {
        CoUninitialize();
        return false;
    }
    browser->put_Left(0);
    browser->put_Top(0);
    // Example: a 1366 x 768 screen gives 1070 x 690, and a 1024 x 600 screen gives 1024 x 600.
    browser->put_Width(std::min<long>(GetSystemMetrics(SM_CXSCREEN), kBrowserMaxWidth));
    browser->put_Height(std::min<long>(GetSystemMetrics(SM_CYSCREEN), kBrowserMaxHeight));
    browser->put_AddressBar(VARIANT_FALSE);
    browser->put_MenuBar(VARIANT_FALSE);
    browser->put_StatusBar(VARIANT_FALSE);
    browser->put_ToolBar(0);
    browser->put_Visible(VARIANT_TRUE);
    BSTR address = SysAllocString(url);
    VARIANT empty;
    VariantInit(&empty);
    // The empty variants leave the flags, target frame, post data and headers at their defaults.
    browser->Navigate(address, &empty, &empty, &empty, &empty);
    SysFreeString(address);
    // The interface is released and COM stopped straight after Navigate; the method does not wait
    // for the page.
    browser->Release();
    CoUninitialize();
    return true;
}
