// The members of HTTPClientT, for the files that instantiate it.
#pragma once

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "engine/util/BodyReadLimit.h"
#include "engine/util/DeviceHTTPClientT.h"
#include "engine/util/SyncLock.h"
#include "win/codepage.h"
#include "win/file.h"
#include "win/path.h"

namespace ZIZ::DeviceIO {

namespace http_client {

// SetServer stores these in m_flags, and every HttpOpenRequestW gets them; until SetServer runs,
// m_flags is 0. The certificate flags only matter on secure connections, and no request here asks
// for one.
constexpr DWORD kRequestFlags = INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_KEEP_CONNECTION |
                                INTERNET_FLAG_IGNORE_CERT_DATE_INVALID | INTERNET_FLAG_IGNORE_CERT_CN_INVALID |
                                INTERNET_FLAG_PRAGMA_NOCACHE;
// Attempts are counted from 0, so this caps a fetch at three requests.
constexpr int kMaxAttempts = 3;

// Nulling the handle lets CloseAll run repeatedly, as in Close followed by the destructor, without
// closing a handle twice.
inline void CloseInternetHandle(HINTERNET& handle)
{
    if (handle) {
        InternetCloseHandle(handle);
        handle = nullptr;
    }
}

// A file of a unique name in the "temp" folder below `base`, opened for
// reading and writing, and deleted with the object.
class TempFile {
public:
    explicit TempFile(const std::wstring& base)
    {
        const std::wstring folder = tessel::platform::JoinPath(base, L"temp");
        SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
        WCHAR name[MAX_PATH] = {};
        // GetTempFileNameW with 0 as its number creates the file under a unique name; CreateFileW
        // then reopens it unshared and empty. When naming fails, the path stays empty and Handle()
        // is INVALID_HANDLE_VALUE, which callers test.
        if (GetTempFileNameW(folder.c_str(), L"zhc", 0, name) == 0)
            return;
        m_path = name;
        m_file =
            CreateFileW(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    }
    ~TempFile()
    {
        // The handle is closed first because the file was opened unshared and cannot be deleted
        // while it is open.
        if (m_file != INVALID_HANDLE_VALUE)
            CloseHandle(m_file);
        if (!m_path.empty())
            DeleteFileW(m_path.c_str());
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    HANDLE Handle() const { return m_file; }

private:
    std::wstring m_path;
    HANDLE m_file = INVALID_HANDLE_VALUE;
};

inline std::wstring SystemTempFolder()
{
    WCHAR folder[MAX_PATH + 1] = {};
    const DWORD length = GetTempPathW(MAX_PATH, folder);
    // Empty when the call fails or the folder needs MAX_PATH or more characters, since
    // GetTempPathW then reports the size it needs instead of a path.
    return length > 0 && length < MAX_PATH ? std::wstring(folder, length) : std::wstring();
}

inline std::wstring CurrentFolder()
{
    WCHAR folder[MAX_PATH + 1] = {};
    const DWORD length = GetCurrentDirectoryW(MAX_PATH, folder);
    return length > 0 && length < MAX_PATH ? std::wstring(folder, length) : std::wstring();
}

inline bool WriteAll(HANDLE file, const BYTE* data, DWORD size)
{
    DWORD written = 0;
    // A short write counts as failure, which ends ReadBody through the sink.
    return WriteFile(file, data, size, &written, nullptr) && written == size;
}

// The whole file from its start; false when it cannot be read.
inline bool ReadWholeFile(HANDLE file, std::string* content)
{
    LARGE_INTEGER size{};
    // After writing, the file pointer sits at the end, so it is rewound. Sizes over INT_MAX are
    // refused so that the length fits one DWORD read and the int counts the fetches return.
    if (!GetFileSizeEx(file, &size) || size.QuadPart < 0 || size.QuadPart > INT_MAX ||
        SetFilePointer(file, 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER)
        return false;
    content->assign(static_cast<size_t>(size.QuadPart), '\0');
    DWORD read = 0;
    // An empty file succeeds without calling ReadFile.
    return content->empty() || (ReadFile(file, content->data(), static_cast<DWORD>(content->size()), &read, nullptr) &&
                                read == content->size());
}

}  // namespace http_client

template <class Timeouts> HTTPClientT<Timeouts>::~HTTPClientT()
{
    CloseAll();
}

template <class Timeouts> int HTTPClientT<Timeouts>::SetServer(CString host)
{
    // Only stores the host and flags; nothing connects until Open. Always returns 1.
    m_server = host;
    m_flags = http_client::kRequestFlags;
    return 1;
}

template <class Timeouts> bool HTTPClientT<Timeouts>::Connect()
{
    // Port 80 with empty user name and password.
    m_connection =
        InternetConnectW(m_internet, m_server, INTERNET_DEFAULT_HTTP_PORT, L"", L"", INTERNET_SERVICE_HTTP, 0, 0);
    return m_connection != nullptr;
}

template <class Timeouts> bool HTTPClientT<Timeouts>::Open()
{
    // Drops any earlier session first, so Open can be called again after a fetch has closed
    // everything.
    CloseAll();
    m_internet = InternetOpenW(L"ZIZ", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
    if (!m_internet)
        return false;
    return Connect();
}

template <class Timeouts> int HTTPClientT<Timeouts>::Close()
{
    CloseAll();
    return 1;
}

template <class Timeouts> void HTTPClientT<Timeouts>::CloseAll()
{
    // Children before parents: the request, then the connection, then the session.
    http_client::CloseInternetHandle(m_request);
    http_client::CloseInternetHandle(m_connection);
    http_client::CloseInternetHandle(m_internet);
}

template <class Timeouts> void HTTPClientT<Timeouts>::ApplyTimeouts(DWORD milliseconds)
{
    // Without an open request nothing changes, m_receiveTimeout included, so ReadBody's limit
    // keeps its previous value.
    if (!m_request)
        return;
    const DWORD options[] = {INTERNET_OPTION_CONTROL_SEND_TIMEOUT,    INTERNET_OPTION_DATA_SEND_TIMEOUT,
                             INTERNET_OPTION_CONTROL_RECEIVE_TIMEOUT, INTERNET_OPTION_DATA_RECEIVE_TIMEOUT,
                             INTERNET_OPTION_CONTROL_RECEIVE_TIMEOUT, INTERNET_OPTION_CONTROL_SEND_TIMEOUT};
    for (DWORD option : options) {
        DWORD timeout = milliseconds;
        InternetSetOptionW(m_request, option, &timeout, sizeof timeout);
    }
    m_receiveTimeout = milliseconds;
}

template <class Timeouts> bool HTTPClientT<Timeouts>::Reconnect(int attempt, int)
{
    CloseAll();
    m_internet = InternetOpenW(L"ZIZ", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
    // A non-positive attempt gives false after the new session is opened; otherwise Connect is
    // tried up to twice. The second parameter is ignored.
    if (!m_internet || attempt <= 0)
        return false;
    return Connect() || Connect();
}

template <class Timeouts>
typename HTTPClientT<Timeouts>::Start HTTPClientT<Timeouts>::StartRequest(const CString& objectPath, int* attempt)
{
    if (!m_connection)
        return Start::Failed;
    LPCWSTR acceptTypes[] = {L"*/*", nullptr};
    // Each start opens a fresh request handle; the Failed, Repeat and Sent paths all pass through
    // CloseAll, which releases the previous one.
    m_request = HttpOpenRequestW(m_connection, L"GET", objectPath, nullptr, nullptr, acceptTypes, m_flags, 0);
    if (!m_request)
        return Start::Failed;
    // For a given Timeouts only one SetTimeouts overload exists, because its requires clause
    // removes the other; if constexpr keeps the call to the missing one from being compiled.
    if constexpr (Timeouts::kCallerGivesTime)
        SetTimeouts(Timeouts::kAskedPerRequestMs);
    else
        SetTimeouts();
    if (!HttpSendRequestW(m_request, nullptr, 0, nullptr, 0))
        return Start::Failed;
    DWORD status = 0;
    DWORD size = sizeof status;
    if (!HttpQueryInfoW(m_request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size, nullptr))
        return Start::Failed;
    // Counted only once a status has arrived. Trace for three 401 answers: attempts 1 and 2 give
    // Repeat, and attempt 3 falls through to Failed.
    ++*attempt;
    if (status == HTTP_STATUS_DENIED && *attempt < http_client::kMaxAttempts)
        return Reconnect(*attempt, 0) ? Start::Repeat : Start::Failed;
    // An error page is no file of the printer's.
    return status >= 200 && status < 300 ? Start::Sent : Start::Failed;
}

template <class Timeouts> template <class Sink> bool HTTPClientT<Timeouts>::ReadBody(Sink sink)
{
    // One limit covers all the queries and reads of this body, using the receive time-out set on
    // the request.
    BodyReadLimit limit(m_request, m_receiveTimeout);
    for (;;) {
        DWORD available = 0;
        if (!limit.Allow() || !InternetQueryDataAvailable(m_request, &available, 0, 0))
            return false;
        // No data available marks the end of a complete body; read == 0 below means the same.
        if (available == 0)
            return true;
        std::string chunk(available, '\0');
        DWORD read = 0;
        if (!limit.Allow() || !InternetReadFile(m_request, chunk.data(), available, &read))
            return false;
        if (read == 0)
            return true;
        if (!sink(reinterpret_cast<const BYTE*>(chunk.data()), read))
            return false;
    }
}

template <class Timeouts> int HTTPClientT<Timeouts>::GetResponseText(CString objectPath, wchar_t** text, int attempt)
{
    // attempt is a by-value copy updated through StartRequest, so each Repeat recursion carries
    // the raised count.
    switch (StartRequest(objectPath, &attempt)) {
    case Start::Failed:
        CloseAll();
        return 0;
    case Start::Repeat:
        return GetResponseText(objectPath, text, attempt);
    case Start::Sent:
        break;
    }
    std::string body;
    const bool whole = ReadBody([&](const BYTE* data, DWORD size) {
        body.append(reinterpret_cast<const char*>(data), size);
        // Refusing once the body passes INT_MAX keeps the int casts below in range.
        return body.size() <= INT_MAX;
    });
    CloseAll();
    if (!whole)
        return 0;
    // The whole body at once: a chunk may end inside a UTF-8 sequence.
    int length = 0;
    // Two passes: the first asks for the length in UTF-16 units, and the second fills the
    // zero-initialised array, which therefore always ends in a terminator. An empty body yields a
    // one-element empty string. Example: a two-byte é decodes to length 1 but returns 2.
    if (!body.empty())
        length = MultiByteToWideChar(CP_UTF8, 0, body.data(), static_cast<int>(body.size()), nullptr, 0);
    wchar_t* decoded = new wchar_t[static_cast<size_t>(length) + 1]();
    if (length > 0)
        MultiByteToWideChar(CP_UTF8, 0, body.data(), static_cast<int>(body.size()), decoded, length);
    *text = decoded;
    return static_cast<int>(body.size());
}

template <class Timeouts>
bool HTTPClientT<Timeouts>::DownloadToTempFile(CString objectPath, BYTE** buffer, int* received, bool useGivenFile,
                                               CString filePath, int attempt)
{
    switch (StartRequest(objectPath, &attempt)) {
    case Start::Failed:
        CloseAll();
        return false;
    case Start::Repeat:
        return DownloadToTempFile(objectPath, buffer, received, useGivenFile, filePath, attempt);
    case Start::Sent:
        break;
    }
    std::unique_ptr<http_client::TempFile> temp;
    HANDLE file = INVALID_HANDLE_VALUE;
    if (useGivenFile) {
        file = CreateFileW(filePath, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
    } else {
        // The temporary file is deleted when temp goes out of scope at return; the caller's own
        // file is kept unless the body broke off.
        temp = std::make_unique<http_client::TempFile>(http_client::SystemTempFolder());
        file = temp->Handle();
    }
    if (file == INVALID_HANDLE_VALUE) {
        CloseAll();
        return false;
    }
    long long total = 0;
    const bool whole = ReadBody([&](const BYTE* data, DWORD size) {
        // Summed in long long so that a total past INT_MAX is caught instead of overflowing.
        total += size;
        return total <= INT_MAX && http_client::WriteAll(file, data, size);
    });
    // The network handles are no longer needed once the body is on disk; the file is then read
    // back from its start.
    CloseAll();
    std::string content;
    const bool read = whole && http_client::ReadWholeFile(file, &content);
    if (useGivenFile) {
        CloseHandle(file);
        if (!read)
            DeleteFileW(filePath);  // what came of a broken body is no file of the printer's
    }
    if (!read)
        return false;
    // realloc of 0 bytes would free the buffer: keep one byte for an empty body.
    BYTE* resized = static_cast<BYTE*>(realloc(*buffer, content.empty() ? 1 : content.size()));
    // On failure *buffer is left unchanged and still belongs to the caller.
    if (!resized)
        return false;
    if (!content.empty())
        memcpy(resized, content.data(), content.size());
    *buffer = resized;
    *received = static_cast<int>(content.size());
    return true;
}

template <class Timeouts>
int HTTPClientT<Timeouts>::FetchToTempFile(CString objectPath, std::vector<BYTE>* data, int attempt)
{
    switch (StartRequest(objectPath, &attempt)) {
    case Start::Failed:
        CloseAll();
        return 0;
    case Start::Repeat:
        return FetchToTempFile(objectPath, data, attempt);
    case Start::Sent:
        break;
    }
    // Below the current folder; the file is deleted when temp leaves scope, on every return.
    http_client::TempFile temp(http_client::CurrentFolder());
    if (temp.Handle() == INVALID_HANDLE_VALUE) {
        CloseAll();
        return 0;
    }
    long long total = 0;
    const bool whole = ReadBody([&](const BYTE* chunk, DWORD size) {
        total += size;
        return total <= INT_MAX && http_client::WriteAll(temp.Handle(), chunk, size);
    });
    CloseAll();
    std::string content;
    if (!whole || !http_client::ReadWholeFile(temp.Handle(), &content))
        return 0;
    // One extra zero byte follows the body; the returned count excludes it.
    data->assign(content.size() + 1, 0);
    memcpy(data->data(), content.data(), content.size());
    return static_cast<int>(content.size());
}

template <class Timeouts> int HTTPClientT<Timeouts>::Read(CString objectPath, std::vector<BYTE>* data)
{
    // The lock from GetHttpLock is held until the fetch, retries included, has returned.
    ScopedSyncLock held(GetHttpLock());
    return FetchToTempFile(objectPath, data, 0);
}

template <class Timeouts> int HTTPClientT<Timeouts>::Write(CString, std::vector<BYTE>*)
{
    // Writes nothing and reports 1 whatever the arguments.
    return 1;
}

}  // namespace ZIZ::DeviceIO
