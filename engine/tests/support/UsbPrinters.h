// Simulated USB printers on a bus of the test's own, with a registry
// database of the test's own for the ports' interface keys.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "sim/model/PrinterModel.h"
#include "sim/model/PrinterUsbFace.h"
#include "support/TempRegistry.h"
#include "tessel/usbbus.h"

class UsbPrinters : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A printer with this serial number and device ID on the next free port
    // of the root hub. It answers the status request with `status` and the
    // firmware and extension requests with the texts given (an empty text:
    // the request is not answered).
    std::shared_ptr<tessel::sim::PrinterUsbFace> Plug(const std::string& serial, const std::string& deviceId,
                                                      std::vector<BYTE> status = {0x00},
                                                      const std::string& firmware = "", const std::string& extension = "",
                                                      tessel::sim::PrinterUsbFace::Options options = {});
    // Changes a value of a port's interface key ("Base Name", "Port Number", ...); the
    // port is found by the serial number in its device path. An empty text deletes the value.
    void SetPortValue(const std::string& serial, const wchar_t* name, const std::wstring& text);
    void SetPortNumber(const std::string& serial, DWORD number);
    // A value of any type and size.
    void SetPortValue(const std::string& serial, const wchar_t* name, DWORD type, const void* data, DWORD size);

    TempRegistry registry;
    std::shared_ptr<tessel::platform::usb::Bus> bus = std::make_shared<tessel::platform::usb::Bus>();
    tessel::platform::usb::NodeId hub = 0;
    std::vector<tessel::platform::usb::NodeId> nodes;

private:
    template <class Change>
    void ChangePortKey(const std::string& serial, Change change);
    size_t m_handles = 0;
};
