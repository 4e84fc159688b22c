// A simulated USB tree with printer models, installed as the process's tree.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "hfdll/THFString.h"
#include "sim/model/PrinterModel.h"
#include "sim/model/PrinterUsbFace.h"
#include "tessel/debug.h"
#include "tessel/usbbus.h"
#include "win/debug.h"

namespace usbtest {

typedef HalvernFramework::Inner::THFString<wchar_t> String;

std::wstring Text(const String& s);

class UsbFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    struct Plugged {
        std::shared_ptr<tessel::sim::PrinterUsbFace> face;
        tessel::platform::usb::NodeId node;
    };
    // A printer model with this serial number, plugged into hub at port.
    Plugged AddPrinter(tessel::platform::usb::NodeId hub, BYTE port, const std::string& serial,
                       tessel::sim::PrinterUsbFace::Options options = {});

    // Whether a report of the layer starts with text.
    bool Logged(const std::wstring& text) const;

    std::shared_ptr<tessel::platform::usb::Bus> bus = std::make_shared<tessel::platform::usb::Bus>();
    size_t handles = 0;
    tessel::platform::DebugOutputCapture log;
};

}  // namespace usbtest
