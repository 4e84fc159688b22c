// The class library's wide string CString (CStringW): UTF-16 code units in
// wchar_t, with the class library's operations and their edge behaviour.
//
// - Narrow text given to constructors and assignments converts through the
//   ANSI code page (CP_ACP).
// - Comparisons are ordinal (wcscmp); CompareNoCase, MakeUpper and MakeLower
//   fold case as the C runtime does in its current locale (win/codepage.h).
// - Trim, TrimLeft and TrimRight without a set remove the C runtime's white
//   space: tab, line feed, vertical tab, form feed, carriage return, blank.
// - Format and AppendFormat follow the original's wide printf conventions:
//   %s / %c take wide text, %S / %C and %hs / %hc narrow text (in the C
//   runtime's locale), l is 32 bits, I64 and ll 64 bits. A CString passed to
//   them must be cast ((LPCTSTR)text or text.GetString()).
// - Positions and counts out of range are clamped as the original does; GetAt
//   and operator[] give 0 for a position past the end and SetAt ignores one,
//   where the original would raise an invalid-argument exception.
// - Between GetBuffer and ReleaseBuffer the string may be written up to the
//   requested length; ReleaseBuffer() ends it at the first 0.
#pragma once

#include <cstdarg>
#include <functional>
#include <string>

#include "win/oleauto.h"
#include "win/tchar.h"

class PLATFORM_API CStringW {
public:
    CStringW() = default;
    CStringW(const CStringW& that) = default;
    CStringW(CStringW&& that) noexcept = default;
    CStringW(const wchar_t* text);
    CStringW(const wchar_t* text, int length);
    CStringW(const char* text);
    CStringW(const char* text, int length);
    CStringW(const unsigned char* text);
    explicit CStringW(wchar_t ch, int repeat = 1);
    explicit CStringW(char ch, int repeat = 1);
    ~CStringW() = default;

    CStringW& operator=(const CStringW& that) = default;
    CStringW& operator=(CStringW&& that) noexcept = default;
    CStringW& operator=(const wchar_t* text);
    CStringW& operator=(const char* text);
    CStringW& operator=(const unsigned char* text);
    CStringW& operator=(wchar_t ch);
    CStringW& operator=(char ch);

    CStringW& operator+=(const CStringW& that);
    CStringW& operator+=(const wchar_t* text);
    CStringW& operator+=(const char* text);
    CStringW& operator+=(wchar_t ch);
    CStringW& operator+=(char ch);

    int GetLength() const { return static_cast<int>(text_.size()); }
    bool IsEmpty() const { return text_.empty(); }
    void Empty() { text_.clear(); }

    wchar_t GetAt(int index) const;
    void SetAt(int index, wchar_t ch);
    wchar_t operator[](int index) const { return GetAt(index); }

    operator const wchar_t*() const { return text_.c_str(); }
    const wchar_t* GetString() const { return text_.c_str(); }

    // Ordinal: <0, 0, >0.
    int Compare(const wchar_t* text) const;
    int CompareNoCase(const wchar_t* text) const;
    int Collate(const wchar_t* text) const { return Compare(text); }
    int CollateNoCase(const wchar_t* text) const { return CompareNoCase(text); }

    // -1 when not found, or when start is negative or at or past the end
    // (for a text: past the end).
    int Find(wchar_t ch, int start = 0) const;
    int Find(const wchar_t* text, int start = 0) const;
    int ReverseFind(wchar_t ch) const;
    int FindOneOf(const wchar_t* characters) const;

    CStringW Mid(int first) const;
    CStringW Mid(int first, int count) const;
    CStringW Left(int count) const;
    CStringW Right(int count) const;
    // The leading characters that are (are not) in the set.
    CStringW SpanIncluding(const wchar_t* characters) const;
    CStringW SpanExcluding(const wchar_t* characters) const;

    CStringW& MakeUpper();
    CStringW& MakeLower();
    CStringW& MakeReverse();

    CStringW& Trim();
    CStringW& Trim(wchar_t ch);
    CStringW& Trim(const wchar_t* characters);
    CStringW& TrimLeft();
    CStringW& TrimLeft(wchar_t ch);
    CStringW& TrimLeft(const wchar_t* characters);
    CStringW& TrimRight();
    CStringW& TrimRight(wchar_t ch);
    CStringW& TrimRight(const wchar_t* characters);

    // Number of replacements.
    int Replace(wchar_t oldChar, wchar_t newChar);
    int Replace(const wchar_t* oldText, const wchar_t* newText);
    // Number of characters removed.
    int Remove(wchar_t ch);
    // The new length. A negative index counts as 0, one past the end as the end.
    int Insert(int index, wchar_t ch);
    int Insert(int index, const wchar_t* text);
    int Delete(int index, int count = 1);

    void Format(const wchar_t* format, ...);
    void FormatV(const wchar_t* format, va_list args);
    void AppendFormat(const wchar_t* format, ...);
    void AppendFormatV(const wchar_t* format, va_list args);

    // The next token after `start`, skipping leading delimiters; start moves
    // past the token's delimiter. At the end: an empty string and start -1.
    // Without delimiters: the rest from start (start unchanged).
    CStringW Tokenize(const wchar_t* delimiters, int& start) const;

    wchar_t* GetBuffer();
    wchar_t* GetBuffer(int minLength);
    wchar_t* GetBufferSetLength(int length);
    // newLength -1: the text ends at its first 0.
    void ReleaseBuffer(int newLength = -1);
    void ReleaseBufferSetLength(int newLength);
    void Preallocate(int length);
    void FreeExtra() { text_.shrink_to_fit(); }
    int GetAllocLength() const { return static_cast<int>(text_.capacity()); }
    void Truncate(int length);

    void SetString(const wchar_t* text);
    void SetString(const wchar_t* text, int length);
    void Append(const CStringW& that) { text_ += that.text_; }
    void Append(const wchar_t* text);
    void Append(const wchar_t* text, int length);
    void AppendChar(wchar_t ch) { text_ += ch; }

    // A new BSTR of the text (the caller frees it).
    BSTR AllocSysString() const;
    // Replaces *string with a new BSTR of the text and returns it.
    BSTR SetSysString(BSTR* string) const;

    friend PLATFORM_API CStringW operator+(const CStringW& left, const CStringW& right);
    friend PLATFORM_API CStringW operator+(const CStringW& left, const wchar_t* right);
    friend PLATFORM_API CStringW operator+(const wchar_t* left, const CStringW& right);
    friend PLATFORM_API CStringW operator+(const CStringW& left, wchar_t right);
    friend PLATFORM_API CStringW operator+(wchar_t left, const CStringW& right);

    friend bool operator==(const CStringW& a, const CStringW& b) { return a.Compare(b) == 0; }
    friend bool operator==(const CStringW& a, const wchar_t* b) { return a.Compare(b) == 0; }
    friend bool operator==(const wchar_t* a, const CStringW& b) { return b.Compare(a) == 0; }
    friend bool operator==(const CStringW& a, wchar_t b) { return a.text_.size() == 1 && a.text_[0] == b; }
    friend bool operator==(wchar_t a, const CStringW& b) { return b == a; }
    friend bool operator!=(const CStringW& a, const CStringW& b) { return !(a == b); }
    friend bool operator!=(const CStringW& a, const wchar_t* b) { return !(a == b); }
    friend bool operator!=(const wchar_t* a, const CStringW& b) { return !(a == b); }
    friend bool operator!=(const CStringW& a, wchar_t b) { return !(a == b); }
    friend bool operator!=(wchar_t a, const CStringW& b) { return !(a == b); }
    friend bool operator<(const CStringW& a, const CStringW& b) { return a.Compare(b) < 0; }
    friend bool operator<(const CStringW& a, const wchar_t* b) { return a.Compare(b) < 0; }
    friend bool operator<(const wchar_t* a, const CStringW& b) { return b.Compare(a) > 0; }
    friend bool operator>(const CStringW& a, const CStringW& b) { return a.Compare(b) > 0; }
    friend bool operator>(const CStringW& a, const wchar_t* b) { return a.Compare(b) > 0; }
    friend bool operator>(const wchar_t* a, const CStringW& b) { return b.Compare(a) < 0; }
    friend bool operator<=(const CStringW& a, const CStringW& b) { return a.Compare(b) <= 0; }
    friend bool operator<=(const CStringW& a, const wchar_t* b) { return a.Compare(b) <= 0; }
    friend bool operator<=(const wchar_t* a, const CStringW& b) { return b.Compare(a) >= 0; }
    friend bool operator>=(const CStringW& a, const CStringW& b) { return a.Compare(b) >= 0; }
    friend bool operator>=(const CStringW& a, const wchar_t* b) { return a.Compare(b) >= 0; }
    friend bool operator>=(const wchar_t* a, const CStringW& b) { return b.Compare(a) <= 0; }

private:
    std::wstring text_;
};

typedef CStringW CString;

template <> struct std::hash<CStringW> {
    size_t operator()(const CStringW& text) const noexcept
    {
        return std::hash<std::wstring_view>()(std::wstring_view(text.GetString(), text.GetLength()));
    }
};
