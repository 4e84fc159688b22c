// Moves the test process into a network namespace of its own with loopback
// up, so that tests may use the printer's real ports (80, 161) on 127.0.0.1
// and nothing they send can leave the machine.
#pragma once

#include <string>

// Once per process (later calls answer as the first); call it before the
// process starts threads. False with the reason when namespaces are unavailable.
bool EnterOwnNetwork(std::string* why = nullptr);
