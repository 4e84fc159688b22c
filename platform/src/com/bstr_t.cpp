// _bstr_t, the compiler's COM support class for BSTR texts: shared, counted
// text with a narrow copy made on request.
#include "win/comutil.h"

#include <cstring>
#include <cwchar>
#include <new>

#include "com/bstr_text.h"
#include "win/codepage.h"

// Shared payload of every _bstr_t copied from one another. refs counts the holders and is atomic,
// so counts changed from several threads are not lost. The cached narrow text is freed along with
// the wide text.
struct _bstr_t::Data {
    BSTR wide = nullptr;
    char* narrow = nullptr;  // made on first request
    std::atomic<unsigned> refs{1};

    ~Data()
    {
        SysFreeString(wide);
        delete[] narrow;
    }
};

namespace {

// With null text, SysAllocStringLen allocates an uninitialized buffer of that length, which
// callers fill afterwards. Allocation failure goes to _com_issue_error.
BSTR CopyOf(const wchar_t* text, UINT length)
{
    BSTR copy = SysAllocStringLen(text, length);
    if (!copy)
        _com_issue_error(E_OUTOFMEMORY);
    return copy;
}

}  // namespace

// A first call with no output buffer sizes the conversion. Empty text gives an empty BSTR that is
// not null, because count 0 still allocates.
BSTR tessel::platform::WideOfNarrow(const char* text)
{
    if (!text)
        return nullptr;
    const int length = static_cast<int>(strlen(text));
    const int count = length ? MultiByteToWideChar(CP_ACP, 0, text, length, nullptr, 0) : 0;
    BSTR wide = CopyOf(nullptr, static_cast<UINT>(count));
    if (count)
        MultiByteToWideChar(CP_ACP, 0, text, length, wide, count);
    return wide;
}

_bstr_t::_bstr_t() noexcept : data_(nullptr)
{
}

_bstr_t::_bstr_t(const _bstr_t& that) noexcept : data_(that.data_)
{
    if (data_)
        ++data_->refs;
}

// Null text leaves data_ null, which differs from an empty string; operator! is true for both.
_bstr_t::_bstr_t(const char* text) : data_(nullptr)
{
    if (text) {
        data_ = new Data;
        data_->wide = tessel::platform::WideOfNarrow(text);
    }
}

_bstr_t::_bstr_t(const wchar_t* text) : data_(nullptr)
{
    if (text) {
        data_ = new Data;
        data_->wide = CopyOf(text, static_cast<UINT>(wcslen(text)));
    }
}

// A BSTR value is copied. Any other type is converted, and the converted BSTR is attached without
// a second copy, so the temporary VARIANT needs no clearing.
_bstr_t::_bstr_t(const _variant_t& value) : data_(nullptr)
{
    if (value.vt == VT_BSTR) {
        Assign(value.bstrVal);
        return;
    }
    VARIANT text;
    VariantInit(&text);
    const HRESULT hr = VariantChangeType(&text, &value, 0, VT_BSTR);
    if (FAILED(hr))
        _com_issue_error(hr);
    Attach(text.bstrVal);
}

// With copy false, the object takes ownership of text.
_bstr_t::_bstr_t(BSTR text, bool copy) : data_(nullptr)
{
    if (copy)
        Assign(text);
    else
        Attach(text);
}

_bstr_t::~_bstr_t()
{
    Release();
}

// Drops this holder's reference and frees the Data when it was the last one. data_ is null
// afterwards either way.
void _bstr_t::Release() noexcept
{
    if (data_ && --data_->refs == 0)
        delete data_;
    data_ = nullptr;
}

// Copy-on-write: a sole owner gets its own Data back. Otherwise the text is copied into a fresh
// Data without the narrow cache, which is rebuilt on demand. The old share is released only after
// the copy succeeds, and a failed copy deletes fresh before rethrowing.
_bstr_t::Data* _bstr_t::Own()
{
    if (data_ && data_->refs == 1)
        return data_;
    Data* fresh = new Data;
    if (data_) {
        try {
            fresh->wide = CopyOf(data_->wide, SysStringLen(data_->wide));
        } catch (...) {
            delete fresh;
            throw;
        }
    }
    Release();
    data_ = fresh;
    return data_;
}

_bstr_t& _bstr_t::operator=(const _bstr_t& that) noexcept
{
    // Objects that already share one Data are left untouched, which covers self-assignment.
    if (data_ != that.data_) {
        if (that.data_)
            ++that.data_->refs;
        Release();
        data_ = that.data_;
    }
    return *this;
}

_bstr_t& _bstr_t::operator=(const char* text)
{
    // The temporary's destructor drops its reference, leaving this object holding the new text.
    return *this = _bstr_t(text);
}

_bstr_t& _bstr_t::operator=(const wchar_t* text)
{
    return *this = _bstr_t(text);
}

_bstr_t& _bstr_t::operator=(const _variant_t& value)
{
    return *this = _bstr_t(value);
}

_bstr_t& _bstr_t::operator+=(const _bstr_t& that)
{
    // A new joined string replaces the shared one, so other holders keep the old text.
    return *this = *this + that;
}

_bstr_t _bstr_t::operator+(const _bstr_t& that) const
{
    // length() is 0 for a null data_, so null operands are skipped. For example, "ab" + "cde"
    // allocates 5 characters.
    const UINT left = length();
    const UINT right = that.length();
    BSTR joined = CopyOf(nullptr, left + right);
    if (left)
        wmemcpy(joined, data_->wide, left);
    if (right)
        wmemcpy(joined + left, that.data_->wide, right);
    return _bstr_t(joined, false);
}

_bstr_t operator+(const char* left, const _bstr_t& right)
{
    return _bstr_t(left) + right;
}

_bstr_t operator+(const wchar_t* left, const _bstr_t& right)
{
    return _bstr_t(left) + right;
}

_bstr_t::operator const wchar_t*() const noexcept
{
    return data_ ? data_->wide : nullptr;
}

_bstr_t::operator wchar_t*() const noexcept
{
    return data_ ? data_->wide : nullptr;
}

_bstr_t::operator const char*() const
{
    if (!data_)
        return nullptr;
    // The narrow text is made once and cached in the shared Data. Every holder gets the same
    // pointer, which lives until the Data is freed.
    if (!data_->narrow) {
        const int length = static_cast<int>(SysStringLen(data_->wide));
        const int count =
            length ? WideCharToMultiByte(CP_ACP, 0, data_->wide, length, nullptr, 0, nullptr, nullptr) : 0;
        // One extra char holds the terminator, so empty text yields "".
        char* narrow = new char[count + 1];
        if (count)
            WideCharToMultiByte(CP_ACP, 0, data_->wide, length, narrow, count, nullptr, nullptr);
        narrow[count] = '\0';
        data_->narrow = narrow;
    }
    return data_->narrow;
}

_bstr_t::operator char*() const
{
    return const_cast<char*>(static_cast<const char*>(*this));
}

bool _bstr_t::operator!() const noexcept
{
    return !data_ || !data_->wide;
}

// Compares ordinally by code unit, and a prefix sorts first: "ab" against "abc" gives -1. Null
// counts as empty.
int _bstr_t::Compare(const _bstr_t& that) const noexcept
{
    const UINT a = length();
    const UINT b = that.length();
    const UINT common = a < b ? a : b;
    for (UINT i = 0; i < common; ++i) {
        if (data_->wide[i] != that.data_->wide[i])
            return data_->wide[i] < that.data_->wide[i] ? -1 : 1;
    }
    return a == b ? 0 : (a < b ? -1 : 1);
}

int _bstr_t::Compare(const wchar_t* text) const noexcept
{
    const wchar_t* mine = data_ && data_->wide ? data_->wide : L"";
    // Null on either side counts as empty, and the result is clamped to -1, 0 or 1.
    const int result = wcscmp(mine, text ? text : L"");
    return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

BSTR _bstr_t::copy(bool copy) const
{
    if (!data_ || !data_->wide)
        return nullptr;
    // With copy false, the returned BSTR still belongs to this object.
    return copy ? CopyOf(data_->wide, SysStringLen(data_->wide)) : data_->wide;
}

unsigned int _bstr_t::length() const noexcept
{
    return data_ ? SysStringLen(data_->wide) : 0;
}

void _bstr_t::Assign(BSTR s)
{
    if (!s) {
        Release();
        return;
    }
    BSTR copy = CopyOf(s, SysStringLen(s));
    Attach(copy);
}

// Returns the shared BSTR itself without Own, so a change through it reaches every holder. An
// empty Data is created when there is none.
BSTR& _bstr_t::GetBSTR()
{
    if (!data_)
        data_ = new Data;
    return data_->wide;
}

// Drops the current text and hands out a null BSTR slot for an out-parameter to fill.
BSTR* _bstr_t::GetAddress()
{
    Release();
    data_ = new Data;
    return &data_->wide;
}

// fresh is allocated before Release, so a failed new keeps the old text. Other holders of the old
// Data are unaffected.
void _bstr_t::Attach(BSTR s)
{
    Data* fresh = new Data;
    fresh->wide = s;
    Release();
    data_ = fresh;
}

BSTR _bstr_t::Detach()
{
    if (!data_)
        return nullptr;
    // Own copies a shared BSTR first, so other holders keep theirs. The caller then owns s, and
    // this object becomes null.
    Data* mine = Own();
    BSTR s = mine->wide;
    mine->wide = nullptr;
    Release();
    return s;
}
