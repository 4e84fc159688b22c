/*
 * Spawns the simulator with --snmp ahead of the caller's arguments; success needs a "ready" line
 * within 20000.
 */
#include "support/PrinterHosts.h"

namespace tessel::harness {

// Takes args by value, so the caller's vector is left unchanged by the insertion.
bool StartPrinterSim(const TestHost& host, ChildProcess& sim, std::vector<std::string> args)
{
    args.insert(args.begin(), {PRINTER_SIM, "--snmp"});
    return host.Spawn(sim, args) && sim.WaitForLine("ready", 20000);
}

}  // namespace tessel::harness
