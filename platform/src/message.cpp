// FormatMessage over the layer's own message tables.
#include "win/message.h"

#include <cstring>
#include <string>

#include "win/error.h"
#include "win/wininet.h"
#include "win/wtext.h"

namespace {

// Pairs an error code with its English text; the tables are searched linearly and the first match
// wins.
struct Message {
    DWORD id;
    const wchar_t* text;
};

// System error texts, used when FORMAT_MESSAGE_FROM_SYSTEM is set; a code missing here makes the
// format fail with ERROR_MR_MID_NOT_FOUND.
const Message kSystem[] = {
    {ERROR_SUCCESS, L"The operation completed successfully."},
    {ERROR_INVALID_FUNCTION, L"Incorrect function."},
    {ERROR_FILE_NOT_FOUND, L"The system cannot find the file specified."},
    {ERROR_PATH_NOT_FOUND, L"The system cannot find the path specified."},
    {ERROR_TOO_MANY_OPEN_FILES, L"The system cannot open the file."},
    {ERROR_ACCESS_DENIED, L"Access is denied."},
    {ERROR_INVALID_HANDLE, L"The handle is invalid."},
    {ERROR_NOT_ENOUGH_MEMORY, L"Not enough memory resources are available to process this command."},
    {ERROR_INVALID_DATA, L"The data is invalid."},
    {ERROR_OUTOFMEMORY, L"Not enough memory resources are available to complete this operation."},
    {ERROR_NO_MORE_FILES, L"There are no more files."},
    {ERROR_NOT_READY, L"The device is not ready."},
    {ERROR_WRITE_FAULT, L"The system cannot write to the specified device."},
    {ERROR_READ_FAULT, L"The system cannot read from the specified device."},
    {ERROR_GEN_FAILURE, L"A device attached to the system is not functioning."},
    {ERROR_SHARING_VIOLATION, L"The process cannot access the file because it is being used by another process."},
    {ERROR_HANDLE_EOF, L"Reached the end of the file."},
    {ERROR_NOT_SUPPORTED, L"The request is not supported."},
    {ERROR_FILE_EXISTS, L"The file exists."},
    {ERROR_INVALID_PARAMETER, L"The parameter is incorrect."},
    {ERROR_BROKEN_PIPE, L"The pipe has been ended."},
    {ERROR_DISK_FULL, L"There is not enough space on the disk."},
    {ERROR_CALL_NOT_IMPLEMENTED, L"This function is not supported on this system."},
    {ERROR_SEM_TIMEOUT, L"The semaphore timeout period has expired."},
    {ERROR_INSUFFICIENT_BUFFER, L"The data area passed to a system call is too small."},
    {ERROR_INVALID_NAME, L"The filename, directory name, or volume label syntax is incorrect."},
    {ERROR_MOD_NOT_FOUND, L"The specified module could not be found."},
    {ERROR_PROC_NOT_FOUND, L"The specified procedure could not be found."},
    {ERROR_ALREADY_EXISTS, L"Cannot create a file when that file already exists."},
    {ERROR_MORE_DATA, L"More data is available."},
    {WAIT_TIMEOUT, L"The wait operation timed out."},
    {ERROR_NO_MORE_ITEMS, L"No more data is available."},
    {ERROR_MR_MID_NOT_FOUND, L"The system cannot find message text for message number 0x%1 in the message file for %2."},
    {ERROR_ARITHMETIC_OVERFLOW, L"Arithmetic result exceeded 32 bits."},
    {ERROR_OPERATION_ABORTED, L"The I/O operation has been aborted because of either a thread exit or an application request."},
    {ERROR_IO_INCOMPLETE, L"Overlapped I/O event is not in a signaled state."},
    {ERROR_IO_PENDING, L"Overlapped I/O operation is in progress."},
    {ERROR_NOACCESS, L"Invalid access to memory location."},
    {ERROR_NO_UNICODE_TRANSLATION, L"No mapping for the Unicode character exists in the target multi-byte code page."},
    {ERROR_IO_DEVICE, L"The request could not be performed because of an I/O device error."},
    {ERROR_DEVICE_NOT_CONNECTED, L"The device is not connected."},
    {ERROR_NOT_FOUND, L"Element not found."},
    {ERROR_CANCELLED, L"The operation was canceled by the user."},
    {ERROR_CONNECTION_REFUSED, L"The remote computer refused the network connection."},
    {ERROR_CONNECTION_ABORTED, L"The network connection was aborted by the local system."},
    {ERROR_TIMEOUT, L"This operation returned because the timeout period expired."},
};

// Internet error texts, reached through InternetErrorText and through FORMAT_MESSAGE_FROM_HMODULE;
// the module handle passed to FormatMessage is never looked at.
const Message kInternet[] = {
    {ERROR_INTERNET_OUT_OF_HANDLES, L"No more handles could be generated at this time."},
    {ERROR_INTERNET_TIMEOUT, L"The operation timed out"},
    {ERROR_INTERNET_EXTENDED_ERROR, L"An extended error was returned from the server. This is typically a string or buffer containing a verbose error message. Call InternetGetLastResponseInfo to retrieve the error text."},
    {ERROR_INTERNET_INTERNAL_ERROR, L"An internal error occurred."},
    {ERROR_INTERNET_INVALID_URL, L"The URL is invalid."},
    {ERROR_INTERNET_UNRECOGNIZED_SCHEME, L"The URL does not use a recognized protocol"},
    {ERROR_INTERNET_NAME_NOT_RESOLVED, L"The server name or address could not be resolved"},
    {ERROR_INTERNET_PROTOCOL_NOT_FOUND, L"A protocol with the required capabilities was not found"},
    {ERROR_INTERNET_INVALID_OPTION, L"The option is invalid"},
    {ERROR_INTERNET_BAD_OPTION_LENGTH, L"The length is incorrect for the option type"},
    {ERROR_INTERNET_OPTION_NOT_SETTABLE, L"The option value cannot be set"},
    {ERROR_INTERNET_SHUTDOWN, L"The internet support has been shut down"},
    {ERROR_INTERNET_INCORRECT_USER_NAME, L"The user name was not allowed"},
    {ERROR_INTERNET_INCORRECT_PASSWORD, L"The password was not allowed"},
    {ERROR_INTERNET_LOGIN_FAILURE, L"The login request was denied"},
    {ERROR_INTERNET_INVALID_OPERATION, L"The requested operation is invalid"},
    {ERROR_INTERNET_OPERATION_CANCELLED, L"The operation has been canceled"},
    {ERROR_INTERNET_INCORRECT_HANDLE_TYPE, L"The supplied handle is the wrong type for the requested operation"},
    {ERROR_INTERNET_INCORRECT_HANDLE_STATE, L"The handle is in the wrong state for the requested operation"},
    {ERROR_INTERNET_NOT_PROXY_REQUEST, L"The request cannot be made on a Proxy session"},
    {ERROR_INTERNET_ITEM_NOT_FOUND, L"The item was not found"},
    {ERROR_INTERNET_CANNOT_CONNECT, L"A connection with the server could not be established"},
    {ERROR_INTERNET_CONNECTION_ABORTED, L"The connection with the server was terminated abnormally"},
    {ERROR_INTERNET_CONNECTION_RESET, L"The connection with the server was reset"},
    {ERROR_INTERNET_FORCE_RETRY, L"The action must be retried"},
    {ERROR_INTERNET_INVALID_PROXY_REQUEST, L"The proxy request is invalid"},
    {ERROR_INTERNET_SEC_CERT_DATE_INVALID, L"The date in the certificate is invalid or has expired"},
    {ERROR_INTERNET_SEC_CERT_CN_INVALID, L"The host name in the certificate is invalid or does not match"},
    {ERROR_INTERNET_HTTP_TO_HTTPS_ON_REDIR, L"A redirect request will change a non-secure to a secure connection"},
    {ERROR_INTERNET_HTTPS_TO_HTTP_ON_REDIR, L"A redirect request will change a secure to a non-secure connection"},
    {ERROR_INTERNET_INVALID_CA, L"The certificate authority is invalid or incorrect"},
    {ERROR_INTERNET_SEC_CERT_ERRORS, L"The certificate contains errors"},
    {ERROR_INTERNET_SEC_CERT_NO_REV, L"The certificate has no revocation information"},
    {ERROR_INTERNET_SEC_CERT_REV_FAILED, L"The revocation check of the certificate failed"},
    {ERROR_HTTP_HEADER_NOT_FOUND, L"The requested header was not found"},
    {ERROR_HTTP_DOWNLEVEL_SERVER, L"The server does not support the requested protocol level"},
    {ERROR_HTTP_INVALID_SERVER_RESPONSE, L"The server returned an invalid or unrecognized response"},
    {ERROR_HTTP_INVALID_HEADER, L"The supplied HTTP header is invalid"},
    {ERROR_HTTP_INVALID_QUERY_REQUEST, L"The request for a HTTP header is invalid"},
    {ERROR_HTTP_HEADER_ALREADY_EXISTS, L"The HTTP header already exists"},
    {ERROR_HTTP_REDIRECT_FAILED, L"The HTTP redirect request failed"},
    {ERROR_INTERNET_SECURITY_CHANNEL_ERROR, L"An error occurred in the secure channel support"},
    {ERROR_HTTP_NOT_REDIRECTED, L"The HTTP request was not redirected"},
};

// Returns null when the code is absent, which callers treat as no text.
template <size_t N>
const wchar_t* Find(const Message (&table)[N], DWORD id)
{
    for (const Message& m : table)
        if (m.id == id)
            return m.text;
    return nullptr;
}

// The internet table is tried first when FROM_HMODULE is set, then the system table when
// FROM_SYSTEM is set. With both flags and ERROR_ACCESS_DENIED, the internet lookup returns null
// and the system text is used; with neither flag nothing is found.
const wchar_t* Lookup(DWORD flags, DWORD id)
{
    const wchar_t* text = nullptr;
    if (flags & FORMAT_MESSAGE_FROM_HMODULE)
        text = tessel::platform::InternetErrorText(id);
    if (!text && (flags & FORMAT_MESSAGE_FROM_SYSTEM))
        text = Find(kSystem, id);
    return text;
}

template <class Char>
DWORD Format(DWORD flags, DWORD id, Char* buffer, DWORD size)
{
    // Only caller-supplied buffers are supported; ALLOCATE_BUFFER and a null buffer both fail with
    // ERROR_INVALID_PARAMETER and return 0.
    if ((flags & FORMAT_MESSAGE_ALLOCATE_BUFFER) || !buffer) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const wchar_t* text = Lookup(flags, id);
    if (!text) {
        SetLastError(ERROR_MR_MID_NOT_FOUND);
        return 0;
    }
    std::basic_string<Char> out;
    // The narrow version converts to UTF-8, so size and the returned count are in bytes there and
    // in wide characters for the wide version.
    if constexpr (sizeof(Char) == 1)
        out = tessel::platform::WideToUtf8(text);
    else
        out = text;
    // Every message gets a CRLF ending. Inserts such as %1 are copied as they stand, because the
    // argument list is never read.
    out += static_cast<Char>('\r');
    out += static_cast<Char>('\n');
    // size must hold the text, the CRLF and the terminator: ERROR_INVALID_DATA's 20 characters
    // become 22, so size 23 succeeds and returns 22, while size 22 fails with
    // ERROR_INSUFFICIENT_BUFFER and leaves the buffer untouched.
    if (out.size() + 1 > size) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    memcpy(buffer, out.c_str(), (out.size() + 1) * sizeof(Char));
    // The returned count excludes the terminator.
    return static_cast<DWORD>(out.size());
}

}  // namespace

namespace tessel::platform {

// Null for codes outside the internet table.
const wchar_t* InternetErrorText(DWORD code)
{
    return Find(kInternet, code);
}

}  // namespace tessel::platform

// The source, language and argument parameters are ignored; the text comes only from the flags and
// the message id.
DWORD FormatMessageA(DWORD flags, LPCVOID, DWORD messageId, DWORD, LPSTR buffer, DWORD size, va_list*)
{
    return Format(flags, messageId, buffer, size);
}

// Same as FormatMessageA, but it writes the wide text without conversion.
DWORD FormatMessageW(DWORD flags, LPCVOID, DWORD messageId, DWORD, LPWSTR buffer, DWORD size, va_list*)
{
    return Format(flags, messageId, buffer, size);
}
