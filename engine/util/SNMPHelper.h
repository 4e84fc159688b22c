// Reads a network printer's status bytes and extension text with the maker's
// SNMP class library. The record operations are templates over the record,
// as TesselApp's record is another type with the same named fields.
#pragma once

#include <cstddef>
#include <vector>

#include "SNMPDataType.h"
#include "win/cstring.h"
#include "win/types.h"

// The maker's objects: the status bytes (the first holds three flags) and the extension text.
extern const char kStatusOid[];
extern const char kExtensionTextOid[];

// A GET of one object from the printer at the address with the community
// (1 s, no retries of the library's own), sent up to `tries` times until the
// printer answers without error; the answered value (a v2c agent answers a
// missing object with an exception value).
bool GetSNMPValue(const CString& address, const CString& community, const char* oid, int tries, SNMPDataType* value);
// A GET of the objects in one request, sent up to `tries` times until the
// printer answers without error; each try waits timeoutSeconds with
// `retries` of the library's own (below 1 and below 0: the library's
// defaults). 0 with the answered values in order, or the library's result
// (SNMPManager::get) of the last try.
int GetSNMPValues(const CString& address, const CString& community, const std::vector<const char*>& oids,
                  int timeoutSeconds, int retries, int tries, std::vector<SNMPDataType>* values);

// The device status of a first status byte: 4, 3 or 2 by its highest flag
// (0x04, 0x02, 0x01), else the given value.
int StatusFromFlags(BYTE first, int none);

class SNMPHelper {
public:
    SNMPHelper() = default;
    ~SNMPHelper() = default;

    // The status bytes (at most capacity of them) into statusBytes and the
    // status they give into the record; false, the record untouched, when
    // the printer did not answer with an octet string.
    template <class Record> bool GetDeviceStatusBySNMP(Record* record, BYTE* statusBytes, size_t capacity)
    {
        int status = 5;
        if (!ReadStatus(record->ipAddress, statusBytes, capacity, &status))
            return false;
        record->status = status;
        return true;
    }
    // The extension text into the record's extInfo.
    template <class Record> bool GetDeviceTextBySNMP(Record* record)
    {
        return ReadText(record->ipAddress, &record->extInfo);
    }

private:
    static bool ReadStatus(const CString& address, BYTE* statusBytes, size_t capacity, int* status);
    static bool ReadText(const CString& address, CString* text);
};
