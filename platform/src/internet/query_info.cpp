// HttpQueryInfo: the status, the headers of the answer or of the request,
// as text or as a number.
#include <cstdlib>
#include <cstring>

#include "internet/internet_internal.h"

namespace tessel::platform::internet {

namespace {

// Maps the header part of a query level to the header name that the lookup searches for. Any level
// not listed here returns nullptr, and the caller then fails with
// ERROR_HTTP_INVALID_QUERY_REQUEST. The status, version, method, raw and custom levels are
// answered before this lookup is reached.
const char* StandardHeaderName(DWORD level)
{
    switch (level) {
    case HTTP_QUERY_MIME_VERSION:
        return "MIME-Version";
    case HTTP_QUERY_CONTENT_TYPE:
        return "Content-Type";
    case HTTP_QUERY_CONTENT_TRANSFER_ENCODING:
        return "Content-Transfer-Encoding";
    case HTTP_QUERY_CONTENT_ID:
        return "Content-ID";
    case HTTP_QUERY_CONTENT_DESCRIPTION:
        return "Content-Description";
    case HTTP_QUERY_CONTENT_LENGTH:
        return "Content-Length";
    case HTTP_QUERY_CONTENT_LANGUAGE:
        return "Content-Language";
    case HTTP_QUERY_ALLOW:
        return "Allow";
    case HTTP_QUERY_PUBLIC:
        return "Public";
    case HTTP_QUERY_DATE:
        return "Date";
    case HTTP_QUERY_EXPIRES:
        return "Expires";
    case HTTP_QUERY_LAST_MODIFIED:
        return "Last-Modified";
    case HTTP_QUERY_URI:
        return "URI";
    case HTTP_QUERY_DERIVED_FROM:
        return "Derived-From";
    case HTTP_QUERY_COST:
        return "Cost";
    case HTTP_QUERY_LINK:
        return "Link";
    case HTTP_QUERY_PRAGMA:
        return "Pragma";
    case HTTP_QUERY_CONNECTION:
        return "Connection";
    case HTTP_QUERY_ACCEPT:
        return "Accept";
    case HTTP_QUERY_CONTENT_ENCODING:
        return "Content-Encoding";
    case HTTP_QUERY_LOCATION:
        return "Location";
    case HTTP_QUERY_SERVER:
        return "Server";
    case HTTP_QUERY_WWW_AUTHENTICATE:
        return "WWW-Authenticate";
    case HTTP_QUERY_SET_COOKIE:
        return "Set-Cookie";
    case HTTP_QUERY_TRANSFER_ENCODING:
        return "Transfer-Encoding";
    default:
        return nullptr;
    }
}

// HttpQueryInfo for both widths: the answer as narrow text, then copied out.
template <class Char> bool QueryInfo(HINTERNET handle, DWORD level, LPVOID buffer, LPDWORD length, LPDWORD index)
{
    // The length is needed in both directions: it bounds the read of a custom header name, and it
    // receives the size that was needed or written.
    if (!length) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    std::shared_ptr<Request> r = Lookup<Request>(handle);
    if (!r)
        return false;
    // The lock is held for the whole call, so the status and header fields cannot change while
    // they are read and copied out.
    std::lock_guard<std::mutex> guard(r->lock);
    // A level splits into modifier flags and a header index. For example,
    // HTTP_QUERY_CONTENT_LENGTH | HTTP_QUERY_FLAG_NUMBER gives which = HTTP_QUERY_CONTENT_LENGTH
    // with the number modifier set.
    DWORD modifiers = level & HTTP_QUERY_MODIFIER_FLAGS_MASK;
    DWORD which = level & HTTP_QUERY_HEADER_MASK;
    bool requestSide = modifiers & HTTP_QUERY_FLAG_REQUEST_HEADERS;
    if (modifiers & HTTP_QUERY_FLAG_SYSTEMTIME) {
        SetLastError(ERROR_HTTP_INVALID_QUERY_REQUEST);
        return false;
    }
    // The answer side has nothing to report until the final head is in, that is, until the blank
    // line after a status of 200 or more.
    if (!requestSide && !r->headDone) {
        SetLastError(ERROR_INTERNET_INCORRECT_HANDLE_STATE);
        return false;
    }
    const HeaderList& headers = requestSide ? r->requestHeaders : r->responseHeaders;
    // The index picks which of several same-named headers to return. A null index means the first
    // one.
    DWORD occurrence = index ? *index : 0;
    // Only a lookup of a named header moves *index on. The status, version, method and raw forms
    // leave it as it was.
    bool indexed = false;
    std::string value;
    // The status code is turned into decimal text, so HTTP_QUERY_FLAG_NUMBER parses it back: 404
    // becomes "404", which becomes 404.
    if (which == HTTP_QUERY_STATUS_CODE && !requestSide) {
        value = std::to_string(r->status);
    } else if (which == HTTP_QUERY_STATUS_TEXT && !requestSide) {
        value = r->statusText;
    } else if (which == HTTP_QUERY_VERSION && !requestSide) {
        value = r->statusVersion;
    } else if (which == HTTP_QUERY_REQUEST_METHOD) {
        value = r->verb;
    } else if (which == HTTP_QUERY_RAW_HEADERS || which == HTTP_QUERY_RAW_HEADERS_CRLF) {
        // The NUL-separated form ends in a double NUL, for example "HTTP/1.1 200 OK\0Server:
        // x\0\0". The CRLF form ends with an empty line instead.
        std::string separator = which == HTTP_QUERY_RAW_HEADERS ? std::string(1, '\0') : std::string("\r\n");
        if (requestSide)
            value = r->verb + " " + r->objectName + " " + r->version + separator;
        else
            value = r->statusVersion + " " + std::to_string(r->status) +
                    (r->statusText.empty() ? "" : " " + r->statusText) + separator;
        for (const auto& [n, v] : headers)
            value += n + ": " + v + separator;
        value += separator;
    } else {
        std::string name;
        // For a custom query, the buffer holds the header name on input. The name is read up to a
        // NUL or up to *length bytes, whichever comes first. The wide form is converted to UTF-8
        // so it can be compared with the stored names.
        if (which == HTTP_QUERY_CUSTOM) {
            if (!buffer) {
                SetLastError(ERROR_INVALID_PARAMETER);
                return false;
            }
            const Char* chars = static_cast<const Char*>(buffer);
            size_t count = 0;
            while (count * sizeof(Char) < *length && chars[count])
                ++count;
            if constexpr (sizeof(Char) == 1)
                name.assign(chars, count);
            else
                name = WideToUtf8(std::wstring_view(chars, count));
        } else if (const char* standard = StandardHeaderName(which)) {
            name = standard;
        } else {
            SetLastError(ERROR_HTTP_INVALID_QUERY_REQUEST);
            return false;
        }
        // A header that is missing, or an occurrence past the last one, fails with
        // ERROR_HTTP_HEADER_NOT_FOUND and leaves *index unchanged.
        const std::string* found = FindHeader(headers, name, occurrence);
        if (!found) {
            SetLastError(ERROR_HTTP_HEADER_NOT_FOUND);
            return false;
        }
        value = *found;
        indexed = true;
    }

    if (modifiers & HTTP_QUERY_FLAG_NUMBER) {
        if (!buffer || *length < sizeof(DWORD)) {
            *length = sizeof(DWORD);
            SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return false;
        }
        // strtoul reads leading decimal digits only. Text with no digits gives 0 and still
        // succeeds.
        DWORD number = static_cast<DWORD>(strtoul(value.c_str(), nullptr, 10));
        memcpy(buffer, &number, sizeof number);
        *length = sizeof(DWORD);
    } else {
        std::basic_string<Char> out;
        if constexpr (sizeof(Char) == 1)
            out = value;
        else
            out = Utf8ToWide(value);
        // The size needed includes the terminator. For example, "text/html" needs 10 *
        // sizeof(Char) bytes.
        DWORD needed = static_cast<DWORD>((out.size() + 1) * sizeof(Char));
        // A null or short buffer gets the needed size back with ERROR_INSUFFICIENT_BUFFER, so the
        // caller can allocate that much and call again.
        if (!buffer || *length < needed) {
            *length = needed;
            SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return false;
        }
        memcpy(buffer, out.data(), out.size() * sizeof(Char));
        // On success *length leaves out the terminator: 9 * sizeof(Char) for "text/html".
        static_cast<Char*>(buffer)[out.size()] = 0;
        *length = static_cast<DWORD>(out.size() * sizeof(Char));
    }
    // Moving the index on lets repeated calls with the same index walk through every occurrence of
    // a header.
    if (index && indexed)
        *index = occurrence + 1;
    return true;
}

}  // namespace

}  // namespace tessel::platform::internet

using namespace tessel::platform::internet;

// Narrow form: names and values are handled as UTF-8 bytes.
BOOL HttpQueryInfoA(HINTERNET request, DWORD infoLevel, LPVOID buffer, LPDWORD bufferLength, LPDWORD index)
{
    return QueryInfo<char>(request, infoLevel, buffer, bufferLength, index);
}

// Wide form: a custom name is converted from wide text, and the result is converted back to wide
// text.
BOOL HttpQueryInfoW(HINTERNET request, DWORD infoLevel, LPVOID buffer, LPDWORD bufferLength, LPDWORD index)
{
    return QueryInfo<wchar_t>(request, infoLevel, buffer, bufferLength, index);
}
