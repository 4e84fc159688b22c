// printer-sim's SNMP side: the command-line options of the network identity
// and the agent serving the first printer.
#pragma once

#include <memory>
#include <string>

#include "sim/model/PrinterModel.h"
#include "sim/model/PrinterNetIdentity.h"
#include "sim/snmp/SnmpAgent.h"

namespace tessel::sim {

struct SnmpOptions {
    bool enabled = false;
    PrinterNetIdentity identity;
    uint8_t statusByte = 0x01;  // the printer's status byte (--status-byte)
    // Each requested object printed on standard output as it comes
    // (--snmp-trace): "snmp get OID" or "snmp getnext OID".
    bool trace = false;
};

// A flag of the SNMP side without a value (--snmp, --snmp-silent,
// --no-private-serial, --snmp-trace); false when arg is none of them.
bool TakeSnmpFlag(const std::string& arg, SnmpOptions& options);
// An option of the SNMP side with its value; 0 when arg is none of them,
// -1 for a bad value, 1 when taken. Options that belong to the printer's
// identity (--mac, --location, --manufacturer, --ext-device-id) go into model.
int TakeSnmpOption(const std::string& arg, const std::string& value, SnmpOptions& options,
                   PrinterModel::Identity& model);

class SnmpService {
public:
    SnmpService() = default;
    ~SnmpService();
    SnmpService(const SnmpService&) = delete;
    SnmpService& operator=(const SnmpService&) = delete;

    bool Start(std::shared_ptr<PrinterModel> model, const SnmpOptions& options, std::string* why);

private:
    std::unique_ptr<SnmpAgent> m_agent;
    std::string m_folder;
};

}  // namespace tessel::sim
