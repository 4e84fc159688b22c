// printer-sim, the printer simulator the build made, as a peer of a test: in
// the test's own namespace or in one of its test hosts, started and ready.
// A test that runs it says so in its CMakeLists.txt
// (tessel_test_peers(<test> PRINTER_SIM)), so that it is built first.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "sim/harness/ChildProcess.h"
#include "sim/harness/TestNetwork.h"

namespace tessel::harness {

class TestHost;

// The program's path.
const char* PrinterSimPath();

// Starts printer-sim with the arguments in host (null: in the test's own
// namespace), with env ("NAME=value") added to its environment, and waits
// at most readyMs for its "ready" line; false when it did not start or did
// not get ready in time.
bool StartPrinterSim(ChildProcess& child, const std::vector<std::string>& arguments, const TestHost* host = nullptr,
                     const std::vector<std::string>& env = {}, int readyMs = kChildWaitMs);

// Printers beside a page or tool that shows them: Start moves the process
// into a network namespace of its own, then starts `count` printer-sims,
// printer n (1 to count) with arguments(n) in a test host of its own, and
// prints "printer <address>" for each. On a failure it says why on stderr,
// after `who`, and answers false. The printers end before their hosts and
// the network.
class PrintersInOwnNetwork {
public:
    bool Start(int count, const std::function<std::vector<std::string>(int)>& arguments, const char* who);

private:
    TestNetwork m_network;
    std::vector<std::unique_ptr<ChildProcess>> m_sims;
};

}  // namespace tessel::harness
