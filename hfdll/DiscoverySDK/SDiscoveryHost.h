// One SNMP agent that answered a discovery request, read as a printer: its
// names, serial number, MAC address and system texts, asking the agent again
// for the serial number and the MAC address when its answer lacked them.
#pragma once

#include <vector>

#include "hfdll/DiscoverySDK/SWhatDiscover.h"
#include "hfdll/HFDLLExport.h"
#include "hfdll/SNMPSDK/SSNMPHost.h"
#include "hfdll/SNMPSDK/SSNMPOidDesc.h"
#include "hfdll/THFString.h"

namespace HalvernFramework::Common::Net {
class SNetDeviceInfo;
}

namespace HalvernFramework::DiscoverySDK {

// The module name the discovery library's reports carry.
inline constexpr const wchar_t* kDiscoveryReportModule = L"HF_DISCOVERY_SDK";

class HFDLL_API SDiscoveryHost {
public:
    typedef Inner::THFString<wchar_t> String;

    // Bits of the information mask: the OIDs requested and the fields filled.
    enum InfoMask {
        INFO_DEVICE_ID = 0x01,
        INFO_DESCRIPTION = 0x02,
        INFO_SERIAL_NUMBER = 0x08,
        INFO_SYS_NAME = 0x10,
        INFO_SYS_LOCATION = 0x20,
        INFO_IF_NUMBER = 0x40,
        INFO_MAC_ADDRESS = 0x80,
    };

    static const String m_sys_descr;
    static const String m_sys_contact;
    static const String m_sys_name;
    static const String m_sys_location;
    static const String m_halvern_serial_number;
    static const String m_common_serial_number;
    static const String m_second_common_serial_number;
    static const String m_device_id;
    static const String m_halvern_old_model_name;
    static const String m_old_vendor;
    static const String m_if_number;
    static const String m_mac_address_1;
    static const String m_mac_address_2;

    // The host must outlive the object; timeoutMs bounds follow-up requests.
    SDiscoveryHost(const SNMPSDK::SSNMPHost& host, const String& community, unsigned long timeoutMs);
    ~SDiscoveryHost();
    SDiscoveryHost(const SDiscoveryHost&) = delete;
    SDiscoveryHost& operator=(const SDiscoveryHost&) = delete;

    // Appends one descriptor per set bit of mask, in the order of the bits.
    static void MakeInfoOidList(unsigned long mask, std::vector<SNMPSDK::SSNMPOidDesc>& list);
    // The vendor cut to its maker's name, or derived from the model.
    static void NormalizeModelAndVendor(String& model, String& vendor);
    // Whether a trimmed sysDescr text counts as a printer's.
    static bool IsPrinterDescription(const String& description);

    // Sets the fields of info that mask selects, and always its three addresses.
    void fillInfo(Common::Net::SNetDeviceInfo& info, unsigned long mask) const;
    bool isConform(SWhatDiscover what, unsigned long mask) const;
    bool getModelAndVendorNames(String& model, String& vendor) const;
    bool getDescription(String& description) const;
    bool getIfNumber(long& number) const;
    bool getSerialNumber(String& serialNumber) const;
    bool getMacAddress(long ifNumber, String& macAddress) const;

private:
    bool getDeviceId(String& deviceId) const;
    bool getNewModelAndVendorNames(String& model, String& vendor) const;
    bool getOldModelAndVendorNames(String& model, String& vendor) const;
    bool isPrinter() const;
    bool getSysLocationAndName(String& location, String& name) const;
    bool getText(const String& oid, String& text) const;
    // A unicast follow-up request to the host, then to its link-local address
    // when that is known and the first got no answer.
    bool askAgain(const std::vector<SNMPSDK::SSNMPOidDesc>& list, const wchar_t* warningFormat,
                  const wchar_t* errorFormat, std::vector<SNMPSDK::SSNMPHost>& answers) const;

    const SNMPSDK::SSNMPHost& m_host;
    String m_community;
    unsigned long m_timeout;
};

}  // namespace HalvernFramework::DiscoverySDK
