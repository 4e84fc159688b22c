// Converter classes over HFStringConversion. The plain ones convert into a
// string the caller owns (a failed conversion shows only in that string);
// the Ex ones own their result, except the same-encoding Ex ones, which only
// hold the caller's pointer.
#pragma once

#include "hfdll/HFDLLExport.h"
#include "hfdll/THFString.h"

namespace HalvernFramework {

// Does all its work in the constructor and keeps no state; the target string holds the whole
// result.
class HFDLL_API HFAnsi2Wide {
public:
    // The form without count passes the text's length plus its terminator; the count form hands
    // count to Ansi2WString unchanged.
    HFAnsi2Wide(Inner::THFString<wchar_t>& target, const char* text);
    HFAnsi2Wide(Inner::THFString<wchar_t>& target, const char* text, unsigned count);
};

class HFDLL_API HFWide2Ansi {
public:
    // The form without count passes the length without the terminator.
    HFWide2Ansi(Inner::THFString<char>& target, const wchar_t* text);
    HFWide2Ansi(Inner::THFString<char>& target, const wchar_t* text, unsigned count);
};

class HFDLL_API HFUtf82Wide {
public:
    HFUtf82Wide(Inner::THFString<wchar_t>& target, const char* text);
    HFUtf82Wide(Inner::THFString<wchar_t>& target, const char* text, unsigned count);
};

class HFDLL_API HFWide2Utf8 {
public:
    HFWide2Utf8(Inner::THFString<char>& target, const wchar_t* text);
    HFWide2Utf8(Inner::THFString<char>& target, const wchar_t* text, unsigned count);
};

// Copies through THFString::assign, with no conversion and no check.
class HFDLL_API HFWide2Wide {
public:
    HFWide2Wide(Inner::THFString<wchar_t>& target, const wchar_t* text);
    HFWide2Wide(Inner::THFString<wchar_t>& target, const wchar_t* text, unsigned count);
};

class HFDLL_API HFAnsi2Ansi {
public:
    HFAnsi2Ansi(Inner::THFString<char>& target, const char* text);
    HFAnsi2Ansi(Inner::THFString<char>& target, const char* text, unsigned count);
};

// Copies without validating.
class HFDLL_API HFUtf82Utf8 {
public:
    HFUtf82Utf8(Inner::THFString<char>& target, const char* text);
    HFUtf82Utf8(Inner::THFString<char>& target, const char* text, unsigned count);
};

// Owns the wide result in m_text, which the constructor fills once through HFAnsi2Wide.
class HFDLL_API HFAnsi2WideEx {
public:
    explicit HFAnsi2WideEx(const char* text);
    HFAnsi2WideEx(const HFAnsi2WideEx& other);
    HFAnsi2WideEx& operator=(const HFAnsi2WideEx& other);
    ~HFAnsi2WideEx();
    // The returned pointer points into m_text and must not be used after this object is destroyed
    // or assigned to.
    operator const wchar_t*() const;

private:
    Inner::THFString<wchar_t> m_text;
};

// Follows the same pattern as HFAnsi2WideEx, but fills m_text through HFUtf82Wide, so a null text
// gives an empty result.
class HFDLL_API HFUtf82WideEx {
public:
    explicit HFUtf82WideEx(const char* text);
    HFUtf82WideEx(const HFUtf82WideEx& other);
    HFUtf82WideEx& operator=(const HFUtf82WideEx& other);
    ~HFUtf82WideEx();
    operator const wchar_t*() const;

private:
    Inner::THFString<wchar_t> m_text;
};

// Fills m_text through HFWide2Ansi, which passes the text's length without its terminator.
class HFDLL_API HFWide2AnsiEx {
public:
    explicit HFWide2AnsiEx(const wchar_t* text);
    HFWide2AnsiEx(const HFWide2AnsiEx& other);
    HFWide2AnsiEx& operator=(const HFWide2AnsiEx& other);
    ~HFWide2AnsiEx();
    operator const char*() const;

private:
    Inner::THFString<char> m_text;
};

class HFDLL_API HFWide2Utf8Ex {
public:
    explicit HFWide2Utf8Ex(const wchar_t* text);
    HFWide2Utf8Ex(const HFWide2Utf8Ex& other);
    HFWide2Utf8Ex& operator=(const HFWide2Utf8Ex& other);
    ~HFWide2Utf8Ex();
    operator const char*() const;

private:
    Inner::THFString<char> m_text;
};

// The same-encoding forms: the result is the caller's own text.
class HFDLL_API HFAnsi2AnsiEx {
public:
    // Stores the pointer as given and copies nothing, so text must outlive this object and any
    // pointer taken from it.
    explicit HFAnsi2AnsiEx(const char* text) : m_text(text) {}
    operator const char*() const { return m_text; }

private:
    const char* m_text;
};

class HFDLL_API HFUtf82Utf8Ex {
public:
    explicit HFUtf82Utf8Ex(const char* text) : m_text(text) {}
    operator const char*() const { return m_text; }

private:
    const char* m_text;
};

class HFDLL_API HFWide2WideEx {
public:
    explicit HFWide2WideEx(const wchar_t* text) : m_text(text) {}
    operator const wchar_t*() const { return m_text; }

private:
    const wchar_t* m_text;
};

}  // namespace HalvernFramework
