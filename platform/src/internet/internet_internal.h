// What the files of the internet layer share: handle lookup, header text,
// and the transfer driver (internet/transfer.cpp) with its certificate check
// (internet/certificate.cpp).
#pragma once

#include <curl/curl.h>

#include <functional>
#include <memory>
#include <string>

#include "internet/internet_objects.h"
#include "tessel/handle.h"
#include "win/wtext.h"

namespace tessel::platform::internet {

void GlobalInit();

template <class T> std::shared_ptr<T> Lookup(HINTERNET handle)
{
    if (!handle) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    std::shared_ptr<InternetObject> object = LookupHandleAs<InternetObject>(handle);
    if (!object)
        return nullptr;
    std::shared_ptr<T> typed = std::dynamic_pointer_cast<T>(object);
    if (!typed)
        SetLastError(ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
    return typed;
}

HINTERNET Register(std::shared_ptr<InternetObject> object);

inline std::string Narrow(LPCWSTR text)
{
    return WideToUtf8(text);
}
inline std::string Narrow(LPCSTR text)
{
    return text ? std::string(text) : std::string();
}

bool EqualNoCase(const std::string& a, const std::string& b);
// Without blanks and line ends at either end.
std::string Trim(std::string text);
// The index-th header of that name (0 is the first), or null.
const std::string* FindHeader(const HeaderList& headers, const std::string& name, DWORD index);
bool HasHeader(const HeaderList& headers, const char* name);

// Where a request goes: scheme, host and port, and the request target sent as it is.
struct Target {
    std::string base;    // "http://host:port"
    std::string object;  // "/path?query", sent verbatim (a fragment included)
    std::string Url() const { return base + object; }
};

Target MakeTarget(const Request& r);
// Starts a transfer of the request to the target; upload selects the stepwise body.
bool StartTransfer(Request& r, const Target& target, bool upload);
// Runs the transfer until done() holds or it ends. A transfer that shows no
// activity for idleMs (connectMs while the connection is being made), or that
// has not reached done() wholeMs after the request went out whole, fails with
// ERROR_INTERNET_TIMEOUT; one that ends with an error fails with its
// internet error, unless done() already holds. A request whose handle (or a
// handle above it) is closed meanwhile fails with
// ERROR_INTERNET_OPERATION_CANCELLED within one poll of the transfer.
bool Drive(Request& r, const std::function<bool()>& done, DWORD idleMs, DWORD connectMs = 0, DWORD wholeMs = INFINITE);
// The answer's head as a whole comes within kHeadTimeFactor receive
// time-outs: each line restarts the receive time-out, so a server that sends
// one header line after another could otherwise hold the call for ever.
constexpr DWORD kHeadTimeFactor = 10;
bool WaitForHead(Request& r);
// Follows redirects as the documented call does when INTERNET_FLAG_NO_AUTO_REDIRECT is absent.
bool FollowRedirects(Request& r);
// Waits until body bytes are held or the body has ended.
bool WaitForBody(Request& r);
// The internet error of a transfer that ended.
DWORD TransferError(const Request& r);

// The request whose transfer runs on this thread (set by Drive), whose
// security flags the certificate check reads.
Request* DrivenRequest();
// libcurl's TLS set-up: the peer's certificate is checked with those flags.
CURLcode OnSslContext(CURL* easy, void* context, void* user);
// The internet error of a failed certificate check.
DWORD CertificateError(const Request& r);

}  // namespace tessel::platform::internet
