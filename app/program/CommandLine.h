// TesselApp's command line: a target (a text containing "usb", an IPv4
// address or a host name) and an optional switch, "/nowelcome" or "/noui".
#pragma once

#include "app/program/AppSettings.h"

// Splits settings.commandLine (the text after the program's name) at its
// blanks, lowers the tokens and sets commandLine and secondToken to the first
// two and connectionType, targetPort and the four mode flags from them. A
// host name is resolved; a target that gives no valid IPv4 address leaves
// targetPort empty. Tokens after the second are not read.
void ParseCommandLine(AppSettings& settings);
