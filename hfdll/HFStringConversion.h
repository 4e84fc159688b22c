// Conversions between the framework's wide texts and narrow text of the ANSI
// code page (the C runtime's current locale) or UTF-8.
#pragma once

#include "hfdll/HFDLLExport.h"
#include "hfdll/THFString.h"

namespace HalvernFramework {

class HFDLL_API HFStringConversion {
public:
    // Failure result of Ansi2Wide / Wide2Ansi.
    static constexpr unsigned npos = 0xFFFFFFFFu;

    // The C runtime's conversion of the terminated src into at most n
    // characters of dst (counting only when dst is null). Returns the
    // characters written, or npos for a null src, n = 0 or an invalid text.
    static unsigned Ansi2Wide(wchar_t* dst, const char* src, unsigned n);
    static unsigned Wide2Ansi(char* dst, const wchar_t* src, unsigned n);

    // Narrow text of the current locale to wide. len counts src's bytes and
    // may include its terminator; the form without len takes the length plus
    // one. False (out keeps its text) for a null, empty or invalid text.
    static bool Ansi2WString(Inner::THFString<wchar_t>& out, const char* src, unsigned len);
    static bool Ansi2WString(Inner::THFString<wchar_t>& out, const char* src);

    // Wide to narrow text of the current locale: the first len characters
    // of src. False (out keeps its text) for a null or empty text or a
    // character the locale cannot hold.
    static bool Wide2AString(Inner::THFString<char>& out, const wchar_t* src, unsigned len);
    static bool Wide2AString(Inner::THFString<char>& out, const wchar_t* src);

    // Strict UTF-8 to UTF-16 of len bytes. False and an empty out for any
    // ill-formed or truncated input; a null src of length 0 is the empty text.
    static bool Utf82WString(Inner::THFString<wchar_t>& out, const char* src, unsigned len);
    static bool Utf82WString(Inner::THFString<wchar_t>& out, const char* src);

    // Strict UTF-16 to UTF-8 of len characters; a lone surrogate fails.
    static bool Wide2Utf8String(Inner::THFString<char>& out, const wchar_t* src, unsigned len);
    static bool Wide2Utf8String(Inner::THFString<char>& out, const wchar_t* src);
};

}  // namespace HalvernFramework
