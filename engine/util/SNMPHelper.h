// Reads a network printer's status bytes and extension text with the maker's
// SNMP class library.
#pragma once

#include <cstddef>

#include "engine/core/DeviceInfoRecord.h"
#include "win/types.h"

// The maker's objects: the status bytes (the first holds three flags) and the extension text.
extern const char kStatusOid[];
extern const char kExtensionTextOid[];

class SNMPHelper {
public:
    SNMPHelper() = default;
    ~SNMPHelper() = default;

    // The status bytes (at most capacity of them) into statusBytes and the
    // status they give into the record; false, the record untouched, when
    // the printer did not answer with an octet string.
    bool GetDeviceStatusBySNMP(DeviceInfoRecord* record, BYTE* statusBytes, size_t capacity);
    // The extension text into the record's extInfo.
    bool GetDeviceTextBySNMP(DeviceInfoRecord* record);
};

// The device status of a first status byte: 4, 3 or 2 by its highest flag
// (0x04, 0x02, 0x01), else the given value.
int StatusFromFlags(BYTE first, int none);
