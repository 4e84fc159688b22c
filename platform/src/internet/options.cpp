// Internet options: the time-outs, texts and security flags a handle keeps.
#include <cstring>

#include "internet/internet_internal.h"

namespace tessel::platform::internet {

namespace {

// The text options a handle keeps (user names, passwords, the agent), or null.
std::string* TextOption(InternetObject& object, DWORD option)
{
    if (auto* c = dynamic_cast<Connection*>(&object)) {
        switch (option) {
        case INTERNET_OPTION_USERNAME:
            return &c->userName;
        case INTERNET_OPTION_PASSWORD:
            return &c->password;
        case INTERNET_OPTION_PROXY_USERNAME:
            return &c->proxyUserName;
        case INTERNET_OPTION_PROXY_PASSWORD:
            return &c->proxyPassword;
        default:
            return nullptr;
        }
    }
    if (auto* s = dynamic_cast<Session*>(&object)) {
        switch (option) {
        case INTERNET_OPTION_USER_AGENT:
            return &s->agent;
        case INTERNET_OPTION_PROXY_USERNAME:
            return &s->proxyUserName;
        case INTERNET_OPTION_PROXY_PASSWORD:
            return &s->proxyPassword;
        default:
            return nullptr;
        }
    }
    return nullptr;
}

std::string QueryOptionText(InternetObject& object, DWORD option, bool* known)
{
    *known = true;
    if (std::string* text = TextOption(object, option))
        return *text;
    if (auto* r = dynamic_cast<const Request*>(&object)) {
        if (option == INTERNET_OPTION_URL)
            return r->url.empty() ? MakeTarget(*r).Url() : r->url;
    }
    *known = false;
    return std::string();
}

DWORD* TimeoutField(InternetObject& object, DWORD option)
{
    switch (option) {
    case INTERNET_OPTION_CONNECT_TIMEOUT:
        return &object.timeouts.connect;
    case INTERNET_OPTION_SEND_TIMEOUT:
        return &object.timeouts.send;
    case INTERNET_OPTION_RECEIVE_TIMEOUT:
        return &object.timeouts.receive;
    case INTERNET_OPTION_DATA_SEND_TIMEOUT:
        return &object.timeouts.dataSend;
    case INTERNET_OPTION_DATA_RECEIVE_TIMEOUT:
        return &object.timeouts.dataReceive;
    default:
        return nullptr;
    }
}

template <class Char> bool SetOption(HINTERNET handle, DWORD option, LPVOID buffer, DWORD length)
{
    std::shared_ptr<InternetObject> object = Lookup<InternetObject>(handle);
    if (!object)
        return false;
    std::lock_guard<std::mutex> guard(object->lock);
    if (DWORD* field = TimeoutField(*object, option)) {
        if (!buffer || length < sizeof(DWORD)) {
            SetLastError(ERROR_INTERNET_BAD_OPTION_LENGTH);
            return false;
        }
        memcpy(field, buffer, sizeof(DWORD));
        return true;
    }
    if (option == INTERNET_OPTION_SECURITY_FLAGS) {
        auto* r = dynamic_cast<Request*>(object.get());
        if (!r) {
            SetLastError(ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
            return false;
        }
        if (!buffer || length < sizeof(DWORD)) {
            SetLastError(ERROR_INTERNET_BAD_OPTION_LENGTH);
            return false;
        }
        DWORD flags;
        memcpy(&flags, buffer, sizeof flags);
        r->securityFlags = flags & ~SECURITY_FLAG_SECURE;
        return true;
    }
    std::string* text = TextOption(*object, option);
    if (!text) {
        SetLastError(ERROR_INTERNET_INVALID_OPTION);
        return false;
    }
    const Char* chars = static_cast<const Char*>(buffer);
    size_t count = 0;
    while (chars && count < length && chars[count])
        ++count;
    if constexpr (sizeof(Char) == 1)
        text->assign(chars ? chars : "", count);
    else
        *text = WideToUtf8(std::wstring_view(chars ? chars : L"", count));
    return true;
}

template <class Char> bool QueryOption(HINTERNET handle, DWORD option, LPVOID buffer, LPDWORD length)
{
    if (!length) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    std::shared_ptr<InternetObject> object = Lookup<InternetObject>(handle);
    if (!object)
        return false;
    std::lock_guard<std::mutex> guard(object->lock);
    DWORD number = 0;
    bool numeric = true;
    if (DWORD* field = TimeoutField(*object, option)) {
        number = *field;
    } else if (option == INTERNET_OPTION_HANDLE_TYPE) {
        number = object->HandleType();
    } else if (option == INTERNET_OPTION_SECURITY_FLAGS) {
        auto* r = dynamic_cast<Request*>(object.get());
        if (!r) {
            SetLastError(ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
            return false;
        }
        number = r->securityFlags | ((r->flags & INTERNET_FLAG_SECURE) ? SECURITY_FLAG_SECURE : 0);
    } else {
        numeric = false;
    }
    if (numeric) {
        if (!buffer || *length < sizeof(DWORD)) {
            *length = sizeof(DWORD);
            SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return false;
        }
        memcpy(buffer, &number, sizeof number);
        *length = sizeof(DWORD);
        return true;
    }
    bool known = false;
    std::string text = QueryOptionText(*object, option, &known);
    if (!known) {
        SetLastError(ERROR_INTERNET_INVALID_OPTION);
        return false;
    }
    std::basic_string<Char> out;
    if constexpr (sizeof(Char) == 1)
        out = text;
    else
        out = Utf8ToWide(text);
    // Text options: the length is in characters, the terminator counted when asking.
    if (!buffer || *length < out.size() + 1) {
        *length = static_cast<DWORD>(out.size() + 1);
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return false;
    }
    memcpy(buffer, out.c_str(), (out.size() + 1) * sizeof(Char));
    *length = static_cast<DWORD>(out.size());
    return true;
}

}  // namespace

}  // namespace tessel::platform::internet

using namespace tessel::platform::internet;

BOOL InternetSetOptionA(HINTERNET handle, DWORD option, LPVOID buffer, DWORD bufferLength)
{
    return SetOption<char>(handle, option, buffer, bufferLength);
}

BOOL InternetSetOptionW(HINTERNET handle, DWORD option, LPVOID buffer, DWORD bufferLength)
{
    return SetOption<wchar_t>(handle, option, buffer, bufferLength);
}

BOOL InternetQueryOptionA(HINTERNET handle, DWORD option, LPVOID buffer, LPDWORD bufferLength)
{
    return QueryOption<char>(handle, option, buffer, bufferLength);
}

BOOL InternetQueryOptionW(HINTERNET handle, DWORD option, LPVOID buffer, LPDWORD bufferLength)
{
    return QueryOption<wchar_t>(handle, option, buffer, bufferLength);
}
