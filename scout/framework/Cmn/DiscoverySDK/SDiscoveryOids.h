// The objects a network search asks a printer for. Each is a base OID
// without an instance: requests are get-next requests.
#pragma once

#include "scout/framework/Cmn/SNMPSDK2/SSNMPOid.h"

namespace HalvernFramework::DiscoverySDK::Oids {

extern const SNMPSDK2::SSNMPOid PrinterMib;        // 1.3.6.1.2.1.43
extern const SNMPSDK2::SSNMPOid DeviceIds[3];      // the maker's, then two other makers' IEEE 1284 ID
extern const SNMPSDK2::SSNMPOid MakerText;         // the maker's own text object
extern const SNMPSDK2::SSNMPOid SerialNumbers[3];  // the maker's, the Printer MIB's, another maker's
extern const SNMPSDK2::SSNMPOid SysDescr;
extern const SNMPSDK2::SSNMPOid SysName;
extern const SNMPSDK2::SSNMPOid SysLocation;
extern const SNMPSDK2::SSNMPOid IfNumber;

}  // namespace HalvernFramework::DiscoverySDK::Oids
