// Automation strings, task memory, GUIDs and the per-thread COM error object.
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <random>
#include <string>

#include "win/objbase.h"
#include "win/oleauto.h"

// The block is a 32-bit byte count, then the characters, then a zero. The caller gets a pointer to
// the characters, so SysStringLen and SysFreeString step back over the count.
BSTR SysAllocStringLen(const OLECHAR* text, UINT length)
{
    // Lengths whose bytes, header and terminator would pass 0x7FFFFFFF are refused with null,
    // which also keeps the size arithmetic below from overflowing.
    if (length > (0x7FFFFFFFu - sizeof(uint32_t) - sizeof(OLECHAR)) / sizeof(OLECHAR))
        return nullptr;
    auto* block = static_cast<unsigned char*>(malloc(sizeof(uint32_t) + (length + 1) * sizeof(OLECHAR)));
    if (!block)
        return nullptr;
    // The stored count is in bytes; SysStringLen divides it back into characters.
    uint32_t bytes = length * sizeof(OLECHAR);
    memcpy(block, &bytes, sizeof bytes);
    auto* chars = reinterpret_cast<OLECHAR*>(block + sizeof(uint32_t));
    // Null text yields a zero-filled string of the requested length for the caller to fill.
    if (text)
        memcpy(chars, text, length * sizeof(OLECHAR));
    else
        memset(chars, 0, length * sizeof(OLECHAR));
    chars[length] = 0;
    return chars;
}

BSTR SysAllocString(const OLECHAR* text)
{
    // Null gives null, not an empty string.
    return text ? SysAllocStringLen(text, static_cast<UINT>(wcslen(text))) : nullptr;
}

void SysFreeString(BSTR text)
{
    if (text)
        free(reinterpret_cast<unsigned char*>(text) - sizeof(uint32_t));
}

UINT SysStringLen(BSTR text)
{
    if (!text)
        return 0;
    uint32_t bytes;
    memcpy(&bytes, reinterpret_cast<unsigned char*>(text) - sizeof(uint32_t), sizeof bytes);
    return bytes / sizeof(OLECHAR);
}

LPVOID CoTaskMemAlloc(SIZE_T size)
{
    // A zero size still allocates one byte, so success never returns null.
    return malloc(size ? size : 1);
}

void CoTaskMemFree(LPVOID block)
{
    free(block);
}

HRESULT CoCreateGuid(GUID* guid)
{
    if (!guid)
        return E_INVALIDARG;
    std::random_device device;
    unsigned char bytes[16];
    // Four 32-bit draws fill the 16 bytes.
    for (size_t i = 0; i < sizeof bytes; i += 4) {
        uint32_t r = device();
        memcpy(bytes + i, &r, 4);
    }
    bytes[7] = (bytes[7] & 0x0F) | 0x40;  // version 4 (Data3's high nibble)
    bytes[8] = (bytes[8] & 0x3F) | 0x80;  // variant
    memcpy(guid, bytes, sizeof(GUID));
    return S_OK;
}

namespace {

// One object serves both interfaces: the builder sets fields through ICreateErrorInfo, and readers
// query the same object for IErrorInfo.
class ErrorInfo final : public IErrorInfo, public ICreateErrorInfo {
public:
    HRESULT QueryInterface(REFIID riid, void** object) override
    {
        if (!object)
            return E_POINTER;
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IErrorInfo))
            *object = static_cast<IErrorInfo*>(this);
        else if (IsEqualIID(riid, IID_ICreateErrorInfo))
            *object = static_cast<ICreateErrorInfo*>(this);
        else {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++refs_; }
    // The count starts at 1, so the creator holds the first reference; the last Release deletes
    // the object.
    ULONG Release() override
    {
        ULONG left = --refs_;
        if (left == 0)
            delete this;
        return left;
    }

    HRESULT GetGUID(GUID* guid) override
    {
        if (!guid)
            return E_INVALIDARG;
        *guid = guid_;
        return S_OK;
    }
    HRESULT GetSource(BSTR* out) override { return Give(source_, out); }
    HRESULT GetDescription(BSTR* out) override { return Give(description_, out); }
    HRESULT GetHelpFile(BSTR* out) override { return Give(helpFile_, out); }
    HRESULT GetHelpContext(DWORD* context) override
    {
        if (!context)
            return E_INVALIDARG;
        *context = helpContext_;
        return S_OK;
    }

    HRESULT SetGUID(REFGUID guid) override
    {
        guid_ = guid;
        return S_OK;
    }
    HRESULT SetSource(LPOLESTR text) override { return Take(source_, text); }
    HRESULT SetDescription(LPOLESTR text) override { return Take(description_, text); }
    HRESULT SetHelpFile(LPOLESTR text) override { return Take(helpFile_, text); }
    HRESULT SetHelpContext(DWORD context) override
    {
        helpContext_ = context;
        return S_OK;
    }

private:
    // Each getter returns a fresh BSTR the caller must free. An unset field gives an empty,
    // non-null string.
    static HRESULT Give(const std::wstring& text, BSTR* out)
    {
        if (!out)
            return E_INVALIDARG;
        *out = SysAllocStringLen(text.c_str(), static_cast<UINT>(text.size()));
        return *out ? S_OK : E_OUTOFMEMORY;
    }
    static HRESULT Take(std::wstring& field, LPOLESTR text)
    {
        // A null pointer is stored as empty text.
        field = text ? text : L"";
        return S_OK;
    }

    std::atomic<ULONG> refs_{1};
    GUID guid_{};
    std::wstring source_, description_, helpFile_;
    DWORD helpContext_ = 0;
};

// The thread's error object; released when the thread ends.
struct ThreadErrorInfo {
    // Holds one reference, handed out by GetErrorInfo or replaced by SetErrorInfo.
    IErrorInfo* info = nullptr;
    ~ThreadErrorInfo()
    {
        if (info)
            info->Release();
    }
};
thread_local ThreadErrorInfo tErrorInfo;

}  // namespace

// The new object starts with one reference, owned by the caller.
HRESULT CreateErrorInfo(ICreateErrorInfo** info)
{
    if (!info)
        return E_INVALIDARG;
    *info = new (std::nothrow) ErrorInfo;
    return *info ? S_OK : E_OUTOFMEMORY;
}

HRESULT SetErrorInfo(ULONG, IErrorInfo* info)
{
    // The new object is referenced before the old one is released, so setting the current object
    // again keeps it alive; null clears the slot. The first argument is ignored.
    if (info)
        info->AddRef();
    IErrorInfo* previous = tErrorInfo.info;
    tErrorInfo.info = info;
    if (previous)
        previous->Release();
    return S_OK;
}

HRESULT GetErrorInfo(ULONG, IErrorInfo** info)
{
    if (!info)
        return E_INVALIDARG;
    *info = tErrorInfo.info;
    tErrorInfo.info = nullptr;
    return *info ? S_OK : S_FALSE;
}
