// _com_error, the exception of the compiler's COM support, and the calls that
// throw it.
#include "win/comutil.h"

#include <cstdarg>
#include <cwchar>

#include "text/wide_format.h"
#include "win/message.h"

void _com_issue_error(HRESULT hr)
{
    throw _com_error(hr);
}

// The thread's pending error object is taken only when object implements ISupportErrorInfo and
// answers S_OK for iid. GetErrorInfo hands over its reference, so the exception adopts it with
// addRef false. Otherwise the error stays pending on the thread.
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

// With addRef false the exception takes over a reference the caller already holds.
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
    // The new reference is added before the old one is dropped. The cached message is cleared
    // because it was built from the old HRESULT.
    if (this != &that) {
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

// The caller receives its own reference and must release it.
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

// get is a member-function pointer so the three text accessors share one path. The BSTR is adopted
// without a copy, and a missing object or a failed call gives a null _bstr_t.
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
    // The full HRESULT is looked up first. For FACILITY_WIN32 the low 16-bit code is tried next,
    // e.g. 0x80070005 is retried as 5. The text is cached in message_ with trailing line breaks
    // removed.
    DWORD length = FormatMessageW(flags, nullptr, static_cast<DWORD>(hr_), 0, text, 1024, nullptr);
    if (length == 0 && HRESULT_FACILITY(hr_) == FACILITY_WIN32)
        length = FormatMessageW(flags, nullptr, HRESULT_CODE(hr_), 0, text, 1024, nullptr);
    if (length > 0) {
        message_.assign(text, length);
        while (!message_.empty() && (message_.back() == L'\n' || message_.back() == L'\r'))
            message_.pop_back();
    }
    // With no system text, a nonzero WCode() gives the IDispatch form and otherwise the HRESULT is
    // shown in hex.
    if (message_.empty()) {
        message_ = WCode() != 0 ? Fallback(L"IDispatch error #%d", WCode())
                                : Fallback(L"Unknown error 0x%0X", static_cast<unsigned>(hr_));
    }
    return message_.c_str();
}
