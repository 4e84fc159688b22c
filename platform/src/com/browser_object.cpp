// The browser application object (win/exdisp.h): a window that is never
// made; its address goes to the shell's open.
#include <cwctype>
#include <new>
#include <string>

#include "com/com_classes.h"
#include "com/com_object.h"
#include "win/exdisp.h"
#include "win/shellapi.h"

namespace tessel::platform::browser {
namespace {

// "http://" or "https://", the scheme in any case.
bool IsWebAddress(const wchar_t* url)
{
    std::wstring scheme;
    const wchar_t* at = url;
    while (*at && *at != L':' && scheme.size() < 6)
        scheme.push_back(static_cast<wchar_t>(std::towlower(static_cast<wint_t>(*at++))));
    if (*at != L':' || (scheme != L"http" && scheme != L"https"))
        return false;
    return at[1] == L'/' && at[2] == L'/' && at[3] != L'\0';
}

// Implements IWebBrowser2 without a window. Navigate hands web addresses to the shell's open verb.
// Width, height and visibility are stored only to be read back, and the position and bar setters
// discard their values.
class BrowserApplication : public ComObject<IWebBrowser2> {
public:
    static HRESULT New(REFIID iid, void** object)
    {
        // The nothrow new turns allocation failure into E_OUTOFMEMORY instead of an exception.
        BrowserApplication* made = new (std::nothrow) BrowserApplication();
        if (!made)
            return E_OUTOFMEMORY;
        const HRESULT hr = made->QueryInterface(iid, object);
        // The creation reference is dropped here, so the object lives on only through the
        // reference that a successful QueryInterface gave the caller.
        made->Release();
        return hr;
    }

    HRESULT STDMETHODCALLTYPE Navigate(BSTR url, VARIANT*, VARIANT*, VARIANT*, VARIANT*) override
    {
        if (!url)
            return E_POINTER;
        if (!IsWebAddress(url))
            return E_INVALIDARG;
        // ShellExecuteW returns a pseudo-handle whose value is above 32 only on success.
        const INT_PTR started = reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, L"open", url, nullptr, nullptr, 1));
        return started > 32 ? S_OK : E_FAIL;
    }
    HRESULT STDMETHODCALLTYPE put_Left(long) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE put_Top(long) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE put_Width(long width) override
    {
        width_ = width;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Width(long* width) override
    {
        if (!width)
            return E_POINTER;
        *width = width_;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_Height(long height) override
    {
        height_ = height;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Height(long* height) override
    {
        if (!height)
            return E_POINTER;
        *height = height_;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_AddressBar(VARIANT_BOOL) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE put_MenuBar(VARIANT_BOOL) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE put_StatusBar(VARIANT_BOOL) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE put_ToolBar(int) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE put_Visible(VARIANT_BOOL value) override
    {
        // Any nonzero value is stored as VARIANT_TRUE, so get_Visible reports only the two
        // canonical values.
        visible_ = value ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Visible(VARIANT_BOOL* value) override
    {
        if (!value)
            return E_POINTER;
        *value = visible_;
        return S_OK;
    }

private:
    long width_ = 0;
    long height_ = 0;
    VARIANT_BOOL visible_ = VARIANT_FALSE;
};

// Registers New as the factory for CLSID_InternetExplorer during static initialization.
const ComClassRegistration registerBrowser(CLSID_InternetExplorer, BrowserApplication::New);

}  // namespace
}  // namespace tessel::platform::browser
