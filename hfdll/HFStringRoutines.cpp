/*
 * Provides routines for terminated narrow and wide strings; each public routine forwards either to
 * a shared template or to a C-runtime function. Ordinal comparison works on unsigned character
 * codes, so a byte above 127 sorts after ASCII. The case-insensitive substring search folds both
 * sides through the runtime's upper-casing, while the case-insensitive comparisons call the
 * runtime's own routines. Only the substring searches check for null pointers themselves.
 */
#include "hfdll/HFStringRoutines.h"

#include <cstring>
#include <cwchar>
#include <type_traits>

#include "win/codepage.h"

namespace HalvernFramework {

namespace {

template <class T> unsigned Code(T ch)
{
    // Widens through T's unsigned type, so the char 0xE9 becomes 233 rather than a negative value;
    // the ordinal comparison relies on this.
    return static_cast<std::make_unsigned_t<T>>(ch);
}

template <class T> unsigned LengthOf(const T* text)
{
    const T* end = text;
    // text must be non-null and terminated; the result counts the characters before the
    // terminator.
    while (*end)
        ++end;
    return static_cast<unsigned>(end - text);
}

template <class T> const T* FindFirst(const T* text, int ch)
{
    const T wanted = static_cast<T>(ch);
    for (;; ++text) {
        // Because a match is tested before the terminator, ch 0 finds the terminator itself.
        if (*text == wanted)
            return text;
        if (!*text)
            return nullptr;
    }
}

template <class T> const T* FindLast(const T* text, int ch)
{
    const T wanted = static_cast<T>(ch);
    const T* found = nullptr;
    for (;; ++text) {
        // Each match overwrites found, so the last one wins; ch 0 again yields the terminator.
        if (*text == wanted)
            found = text;
        if (!*text)
            return found;
    }
}

template <class T> T* AppendAtMost(T* dst, const T* src, unsigned n)
{
    T* end = dst + LengthOf(dst);
    // Copies at most n characters, stops early at src's terminator, and always terminates, so dst
    // needs room for its length plus n plus one. Example: dst "ab", src "cde", n 2 gives "abcd"; n
    // 0 appends nothing.
    while (n-- && *src)
        *end++ = *src++;
    *end = 0;
    return dst;
}

// Ordinal comparison of at most n characters, on unsigned codes.
template <class T> ECompareResult::E CompareOrdinal(const T* a, const T* b, unsigned n)
{
    for (; n; --n, ++a, ++b) {
        const unsigned ca = Code(*a);
        const unsigned cb = Code(*b);
        if (ca != cb)
            return ca < cb ? ECompareResult::LESS : ECompareResult::GREATER;
        // Equal codes of zero mean both texts ended together. Example: "a" against "ab" meets 0
        // against 'b' and returns LESS.
        if (!ca)
            break;
    }
    return ECompareResult::EQUAL;
}

// Upper-case folding of the framework's current character-type locale (the
// platform's C-runtime locale switch).
unsigned FoldUpper(char ch)
{
    // The unsigned char cast keeps codes above 127 non-negative before they are folded.
    return static_cast<unsigned>(tessel::crt::toupper(static_cast<unsigned char>(ch)));
}
unsigned FoldUpper(wchar_t ch)
{
    return static_cast<unsigned>(tessel::crt::towupper(static_cast<wint_t>(Code(ch))));
}

template <class T> const T* FindSensitive(const T* s, const T* sub)
{
    if (!s)
        return nullptr;
    // A null or empty sub matches at the start, even when s is empty.
    if (!sub || !*sub)
        return s;
    for (; *s; ++s) {
        unsigned i = 0;
        // When the rest of s is shorter than sub, its terminator differs from a non-zero sub
        // character, and that ends this loop.
        while (sub[i] && s[i] == sub[i])
            ++i;
        if (!sub[i])
            return s;
    }
    return nullptr;
}

template <class T> const T* FindInsensitive(const T* s, const T* sub)
{
    // Unlike FindSensitive, an empty s gives nullptr even for an empty sub.
    if (!s || !*s)
        return nullptr;
    if (!sub || !*sub)
        return s;
    for (; *s; ++s) {
        unsigned i = 0;
        while (sub[i] && s[i] && FoldUpper(s[i]) == FoldUpper(sub[i]))
            ++i;
        if (!sub[i])
            return s;
        if (!s[i])
            return nullptr;  // s ran out before sub was matched; no later start can match
    }
    return nullptr;
}

// Passed as n for the unbounded comparisons; on any shorter text the terminator check ends the
// loop first.
constexpr unsigned kAll = ~0u;

}  // namespace

unsigned HFStringRoutines::Length(const char* text)
{
    return LengthOf(text);
}
unsigned HFStringRoutines::Length(const wchar_t* text)
{
    return LengthOf(text);
}

const char* HFStringRoutines::FindChar(const char* text, int ch)
{
    return FindFirst(text, ch);
}
const wchar_t* HFStringRoutines::FindChar(const wchar_t* text, int ch)
{
    return FindFirst(text, ch);
}
const char* HFStringRoutines::ReverseFindChar(const char* text, int ch)
{
    return FindLast(text, ch);
}
const wchar_t* HFStringRoutines::ReverseFindChar(const wchar_t* text, int ch)
{
    return FindLast(text, ch);
}

char* HFStringRoutines::Copy(char* dst, const char* src)
{
    return std::strcpy(dst, src);
}
wchar_t* HFStringRoutines::Copy(wchar_t* dst, const wchar_t* src)
{
    return std::wcscpy(dst, src);
}
char* HFStringRoutines::Copy(char* dst, const char* src, unsigned n)
{
    // Copies exactly n characters, does not stop at a terminator and does not add one.
    return static_cast<char*>(std::memcpy(dst, src, n));
}
wchar_t* HFStringRoutines::Copy(wchar_t* dst, const wchar_t* src, unsigned n)
{
    return std::wmemcpy(dst, src, n);
}

char* HFStringRoutines::Append(char* dst, const char* src)
{
    return std::strcat(dst, src);
}
wchar_t* HFStringRoutines::Append(wchar_t* dst, const wchar_t* src)
{
    return std::wcscat(dst, src);
}
char* HFStringRoutines::Append(char* dst, const char* src, unsigned n)
{
    return AppendAtMost(dst, src, n);
}
wchar_t* HFStringRoutines::Append(wchar_t* dst, const wchar_t* src, unsigned n)
{
    return AppendAtMost(dst, src, n);
}

ECompareResult::E HFStringRoutines::CompareCaseSensitive(const char* a, const char* b)
{
    return CompareOrdinal(a, b, kAll);
}
ECompareResult::E HFStringRoutines::CompareCaseSensitive(const wchar_t* a, const wchar_t* b)
{
    return CompareOrdinal(a, b, kAll);
}
ECompareResult::E HFStringRoutines::CompareCaseSensitive(const char* a, const char* b, unsigned n)
{
    return CompareOrdinal(a, b, n);
}
ECompareResult::E HFStringRoutines::CompareCaseSensitive(const wchar_t* a, const wchar_t* b, unsigned n)
{
    return CompareOrdinal(a, b, n);
}

ECompareResult::E HFStringRoutines::CompareCaseInsensitive(const char* a, const char* b)
{
    // Uses the runtime's case-insensitive routine rather than FoldUpper.
    return ECompareResult::ConvertFromInt(_stricmp(a, b));
}
ECompareResult::E HFStringRoutines::CompareCaseInsensitive(const wchar_t* a, const wchar_t* b)
{
    return ECompareResult::ConvertFromInt(_wcsicmp(a, b));
}
ECompareResult::E HFStringRoutines::CompareCaseInsensitive(const char* a, const char* b, unsigned n)
{
    return ECompareResult::ConvertFromInt(_strnicmp(a, b, n));
}
ECompareResult::E HFStringRoutines::CompareCaseInsensitive(const wchar_t* a, const wchar_t* b, unsigned n)
{
    return ECompareResult::ConvertFromInt(_wcsnicmp(a, b, n));
}

const char* HFStringRoutines::FindSubstrSensitive(const char* s, const char* sub)
{
    return FindSensitive(s, sub);
}
const wchar_t* HFStringRoutines::FindSubstrSensitive(const wchar_t* s, const wchar_t* sub)
{
    return FindSensitive(s, sub);
}
const char* HFStringRoutines::FindSubstrInsensitive(const char* s, const char* sub)
{
    return FindInsensitive(s, sub);
}
const wchar_t* HFStringRoutines::FindSubstrInsensitive(const wchar_t* s, const wchar_t* sub)
{
    return FindInsensitive(s, sub);
}

}  // namespace HalvernFramework
