// The browser application object (CLSID_InternetExplorer) with the members
// of IWebBrowser2 that callers here use, created with CoCreateInstance on a
// thread that has initialised COM. There is no browser window of our own:
// the object hands the address of Navigate to the desktop's opener through
// the shell's open (ShellExecuteW, win/shellapi.h) and keeps nothing else.
//
// Behaviour worth knowing:
// - Position, size and the bars (put_Left ... put_ToolBar) are accepted and
//   ignored; the getters of the size give what was put.
// - put_Visible is kept and get_Visible gives it back.
// - Navigate opens only http and https addresses (any case of the scheme,
//   with "//" after it): anything else (a path, "file:", "javascript:") would
//   reach whatever program the desktop associates with it, so it gives
//   E_INVALIDARG and opens nothing. A null address gives E_POINTER; an
//   opener that does not start gives E_FAIL. The flags, frame, post data and
//   headers are not used.
#pragma once

#include "win/variant.h"

struct IWebBrowser2 : IDispatch {
    virtual HRESULT STDMETHODCALLTYPE Navigate(BSTR url, VARIANT* flags, VARIANT* targetFrameName, VARIANT* postData,
                                               VARIANT* headers) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Left(long left) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Top(long top) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Width(long width) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Width(long* width) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Height(long height) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Height(long* height) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_AddressBar(VARIANT_BOOL value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_MenuBar(VARIANT_BOOL value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_StatusBar(VARIANT_BOOL value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_ToolBar(int value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Visible(VARIANT_BOOL value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Visible(VARIANT_BOOL* value) = 0;
};

// {0002DF01-0000-0000-C000-000000000046}
inline constexpr CLSID CLSID_InternetExplorer = {
    0x0002DF01, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
// {D30C1661-CDAF-11D0-8A3E-00C04FC9E26E}
inline constexpr IID IID_IWebBrowser2 = {0xD30C1661, 0xCDAF, 0x11D0, {0x8A, 0x3E, 0x00, 0xC0, 0x4F, 0xC9, 0xE2, 0x6E}};

TESSEL_DECLARE_UUID(IWebBrowser2, IID_IWebBrowser2);
