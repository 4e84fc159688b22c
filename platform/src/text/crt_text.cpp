// The C-runtime-style conversions and case folding of win/codepage.h.
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

#include "text/utf8_sequence.h"
#include "win/codepage.h"
#include "win/wtext.h"

namespace tessel::platform {

namespace {

// Read by every overload below that takes no locale argument. Being atomic, SetCrtLocale on one
// thread and a conversion on another never see a torn value, but nothing else is synchronized with
// it.
std::atomic<CrtLocale> g_crtLocale{CrtLocale::C};

// Simple case mappings of Latin-1, Latin Extended-A, Greek and Coptic,
// Cyrillic and its supplement, Armenian (all below kCaseLimit), Latin Extended
// Additional and the fullwidth Latin letters; the user's locale folds these.
// Other characters are their own case.
constexpr char16_t kCaseLimit = 0x590;

// Each table is indexed by a code unit below kCaseLimit. An entry equal to its own index means
// that unit has no mapping in that direction.
struct CaseTables {
    char16_t upper[kCaseLimit];
    char16_t lower[kCaseLimit];
};

// Every entry starts as its own case, then the calls below overwrite entries one by one. A later
// call wins over an earlier one for the same index, so order matters where ranges meet. Every
// index written must stay below kCaseLimit (0x590); the highest is 0x556 + 0x30 = 0x586 from the
// Armenian range.
constexpr CaseTables BuildCaseTables()
{
    CaseTables t{};
    for (char16_t c = 0; c < kCaseLimit; ++c)
        t.upper[c] = t.lower[c] = c;
    // Sets both directions, so the mapping round-trips. For example, pair(0x178, 0xFF) makes 0xFF
    // uppercase to 0x178 and 0x178 lowercase to 0xFF.
    const auto pair = [&](char16_t upper, char16_t lower) {
        t.upper[lower] = upper;
        t.lower[upper] = lower;
    };
    // Upper and lower case a fixed distance apart.
    const auto shifted = [&](char16_t first, char16_t last, char16_t distance) {
        for (char16_t c = first; c <= last; ++c)
            pair(c, c + distance);
    };
    // Upper and lower case alternating, upper case at first.
    const auto alternating = [&](char16_t first, char16_t last) {
        // The loop runs while c < last, so last is the lower case of the final pair. For example,
        // alternating(0x132, 0x137) pairs 0x132/0x133, 0x134/0x135 and 0x136/0x137.
        for (char16_t c = first; c < last; c += 2)
            pair(c, c + 1);
    };
    // These set one direction only, so upper then lower need not give back the start. For example,
    // 0xB5 uppercases to 0x39C, but 0x39C lowercases to 0x3BC.
    const auto upperOnly = [&](char16_t lower, char16_t upper) { t.upper[lower] = upper; };
    const auto lowerOnly = [&](char16_t upper, char16_t lower) { t.lower[upper] = lower; };

    shifted(0x41, 0x5A, 0x20);
    // The two Latin-1 ranges skip 0xD7 and 0xF7, so those two units keep their own case.
    shifted(0xC0, 0xD6, 0x20);
    shifted(0xD8, 0xDE, 0x20);
    upperOnly(0xB5, 0x39C);
    pair(0x178, 0xFF);
    alternating(0x100, 0x12F);
    // 0x130 lowercases to ASCII 'i', while 'i' still uppercases to 'I' from the first line.
    lowerOnly(0x130, 0x69);
    upperOnly(0x131, 0x49);
    alternating(0x132, 0x137);
    alternating(0x139, 0x148);
    alternating(0x14A, 0x177);
    alternating(0x179, 0x17E);
    upperOnly(0x17F, 0x53);

    alternating(0x370, 0x373);
    pair(0x376, 0x377);
    // Maps the lower cases 0x37B..0x37D to the upper cases 0x3FD..0x3FF; for example, 0x37B +
    // (0x3FD - 0x37B) = 0x3FD.
    for (char16_t c = 0x37B; c <= 0x37D; ++c)  // the lower case lies below here
        pair(c + (0x3FD - 0x37B), c);
    pair(0x37F, 0x3F3);
    pair(0x386, 0x3AC);
    shifted(0x388, 0x38A, 0x25);
    pair(0x38C, 0x3CC);
    shifted(0x38E, 0x38F, 0x3F);
    shifted(0x391, 0x3A1, 0x20);
    shifted(0x3A3, 0x3AB, 0x20);
    // Final sigma only uppercases. 0x3A3 keeps 0x3C3 as its lower case from the shifted range
    // above.
    upperOnly(0x3C2, 0x3A3);
    pair(0x3CF, 0x3D7);
    upperOnly(0x3D0, 0x392);
    upperOnly(0x3D1, 0x398);
    upperOnly(0x3D5, 0x3A6);
    upperOnly(0x3D6, 0x3A0);
    alternating(0x3D8, 0x3EF);
    upperOnly(0x3F0, 0x39A);
    upperOnly(0x3F1, 0x3A1);
    pair(0x3F9, 0x3F2);
    lowerOnly(0x3F4, 0x3B8);
    upperOnly(0x3F5, 0x395);
    pair(0x3F7, 0x3F8);
    pair(0x3FA, 0x3FB);

    shifted(0x400, 0x40F, 0x50);
    shifted(0x410, 0x42F, 0x20);
    alternating(0x460, 0x481);
    alternating(0x48A, 0x4BF);
    // 0x4C0 pairs with 0x4CF, out of step with the alternating run that follows. That run pairs
    // 0x4C1/0x4C2 up to 0x4CD/0x4CE.
    pair(0x4C0, 0x4CF);
    alternating(0x4C1, 0x4CE);
    alternating(0x4D0, 0x52F);
    shifted(0x531, 0x556, 0x30);
    return t;
}

// Latin Extended Additional: pairs, upper case on the even units.
wint_t MapLatinExtendedAdditional(wint_t c, bool upper)
{
    // Clears or sets the low bit: 0x1E01 uppercases to 0x1E00, and 0x1E00 lowercases to 0x1E01.
    // Units 0x1E96..0x1E9F stay unchanged, except for the two cases below. MapCase passes only
    // units from 0x1E00 to 0x1EFF.
    if ((c >= 0x1E00 && c <= 0x1E95) || c >= 0x1EA0)
        return upper ? c & ~1u : c | 1u;
    if (c == 0x1E9B && upper)
        return 0x1E60;  // long s with dot above
    if (c == 0x1E9E && !upper)
        return 0xDF;  // capital sharp s
    return c;
}

// Built at compile time, so the tables cost nothing at startup.
constexpr CaseTables kCase = BuildCaseTables();

wint_t MapCase(wint_t c, CrtLocale locale, bool upper)
{
    // The C locale folds only ASCII letters; for example, 0xE9 stays 0xE9 in both directions.
    if (locale == CrtLocale::C) {
        if (upper)
            return c >= L'a' && c <= L'z' ? c - (L'a' - L'A') : c;
        return c >= L'A' && c <= L'Z' ? c + (L'a' - L'A') : c;
    }
    // Below kCaseLimit the table index is in range. Units above it, surrogates included, reach
    // only the ranges below or come back unchanged.
    if (c < kCaseLimit)
        return upper ? kCase.upper[c] : kCase.lower[c];
    if (c >= 0x1E00 && c <= 0x1EFF)
        return MapLatinExtendedAdditional(c, upper);
    // Fullwidth letters lie 0x20 apart; for example, 0xFF41 uppercases to 0xFF21.
    if (upper && c >= 0xFF41 && c <= 0xFF5A)
        return c - 0x20;  // fullwidth Latin letters
    if (!upper && c >= 0xFF21 && c <= 0xFF3A)
        return c + 0x20;
    return c;
}

// Follows the C-runtime convention: errno carries the reason, and (size_t)-1 tells the caller the
// result is not a count.
size_t Refuse(int error)
{
    errno = error;
    return static_cast<size_t>(-1);
}

}  // namespace

void SetCrtLocale(CrtLocale locale)
{
    g_crtLocale.store(locale);
}

CrtLocale GetCrtLocale()
{
    return g_crtLocale.load();
}

}  // namespace tessel::platform

namespace tessel::crt {

using platform::CodeUnit;
using platform::GetCrtLocale;

// Returns the number of wide units written, not counting the terminator. When dst is null, count
// is ignored and the result is the full number of units needed.
size_t mbstowcs(wchar_t* dst, const char* src, size_t count, CrtLocale locale)
{
    if (!src)
        return platform::Refuse(EINVAL);
    const std::string_view text(src);
    size_t bytes = 0;  // of the text that goes out
    size_t units = 0;
    if (locale == CrtLocale::C) {
        // In the C locale each byte widens to the unit of the same value. count caps only how many
        // units are written.
        bytes = units = dst ? std::min(count, text.size()) : text.size();
        for (size_t i = 0; dst && i < units; ++i)
            dst[i] = static_cast<unsigned char>(text[i]);
    } else {
        while (bytes < text.size()) {
            const size_t length = platform::Utf8SequenceLength(text, bytes);
            if (length == 0)
                return platform::Refuse(EILSEQ);
            const size_t more = platform::Utf16UnitsOfSequence(length);
            // Stops before a sequence whose units would overflow count, so a surrogate pair is
            // never split. For example, with count 2 and "a" followed by a 4-byte sequence: 1 + 2
            // > 2, so the loop stops with units = 1. Bytes after the stop are not checked.
            if (dst && units + more > count)
                break;
            bytes += length;
            units += more;
        }
        if (dst) {
            const std::wstring wide = platform::Utf8ToWide(text.substr(0, bytes));
            std::memcpy(dst, wide.data(), units * sizeof(wchar_t));
        }
    }
    // The terminator is written only when there is room. When the output is exactly count units,
    // it is left unterminated.
    if (dst && units < count)
        dst[units] = 0;
    return units;
}

size_t mbstowcs(wchar_t* dst, const char* src, size_t count)
{
    return mbstowcs(dst, src, count, GetCrtLocale());
}

// count is in bytes, and the result is the number of bytes written, not counting the terminator. A
// null dst returns the full size needed.
size_t wcstombs(char* dst, const wchar_t* src, size_t count, CrtLocale locale)
{
    if (!src)
        return platform::Refuse(EINVAL);
    const std::wstring_view text(src);
    size_t units = 0;  // of the text that goes out
    size_t bytes = 0;
    while (units < text.size()) {
        size_t taken = 1;
        size_t length = 1;
        if (locale == CrtLocale::C) {
            // Any unit above 0xFF is refused, even on a size query with a null dst.
            if (CodeUnit(text[units]) > 0xFF)
                return platform::Refuse(EILSEQ);
        } else {
            // taken receives the units consumed, 2 for a surrogate pair. A length of 0 marks a
            // lone surrogate.
            length = platform::Utf8LengthOfUnits(text, units, taken);
            if (length == 0)
                return platform::Refuse(EILSEQ);
        }
        // Stops before a character whose bytes would not fit. For example, with count 3 and U+00E9
        // then U+20AC (2 and 3 bytes): 2 + 3 > 3, so 2 bytes are written, followed by a terminator
        // at dst[2].
        if (dst && bytes + length > count)
            break;
        units += taken;
        bytes += length;
    }
    if (dst) {
        if (locale == CrtLocale::C) {
            for (size_t i = 0; i < units; ++i)
                dst[i] = static_cast<char>(CodeUnit(text[i]));
        } else {
            const std::string narrow = platform::WideToUtf8(text.substr(0, units));
            std::memcpy(dst, narrow.data(), bytes);
        }
        if (bytes < count)
            dst[bytes] = 0;
    }
    return bytes;
}

size_t wcstombs(char* dst, const wchar_t* src, size_t count)
{
    return wcstombs(dst, src, count, GetCrtLocale());
}

wint_t towupper(wint_t c, CrtLocale locale)
{
    return platform::MapCase(c, locale, true);
}

wint_t towupper(wint_t c)
{
    return platform::MapCase(c, GetCrtLocale(), true);
}

wint_t towlower(wint_t c, CrtLocale locale)
{
    return platform::MapCase(c, locale, false);
}

wint_t towlower(wint_t c)
{
    return platform::MapCase(c, GetCrtLocale(), false);
}

}  // namespace tessel::crt

// A count of 0 returns 0 before the pointers are checked. Otherwise the locale is read once, and
// each unit is lowercased before comparing.
int _wcsnicmp(const wchar_t* a, const wchar_t* b, size_t count)
{
    if (count == 0)
        return 0;
    if (!a || !b) {
        errno = EINVAL;
        return _NLSCMPERROR;
    }
    const tessel::platform::CrtLocale locale = tessel::platform::GetCrtLocale();
    for (size_t i = 0; i < count; ++i) {
        const auto fa = static_cast<int>(tessel::crt::towlower(tessel::platform::CodeUnit(a[i]), locale));
        const auto fb = static_cast<int>(tessel::crt::towlower(tessel::platform::CodeUnit(b[i]), locale));
        // Stops at the first difference, or where both strings hold the terminator. The sign of
        // the result comes from the lowercased values.
        if (fa != fb || fa == 0)
            return fa - fb;
    }
    return 0;
}

int _wcsicmp(const wchar_t* a, const wchar_t* b)
{
    // Passes the largest count, so only a difference or the shared terminator ends the loop.
    return _wcsnicmp(a, b, static_cast<size_t>(-1));
}

int _strnicmp(const char* a, const char* b, size_t count)
{
    if (count == 0)
        return 0;
    if (!a || !b) {
        errno = EINVAL;
        return _NLSCMPERROR;
    }
    // Bytes are read as unsigned, so values above 0x7F reach tolower as positive ints.
    for (size_t i = 0; i < count; ++i) {
        const int fa = tessel::crt::tolower(static_cast<unsigned char>(a[i]));
        const int fb = tessel::crt::tolower(static_cast<unsigned char>(b[i]));
        if (fa != fb || fa == 0)
            return fa - fb;
    }
    return 0;
}

int _stricmp(const char* a, const char* b)
{
    return _strnicmp(a, b, static_cast<size_t>(-1));
}
