// Printer models on a simulated USB tree installed as the process's tree.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "sim/model/PrinterModel.h"
#include "sim/model/PrinterUsbFace.h"
#include "tessel/usbbus.h"

class SimulatedPrinters : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A printer model with this serial number on the next free port (its
    // node goes to nodes).
    std::shared_ptr<tessel::sim::PrinterUsbFace> plug(const std::string& serial);

    std::shared_ptr<tessel::platform::usb::Bus> bus = std::make_shared<tessel::platform::usb::Bus>();
    tessel::platform::usb::NodeId root = 0;
    BYTE nextPort = 1;
    std::vector<tessel::platform::usb::NodeId> nodes;
    size_t handles = 0;
};
