// Test hosts running printer-sim's SNMP agent, for the SNMP layer's and
// discovery's tests.
#pragma once

#include <string>
#include <vector>

#include "sim/harness/TestNetwork.h"

namespace tessel::harness {

// Starts printer-sim with --snmp and args inside host and waits until it serves.
bool StartPrinterSim(const TestHost& host, ChildProcess& sim, std::vector<std::string> args);

}  // namespace tessel::harness
