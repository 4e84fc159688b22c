/*
 * Locates the printer simulator and starts it as a test peer, either directly or inside a
 * TestHost. It counts as up only once it prints its "ready" line. PrintersInOwnNetwork builds a
 * namespace of its own with one host and one simulator for each printer.
 */
#include "sim/harness/PrinterSim.h"

#include <cstdio>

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

bool PrintersInOwnNetwork::Start(int count, const std::function<std::vector<std::string>(int)>& arguments,
                                 const char* who)
{
    std::string why;
    if (!TestNetwork::EnterOwnNamespace(&why)) {
        std::fprintf(stderr, "%s: no network of its own for the printers: %s\n", who, why.c_str());
        return false;
    }
    for (int n = 1; n <= count; ++n) {
        TestHost* host = m_network.AddHost(&why);
        if (!host) {
            std::fprintf(stderr, "%s: no test host: %s\n", who, why.c_str());
            return false;
        }
        // The simulator is owned before it starts, so one that fails to get ready is still ended
        // with the rest. m_sims is declared after m_network, so it is destroyed first.
        m_sims.push_back(std::make_unique<ChildProcess>());
        if (!StartPrinterSim(*m_sims.back(), arguments(n), host)) {
            std::fprintf(stderr, "%s: printer-sim did not start in %s\n", who, host->IPv4().c_str());
            return false;
        }
        std::printf("printer %s\n", host->IPv4().c_str());
    }
    // Flushed so that a process reading this output sees every address at once.
    std::fflush(stdout);
    return true;
}

}  // namespace tessel::harness
