// The message table of the internet module ("wininet.dll" of the original
// platform). FormatMessage (win/errortext.h) reads it for FORMAT_MESSAGE_FROM_HMODULE.
#include "kernel/message_tables.h"
#include "win/wininet.h"

namespace {

struct Message {
    DWORD id;
    const wchar_t* text;
};

const Message kInternet[] = {
    {ERROR_INTERNET_OUT_OF_HANDLES, L"No more handles could be generated at this time."},
    {ERROR_INTERNET_TIMEOUT, L"The operation timed out"},
    {ERROR_INTERNET_EXTENDED_ERROR,
     L"An extended error was returned from the server. This is typically a string or buffer containing a verbose error "
     L"message. Call InternetGetLastResponseInfo to retrieve the error text."},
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

}  // namespace

namespace tessel::platform {

const wchar_t* InternetErrorText(DWORD code)
{
    for (const Message& m : kInternet)
        if (m.id == code)
            return m.text;
    return nullptr;
}

}  // namespace tessel::platform
