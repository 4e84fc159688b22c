// What TesselApp's device tests stand on: simulated USB printers and a
// registry of the test's own (UsbPrinters), a network namespace of the
// test's own for printer-sim test hosts, and TesselApp.ini in a folder of
// the test's own.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "sim/harness/ChildProcess.h"
#include "sim/harness/TestNetwork.h"
#include "support/UsbPrinters.h"
#include "testing/temp_folder.h"

class PrinterTestBed : public UsbPrinters {
protected:
    // Skips the test where network namespaces are not available.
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
