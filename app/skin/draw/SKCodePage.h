// The code page in which the toolkit converts narrow texts, and the
// character set of the fonts it makes: the current resource manager's
// (resource/), which registers itself as their source when its code is
// loaded. Without a source they are the system's ANSI code page and the
// default character set.
#pragma once

#include <string>

#include "win/types.h"

struct SKTextLocaleSource {
    UINT (*conversionCodePage)() = nullptr;
    BYTE (*fontCharset)() = nullptr;
};
void SKSetTextLocaleSource(const SKTextLocaleSource& source);
UINT SKTextConversionCodePage();
BYTE SKTextFontCharset();

// Wide text in the current manager's conversion code page, owned here.
class CSKWideToCodePage {
public:
    explicit CSKWideToCodePage(LPCWSTR text, int length = -1);
    operator LPCSTR() const { return m_text.c_str(); }
    LPCSTR c_str() const { return m_text.c_str(); }
    int GetLength() const { return static_cast<int>(m_text.size()); }

private:
    std::string m_text;
};

// Text of the current manager's conversion code page as wide text, owned here.
class CSKCodePageToWide {
public:
    explicit CSKCodePageToWide(LPCSTR text, int length = -1);
    operator LPCWSTR() const { return m_text.c_str(); }
    LPCWSTR c_str() const { return m_text.c_str(); }
    int GetLength() const { return static_cast<int>(m_text.size()); }

private:
    std::wstring m_text;
};
