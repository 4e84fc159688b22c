// The members of ZIZNetDeviceInfoT, for the files that instantiate it.
#pragma once

#include <cstring>
#include <vector>

#include "engine/util/DeviceRecordRules.h"
#include "engine/util/SNMPHelper.h"
#include "engine/util/ZIZNetDeviceInfo.h"
#include "hfdll/Common/Net/SNetDeviceInfo.h"
#include "win/cstring.h"
#include "win/types.h"

// What the network discovery found at an address.
struct NetPrinterFound {
    CString modelName;  // without its first " Series"
    CString serialNumber;
    CString vendorName;
    CString ipAddress;
    CString deviceId;
};

// The discovery's two look-ups at the address: whether a printer answers,
// then what it is. The model goes with the request when it is not empty.
bool SearchNetPrinter(HalvernFramework::DiscoverySDK::SNetDiscovery& discovery, const CString& address,
                      const CString& model, NetPrinterFound* found);
// The maker's status object of the printer at the address through the
// framework's SNMP client: false when it did not answer; *bytes holds the
// object's bytes (none when the printer has no such object).
bool ReadStatusObject(const CString& address, std::vector<BYTE>* bytes);
// The maker's extension text object of the printer at the address.
bool ReadExtensionText(const CString& address, CString* text);

template <class Record> ZIZNetDeviceInfoT<Record>::ZIZNetDeviceInfoT() : m_target(&m_own)
{
}

template <class Record> ZIZNetDeviceInfoT<Record>::ZIZNetDeviceInfoT(Record* target) : m_target(target)
{
}

template <class Record> bool ZIZNetDeviceInfoT<Record>::QueryStatusBySNMP(Record* record)
{
    std::vector<BYTE> bytes;
    if (!ReadStatusObject(record->ipAddress, &bytes)) {
        record->status = 5;
        return false;
    }
    if (bytes.empty())
        return false;
    if (bytes.size() > 7)
        std::memcpy(record->rawStatus, bytes.data(), sizeof record->rawStatus);
    record->status = StatusFromFlags(bytes[0], record->status);
    return true;
}

template <class Record> bool ZIZNetDeviceInfoT<Record>::RefreshStatusBySNMP(Record* record)
{
    return QueryStatusBySNMP(record);
}

template <class Record> bool ZIZNetDeviceInfoT<Record>::QueryTextBySNMP(CString* text)
{
    return ReadExtensionText(m_target->ipAddress, text);
}

template <class Record> CString ZIZNetDeviceInfoT<Record>::GetTextBySNMP()
{
    CString text;
    QueryTextBySNMP(&text);
    return text;
}

template <class Record> int ZIZNetDeviceInfoT<Record>::FindDevice(Record* out, int* mode)
{
    const bool outMode = mode && *mode != 0;
    const CString address = outMode ? out->ipAddress : m_target->ipAddress;
    if (address.IsEmpty())
        return 0;
    if (m_searched) {
        *out = *m_target;
        return m_found;
    }
    NetPrinterFound printer;
    m_found = SearchNetPrinter(m_discovery, address, outMode ? CString() : m_target->modelName, &printer) ? 1 : 0;
    m_searched = 1;
    if (m_found) {
        out->found = 1;
        out->connectionKind = 0;
        out->modelName = printer.modelName;
        out->serialNumber = printer.serialNumber;
        out->vendorName = printer.vendorName;
        out->ipAddress = printer.ipAddress;
        out->deviceId = printer.deviceId;
        if (outMode)
            RefreshStatusBySNMP(out);
        else
            TakeKeptFields(*m_target, *out);
        *m_target = *out;
    } else {
        out->status = 5;
        m_target->status = 5;
        if (!outMode)
            *out = *m_target;
    }
    NormalisePrinterNames(*m_target, *out);
    return m_found;
}

template <class Record> BOOL ZIZNetDeviceInfoT<Record>::GetDeviceStatus(int* status, bool refresh)
{
    if (refresh) {
        m_searched = 0;
        Record scratch;
        int targetMode = 0;
        // The scratch record carries no status of the printer: ask for it.
        if (static_cast<IDeviceInfoT<Record>*>(this)->FindDevice(&scratch, &targetMode))
            RefreshStatusBySNMP(m_target);
    } else {
        RefreshStatusBySNMP(m_target);
    }
    *status = m_target->status;
    return *status >= 2 && *status <= 5;
}

template <class Record> BOOL ZIZNetDeviceInfoT<Record>::QueryDeviceStatus(int* status, bool refresh)
{
    return static_cast<IDeviceInfoT<Record>*>(this)->GetDeviceStatus(status, refresh);
}

template <class Record> int ZIZNetDeviceInfoT<Record>::CopyDeviceInfo(Record* out)
{
    CopyIdentification(*m_target, *out);
    return 1;
}
