// The compiler's COM support classes: _bstr_t, _variant_t and _com_error.
#include "win/comutil.h"

#include <cstdarg>
#include <cstring>
#include <cwchar>
#include <new>

#include "text/wide_format.h"
#include "win/codepage.h"
#include "win/message.h"

// Throws with no error object attached.
void _com_issue_error(HRESULT hr)
{
    throw _com_error(hr);
}

// The thread's error object is taken only when object supports error info for iid. The exception
// then owns the reference GetErrorInfo handed over.
void _com_issue_errorex(HRESULT hr, IUnknown* object, REFIID iid)
{
    IErrorInfo* info = nullptr;
    ISupportErrorInfo* support = nullptr;
    if (object && SUCCEEDED(object->QueryInterface(IID_ISupportErrorInfo, reinterpret_cast<void**>(&support))) &&
        support) {
        if (support->InterfaceSupportsErrorInfo(iid) != S_OK || GetErrorInfo(0, &info) != S_OK)
            info = nullptr;
        support->Release();
    }
    throw _com_error(hr, info, false);
}

// ---- _bstr_t ----

struct _bstr_t::Data {
    // Owned BSTR; it may be null inside a Data created by GetBSTR or GetAddress.
    BSTR wide = nullptr;
    // Freed with delete[] together with wide when the last sharer goes.
    char* narrow = nullptr;  // made on first request
    // Number of _bstr_t objects sharing this Data. Copies share it, and Assign, Attach and Detach
    // never modify a shared Data.
    std::atomic<unsigned> refs{1};

    ~Data()
    {
        SysFreeString(wide);
        delete[] narrow;
    }
};

namespace {

// Allocation failure becomes a thrown _com_error(E_OUTOFMEMORY) instead of a null return.
BSTR CopyOf(const wchar_t* text, UINT length)
{
    BSTR copy = SysAllocStringLen(text, length);
    if (!copy)
        _com_issue_error(E_OUTOFMEMORY);
    return copy;
}

// Measures first, then converts into a buffer of exactly that many units. The length is passed
// explicitly, so the terminator comes from the allocation and is not converted. For UTF-8 "hé" (3
// bytes) the count is 2. Null gives null; an empty string gives an empty, non-null BSTR.
BSTR WideOfNarrow(const char* text)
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

}  // namespace

// A null data_ is the null string: its length is 0 and both pointer conversions give null.
_bstr_t::_bstr_t() noexcept : data_(nullptr) {}

_bstr_t::_bstr_t(const _bstr_t& that) noexcept : data_(that.data_)
{
    if (data_)
        ++data_->refs;
}

// Null text leaves data_ null instead of making an empty string.
_bstr_t::_bstr_t(const char* text) : data_(nullptr)
{
    if (text) {
        data_ = new Data;
        data_->wide = WideOfNarrow(text);
    }
}

_bstr_t::_bstr_t(const wchar_t* text) : data_(nullptr)
{
    if (text) {
        data_ = new Data;
        data_->wide = CopyOf(text, static_cast<UINT>(wcslen(text)));
    }
}

// A BSTR variant is copied. Anything else is converted by VariantChangeType and the resulting BSTR
// is adopted, so the temporary VARIANT needs no clearing. A failed conversion throws its HRESULT.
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

// With copy false the object takes ownership of text and will free it.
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

// Leaves data_ null whether or not the Data was freed.
void _bstr_t::Release() noexcept
{
    if (data_ && --data_->refs == 0)
        delete data_;
    data_ = nullptr;
}

// Copy-on-write: a sole owner gets its own Data back. Otherwise the wide text is duplicated into a
// private Data, and the narrow cache is rebuilt on demand. If the copy throws, the new Data is
// deleted and the old one is kept.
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
    // The new count is raised before Release, so a shared Data is never freed in between.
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
    // Builds a new string rather than editing the shared Data, so other copies keep the old text.
    return *this = *this + that;
}

// Null operands count as length 0, so two null strings join to an empty, non-null one. For
// example, "ab" + "cde" makes a zeroed buffer of 5, fills units 0–1 and 2–4, and adopts it.
_bstr_t _bstr_t::operator+(const _bstr_t& that) const
{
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

// Points into the Data; it stays valid only while some _bstr_t still shares that Data.
_bstr_t::operator const wchar_t*() const noexcept
{
    return data_ ? data_->wide : nullptr;
}

_bstr_t::operator wchar_t*() const noexcept
{
    return data_ ? data_->wide : nullptr;
}

// Converted on first use and cached in the shared Data, so every copy returns the same buffer,
// which is freed with the Data. A Data whose BSTR is empty or null gives "", while a null data_
// gives null.
_bstr_t::operator const char*() const
{
    if (!data_)
        return nullptr;
    if (!data_->narrow) {
        const int length = static_cast<int>(SysStringLen(data_->wide));
        const int count =
            length ? WideCharToMultiByte(CP_ACP, 0, data_->wide, length, nullptr, 0, nullptr, nullptr) : 0;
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
    // True both for a null data_ and for a Data without a BSTR.
    return !data_ || !data_->wide;
}

// Compares code units over the stored lengths, so embedded zeros count. A prefix sorts first: "ab"
// against "abc" gives -1.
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
    // Unlike the other overload this stops at the first zero, and null on either side counts as
    // empty.
    const wchar_t* mine = data_ && data_->wide ? data_->wide : L"";
    const int result = wcscmp(mine, text ? text : L"");
    return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

BSTR _bstr_t::copy(bool copy) const
{
    if (!data_ || !data_->wide)
        return nullptr;
    // With copy false the BSTR stays owned by this object; with true the caller must free it.
    return copy ? CopyOf(data_->wide, SysStringLen(data_->wide)) : data_->wide;
}

unsigned int _bstr_t::length() const noexcept
{
    return data_ ? SysStringLen(data_->wide) : 0;
}

// The copy goes into a fresh Data, so copies sharing the old one are unaffected. Null drops to the
// null string.
void _bstr_t::Assign(BSTR s)
{
    if (!s) {
        Release();
        return;
    }
    BSTR copy = CopyOf(s, SysStringLen(s));
    Attach(copy);
}

BSTR& _bstr_t::GetBSTR()
{
    // A null string gets an empty Data first so there is a slot to refer to.
    if (!data_)
        data_ = new Data;
    return data_->wide;
}

BSTR* _bstr_t::GetAddress()
{
    // The old text is released and the slot starts null, ready for a callee to fill. Whatever the
    // callee stores is freed by this object.
    Release();
    data_ = new Data;
    return &data_->wide;
}

void _bstr_t::Attach(BSTR s)
{
    // The Data is allocated before the old one is released, so a failed new leaves this object
    // unchanged.
    Data* fresh = new Data;
    fresh->wide = s;
    Release();
    data_ = fresh;
}

BSTR _bstr_t::Detach()
{
    if (!data_)
        return nullptr;
    // Own makes the BSTR private first, so a shared string is copied rather than taken from the
    // other sharers. The caller frees the result.
    Data* mine = Own();
    BSTR s = mine->wide;
    mine->wide = nullptr;
    Release();
    return s;
}

// ---- _variant_t ----

_variant_t::_variant_t() noexcept
{
    VariantInit(this);
}

_variant_t::_variant_t(const VARIANT& value)
{
    // Starts empty so VariantCopy has a valid destination; a failed copy throws.
    VariantInit(this);
    const HRESULT hr = VariantCopy(this, &value);
    if (FAILED(hr))
        _com_issue_error(hr);
}

_variant_t::_variant_t(const VARIANT* value)
{
    VariantInit(this);
    if (!value)
        _com_issue_error(E_POINTER);
    const HRESULT hr = VariantCopy(this, value);
    if (FAILED(hr))
        _com_issue_error(hr);
}

_variant_t::_variant_t(const _variant_t& that) : _variant_t(static_cast<const VARIANT&>(that)) {}

// Takes the contents bit for bit and empties the source, so only one side ever frees them.
_variant_t::_variant_t(_variant_t&& that) noexcept
{
    *static_cast<VARIANT*>(this) = that;
    VariantInit(&that);
}

_variant_t::_variant_t(VARIANT& value, bool copy)
{
    VariantInit(this);
    if (copy) {
        const HRESULT hr = VariantCopy(this, &value);
        if (FAILED(hr))
            _com_issue_error(hr);
    } else {
        *static_cast<VARIANT*>(this) = value;
        // With copy false the contents are taken and value is left empty.
        VariantInit(&value);
    }
}

namespace {

// Stores an integer in a variant of the requested integral type.
void StoreInteger(VARIANT& v, long long value, VARTYPE vt)
{
    // Every integer goes through VT_I8, so one VariantChangeType call serves any target type. A
    // type mismatch is reported as E_INVALIDARG and any other failure as is.
    VARIANT source;
    VariantInit(&source);
    source.vt = VT_I8;
    source.llVal = value;
    const HRESULT hr = VariantChangeType(&v, &source, 0, vt);
    if (FAILED(hr))
        _com_issue_error(hr == DISP_E_TYPEMISMATCH ? E_INVALIDARG : hr);
}

}  // namespace

_variant_t::_variant_t(short value, VARTYPE vt)
{
    VariantInit(this);
    StoreInteger(*this, value, vt);
}

_variant_t::_variant_t(int value, VARTYPE vt)
{
    VariantInit(this);
    StoreInteger(*this, value, vt);
}

_variant_t::_variant_t(long value, VARTYPE vt)
{
    VariantInit(this);
    StoreInteger(*this, value, vt);
}

_variant_t::_variant_t(long long value)
{
    VariantInit(this);
    vt = VT_I8;
    llVal = value;
}

_variant_t::_variant_t(unsigned short value)
{
    VariantInit(this);
    vt = VT_UI2;
    uiVal = value;
}

_variant_t::_variant_t(unsigned int value)
{
    VariantInit(this);
    vt = VT_UI4;
    ulVal = value;
}

_variant_t::_variant_t(unsigned long value)
{
    VariantInit(this);
    // Unlike the other unsigned types, this is converted to VT_UI4 rather than stored directly.
    StoreInteger(*this, static_cast<long long>(value), VT_UI4);
}

_variant_t::_variant_t(unsigned long long value)
{
    VariantInit(this);
    vt = VT_UI8;
    ullVal = value;
}

_variant_t::_variant_t(float value)
{
    VariantInit(this);
    vt = VT_R4;
    fltVal = value;
}

_variant_t::_variant_t(double value)
{
    VariantInit(this);
    vt = VT_R8;
    dblVal = value;
}

_variant_t::_variant_t(bool value)
{
    VariantInit(this);
    vt = VT_BOOL;
    // Stored as VARIANT_TRUE or VARIANT_FALSE, not 1 or 0.
    boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
}

_variant_t::_variant_t(char value)
{
    VariantInit(this);
    vt = VT_I1;
    cVal = value;
}

_variant_t::_variant_t(BYTE value)
{
    VariantInit(this);
    vt = VT_UI1;
    bVal = value;
}

_variant_t::_variant_t(const _bstr_t& text)
{
    VariantInit(this);
    vt = VT_BSTR;
    // A null _bstr_t leaves a VT_BSTR with a null bstrVal.
    bstrVal = text.copy();
}

_variant_t::_variant_t(const wchar_t* text)
{
    VariantInit(this);
    vt = VT_BSTR;
    // Null text also gives VT_BSTR with a null bstrVal; a failed allocation throws.
    bstrVal = text ? SysAllocString(text) : nullptr;
    if (text && !bstrVal)
        _com_issue_error(E_OUTOFMEMORY);
}

_variant_t::_variant_t(const char* text)
{
    VariantInit(this);
    SetString(text);
}

_variant_t::_variant_t(IDispatch* object, bool addRef)
{
    VariantInit(this);
    vt = VT_DISPATCH;
    pdispVal = object;
    // With addRef false the variant takes over the caller's reference, which VariantClear later
    // releases.
    if (object && addRef)
        object->AddRef();
}

_variant_t::_variant_t(IUnknown* object, bool addRef)
{
    VariantInit(this);
    vt = VT_UNKNOWN;
    punkVal = object;
    if (object && addRef)
        object->AddRef();
}

_variant_t::~_variant_t()
{
    VariantClear(this);
}

_variant_t& _variant_t::operator=(const VARIANT& value)
{
    const HRESULT hr = VariantCopy(this, &value);
    if (FAILED(hr))
        _com_issue_error(hr);
    return *this;
}

_variant_t& _variant_t::operator=(const _variant_t& that)
{
    return *this = static_cast<const VARIANT&>(that);
}

_variant_t& _variant_t::operator=(_variant_t&& that) noexcept
{
    // Self-move does nothing. Otherwise the old contents are cleared before the new ones are taken
    // and the source is emptied.
    if (this != &that) {
        VariantClear(this);
        *static_cast<VARIANT*>(this) = that;
        VariantInit(&that);
    }
    return *this;
}

_variant_t& _variant_t::operator=(short value)
{
    // The temporary binds to the move assignment, so its contents are moved in rather than copied
    // again.
    return *this = _variant_t(value);
}

_variant_t& _variant_t::operator=(int value)
{
    return *this = _variant_t(value);
}

_variant_t& _variant_t::operator=(long value)
{
    return *this = _variant_t(value);
}

_variant_t& _variant_t::operator=(bool value)
{
    return *this = _variant_t(value);
}

_variant_t& _variant_t::operator=(BYTE value)
{
    return *this = _variant_t(value);
}

_variant_t& _variant_t::operator=(const _bstr_t& text)
{
    return *this = _variant_t(text);
}

_variant_t& _variant_t::operator=(const wchar_t* text)
{
    return *this = _variant_t(text);
}

_variant_t& _variant_t::operator=(const char* text)
{
    return *this = _variant_t(text);
}

_variant_t& _variant_t::operator=(IDispatch* object)
{
    return *this = _variant_t(object);
}

_variant_t& _variant_t::operator=(IUnknown* object)
{
    return *this = _variant_t(object);
}

bool _variant_t::operator==(const VARIANT& that) const noexcept
{
    // Values of different types are unequal even when numerically the same: VT_I4 5 against VT_I2
    // 5 gives false.
    if (vt != that.vt)
        return false;
    switch (vt) {
    case VT_EMPTY:
    case VT_NULL:
        return true;
    case VT_BSTR: {
        // Compared by stored length and units, so a null BSTR and an empty one are equal.
        const UINT a = SysStringLen(bstrVal);
        return a == SysStringLen(that.bstrVal) && (a == 0 || wmemcmp(bstrVal, that.bstrVal, a) == 0);
    }
    case VT_UNKNOWN:
    case VT_DISPATCH: {
        IUnknownPtr a(punkVal);
        IUnknownPtr b(that.punkVal);
        return a == b;
    }
    // Signed and unsigned types of one width share storage and compare by bits.
    case VT_I1:
    case VT_UI1:
        return bVal == that.bVal;
    case VT_I2:
    case VT_UI2:
    case VT_BOOL:
        return uiVal == that.uiVal;
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_ERROR:
        return ulVal == that.ulVal;
    case VT_R4:
        return fltVal == that.fltVal;
    case VT_R8:
    case VT_DATE:
        return dblVal == that.dblVal;
    default:
        return ullVal == that.ullVal;
    }
}

_variant_t _variant_t::Converted(VARTYPE type) const
{
    _variant_t result;
    const HRESULT hr = VariantChangeType(&result, this, 0, type);
    if (FAILED(hr))
        _com_issue_error(hr);
    return result;
}

template <class T>
T _variant_t::As(VARTYPE type, T tagVARIANT::*field) const
{
    // When vt matches, the field is read directly; otherwise a converted copy is read, and a
    // failed conversion throws. For example, a VT_I2 holding 7 read as int converts to VT_I4 and
    // returns its lVal, 7.
    return vt == type ? this->*field : Converted(type).*field;
}

_variant_t::operator short() const
{
    return As(VT_I2, &tagVARIANT::iVal);
}

_variant_t::operator unsigned short() const
{
    return As(VT_UI2, &tagVARIANT::uiVal);
}

_variant_t::operator int() const
{
    return As(VT_I4, &tagVARIANT::lVal);
}

_variant_t::operator unsigned int() const
{
    return As(VT_UI4, &tagVARIANT::ulVal);
}

_variant_t::operator long() const
{
    return As(VT_I4, &tagVARIANT::lVal);
}

_variant_t::operator unsigned long() const
{
    return As(VT_UI4, &tagVARIANT::ulVal);
}

_variant_t::operator long long() const
{
    return As(VT_I8, &tagVARIANT::llVal);
}

_variant_t::operator unsigned long long() const
{
    return As(VT_UI8, &tagVARIANT::ullVal);
}

_variant_t::operator bool() const
{
    // Any value other than VARIANT_FALSE counts as true.
    return As(VT_BOOL, &tagVARIANT::boolVal) != VARIANT_FALSE;
}

_variant_t::operator BYTE() const
{
    return As(VT_UI1, &tagVARIANT::bVal);
}

_variant_t::operator char() const
{
    return As(VT_I1, &tagVARIANT::cVal);
}

_variant_t::operator _bstr_t() const
{
    return _bstr_t(*this);
}

_variant_t::operator IDispatch*() const
{
    // The caller gets an added reference. VT_UNKNOWN is queried for IDispatch, a null pointer
    // gives null, and any other type throws DISP_E_TYPEMISMATCH.
    if (vt == VT_DISPATCH) {
        if (pdispVal)
            pdispVal->AddRef();
        return pdispVal;
    }
    if (vt != VT_UNKNOWN)
        _com_issue_error(DISP_E_TYPEMISMATCH);
    IDispatch* object = nullptr;
    if (punkVal && FAILED(punkVal->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&object))))
        _com_issue_error(DISP_E_TYPEMISMATCH);
    return object;
}

_variant_t::operator IUnknown*() const
{
    if (vt != VT_DISPATCH && vt != VT_UNKNOWN)
        _com_issue_error(DISP_E_TYPEMISMATCH);
    // punkVal reads the same union slot for both accepted types; the caller gets an added
    // reference.
    if (punkVal)
        punkVal->AddRef();
    return punkVal;
}

void _variant_t::Clear()
{
    const HRESULT hr = VariantClear(this);
    if (FAILED(hr))
        _com_issue_error(hr);
}

void _variant_t::ChangeType(VARTYPE type, const _variant_t* source)
{
    // A null source converts this variant in place.
    const HRESULT hr = VariantChangeType(this, source ? source : this, 0, type);
    if (FAILED(hr))
        _com_issue_error(hr);
}

void _variant_t::Attach(VARIANT& value)
{
    // Clear runs first and may throw before value is touched. Afterwards value is left empty and
    // this object owns its contents.
    Clear();
    *static_cast<VARIANT*>(this) = value;
    VariantInit(&value);
}

VARIANT _variant_t::Detach() noexcept
{
    // The caller takes ownership of the contents; this object is left empty.
    VARIANT value = *this;
    VariantInit(this);
    return value;
}

VARIANT* _variant_t::GetAddress()
{
    // Existing contents are released so a callee can write through the pointer without leaking
    // them.
    Clear();
    return this;
}

void _variant_t::SetString(const char* text)
{
    // Converted before Clear, so a failed allocation leaves the current value in place.
    BSTR wide = WideOfNarrow(text);
    Clear();
    vt = VT_BSTR;
    bstrVal = wide;
}

// ---- _com_error ----

_com_error::_com_error(HRESULT hr, IErrorInfo* info, bool addRef) noexcept : hr_(hr), info_(info)
{
    if (info_ && addRef)
        info_->AddRef();
}

_com_error::_com_error(const _com_error& that) noexcept : hr_(that.hr_), info_(that.info_)
{
    if (info_)
        info_->AddRef();
}

_com_error& _com_error::operator=(const _com_error& that) noexcept
{
    if (this != &that) {
        // Adds the new reference before releasing the old one, and drops the message cache built
        // for the old HRESULT.
        if (that.info_)
            that.info_->AddRef();
        if (info_)
            info_->Release();
        hr_ = that.hr_;
        info_ = that.info_;
        message_.clear();
    }
    return *this;
}

_com_error::~_com_error()
{
    if (info_)
        info_->Release();
}

IErrorInfo* _com_error::ErrorInfo() const noexcept
{
    if (info_)
        info_->AddRef();
    return info_;
}

namespace {

std::wstring Fallback(const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    std::wstring text = tessel::platform::FormatWideV(format, args);
    va_end(args);
    return text;
}

// The three text getters share one path through a member pointer. The returned BSTR is adopted and
// freed by the _bstr_t.
_bstr_t TextOf(IErrorInfo* info, HRESULT (IErrorInfo::*get)(BSTR*))
{
    BSTR text = nullptr;
    if (!info || FAILED((info->*get)(&text)))
        return _bstr_t();
    return _bstr_t(text, false);
}

}  // namespace

_bstr_t _com_error::Description() const
{
    return TextOf(info_, &IErrorInfo::GetDescription);
}

_bstr_t _com_error::Source() const
{
    return TextOf(info_, &IErrorInfo::GetSource);
}

_bstr_t _com_error::HelpFile() const
{
    return TextOf(info_, &IErrorInfo::GetHelpFile);
}

DWORD _com_error::HelpContext() const
{
    DWORD context = 0;
    if (info_)
        info_->GetHelpContext(&context);
    return context;
}

::GUID _com_error::GUID() const
{
    ::GUID guid{};
    if (info_)
        info_->GetGUID(&guid);
    return guid;
}

const wchar_t* _com_error::ErrorMessage() const
{
    if (!message_.empty())
        return message_.c_str();
    wchar_t text[1024];
    const DWORD flags = FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
    // Built once and cached. A FACILITY_WIN32 HRESULT not found whole is retried with its low
    // 16-bit code, e.g. 0x80070005 as 5, and trailing line breaks are trimmed.
    DWORD length = FormatMessageW(flags, nullptr, static_cast<DWORD>(hr_), 0, text, 1024, nullptr);
    if (length == 0 && HRESULT_FACILITY(hr_) == FACILITY_WIN32)
        length = FormatMessageW(flags, nullptr, HRESULT_CODE(hr_), 0, text, 1024, nullptr);
    if (length > 0) {
        message_.assign(text, length);
        while (!message_.empty() && (message_.back() == L'\n' || message_.back() == L'\r'))
            message_.pop_back();
    }
    if (message_.empty()) {
        // Without system text the fallback depends on WCode(): nonzero gives the IDispatch form,
        // otherwise hex.
        message_ = WCode() != 0 ? Fallback(L"IDispatch error #%d", WCode())
                                : Fallback(L"Unknown error 0x%0X", static_cast<unsigned>(hr_));
    }
    return message_.c_str();
}
