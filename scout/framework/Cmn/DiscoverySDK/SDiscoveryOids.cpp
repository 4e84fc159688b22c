/*
 * Defines the SNMP object identifiers that the discovery requests read, each built from its list
 * of sub-identifiers. DeviceIds and SerialNumbers hold three alternatives each, and the info
 * filler asks for all three together.
 */
#include "scout/framework/Cmn/DiscoverySDK/SDiscoveryOids.h"

namespace HalvernFramework::DiscoverySDK::Oids {

namespace {

// N is deduced from the braced list, so the count passed to SSNMPOid always matches the
// sub-identifiers given.
template <unsigned N> SNMPSDK2::SSNMPOid Make(const uint32_t (&subIds)[N])
{
    return SNMPSDK2::SSNMPOid(subIds, N);
}

}  // namespace

const SNMPSDK2::SSNMPOid PrinterMib = Make({1, 3, 6, 1, 2, 1, 43});
const SNMPSDK2::SSNMPOid DeviceIds[3] = {Make({1, 3, 6, 1, 4, 1, 32473, 11, 5, 1, 1, 1, 26}),
                                         Make({1, 3, 6, 1, 4, 1, 11, 2, 3, 9, 1, 1, 7}),
                                         Make({1, 3, 6, 1, 4, 1, 2699, 1, 2, 1, 2, 1, 1, 3})};
const SNMPSDK2::SSNMPOid MakerText = Make({1, 3, 6, 1, 4, 1, 32473, 11, 5, 11, 53, 33, 4, 1, 2, 1});
const SNMPSDK2::SSNMPOid SerialNumbers[3] = {Make({1, 3, 6, 1, 4, 1, 32473, 11, 5, 1, 1, 1, 4}),
                                             Make({1, 3, 6, 1, 2, 1, 43, 5, 1, 1, 17}),
                                             Make({1, 3, 6, 1, 4, 1, 11, 2, 3, 9, 4, 2, 1, 1, 3, 3})};
const SNMPSDK2::SSNMPOid SysDescr = Make({1, 3, 6, 1, 2, 1, 1, 1});
const SNMPSDK2::SSNMPOid SysName = Make({1, 3, 6, 1, 2, 1, 1, 5});
const SNMPSDK2::SSNMPOid SysLocation = Make({1, 3, 6, 1, 2, 1, 1, 6});
const SNMPSDK2::SSNMPOid IfNumber = Make({1, 3, 6, 1, 2, 1, 2, 1});

}  // namespace HalvernFramework::DiscoverySDK::Oids
