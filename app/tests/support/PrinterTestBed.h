// What TesselApp's device tests stand on: the harness's simulated USB
// printers and registry of the test's own, a network namespace of the test's
// own for printer-sim test hosts, and TesselApp.ini in a folder of the
// test's own.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "sim/harness/ChildProcess.h"
#include "sim/harness/TestNetwork.h"
#include "sim/harness/UsbPrinters.h"
#include "testing/temp_folder.h"

class PrinterTestBed : public tessel::harness::UsbPrinters {
protected:
    // Skips the test where network namespaces are not available. The device
    // framework's log file, which stays open from its first use on, is opened
    // before the test's handles are counted.
    void SetUp() override;
    void TearDown() override;

    // TesselApp.ini with these lines of the section "TesselApp".
    void WriteIni(const std::string& lines);
    // printer-sim with the options in a new test host; its address, empty
    // when it did not start.
    std::string StartHost(const std::vector<std::string>& options);

    TempFolder folder;
    tessel::harness::TestNetwork network;
    std::vector<std::unique_ptr<tessel::harness::ChildProcess>> sims;
};

// The web-service helper's work folder, chosen once for the process: "ZEL"
// in a temporary folder of the test program's own. A test program that
// uses work files registers it with AddGlobalTestEnvironment.
class WorkFolderEnvironment : public ::testing::Environment {
public:
    void SetUp() override;
    void TearDown() override;
    static std::string Work();

private:
    static TempFolder& Temp();
};
