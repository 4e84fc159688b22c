// The check of a network printer that the installed-printer listings and the
// detections share: find the record's printer at its address, then read its
// status bytes and extension text over SNMP.
#pragma once

#include "engine/util/SNMPHelper.h"
#include "engine/util/ZIZNetDeviceInfo.h"

// The record is the search's target; false, with the status bytes and text
// unread, when no printer answers at its address.
template <class Record> bool CheckNetworkPrinter(Record& record)
{
    ZIZNetDeviceInfoT<Record> device(&record);
    int targetMode = 0;
    if (!device.FindDevice(&record, &targetMode))
        return false;
    SNMPHelper snmp;
    snmp.GetDeviceStatusBySNMP(&record, record.rawStatus, sizeof record.rawStatus);
    snmp.GetDeviceTextBySNMP(&record);
    return true;
}
