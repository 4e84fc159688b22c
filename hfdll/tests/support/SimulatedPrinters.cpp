#include "support/SimulatedPrinters.h"

#include "hfdll/Logger/SLogger.h"
#include "tessel/handle.h"
#include "win/handle.h"

void SimulatedPrinters::SetUp()
{
    // The first logger opens the process's log file, which stays open.
    HalvernFramework::Logger::SLogger::getInstance(L"HF_CMN_USB");
    handles = tessel::platform::OpenHandleCount();
    root = bus->AddRootHub(4);
    tessel::platform::usb::InstallBus(bus);
}

void SimulatedPrinters::TearDown()
{
    tessel::platform::usb::InstallBus(nullptr);
    // Every list, device file and event opened on the way is closed again.
    EXPECT_EQ(tessel::platform::OpenHandleCount(), handles);
}

std::shared_ptr<tessel::sim::PrinterUsbFace> SimulatedPrinters::plug(const std::string& serial)
{
    tessel::sim::PrinterModel::Identity identity;
    identity.serialNumber = serial;
    auto face = std::make_shared<tessel::sim::PrinterUsbFace>(std::make_shared<tessel::sim::PrinterModel>(identity));
    nodes.push_back(bus->Plug(root, nextPort++, face));
    EXPECT_NE(0u, nodes.back());
    return face;
}
