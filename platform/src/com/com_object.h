// The plumbing of the layer's simple component objects: a reference count,
// QueryInterface for IUnknown, IDispatch and the interface's own identity
// (when it declares one with TESSEL_DECLARE_UUID), and IDispatch operations
// that are not offered.
#pragma once

#include <atomic>

#include "win/variant.h"

namespace tessel::platform {

template <class I> class ComObject : public I {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch) || IsOwn(iid)) {
            *object = static_cast<I*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
    ULONG STDMETHODCALLTYPE Release() override
    {
        const ULONG left = --refs_;
        if (left == 0)
            delete this;
        return left;
    }

    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return E_NOTIMPL;
    }

protected:
    ComObject() = default;
    virtual ~ComObject() = default;

private:
    // Interfaces reached only through another object's members have no
    // identity of their own here.
    static bool IsOwn(REFIID iid)
    {
        if constexpr (requires { Uuid<I>::value; })
            return IsEqualIID(iid, Uuid<I>::value);
        else
            return false;
    }

    std::atomic<ULONG> refs_{1};
};

}  // namespace tessel::platform
