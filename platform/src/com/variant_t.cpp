// _variant_t, the compiler's COM support class for VARIANT values.
#include "win/comutil.h"

#include <cstring>
#include <cwchar>
#include <new>

#include "com/bstr_text.h"
#include "win/codepage.h"

// VariantInit leaves the object as a VT_EMPTY variant. Every other member relies on the object
// always holding a valid VARIANT, so that VariantClear and VariantCopy can release whatever it
// owns.
_variant_t::_variant_t() noexcept
{
    VariantInit(this);
}

_variant_t::_variant_t(const VARIANT& value)
{
    // The object is initialized before VariantCopy because VariantCopy first frees what the
    // destination holds, and uninitialized memory would be freed as if it were a BSTR or an
    // interface.
    VariantInit(this);
    const HRESULT hr = VariantCopy(this, &value);
    if (FAILED(hr))
        _com_issue_error(hr);
}

_variant_t::_variant_t(const VARIANT* value)
{
    VariantInit(this);
    // A null source raises E_POINTER instead of leaving an empty variant.
    if (!value)
        _com_issue_error(E_POINTER);
    const HRESULT hr = VariantCopy(this, value);
    if (FAILED(hr))
        _com_issue_error(hr);
}

_variant_t::_variant_t(const _variant_t& that) : _variant_t(static_cast<const VARIANT&>(that))
{
}

_variant_t::_variant_t(_variant_t&& that) noexcept
{
    *static_cast<VARIANT*>(this) = that;
    // The bitwise copy above takes over any BSTR or interface reference. Resetting `that` to
    // VT_EMPTY keeps its destructor from freeing or releasing them a second time.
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
        VariantInit(&value);
    }
}

namespace {

// Stores an integer in a variant of the requested integral type.
void StoreInteger(VARIANT& v, long long value, VARTYPE vt)
{
    // Wrapping the value as VT_I8 lets VariantChangeType do the range check for the target type.
    // For example, 70000 requested as VT_I2 fails, and its HRESULT is raised.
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
    // Unlike unsigned int, which is stored directly, this goes through StoreInteger, so a value
    // that doesn't fit VT_UI4 raises an error instead of being truncated.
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
    // COM booleans use VARIANT_TRUE, which is -1 with all bits set, not 1.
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
    // The BSTR returned by copy() becomes owned by this variant and is freed by VariantClear in
    // the destructor.
    bstrVal = text.copy();
}

_variant_t::_variant_t(const wchar_t* text)
{
    VariantInit(this);
    vt = VT_BSTR;
    // A null pointer yields VT_BSTR with a null bstrVal, which SysStringLen reports as length 0.
    // Only a failed allocation for non-null text raises E_OUTOFMEMORY.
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
    // With addRef false, the variant adopts a reference the caller already holds. VariantClear
    // releases it in either case.
    pdispVal = object;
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
    // VariantCopy frees the current contents before copying, and a failure is raised.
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
    // Without this guard, a self-move would clear the contents and then copy the freed value back.
    if (this != &that) {
        VariantClear(this);
        *static_cast<VARIANT*>(this) = that;
        VariantInit(&that);
    }
    return *this;
}

_variant_t& _variant_t::operator=(short value)
{
    // A temporary is built and then move-assigned, so the old contents are cleared and the
    // temporary's destructor only sees an empty variant. The same pattern is used by each scalar,
    // text and interface assignment below.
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
    // There is no cross-type comparison: VT_I2 5 and VT_I4 5 are unequal.
    if (vt != that.vt)
        return false;
    switch (vt) {
    case VT_EMPTY:
    case VT_NULL:
        return true;
    case VT_BSTR: {
        // BSTRs compare by length, so embedded nulls count. Because wmemcmp is skipped at length
        // 0, a null BSTR and an empty one compare equal.
        const UINT a = SysStringLen(bstrVal);
        return a == SysStringLen(that.bstrVal) && (a == 0 || wmemcmp(bstrVal, that.bstrVal, a) == 0);
    }
    case VT_UNKNOWN:
    // Both interface types share the punkVal slot, so both are compared through it.
    case VT_DISPATCH: {
        IUnknownPtr a(punkVal);
        IUnknownPtr b(that.punkVal);
        return a == b;
    }
    // Each group compares the union member of its width. For example, VT_I1 and VT_UI1 share one
    // byte, and VT_BOOL is read as 16 bits.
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
        // Any other type compares the full 8-byte view of the union.
        return ullVal == that.ullVal;
    }
}

_variant_t _variant_t::Converted(VARTYPE type) const
{
    // The conversion goes into a new variant, so this one is left unchanged.
    _variant_t result;
    const HRESULT hr = VariantChangeType(&result, this, 0, type);
    if (FAILED(hr))
        _com_issue_error(hr);
    return result;
}

template <class T> T _variant_t::As(VARTYPE type, T tagVARIANT::*field) const
{
    // A matching vt reads the field directly; otherwise a converted copy is read. For example,
    // VT_I4 holding 7 read as short converts through VT_I2, and a value of 70000 raises an error.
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
    // Any nonzero boolVal counts as true, not only VARIANT_TRUE.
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
    // The returned pointer carries its own reference, which the caller must Release. For
    // VT_UNKNOWN, that reference comes from QueryInterface, and a null punkVal returns null
    // without an error.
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
    // Both interface types are accepted because they share punkVal. The result is AddRef'd for the
    // caller.
    if (vt != VT_DISPATCH && vt != VT_UNKNOWN)
        _com_issue_error(DISP_E_TYPEMISMATCH);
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
    // The old contents are released first. The adopted VARIANT is then emptied so that only this
    // object owns its contents.
    Clear();
    *static_cast<VARIANT*>(this) = value;
    VariantInit(&value);
}

VARIANT _variant_t::Detach() noexcept
{
    // The caller takes ownership of the returned VARIANT and must clear it. This object is left
    // empty.
    VARIANT value = *this;
    VariantInit(this);
    return value;
}

VARIANT* _variant_t::GetAddress()
{
    // The variant is cleared first so that a callee writing through the returned pointer as an
    // out-parameter does not overwrite, and so leak, the previous contents.
    Clear();
    return this;
}

void _variant_t::SetString(const char* text)
{
    // The conversion runs before Clear, so the old contents are released only once the new BSTR is
    // in hand.
    BSTR wide = tessel::platform::WideOfNarrow(text);
    Clear();
    vt = VT_BSTR;
    bstrVal = wide;
}
