/*
 * Converts between digit text, byte arrays and integers, and renders bytes as upper-case
 * hexadecimal text. The unnamed-namespace helpers do the shared work: ParseDigitRun backs both
 * digit parsers, ScanHex reads each hexadecimal field, and AppendHex formats bytes. The byte and
 * text conversions report 1 whatever their input.
 */
#include "engine/util/HexConversion.h"

#include <cmath>
#include <cstring>

#include "engine/util/StringUtil.h"
#include "win/codepage.h"

namespace {

int DigitValue(char c, int base)
{
    switch (base) {
    case 2:
        return c == '0' || c == '1' ? c - '0' : -1;
    case 8:
        return c >= '0' && c <= '7' ? c - '0' : -1;
    case 16:
        // Lower-case a-f are not digits here, so "1f" in base 16 makes the whole run give 0.
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    default:
        return -1;
    }
}

int ParseDigitRun(const char* text, size_t length, int base)
{
    if (!text || (base != 2 && base != 8 && base != 16))
        return 0;
    unsigned value = 0;
    unsigned weight = 1;
    // Walks from the last character to the first with a weight that grows by the base: "1F" in
    // base 16 is 15*1 + 1*16 = 31.
    for (size_t i = length; i > 0; --i) {
        const int digit = DigitValue(text[i - 1], base);
        if (digit < 0)
            return 0;
        value += static_cast<unsigned>(digit) * weight;
        weight *= static_cast<unsigned>(base);
    }
    return static_cast<int>(value);
}

// What "%x" (or "%lx") reads from the start of the text: white space, a sign,
// an optional 0x and the hexadecimal digits; 0 when nothing is read.
uint32_t ScanHex(const wchar_t* text, size_t length)
{
    size_t i = 0;
    while (i < length && (text[i] == L' ' || (text[i] >= L'\t' && text[i] <= L'\r')))
        ++i;
    bool negative = false;
    if (i < length && (text[i] == L'+' || text[i] == L'-'))
        negative = text[i++] == L'-';
    // The prefix is skipped only when both of its characters lie inside the field.
    if (i + 1 < length && text[i] == L'0' && (text[i + 1] == L'x' || text[i + 1] == L'X'))
        i += 2;
    uint32_t value = 0;
    for (; i < length && IsHexDigit(text[i]); ++i) {
        const wchar_t c = text[i];
        const uint32_t digit = c <= L'9' ? c - L'0' : (c | 0x20) - L'a' + 10;
        value = value * 16 + digit;
    }
    // A minus gives the two's complement, as scanf does: "-1" reads as 0xFFFFFFFF.
    return negative ? 0u - value : value;
}

int AppendHex(const BYTE* bytes, CString* text, int count, const wchar_t* format)
{
    if (!text)
        return 1;
    for (int i = 0; bytes && i < count; ++i)
        text->AppendFormat(format, bytes[i]);
    // Upper-cases the whole text, including what it held before the call, even when nothing was
    // appended.
    text->MakeUpper();
    return 1;
}

}  // namespace

int ParseDigits(const char* text, int base)
{
    return ParseDigitRun(text, text ? std::strlen(text) : 0, base);
}

int ParseTwoDigits(const char* text, int base)
{
    return ParseDigitRun(text, text ? strnlen(text, 2) : 0, base);
}

int BytesToUInt64(const BYTE* bytes, uint64_t* value)
{
    uint64_t result = 0;
    // Reads bytes[0] to bytes[7], so the caller must supply all eight.
    for (int i = 0; i < 8; ++i)
        result = (result << 8) | bytes[i];
    *value = result;
    return 1;
}

int HexBytesToUInt(const BYTE* bytes, int count, uint32_t* value)
{
    double sum = 0;
    // Whole bytes, not nibbles, take the weights: {1, 2} gives 1 + 2*16 = 33.
    for (int i = 0; i < count; ++i)
        sum += bytes[i] * std::pow(16.0, i);
    // Past 2^63 the conversion has no 64-bit value; its low 32 bits are 0.
    *value = std::isfinite(sum) && sum < 9223372036854775808.0 ? static_cast<uint32_t>(static_cast<int64_t>(sum)) : 0;
    return 1;
}

int ParseBracketHex64(CString text, uint64_t* value)
{
    text.Remove(L'[');
    text.Remove(L']');
    const wchar_t* s = text.GetString();
    const size_t length = static_cast<size_t>(text.GetLength());
    // The first eight characters left after the brackets are removed form the high half; "1F"
    // alone gives 0x1F00000000 with a low half of 0.
    const uint32_t high = ScanHex(s, length < 8 ? length : 8);
    const uint32_t low = length > 8 ? ScanHex(s + 8, length - 8 < 8 ? length - 8 : 8) : 0;
    *value = (static_cast<uint64_t>(high) << 32) | low;
    return 1;
}

int HexTextToBytes(CString text, BYTE* bytes, size_t capacity)
{
    const wchar_t* s = text.GetString();
    const size_t length = static_cast<size_t>(text.GetLength());
    size_t out = 0;
    // "ABC" gives 0xAB and then 0x0C, the last field being a single character.
    for (size_t i = 0; i < length && out < capacity; i += 2)
        bytes[out++] = static_cast<BYTE>(ScanHex(s + i, length - i < 2 ? length - i : 2) & 0xFF);
    return 1;
}

int BytesToHexText(const BYTE* bytes, CString* text, int count)
{
    return AppendHex(bytes, text, count, L"%.2x");
}

int BytesToBracketHexText(const BYTE* bytes, CString* text, int count)
{
    return AppendHex(bytes, text, count, L"[%.2x]");
}

int TextToBytes(CString text, std::vector<BYTE>* bytes)
{
    const std::string narrow = WideToMultiByte(std::wstring(text.GetString(), text.GetLength()), CP_ACP);
    // Appends after what the vector already holds.
    bytes->insert(bytes->end(), narrow.begin(), narrow.end());
    return 1;
}

bool IsHexDigit(wchar_t c)
{
    return (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f') || (c >= L'A' && c <= L'F');
}
