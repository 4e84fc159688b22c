// Printers of the printer model on a simulated USB tree of the test's own,
// installed as the process's tree, with a registry database of the test's
// own (where the ports' interface keys are). Every list, key, device file
// and event the test opens through the layer is closed again by its end.
//
// Code that opens something on its first use and keeps it for the whole
// process (a logger's file) has it opened by its fixture's SetUp before this
// SetUp counts the test's handles.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "sim/harness/TempRegistry.h"
#include "sim/model/PrinterModel.h"
#include "sim/model/PrinterUsbFace.h"
#include "tessel/usbbus.h"

namespace tessel::harness {

class UsbPrinters : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    struct Plugged {
        std::shared_ptr<sim::PrinterUsbFace> face;
        platform::usb::NodeId node = 0;
    };
    // A printer of the model with this identity (or only this serial
    // number), plugged into hub at port: for tests that build a tree of
    // their own on bus.
    Plugged AddPrinter(platform::usb::NodeId hub, BYTE port, const sim::PrinterModel::Identity& identity,
                       sim::PrinterUsbFace::Options options = {});
    Plugged AddPrinter(platform::usb::NodeId hub, BYTE port, const std::string& serial,
                       sim::PrinterUsbFace::Options options = {});

    // The root hub of eight ports that Plug uses, added on first use.
    platform::usb::NodeId Hub();
    // A printer with this serial number on the next free port of Hub() (its
    // node goes to nodes).
    std::shared_ptr<sim::PrinterUsbFace> Plug(const std::string& serial);
    // One with this device ID (and the model it names) that answers the
    // status request with `status` and the firmware and extension requests
    // with the texts given (an empty text: the request is not answered).
    std::shared_ptr<sim::PrinterUsbFace> Plug(const std::string& serial, const std::string& deviceId,
                                              std::vector<BYTE> status = {0x00}, const std::string& firmware = "",
                                              const std::string& extension = "",
                                              sim::PrinterUsbFace::Options options = {});

    // Changes a value of a port's interface key ("Base Name", "Port Number", ...); the
    // port is found by the serial number in its device path. An empty text deletes the value.
    void SetPortValue(const std::string& serial, const wchar_t* name, const std::wstring& text);
    void SetPortNumber(const std::string& serial, DWORD number);
    // A value of any type and size.
    void SetPortValue(const std::string& serial, const wchar_t* name, DWORD type, const void* data, DWORD size);

    TempRegistry registry;
    std::shared_ptr<platform::usb::Bus> bus = std::make_shared<platform::usb::Bus>();
    std::vector<platform::usb::NodeId> nodes;  // of the printers Plug plugged, in order

private:
    std::shared_ptr<sim::PrinterUsbFace> PlugNext(std::shared_ptr<sim::PrinterUsbFace> face);
    template <class Change> void ChangePortKey(const std::string& serial, Change change);

    platform::usb::NodeId m_hub = 0;
    size_t m_handles = 0;
};

}  // namespace tessel::harness
