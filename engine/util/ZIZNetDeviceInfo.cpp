/*
 * Finds a network printer at an address with the framework's discovery and reads the maker's SNMP
 * objects, for ZIZNetDeviceInfoT. SearchNetPrinter fills a NetPrinterFound from two discovery
 * look-ups. ReadStatusObject and ReadExtensionText each make one synchronous GET through
 * GetObject. These calls tell a printer that gave no reply apart from one that lacks the object.
 */
#include "engine/util/ZIZNetDeviceInfo.h"

#include <vector>

#include "engine/util/AddressUtil.h"
#include "engine/util/FrameworkText.h"
#include "engine/util/ZIZNetDeviceInfoImpl.h"
#include "hfdll/SNMPSDK/SSNMP.h"

using HalvernFramework::Common::Net::SNetDeviceInfo;
using HalvernFramework::DiscoverySDK::SNetDiscovery;
using HalvernFramework::SNMPSDK::SSNMP;
using HalvernFramework::SNMPSDK::SSNMPOidDesc;
typedef HalvernFramework::Inner::THFString<wchar_t> String;

namespace {

// The time limit of each SNMP request, in milliseconds.
constexpr unsigned long kRequestTimeoutMs = 1500;
// The information masks of the two look-ups: whether it answers, then what it is.
constexpr unsigned long kPresenceMask = 1;
constexpr unsigned long kIdentityMask = 0xFA;

// One SNMP GET of an object of the maker's; the answer map's value when there is one.
bool GetObject(const CString& host, const char* oid, SSNMPOidDesc::OidValueType type,
               HalvernFramework::SNMPSDK::SSNMPOidValue* value, bool* answered)
{
    // A new client for every request, so no state is carried between reads.
    SSNMP client(SSNMP::LOCAL_IP_ADDRESS);
    const CString name(oid);
    std::vector<SSNMPOidDesc> descs = {SSNMPOidDesc(name.GetString(), type)};
    SSNMP::OidValueMap answer;
    *answered = client.requestSync(host, descs, answer, kRequestTimeoutMs);
    if (!*answered)
        return false;
    // The answer map is keyed by the framework string of the same OID text.
    const auto found = answer.find(String(name.GetString()));
    if (found == answer.end())
        return false;
    *value = found->second;
    return true;
}

}  // namespace

bool SearchNetPrinter(SNetDiscovery& discovery, const CString& address, const CString& model, NetPrinterFound* found)
{
    SNetDeviceInfo description;
    description.setIpAddress(address.GetString());
    if (!model.IsEmpty())
        description.setModelName(model.GetString());
    description.setWholeTimeout(1500);
    description.setWriteCommandTimeout(200);
    description.setReadCommandTimeout(200);
    description.setBetweenWriteAndReadPause(100);
    // The protocol is set on every call from the address form, so one discovery object serves both
    // IPv4 and IPv6 addresses.
    discovery.setProtocol(IsIPv6Address(address) ? SNetDiscovery::PROTOCOL_IPV6 : SNetDiscovery::PROTOCOL_IPV4);
    // The identity look-up runs only after the presence look-up succeeds, and it reuses the same
    // description.
    if (!discovery.findDeviceByIP(address, description, kPresenceMask) ||
        !discovery.findDeviceByIP(address, description, kIdentityMask))
        return false;
    found->modelName = FrameworkText(description.getModelName());
    RemoveFirstSeries(found->modelName);
    found->serialNumber = FrameworkText(description.getSerialNumber());
    found->vendorName = FrameworkText(description.getVendorName());
    found->ipAddress = FrameworkText(description.getIpAddress());
    found->deviceId = FrameworkText(description.getDeviceId());
    return true;
}

bool ReadStatusObject(const CString& address, std::vector<BYTE>* bytes)
{
    // Cleared first, so a silent printer or a missing object leaves no earlier bytes.
    bytes->clear();
    HalvernFramework::SNMPSDK::SSNMPOidValue value;
    bool answered = false;
    if (GetObject(address, kStatusOid, SSNMPOidDesc::OID_VALUE_BYTE_BUFFER, &value, &answered)) {
        const auto& buffer = value.getByteBufferValue();
        bytes->assign(buffer.data(), buffer.data() + buffer.size());
    }
    // Returns whether the printer answered, not whether it had the object: true with no bytes
    // makes QueryStatusBySNMP return false without setting status 5.
    return answered;
}

bool ReadExtensionText(const CString& address, CString* text)
{
    HalvernFramework::SNMPSDK::SSNMPOidValue value;
    bool answered = false;
    // On either failure *text is left unchanged.
    if (!GetObject(address, kExtensionTextOid, SSNMPOidDesc::OID_VALUE_STRING, &value, &answered))
        return false;
    *text = FrameworkText(value.getStringValue());
    return true;
}

template class ZIZNetDeviceInfoT<DeviceInfoRecord>;
