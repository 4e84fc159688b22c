// Fetches files from a printer's built-in web server over plain HTTP on port
// 80. Each request opens and closes its own handles: a later request needs
// Open again.
//
// A fetch succeeds only with a 2xx answer whose body came whole: any other
// final answer (also a 401 that the printer still gives after the third
// request) and a body that broke off fail, and no file is kept. The reads of
// one body are bounded as a whole (BodyReadLimit), so a printer that
// trickles its body cannot hold a fetch for ever.
//
// The engine and TesselApp share this one implementation; they differ in
// their time-outs only (Timeouts): the engine sets 4000 ms on every request
// (SetTimeouts()), TesselApp passes a value, and 1000 ms or less gives
// 5000 ms (SetTimeouts(ms)), so 5000 ms on every request.
#pragma once

#include <vector>

#include "engine/util/IHTTPDevice.h"
#include "win/cstring.h"
#include "win/types.h"
#include "win/wininet.h"

namespace ZIZ::DeviceIO {

template <class Timeouts> class HTTPClientT : public IHTTPDevice {
public:
    HTTPClientT() = default;
    // Closes what is still open.
    virtual ~HTTPClientT();
    HTTPClientT(const HTTPClientT&) = delete;
    HTTPClientT& operator=(const HTTPClientT&) = delete;

    int SetServer(CString host) override;
    // True when a connection to the server exists.
    bool Open() override;
    // The body of a GET of the path in `data` (with a zero byte after it);
    // the number of body bytes. Serialised across all clients.
    int Read(CString objectPath, std::vector<BYTE>* data) override;
    int Write(CString objectPath, std::vector<BYTE>* data) override;
    int Close() override;

    // The send and receive time-outs of the request under way (none: nothing).
    void SetTimeouts() requires(!Timeouts::kCallerGivesTime) { ApplyTimeouts(Timeouts::kRequestTimeoutMs); }
    void SetTimeouts(DWORD milliseconds) requires Timeouts::kCallerGivesTime
    {
        ApplyTimeouts(TimeoutFor(milliseconds));
    }
    // What SetTimeouts sets for a value: 1000 ms or less is too short for a
    // printer and becomes the request time-out.
    static DWORD TimeoutFor(DWORD milliseconds) requires Timeouts::kCallerGivesTime
    {
        return milliseconds <= Timeouts::kSmallestTimeoutMs ? Timeouts::kRequestTimeoutMs : milliseconds;
    }
    bool Reconnect(int attempt, int unused);

    // The body decoded from UTF-8 into a new array the caller frees with
    // delete[]; the number of body bytes, 0 on failure (no array then).
    int GetResponseText(CString objectPath, wchar_t** text, int attempt);
    // The body into the given file (kept) or a temporary one, then into
    // *buffer (reallocated with realloc); its length in *received.
    bool DownloadToTempFile(CString objectPath, BYTE** buffer, int* received, bool useGivenFile, CString filePath,
                            int attempt);
    // The body through a temporary file below the current folder into
    // `data`, followed by a zero byte; the number of body bytes, 0 on failure.
    int FetchToTempFile(CString objectPath, std::vector<BYTE>* data, int attempt);

private:
    enum class Start { Failed, Sent, Repeat };
    // Opens and sends the request and counts the attempt. A 401 answer before
    // the third attempt closes everything and connects again: Repeat, and the
    // caller runs the whole operation once more. An answer that is not 2xx
    // fails.
    Start StartRequest(const CString& objectPath, int* attempt);
    bool Connect();
    void CloseAll();
    void ApplyTimeouts(DWORD milliseconds);
    // Reads the body; each chunk to the sink. False when reading failed, took
    // too long or the sink refused a chunk.
    template <class Sink> bool ReadBody(Sink sink);

    CString m_server;
    HINTERNET m_connection = nullptr;
    HINTERNET m_internet = nullptr;
    HINTERNET m_request = nullptr;
    DWORD m_flags = 0;
    DWORD m_receiveTimeout = 0;  // as set on the request under way
};

}  // namespace ZIZ::DeviceIO
