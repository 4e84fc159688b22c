// The still-image service: one object that lists the USB tree's still-image
// interfaces as scanners.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "tessel/usbbus.h"
#include "win/globalmem.h"
#include "win/sti.h"

namespace {

// A reference-counted object that starts with one reference, the one StiCreateInstanceW hands out;
// the Release that brings the count to zero deletes it.
class StillImage final : public IStillImageW {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IStillImageW)) {
            AddRef();
            *object = static_cast<IStillImageW*>(this);
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // The count is atomic, so AddRef and Release may come from several threads.
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override
    {
        ULONG left = --references_;
        if (left == 0)
            delete this;
        return left;
    }

    // There is nothing to set up; the device list is read afresh on each GetDeviceList call.
    HRESULT STDMETHODCALLTYPE Initialize(HINSTANCE, DWORD) override { return S_OK; }

    HRESULT STDMETHODCALLTYPE GetDeviceList(DWORD type, DWORD, DWORD* count, LPVOID* buffer) override
    {
        if (!count || !buffer)
            return E_POINTER;
        *count = 0;
        *buffer = nullptr;
        std::vector<Entry> entries;
        // Only the default and scanner types list devices. Any other type yields zero records,
        // still in an allocated block.
        if (type == StiDeviceTypeDefault || type == StiDeviceTypeScanner) {
            for (const auto& device : tessel::platform::usb::StillImageDevices()) {
                Entry entry;
                entry.port = device.portName;
                entry.vendor = device.manufacturer;
                entry.description = device.manufacturer + L" " + device.product;
                entries.push_back(std::move(entry));
            }
        }
        // The records first, then their texts, all in one block.
        size_t bytes = entries.size() * sizeof(STI_DEVICE_INFORMATIONW);
        for (const Entry& e : entries)
            bytes += (e.port.size() + e.vendor.size() + 2 * e.description.size() + 4) * sizeof(WCHAR);
        // LPTR gives zeroed memory. With no entries, one byte is still allocated, so a successful
        // call hands back a block for the caller to free with LocalFree.
        HLOCAL block = LocalAlloc(LPTR, bytes ? bytes : 1);
        if (!block)
            return E_OUTOFMEMORY;
        auto* records = static_cast<STI_DEVICE_INFORMATIONW*>(block);
        auto* text = reinterpret_cast<WCHAR*>(records + entries.size());
        // Copies a string with its terminator to the cursor, moves the cursor past it and returns
        // where the string begins.
        auto put = [&text](const std::wstring& value) {
            WCHAR* start = text;
            std::memcpy(text, value.c_str(), (value.size() + 1) * sizeof(WCHAR));
            text += value.size() + 1;
            return start;
        };
        for (size_t i = 0; i < entries.size(); ++i) {
            STI_DEVICE_INFORMATIONW& r = records[i];
            r.dwSize = sizeof r;
            r.DeviceType = StiDeviceTypeScanner;
            // The internal name is the port after its last backslash, or the whole port when there
            // is none, since npos + 1 wraps to 0. It is cut to fit the fixed array together with
            // its terminator.
            std::wstring internal = entries[i].port.substr(entries[i].port.rfind(L'\\') + 1);
            internal.resize(std::min<size_t>(internal.size(), STI_MAX_INTERNAL_NAME_LENGTH - 1));
            std::memcpy(r.szDeviceInternalName, internal.c_str(), (internal.size() + 1) * sizeof(WCHAR));
            r.pszPortName = put(entries[i].port);
            r.pszVendorDescription = put(entries[i].vendor);
            r.pszDeviceDescription = put(entries[i].description);
            r.pszLocalName = put(entries[i].description);
        }
        *count = static_cast<DWORD>(entries.size());
        *buffer = block;
        return S_OK;
    }

private:
    struct Entry {
        std::wstring port;
        std::wstring vendor;
        std::wstring description;
    };

    std::atomic<ULONG> references_{1};
};

}  // namespace

extern "C" __attribute__((visibility("default"))) HRESULT WINAPI StiCreateInstanceW(HINSTANCE, DWORD version,
                                                                                    IStillImageW** object,
                                                                                    IUnknown* outer)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (outer)
        return CLASS_E_NOAGGREGATION;
    // Only a low word equal to STI_VERSION_REAL, with the Unicode flag set, is accepted;
    // aggregation has already been refused.
    if ((version & 0xFFFF) != STI_VERSION_REAL || !(version & STI_VERSION_FLAG_UNICODE))
        return E_INVALIDARG;
    *object = new StillImage;
    return S_OK;
}
