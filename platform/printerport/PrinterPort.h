// The USB printer ports as the maker's outside libraries find them: each
// present printing interface with the port name the printing class driver
// gave it ("USB001": its key's "Base Name", "USB" when it has none, and its
// "Port Number" in at least three digits).
#pragma once

#include <string>

#include "win/setupapi.h"

namespace tessel::printerport {

// The port name of an interface of the set; empty when its key or port
// number cannot be read.
std::wstring PortNameOf(HDEVINFO set, SP_DEVICE_INTERFACE_DATA& data);
// Whether the (ANSI) text is that port name, compared without case.
bool NamesPort(const char* text, const std::wstring& portName);
// The device path of the present printing interface of that port name;
// empty when there is none.
std::wstring FindPortPath(const char* portName);

}  // namespace tessel::printerport
