#pragma once

#include "scout/framework/Cmn/SNMPSDK2/SSNMPOid.h"
#include "scout/framework/Cmn/SNMPSDK2/SSNMPValue.h"

namespace HalvernFramework::SNMPSDK2 {

// One variable binding: an OID and its value.
struct SSNMPVarBind {
    SSNMPVarBind() = default;
    SSNMPVarBind(const SSNMPOid& oid, const SSNMPValue& value) : oid(oid), value(value) {}

    SSNMPOid oid;
    SSNMPValue value;
};

}  // namespace HalvernFramework::SNMPSDK2
