// Rules for printer records: the names made from what the printer reported,
// and which fields pass between records when a printer is found or copied.
// The record rules are templates over the record type, as TesselApp's record
// names the same fields in another order.
#pragma once

#include <cstring>

#include "engine/core/DeviceInfoRecord.h"
#include "win/cstring.h"

// "Halvern <model> Series", leaving out what the model already holds.
CString DisplayNameOf(const CString& model);
// The MDL field of a device ID when a ';' closes it.
bool ModelOfDeviceId(const CString& deviceId, CString* model);
// Removes the first " Series" of a model name.
void RemoveFirstSeries(CString& model);

// After every search: the target's MDL field, when there is one, becomes the
// model of both records, and both get the printer name made from it.
template <class Record> void NormalisePrinterNames(Record& target, Record& out)
{
    CString model;
    if (ModelOfDeviceId(target.deviceId, &model)) {
        target.modelName = model;
        out.modelName = model;
    }
    const CString name = DisplayNameOf(target.modelName);
    target.printerName = name;
    out.printerName = name;
}

// What a search takes over from the record it refreshes: the names and ids
// the printer does not report and the fields carried through a search.
template <class Record> void TakeKeptFields(const Record& from, Record& to)
{
    to.deviceName = from.deviceName;
    to.hostName = from.hostName;
    to.ipv6Address = from.ipv6Address;
    to.printerName = from.printerName;
    to.spareText = from.spareText;
    to.productId = from.productId;
    to.vendorId = from.vendorId;
    to.spareValue2 = from.spareValue2;
    to.spareValue3 = from.spareValue3;
    to.spareValue4 = from.spareValue4;
    to.spareValue6 = from.spareValue6;
    to.spareValue7 = from.spareValue7;
    to.spareValue8 = from.spareValue8;
    to.spareValue9 = from.spareValue9;
    to.spareFlag1 = from.spareFlag1;
    to.spareValue10 = from.spareValue10;
}

// The fields a record type has beyond the named ones, copied by
// CopyDeviceInfo; each record type has its own overload.
void CopyUnnamedFields(const DeviceInfoRecord& from, DeviceInfoRecord& to);

// What CopyDeviceInfo hands out of both kinds of printer: the identification
// texts, the status and its bytes, the kind, ids, path and carried fields.
template <class Record> void CopyIdentification(const Record& from, Record& to)
{
    TakeKeptFields(from, to);
    to.serialNumber = from.serialNumber;
    to.ipAddress = from.ipAddress;
    to.portName = from.portName;
    to.modelName = from.modelName;
    to.vendorName = from.vendorName;
    to.deviceId = from.deviceId;
    to.extInfo = from.extInfo;
    to.connectionKind = from.connectionKind;
    to.found = from.found;
    to.status = from.status;
    to.devicePath = from.devicePath;
    to.spareValue1 = from.spareValue1;
    to.spareValue5 = from.spareValue5;
    std::memcpy(to.rawStatus, from.rawStatus, sizeof to.rawStatus);
    CopyUnnamedFields(from, to);
}
