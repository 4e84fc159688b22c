// The objects behind internet handles (sessions, connections, requests).
#pragma once

#include <curl/curl.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "tessel/handle.h"
#include "win/handle.h"
#include "win/wininet.h"

namespace tessel::platform::internet {

struct Timeouts {
    DWORD connect = 60000;
    DWORD send = 30000;
    DWORD receive = 30000;
    DWORD dataSend = 30000;
    DWORD dataReceive = 30000;
};

struct InternetObject : KernelObject {
    std::mutex lock;  // one call at a time per handle
    Timeouts timeouts;
    // Set when the handle is closed, also while another thread waits in a
    // call on it (or on a handle below it): that call then ends.
    std::atomic<bool> closed{false};
    virtual DWORD HandleType() const = 0;
};

struct Session : InternetObject {
    std::string agent;
    DWORD accessType = INTERNET_OPEN_TYPE_PRECONFIG;
    DWORD flags = 0;
    std::string proxyUserName, proxyPassword;  // kept for queries; the layer uses no proxy
    DWORD HandleType() const override { return INTERNET_HANDLE_TYPE_INTERNET; }
};

struct Connection : InternetObject {
    std::shared_ptr<Session> session;
    std::string host;
    INTERNET_PORT port = 0;
    std::string userName, password;
    std::string proxyUserName, proxyPassword;
    DWORD HandleType() const override { return INTERNET_HANDLE_TYPE_CONNECT_HTTP; }
};

using HeaderList = std::vector<std::pair<std::string, std::string>>;

struct Request : InternetObject {
    ~Request() override;
    DWORD HandleType() const override { return INTERNET_HANDLE_TYPE_HTTP_REQUEST; }

    std::shared_ptr<Connection> connection;
    std::string verb = "GET";
    std::string objectName = "/";
    std::string version = "HTTP/1.1";
    std::string referrer;
    std::vector<std::string> acceptTypes;
    DWORD flags = 0;
    DWORD securityFlags = 0;
    HeaderList requestHeaders;
    std::string url;     // the URL of the last send
    std::string base;    // its scheme, host and port, for libcurl
    std::string target;  // its request target, sent as it is

    // The transfer of the last send.
    CURL* easy = nullptr;
    CURLM* multi = nullptr;
    curl_slist* headerLines = nullptr;
    bool connected = false;  // connection and TLS established, request about to go out
    bool headDone = false;   // the final answer's head has arrived
    bool transferDone = false;
    CURLcode result = CURLE_OK;
    bool progressed = false;
    long verifyError = 0;  // the first certificate error that was not ignored
    bool hostMismatch = false;

    // The answer.
    long status = 0;
    std::string statusVersion, statusText;
    HeaderList responseHeaders;
    std::string body;
    size_t bodyPos = 0;
    bool receivePaused = false;

    // Upload through HttpSendRequestEx / InternetWriteFile.
    bool uploading = false;
    std::string postBody;  // the body of HttpSendRequest
    ULONGLONG uploadTotal = 0, uploadSent = 0;
    const char* pending = nullptr;
    size_t pendingLength = 0;
    bool sendPaused = false;

    void ResetTransfer();
    // This handle, its connection or its session has been closed.
    bool Abandoned() const { return closed || connection->closed || connection->session->closed; }
};

}  // namespace tessel::platform::internet
