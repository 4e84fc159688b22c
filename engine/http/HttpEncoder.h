// The encoding policies of the HTTP client: URL encoding, UTF-8 and the ANSI
// code page, each with a length operation (characters without the
// terminator) and the operation that writes into a caller's buffer of at
// least length + 1 characters.
#pragma once

#include "engine/http/HttpClientException.h"
#include "win/types.h"

namespace Tarvo {

// Characters of the URL-encoded form of a narrow text: 1 for every letter,
// digit or space, 3 for every other byte.
DWORD _UrlEncodeLen(const char* szStr);

class CHttpEncoderW {
public:
    static DWORD UrlEncodeLenA(const wchar_t* szStr, BOOL bUtf8Encoding, UINT nCodePage);
    static DWORD UrlEncodeLenW(const wchar_t* szStr, BOOL bUtf8Encoding, UINT nCodePage);
    static char* UrlEncodeA(char* szBuff, const wchar_t* szStr, BOOL bUtf8Encoding, UINT nCodePage);
    static wchar_t* UrlEncodeW(wchar_t* szBuff, const wchar_t* szStr, BOOL bUtf8Encoding, UINT nCodePage);
    static DWORD UrlEncodeLen(const wchar_t* szStr, BOOL bUtf8Encoding, UINT nCodePage);
    static wchar_t* UrlEncode(wchar_t* szBuff, const wchar_t* szStr, BOOL bUtf8Encoding, UINT nCodePage);

    static DWORD UrlDecodeLenA(const wchar_t* szEncoded, BOOL bUtf8Encoding, UINT nCodePage);
    static DWORD UrlDecodeLenW(const wchar_t* szEncoded, BOOL bUtf8Encoding, UINT nCodePage);
    static char* UrlDecodeA(char* szBuff, const wchar_t* szEncoded, BOOL bUtf8Encoding, UINT nCodePage);
    static wchar_t* UrlDecodeW(wchar_t* szBuff, const wchar_t* szEncoded, BOOL bUtf8Encoding, UINT nCodePage);

    static DWORD Utf8EncodeLen(const wchar_t* szStr);
    static char* Utf8Encode(char* szBuff, const wchar_t* szStr);
    static DWORD Utf8DecodeLen(const char* szUtf8);
    static wchar_t* Utf8Decode(wchar_t* szBuff, const char* szUtf8);

    static DWORD AnsiEncodeLen(const wchar_t* szStr, UINT nCodePage);
    static char* AnsiEncode(char* szBuff, const wchar_t* szStr, UINT nCodePage);
    static DWORD AnsiDecodeLen(const char* szAnsi, UINT nCodePage);
    static wchar_t* AnsiDecode(wchar_t* szBuff, const char* szAnsi, UINT nCodePage);

    // One UTF-8 character in the code page; szAnsiChar holds at least 5 bytes
    // (a character of the UTF-8 ANSI code page takes up to 4).
    static char* _Utf8CharToAnsiChar(char* szAnsiChar, const char* szUtf8Char, UINT nCodePage);
};

class CHttpEncoderA {
public:
    static DWORD UrlEncodeLenA(const char* szStr, BOOL bUtf8Encoding, UINT nCodePage);
    static DWORD UrlEncodeLenW(const char* szStr, BOOL bUtf8Encoding, UINT nCodePage);
    static char* UrlEncodeA(char* szBuff, const char* szStr, BOOL bUtf8Encoding, UINT nCodePage);
    static wchar_t* UrlEncodeW(wchar_t* szBuff, const char* szStr, BOOL bUtf8Encoding, UINT nCodePage);
    static DWORD UrlEncodeLen(const char* szStr, BOOL bUtf8Encoding, UINT nCodePage);
    static char* UrlEncode(char* szBuff, const char* szStr, BOOL bUtf8Encoding, UINT nCodePage);

    static DWORD UrlDecodeLenA(const char* szEncoded, BOOL bUtf8Encoding, UINT nCodePage);
    static DWORD UrlDecodeLenW(const char* szEncoded, BOOL bUtf8Encoding, UINT nCodePage);
    static char* UrlDecodeA(char* szBuff, const char* szEncoded, BOOL bUtf8Encoding, UINT nCodePage);
    static wchar_t* UrlDecodeW(wchar_t* szBuff, const char* szEncoded, BOOL bUtf8Encoding, UINT nCodePage);

    // The narrow text is in the code page.
    static DWORD Utf8EncodeLen(const char* szStr, UINT nCodePage);
    static char* Utf8Encode(char* szBuff, const char* szStr, UINT nCodePage);
    static DWORD Utf8DecodeLen(const char* szUtf8, UINT nCodePage);
    static char* Utf8Decode(char* szBuff, const char* szUtf8, UINT nCodePage);

    static DWORD AnsiEncodeLen(const char* szStr, UINT nCodePage);
    static char* AnsiEncode(char* szBuff, const char* szStr, UINT nCodePage);
    static DWORD AnsiDecodeLen(const char* szAnsi, UINT nCodePage);
    static char* AnsiDecode(char* szBuff, const char* szAnsi, UINT nCodePage);

    // One character in the code page as UTF-8; szUtf8Char holds at least 7 bytes.
    static char* _AnsiCharToUtf8Char(char* szUtf8Char, const char* szAnsiChar, UINT nCodePage);
    static char* _Utf8CharToAnsiChar(char* szAnsiChar, const char* szUtf8Char, UINT nCodePage);
};

}  // namespace Tarvo
