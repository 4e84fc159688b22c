/*
 * Sends HTTP requests through WinINet, with each public call opening its own Session of three
 * handles and sending one request. GetText collects the reply in memory and converts it from the
 * ANSI code page. The two POST calls stream the reply into a file through SaveReply. Every reply
 * is read by ReadReply, whose BodyReadLimit bounds the whole reply. Bodies built as CStrings are
 * converted to UTF-8 before sending. PostXml calls SetReplyFileName itself, so m_replyFile always
 * names the file of the last PostXml.
 */
#include "app/program/ServiceClient.h"

#include <algorithm>
#include <string>

#include "engine/util/BodyReadLimit.h"
#include "engine/util/StringUtil.h"
#include "win/codepage.h"
#include "win/file.h"
#include "win/handle.h"
#include "win/path.h"

namespace {

// Must equal the boundary text inside kMultipartHeader, because DiagnosisBody separates the parts
// with it. Changing one without the other leaves the server unable to split the form.
const wchar_t kBoundary[] = L"$$$$$$$$$$AaB03x";
const wchar_t kMultipartHeader[] = L"Content-Type: multipart/form-data;boundary=$$$$$$$$$$AaB03x\r\n";
const wchar_t kXmlHeader[] = L"Content-Type: text/xml; charset=utf-8\r\n";
constexpr DWORD kReplyChunk = 4096;
// Passed unchanged as INTERNET_OPTION_SECURITY_FLAGS on each PostXml request.
constexpr DWORD kSecurityFlags = 0xF180;

// The three handles of one request, closed in reverse order.
struct Session {
    // Runs on every return path of the three callers. A handle still null, for example after a
    // failed open or request, is skipped.
    ~Session()
    {
        for (HINTERNET handle : {request, connection, internet})
            if (handle)
                InternetCloseHandle(handle);
    }

    bool Open(const wchar_t* agent, const CString& host, INTERNET_PORT port)
    {
        internet = InternetOpenW(agent, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
        // The connection is tried only after InternetOpenW succeeded. On failure the handle
        // already opened stays in the member and is closed by the destructor.
        if (internet)
            connection = InternetConnectW(internet, host, port, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0);
        return connection != nullptr;
    }

    HINTERNET internet = nullptr;
    HINTERNET connection = nullptr;
    HINTERNET request = nullptr;
};

// Reads the reply in pieces of at most `chunk` bytes into the sink, within
// the bound on a whole body (BodyReadLimit); false when a read fails or the
// time is up.
template <class Sink> bool ReadReply(HINTERNET request, DWORD chunk, Sink sink)
{
    // The limit is created per call, so it covers the whole of one reply. Allow is asked before
    // every read, including the read that would report the end.
    BodyReadLimit limit(request);
    std::string buffer(chunk, '\0');
    for (;;) {
        DWORD read = 0;
        if (!limit.Allow() || !InternetReadFile(request, buffer.data(), chunk, &read))
            return false;
        // A successful read of zero bytes marks the end of the reply. The sink gets only the bytes
        // actually read, for example 1000 of a 4096-byte chunk.
        if (read == 0)
            return true;
        sink(buffer.data(), read);
    }
}

bool WriteAll(HANDLE file, const char* data, DWORD size)
{
    DWORD written = 0;
    // An empty write succeeds without calling WriteFile. Otherwise a short write counts as a
    // failure.
    return size == 0 || (WriteFile(file, data, size, &written, nullptr) && written == size);
}

// The whole text replaces the file's content.
bool WriteFileText(const CString& path, const std::string& text)
{
    HANDLE file =
        CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    const bool written = WriteAll(file, text.data(), static_cast<DWORD>(text.size()));
    CloseHandle(file);
    return written;
}

// The reply of a sent request replaces the reply file.
bool SaveReply(HINTERNET request, const CString& replyFile)
{
    DeleteFileW(replyFile);
    HANDLE file =
        CreateFileW(replyFile, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    // Once a write fails, written stays false and later chunks are skipped by the short-circuit.
    // The reply is still read to its end, and either failure makes the result false.
    bool written = true;
    const bool read = ReadReply(request, kReplyChunk,
                                [&](const char* data, DWORD size) { written = written && WriteAll(file, data, size); });
    CloseHandle(file);
    return read && written;
}

std::string Utf8(const CString& text)
{
    return WideToMultiByte(std::wstring(text.GetString(), text.GetLength()), CP_UTF8);
}

}  // namespace

bool ServiceClient::GetText(const CString& host, const CString& path, CString* text)
{
    text->Empty();
    Session session;
    if (!session.Open(L"TesselApp", host, INTERNET_DEFAULT_HTTP_PORT))
        return false;
    session.request = HttpOpenRequestW(session.connection, nullptr, path, nullptr, nullptr, nullptr, 0, 0);
    if (!session.request || !HttpSendRequestW(session.request, nullptr, 0, nullptr, 0))
        return false;
    // The reply is read byte by byte, as the service sends it.
    std::string reply;
    // The result of ReadReply is not consulted. A reply cut short by a failed read or by the limit
    // still gives the bytes read so far, and the call returns true.
    ReadReply(session.request, 1, [&](const char* data, DWORD size) { reply.append(data, size); });
    *text = MultiByteToWide(reply, CP_ACP).c_str();
    return true;
}

// Builds two parts, ZEL.XML and then HOSTINFO.XML, each opened by "--" and the boundary. The body
// ends with "--", the boundary and "--". The two texts are inserted as they are.
CString ServiceClient::DiagnosisBody(const CString& zelText, const CString& hostInfoText)
{
    CString body;
    body += CString(L"--") + kBoundary + L"\r\n";
    body += L"Content-disposition: attachment; filename=\"ZEL.XML\"\r\n";
    body += L"Content-Type: text/xml; charset=utf-8\r\n\r\n";
    body += zelText;
    body += CString(L"\r\n--") + kBoundary + L"\r\n";
    body += L"Content-disposition: attachment; filename=\"HOSTINFO.XML\"\r\n";
    body += L"Content-Type: text/xml; charset=utf-8\r\n\r\n";
    body += hostInfoText;
    body += CString(L"\r\n--") + kBoundary + L"--\r\n";
    return body;
}

bool ServiceClient::UploadDiagnosis(const CString& host, const CString& path, INTERNET_PORT port,
                                    const CString& zelText, const CString& hostInfoText, const CString& replyFile,
                                    const CString& dumpFile)
{
    Session session;
    if (!session.Open(L"TesselApp", host, port))
        return false;
    session.request = HttpOpenRequestW(session.connection, L"POST", path, nullptr, nullptr, nullptr, 0, 0);
    if (!session.request ||
        !HttpAddRequestHeadersW(session.request, kMultipartHeader, static_cast<DWORD>(-1), HTTP_ADDREQ_FLAG_ADD))
        return false;
    const CString body = DiagnosisBody(zelText, hostInfoText);
    // The dump holds the URL, written as host followed by path, and the body as sent. It is
    // written before the send and its write result is ignored, so the dump exists even when the
    // request fails.
    const CString dump = L"******************full URL requested = " + host + path + L" ******************\n\n" +
                         L" ******************data packet sent to above URL START below total size "
                         L"*************************\n\n\n" +
                         body + L"\n\n\n ******************data packet sent END here *************************\n";
    WriteFileText(dumpFile, Utf8(dump));
    // The send length is the UTF-8 byte count, not the character count: a body containing one "é"
    // is one byte longer than its CString length.
    std::string bytes = Utf8(body);
    if (!HttpSendRequestW(session.request, kMultipartHeader, static_cast<DWORD>(-1), bytes.data(),
                          static_cast<DWORD>(bytes.size())))
        return false;
    return SaveReply(session.request, replyFile);
}

bool ServiceClient::PostXml(const CString& host, const CString& path, INTERNET_PORT port, const CString& name,
                            const char* xml)
{
    Session session;
    if (!session.Open(L"WebTroubleshootingService", host, port))
        return false;
    session.request =
        HttpOpenRequestW(session.connection, L"POST", path, L"HTTP/1.0", nullptr, nullptr,
                         INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_NO_COOKIES, 0);
    if (!session.request)
        return false;
    DWORD security = kSecurityFlags;
    InternetSetOptionW(session.request, INTERNET_OPTION_SECURITY_FLAGS, &security, sizeof security);
    // Called before the header and the send, so m_replyFile already names this request's file even
    // when a later step returns false.
    SetReplyFileName(name);
    if (!HttpAddRequestHeadersW(session.request, kXmlHeader, static_cast<DWORD>(-1), HTTP_ADDREQ_FLAG_ADD))
        return false;
    // A null xml sends an empty body of length 0. Otherwise strlen counts up to the first zero
    // byte.
    const DWORD length = xml ? static_cast<DWORD>(strlen(xml)) : 0;
    if (!HttpSendRequestW(session.request, kXmlHeader, static_cast<DWORD>(-1), const_cast<char*>(xml), length))
        return false;
    return SaveReply(session.request, m_replyFile);
}

void ServiceClient::SetReplyFileName(const CString& name)
{
    WCHAR temp[MAX_PATH + 1] = {};
    const DWORD length = GetTempPathW(MAX_PATH, temp);
    m_replyFile = (length > 0 && length < MAX_PATH ? CString(temp) : CString()) + name + L"_Diagnosis.XML";
}
