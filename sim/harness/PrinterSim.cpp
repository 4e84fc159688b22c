#include "sim/harness/PrinterSim.h"

#include "sim/harness/TestNetwork.h"

namespace tessel::harness {

const char* PrinterSimPath()
{
    return TESSEL_PRINTER_SIM_PATH;
}

bool StartPrinterSim(ChildProcess& child, const std::vector<std::string>& arguments, const TestHost* host,
                     const std::vector<std::string>& env, int readyMs)
{
    std::vector<std::string> argv{PrinterSimPath()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    const bool started = host ? host->Spawn(child, argv, env) : child.Start(argv, env);
    return started && child.WaitForLine("ready", readyMs);
}

}  // namespace tessel::harness
