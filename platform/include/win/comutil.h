// The compiler's COM support classes of the original platform: the counted
// string _bstr_t, the variant _variant_t, the interface smart pointer
// _com_ptr_t and the exception _com_error that the smart pointers and the
// interface wrappers throw when a call fails.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <type_traits>

#include "win/variant.h"

class _variant_t;

// Throws _com_error(hr).
[[noreturn]] PLATFORM_API void _com_issue_error(HRESULT hr);
// Throws _com_error(hr), with the thread's error object (GetErrorInfo) when
// the object says it leaves one for that interface (ISupportErrorInfo).
[[noreturn]] PLATFORM_API void _com_issue_errorex(HRESULT hr, IUnknown* object, REFIID iid);

// A BSTR shared between copies by a reference count. Its narrow form (the
// ANSI code page) is made on first use and kept with it. A null string and an
// empty one compare equal.
class PLATFORM_API _bstr_t {
public:
    _bstr_t() noexcept;
    _bstr_t(const _bstr_t& that) noexcept;
    _bstr_t(const char* text);
    _bstr_t(const wchar_t* text);
    // Explicit, so that copy-initialisation from a variant takes
    // _variant_t's conversion and is not ambiguous.
    explicit _bstr_t(const _variant_t& value);
    // copy false: the _bstr_t takes over `text` and frees it.
    _bstr_t(BSTR text, bool copy);
    ~_bstr_t();

    _bstr_t& operator=(const _bstr_t& that) noexcept;
    _bstr_t& operator=(const char* text);
    _bstr_t& operator=(const wchar_t* text);
    _bstr_t& operator=(const _variant_t& value);

    _bstr_t& operator+=(const _bstr_t& that);
    _bstr_t operator+(const _bstr_t& that) const;
    friend PLATFORM_API _bstr_t operator+(const char* left, const _bstr_t& right);
    friend PLATFORM_API _bstr_t operator+(const wchar_t* left, const _bstr_t& right);

    operator const wchar_t*() const noexcept;
    operator wchar_t*() const noexcept;
    operator const char*() const;
    operator char*() const;

    bool operator!() const noexcept;
    bool operator==(const _bstr_t& that) const noexcept { return Compare(that) == 0; }
    bool operator!=(const _bstr_t& that) const noexcept { return Compare(that) != 0; }
    bool operator<(const _bstr_t& that) const noexcept { return Compare(that) < 0; }
    bool operator>(const _bstr_t& that) const noexcept { return Compare(that) > 0; }
    bool operator<=(const _bstr_t& that) const noexcept { return Compare(that) <= 0; }
    bool operator>=(const _bstr_t& that) const noexcept { return Compare(that) >= 0; }
    bool operator==(const wchar_t* text) const noexcept { return Compare(text) == 0; }
    bool operator!=(const wchar_t* text) const noexcept { return Compare(text) != 0; }
    bool operator==(const char* text) const { return Compare(_bstr_t(text)) == 0; }
    bool operator!=(const char* text) const { return Compare(_bstr_t(text)) != 0; }

    // A new BSTR the caller frees (copy true), or the shared one (copy false).
    BSTR copy(bool copy = true) const;
    unsigned int length() const noexcept;
    // Replaces the text with a copy of s.
    void Assign(BSTR s);
    // The shared BSTR itself, for calls that read it.
    BSTR& GetBSTR();
    // Frees the text and hands out the address of an empty BSTR slot, for
    // calls that return a new BSTR.
    BSTR* GetAddress();
    // Takes over s without copying it.
    void Attach(BSTR s);
    // Hands the BSTR to the caller, who frees it; the _bstr_t becomes empty.
    BSTR Detach();

private:
    struct Data;
    int Compare(const _bstr_t& that) const noexcept;
    int Compare(const wchar_t* text) const noexcept;
    void Release() noexcept;
    Data* Own();  // an unshared data block that may be changed

    Data* data_;
};

// A VARIANT that frees what it holds. Conversions go through
// VariantChangeType and throw _com_error when it fails.
class PLATFORM_API _variant_t : public ::tagVARIANT {
public:
    _variant_t() noexcept;
    _variant_t(const VARIANT& value);
    _variant_t(const VARIANT* value);
    _variant_t(const _variant_t& that);
    _variant_t(_variant_t&& that) noexcept;
    // copy false: takes over what `value` holds and leaves it VT_EMPTY.
    _variant_t(VARIANT& value, bool copy);
    _variant_t(short value, VARTYPE vt = VT_I2);
    _variant_t(int value, VARTYPE vt = VT_I4);
    // long means 32 bits in the original's interfaces: VT_I4.
    _variant_t(long value, VARTYPE vt = VT_I4);
    _variant_t(long long value);
    _variant_t(unsigned short value);
    _variant_t(unsigned int value);
    _variant_t(unsigned long value);
    _variant_t(unsigned long long value);
    _variant_t(float value);
    _variant_t(double value);
    _variant_t(bool value);
    _variant_t(char value);
    _variant_t(BYTE value);
    _variant_t(const _bstr_t& text);
    _variant_t(const wchar_t* text);
    _variant_t(const char* text);
    _variant_t(IDispatch* object, bool addRef = true);
    _variant_t(IUnknown* object, bool addRef = true);
    ~_variant_t();

    _variant_t& operator=(const VARIANT& value);
    _variant_t& operator=(const _variant_t& that);
    _variant_t& operator=(_variant_t&& that) noexcept;
    _variant_t& operator=(short value);
    _variant_t& operator=(int value);
    _variant_t& operator=(long value);
    _variant_t& operator=(bool value);
    _variant_t& operator=(BYTE value);
    _variant_t& operator=(const _bstr_t& text);
    _variant_t& operator=(const wchar_t* text);
    _variant_t& operator=(const char* text);
    _variant_t& operator=(IDispatch* object);
    _variant_t& operator=(IUnknown* object);

    // Same type and same value (texts compared exactly, interfaces by identity).
    bool operator==(const VARIANT& that) const noexcept;
    bool operator!=(const VARIANT& that) const noexcept { return !(*this == that); }

    operator short() const;
    operator unsigned short() const;
    operator int() const;
    operator unsigned int() const;
    operator long() const;
    operator unsigned long() const;
    operator long long() const;
    operator unsigned long long() const;
    operator bool() const;
    operator BYTE() const;
    operator char() const;
    operator _bstr_t() const;
    operator IDispatch*() const;
    operator IUnknown*() const;

    void Clear();
    void ChangeType(VARTYPE vt, const _variant_t* source = nullptr);
    void Attach(VARIANT& value);
    VARIANT Detach() noexcept;
    VARIANT& GetVARIANT() noexcept { return *this; }
    // Clears the value and hands out its address, for calls that fill it.
    VARIANT* GetAddress();
    void SetString(const char* text);

private:
    _variant_t Converted(VARTYPE vt) const;
    // The value when the variant has that type, else the converted value.
    template <class T> T As(VARTYPE type, T tagVARIANT::*field) const;
};

// The error a failed COM call raised. It carries the result code and, when
// the failing object left one, its error object.
class PLATFORM_API _com_error {
public:
    explicit _com_error(HRESULT hr, IErrorInfo* info = nullptr, bool addRef = false) noexcept;
    _com_error(const _com_error& that) noexcept;
    _com_error& operator=(const _com_error& that) noexcept;
    virtual ~_com_error();

    HRESULT Error() const noexcept { return hr_; }
    // The interface-defined code (0x80040200-0x8004FFFF) as a number from 0, else 0.
    WORD WCode() const noexcept { return HRESULTToWCode(hr_); }
    // A counted reference the caller releases; null without one.
    IErrorInfo* ErrorInfo() const noexcept;
    _bstr_t Description() const;
    _bstr_t Source() const;
    _bstr_t HelpFile() const;
    DWORD HelpContext() const;
    ::GUID GUID() const;
    // The system's message of the code, or "Unknown error 0x<code>" /
    // "IDispatch error #<n>"; kept by the object.
    const wchar_t* ErrorMessage() const;

    static HRESULT WCodeToHRESULT(WORD code) noexcept { return code >= 0xFE00 ? 0x80040201 : 0x80040200 + code; }
    static WORD HRESULTToWCode(HRESULT hr) noexcept
    {
        return hr >= static_cast<HRESULT>(0x80040200) && hr <= static_cast<HRESULT>(0x8004FFFF)
                   ? static_cast<WORD>(hr - 0x80040200)
                   : 0;
    }

private:
    HRESULT hr_;
    IErrorInfo* info_;
    mutable std::wstring message_;
};

// A counted interface reference. Construction and assignment from a pointer
// or smart pointer of another interface type ask it for this interface
// (QueryInterface); a failed query leaves the pointer null. Calls through a
// null pointer (operator->) throw _com_error(E_POINTER).
template <class I> class _com_ptr_t {
public:
    typedef I Interface;
    static const IID& GetIID() noexcept { return __uuidof(I); }

    _com_ptr_t() noexcept : p_(nullptr) {}
    _com_ptr_t(std::nullptr_t) noexcept : p_(nullptr) {}
    _com_ptr_t(I* p) noexcept : p_(p)
    {
        if (p_)
            p_->AddRef();
    }
    _com_ptr_t(I* p, bool addRef) noexcept : p_(p)
    {
        if (p_ && addRef)
            p_->AddRef();
    }
    template <class Q, class = std::enable_if_t<!std::is_convertible_v<Q*, I*>>> _com_ptr_t(Q* p) : p_(nullptr)
    {
        Query(p);
    }
    _com_ptr_t(const _com_ptr_t& that) noexcept : _com_ptr_t(that.p_) {}
    _com_ptr_t(_com_ptr_t&& that) noexcept : p_(that.p_) { that.p_ = nullptr; }
    template <class Q> _com_ptr_t(const _com_ptr_t<Q>& that) : _com_ptr_t(that.GetInterfacePtr()) {}
    // Creates an instance of the class; a failure other than E_NOINTERFACE throws.
    explicit _com_ptr_t(const CLSID& clsid, IUnknown* outer = nullptr, DWORD context = CLSCTX_ALL) : p_(nullptr)
    {
        const HRESULT hr = CreateInstance(clsid, outer, context);
        if (FAILED(hr) && hr != E_NOINTERFACE)
            _com_issue_error(hr);
    }
    ~_com_ptr_t()
    {
        if (p_)
            p_->Release();
    }

    _com_ptr_t& operator=(const _com_ptr_t& that) noexcept { return *this = that.p_; }
    _com_ptr_t& operator=(_com_ptr_t&& that) noexcept
    {
        if (this != std::addressof(that)) {
            I* old = p_;
            p_ = that.p_;
            that.p_ = nullptr;
            if (old)
                old->Release();
        }
        return *this;
    }
    _com_ptr_t& operator=(I* p) noexcept
    {
        if (p)
            p->AddRef();
        I* old = p_;
        p_ = p;
        if (old)
            old->Release();
        return *this;
    }
    _com_ptr_t& operator=(std::nullptr_t) noexcept { return *this = static_cast<I*>(nullptr); }
    template <class Q, class = std::enable_if_t<!std::is_convertible_v<Q*, I*>>> _com_ptr_t& operator=(Q* p)
    {
        _com_ptr_t fresh(p);
        return *this = std::move(fresh);
    }
    template <class Q> _com_ptr_t& operator=(const _com_ptr_t<Q>& that)
    {
        _com_ptr_t fresh(that);
        return *this = std::move(fresh);
    }

    HRESULT CreateInstance(const CLSID& clsid, IUnknown* outer = nullptr, DWORD context = CLSCTX_ALL) noexcept
    {
        Release0();
        return CoCreateInstance(clsid, outer, context, GetIID(), reinterpret_cast<void**>(&p_));
    }
    template <class Q> HRESULT QueryInterface(const IID& iid, Q** out) const noexcept
    {
        if (!p_)
            return E_POINTER;
        return p_->QueryInterface(iid, reinterpret_cast<void**>(out));
    }
    template <class Q> HRESULT QueryInterface(const IID& iid, Q*& out) const noexcept
    {
        return QueryInterface(iid, &out);
    }

    void Attach(I* p) noexcept
    {
        Release0();
        p_ = p;
    }
    void Attach(I* p, bool addRef) noexcept
    {
        if (p && addRef)
            p->AddRef();
        Attach(p);
    }
    I* Detach() noexcept
    {
        I* p = p_;
        p_ = nullptr;
        return p;
    }
    void AddRef()
    {
        if (!p_)
            _com_issue_error(E_POINTER);
        p_->AddRef();
    }
    void Release()
    {
        if (!p_)
            _com_issue_error(E_POINTER);
        p_->Release();
        p_ = nullptr;
    }

    I* GetInterfacePtr() const noexcept { return p_; }
    I*& GetInterfacePtr() noexcept { return p_; }
    operator I*() const noexcept { return p_; }
    explicit operator bool() const noexcept { return p_ != nullptr; }
    bool operator!() const noexcept { return p_ == nullptr; }
    I* operator->() const
    {
        if (!p_)
            _com_issue_error(E_POINTER);
        return p_;
    }
    I& operator*() const
    {
        if (!p_)
            _com_issue_error(E_POINTER);
        return *p_;
    }
    // Releases the reference and hands out the slot, for calls that fill it.
    I** operator&() noexcept
    {
        Release0();
        return &p_;
    }

    // Identity comparisons: both sides are asked for IUnknown.
    template <class Q> bool operator==(Q* p) const { return Identity(p_) == Identity(p); }
    template <class Q> bool operator==(const _com_ptr_t<Q>& that) const
    {
        return Identity(p_) == Identity(that.GetInterfacePtr());
    }
    bool operator==(std::nullptr_t) const noexcept { return p_ == nullptr; }
    template <class Q> bool operator!=(Q* p) const { return !(*this == p); }
    template <class Q> bool operator!=(const _com_ptr_t<Q>& that) const { return !(*this == that); }
    bool operator!=(std::nullptr_t) const noexcept { return p_ != nullptr; }

private:
    template <class Q> void Query(Q* p)
    {
        if (p && FAILED(p->QueryInterface(GetIID(), reinterpret_cast<void**>(&p_))))
            p_ = nullptr;
    }
    void Release0() noexcept
    {
        if (p_) {
            I* old = p_;
            p_ = nullptr;
            old->Release();
        }
    }
    template <class Q> static IUnknown* Identity(Q* p)
    {
        if (!p)
            return nullptr;
        IUnknown* unknown = nullptr;
        if (FAILED(p->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown))))
            return static_cast<IUnknown*>(p);
        unknown->Release();  // only the address is compared
        return unknown;
    }

    I* p_;
};

#define _COM_SMARTPTR_TYPEDEF(Interface, iid) typedef _com_ptr_t<Interface> Interface##Ptr

_COM_SMARTPTR_TYPEDEF(IUnknown, IID_IUnknown);
_COM_SMARTPTR_TYPEDEF(IDispatch, IID_IDispatch);
_COM_SMARTPTR_TYPEDEF(IErrorInfo, IID_IErrorInfo);
TESSEL_DECLARE_UUID(IErrorInfo, IID_IErrorInfo);
TESSEL_DECLARE_UUID(ICreateErrorInfo, IID_ICreateErrorInfo);
