/*
 * Provides wide and narrow text conversions, either through the CRT wrappers under a chosen locale
 * or through the Windows code-page calls. It also covers case mapping, trimming, replacing,
 * splitting, and hexadecimal and byte dumps. The string-returning conversions give an empty text
 * on any failure rather than an error code. The Alloc variants hand a new[] buffer over to the
 * caller.
 */
#include "engine/util/StringUtil.h"

#include <climits>
#include <cstdint>
#include <sstream>

#include "win/codepage.h"

using tessel::crt::CrtLocale;

// Both copies are lowered in the C locale before they are compared, so "ABC" against "abd" gives a
// negative result.
int CompareNoCase(const std::wstring& a, const std::wstring& b)
{
    std::wstring left = a;
    std::wstring right = b;
    MakeLower(left);
    MakeLower(right);
    return left.compare(right);
}

std::string WideToNarrow(const std::wstring& text)
{
    return WideToNarrow(text, CrtLocale::C);
}

std::string WideToNarrow(const std::wstring& text, CrtLocale locale)
{
    // The first call, with a null buffer, only counts the bytes needed. A result of -1 means a
    // character the locale cannot convert, and the result is then empty.
    const size_t needed = tessel::crt::wcstombs(nullptr, text.c_str(), 0, locale);
    if (text.empty() || needed == static_cast<size_t>(-1))
        return std::string();
    std::string buffer(needed, '\0');
    buffer.resize(tessel::crt::wcstombs(buffer.data(), text.c_str(), buffer.size(), locale));
    return buffer;
}

std::wstring NarrowToWide(const std::string& text, CrtLocale locale)
{
    const size_t needed = tessel::crt::mbstowcs(nullptr, text.c_str(), 0, locale);
    if (text.empty() || needed == static_cast<size_t>(-1))
        return std::wstring();
    std::wstring buffer(needed, L'\0');
    buffer.resize(tessel::crt::mbstowcs(buffer.data(), text.c_str(), buffer.size(), locale));
    return buffer;
}

void MakeLower(std::wstring& text)
{
    for (wchar_t& c : text)
        c = static_cast<wchar_t>(tessel::crt::towlower(c, CrtLocale::C));
}

void MakeUpper(std::wstring& text)
{
    for (wchar_t& c : text)
        c = static_cast<wchar_t>(tessel::crt::towupper(c, CrtLocale::C));
}

void MakeLower(std::string& text)
{
    // Each char is cast through unsigned char, so bytes above 0x7F arrive as 128 to 255 instead of
    // as negative values.
    for (char& c : text)
        c = static_cast<char>(tessel::crt::tolower(static_cast<unsigned char>(c)));
}

void MakeUpper(std::string& text)
{
    for (char& c : text)
        c = static_cast<char>(tessel::crt::toupper(static_cast<unsigned char>(c)));
}

int MultiByteToWideAlloc(const char* text, wchar_t** out, UINT codePage)
{
    if (!text || !out)
        return 0;
    const size_t length = std::char_traits<char>::length(text);
    if (length > INT_MAX)
        return 0;
    // The first call only measures the result. An empty text or a failed conversion returns 0 or
    // less and leaves *out unchanged.
    const int count = MultiByteToWideChar(codePage, 0, text, static_cast<int>(length), nullptr, 0);
    if (count <= 0)
        return count;
    // One extra value-initialised element leaves the buffer zero-terminated. The caller owns it
    // and frees it with delete[].
    wchar_t* buffer = new wchar_t[static_cast<size_t>(count) + 1]();
    const int converted = MultiByteToWideChar(codePage, 0, text, static_cast<int>(length), buffer, count);
    if (converted <= 0) {
        delete[] buffer;
        return converted;
    }
    *out = buffer;
    return converted;
}

int WideToMultiByteAlloc(const wchar_t* text, char** out, UINT codePage)
{
    if (!text || !out)
        return 0;
    const size_t length = std::char_traits<wchar_t>::length(text);
    if (length > INT_MAX)
        return 0;
    const int count = WideCharToMultiByte(codePage, 0, text, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
    if (count <= 0)
        return count;
    // As above, the buffer is zero-terminated, owned by the caller and freed with delete[].
    char* buffer = new char[static_cast<size_t>(count) + 1]();
    const int converted =
        WideCharToMultiByte(codePage, 0, text, static_cast<int>(length), buffer, count, nullptr, nullptr);
    if (converted <= 0) {
        delete[] buffer;
        return converted;
    }
    *out = buffer;
    return converted;
}

std::wstring MultiByteToWide(std::string text, UINT codePage)
{
    // A length above INT_MAX cannot be passed to the Windows call, so it gives an empty text, as
    // any failure does.
    if (text.empty() || text.size() > INT_MAX)
        return std::wstring();
    const int length = static_cast<int>(text.size());
    const int count = MultiByteToWideChar(codePage, 0, text.data(), length, nullptr, 0);
    if (count <= 0)
        return std::wstring();
    std::wstring wide(static_cast<size_t>(count), L'\0');
    if (MultiByteToWideChar(codePage, 0, text.data(), length, wide.data(), count) <= 0)
        return std::wstring();
    return wide;
}

std::string WideToMultiByte(std::wstring text, UINT codePage)
{
    if (text.empty() || text.size() > INT_MAX)
        return std::string();
    const int length = static_cast<int>(text.size());
    const int count = WideCharToMultiByte(codePage, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    if (count <= 0)
        return std::string();
    std::string narrow(static_cast<size_t>(count), '\0');
    if (WideCharToMultiByte(codePage, 0, text.data(), length, narrow.data(), count, nullptr, nullptr) <= 0)
        return std::string();
    return narrow;
}

std::wstring NarrowToWide(const char* text, size_t count)
{
    if (!text || count == 0)
        return std::wstring();
    std::wstring buffer(count, L'\0');
    // Each wide character uses at least one byte, so a buffer of count characters holds any
    // conversion of count bytes. Conversion stops at a zero byte.
    const size_t converted = tessel::crt::mbstowcs(buffer.data(), text, count, CrtLocale::C);
    if (converted == static_cast<size_t>(-1))
        return std::wstring();
    buffer.resize(converted);
    return buffer;
}

std::wstring NarrowToWide(const std::string& text)
{
    return NarrowToWide(text.c_str(), text.size());
}

void TrimChar(std::wstring& text, wchar_t ch)
{
    const size_t first = text.find_first_not_of(ch);
    if (first == std::wstring::npos) {
        text.clear();
        return;
    }
    const size_t last = text.find_last_not_of(ch);
    // For example, "--a-b--" trimmed of '-' gives "a-b". A text made only of that character
    // becomes empty.
    text = text.substr(first, last - first + 1);
}

void TrimQuotes(std::wstring& text)
{
    TrimChar(text, L' ');
    // After spaces are trimmed, at most one quote is removed from each end. So a quoted x with
    // blanks around it gives x, and spaces inside the quotes stay.
    if (!text.empty() && text.front() == L'"')
        text.erase(0, 1);
    if (!text.empty() && text.back() == L'"')
        text.pop_back();
}

std::wstring RemoveColons(std::wstring text)
{
    std::wstring result;
    for (wchar_t c : text)
        if (c != L':')
            result += c;
    return result;
}

std::wstring RemoveSeparators(std::wstring text)
{
    std::wstring result;
    // For example, "00:1A. 2B" gives "001A2B".
    for (wchar_t c : RemoveColons(std::move(text)))
        if (c != L' ' && c != L'.')
            result += c;
    return result;
}

bool IsAscii(std::wstring text)
{
    for (wchar_t c : text)
        if (static_cast<uint32_t>(c) >= 0x80)
            return false;
    return true;
}

std::wstring ReplaceAll(const std::wstring& source, const std::wstring& search, const std::wstring& replacement)
{
    std::wstring result = source;
    if (search.empty())
        return result;
    size_t position = result.find(search);
    while (position != std::wstring::npos) {
        result.replace(position, search.size(), replacement);
        // Searching resumes after the inserted text, so a replacement that contains the searched
        // text is not matched again. For example, "aaa" with "a" replaced by "aa" gives "aaaaaa".
        position = result.find(search, position + replacement.size());
    }
    return result;
}

std::wstring ReplaceAllFromStart(const std::wstring& source, const std::wstring& search,
                                 const std::wstring& replacement)
{
    // A replacement that holds the searched text would match again at once and never finish, so
    // the source comes back unchanged.
    if (search.empty() || replacement.find(search) != std::wstring::npos)
        return source;
    // One pass that steps back over each replacement: `done` never holds an
    // occurrence, and all occurrences have one length, so the first one to
    // end is the one a scan from the beginning finds first. A replacement
    // shorter than the searched text shortens the text at every step; any
    // other may go on for ever, or end only beyond any sensible size, so its
    // work is bounded.
    const bool bounded = replacement.size() >= search.size();
    std::wstring done;
    std::wstring pending(source.rbegin(), source.rend());  // read from its back
    size_t replacements = 0;
    while (!pending.empty()) {
        done.push_back(pending.back());
        pending.pop_back();
        // For example, "aab" with "ab" replaced by "b" first becomes "ab", which is then replaced
        // again to give "b"; ReplaceAll would give "ab".
        if (done.size() < search.size() || done.compare(done.size() - search.size(), search.size(), search) != 0)
            continue;
        done.resize(done.size() - search.size());
        pending.append(replacement.rbegin(), replacement.rend());
        // When either limit is passed, the source is returned unchanged instead of a partial
        // result.
        if (bounded && (++replacements > kReplaceFromStartMaxSteps ||
                        done.size() + pending.size() > source.size() + kReplaceFromStartMaxGrowth))
            return source;
    }
    return done;
}

void HexEncode(const BYTE* bytes, size_t length, std::wstring& out, bool spaced)
{
    static const wchar_t kDigits[] = L"0123456789abcdef";
    out.clear();
    if (!bytes)
        return;
    // Digits are lower case. With spaced, a blank follows every pair including the last, so 0x0A,
    // 0xFF gives "0a ff ". A null pointer leaves out empty.
    for (size_t i = 0; i < length; ++i) {
        out += kDigits[bytes[i] >> 4];
        out += kDigits[bytes[i] & 0x0F];
        if (spaced)
            out += L' ';
    }
}

std::wstring HexEncode(const BYTE* bytes, size_t length, bool spaced)
{
    std::wstring out;
    HexEncode(bytes, length, out, spaced);
    return out;
}

void BytesToText(const BYTE* bytes, size_t length, std::wstring& out, bool spaced)
{
    out.clear();
    if (!bytes)
        return;
    for (size_t i = 0; i < length; ++i) {
        const BYTE b = bytes[i];
        // Zero, backspace, line feed, form feed and carriage return show as '.'. Other bytes are
        // sign-extended, so 0x41 gives 'A' and 0xE9 gives the code unit 0xFFE9.
        if (b == 0 || b == 8 || b == 10 || b == 12 || b == 13)
            out += L'.';
        else  // a signed 8-bit value widened to a 16-bit code unit
            out += static_cast<wchar_t>(static_cast<uint16_t>(static_cast<int16_t>(static_cast<int8_t>(b))));
        // Unlike HexEncode, no blank follows the last byte.
        if (spaced && i + 1 < length)
            out += L' ';
    }
}

std::wstring BytesToText(const BYTE* bytes, size_t length, bool spaced)
{
    std::wstring out;
    BytesToText(bytes, length, out, spaced);
    return out;
}

std::wstring HexDump(const BYTE* bytes, size_t length)
{
    return HexDump(bytes, length, false);
}

// Each line holds 16 bytes. It starts with a four-digit hexadecimal offset, followed by the bytes
// in groups of four with an extra blank before each group. A column of printable ASCII follows,
// with '.' for every other byte.
std::wstring HexDump(const BYTE* bytes, size_t length, bool upperCase)
{
    std::wostringstream out;
    out << std::hex << (upperCase ? std::uppercase : std::nouppercase);
    out.fill(L'0');
    std::wstring column;
    for (size_t i = 0; bytes && i < length; ++i) {
        if (i % 16 == 0) {
            if (i > 0)
                out << column << L'\n';
            column = L"  ";
            // The stream's width resets after each output, so it is set again before every number.
            out.width(4);
            out << i << L"  ";
        }
        if (i % 4 == 0)
            out << L' ';
        out.width(2);
        out << static_cast<unsigned>(bytes[i]) << L' ';
        column += bytes[i] >= 0x20 && bytes[i] < 0x7F ? static_cast<wchar_t>(bytes[i]) : L'.';
    }
    // This pads a short last line so its column lines up, using 3 places per missing byte and 4 at
    // a group start. For 20 bytes, padding runs for positions 20 to 31.
    for (size_t i = bytes ? length : 0; i % 16 != 0; ++i)
        out << (i % 4 == 0 ? L"    " : L"   ");
    out << column;
    return out.str();
}

int HexToInt(std::wstring text)
{
    // Only the text after the first 'x' is read, so "0x1F" reads as "1F".
    const size_t x = text.find(L'x');
    if (x != std::wstring::npos)
        text = text.substr(x + 1);
    // 32 bits hold eight digits; leading ones beyond them are dropped.
    if (text.size() > 8)
        text = text.substr(text.size() - 8);
    uint32_t value = 0;
    for (wchar_t c : text) {
        uint32_t digit = 0;
        // Any other character counts as digit 0 but still shifts the value, so "1G" gives 0x10.
        if (c >= L'a' && c <= L'f')
            digit = static_cast<uint32_t>(c - L'a' + 10);
        else if (c >= L'A' && c <= L'F')
            digit = static_cast<uint32_t>(c - L'A' + 10);
        else if (c >= L'0' && c <= L'9')
            digit = static_cast<uint32_t>(c - L'0');
        value = (value << 4) | digit;
    }
    return static_cast<int>(value);
}

std::vector<std::wstring> Split(const std::wstring& text, const std::wstring& delimiters)
{
    std::vector<std::wstring> fields;
    // An empty text gives no fields, while a text of a single delimiter gives two empty ones.
    if (text.empty())
        return fields;
    size_t position = 0;
    for (;;) {
        const size_t delimiter = text.find_first_of(delimiters, position);
        if (delimiter == std::wstring::npos)
            break;
        // Adjacent delimiters give empty fields, so "a,,b" with "," gives "a", "" and "b".
        fields.push_back(text.substr(position, delimiter - position));
        position = delimiter + 1;
    }
    fields.push_back(text.substr(position));
    return fields;
}

void Tokenize(const std::wstring& text, const std::wstring& delimiters, std::vector<std::wstring>& out, bool dropEmpty)
{
    // Fields are appended to out, which is not cleared first.
    for (std::wstring& field : Split(text, delimiters))
        if (!dropEmpty || !field.empty())
            out.push_back(std::move(field));
}
