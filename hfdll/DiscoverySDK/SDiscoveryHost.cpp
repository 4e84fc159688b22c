/*
 * Reads the answer an SNMP agent gave to a discovery request and turns it into device fields. Most
 * getters look an OID up in the stored host through getText, and fillInfo calls them for the bits
 * of an information mask. Model and vendor come from the device-ID fields MDL and MFG, else from
 * older OIDs, and are then normalized. When the stored answer lacks a serial number or a MAC
 * address, askAgain sends a new unicast request with the same community and only the first
 * answering host is read. MakeInfoOidList builds the OID list for a mask.
 */
#include "hfdll/DiscoverySDK/SDiscoveryHost.h"

#include "hfdll/Common/Net/SNetDeviceInfo.h"
#include "hfdll/Common/SReport.h"
#include "hfdll/DiscoverySDK/DeviceId.h"
#include "hfdll/DiscoverySDK/STextMatch.h"
#include "hfdll/HFStringConversion.h"
#include "hfdll/HFStringRoutines.h"
#include "hfdll/SNMPSDK/SSNMP.h"

namespace HalvernFramework::DiscoverySDK {

using SNMPSDK::SSNMP;
using SNMPSDK::SSNMPHost;
using SNMPSDK::SSNMPOidDesc;
using SNMPSDK::SSNMPOidValue;
typedef SDiscoveryHost::String String;

using TextMatch::Contains;
using TextMatch::ContainsNoCase;
using TextMatch::StartsWith;

namespace {

const wchar_t* Text(const String& text)
{
    // Gives report formats a terminated string even for an empty text, whose first element is then
    // not read.
    return text.isEmpty() ? L"" : &text[0];
}

// The model number of the partner printers sold under the partner's name.
const wchar_t* const kPartnerModel = L"DLX-7100";

}  // namespace

// MIB-2 system scalars sysDescr, sysContact, sysName and sysLocation; the trailing .0 selects the
// single instance.
const String SDiscoveryHost::m_sys_descr(L"1.3.6.1.2.1.1.1.0");
const String SDiscoveryHost::m_sys_contact(L"1.3.6.1.2.1.1.4.0");
const String SDiscoveryHost::m_sys_name(L"1.3.6.1.2.1.1.5.0");
const String SDiscoveryHost::m_sys_location(L"1.3.6.1.2.1.1.6.0");
const String SDiscoveryHost::m_halvern_serial_number(L"1.3.6.1.4.1.32473.11.5.1.1.1.4.0");
const String SDiscoveryHost::m_common_serial_number(L"1.3.6.1.2.1.43.5.1.1.17.1");
const String SDiscoveryHost::m_second_common_serial_number(L"1.3.6.1.4.1.11.2.3.9.4.2.1.1.3.3.0");
const String SDiscoveryHost::m_device_id(L"1.3.6.1.4.1.32473.11.5.1.1.1.26.0");
const String SDiscoveryHost::m_halvern_old_model_name(L"1.3.6.1.4.1.32473.11.5.1.1.1.1.0");
const String SDiscoveryHost::m_old_vendor(L"1.3.6.1.2.1.43.5.1.1.5.1");
// ifNumber, the count of network interfaces.
const String SDiscoveryHost::m_if_number(L"1.3.6.1.2.1.2.1.0");
// ifPhysAddress of interfaces 1 and 2; the second is asked for only when the first is empty and
// ifNumber is at least 2.
const String SDiscoveryHost::m_mac_address_1(L"1.3.6.1.2.1.2.2.1.6.1");
const String SDiscoveryHost::m_mac_address_2(L"1.3.6.1.2.1.2.2.1.6.2");

SDiscoveryHost::SDiscoveryHost(const SSNMPHost& host, const String& community, unsigned long timeoutMs)
    : m_host(host), m_community(community), m_timeout(timeoutMs)
{
}

SDiscoveryHost::~SDiscoveryHost() = default;

void SDiscoveryHost::MakeInfoOidList(unsigned long mask, std::vector<SSNMPOidDesc>& list)
{
    if (mask & INFO_DEVICE_ID)
        list.push_back(SSNMPOidDesc(m_device_id, SSNMPOidDesc::OID_VALUE_STRING));
    if (mask & INFO_DESCRIPTION)
        list.push_back(SSNMPOidDesc(m_sys_descr, SSNMPOidDesc::OID_VALUE_STRING));
    // A serial-number bit asks only for this OID; the two printer-MIB OIDs are fetched later by
    // getSerialNumber when it is missing.
    if (mask & INFO_SERIAL_NUMBER)
        list.push_back(SSNMPOidDesc(m_halvern_serial_number, SSNMPOidDesc::OID_VALUE_STRING));
    if (mask & INFO_SYS_NAME)
        list.push_back(SSNMPOidDesc(m_sys_name, SSNMPOidDesc::OID_VALUE_STRING));
    // sysLocation is requested as raw bytes because getSysLocationAndName decodes it from UTF-8
    // itself.
    if (mask & INFO_SYS_LOCATION)
        list.push_back(SSNMPOidDesc(m_sys_location, SSNMPOidDesc::OID_VALUE_BYTE_BUFFER));
    if (mask & INFO_IF_NUMBER)
        list.push_back(SSNMPOidDesc(m_if_number, SSNMPOidDesc::OID_VALUE_INTEGER));
    // Only interface 1's address; interface 2 comes later from a follow-up request.
    if (mask & INFO_MAC_ADDRESS)
        list.push_back(SSNMPOidDesc(m_mac_address_1, SSNMPOidDesc::OID_VALUE_STRING));
}

void SDiscoveryHost::NormalizeModelAndVendor(String& model, String& vendor)
{
    // The vendor is cut down to a known maker when it starts with one, e.g. "Halvern Electronics"
    // becomes "Halvern"; a vendor starting with "FF FF FF FF" counts as none.
    if (StartsWith(vendor, L"Halvern"))
        vendor = String(L"Halvern");
    else if (StartsWith(vendor, L"Xerox"))
        vendor = String(L"Xerox");
    else if (StartsWith(vendor, L"Dell"))
        vendor = String(L"Dell");
    else if (StartsWith(vendor, L"FF FF FF FF"))
        vendor.clear();

    // Only a missing vendor is derived from the model, e.g. model "TQ-2020" with no vendor gives
    // "Halvern".
    if (vendor.isEmpty()) {
        if (Contains(model, L"DWG-") || Contains(model, L"TQ-") || Contains(model, L"VNR-") || Contains(model, L"BHT-"))
            vendor = String(L"Halvern");
        else if (Contains(model, kPartnerModel))
            vendor = String(L"DELL");
        else if (Contains(model, L"WorkCentre"))
            vendor = String(L"Xerox");
    }
    // Runs after derivation and needs the vendor to be exactly "MFP", which none of the rules
    // above produces, so it applies only to the agent's own vendor text.
    if (vendor.compare(String(L"MFP")) == ECompareResult::EQUAL && Contains(model, L"Type 103"))
        vendor = String(L"Ricoh");
}

bool SDiscoveryHost::IsPrinterDescription(const String& description)
{
    // Only a text that names every one of these at once is not a printer's.
    for (const wchar_t* word :
         {L"Halvern TQ", L"Halvern VNR", L"Halvern DWG", L"Halvern BHT", L"WorkCentre", L"Phaser"})
        if (!Contains(description, word))
            return true;
    if (!ContainsNoCase(description, L"JetDirect") && !ContainsNoCase(description, L"Printer") &&
        !ContainsNoCase(description, L"ROM"))
        return true;
    if (!Contains(description, L"HP ETHERNET"))
        return true;
    for (const wchar_t* word : {L"Halvern", L"Xerox", L"Dell", L"Canon", L"Ricoh"})
        if (!Contains(description, word))
            return true;
    return false;
}

void SDiscoveryHost::fillInfo(Common::Net::SNetDeviceInfo& info, unsigned long mask) const
{
    // The addresses come from the host record and are set whatever the mask holds.
    info.setIpAddress(m_host.getIpAddress());
    info.setLinkLocalIpAddress(m_host.getLinkLocalIpAddress());
    info.setLocalIpAddress(m_host.getLocalIpAddress());
    // Model and vendor share the device-ID bit because they are read from the device ID first.
    if (mask & INFO_DEVICE_ID) {
        String model, vendor, deviceId;
        getModelAndVendorNames(model, vendor);
        getDeviceId(deviceId);
        info.setDeviceId(deviceId);
        info.setModelName(model);
        info.setVendorName(vendor);
    }
    if (mask & INFO_SERIAL_NUMBER) {
        String serialNumber;
        getSerialNumber(serialNumber);
        info.setSerialNumber(serialNumber);
    }
    if (mask & INFO_DESCRIPTION) {
        String description;
        getDescription(description);
        info.setDescription(description);
    }
    // Either bit fills both fields, since one call reads both OIDs.
    if (mask & (INFO_SYS_NAME | INFO_SYS_LOCATION)) {
        String location, name;
        getSysLocationAndName(location, name);
        info.setSysLocation(location);
        info.setSysName(name);
    }
    if (mask & INFO_IF_NUMBER) {
        long number = 0;
        getIfNumber(number);
        info.setIfNumber(static_cast<int>(number));
    }
    // Reads the interface count already in info, so with INFO_IF_NUMBER it uses the value set just
    // above; without that bit it uses whatever info held.
    if (mask & INFO_MAC_ADDRESS) {
        String macAddress;
        getMacAddress(info.getIfNumber(), macAddress);
        info.setMacAddress(macAddress);
    }
}

bool SDiscoveryHost::getText(const String& oid, String& text) const
{
    SSNMPOidValue value;
    // False when the stored answer lacks the OID; text is then left unchanged, which is why
    // callers clear it first.
    if (!m_host.findOidValue(oid, value))
        return false;
    text = value.getStringValue();
    return true;
}

bool SDiscoveryHost::getDeviceId(String& deviceId) const
{
    deviceId.clear();
    // A present but empty device ID counts as missing.
    return getText(m_device_id, deviceId) && !deviceId.isEmpty();
}

bool SDiscoveryHost::getNewModelAndVendorNames(String& model, String& vendor) const
{
    model.clear();
    vendor.clear();
    String deviceId;
    if (!getDeviceId(deviceId))
        return false;
    model = GetDeviceIdKeyValue(deviceId, L"MDL");
    vendor = GetDeviceIdKeyValue(deviceId, L"MFG");
    // Succeeds if either field was found, e.g. an ID with MFG but no MDL still returns true.
    return !model.isEmpty() || !vendor.isEmpty();
}

bool SDiscoveryHost::getOldModelAndVendorNames(String& model, String& vendor) const
{
    model.clear();
    vendor.clear();
    getText(m_halvern_old_model_name, model);
    getText(m_old_vendor, vendor);
    // Trims only when an OID gave text; trimming can still empty both, which then returns false.
    if (model.isEmpty() && vendor.isEmpty())
        return false;
    TrimValue(model);
    TrimValue(vendor);
    return !model.isEmpty() || !vendor.isEmpty();
}

bool SDiscoveryHost::getModelAndVendorNames(String& model, String& vendor) const
{
    // The old OIDs are tried only when the device ID gives neither name.
    if (!getNewModelAndVendorNames(model, vendor))
        getOldModelAndVendorNames(model, vendor);
    // Normalizing runs only on a found name, so a host with neither stays empty; it can also fill
    // the vendor from the model.
    if (!model.isEmpty() || !vendor.isEmpty())
        NormalizeModelAndVendor(model, vendor);
    return !model.isEmpty() || !vendor.isEmpty();
}

bool SDiscoveryHost::getDescription(String& description) const
{
    description.clear();
    getText(m_sys_descr, description);
    TrimValue(description);
    return !description.isEmpty();
}

bool SDiscoveryHost::getSysLocationAndName(String& location, String& name) const
{
    location.clear();
    name.clear();
    bool result = false;
    SSNMPOidValue value;
    if (m_host.findOidValue(m_sys_location, value)) {
        const auto& bytes = value.getByteBufferValue();
        // An empty byte buffer still counts as found but leaves the location empty.
        if (bytes.size())
            HFStringConversion::Utf82WString(location, reinterpret_cast<const char*>(bytes.data()), bytes.size());
        result = true;
    }
    // True only when both OIDs were present; the name is trimmed, the location is not.
    if (!getText(m_sys_name, name))
        result = false;
    TrimValue(name);
    return result;
}

bool SDiscoveryHost::getIfNumber(long& number) const
{
    // Zero when the agent gave no ifNumber, which makes getMacAddress skip the second interface.
    number = 0;
    SSNMPOidValue value;
    if (!m_host.findOidValue(m_if_number, value))
        return false;
    number = value.getIntegerValue();
    return true;
}

bool SDiscoveryHost::isPrinter() const
{
    String description;
    return getDescription(description) && IsPrinterDescription(description);
}

bool SDiscoveryHost::isConform(SWhatDiscover what, unsigned long mask) const
{
    // For a printer search with the description requested, a printer-like sysDescr is enough.
    if ((mask & INFO_DESCRIPTION) && what.isPrinterDiscover() && isPrinter())
        return true;
    // Without the device-ID bit there is nothing more to test, so the host is accepted.
    if (!(mask & INFO_DEVICE_ID))
        return true;
    String deviceId;
    if (!getDeviceId(deviceId))
        return false;
    return IsDeviceIdConform(deviceId, what.getWhatDiscover());
}

bool SDiscoveryHost::askAgain(const std::vector<SSNMPOidDesc>& list, const wchar_t* warningFormat,
                              const wchar_t* errorFormat, std::vector<SSNMPHost>& answers) const
{
    // A new client bound to the local address the host was seen on, using the same community.
    SSNMP client(SSNMP::LOCAL_IP_ADDRESS, m_host.getLocalIpAddress(), m_community);
    if (client.requestAsync(false, Text(m_host.getIpAddress()), list, answers, true, m_timeout))
        return true;
    Inner::Report(kDiscoveryReportModule, warningFormat, Text(m_host.getIpAddress()));
    if (m_host.getLinkLocalIpAddress().isEmpty())
        return true;  // nothing more to try; the empty answer list tells
    // The link-local address is tried only after the first request could not be sent.
    if (client.requestAsync(false, Text(m_host.getLinkLocalIpAddress()), list, answers, true, m_timeout))
        return true;
    Inner::Report(kDiscoveryReportModule, errorFormat, Text(m_host.getLinkLocalIpAddress()));
    return false;
}

bool SDiscoveryHost::getSerialNumber(String& serialNumber) const
{
    serialNumber.clear();
    String candidate;
    // The vendor OID from the stored answer comes first; only when it is missing or empty is the
    // agent asked again.
    if (!getText(m_halvern_serial_number, candidate) || candidate.isEmpty()) {
        Inner::Report(kDiscoveryReportModule, L"SDiscoveryHost::getSerialNumber: can't find serial number by %ts",
                      Text(m_halvern_serial_number));
        std::vector<SSNMPOidDesc> list = {SSNMPOidDesc(m_common_serial_number, SSNMPOidDesc::OID_VALUE_STRING),
                                          SSNMPOidDesc(m_second_common_serial_number, SSNMPOidDesc::OID_VALUE_STRING)};
        std::vector<SSNMPHost> answers;
        if (!askAgain(list, L"SDiscoveryHost::getSerialNumber: [WARNING] can't send request via %ts",
                      L"SDiscoveryHost::getSerialNumber: [ERROR] can't send request via %ts", answers))
            return false;
        if (answers.empty()) {
            Inner::Report(kDiscoveryReportModule,
                          L"SDiscoveryHost::getSerialNumber: [WARNING] host has not been found");
            return false;
        }
        SSNMPOidValue value;
        // Only the first answering host is read; the first printer-MIB OID is taken when not
        // empty, else the second even if empty, which the check below then rejects.
        if (answers.front().findOidValue(m_common_serial_number, value) && !value.getStringValue().isEmpty()) {
            candidate = value.getStringValue();
        } else if (answers.front().findOidValue(m_second_common_serial_number, value)) {
            candidate = value.getStringValue();
        } else {
            Inner::Report(kDiscoveryReportModule,
                          L"SDiscoveryHost::getSerialNumber: [WARNING] there is not serial number by '%ts' and '%ts'",
                          Text(m_common_serial_number), Text(m_second_common_serial_number));
            return false;
        }
    }
    if (candidate.isEmpty()) {
        Inner::Report(kDiscoveryReportModule, L"SDiscoveryHost::getSerialNumber: [WARNING] serial number is empty");
        return false;
    }
    // Trimming can empty a candidate of only blanks or quotes, which returns false.
    TrimValue(candidate);
    serialNumber = candidate;
    return !serialNumber.isEmpty();
}

bool SDiscoveryHost::getMacAddress(long ifNumber, String& macAddress) const
{
    macAddress.clear();
    // Interface 1 from the stored answer comes first.
    if (getText(m_mac_address_1, macAddress))
        TrimValue(macAddress);
    // The follow-up for interface 2 is sent only if the agent reported at least two interfaces;
    // e.g. ifNumber 1 or 0 ends with an empty address and false.
    if (macAddress.isEmpty() && ifNumber >= 2) {
        std::vector<SSNMPOidDesc> list = {SSNMPOidDesc(m_mac_address_2, SSNMPOidDesc::OID_VALUE_STRING)};
        std::vector<SSNMPHost> answers;
        if (!askAgain(list, L"SDiscoveryHost::getIfNumberAndMacAddress: [WARNING] can't send request via %ts",
                      L"SDiscoveryHost::getIfNumberAndMacAddress: [ERROR] can't send request via %ts", answers))
            return false;
        SSNMPOidValue value;
        // No answer, or an answer without the OID, leaves the address empty and returns false.
        if (!answers.empty() && answers.front().findOidValue(m_mac_address_2, value)) {
            macAddress = value.getStringValue();
            TrimValue(macAddress);
        }
    }
    return !macAddress.isEmpty();
}

}  // namespace HalvernFramework::DiscoverySDK
