#include "win/codepage.h"

#include <climits>
#include <cstring>

#include "text/utf8_sequence.h"
#include "win/error.h"
#include "win/wtext.h"

namespace {

using namespace tessel::platform;

enum class Page {
    Utf8,  // CP_UTF8 with its strict argument rules
    Ansi,  // CP_ACP and its aliases: UTF-8 with the ANSI argument rules
    Windows1252,
};

bool ResolvePage(UINT codePage, Page& page)
{
    switch (codePage) {
    case CP_ACP:
    case CP_OEMCP:
    case CP_THREAD_ACP:
        page = Page::Ansi;
        return true;
    case CP_UTF8:
        page = Page::Utf8;
        return true;
    case 1252:
        page = Page::Windows1252;
        return true;
    default:
        return false;
    }
}

// Bytes 0x80-0x9F of Windows-1252. The five bytes that the code page leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 controls of the same
// value, both ways, as Windows' own table has them.
constexpr char16_t k1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

wchar_t Decode1252(unsigned char byte)
{
    return byte >= 0x80 && byte <= 0x9F ? k1252High[byte - 0x80] : byte;
}

// The byte of a code unit in Windows-1252, or -1 when it has none.
int Encode1252(char16_t unit)
{
    if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF))
        return unit;
    for (int i = 0; i < 32; ++i) {
        if (k1252High[i] == unit)
            return 0x80 + i;
    }
    return -1;
}

int Fail(DWORD error)
{
    SetLastError(error);
    return 0;
}

// Hands a conversion result to the caller: its size when the output size is
// 0, else the result, or what fits of it (never part of a character) and
// ERROR_INSUFFICIENT_BUFFER. split(result, n) tells whether n elements would
// end inside a character.
template <class Char, class Split>
int Deliver(const std::basic_string<Char>& result, Char* out, int outSize, Split split)
{
    if (result.size() > static_cast<size_t>(INT_MAX))
        return Fail(ERROR_INVALID_PARAMETER);
    const int needed = static_cast<int>(result.size());
    if (outSize == 0)
        return needed;
    if (needed > outSize) {
        size_t fit = static_cast<size_t>(outSize);
        while (fit > 0 && split(result, fit))
            --fit;
        std::memcpy(out, result.data(), fit * sizeof(Char));
        return Fail(ERROR_INSUFFICIENT_BUFFER);
    }
    std::memcpy(out, result.data(), result.size() * sizeof(Char));
    return needed;
}

// The argument checks both directions share: a text with its length (-1:
// terminated), an output with its size (0: a size query), not the same memory.
template <class In, class Out> bool ValidArguments(const In* input, int inputCount, const Out* output, int outputCount)
{
    return input && inputCount != 0 && inputCount >= -1 && outputCount >= 0 && (outputCount == 0 || output) &&
           static_cast<const void*>(input) != static_cast<const void*>(output);
}

bool IsValidUtf8(std::string_view text)
{
    for (size_t pos = 0; pos < text.size();) {
        const size_t length = Utf8SequenceLength(text, pos);
        if (length == 0)
            return false;
        pos += length;
    }
    return true;
}

bool HasLoneSurrogate(std::wstring_view text)
{
    for (size_t pos = 0; pos < text.size();) {
        size_t units;
        if (Utf8LengthOfUnits(text, pos, units) == 0)
            return true;
        pos += units;
    }
    return false;
}

}  // namespace

int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR multiByte, int multiByteCount, LPWSTR wide, int wideCount)
{
    Page page;
    if (!ValidArguments(multiByte, multiByteCount, wide, wideCount) || !ResolvePage(codePage, page))
        return Fail(ERROR_INVALID_PARAMETER);
    const DWORD allowed = page == Page::Utf8 ? MB_ERR_INVALID_CHARS : MB_ERR_INVALID_CHARS | MB_PRECOMPOSED;
    if (flags & ~allowed)
        return Fail(ERROR_INVALID_FLAGS);

    const size_t length = multiByteCount == -1 ? std::strlen(multiByte) + 1 : static_cast<size_t>(multiByteCount);
    const std::string_view input(multiByte, length);
    std::wstring result;
    if (page == Page::Windows1252) {
        result.reserve(length);
        for (char byte : input)
            result += Decode1252(static_cast<unsigned char>(byte));
    } else {
        if ((flags & MB_ERR_INVALID_CHARS) && !IsValidUtf8(input))
            return Fail(ERROR_NO_UNICODE_TRANSLATION);
        result = Utf8ToWide(input);
    }
    return Deliver(result, wide, wideCount, [](const std::wstring& text, size_t n) {
        return IsHighSurrogate(text[n - 1]) && IsLowSurrogate(text[n]);
    });
}

int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wide, int wideCount, LPSTR multiByte, int multiByteCount,
                        LPCSTR defaultChar, LPBOOL usedDefaultChar)
{
    Page page;
    if (!ValidArguments(wide, wideCount, multiByte, multiByteCount) || !ResolvePage(codePage, page))
        return Fail(ERROR_INVALID_PARAMETER);
    DWORD allowed = 0;
    switch (page) {
    case Page::Utf8:
        allowed = WC_ERR_INVALID_CHARS;
        if (defaultChar || usedDefaultChar)
            return Fail(ERROR_INVALID_PARAMETER);
        break;
    case Page::Ansi:
        allowed = WC_ERR_INVALID_CHARS | WC_NO_BEST_FIT_CHARS;
        break;
    case Page::Windows1252:
        allowed = WC_NO_BEST_FIT_CHARS;
        break;
    }
    if (flags & ~allowed)
        return Fail(ERROR_INVALID_FLAGS);

    const size_t length = wideCount == -1 ? std::wcslen(wide) + 1 : static_cast<size_t>(wideCount);
    const std::wstring_view input(wide, length);
    std::string result;
    bool usedDefault = false;
    if (page == Page::Windows1252) {
        const char fallback = defaultChar ? *defaultChar : '?';
        result.reserve(length);
        for (size_t pos = 0; pos < length;) {
            size_t units;
            Utf8LengthOfUnits(input, pos, units);  // a surrogate pair is one character: one default byte
            const int byte = units == 1 ? Encode1252(CodeUnit(input[pos])) : -1;
            if (byte < 0) {
                result += fallback;
                usedDefault = true;
            } else {
                result += static_cast<char>(byte);
            }
            pos += units;
        }
    } else {
        if ((flags & WC_ERR_INVALID_CHARS) && HasLoneSurrogate(input))
            return Fail(ERROR_NO_UNICODE_TRANSLATION);
        result = WideToUtf8(input);
    }
    if (usedDefaultChar)
        *usedDefaultChar = usedDefault ? TRUE : FALSE;
    if (page == Page::Windows1252)
        return Deliver(result, multiByte, multiByteCount, [](const std::string&, size_t) { return false; });
    return Deliver(result, multiByte, multiByteCount, [](const std::string& text, size_t n) {
        // n bytes end inside a character when the byte after them continues it.
        return (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80;
    });
}

BOOL IsDBCSLeadByteEx(UINT codePage, BYTE)
{
    Page page;
    if (!ResolvePage(codePage, page))
        SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}
