// FindMimeFromData: the type of data from its leading bytes, as the URL
// moniker library sniffs it, with the URL's extension as the fallback.
#include "win/urlmon.h"

#include <cstring>
#include <cwchar>
#include <string>

#include "win/objbase.h"

namespace {

// Compares the first length bytes exactly. Data shorter than length never matches.
bool StartsWith(const unsigned char* data, DWORD size, const char* magic, size_t length)
{
    return size >= length && memcmp(data, magic, length) == 0;
}

// text must be lowercase, because only the data bytes are lowered.
bool StartsWithNoCase(const unsigned char* data, DWORD size, const char* text)
{
    size_t length = strlen(text);
    if (size < length)
        return false;
    for (size_t i = 0; i < length; ++i)
        if (tolower(data[i]) != text[i])
            return false;
    return true;
}

// Tests signatures in a fixed order, and the first match wins. Markup is tested next, after
// skipping leading whitespace. The last resort is a choice between plain text and binary.
const wchar_t* SniffBytes(const unsigned char* data, DWORD size)
{
    // Only the first 256 bytes are examined.
    if (size > 256)
        size = 256;
    if (StartsWith(data, size, "GIF87a", 6) || StartsWith(data, size, "GIF89a", 6))
        return L"image/gif";
    if (StartsWith(data, size, "\xFF\xD8\xFF", 3))
        return L"image/pjpeg";
    if (StartsWith(data, size, "\x89PNG\r\n\x1A\n", 8))
        return L"image/x-png";
    // Two bytes "BM" alone do not count: at least 14 bytes are needed.
    if (StartsWith(data, size, "BM", 2) && size >= 14)
        return L"image/bmp";
    if (StartsWith(data, size, "II*\0", 4) || StartsWith(data, size, "MM\0*", 4))
        return L"image/tiff";
    if (StartsWith(data, size, "%PDF", 4))
        return L"application/pdf";
    if (StartsWith(data, size, "%!", 2))
        return L"application/postscript";
    if (StartsWith(data, size, "PK\x03\x04", 4))
        return L"application/x-zip-compressed";
    if (StartsWith(data, size, "\x1F\x8B", 2))
        return L"application/x-gzip-compressed";
    if (StartsWith(data, size, "MZ", 2))
        return L"application/x-msdownload";
    // The RIFF form type at offset 8 tells WAVE apart from AVI.
    if (StartsWith(data, size, "RIFF", 4) && size >= 12 && memcmp(data + 8, "WAVE", 4) == 0)
        return L"audio/wav";
    if (StartsWith(data, size, "RIFF", 4) && size >= 12 && memcmp(data + 8, "AVI ", 4) == 0)
        return L"video/avi";
    if (StartsWith(data, size, "{\\rtf", 5))
        return L"text/richtext";
    DWORD skip = 0;
    while (skip < size && (data[skip] == ' ' || data[skip] == '\t' || data[skip] == '\r' || data[skip] == '\n'))
        ++skip;
    // For example, "  <HTML>" skips 2 bytes, and its lowered form matches "<html", giving
    // text/html.
    if (StartsWithNoCase(data + skip, size - skip, "<?xml"))
        return L"text/xml";
    for (const char* tag : {"<html", "<!doctype html", "<head", "<body", "<title", "<script", "<table"})
        if (StartsWithNoCase(data + skip, size - skip, tag))
            return L"text/html";
    // Bytes of 0x80 and above count as text. A single NUL or other control byte, apart from tab,
    // CR, LF, FF and ESC, makes the data binary.
    bool text = true;
    for (DWORD i = 0; i < size && text; ++i) {
        unsigned char c = data[i];
        text = c >= 0x20 || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == 0x1B;
    }
    return text ? L"text/plain" : L"application/octet-stream";
}

// Takes the text after the last dot and compares it case-insensitively. A slash or backslash after
// that dot means the dot is in a directory name, so "h/a.b/c" gives nullptr while "page.HTML"
// gives text/html.
const wchar_t* FromExtension(const wchar_t* url)
{
    const wchar_t* dot = wcsrchr(url, L'.');
    if (!dot || wcschr(dot, L'/') || wcschr(dot, L'\\'))
        return nullptr;
    static const struct {
        const wchar_t* ext;
        const wchar_t* type;
    } known[] = {{L".htm", L"text/html"},
                 {L".html", L"text/html"},
                 {L".txt", L"text/plain"},
                 {L".xml", L"text/xml"},
                 {L".gif", L"image/gif"},
                 {L".jpg", L"image/jpeg"},
                 {L".jpeg", L"image/jpeg"},
                 {L".png", L"image/png"},
                 {L".bmp", L"image/bmp"},
                 {L".pdf", L"application/pdf"},
                 {L".zip", L"application/x-zip-compressed"},
                 {L".exe", L"application/x-msdownload"}};
    for (const auto& k : known)
        if (wcscasecmp(dot, k.ext) == 0)
            return k.type;
    return nullptr;
}

}  // namespace

// The bind context, flags and reserved argument are ignored. On success *mimeOut holds a
// CoTaskMemAlloc copy that the caller frees.
HRESULT FindMimeFromData(LPBC, LPCWSTR url, LPVOID buffer, DWORD size, LPCWSTR mimeProposed, DWORD, LPWSTR* mimeOut,
                         DWORD)
{
    if (!mimeOut)
        return E_INVALIDARG;
    *mimeOut = nullptr;
    // A null buffer or a zero size means there is no data, and the URL must then supply the type.
    bool hasData = buffer && size > 0;
    if (!hasData && !url)
        return E_INVALIDARG;
    const wchar_t* type = nullptr;
    if (hasData) {
        type = SniffBytes(static_cast<const unsigned char*>(buffer), size);
        // Binary data keeps a more precise type named by the URL or the caller.
        if (wcscmp(type, L"application/octet-stream") == 0 || wcscmp(type, L"text/plain") == 0) {
            const wchar_t* better = url ? FromExtension(url) : nullptr;
            if (!better && mimeProposed && wcscmp(type, L"application/octet-stream") == 0)
                better = mimeProposed;
            if (better)
                type = better;
        }
    } else {
        // Without data, the order is the URL's extension, then the proposed type, then
        // application/octet-stream.
        type = FromExtension(url);
        if (!type)
            type = mimeProposed ? mimeProposed : L"application/octet-stream";
    }
    size_t length = wcslen(type);
    // The copy includes the terminating NUL.
    auto* out = static_cast<wchar_t*>(CoTaskMemAlloc((length + 1) * sizeof(wchar_t)));
    if (!out)
        return E_OUTOFMEMORY;
    memcpy(out, type, (length + 1) * sizeof(wchar_t));
    *mimeOut = out;
    return S_OK;
}
