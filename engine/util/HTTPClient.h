// Fetches files from a printer's built-in web server over plain HTTP on port
// 80. Each request opens and closes its own handles: a later request needs
// Open again.
#pragma once

#include <vector>

#include "engine/core/IHTTPDevice.h"
#include "win/cstring.h"
#include "win/types.h"
#include "win/wininet.h"

namespace ZIZ::DeviceIO {

class HTTPClient : public IHTTPDevice {
public:
    HTTPClient() = default;
    // Closes what is still open.
    virtual ~HTTPClient();
    HTTPClient(const HTTPClient&) = delete;
    HTTPClient& operator=(const HTTPClient&) = delete;

    int SetServer(CString host) override;
    // True when a connection to the server exists.
    bool Open() override;
    // The body of a GET of the path in `data` (with a zero byte after it);
    // the number of body bytes. Serialised across all clients.
    int Read(CString objectPath, std::vector<BYTE>* data) override;
    int Write(CString objectPath, std::vector<BYTE>* data) override;
    int Close() override;

    void SetTimeouts();
    bool Reconnect(int attempt, int unused);

    // The body decoded from UTF-8 into a new array the caller frees with
    // delete[]; the number of body bytes, 0 on failure.
    int GetResponseText(CString objectPath, wchar_t** text, int attempt);
    // The body into the given file or a temporary one, then into *buffer
    // (reallocated with realloc); its length in *received.
    bool DownloadToTempFile(CString objectPath, BYTE** buffer, int* received, bool useGivenFile, CString filePath,
                            int attempt);
    // The body through a temporary file below the current folder into
    // `data`, followed by a zero byte; the number of body bytes, 0 on failure.
    int FetchToTempFile(CString objectPath, std::vector<BYTE>* data, int attempt);

private:
    enum class Start { Failed, Sent, Repeat };
    // Opens and sends the request and counts the attempt. A 401 answer before
    // the third attempt closes everything and connects again: Repeat, and the
    // caller runs the whole operation once more.
    Start StartRequest(const CString& objectPath, int* attempt);
    bool Connect();
    void CloseAll();
    // Reads the body; each chunk to the sink. False when reading failed.
    template <class Sink>
    bool ReadBody(Sink sink);

    CString m_server;
    HINTERNET m_connection = nullptr;
    HINTERNET m_internet = nullptr;
    HINTERNET m_request = nullptr;
    DWORD m_flags = 0;
};

}  // namespace ZIZ::DeviceIO
