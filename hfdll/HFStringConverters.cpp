/*
 * Runs one HFStringConversion call, or a plain copy for the same-encoding pairs, into a string the
 * caller owns, and drops the bool result, so a failure shows only in that string. The Ex classes
 * wrap these converters: each constructor runs one on its own member string, copies and
 * assignments duplicate that string, and the conversion operator hands out a pointer into it.
 */
#include "hfdll/HFStringConverters.h"

#include <cstring>
#include <cwchar>

#include "hfdll/HFStringConversion.h"

namespace HalvernFramework {

using Inner::THFString;

namespace {

// Zero for a null text, so a null input reaches the conversion routines as length 0.
unsigned narrowLength(const char* text)
{
    return text ? static_cast<unsigned>(std::strlen(text)) : 0;
}
unsigned wideLength(const wchar_t* text)
{
    return text ? static_cast<unsigned>(std::wcslen(text)) : 0;
}

}  // namespace

HFAnsi2Wide::HFAnsi2Wide(THFString<wchar_t>& target, const char* text)
{
    // The count includes the terminator, as Ansi2WString accepts: "abc" passes 4. A null text
    // passes 0, which fails and leaves target unchanged.
    HFStringConversion::Ansi2WString(target, text, text ? narrowLength(text) + 1 : 0);
}

HFAnsi2Wide::HFAnsi2Wide(THFString<wchar_t>& target, const char* text, unsigned count)
{
    HFStringConversion::Ansi2WString(target, text, count);
}

HFWide2Ansi::HFWide2Ansi(THFString<char>& target, const wchar_t* text)
{
    // Unlike the narrow-to-wide form, the count excludes the terminator: L"abc" passes 3. A null
    // text passes 0 and target keeps its text.
    HFStringConversion::Wide2AString(target, text, wideLength(text));
}

HFWide2Ansi::HFWide2Ansi(THFString<char>& target, const wchar_t* text, unsigned count)
{
    HFStringConversion::Wide2AString(target, text, count);
}

HFUtf82Wide::HFUtf82Wide(THFString<wchar_t>& target, const char* text)
{
    // The length excludes the terminator. For a null text it is 0, which Utf82WString treats as
    // the empty text, clearing target and succeeding, unlike the ANSI forms.
    HFStringConversion::Utf82WString(target, text, narrowLength(text));
}

HFUtf82Wide::HFUtf82Wide(THFString<wchar_t>& target, const char* text, unsigned count)
{
    HFStringConversion::Utf82WString(target, text, count);
}

HFWide2Utf8::HFWide2Utf8(THFString<char>& target, const wchar_t* text)
{
    HFStringConversion::Wide2Utf8String(target, text, wideLength(text));
}

HFWide2Utf8::HFWide2Utf8(THFString<char>& target, const wchar_t* text, unsigned count)
{
    HFStringConversion::Wide2Utf8String(target, text, count);
}

HFWide2Wide::HFWide2Wide(THFString<wchar_t>& target, const wchar_t* text)
{
    target.assign(text);
}
HFWide2Wide::HFWide2Wide(THFString<wchar_t>& target, const wchar_t* text, unsigned count)
{
    target.assign(text, count);
}

HFAnsi2Ansi::HFAnsi2Ansi(THFString<char>& target, const char* text)
{
    target.assign(text);
}
HFAnsi2Ansi::HFAnsi2Ansi(THFString<char>& target, const char* text, unsigned count)
{
    target.assign(text, count);
}

HFUtf82Utf8::HFUtf82Utf8(THFString<char>& target, const char* text)
{
    target.assign(text);
}
HFUtf82Utf8::HFUtf82Utf8(THFString<char>& target, const char* text, unsigned count)
{
    target.assign(text, count);
}

HFAnsi2WideEx::HFAnsi2WideEx(const char* text)
{
    // The converter object is only a temporary; its constructor has already written into m_text,
    // and on failure m_text holds whatever the conversion left.
    HFAnsi2Wide convert(m_text, text);
}
HFAnsi2WideEx::HFAnsi2WideEx(const HFAnsi2WideEx& other) : m_text(other.m_text)
{
}
HFAnsi2WideEx& HFAnsi2WideEx::operator=(const HFAnsi2WideEx& other)
{
    if (this != &other)
        m_text = other.m_text;
    return *this;
}
HFAnsi2WideEx::~HFAnsi2WideEx()
{
    m_text.clear();
}
HFAnsi2WideEx::operator const wchar_t*() const
{
    // Points into storage owned by m_text, so the pointer is usable only while this object lives
    // and is not assigned to.
    return &m_text[0];
}

HFUtf82WideEx::HFUtf82WideEx(const char* text)
{
    HFUtf82Wide convert(m_text, text);
}
HFUtf82WideEx::HFUtf82WideEx(const HFUtf82WideEx& other) : m_text(other.m_text)
{
}
HFUtf82WideEx& HFUtf82WideEx::operator=(const HFUtf82WideEx& other)
{
    if (this != &other)
        m_text = other.m_text;
    return *this;
}
HFUtf82WideEx::~HFUtf82WideEx()
{
    m_text.clear();
}
HFUtf82WideEx::operator const wchar_t*() const
{
    return &m_text[0];
}

HFWide2AnsiEx::HFWide2AnsiEx(const wchar_t* text)
{
    // A null text passes length 0, which fails without changing m_text.
    HFWide2Ansi convert(m_text, text);
}
HFWide2AnsiEx::HFWide2AnsiEx(const HFWide2AnsiEx& other) : m_text(other.m_text)
{
}
HFWide2AnsiEx& HFWide2AnsiEx::operator=(const HFWide2AnsiEx& other)
{
    if (this != &other)
        m_text = other.m_text;
    return *this;
}
HFWide2AnsiEx::~HFWide2AnsiEx()
{
    m_text.clear();
}
HFWide2AnsiEx::operator const char*() const
{
    return &m_text[0];
}

HFWide2Utf8Ex::HFWide2Utf8Ex(const wchar_t* text)
{
    HFWide2Utf8 convert(m_text, text);
}
HFWide2Utf8Ex::HFWide2Utf8Ex(const HFWide2Utf8Ex& other) : m_text(other.m_text)
{
}
HFWide2Utf8Ex& HFWide2Utf8Ex::operator=(const HFWide2Utf8Ex& other)
{
    if (this != &other)
        m_text = other.m_text;
    return *this;
}
HFWide2Utf8Ex::~HFWide2Utf8Ex()
{
    m_text.clear();
}
HFWide2Utf8Ex::operator const char*() const
{
    return &m_text[0];
}

}  // namespace HalvernFramework
