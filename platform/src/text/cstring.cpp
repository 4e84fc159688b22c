// The class library's wide string.
#include "win/cstring.h"

#include <algorithm>
#include <cstring>
#include <cwchar>

#include "text/wide_format.h"
#include "win/codepage.h"

namespace {

// Asks MultiByteToWideChar for the size first, then fills a buffer of exactly that size. A failed
// size query (0) gives an empty string. length never covers a terminator, so no trailing 0 is
// added.
std::wstring WideOfAnsi(const char* text, int length)
{
    if (!text || length <= 0)
        return std::wstring();
    const int count = MultiByteToWideChar(CP_ACP, 0, text, length, nullptr, 0);
    std::wstring wide(count > 0 ? count : 0, L'\0');
    if (count > 0)
        MultiByteToWideChar(CP_ACP, 0, text, length, wide.data(), count);
    return wide;
}

std::wstring WideOfAnsi(const char* text)
{
    // strlen leaves the terminator out, so an empty string gives length 0 and thus an empty
    // result.
    return text ? WideOfAnsi(text, static_cast<int>(strlen(text))) : std::wstring();
}

bool IsCrtSpace(wchar_t c)
{
    // The range \t..\r covers tab, line feed, vertical tab, form feed and carriage return.
    return c == L' ' || (c >= L'\t' && c <= L'\r');
}

bool InSet(wchar_t c, const wchar_t* set)
{
    // L'\0' is excluded because wcschr would otherwise match the set's own terminator. A null set
    // matches nothing.
    return set && c != L'\0' && wcschr(set, c) != nullptr;
}

// The text up to its first 0, as the original's C-string searches see it.
size_t CLength(const std::wstring& text)
{
    // text_ can hold embedded zeros, for example after GetBuffer pads it. The C-string searches
    // stop at the first zero, so bounds checks use this length instead of size().
    return wcslen(text.c_str());
}

}  // namespace

CStringW::CStringW(const wchar_t* text) : text_(text ? text : L"")
{
}

CStringW::CStringW(const wchar_t* text, int length)
{
    if (text && length > 0)
        text_.assign(text, static_cast<size_t>(length));
}

CStringW::CStringW(const char* text) : text_(WideOfAnsi(text))
{
}

CStringW::CStringW(const char* text, int length) : text_(WideOfAnsi(text, length))
{
}

CStringW::CStringW(const unsigned char* text) : text_(WideOfAnsi(reinterpret_cast<const char*>(text)))
{
}

CStringW::CStringW(wchar_t ch, int repeat)
{
    if (repeat > 0)
        text_.assign(static_cast<size_t>(repeat), ch);
}

// The byte is converted once, and that result is repeated.
CStringW::CStringW(char ch, int repeat)
{
    if (repeat > 0) {
        const std::wstring one = WideOfAnsi(&ch, 1);
        for (int i = 0; i < repeat; ++i)
            text_ += one;
    }
}

CStringW& CStringW::operator=(const wchar_t* text)
{
    text_ = text ? text : L"";
    return *this;
}

CStringW& CStringW::operator=(const char* text)
{
    text_ = WideOfAnsi(text);
    return *this;
}

CStringW& CStringW::operator=(const unsigned char* text)
{
    text_ = WideOfAnsi(reinterpret_cast<const char*>(text));
    return *this;
}

CStringW& CStringW::operator=(wchar_t ch)
{
    text_.assign(1, ch);
    return *this;
}

CStringW& CStringW::operator=(char ch)
{
    text_ = WideOfAnsi(&ch, 1);
    return *this;
}

CStringW& CStringW::operator+=(const CStringW& that)
{
    text_ += that.text_;
    return *this;
}

CStringW& CStringW::operator+=(const wchar_t* text)
{
    if (text)
        text_ += text;
    return *this;
}

CStringW& CStringW::operator+=(const char* text)
{
    text_ += WideOfAnsi(text);
    return *this;
}

CStringW& CStringW::operator+=(wchar_t ch)
{
    text_ += ch;
    return *this;
}

CStringW& CStringW::operator+=(char ch)
{
    text_ += WideOfAnsi(&ch, 1);
    return *this;
}

wchar_t CStringW::GetAt(int index) const
{
    // An index out of range yields L'\0' instead of reading past the string.
    return index >= 0 && static_cast<size_t>(index) < text_.size() ? text_[index] : L'\0';
}

void CStringW::SetAt(int index, wchar_t ch)
{
    // An index out of range is ignored.
    if (index >= 0 && static_cast<size_t>(index) < text_.size())
        text_[index] = ch;
}

int CStringW::Compare(const wchar_t* text) const
{
    // Compares only up to the first zero of each string. A null text compares as empty.
    return wcscmp(text_.c_str(), text ? text : L"");
}

int CStringW::CompareNoCase(const wchar_t* text) const
{
    // Folds case through the process-wide CRT locale, so the result changes with SetCrtLocale.
    return _wcsicmp(text_.c_str(), text ? text : L"");
}

int CStringW::Find(wchar_t ch, int start) const
{
    const size_t length = CLength(text_);
    // A start at or past the first zero finds nothing.
    if (start < 0 || static_cast<size_t>(start) >= length)
        return -1;
    const wchar_t* found = wcschr(text_.c_str() + start, ch);
    return found ? static_cast<int>(found - text_.c_str()) : -1;
}

int CStringW::Find(const wchar_t* text, int start) const
{
    // Unlike the character search, start may equal the length. This lets an empty needle match at
    // the end.
    if (!text || start < 0 || static_cast<size_t>(start) > CLength(text_))
        return -1;
    const wchar_t* found = wcsstr(text_.c_str() + start, text);
    return found ? static_cast<int>(found - text_.c_str()) : -1;
}

int CStringW::ReverseFind(wchar_t ch) const
{
    const wchar_t* found = wcsrchr(text_.c_str(), ch);
    return found ? static_cast<int>(found - text_.c_str()) : -1;
}

int CStringW::FindOneOf(const wchar_t* characters) const
{
    if (!characters)
        return -1;
    const wchar_t* found = wcspbrk(text_.c_str(), characters);
    return found ? static_cast<int>(found - text_.c_str()) : -1;
}

CStringW CStringW::Mid(int first) const
{
    // Takes everything from first onward; a negative first counts from 0.
    return Mid(first, GetLength() - (first < 0 ? 0 : first));
}

CStringW CStringW::Mid(int first, int count) const
{
    // Both arguments are clamped rather than rejected. For example, "hello".Mid(3, 10) clamps
    // count to 2 and gives "lo"; a first past the length gives an empty string.
    const int length = GetLength();
    if (first < 0)
        first = 0;
    if (count < 0)
        count = 0;
    if (first > length)
        return CStringW();
    if (count > length - first)
        count = length - first;
    return CStringW(text_.data() + first, count);
}

CStringW CStringW::Left(int count) const
{
    if (count < 0)
        count = 0;
    return CStringW(text_.data(), std::min(count, GetLength()));
}

CStringW CStringW::Right(int count) const
{
    if (count < 0)
        count = 0;
    const int length = GetLength();
    count = std::min(count, length);
    // For example, "hello".Right(2) starts at index 5 - 2 = 3 and gives "lo".
    return CStringW(text_.data() + (length - count), count);
}

CStringW CStringW::SpanIncluding(const wchar_t* characters) const
{
    // A null set gives an empty result.
    return Left(characters ? static_cast<int>(wcsspn(text_.c_str(), characters)) : 0);
}

CStringW CStringW::SpanExcluding(const wchar_t* characters) const
{
    // A null set keeps the text up to its first zero.
    return Left(static_cast<int>(characters ? wcscspn(text_.c_str(), characters) : CLength(text_)));
}

CStringW& CStringW::MakeUpper()
{
    // Maps each unit on its own through the current CRT locale. Surrogates fall outside every
    // mapped range, so they stay unchanged.
    for (wchar_t& c : text_)
        c = static_cast<wchar_t>(tessel::crt::towupper(static_cast<wint_t>(c)));
    return *this;
}

CStringW& CStringW::MakeLower()
{
    for (wchar_t& c : text_)
        c = static_cast<wchar_t>(tessel::crt::towlower(static_cast<wint_t>(c)));
    return *this;
}

CStringW& CStringW::MakeReverse()
{
    std::reverse(text_.begin(), text_.end());
    return *this;
}

CStringW& CStringW::Trim()
{
    // The right side is trimmed first, so the left trim erases from a string that is already
    // shorter.
    return TrimRight().TrimLeft();
}

CStringW& CStringW::Trim(wchar_t ch)
{
    return TrimRight(ch).TrimLeft(ch);
}

CStringW& CStringW::Trim(const wchar_t* characters)
{
    return TrimRight(characters).TrimLeft(characters);
}

CStringW& CStringW::TrimLeft()
{
    size_t i = 0;
    while (i < text_.size() && IsCrtSpace(text_[i]))
        ++i;
    text_.erase(0, i);
    return *this;
}

CStringW& CStringW::TrimLeft(wchar_t ch)
{
    size_t i = 0;
    while (i < text_.size() && text_[i] == ch)
        ++i;
    text_.erase(0, i);
    return *this;
}

CStringW& CStringW::TrimLeft(const wchar_t* characters)
{
    size_t i = 0;
    // A null set makes InSet false for every unit, so nothing is trimmed.
    while (i < text_.size() && InSet(text_[i], characters))
        ++i;
    text_.erase(0, i);
    return *this;
}

CStringW& CStringW::TrimRight()
{
    size_t end = text_.size();
    while (end > 0 && IsCrtSpace(text_[end - 1]))
        --end;
    text_.resize(end);
    return *this;
}

CStringW& CStringW::TrimRight(wchar_t ch)
{
    size_t end = text_.size();
    while (end > 0 && text_[end - 1] == ch)
        --end;
    text_.resize(end);
    return *this;
}

CStringW& CStringW::TrimRight(const wchar_t* characters)
{
    size_t end = text_.size();
    while (end > 0 && InSet(text_[end - 1], characters))
        --end;
    text_.resize(end);
    return *this;
}

int CStringW::Replace(wchar_t oldChar, wchar_t newChar)
{
    // Equal characters count as 0 replacements, even when the character occurs.
    if (oldChar == newChar)
        return 0;
    int count = 0;
    for (wchar_t& c : text_) {
        if (c == oldChar) {
            c = newChar;
            ++count;
        }
    }
    return count;
}

int CStringW::Replace(const wchar_t* oldText, const wchar_t* newText)
{
    const size_t oldLength = oldText ? wcslen(oldText) : 0;
    // An empty pattern would match at every position, so it replaces nothing and returns 0.
    if (oldLength == 0)
        return 0;
    const std::wstring replacement = newText ? newText : L"";
    int count = 0;
    std::wstring result;
    size_t pos = 0;
    // Matches are found left to right without overlap, because the search resumes after each
    // match. For example, "aaa" with "aa" replaced by "b" gives "ba" and returns 1.
    for (size_t found; (found = text_.find(oldText, pos, oldLength)) != std::wstring::npos; pos = found + oldLength) {
        result.append(text_, pos, found - pos);
        result += replacement;
        ++count;
    }
    // text_ is replaced only when something matched.
    if (count) {
        result.append(text_, pos, std::wstring::npos);
        text_ = std::move(result);
    }
    return count;
}

int CStringW::Remove(wchar_t ch)
{
    const size_t before = text_.size();
    text_.erase(std::remove(text_.begin(), text_.end(), ch), text_.end());
    return static_cast<int>(before - text_.size());
}

int CStringW::Insert(int index, wchar_t ch)
{
    // An out-of-range index is clamped, so inserting at -1 prepends and inserting past the end
    // appends. The new length is returned.
    index = std::clamp(index, 0, GetLength());
    text_.insert(static_cast<size_t>(index), 1, ch);
    return GetLength();
}

int CStringW::Insert(int index, const wchar_t* text)
{
    index = std::clamp(index, 0, GetLength());
    if (text)
        text_.insert(static_cast<size_t>(index), text);
    return GetLength();
}

int CStringW::Delete(int index, int count)
{
    if (index < 0)
        index = 0;
    // A negative index starts at 0, and count is cut to what remains. An index at or past the end
    // deletes nothing.
    if (count > 0 && index < GetLength())
        text_.erase(static_cast<size_t>(index), static_cast<size_t>(std::min(count, GetLength() - index)));
    return GetLength();
}

void CStringW::Format(const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    FormatV(format, args);
    va_end(args);
}

void CStringW::FormatV(const wchar_t* format, va_list args)
{
    // Replaces the text; AppendFormatV appends the formatted text instead.
    text_ = tessel::platform::FormatWideV(format, args);
}

void CStringW::AppendFormat(const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    AppendFormatV(format, args);
    va_end(args);
}

void CStringW::AppendFormatV(const wchar_t* format, va_list args)
{
    text_ += tessel::platform::FormatWideV(format, args);
}

CStringW CStringW::Tokenize(const wchar_t* delimiters, int& start) const
{
    const int length = GetLength();
    // A start outside the text ends tokenizing by setting start to -1.
    if (start < 0 || start > length) {
        start = -1;
        return CStringW();
    }
    // With no delimiters, the rest of the text from start is returned as one token.
    if (!delimiters || !*delimiters) {
        if (start < length)
            return CStringW(text_.data() + start, length - start);
        start = -1;
        return CStringW();
    }
    const wchar_t* place = text_.c_str() + start;
    const wchar_t* end = text_.c_str() + length;
    // Leading delimiters are skipped, then the token runs to the next delimiter. start moves one
    // past that delimiter. For example, in "a,,b" with ",": start 0 gives "a" and moves start to
    // 2. The next call skips the second ",", gives "b" and sets start to 5. A third call sees 5 >
    // 4 and sets start to -1.
    const size_t including = wcsspn(place, delimiters);
    if (place + including < end) {
        place += including;
        const size_t excluding = wcscspn(place, delimiters);
        const int from = start + static_cast<int>(including);
        start = from + static_cast<int>(excluding) + 1;
        return CStringW(text_.data() + from, static_cast<int>(excluding));
    }
    // Only delimiters remain, so there is no token.
    start = -1;
    return CStringW();
}

wchar_t* CStringW::GetBuffer()
{
    return text_.data();
}

wchar_t* CStringW::GetBuffer(int minLength)
{
    // Grows with zeros to minLength but never shrinks. Callers write into this buffer and then
    // call ReleaseBuffer.
    if (minLength > GetLength())
        text_.resize(static_cast<size_t>(minLength), L'\0');
    return text_.data();
}

wchar_t* CStringW::GetBufferSetLength(int length)
{
    text_.resize(static_cast<size_t>(length < 0 ? 0 : length), L'\0');
    return text_.data();
}

void CStringW::ReleaseBuffer(int newLength)
{
    if (newLength < 0)
        newLength = static_cast<int>(CLength(text_));
    // newLength -1 cuts at the first zero. For example, GetBuffer(10) on "ab" followed by writing
    // "xyz" gives length 3. The length never grows past the current size.
    text_.resize(static_cast<size_t>(std::min(newLength, GetLength())));
}

void CStringW::ReleaseBufferSetLength(int newLength)
{
    ReleaseBuffer(newLength);
}

void CStringW::Preallocate(int length)
{
    if (length > 0)
        text_.reserve(static_cast<size_t>(length));
}

void CStringW::Truncate(int length)
{
    // Only shrinks; a length at or past the current size, or a negative one, is ignored.
    if (length >= 0 && length < GetLength())
        text_.resize(static_cast<size_t>(length));
}

void CStringW::SetString(const wchar_t* text)
{
    text_ = text ? text : L"";
}

void CStringW::SetString(const wchar_t* text, int length)
{
    // A null text or a length ≤ 0 empties the string rather than leaving it unchanged.
    if (text && length > 0)
        text_.assign(text, static_cast<size_t>(length));
    else
        text_.clear();
}

void CStringW::Append(const wchar_t* text)
{
    if (text)
        text_ += text;
}

void CStringW::Append(const wchar_t* text, int length)
{
    if (text && length > 0)
        text_.append(text, static_cast<size_t>(length));
}

BSTR CStringW::AllocSysString() const
{
    // The length is passed explicitly, so embedded zeros are kept in the BSTR.
    return SysAllocStringLen(text_.data(), static_cast<UINT>(text_.size()));
}

BSTR CStringW::SetSysString(BSTR* string) const
{
    BSTR fresh = AllocSysString();
    // The old string is freed only once the new one exists. If allocation fails, *string is left
    // as it was and null is returned.
    if (string && fresh) {
        SysFreeString(*string);
        *string = fresh;
    }
    return fresh;
}

CStringW operator+(const CStringW& left, const CStringW& right)
{
    CStringW result(left);
    result += right;
    return result;
}

CStringW operator+(const CStringW& left, const wchar_t* right)
{
    CStringW result(left);
    result += right;
    return result;
}

CStringW operator+(const wchar_t* left, const CStringW& right)
{
    CStringW result(left);
    result += right;
    return result;
}

CStringW operator+(const CStringW& left, wchar_t right)
{
    CStringW result(left);
    result += right;
    return result;
}

CStringW operator+(wchar_t left, const CStringW& right)
{
    CStringW result(left);
    result += right;
    return result;
}
