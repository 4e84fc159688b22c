/*
 * Starts the printer-sim program built alongside the tests, whose path comes from the PRINTER_SIM
 * macro, and waits for it to report readiness.
 */
#include "support/framework_printer_sim.h"

namespace framework_test {

const char* PrinterSimPath()
{
    return PRINTER_SIM;
}

bool StartPrinterSim(tessel::harness::ChildProcess& child, const std::vector<std::string>& arguments, int netnsFd)
{
    std::vector<std::string> argv{PrinterSimPath()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    // Waits up to 20000 ms for the "ready" line; lines printed before it are skipped.
    return child.Start(argv, {}, netnsFd) && child.WaitForLine("ready", 20000);
}

}  // namespace framework_test
