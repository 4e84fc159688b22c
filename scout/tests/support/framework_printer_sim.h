// printer-sim as a peer of the framework's tests.
#pragma once

#include <string>
#include <vector>

#include "sim/harness/ChildProcess.h"

namespace framework_test {

// The program the build made.
const char* PrinterSimPath();

// Starts printer-sim with the arguments (inside netnsFd unless -1) and
// waits for its "ready" line; false when it does not come.
bool StartPrinterSim(tessel::harness::ChildProcess& child, const std::vector<std::string>& arguments,
                     int netnsFd = -1);

}  // namespace framework_test
