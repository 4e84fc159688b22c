// The maker's SNMP class library: synchronous SNMP GETs to one agent.
//
//   SNMPStartup();
//   SNMPManager manager;
//   Target target;
//   target.setAgentAddress(address);
//   target.setReadCommunity(community);
//   ReqRespPDU pdu;
//   VarBind binding;
//   OID oid("1.3.6.1.2.1.1.5.0");
//   binding.setOID(oid);
//   pdu.setVarBindList(&binding, 1);
//   if (manager.get(pdu, target) == 0 && pdu.getVarBind(0).getValue().getDataType() == SNMP_SYNTAX_OCTET_STRING) {
//       OctetString text;
//       text = pdu.getVarBind(0).getValue();
//       ... text.toString() ...
//   }
//   SNMPCleanup();
#pragma once

#include "NetworkAddress.h"
#include "ReqRespPDU.h"
#include "SNMPDataType.h"
#include "SNMPManager.h"
#include "Target.h"
#include "VarBind.h"
