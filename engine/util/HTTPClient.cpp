#include "engine/util/HTTPClient.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "engine/util/SyncLock.h"
#include "win/codepage.h"
#include "win/file.h"
#include "win/path.h"

namespace ZIZ::DeviceIO {

namespace {

constexpr DWORD kRequestFlags = INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_KEEP_CONNECTION |
                                INTERNET_FLAG_IGNORE_CERT_DATE_INVALID | INTERNET_FLAG_IGNORE_CERT_CN_INVALID |
                                INTERNET_FLAG_PRAGMA_NOCACHE;
constexpr DWORD kTimeoutMs = 4000;
constexpr int kMaxAttempts = 3;

void CloseInternetHandle(HINTERNET& handle)
{
    if (handle) {
        InternetCloseHandle(handle);
        handle = nullptr;
    }
}

// A temporary file of a unique name in the "temp" folder below `base`,
// opened for reading and writing.
class TempFile {
public:
    explicit TempFile(const std::wstring& base)
    {
        const std::wstring folder = tessel::platform::JoinPath(base, L"temp");
        SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
        WCHAR name[MAX_PATH] = {};
        if (GetTempFileNameW(folder.c_str(), L"zhc", 0, name) == 0)
            return;
        m_path = name;
        m_file = CreateFileW(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                             nullptr);
    }
    ~TempFile()
    {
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

std::wstring SystemTempFolder()
{
    WCHAR folder[MAX_PATH + 1] = {};
    const DWORD length = GetTempPathW(MAX_PATH, folder);
    return length > 0 && length < MAX_PATH ? std::wstring(folder, length) : std::wstring();
}

std::wstring CurrentFolder()
{
    WCHAR folder[MAX_PATH + 1] = {};
    const DWORD length = GetCurrentDirectoryW(MAX_PATH, folder);
    return length > 0 && length < MAX_PATH ? std::wstring(folder, length) : std::wstring();
}

bool WriteAll(HANDLE file, const BYTE* data, DWORD size)
{
    DWORD written = 0;
    return WriteFile(file, data, size, &written, nullptr) && written == size;
}

// The whole file from its start; false when it cannot be read.
bool ReadWholeFile(HANDLE file, std::string* content)
{
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file, &size) || size.QuadPart < 0 || size.QuadPart > INT_MAX ||
        SetFilePointer(file, 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER)
        return false;
    content->assign(static_cast<size_t>(size.QuadPart), '\0');
    DWORD read = 0;
    return content->empty() ||
           (ReadFile(file, content->data(), static_cast<DWORD>(content->size()), &read, nullptr) &&
            read == content->size());
}

}  // namespace

HTTPClient::~HTTPClient()
{
    CloseAll();
}

int HTTPClient::SetServer(CString host)
{
    m_server = host;
    m_flags = kRequestFlags;
    return 1;
}

bool HTTPClient::Connect()
{
    m_connection = InternetConnectW(m_internet, m_server, INTERNET_DEFAULT_HTTP_PORT, L"", L"",
                                    INTERNET_SERVICE_HTTP, 0, 0);
    return m_connection != nullptr;
}

bool HTTPClient::Open()
{
    CloseAll();
    m_internet = InternetOpenW(L"ZIZ", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
    if (!m_internet)
        return false;
    return Connect();
}

int HTTPClient::Close()
{
    CloseAll();
    return 1;
}

void HTTPClient::CloseAll()
{
    CloseInternetHandle(m_request);
    CloseInternetHandle(m_connection);
    CloseInternetHandle(m_internet);
}

void HTTPClient::SetTimeouts()
{
    if (!m_request)
        return;
    const DWORD options[] = {INTERNET_OPTION_CONTROL_SEND_TIMEOUT,    INTERNET_OPTION_DATA_SEND_TIMEOUT,
                             INTERNET_OPTION_CONTROL_RECEIVE_TIMEOUT, INTERNET_OPTION_DATA_RECEIVE_TIMEOUT,
                             INTERNET_OPTION_CONTROL_RECEIVE_TIMEOUT, INTERNET_OPTION_CONTROL_SEND_TIMEOUT};
    for (DWORD option : options) {
        DWORD timeout = kTimeoutMs;
        InternetSetOptionW(m_request, option, &timeout, sizeof timeout);
    }
}

bool HTTPClient::Reconnect(int attempt, int)
{
    CloseAll();
    m_internet = InternetOpenW(L"ZIZ", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
    if (!m_internet || attempt <= 0)
        return false;
    return Connect() || Connect();
}

HTTPClient::Start HTTPClient::StartRequest(const CString& objectPath, int* attempt)
{
    if (!m_connection)
        return Start::Failed;
    LPCWSTR acceptTypes[] = {L"*/*", nullptr};
    m_request = HttpOpenRequestW(m_connection, L"GET", objectPath, nullptr, nullptr, acceptTypes, m_flags, 0);
    if (!m_request)
        return Start::Failed;
    SetTimeouts();
    if (!HttpSendRequestW(m_request, nullptr, 0, nullptr, 0))
        return Start::Failed;
    DWORD status = 0;
    DWORD size = sizeof status;
    HttpQueryInfoW(m_request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size, nullptr);
    ++*attempt;
    if (status == HTTP_STATUS_DENIED && *attempt < kMaxAttempts)
        return Reconnect(*attempt, 0) ? Start::Repeat : Start::Failed;
    return Start::Sent;
}

template <class Sink>
bool HTTPClient::ReadBody(Sink sink)
{
    for (;;) {
        DWORD available = 0;
        if (!InternetQueryDataAvailable(m_request, &available, 0, 0))
            return false;
        if (available == 0)
            return true;
        std::string chunk(available, '\0');
        DWORD read = 0;
        if (!InternetReadFile(m_request, chunk.data(), available, &read))
            return false;
        if (read == 0)
            return true;
        if (!sink(reinterpret_cast<const BYTE*>(chunk.data()), read))
            return false;
    }
}

int HTTPClient::GetResponseText(CString objectPath, wchar_t** text, int attempt)
{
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
    ReadBody([&](const BYTE* data, DWORD size) {
        body.append(reinterpret_cast<const char*>(data), size);
        return body.size() <= INT_MAX;
    });
    CloseAll();
    // The whole body at once: a chunk may end inside a UTF-8 sequence.
    int length = 0;
    if (!body.empty() && body.size() <= INT_MAX)
        length = MultiByteToWideChar(CP_UTF8, 0, body.data(), static_cast<int>(body.size()), nullptr, 0);
    wchar_t* decoded = new wchar_t[static_cast<size_t>(length) + 1]();
    if (length > 0)
        MultiByteToWideChar(CP_UTF8, 0, body.data(), static_cast<int>(body.size()), decoded, length);
    *text = decoded;
    return static_cast<int>(body.size() <= INT_MAX ? body.size() : INT_MAX);
}

bool HTTPClient::DownloadToTempFile(CString objectPath, BYTE** buffer, int* received, bool useGivenFile,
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
    std::unique_ptr<TempFile> temp;
    HANDLE file = INVALID_HANDLE_VALUE;
    if (useGivenFile) {
        file = CreateFileW(filePath, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
    } else {
        temp = std::make_unique<TempFile>(SystemTempFolder());
        file = temp->Handle();
    }
    if (file == INVALID_HANDLE_VALUE) {
        CloseAll();
        return false;
    }
    long long total = 0;
    ReadBody([&](const BYTE* data, DWORD size) {
        total += size;
        return total <= INT_MAX && WriteAll(file, data, size);
    });
    CloseAll();
    std::string content;
    const bool read = ReadWholeFile(file, &content);
    if (useGivenFile)
        CloseHandle(file);
    if (!read)
        return false;
    // realloc of 0 bytes would free the buffer: keep one byte for an empty body.
    BYTE* resized = static_cast<BYTE*>(realloc(*buffer, content.empty() ? 1 : content.size()));
    if (!resized)
        return false;
    if (!content.empty())
        memcpy(resized, content.data(), content.size());
    *buffer = resized;
    *received = static_cast<int>(content.size());
    return true;
}

int HTTPClient::FetchToTempFile(CString objectPath, std::vector<BYTE>* data, int attempt)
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
    TempFile temp(CurrentFolder());
    if (temp.Handle() == INVALID_HANDLE_VALUE) {
        CloseAll();
        return 0;
    }
    long long total = 0;
    ReadBody([&](const BYTE* chunk, DWORD size) {
        total += size;
        return total <= INT_MAX && WriteAll(temp.Handle(), chunk, size);
    });
    CloseAll();
    std::string content;
    if (!ReadWholeFile(temp.Handle(), &content))
        return 0;
    data->assign(content.size() + 1, 0);
    memcpy(data->data(), content.data(), content.size());
    return static_cast<int>(content.size());
}

int HTTPClient::Read(CString objectPath, std::vector<BYTE>* data)
{
    ScopedSyncLock held(GetHttpLock());
    return FetchToTempFile(objectPath, data, 0);
}

int HTTPClient::Write(CString, std::vector<BYTE>*)
{
    return 1;
}

}  // namespace ZIZ::DeviceIO
