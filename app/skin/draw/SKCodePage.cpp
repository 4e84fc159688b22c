/*
 * Keeps the two registered locale callbacks in atomics and converts text between wide strings and
 * the code page they name. Each converter asks for the code page once, sizes the output with a
 * first call, converts with a second and keeps the result. Null, zero-length or unconvertible
 * input leaves the text empty, so c_str still gives an empty string.
 */
#include "app/skin/draw/SKCodePage.h"

#include <atomic>

#include "win/codepage.h"
#include "win/font.h"

namespace {

// Null until a source registers; the atomics let a registration on one thread be seen by readers
// on another.
std::atomic<UINT (*)()> g_conversionCodePage{nullptr};
std::atomic<BYTE (*)()> g_fontCharset{nullptr};

}  // namespace

void SKSetTextLocaleSource(const SKTextLocaleSource& source)
{
    // The two pointers are stored separately, so a reader between the stores can see the new code
    // page with the old charset; a null member restores the default.
    g_conversionCodePage.store(source.conversionCodePage);
    g_fontCharset.store(source.fontCharset);
}

UINT SKTextConversionCodePage()
{
    UINT (*source)() = g_conversionCodePage.load();
    return source ? source() : static_cast<UINT>(CP_ACP);
}

BYTE SKTextFontCharset()
{
    BYTE (*source)() = g_fontCharset.load();
    return source ? source() : static_cast<BYTE>(DEFAULT_CHARSET);
}

CSKWideToCodePage::CSKWideToCodePage(LPCWSTR text, int length)
{
    if (!text || length == 0)
        return;
    const UINT codePage = SKTextConversionCodePage();
    // With no buffer, the first call returns the bytes needed, terminator included when length is
    // -1.
    int needed = ::WideCharToMultiByte(codePage, 0, text, length, nullptr, 0, nullptr, nullptr);
    if (needed <= 0)
        return;
    std::string converted(static_cast<size_t>(needed), '\0');
    needed = ::WideCharToMultiByte(codePage, 0, text, length, converted.data(), needed, nullptr, nullptr);
    // The second call can fail or write fewer bytes; the string is cut to what was written, empty
    // on failure.
    converted.resize(needed > 0 ? static_cast<size_t>(needed) : 0);
    // A length of -1 converts the terminator too; it is not text.
    if (length < 0 && !converted.empty() && converted.back() == '\0')
        converted.pop_back();
    m_text = std::move(converted);
}

CSKCodePageToWide::CSKCodePageToWide(LPCSTR text, int length)
{
    if (!text || length == 0)
        return;
    const UINT codePage = SKTextConversionCodePage();
    int needed = ::MultiByteToWideChar(codePage, 0, text, length, nullptr, 0);
    if (needed <= 0)
        return;
    std::wstring converted(static_cast<size_t>(needed), L'\0');
    needed = ::MultiByteToWideChar(codePage, 0, text, length, converted.data(), needed);
    converted.resize(needed > 0 ? static_cast<size_t>(needed) : 0);
    // Same step as the narrow conversion: a length of -1 brings the wide terminator along.
    if (length < 0 && !converted.empty() && converted.back() == L'\0')
        converted.pop_back();
    m_text = std::move(converted);
}
