#include "engine/core/ZIZNetDeviceInfo.h"

#include <cstring>
#include <vector>

#include "engine/util/AddressUtil.h"
#include "engine/util/DeviceRecordText.h"
#include "engine/util/SNMPHelper.h"
#include "hfdll/Common/Net/SNetDeviceInfo.h"
#include "hfdll/SNMPSDK/SSNMP.h"

using HalvernFramework::Common::Net::SNetDeviceInfo;
using HalvernFramework::DiscoverySDK::SNetDiscovery;
using HalvernFramework::SNMPSDK::SSNMP;
using HalvernFramework::SNMPSDK::SSNMPOidDesc;
typedef HalvernFramework::Inner::THFString<wchar_t> String;

namespace {

constexpr unsigned long kRequestTimeoutMs = 1500;
// The information masks of the two look-ups: whether it answers, then what it is.
constexpr unsigned long kPresenceMask = 1;
constexpr unsigned long kIdentityMask = 0xFA;

CString Text(const String& text)
{
    return CString(&text[0]);
}

// One SNMP GET of an object of the maker's; the answer map's value when there is one.
bool GetObject(const CString& host, const char* oid, SSNMPOidDesc::OidValueType type,
               HalvernFramework::SNMPSDK::SSNMPOidValue* value, bool* answered)
{
    SSNMP client(SSNMP::LOCAL_IP_ADDRESS);
    const CString name(oid);
    std::vector<SSNMPOidDesc> descs = {SSNMPOidDesc(name.GetString(), type)};
    SSNMP::OidValueMap answer;
    *answered = client.requestSync(host, descs, answer, kRequestTimeoutMs);
    if (!*answered)
        return false;
    const auto found = answer.find(String(name.GetString()));
    if (found == answer.end())
        return false;
    *value = found->second;
    return true;
}

}  // namespace

ZIZNetDeviceInfo::ZIZNetDeviceInfo() : m_stored(&m_own)
{
}

ZIZNetDeviceInfo::ZIZNetDeviceInfo(DeviceInfoRecord* stored) : m_stored(stored)
{
}

bool ZIZNetDeviceInfo::QueryStatusBySNMP(DeviceInfoRecord* record)
{
    HalvernFramework::SNMPSDK::SSNMPOidValue value;
    bool answered = false;
    const bool present = GetObject(record->ipAddress, kStatusOid, SSNMPOidDesc::OID_VALUE_BYTE_BUFFER, &value, &answered);
    if (!answered) {
        record->status = 5;
        return false;
    }
    const auto& bytes = value.getByteBufferValue();
    if (!present || bytes.size() == 0)
        return false;
    if (bytes.size() > 7)
        std::memcpy(record->statusBytes, bytes.data(), sizeof record->statusBytes);
    const BYTE first = bytes.data()[0];
    if (first & 0x01)
        record->status = 2;
    if (first & 0x02)
        record->status = 3;
    if (first & 0x04)
        record->status = 4;
    return true;
}

bool ZIZNetDeviceInfo::RefreshStatusBySNMP(DeviceInfoRecord* record)
{
    return QueryStatusBySNMP(record);
}

bool ZIZNetDeviceInfo::QueryTextBySNMP(CString* text)
{
    HalvernFramework::SNMPSDK::SSNMPOidValue value;
    bool answered = false;
    if (!GetObject(m_stored->ipAddress, kExtensionTextOid, SSNMPOidDesc::OID_VALUE_STRING, &value, &answered))
        return false;
    *text = Text(value.getStringValue());
    return true;
}

CString ZIZNetDeviceInfo::GetTextBySNMP()
{
    CString text;
    QueryTextBySNMP(&text);
    return text;
}

BOOL ZIZNetDeviceInfo::FindDevice(DeviceInfoRecord* record, int* useCallerRecord)
{
    const bool callerMode = useCallerRecord && *useCallerRecord != 0;
    SNetDeviceInfo description;
    const CString address = callerMode ? record->ipAddress : m_stored->ipAddress;
    if (address.IsEmpty())
        return 0;
    description.setIpAddress(address.GetString());
    if (!callerMode)
        description.setModelName(m_stored->modelName.GetString());
    if (m_lookedUp) {
        *record = *m_stored;
        return m_found;
    }
    description.setWholeTimeout(1500);
    description.setWriteCommandTimeout(200);
    description.setReadCommandTimeout(200);
    description.setBetweenWriteAndReadPause(100);
    m_discovery.setProtocol(IsIPv6Address(address) ? SNetDiscovery::PROTOCOL_IPV6 : SNetDiscovery::PROTOCOL_IPV4);
    bool found = m_discovery.findDeviceByIP(address, description, kPresenceMask);
    if (found)
        found = m_discovery.findDeviceByIP(address, description, kIdentityMask);
    m_lookedUp = 1;
    m_found = found ? 1 : 0;

    if (found) {
        record->isFound = 1;
        CString model = Text(description.getModelName());
        RemoveFirstSeries(model);
        record->modelName = model;
        record->serialNumber = Text(description.getSerialNumber());
        record->vendorName = Text(description.getVendorName());
        record->ipAddress = Text(description.getIpAddress());
        record->deviceId = Text(description.getDeviceId());
        record->isUsb = 0;
        if (callerMode) {
            RefreshStatusBySNMP(record);
        } else {
            const DeviceInfoRecord& s = *m_stored;
            record->productId = s.productId;
            record->vendorId = s.vendorId;
            record->isIPv6 = s.isIPv6;
            record->number7 = s.number7;
            record->isInstalled = s.isInstalled;
            record->number10 = s.number10;
            record->number11 = s.number11;
            record->number12 = s.number12;
            record->number13 = s.number13;
            record->number14 = s.number14;
            record->resolvedByName = s.resolvedByName;
            record->printerName = s.printerName;
            record->driverName = s.driverName;
            record->networkPortName = s.networkPortName;
            record->ipv6Address = s.ipv6Address;
            record->displayName = s.displayName;
        }
        *m_stored = *record;
    } else {
        record->status = 5;
        m_stored->status = 5;
        if (!callerMode)
            *record = *m_stored;
    }
    CString model;
    if (ModelOfDeviceId(m_stored->deviceId, &model)) {
        m_stored->modelName = model;
        record->modelName = model;
    }
    const CString display = DisplayNameOf(m_stored->modelName);
    m_stored->displayName = display;
    record->displayName = display;
    return m_found;
}

BOOL ZIZNetDeviceInfo::GetDeviceStatus(int* status, bool refresh)
{
    if (refresh) {
        m_lookedUp = 0;
        DeviceInfoRecord fresh;
        int ownRecord = 0;
        // The fresh record carries no status of the printer: ask for it.
        if (static_cast<IDeviceInfo*>(this)->FindDevice(&fresh, &ownRecord))
            RefreshStatusBySNMP(m_stored);
    } else {
        RefreshStatusBySNMP(m_stored);
    }
    *status = m_stored->status;
    return *status >= 2 && *status <= 5;
}

BOOL ZIZNetDeviceInfo::QueryDeviceStatus(int* status, bool refresh)
{
    return static_cast<IDeviceInfo*>(this)->GetDeviceStatus(status, refresh);
}

BOOL ZIZNetDeviceInfo::CopyDeviceInfo(DeviceInfoRecord* out)
{
    CopySharedFields(*m_stored, out);
    out->ipv6Address = m_stored->ipv6Address;
    out->isIPv6 = m_stored->isIPv6;
    out->resolvedByName = m_stored->resolvedByName;
    return 1;
}
