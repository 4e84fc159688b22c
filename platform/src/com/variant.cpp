// Automation values: variants and arrays of plain values.
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <limits>
#include <string>

#include "win/variant.h"

namespace {

// Element size of the array types the layer supports; 0 for the others.
ULONG ElementSize(VARTYPE vt)
{
    // Covers only fixed-size numbers and VT_BOOL, so arrays of strings, interfaces, variants,
    // currency or dates get 0 and cannot be created.
    switch (vt) {
    case VT_I1:
    case VT_UI1:
        return 1;
    case VT_I2:
    case VT_UI2:
    case VT_BOOL:
        return 2;
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_R4:
        return 4;
    case VT_I8:
    case VT_UI8:
    case VT_R8:
        return 8;
    default:
        return 0;
    }
}

// The array's type travels in front of the descriptor, where the original
// keeps it too; the descriptor and its bounds follow.
struct ArrayBlock {
    // The descriptor comes last because SAFEARRAY ends in rgsabound, and the bounds after the
    // first are allocated directly behind it.
    VARTYPE vt;
    SAFEARRAY array;
};

ArrayBlock* BlockOf(SAFEARRAY* array)
{
    // Steps back by the offset of array to reach the stored vt; valid only for descriptors made by
    // SafeArrayCreate.
    return reinterpret_cast<ArrayBlock*>(reinterpret_cast<unsigned char*>(array) - offsetof(ArrayBlock, array));
}

size_t ElementCount(const SAFEARRAY* array)
{
    // The product of every dimension's count, so any empty dimension gives 0.
    size_t count = 1;
    for (USHORT i = 0; i < array->cDims; ++i)
        count *= array->rgsabound[i].cElements;
    return count;
}

bool IsKnownType(VARTYPE vt)
{
    // Any by-reference type is accepted because it owns nothing to free. An array counts only with
    // a supported element type, and VT_ARRAY|VT_BYREF is caught by the first test.
    if (vt & VT_BYREF)
        return true;
    if (vt & VT_ARRAY)
        return ElementSize(vt & VT_TYPEMASK) != 0;
    switch (vt) {
    case VT_EMPTY:
    case VT_NULL:
    case VT_I2:
    case VT_I4:
    case VT_R4:
    case VT_R8:
    case VT_CY:
    case VT_DATE:
    case VT_BSTR:
    case VT_DISPATCH:
    case VT_ERROR:
    case VT_BOOL:
    case VT_UNKNOWN:
    case VT_I1:
    case VT_UI1:
    case VT_UI2:
    case VT_UI4:
    case VT_I8:
    case VT_UI8:
    case VT_INT:
    case VT_UINT:
        return true;
    default:
        return false;
    }
}

// Integer value of an integral or boolean variant.
bool IntegerOf(const VARIANT& v, long long& value, bool& isUnsigned64)
{
    isUnsigned64 = false;
    switch (v.vt) {
    case VT_EMPTY:
        value = 0;
        return true;
    case VT_I1:
        value = v.cVal;
        return true;
    case VT_UI1:
        value = v.bVal;
        return true;
    case VT_I2:
        value = v.iVal;
        return true;
    case VT_UI2:
        value = v.uiVal;
        return true;
    case VT_BOOL:
        // VARIANT_TRUE is -1, so a true boolean reads as -1.
        value = v.boolVal;
        return true;
    case VT_I4:
        value = v.lVal;
        return true;
    case VT_INT:
        value = v.intVal;
        return true;
    case VT_UI4:
        value = v.ulVal;
        return true;
    case VT_UINT:
        value = v.uintVal;
        return true;
    case VT_I8:
        value = v.llVal;
        return true;
    case VT_UI8:
        value = static_cast<long long>(v.ullVal);
        // Values above LLONG_MAX keep their bit pattern in value and set the flag: 2^63 gives
        // value LLONG_MIN with isUnsigned64 true.
        isUnsigned64 = v.ullVal > static_cast<unsigned long long>(std::numeric_limits<long long>::max());
        return true;
    default:
        return false;
    }
}

bool EqualsNoCase(const wchar_t* a, const wchar_t* b)
{
    // Folds ASCII A to Z only; other characters compare as they are, and both strings must end
    // together.
    for (; *a && *b; ++a, ++b) {
        wchar_t x = *a, y = *b;
        if (x >= L'A' && x <= L'Z')
            x += L'a' - L'A';
        if (y >= L'A' && y <= L'Z')
            y += L'a' - L'A';
        if (x != y)
            return false;
    }
    return *a == *b;
}

// Decimal text (blanks around it allowed) to a number.
HRESULT ParseInteger(const wchar_t* text, long long& value, bool& isUnsigned64)
{
    isUnsigned64 = false;
    std::wstring t = text ? text : L"";
    const size_t first = t.find_first_not_of(L" \t");
    const size_t last = t.find_last_not_of(L" \t");
    // Null, empty and all-blank text are mismatches; only spaces and tabs are trimmed.
    if (first == std::wstring::npos)
        return DISP_E_TYPEMISMATCH;
    t = t.substr(first, last - first + 1);
    size_t pos = 0;
    bool negative = false;
    if (t[0] == L'+' || t[0] == L'-') {
        negative = t[0] == L'-';
        pos = 1;
    }
    if (pos == t.size())
        return DISP_E_TYPEMISMATCH;
    unsigned long long magnitude = 0;
    for (; pos < t.size(); ++pos) {
        if (t[pos] < L'0' || t[pos] > L'9')
            return DISP_E_TYPEMISMATCH;
        const unsigned digit = static_cast<unsigned>(t[pos] - L'0');
        // Checks that magnitude * 10 + digit stays within 64 unsigned bits before computing it.
        if (magnitude > (std::numeric_limits<unsigned long long>::max() - digit) / 10)
            return DISP_E_OVERFLOW;
        magnitude = magnitude * 10 + digit;
    }
    if (negative) {
        // A negative number may reach 2^63: "-9223372036854775808" gives LLONG_MIN through the
        // unsigned wrap of 0 - magnitude.
        if (magnitude > static_cast<unsigned long long>(std::numeric_limits<long long>::max()) + 1)
            return DISP_E_OVERFLOW;
        value = static_cast<long long>(0 - magnitude);
    } else if (magnitude > static_cast<unsigned long long>(std::numeric_limits<long long>::max())) {
        value = static_cast<long long>(magnitude);
        isUnsigned64 = true;
    } else {
        value = static_cast<long long>(magnitude);
    }
    return S_OK;
}

// Stores an integer in a variant of integral type vt, checking its range.
HRESULT StoreInteger(VARIANT& out, VARTYPE vt, long long value, bool isUnsigned64)
{
    // With the flag set, the value is an unsigned pattern and only high matters. Otherwise the
    // value must be at least low and, when non-negative, at most high. For VT_UI1, -1 fails low
    // and 300 fails high.
    auto fits = [&](long long low, unsigned long long high) {
        if (isUnsigned64)
            return static_cast<unsigned long long>(value) <= high;
        return value >= low && (value < 0 || static_cast<unsigned long long>(value) <= high);
    };
    switch (vt) {
    case VT_I1:
        if (!fits(SCHAR_MIN, SCHAR_MAX))
            return DISP_E_OVERFLOW;
        out.cVal = static_cast<CHAR>(value);
        break;
    case VT_UI1:
        if (!fits(0, UCHAR_MAX))
            return DISP_E_OVERFLOW;
        out.bVal = static_cast<BYTE>(value);
        break;
    case VT_I2:
        if (!fits(SHRT_MIN, SHRT_MAX))
            return DISP_E_OVERFLOW;
        out.iVal = static_cast<SHORT>(value);
        break;
    case VT_UI2:
        if (!fits(0, USHRT_MAX))
            return DISP_E_OVERFLOW;
        out.uiVal = static_cast<USHORT>(value);
        break;
    case VT_I4:
    case VT_INT:
        if (!fits(INT32_MIN, INT32_MAX))
            return DISP_E_OVERFLOW;
        out.lVal = static_cast<LONG>(value);
        break;
    case VT_UI4:
    case VT_UINT:
        if (!fits(0, UINT32_MAX))
            return DISP_E_OVERFLOW;
        out.ulVal = static_cast<ULONG>(value);
        break;
    case VT_I8:
        if (isUnsigned64)
            return DISP_E_OVERFLOW;
        out.llVal = value;
        break;
    case VT_UI8:
        if (!isUnsigned64 && value < 0)
            return DISP_E_OVERFLOW;
        out.ullVal = static_cast<ULONGLONG>(value);
        break;
    case VT_BOOL:
        // Any nonzero value, flagged ones included, becomes VARIANT_TRUE.
        out.boolVal = value != 0 || isUnsigned64 ? VARIANT_TRUE : VARIANT_FALSE;
        break;
    default:
        // Targets that are not integral, such as VT_R8, give DISP_E_TYPEMISMATCH.
        return DISP_E_TYPEMISMATCH;
    }
    // vt is set only after the value is stored, so a failed store leaves out's type as the caller
    // initialised it.
    out.vt = vt;
    return S_OK;
}

}  // namespace

void VariantInit(VARIANTARG* v)
{
    if (v) {
        memset(v, 0, sizeof *v);
        v->vt = VT_EMPTY;
    }
}

HRESULT VariantClear(VARIANTARG* v)
{
    if (!v)
        return E_INVALIDARG;
    // Unknown types are refused and the variant is left untouched.
    if (!IsKnownType(v->vt))
        return DISP_E_BADVARTYPE;
    // By-reference values own nothing, so only the type and the pointer are dropped.
    if (!(v->vt & VT_BYREF)) {
        if (v->vt & VT_ARRAY) {
            if (v->parray) {
                const HRESULT hr = SafeArrayDestroy(v->parray);
                // A locked array cannot be destroyed, so the variant keeps its array and its type.
                if (FAILED(hr))
                    return hr;
            }
        } else if (v->vt == VT_BSTR) {
            SysFreeString(v->bstrVal);
        } else if ((v->vt == VT_UNKNOWN || v->vt == VT_DISPATCH) && v->punkVal) {
            v->punkVal->Release();
        }
    }
    // Resets to VT_EMPTY, so clearing twice does nothing more.
    VariantInit(v);
    return S_OK;
}

HRESULT VariantCopy(VARIANTARG* dest, const VARIANTARG* src)
{
    if (!dest || !src)
        return E_INVALIDARG;
    if (!IsKnownType(src->vt))
        return DISP_E_BADVARTYPE;
    if (dest == src)
        return S_OK;
    // Starts as a shallow copy; owned parts are then replaced by deep copies, and interfaces get
    // an added reference.
    VARIANT copy = *src;
    if (!(src->vt & VT_BYREF)) {
        if (src->vt & VT_ARRAY) {
            if (src->parray) {
                const HRESULT hr = SafeArrayCopy(src->parray, &copy.parray);
                if (FAILED(hr))
                    return hr;
            }
        } else if (src->vt == VT_BSTR) {
            // Copies by length, so embedded null characters survive.
            copy.bstrVal = src->bstrVal ? SysAllocStringLen(src->bstrVal, SysStringLen(src->bstrVal)) : nullptr;
            if (src->bstrVal && !copy.bstrVal)
                return E_OUTOFMEMORY;
        } else if ((src->vt == VT_UNKNOWN || src->vt == VT_DISPATCH) && src->punkVal) {
            src->punkVal->AddRef();
        }
    }
    // dest is cleared only once the copy is complete, so a failed copy leaves dest unchanged. If
    // dest cannot be cleared, the copy's resources are released.
    const HRESULT cleared = VariantClear(dest);
    if (FAILED(cleared)) {
        VariantClear(&copy);
        return cleared;
    }
    *dest = copy;
    return S_OK;
}

HRESULT VariantChangeType(VARIANTARG* dest, const VARIANTARG* src, USHORT flags, VARTYPE vt)
{
    if (!dest || !src)
        return E_INVALIDARG;
    // The same type means a plain copy, for every type including VT_BSTR.
    if (src->vt == vt)
        return VariantCopy(dest, src);
    VARIANT result;
    VariantInit(&result);
    HRESULT hr;
    long long value = 0;
    bool isUnsigned64 = false;
    if (vt == VT_BSTR) {
        std::wstring text;
        // Flags other than VARIANT_ALPHABOOL are not consulted.
        if (src->vt == VT_BOOL && (flags & VARIANT_ALPHABOOL)) {
            text = src->boolVal ? L"True" : L"False";
        } else if (IntegerOf(*src, value, isUnsigned64)) {
            // VT_EMPTY becomes an empty BSTR, not "0".
            if (src->vt == VT_EMPTY)
                text.clear();
            else if (isUnsigned64)
                text = std::to_wstring(static_cast<unsigned long long>(value));
            else
                text = std::to_wstring(value);
        } else {
            // Floating, date, currency, interface and array sources cannot become text.
            return DISP_E_TYPEMISMATCH;
        }
        result.vt = VT_BSTR;
        result.bstrVal = SysAllocStringLen(text.c_str(), static_cast<UINT>(text.size()));
        if (!result.bstrVal)
            return E_OUTOFMEMORY;
        hr = S_OK;
    } else if (vt == VT_EMPTY) {
        // Converting to VT_EMPTY discards the source value and succeeds.
        hr = S_OK;
    } else if (src->vt == VT_BSTR) {
        // For VT_BOOL, "True" and "False" are accepted in any ASCII case. Other text is parsed as
        // a decimal number, so "5" also gives VARIANT_TRUE.
        if (vt == VT_BOOL && (EqualsNoCase(src->bstrVal ? src->bstrVal : L"", L"True") ||
                              EqualsNoCase(src->bstrVal ? src->bstrVal : L"", L"False"))) {
            value = EqualsNoCase(src->bstrVal, L"True") ? 1 : 0;
            hr = S_OK;
        } else {
            hr = ParseInteger(src->bstrVal, value, isUnsigned64);
        }
        if (SUCCEEDED(hr))
            hr = StoreInteger(result, vt, value, isUnsigned64);
    } else if (IntegerOf(*src, value, isUnsigned64)) {
        hr = StoreInteger(result, vt, value, isUnsigned64);
    } else {
        hr = DISP_E_TYPEMISMATCH;
    }
    // dest is untouched on every failure.
    if (FAILED(hr))
        return hr;
    // result owns nothing from src, so clearing dest is fine even when dest and src are the same
    // variant.
    VariantClear(dest);
    *dest = result;
    return S_OK;
}

SAFEARRAY* SafeArrayCreate(VARTYPE vt, UINT dims, SAFEARRAYBOUND* bounds)
{
    const ULONG size = ElementSize(vt);
    // More than 0xFFFF dimensions cannot be held in cDims.
    if (size == 0 || dims == 0 || dims > 0xFFFF || !bounds)
        return nullptr;
    size_t count = 1;
    for (UINT i = 0; i < dims; ++i) {
        // Keeps count at most SIZE_MAX / 16, so count times an element size of at most 8 cannot
        // overflow. An empty dimension skips the test and makes count 0.
        if (bounds[i].cElements && count > std::numeric_limits<size_t>::max() / 16 / bounds[i].cElements)
            return nullptr;
        count *= bounds[i].cElements;
    }
    // SAFEARRAY already holds one bound, so dims - 1 more follow it; the vt in front is counted
    // too.
    const size_t header = offsetof(ArrayBlock, array) + sizeof(SAFEARRAY) + (dims - 1) * sizeof(SAFEARRAYBOUND);
    // calloc zeroes cLocks, fFeatures and the rest of the descriptor.
    auto* block = static_cast<ArrayBlock*>(calloc(1, header));
    if (!block)
        return nullptr;
    // Always allocates at least one element, so an empty array still has a data pointer. Example:
    // VT_I4 with bounds of 3 and 4 elements gives 12 elements, 48 bytes.
    void* data = calloc(count ? count : 1, size);
    if (!data) {
        free(block);
        return nullptr;
    }
    block->vt = vt;
    SAFEARRAY* array = &block->array;
    array->cDims = static_cast<USHORT>(dims);
    array->cbElements = size;
    array->pvData = data;
    // Bounds keep the caller's order, so rgsabound[i] answers dimension i + 1 in the bound
    // getters.
    for (UINT i = 0; i < dims; ++i)
        array->rgsabound[i] = bounds[i];
    return array;
}

SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lowerBound, ULONG elements)
{
    // SAFEARRAYBOUND lists cElements before lLbound.
    SAFEARRAYBOUND bound = {elements, lowerBound};
    return SafeArrayCreate(vt, 1, &bound);
}

HRESULT SafeArrayDestroy(SAFEARRAY* array)
{
    if (!array)
        return S_OK;
    // An array that is being accessed refuses destruction and is left whole.
    if (array->cLocks)
        return DISP_E_ARRAYISLOCKED;
    free(array->pvData);
    free(BlockOf(array));
    return S_OK;
}

HRESULT SafeArrayAccessData(SAFEARRAY* array, void** data)
{
    if (!array || !data)
        return E_INVALIDARG;
    // Each access must be matched by SafeArrayUnaccessData; while the count is above 0,
    // SafeArrayDestroy fails.
    ++array->cLocks;
    *data = array->pvData;
    return S_OK;
}

HRESULT SafeArrayUnaccessData(SAFEARRAY* array)
{
    if (!array)
        return E_INVALIDARG;
    // An unaccess without a matching access is refused, so the count cannot wrap.
    if (array->cLocks == 0)
        return E_UNEXPECTED;
    --array->cLocks;
    return S_OK;
}

HRESULT SafeArrayCopy(SAFEARRAY* array, SAFEARRAY** copy)
{
    if (!array || !copy)
        return E_INVALIDARG;
    *copy = SafeArrayCreate(BlockOf(array)->vt, array->cDims, array->rgsabound);
    if (!*copy)
        return E_OUTOFMEMORY;
    // An empty array copies 0 bytes.
    memcpy((*copy)->pvData, array->pvData, ElementCount(array) * array->cbElements);
    return S_OK;
}

HRESULT SafeArrayGetLBound(SAFEARRAY* array, UINT dim, LONG* bound)
{
    if (!array || !bound)
        return E_INVALIDARG;
    // Dimensions are numbered from 1.
    if (dim < 1 || dim > array->cDims)
        return DISP_E_BADINDEX;
    *bound = array->rgsabound[dim - 1].lLbound;
    return S_OK;
}

HRESULT SafeArrayGetUBound(SAFEARRAY* array, UINT dim, LONG* bound)
{
    if (!array || !bound)
        return E_INVALIDARG;
    if (dim < 1 || dim > array->cDims)
        return DISP_E_BADINDEX;
    const SAFEARRAYBOUND& b = array->rgsabound[dim - 1];
    *bound = static_cast<LONG>(b.lLbound + static_cast<long long>(b.cElements) - 1);
    return S_OK;
}

UINT SafeArrayGetDim(SAFEARRAY* array)
{
    // A null array gives 0.
    return array ? array->cDims : 0;
}

UINT SafeArrayGetElemsize(SAFEARRAY* array)
{
    return array ? array->cbElements : 0;
}

HRESULT SafeArrayGetVartype(SAFEARRAY* array, VARTYPE* vt)
{
    if (!array || !vt)
        return E_INVALIDARG;
    *vt = BlockOf(array)->vt;
    return S_OK;
}
