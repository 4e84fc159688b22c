// The SNMP community the engine reads printers with.
#pragma once

#include "win/cstring.h"

// HKLM "SOFTWARE\Halvern" "SNMP Community" (up to 1024 characters), or
// "public" when it is missing, no text or empty. True when a text value was found.
bool GetSNMPCommunity(CString* community);
