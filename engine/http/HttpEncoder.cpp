/*
 * Converts text between UTF-16, UTF-8 and code-page bytes, and URL-encodes and decodes it, for
 * CHttpEncoderW (wide input) and CHttpEncoderA (narrow input). Each conversion pairs a Len method,
 * which returns the output length without the terminator, with a method that fills a caller buffer
 * of at least that length plus one. Both walk the input through the same per-character helper, so
 * their counts agree. Encoding splits the input into characters, turns each into UTF-8 or
 * code-page bytes and writes every byte through PutUrlByte; decoding reads escapes back into
 * bytes, groups them with ReadEncodedChar and converts each group. The Narrow template flag
 * selects the A or W throw and add functions of the calling class.
 */
#include "engine/http/HttpEncoder.h"

#include <cstring>
#include <string>

#include "win/codepage.h"
#include "win/error.h"

namespace Tarvo {

namespace {

// Upper-case digits, so '/' (0x2F) becomes "%2F": 0x2F >> 4 is 2 and 0x2F & 15 is 15.
const char kHex[] = "0123456789ABCDEF";

// Only ASCII letters and digits pass unescaped; '-', '.', '_' and '~' are escaped like any other
// byte.
bool IsUrlSafe(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// Appends the URL form of one byte.
template <class Char> Char* PutUrlByte(Char* out, unsigned char c)
{
    // For example, "a b/" becomes "a+b%2F", and UTF-8 "é" (bytes C3 A9) becomes "%C3%A9". Each
    // output character takes one unit for both char and wchar_t, so narrow and wide output have
    // the same length.
    if (IsUrlSafe(c)) {
        *out++ = static_cast<Char>(c);
    } else if (c == ' ') {
        *out++ = static_cast<Char>('+');
    } else {
        *out++ = static_cast<Char>('%');
        *out++ = static_cast<Char>(kHex[c >> 4]);
        *out++ = static_cast<Char>(kHex[c & 15]);
    }
    return out;
}

// Must match PutUrlByte case by case, since the Len methods size the buffers the encoders fill.
DWORD UrlByteLen(unsigned char c)
{
    return IsUrlSafe(c) || c == ' ' ? 1 : 3;
}

// The ANSI code page is UTF-8 on this platform: its characters are whole
// UTF-8 sequences, not single bytes.
bool IsUtf8CodePage(UINT nCodePage)
{
    return nCodePage == CP_ACP || nCodePage == CP_OEMCP || nCodePage == CP_THREAD_ACP || nCodePage == CP_UTF8;
}

// Bytes of a UTF-8 sequence by its lead byte, 0 for a byte that cannot lead.
size_t Utf8SequenceLength(unsigned char lead)
{
    // Continuation bytes 0x80–0xBF and bytes 0xFE and 0xFF return 0; the 5- and 6-byte leads are
    // accepted as lengths.
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC0 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF7)
        return 4;
    if (lead >= 0xF8 && lead <= 0xFB)
        return 5;
    if (lead >= 0xFC && lead <= 0xFD)
        return 6;
    return 0;
}

// Bytes of the narrow character at p in the code page, never past the terminator.
size_t AnsiCharLength(const char* p, UINT nCodePage)
{
    unsigned char lead = static_cast<unsigned char>(*p);
    // A short sequence is cut at the first byte that is not a continuation byte, and the
    // terminator is such a byte. So lead 0xE3 followed by 'a' gives length 1.
    if (IsUtf8CodePage(nCodePage)) {
        size_t n = Utf8SequenceLength(lead);
        if (n == 0)
            return 1;
        size_t taken = 1;
        while (taken < n && (static_cast<unsigned char>(p[taken]) & 0xC0) == 0x80)
            ++taken;
        return taken;
    }
    // A lead byte just before the terminator counts as one byte, so its trail is never taken from
    // past the text.
    if (IsDBCSLeadByteEx(nCodePage, lead) && p[1])
        return 2;
    return 1;
}

template <bool Narrow> [[noreturn]] void Fail(const char* szText)
{
    if constexpr (Narrow)
        ThrowHttpClientExceptionA(szText, 0);
    else
        ThrowHttpClientExceptionFromAnsi(szText, 0, 0);
}

template <bool Narrow> [[noreturn]] void FailCode(DWORD nCode, DWORD dwError = 0)
{
    if constexpr (Narrow)
        ThrowHttpClientExceptionA(nCode, dwError);
    else
        ThrowHttpClientExceptionW(nCode, dwError);
}

template <bool Narrow> DWORD Add(DWORD a, DWORD b)
{
    return Narrow ? HttpSafeAddA(a, b) : HttpSafeAddW(a, b);
}

template <bool Narrow> DWORD Length(size_t n)
{
    // Sizes at or above 0xFFFFFFFF throw before being narrowed to DWORD.
    if (n >= 0xFFFFFFFFu) {
        if constexpr (Narrow)
            ThrowArithmeticErrorA(CHttpArithmeticError{ERROR_ARITHMETIC_OVERFLOW});
        else
            ThrowArithmeticErrorW(CHttpArithmeticError{ERROR_ARITHMETIC_OVERFLOW});
    }
    return static_cast<DWORD>(n);
}

// One UTF-16 character (a unit, or a surrogate pair as one character) in the
// code page; returns the byte count without the terminator.
template <bool Narrow> int WideCharBytes(const wchar_t* p, size_t units, UINT nCodePage, char* out7)
{
    // One character plus its own terminator is passed with length -1, so the returned count
    // includes the terminator, which n - 1 removes. The 7-byte limit fits the caller's 8-byte
    // buffer. An output that does not fit makes the call return 0 and throw with the system error.
    wchar_t unit[3] = {p[0], units == 2 ? p[1] : L'\0', L'\0'};
    int n = WideCharToMultiByte(nCodePage, 0, unit, -1, out7, 7, nullptr, nullptr);
    if (n == 0)
        FailCode<Narrow>(HTTPCLIENT_ERR_WIDECHARTOMULTIBYTE_FAILED, GetLastError());
    return n - 1;
}

size_t WideCharUnits(const wchar_t* p)
{
    // p[1] is read only when p[0] is a high surrogate, where it exists (at worst the terminator).
    // A high surrogate not followed by a low one counts as one unit on its own.
    return (p[0] >= 0xD800 && p[0] <= 0xDBFF && p[1] >= 0xDC00 && p[1] <= 0xDFFF) ? 2 : 1;
}

// Calls f(bytes, count) for the bytes of each character of wide text.
template <bool Narrow, class F> void ForEachWideChar(const wchar_t* szStr, BOOL bUtf8, UINT nCodePage, F f)
{
    // bUtf8 overrides nCodePage for every character.
    UINT cp = bUtf8 ? CP_UTF8 : nCodePage;
    for (const wchar_t* p = szStr; *p;) {
        size_t units = WideCharUnits(p);
        char bytes[8];
        int n = WideCharBytes<Narrow>(p, units, cp, bytes);
        f(bytes, n);
        p += units;
    }
}

// ---- URL decoding

// Reads one encoded byte: -1 for the end of the text; throws 109 for a bad escape.
template <bool Narrow, class Char> int ReadEncodedByte(const Char*& p)
{
    auto hex = [](Char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    // "%00" also returns -1, so decoding stops at an encoded zero byte and ignores the rest, as at
    // the terminator.
    if (*p == 0)
        return -1;
    if (*p == '+') {
        ++p;
        return ' ';
    }
    if (*p == '%') {
        int hi = p[1] ? hex(p[1]) : -1;
        // p[2] is read only when p[1] was a valid hex digit, so a "%" or "%4" at the end never
        // reads past the terminator; both throw.
        int lo = hi >= 0 && p[2] ? hex(p[2]) : -1;
        if (hi < 0 || lo < 0)
            FailCode<Narrow>(HTTPCLIENT_ERR_ENCODED_URL_NOT_VALID);
        p += 3;
        int byte = hi * 16 + lo;
        return byte == 0 ? -1 : byte;
    }
    // Only the low 8 bits of an unescaped character are used, so each input unit yields exactly
    // one byte.
    int byte = static_cast<int>(static_cast<unsigned>(*p) & 0xFF);
    ++p;
    return byte;
}

// Decodes the next character's bytes into seq; returns its length, 0 at the end.
template <bool Narrow, class Char> size_t ReadEncodedChar(const Char*& p, BOOL bUtf8, UINT nCodePage, char* seq)
{
    int lead = ReadEncodedByte<Narrow>(p);
    if (lead < 0)
        return 0;
    seq[0] = static_cast<char>(lead);
    // In UTF-8 mode a lead announces n - 1 trail bytes, each of which must be 0x80–0xBF; end of
    // text (-1) fails that check too. "%C3%A9" yields C3 A9 with n 2, while "%C3a" throws.
    if (bUtf8 || IsUtf8CodePage(nCodePage)) {
        size_t n = Utf8SequenceLength(static_cast<unsigned char>(lead));
        if (n == 0)
            FailCode<Narrow>(HTTPCLIENT_ERR_ENCODED_URL_NOT_VALID);
        for (size_t i = 1; i < n; ++i) {
            int trail = ReadEncodedByte<Narrow>(p);
            if (trail < 0x80 || trail > 0xBF)
                FailCode<Narrow>(HTTPCLIENT_ERR_ENCODED_URL_NOT_VALID);
            seq[i] = static_cast<char>(trail);
        }
        return n;
    }
    // A DBCS lead takes the next decoded byte as its trail whatever it is, failing only at end of
    // text.
    if (IsDBCSLeadByteEx(nCodePage, static_cast<BYTE>(lead))) {
        int trail = ReadEncodedByte<Narrow>(p);
        if (trail < 0)
            FailCode<Narrow>(HTTPCLIENT_ERR_ENCODED_URL_NOT_VALID);
        seq[1] = static_cast<char>(trail);
        return 2;
    }
    return 1;
}

// A decoded character as UTF-16: one unit, or a surrogate pair for a
// character above U+FFFF.
template <bool Narrow> int DecodedToWide(const char* seq, size_t n, BOOL bUtf8, UINT nCodePage, wchar_t* out2)
{
    UINT cp = (bUtf8 || IsUtf8CodePage(nCodePage)) ? CP_UTF8 : nCodePage;
    // Writes at most two units, the second only for a surrogate pair. No terminator is written
    // because n is passed explicitly.
    int units = MultiByteToWideChar(cp, 0, seq, static_cast<int>(n), out2, 2);
    if (units == 0)
        FailCode<Narrow>(HTTPCLIENT_ERR_MULTIBYTETOWIDECHAR_FAILED, GetLastError());
    return units;
}

// A decoded character in the code page (narrow output).
template <bool Narrow> size_t DecodedToAnsi(const char* seq, size_t n, BOOL bUtf8, UINT nCodePage, char* out8)
{
    // Bytes are converted only when they are UTF-8 and the target code page is not treated as
    // UTF-8; otherwise they already have the target form. The zero-filled utf8 copy terminates the
    // single character for the converter.
    if (bUtf8 && !IsUtf8CodePage(nCodePage)) {
        char utf8[8] = {};
        memcpy(utf8, seq, n);
        if constexpr (Narrow)
            CHttpEncoderA::_Utf8CharToAnsiChar(out8, utf8, nCodePage);
        else
            CHttpEncoderW::_Utf8CharToAnsiChar(out8, utf8, nCodePage);
        return strlen(out8);
    }
    memcpy(out8, seq, n);
    out8[n] = 0;
    return n;
}

// Counts UTF-16 units, not characters: a four-byte UTF-8 character adds 2. Null input gives 0,
// matching DecodeW, which then writes only the terminator.
template <bool Narrow, class Char> DWORD DecodeLenW(const Char* szEncoded, BOOL bUtf8, UINT nCodePage)
{
    DWORD count = 0;
    if (!szEncoded)
        return 0;
    char seq[8];
    wchar_t units[2];
    for (const Char* p = szEncoded;;) {
        size_t n = ReadEncodedChar<Narrow>(p, bUtf8, nCodePage, seq);
        if (n == 0)
            break;
        count = Add<Narrow>(count, static_cast<DWORD>(DecodedToWide<Narrow>(seq, n, bUtf8, nCodePage, units)));
    }
    return count;
}

// szBuff must hold DecodeLenW's count plus one. Units are written straight in, with no bound
// checked here.
template <bool Narrow, class Char> wchar_t* DecodeW(wchar_t* szBuff, const Char* szEncoded, BOOL bUtf8, UINT nCodePage)
{
    wchar_t* out = szBuff;
    if (szEncoded) {
        char seq[8];
        for (const Char* p = szEncoded;;) {
            size_t n = ReadEncodedChar<Narrow>(p, bUtf8, nCodePage, seq);
            if (n == 0)
                break;
            out += DecodedToWide<Narrow>(seq, n, bUtf8, nCodePage, out);
        }
    }
    *out = 0;
    return szBuff;
}

// Counts the bytes DecodedToAnsi produces, which can differ from the decoded byte count when UTF-8
// is converted to a code page.
template <bool Narrow, class Char> DWORD DecodeLenA(const Char* szEncoded, BOOL bUtf8, UINT nCodePage)
{
    DWORD count = 0;
    if (!szEncoded)
        return 0;
    char seq[8], ansi[8];
    for (const Char* p = szEncoded;;) {
        size_t n = ReadEncodedChar<Narrow>(p, bUtf8, nCodePage, seq);
        if (n == 0)
            break;
        count = Add<Narrow>(count, static_cast<DWORD>(DecodedToAnsi<Narrow>(seq, n, bUtf8, nCodePage, ansi)));
    }
    return count;
}

// szBuff must hold DecodeLenA's count plus one, for the same reason as DecodeW.
template <bool Narrow, class Char> char* DecodeA(char* szBuff, const Char* szEncoded, BOOL bUtf8, UINT nCodePage)
{
    char* out = szBuff;
    if (szEncoded) {
        char seq[8];
        for (const Char* p = szEncoded;;) {
            size_t n = ReadEncodedChar<Narrow>(p, bUtf8, nCodePage, seq);
            if (n == 0)
                break;
            out += DecodedToAnsi<Narrow>(seq, n, bUtf8, nCodePage, out);
        }
    }
    *out = 0;
    return szBuff;
}

// Calls f(bytes, count) for the UTF-8 (flag set) or code-page bytes of each character of narrow text.
template <class F> void ForEachNarrowChar(const char* szStr, BOOL bUtf8, UINT nCodePage, F f)
{
    // Characters are split by nCodePage even when bUtf8 is set: the input is code-page text and
    // the flag only selects the output form.
    for (const char* p = szStr; *p;) {
        size_t n = AnsiCharLength(p, nCodePage);
        if (bUtf8) {
            // Zero-filled, so the single character is terminated for the -1 length used by
            // _AnsiCharToUtf8Char.
            char ansi[8] = {};
            memcpy(ansi, p, n);
            char utf8[8];
            CHttpEncoderA::_AnsiCharToUtf8Char(utf8, ansi, nCodePage);
            f(utf8, strlen(utf8));
        } else {
            f(p, n);
        }
        p += n;
    }
}

}  // namespace

// Counts byte by byte without splitting characters. This matches ForEachNarrowChar's path without
// bUtf8, which passes the input bytes on unchanged.
DWORD _UrlEncodeLen(const char* szStr)
{
    if (!szStr)
        ThrowHttpClientExceptionA("_UrlEncodeLen: szStr can not be NULL.", 0);
    DWORD count = 0;
    for (const char* p = szStr; *p; ++p)
        count = HttpSafeAddA(count, UrlByteLen(static_cast<unsigned char>(*p)));
    return count;
}

// ---------------------------------------------------------------- CHttpEncoderW

DWORD CHttpEncoderW::UrlEncodeLenA(const wchar_t* szStr, BOOL bUtf8Encoding, UINT nCodePage)
{
    DWORD count = 0;
    if (!szStr)
        return 0;
    // With bUtf8Encoding each character is turned into UTF-8 before escaping, otherwise into
    // nCodePage bytes. L"é" with UTF-8 gives "%C3%A9", length 6.
    ForEachWideChar<false>(szStr, bUtf8Encoding, nCodePage, [&](const char* bytes, int n) {
        for (int i = 0; i < n; ++i)
            count = HttpSafeAddW(count, UrlByteLen(static_cast<unsigned char>(bytes[i])));
    });
    return count;
}

DWORD CHttpEncoderW::UrlEncodeLenW(const wchar_t* szStr, BOOL bUtf8Encoding, UINT nCodePage)
{
    // Equal to the narrow count, since PutUrlByte writes one unit per output character at either
    // width.
    return UrlEncodeLenA(szStr, bUtf8Encoding, nCodePage);
}

char* CHttpEncoderW::UrlEncodeA(char* szBuff, const wchar_t* szStr, BOOL bUtf8Encoding, UINT nCodePage)
{
    if (!szBuff)
        ThrowHttpClientExceptionFromAnsi("CHttpEncoderW::UrlEncodeA: szBuff can not be NULL.", 0, 0);
    char* out = szBuff;
    // A null szStr yields an empty text instead of throwing.
    if (szStr)
        ForEachWideChar<false>(szStr, bUtf8Encoding, nCodePage, [&](const char* bytes, int n) {
            for (int i = 0; i < n; ++i)
                out = PutUrlByte(out, static_cast<unsigned char>(bytes[i]));
        });
    *out = 0;
    return szBuff;
}

wchar_t* CHttpEncoderW::UrlEncodeW(wchar_t* szBuff, const wchar_t* szStr, BOOL bUtf8Encoding, UINT nCodePage)
{
    if (!szBuff)
        ThrowHttpClientExceptionFromAnsi("CHttpEncoderW::UrlEncodeW: szBuff can not be NULL.", 0, 0);
    wchar_t* out = szBuff;
    if (szStr)
        ForEachWideChar<false>(szStr, bUtf8Encoding, nCodePage, [&](const char* bytes, int n) {
            for (int i = 0; i < n; ++i)
                out = PutUrlByte(out, static_cast<unsigned char>(bytes[i]));
        });
    *out = 0;
    return szBuff;
}

DWORD CHttpEncoderW::UrlEncodeLen(const wchar_t* szStr, BOOL bUtf8Encoding, UINT nCodePage)
{
    return UrlEncodeLenW(szStr, bUtf8Encoding, nCodePage);
}

wchar_t* CHttpEncoderW::UrlEncode(wchar_t* szBuff, const wchar_t* szStr, BOOL bUtf8Encoding, UINT nCodePage)
{
    return UrlEncodeW(szBuff, szStr, bUtf8Encoding, nCodePage);
}

DWORD CHttpEncoderW::UrlDecodeLenA(const wchar_t* szEncoded, BOOL bUtf8Encoding, UINT nCodePage)
{
    return DecodeLenA<false>(szEncoded, bUtf8Encoding, nCodePage);
}

DWORD CHttpEncoderW::UrlDecodeLenW(const wchar_t* szEncoded, BOOL bUtf8Encoding, UINT nCodePage)
{
    return DecodeLenW<false>(szEncoded, bUtf8Encoding, nCodePage);
}

char* CHttpEncoderW::UrlDecodeA(char* szBuff, const wchar_t* szEncoded, BOOL bUtf8Encoding, UINT nCodePage)
{
    if (!szBuff)
        ThrowHttpClientExceptionFromAnsi("CHttpEncoderW::UrlDecodeA: szBuff can not be NULL.", 0, 0);
    return DecodeA<false>(szBuff, szEncoded, bUtf8Encoding, nCodePage);
}

wchar_t* CHttpEncoderW::UrlDecodeW(wchar_t* szBuff, const wchar_t* szEncoded, BOOL bUtf8Encoding, UINT nCodePage)
{
    if (!szBuff)
        ThrowHttpClientExceptionFromAnsi("CHttpEncoderW::UrlDecodeW: szBuff can not be NULL.", 0, 0);
    return DecodeW<false>(szBuff, szEncoded, bUtf8Encoding, nCodePage);
}

namespace {

// Whole-text conversions of the wide encoder.
DWORD WideToBytesLen(const wchar_t* szStr, UINT cp)
{
    // Null or empty input skips the system call. For other input, the -1 length makes the count
    // include the terminator, which n - 1 removes.
    if (!szStr || !szStr[0])
        return 0;
    int n = WideCharToMultiByte(cp, 0, szStr, -1, nullptr, 0, nullptr, nullptr);
    if (n == 0)
        ThrowHttpClientExceptionW(HTTPCLIENT_ERR_WIDECHARTOMULTIBYTE_FAILED, GetLastError());
    return static_cast<DWORD>(n - 1);
}

char* WideToBytes(char* szBuff, const wchar_t* szStr, UINT cp)
{
    if (!szStr || !szStr[0]) {
        szBuff[0] = 0;
        return szBuff;
    }
    DWORD length = WideToBytesLen(szStr, cp);
    // The length is measured again here, and the call is told the buffer holds that length plus
    // the terminator, so szBuff must be at least that large.
    if (WideCharToMultiByte(cp, 0, szStr, -1, szBuff, static_cast<int>(HttpSafeAddW(length, 1)), nullptr, nullptr) == 0)
        ThrowHttpClientExceptionW(HTTPCLIENT_ERR_WIDECHARTOMULTIBYTE_FAILED, GetLastError());
    return szBuff;
}

DWORD BytesToWideLen(const char* szStr, UINT cp)
{
    if (!szStr || !szStr[0])
        return 0;
    int n = MultiByteToWideChar(cp, 0, szStr, -1, nullptr, 0);
    if (n == 0)
        ThrowHttpClientExceptionW(HTTPCLIENT_ERR_MULTIBYTETOWIDECHAR_FAILED, GetLastError());
    return static_cast<DWORD>(n - 1);
}

wchar_t* BytesToWide(wchar_t* szBuff, const char* szStr, UINT cp)
{
    if (!szStr || !szStr[0]) {
        szBuff[0] = 0;
        return szBuff;
    }
    DWORD length = BytesToWideLen(szStr, cp);
    // Same sizing rule as WideToBytes, counted in wchar_t units.
    if (MultiByteToWideChar(cp, 0, szStr, -1, szBuff, static_cast<int>(HttpSafeAddW(length, 1))) == 0)
        ThrowHttpClientExceptionW(HTTPCLIENT_ERR_MULTIBYTETOWIDECHAR_FAILED, GetLastError());
    return szBuff;
}

void CheckAnsiCodePage(UINT nCodePage, const char* szText)
{
    // UTF-8 and UTF-7 are refused on the Ansi methods. The public callers run this check before
    // their null-buffer check.
    if (nCodePage == CP_UTF8 || nCodePage == CP_UTF7)
        ThrowHttpClientExceptionFromAnsi(szText, 0, 0);
}

}  // namespace

DWORD CHttpEncoderW::Utf8EncodeLen(const wchar_t* szStr)
{
    return WideToBytesLen(szStr, CP_UTF8);
}

char* CHttpEncoderW::Utf8Encode(char* szBuff, const wchar_t* szStr)
{
    if (!szBuff)
        ThrowHttpClientExceptionFromAnsi("CHttpEncoderW::Utf8Encode: szBuff can not be NULL.", 0, 0);
    return WideToBytes(szBuff, szStr, CP_UTF8);
}

DWORD CHttpEncoderW::Utf8DecodeLen(const char* szUtf8)
{
    return BytesToWideLen(szUtf8, CP_UTF8);
}

wchar_t* CHttpEncoderW::Utf8Decode(wchar_t* szBuff, const char* szUtf8)
{
    if (!szBuff)
        ThrowHttpClientExceptionFromAnsi("CHttpEncoderW::Utf8Decode: szBuff can not be NULL.", 0, 0);
    return BytesToWide(szBuff, szUtf8, CP_UTF8);
}

DWORD CHttpEncoderW::AnsiEncodeLen(const wchar_t* szStr, UINT nCodePage)
{
    CheckAnsiCodePage(nCodePage,
                      "CHttpEncoderW::AnsiEncodeLen: CP_UTF8 and CP_UTF7 can not be used for the CodePage parameter.");
    return WideToBytesLen(szStr, nCodePage);
}

char* CHttpEncoderW::AnsiEncode(char* szBuff, const wchar_t* szStr, UINT nCodePage)
{
    CheckAnsiCodePage(nCodePage,
                      "CHttpEncoderW::AnsiEncode: CP_UTF8 and CP_UTF7 can not be used for the CodePage parameter.");
    if (!szBuff)
        ThrowHttpClientExceptionFromAnsi("CHttpEncoderW::AnsiEncode: szBuff can not be NULL.", 0, 0);
    return WideToBytes(szBuff, szStr, nCodePage);
}

DWORD CHttpEncoderW::AnsiDecodeLen(const char* szAnsi, UINT nCodePage)
{
    CheckAnsiCodePage(nCodePage,
                      "CHttpEncoderW::AnsiDecodeLen: CP_UTF8 and CP_UTF7 can not be used for the CodePage parameter.");
    return BytesToWideLen(szAnsi, nCodePage);
}

wchar_t* CHttpEncoderW::AnsiDecode(wchar_t* szBuff, const char* szAnsi, UINT nCodePage)
{
    CheckAnsiCodePage(nCodePage,
                      "CHttpEncoderW::AnsiDecode: CP_UTF8 and CP_UTF7 can not be used for the CodePage parameter.");
    if (!szBuff)
        ThrowHttpClientExceptionFromAnsi("CHttpEncoderW::AnsiDecode: szBuff can not be NULL.", 0, 0);
    return BytesToWide(szBuff, szAnsi, nCodePage);
}

namespace {

template <bool Narrow> char* Utf8CharToAnsiChar(char* szAnsiChar, const char* szUtf8Char, UINT nCodePage)
{
    wchar_t units[3] = {};
    // units holds up to a surrogate pair plus terminator, and the -1 length keeps both conversions
    // terminated. The code-page output is capped at 5 bytes including the terminator, which fits
    // the callers' 8-byte buffers.
    int n = MultiByteToWideChar(CP_UTF8, 0, szUtf8Char, -1, units, 3);
    if (n == 0)
        FailCode<Narrow>(HTTPCLIENT_ERR_MULTIBYTETOWIDECHAR_FAILED, GetLastError());
    if (WideCharToMultiByte(nCodePage, 0, units, -1, szAnsiChar, 5, nullptr, nullptr) == 0)
        FailCode<Narrow>(HTTPCLIENT_ERR_WIDECHARTOMULTIBYTE_FAILED, GetLastError());
    return szAnsiChar;
}

}  // namespace

char* CHttpEncoderW::_Utf8CharToAnsiChar(char* szAnsiChar, const char* szUtf8Char, UINT nCodePage)
{
    if (!szAnsiChar || !szUtf8Char)
        ThrowHttpClientExceptionFromAnsi(
            "CHttpEncoderW::_Utf8CharToAnsiChar: szAnsiChar and szUtf8Char can not be NULL.", 0, 0);
    return Utf8CharToAnsiChar<false>(szAnsiChar, szUtf8Char, nCodePage);
}

// ---------------------------------------------------------------- CHttpEncoderA

DWORD CHttpEncoderA::UrlEncodeLenA(const char* szStr, BOOL bUtf8Encoding, UINT nCodePage)
{
    if (!szStr)
        return 0;
    // Without UTF-8 the bytes are escaped as they are, so nCodePage plays no part.
    if (!bUtf8Encoding)
        return _UrlEncodeLen(szStr);
    DWORD count = 0;
    ForEachNarrowChar(szStr, TRUE, nCodePage, [&](const char* bytes, size_t n) {
        for (size_t i = 0; i < n; ++i)
            count = HttpSafeAddA(count, UrlByteLen(static_cast<unsigned char>(bytes[i])));
    });
    return count;
}

DWORD CHttpEncoderA::UrlEncodeLenW(const char* szStr, BOOL bUtf8Encoding, UINT nCodePage)
{
    return UrlEncodeLenA(szStr, bUtf8Encoding, nCodePage);
}

char* CHttpEncoderA::UrlEncodeA(char* szBuff, const char* szStr, BOOL bUtf8Encoding, UINT nCodePage)
{
    if (!szBuff)
        ThrowHttpClientExceptionA("CHttpEncoderA::UrlEncodeA: szBuff can not be NULL.", 0);
    char* out = szBuff;
    if (szStr)
        ForEachNarrowChar(szStr, bUtf8Encoding, nCodePage, [&](const char* bytes, size_t n) {
            for (size_t i = 0; i < n; ++i)
                out = PutUrlByte(out, static_cast<unsigned char>(bytes[i]));
        });
    *out = 0;
    return szBuff;
}

wchar_t* CHttpEncoderA::UrlEncodeW(wchar_t* szBuff, const char* szStr, BOOL bUtf8Encoding, UINT nCodePage)
{
    if (!szBuff)
        ThrowHttpClientExceptionA("CHttpEncoderA::UrlEncodeW: szBuff can not be NULL.", 0);
    wchar_t* out = szBuff;
    if (szStr)
        ForEachNarrowChar(szStr, bUtf8Encoding, nCodePage, [&](const char* bytes, size_t n) {
            for (size_t i = 0; i < n; ++i)
                out = PutUrlByte(out, static_cast<unsigned char>(bytes[i]));
        });
    *out = 0;
    return szBuff;
}

DWORD CHttpEncoderA::UrlEncodeLen(const char* szStr, BOOL bUtf8Encoding, UINT nCodePage)
{
    return UrlEncodeLenA(szStr, bUtf8Encoding, nCodePage);
}

char* CHttpEncoderA::UrlEncode(char* szBuff, const char* szStr, BOOL bUtf8Encoding, UINT nCodePage)
{
    return UrlEncodeA(szBuff, szStr, bUtf8Encoding, nCodePage);
}

DWORD CHttpEncoderA::UrlDecodeLenA(const char* szEncoded, BOOL bUtf8Encoding, UINT nCodePage)
{
    return DecodeLenA<true>(szEncoded, bUtf8Encoding, nCodePage);
}

DWORD CHttpEncoderA::UrlDecodeLenW(const char* szEncoded, BOOL bUtf8Encoding, UINT nCodePage)
{
    return DecodeLenW<true>(szEncoded, bUtf8Encoding, nCodePage);
}

char* CHttpEncoderA::UrlDecodeA(char* szBuff, const char* szEncoded, BOOL bUtf8Encoding, UINT nCodePage)
{
    if (!szBuff)
        ThrowHttpClientExceptionA("CHttpEncoderA::UrlDecodeA: szBuff can not be NULL.", 0);
    return DecodeA<true>(szBuff, szEncoded, bUtf8Encoding, nCodePage);
}

wchar_t* CHttpEncoderA::UrlDecodeW(wchar_t* szBuff, const char* szEncoded, BOOL bUtf8Encoding, UINT nCodePage)
{
    if (!szBuff)
        ThrowHttpClientExceptionA("CHttpEncoderA::UrlDecodeW: szBuff can not be NULL.", 0);
    return DecodeW<true>(szBuff, szEncoded, bUtf8Encoding, nCodePage);
}

// Sums the UTF-8 bytes of each character. "aé" in a code page where é is one byte gives 1 + 2 = 3.
DWORD CHttpEncoderA::Utf8EncodeLen(const char* szStr, UINT nCodePage)
{
    DWORD count = 0;
    if (szStr)
        ForEachNarrowChar(szStr, TRUE, nCodePage,
                          [&](const char*, size_t n) { count = HttpSafeAddA(count, static_cast<DWORD>(n)); });
    return count;
}

char* CHttpEncoderA::Utf8Encode(char* szBuff, const char* szStr, UINT nCodePage)
{
    if (!szBuff)
        ThrowHttpClientExceptionA("CHttpEncoderA::Utf8Encode: szBuff can not be NULL.", 0);
    char* out = szBuff;
    if (szStr)
        ForEachNarrowChar(szStr, TRUE, nCodePage, [&](const char* bytes, size_t n) {
            memcpy(out, bytes, n);
            out += n;
        });
    *out = 0;
    return szBuff;
}

namespace {

// Calls f(ansi bytes, count) for each UTF-8 character of raw UTF-8 text; 110 for a bad sequence.
template <class F> void ForEachUtf8Char(const char* szUtf8, UINT nCodePage, F f)
{
    // The trail check also catches the terminator (0 is below 0x80), so a cut-off sequence throws
    // instead of reading past the end.
    for (const char* p = szUtf8; *p;) {
        size_t n = Utf8SequenceLength(static_cast<unsigned char>(*p));
        if (n == 0)
            ThrowHttpClientExceptionA(HTTPCLIENT_ERR_INVALID_UTF8_CHARACTER);
        // Zero-filled so the one character is terminated for the converter.
        char seq[8] = {};
        seq[0] = *p;
        for (size_t i = 1; i < n; ++i) {
            unsigned char trail = static_cast<unsigned char>(p[i]);
            if (trail < 0x80 || trail > 0xBF)
                ThrowHttpClientExceptionA(HTTPCLIENT_ERR_INVALID_UTF8_CHARACTER);
            seq[i] = p[i];
        }
        char ansi[8];
        // Each character is converted into nCodePage; the Len and fill methods share this walk, so
        // their counts agree.
        CHttpEncoderA::_Utf8CharToAnsiChar(ansi, seq, nCodePage);
        f(ansi, strlen(ansi));
        p += n;
    }
}

}  // namespace

DWORD CHttpEncoderA::Utf8DecodeLen(const char* szUtf8, UINT nCodePage)
{
    DWORD count = 0;
    if (szUtf8)
        ForEachUtf8Char(szUtf8, nCodePage,
                        [&](const char*, size_t n) { count = HttpSafeAddA(count, static_cast<DWORD>(n)); });
    return count;
}

char* CHttpEncoderA::Utf8Decode(char* szBuff, const char* szUtf8, UINT nCodePage)
{
    if (!szBuff)
        ThrowHttpClientExceptionA("CHttpEncoderA::Utf8Decode: szBuff can not be NULL.", 0);
    char* out = szBuff;
    if (szUtf8)
        ForEachUtf8Char(szUtf8, nCodePage, [&](const char* bytes, size_t n) {
            memcpy(out, bytes, n);
            out += n;
        });
    *out = 0;
    return szBuff;
}

// The code page is ignored: narrow input is already code-page text, so it is measured and copied
// unchanged.
DWORD CHttpEncoderA::AnsiEncodeLen(const char* szStr, UINT)
{
    return szStr ? Length<true>(strlen(szStr)) : 0;
}

char* CHttpEncoderA::AnsiEncode(char* szBuff, const char* szStr, UINT)
{
    if (!szBuff)
        ThrowHttpClientExceptionA("CHttpEncoderA::AnsiEncode: szBuff can not be NULL.", 0);
    // A null szStr gives an empty text.
    return strcpy(szBuff, szStr ? szStr : "");
}

DWORD CHttpEncoderA::AnsiDecodeLen(const char* szAnsi, UINT)
{
    return szAnsi ? Length<true>(strlen(szAnsi)) : 0;
}

char* CHttpEncoderA::AnsiDecode(char* szBuff, const char* szAnsi, UINT)
{
    if (!szBuff)
        ThrowHttpClientExceptionA("CHttpEncoderA::AnsiDecode: szBuff can not be NULL.", 0);
    return strcpy(szBuff, szAnsi ? szAnsi : "");
}

char* CHttpEncoderA::_AnsiCharToUtf8Char(char* szUtf8Char, const char* szAnsiChar, UINT nCodePage)
{
    if (!szUtf8Char || !szAnsiChar)
        ThrowHttpClientExceptionA("CHttpEncoderA::_AnsiCharToUtf8Char: szUtf8Char and szAnsiChar can not be NULL.", 0);
    // units holds up to a surrogate pair plus terminator. The UTF-8 output is capped at 7 bytes
    // including the terminator, which fits the callers' 8-byte buffers.
    wchar_t units[3] = {};
    if (MultiByteToWideChar(nCodePage, 0, szAnsiChar, -1, units, 3) == 0)
        ThrowHttpClientExceptionA(HTTPCLIENT_ERR_MULTIBYTETOWIDECHAR_FAILED, GetLastError());
    if (WideCharToMultiByte(CP_UTF8, 0, units, -1, szUtf8Char, 7, nullptr, nullptr) == 0)
        ThrowHttpClientExceptionA(HTTPCLIENT_ERR_WIDECHARTOMULTIBYTE_FAILED, GetLastError());
    return szUtf8Char;
}

char* CHttpEncoderA::_Utf8CharToAnsiChar(char* szAnsiChar, const char* szUtf8Char, UINT nCodePage)
{
    if (!szAnsiChar || !szUtf8Char)
        ThrowHttpClientExceptionA("CHttpEncoderA::_Utf8CharToAnsiChar: szAnsiChar and szUtf8Char can not be NULL.", 0);
    return Utf8CharToAnsiChar<true>(szAnsiChar, szUtf8Char, nCodePage);
}

}  // namespace Tarvo
