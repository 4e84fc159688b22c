// The printer's web server: HTTP or HTTPS on loopback, scripted answers per
// path, Basic authorization, and the firmware upload page "/FileDownload.cgi"
// that takes a multipart form. File parts go to a sink as they arrive; the
// server keeps the received data only when asked to (keepUploads).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace tessel::sim {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

// What the server answers on one path.
struct WebAnswer {
    int status = 200;
    HttpHeaders headers;  // sent in this order; a name may repeat
    std::string body;

    static WebAnswer Redirect(int status, const std::string& location);
};

// One request as the server saw it.
struct WebRequestRecord {
    std::string method;
    std::string path;   // without the query
    std::string query;  // the arguments as "a=1&b=2" in the order received, empty when none
    HttpHeaders headers;
    uint64_t bodyBytes = 0;
    std::string body;  // kept up to 1 MB
};

// One part of a received multipart form.
struct WebFormPart {
    std::string name;
    std::string fileName;  // empty for a plain field
    std::string contentType;
    std::string data;
};

// A finished (or broken-off) upload to the upload page.
struct WebUpload {
    std::string contentType;  // of the request
    std::string body;         // the raw body as received
    std::vector<WebFormPart> parts;
    bool complete = false;  // false when the connection was dropped on purpose
};

// Takes one file part of an upload as it arrives.
class WebUploadSink {
public:
    virtual ~WebUploadSink() = default;
    virtual void Data(const char* data, size_t size) = 0;
    // complete: the request arrived whole (false when the connection was dropped).
    virtual void End(bool complete) = 0;
};

struct WebServerOptions {
    bool ipv6 = false;           // bind ::1 instead of 127.0.0.1
    bool anyAddress = false;     // bind every address of the family (in a test host)
    uint16_t port = 0;           // 0: an ephemeral port
    std::string certificatePem;  // HTTPS when both are set
    std::string privateKeyPem;
    std::string userName;  // Basic authorization on every path when set
    std::string password;
    std::string uploadPath = "/FileDownload.cgi";
    // Fault: the server closes the connection once this many body bytes of an
    // upload have arrived (0: never).
    uint64_t dropUploadAfter = 0;
    // Keep each upload's body and parts (Uploads()) and the first MB of
    // every request body (Requests()); without it only their sizes and names.
    bool keepUploads = false;
};

class WebServer {
public:
    explicit WebServer(WebServerOptions options);
    ~WebServer();
    WebServer(const WebServer&) = delete;
    WebServer& operator=(const WebServer&) = delete;

    // Starts listening; false with a reason in *error when it cannot.
    bool Start(std::string* error = nullptr);
    void Stop();

    uint16_t Port() const;
    bool Secure() const;
    // "http://127.0.0.1:<port>" (or https, or [::1]).
    std::string BaseUrl() const;

    // The answer for a path (without query); unknown paths get 404.
    void SetAnswer(const std::string& path, WebAnswer answer);
    // The answer of the upload page after a complete upload (default: 200 with a short page).
    void SetUploadAnswer(WebAnswer answer);

    std::vector<WebRequestRecord> Requests() const;
    std::vector<WebUpload> Uploads() const;
    void ClearRecords();

    // Called after each complete upload (on the server's thread).
    void OnUpload(std::function<void(const WebUpload&)> handler);
    // Makes a sink for each file part of an upload (given the part's file
    // name; null: not wanted), on the server's thread.
    void OnUploadFile(std::function<std::unique_ptr<WebUploadSink>(const std::string& fileName)> factory);
    // While this answers false the server takes no request: each connection
    // is closed as soon as its request has come (a printer that is down).
    void SetAvailability(std::function<bool()> available);

    struct Impl;  // the daemon's call-backs reach it

private:
    std::unique_ptr<Impl> impl_;
};

// A self-signed certificate and key (PEM) for `host` (an IP address or a name).
// `daysValid` below 0 makes a certificate that expired that many days ago.
bool MakeSelfSignedCertificate(const std::string& host, std::string* certificatePem, std::string* privateKeyPem,
                               int daysValid = 1, std::string* error = nullptr);

}  // namespace tessel::sim
