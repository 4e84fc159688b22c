// InternetCrackUrl: splits scheme://user:password@host:port/path?extra#more.
#include <strings.h>

#include <cstring>
#include <string>

#include "win/wininet.h"

namespace {

struct Part {
    size_t begin = 0, length = 0;
    bool present = false;
};

struct Cracked {
    Part scheme, user, password, host, path, extra;
    INTERNET_SCHEME nScheme = INTERNET_SCHEME_UNKNOWN;
    INTERNET_PORT port = 0;
};

INTERNET_SCHEME SchemeOf(const std::u16string& url, const Part& scheme)
{
    static const struct {
        const char* name;
        INTERNET_SCHEME value;
    } known[] = {{"http", INTERNET_SCHEME_HTTP},     {"https", INTERNET_SCHEME_HTTPS},   {"ftp", INTERNET_SCHEME_FTP},
                 {"file", INTERNET_SCHEME_FILE},     {"gopher", INTERNET_SCHEME_GOPHER}, {"news", INTERNET_SCHEME_NEWS},
                 {"mailto", INTERNET_SCHEME_MAILTO}, {"socks", INTERNET_SCHEME_SOCKS},   {"res", INTERNET_SCHEME_RES}};
    for (const auto& k : known) {
        if (strlen(k.name) != scheme.length)
            continue;
        bool same = true;
        for (size_t i = 0; i < scheme.length && same; ++i) {
            char16_t c = url[scheme.begin + i];
            same = c < 0x80 && tolower(static_cast<int>(c)) == k.name[i];
        }
        if (same)
            return k.value;
    }
    return INTERNET_SCHEME_UNKNOWN;
}

INTERNET_PORT DefaultPort(INTERNET_SCHEME scheme)
{
    switch (scheme) {
    case INTERNET_SCHEME_HTTP:
        return 80;
    case INTERNET_SCHEME_HTTPS:
        return 443;
    case INTERNET_SCHEME_FTP:
        return 21;
    case INTERNET_SCHEME_GOPHER:
        return 70;
    case INTERNET_SCHEME_SOCKS:
        return 1080;
    default:
        return 0;
    }
}

// Works on UTF-16 units so that both widths share one parser; offsets are in units.
bool Crack(const std::u16string& url, Cracked& out)
{
    size_t colon = url.find(u':');
    if (colon == std::u16string::npos || colon == 0) {
        SetLastError(ERROR_INTERNET_UNRECOGNIZED_SCHEME);
        return false;
    }
    for (size_t i = 0; i < colon; ++i) {
        char16_t c = url[i];
        bool ok = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
                  (i > 0 && ((c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.'));
        if (!ok) {
            SetLastError(ERROR_INTERNET_UNRECOGNIZED_SCHEME);
            return false;
        }
    }
    out.scheme = {0, colon, true};
    out.nScheme = SchemeOf(url, out.scheme);
    size_t pos = colon + 1;
    size_t pathStart = pos;
    if (url.compare(pos, 2, u"//") == 0) {
        pos += 2;
        size_t authorityEnd = url.find_first_of(u"/?#", pos);
        if (authorityEnd == std::u16string::npos)
            authorityEnd = url.size();
        size_t at = url.rfind(u'@', authorityEnd - 1);
        if (at != std::u16string::npos && at >= pos) {
            size_t userColon = url.find(u':', pos);
            if (userColon != std::u16string::npos && userColon < at) {
                out.user = {pos, userColon - pos, true};
                out.password = {userColon + 1, at - userColon - 1, true};
            } else {
                out.user = {pos, at - pos, true};
            }
            pos = at + 1;
        }
        size_t hostEnd;
        size_t portColon = std::u16string::npos;
        if (pos < authorityEnd && url[pos] == u'[') {
            size_t close = url.find(u']', pos);
            if (close == std::u16string::npos || close > authorityEnd) {
                SetLastError(ERROR_INTERNET_INVALID_URL);
                return false;
            }
            out.host = {pos + 1, close - pos - 1, true};
            hostEnd = close + 1;
            if (hostEnd < authorityEnd && url[hostEnd] == u':')
                portColon = hostEnd;
        } else {
            portColon = url.find(u':', pos);
            if (portColon != std::u16string::npos && portColon >= authorityEnd)
                portColon = std::u16string::npos;
            hostEnd = portColon == std::u16string::npos ? authorityEnd : portColon;
            out.host = {pos, hostEnd - pos, true};
        }
        out.port = DefaultPort(out.nScheme);
        if (portColon != std::u16string::npos && portColon + 1 < authorityEnd) {
            unsigned long port = 0;
            for (size_t i = portColon + 1; i < authorityEnd; ++i) {
                char16_t c = url[i];
                if (c < u'0' || c > u'9' || port > 65535) {
                    SetLastError(ERROR_INTERNET_INVALID_URL);
                    return false;
                }
                port = port * 10 + (c - u'0');
            }
            if (port > 65535) {
                SetLastError(ERROR_INTERNET_INVALID_URL);
                return false;
            }
            out.port = static_cast<INTERNET_PORT>(port);
        }
        pathStart = authorityEnd;
    }
    size_t extraStart = url.find_first_of(u"?#", pathStart);
    if (extraStart == std::u16string::npos)
        extraStart = url.size();
    out.path = {pathStart, extraStart - pathStart, true};
    out.extra = {extraStart, url.size() - extraStart, true};
    return true;
}

std::u16string Decode(const std::u16string& text)
{
    auto hex = [](char16_t c) -> int {
        if (c >= u'0' && c <= u'9')
            return c - u'0';
        if (c >= u'a' && c <= u'f')
            return c - u'a' + 10;
        if (c >= u'A' && c <= u'F')
            return c - u'A' + 10;
        return -1;
    };
    std::u16string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'%' && i + 2 < text.size() && hex(text[i + 1]) >= 0 && hex(text[i + 2]) >= 0) {
            out += static_cast<char16_t>(hex(text[i + 1]) * 16 + hex(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Fills one component: a caller's buffer (length in characters with room for
// the terminator), or, with a null pointer and a nonzero length, a pointer into the URL.
template <class Char>
bool Fill(const Char* url, const std::u16string& units, const Part& part, bool decode, Char*& pointer, DWORD& length)
{
    if (!pointer) {
        if (length) {
            if (decode) {
                SetLastError(ERROR_INVALID_PARAMETER);
                return false;
            }
            pointer = part.present ? const_cast<Char*>(url) + part.begin : nullptr;
            length = part.present ? static_cast<DWORD>(part.length) : 0;
        }
        return true;
    }
    std::u16string value = units.substr(part.begin, part.length);
    if (decode)
        value = Decode(value);
    // Units are bytes on the narrow form and UTF-16 units on the wide one.
    std::basic_string<Char> converted;
    for (char16_t unit : value)
        converted += static_cast<Char>(unit);
    if (length < converted.size() + 1) {
        length = static_cast<DWORD>(converted.size() + 1);
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return false;
    }
    memcpy(pointer, converted.c_str(), (converted.size() + 1) * sizeof(Char));
    length = static_cast<DWORD>(converted.size());
    return true;
}

template <class Char, class Components> BOOL CrackUrl(const Char* url, DWORD urlLength, DWORD flags, Components* c)
{
    if (!url || !c || c->dwStructSize != sizeof(Components)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    size_t length = urlLength;
    if (length == 0)
        while (url[length])
            ++length;
    // The narrow form works on bytes so that offsets into the URL stay byte offsets.
    std::u16string units(url, url + length);
    for (auto& unit : units)
        unit = static_cast<char16_t>(static_cast<std::make_unsigned_t<Char>>(unit));
    Cracked cracked;
    if (!Crack(units, cracked))
        return FALSE;
    bool decode = flags & (ICU_ESCAPE | ICU_DECODE);
    c->nScheme = cracked.nScheme;
    c->nPort = cracked.port;
    return Fill(url, units, cracked.scheme, false, c->lpszScheme, c->dwSchemeLength) &&
           Fill(url, units, cracked.host, false, c->lpszHostName, c->dwHostNameLength) &&
           Fill(url, units, cracked.user, decode, c->lpszUserName, c->dwUserNameLength) &&
           Fill(url, units, cracked.password, decode, c->lpszPassword, c->dwPasswordLength) &&
           Fill(url, units, cracked.path, decode, c->lpszUrlPath, c->dwUrlPathLength) &&
           Fill(url, units, cracked.extra, decode, c->lpszExtraInfo, c->dwExtraInfoLength);
}

}  // namespace

BOOL InternetCrackUrlA(LPCSTR url, DWORD urlLength, DWORD flags, LPURL_COMPONENTSA components)
{
    return CrackUrl(url, urlLength, flags, components);
}

BOOL InternetCrackUrlW(LPCWSTR url, DWORD urlLength, DWORD flags, LPURL_COMPONENTSW components)
{
    return CrackUrl(url, urlLength, flags, components);
}
