#include <gtest/gtest.h>

#include "win/netsnmp.h"

// Every copy of the device framework in a process asks for net-snmp's user
// without name; net-snmp itself crashes on the second such user.
TEST(NetSnmpStart, TheUserWithoutNameIsAddedOncePerProcess)
{
    tessel::platform::StartNetSnmp("first");
    tessel::platform::StartNetSnmp("second");
    tessel::platform::AddNetSnmpUserWithoutName();
    tessel::platform::AddNetSnmpUserWithoutName();
    SUCCEED();
}
