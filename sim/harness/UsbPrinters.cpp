/*
 * Implements the gtest fixture that installs a simulated USB bus for the process, plugs simulated
 * printers into it, and edits the registry keys of their printer interfaces. SetUp counts the open
 * handles before installing the bus, and TearDown uninstalls the bus and expects the same count,
 * so each test is checked for its own leaks. Plug builds a printer and puts it on the next port of
 * a root hub made on first use, while AddPrinter puts it where the test says. The port setters
 * find an interface by serial number through SetupAPI and hand its key to a callback.
 */
#include "sim/harness/UsbPrinters.h"

#include <algorithm>
#include <cwctype>

#include "tessel/handle.h"
#include "win/devicekey.h"
#include "win/handle.h"
#include "win/registry.h"
#include "win/usbprint.h"

namespace tessel::harness {

using platform::usb::NodeId;
using sim::PrinterModel;
using sim::PrinterUsbFace;

void UsbPrinters::SetUp()
{
    // Taken before the bus is installed; TearDown compares against it only after uninstalling the
    // bus.
    m_handles = platform::OpenHandleCount();
    platform::usb::InstallBus(bus);
}

void UsbPrinters::TearDown()
{
    platform::usb::InstallBus(nullptr);
    // Every list, key, device file and event opened on the way is closed again.
    EXPECT_EQ(platform::OpenHandleCount(), m_handles) << "handles the test opened are still open";
}

UsbPrinters::Plugged UsbPrinters::AddPrinter(NodeId hub, BYTE port, const PrinterModel::Identity& identity,
                                             PrinterUsbFace::Options options)
{
    Plugged plugged;
    // A new model with this identity is shared only with the new face.
    plugged.face = std::make_shared<PrinterUsbFace>(std::make_shared<PrinterModel>(identity), options);
    plugged.node = bus->Plug(hub, port, plugged.face);
    // A node of 0 means the plug failed; the failure is reported, but the Plugged is still
    // returned.
    EXPECT_NE(plugged.node, 0u);
    return plugged;
}

UsbPrinters::Plugged UsbPrinters::AddPrinter(NodeId hub, BYTE port, const std::string& serial,
                                             PrinterUsbFace::Options options)
{
    PrinterModel::Identity identity;
    identity.serialNumber = serial;
    return AddPrinter(hub, port, identity, options);
}

NodeId UsbPrinters::Hub()
{
    // Created on the first call and reused; PlugNext numbers its ports from 1.
    if (!m_hub)
        m_hub = bus->AddRootHub(8);
    return m_hub;
}

std::shared_ptr<PrinterUsbFace> UsbPrinters::PlugNext(std::shared_ptr<PrinterUsbFace> face)
{
    // The port is one more than the number of printers Plug has placed, so the third gets port 3.
    // The node is recorded even when it is 0, so nodes keeps one entry per call.
    const NodeId node = bus->Plug(Hub(), static_cast<BYTE>(nodes.size() + 1), face);
    EXPECT_NE(node, 0u);
    nodes.push_back(node);
    return face;
}

std::shared_ptr<PrinterUsbFace> UsbPrinters::Plug(const std::string& serial)
{
    PrinterModel::Identity identity;
    identity.serialNumber = serial;
    return PlugNext(std::make_shared<PrinterUsbFace>(std::make_shared<PrinterModel>(identity)));
}

std::shared_ptr<PrinterUsbFace> UsbPrinters::Plug(const std::string& serial, const std::string& deviceId,
                                                  std::vector<BYTE> status, const std::string& firmware,
                                                  const std::string& extension, PrinterUsbFace::Options options)
{
    PrinterModel::Identity identity;
    identity.serialNumber = serial;
    identity.deviceId = deviceId;
    // The USB product string names the model as the device ID does.
    const size_t model = deviceId.find("MDL:");
    if (model != std::string::npos)
        identity.model = "Halvern " + deviceId.substr(model + 4, deviceId.find(';', model) - model - 4);
    auto face = std::make_shared<PrinterUsbFace>(std::make_shared<PrinterModel>(identity), options);
    // The status answer is always set, even when empty; firmware and extension answers are set
    // only for nonempty texts, so empty ones leave those requests unanswered.
    face->SetVendorAnswer(0x02, 0x0000, 0, std::move(status));
    if (!firmware.empty())
        face->SetVendorAnswer(0x56, 0x0000, 0, std::vector<BYTE>(firmware.begin(), firmware.end()));
    if (!extension.empty())
        face->SetVendorAnswer(0xE0, 0x0100, 0, std::vector<BYTE>(extension.begin(), extension.end()));
    return PlugNext(face);
}

template <class Change> void UsbPrinters::ChangePortKey(const std::string& serial, Change change)
{
    // Device paths carry the serial between # signs. Both sides are lowercased so the match
    // ignores case, and the widening copies each char as it is.
    std::wstring wanted(serial.begin(), serial.end());
    std::transform(wanted.begin(), wanted.end(), wanted.begin(), ::towlower);
    HDEVINFO list =
        SetupDiGetClassDevsW(&GUID_DEVINTERFACE_USBPRINT, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    ASSERT_NE(list, INVALID_HANDLE_VALUE);
    bool changed = false;
    SP_DEVICE_INTERFACE_DATA data{};
    data.cbSize = sizeof data;
    for (DWORD i = 0; !changed && SetupDiEnumDeviceInterfaces(list, nullptr, &GUID_DEVINTERFACE_USBPRINT, i, &data);
         ++i) {
        // A fixed 1024-byte buffer holds the detail; when a path does not fit, the call fails and
        // that interface is skipped.
        BYTE block[1024] = {};
        auto* detail = reinterpret_cast<PSP_DEVICE_INTERFACE_DETAIL_DATA_W>(block);
        // SetupAPI requires cbSize to be the size of the fixed struct, not the size of the buffer.
        detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
        if (!SetupDiGetDeviceInterfaceDetailW(list, &data, detail, sizeof block, nullptr, nullptr))
            continue;
        std::wstring path = detail->DevicePath;
        std::transform(path.begin(), path.end(), path.begin(), ::towlower);
        // Matching "#serial#" instead of the bare serial keeps a serial from matching inside a
        // longer one.
        if (path.find(L"#" + wanted + L"#") == std::wstring::npos)
            continue;
        HKEY key = SetupDiOpenDeviceInterfaceRegKey(list, &data, 0, KEY_ALL_ACCESS);
        ASSERT_NE(key, static_cast<HKEY>(INVALID_HANDLE_VALUE));
        // Only the first matching interface is changed, because setting changed ends the loop.
        change(key);
        RegCloseKey(key);
        changed = true;
    }
    SetupDiDestroyDeviceInfoList(list);
    // The test fails, naming the serial, when no present interface matched, e.g. when that printer
    // was never plugged.
    EXPECT_TRUE(changed) << serial;
}

void UsbPrinters::SetPortValue(const std::string& serial, const wchar_t* name, const std::wstring& text)
{
    ChangePortKey(serial, [&](HKEY key) {
        // An empty text deletes the value. The stored size counts the terminating NUL, so "USB" is
        // 4 WCHARs, 8 bytes.
        if (text.empty())
            RegDeleteValueW(key, name);
        else
            RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                           static_cast<DWORD>((text.size() + 1) * sizeof(WCHAR)));
    });
}

void UsbPrinters::SetPortNumber(const std::string& serial, DWORD number)
{
    ChangePortKey(serial, [&](HKEY key) {
        // Stored as a 4-byte REG_DWORD value.
        RegSetValueExW(key, L"Port Number", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number);
    });
}

void UsbPrinters::SetPortValue(const std::string& serial, const wchar_t* name, DWORD type, const void* data, DWORD size)
{
    // Type, data and size are passed through unchecked, so a test can store values of any type or
    // shape.
    ChangePortKey(serial, [&](HKEY key) { RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(data), size); });
}

}  // namespace tessel::harness
