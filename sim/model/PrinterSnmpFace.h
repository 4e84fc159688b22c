// The printer's SNMP face: the managed objects an agent serves for one
// printer, built from the model and its network identity each time they are
// asked for, so a change to the model shows at once.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "sim/model/PrinterModel.h"
#include "sim/model/PrinterNetIdentity.h"

namespace tessel::sim {

using SnmpOid = std::vector<uint32_t>;

struct SnmpValue {
    enum Type { Integer, OctetString, ObjectId, TimeTicks };
    Type type = OctetString;
    int64_t number = 0;
    std::string bytes;
    SnmpOid oid;
};

// The maker's enterprise arc and the objects under it that the system reads.
namespace SnmpOids {
extern const char* const Enterprise;           // 1.3.6.1.4.1.32473
extern const char* const OldModelName;         // ...32473.11.5.1.1.1.1.0: the model, or the name older printers show
extern const char* const OwnAddress;           // ...32473.11.5.1.12.2.5.0: the printer's own IPv4 address
extern const char* const SerialNumber;         // ...32473.11.5.1.1.1.4.0
extern const char* const DeviceId;             // ...32473.11.5.1.1.1.26.0
extern const char* const PowerSave;            // ...32473.11.5.1.1.9.16.0: INTEGER 1 while the printer sleeps
extern const char* const StatusByte;           // ...32473.11.5.1.1.9.15.0: the model's status byte
extern const char* const ExtendedDeviceId;     // ...32473.11.5.11.53.33.4.1.2.1.1
extern const char* const FirmwareVersion;      // ...32473.11.5.1.1.1.2.0
extern const char* const MainFirmwareVersion;  // ...32473.11.5.11.53.31.1.7.0
extern const char* const UpdateStatus;         // ...32473.11.5.11.53.31.1.9.0: with a firmware update (PrinterUpdate.h)
}  // namespace SnmpOids

class PrinterSnmpFace {
public:
    PrinterSnmpFace(std::shared_ptr<PrinterModel> model, PrinterNetIdentity identity);

    PrinterNetIdentity NetIdentity() const;
    void SetNetIdentity(const PrinterNetIdentity& identity);
    std::shared_ptr<PrinterModel> Model() const { return m_model; }

    // Every object with its current value, in OID order.
    std::map<SnmpOid, SnmpValue> Objects() const;
    // The agent answers nothing (the silence fault, or the printer restarts).
    bool Silent() const;

    // "1.3.6.1" (no leading dot); false for anything else.
    static bool ParseOid(const std::string& text, SnmpOid& oid);
    // "02:00:00:00:00:01" (':' or '-' between the pairs) into six bytes.
    static bool ParseMac(const std::string& text, std::string& bytes);
    // Pairs of hex digits ("00ff1A") into their bytes; false for anything else.
    static bool ParseHex(const std::string& text, std::string& bytes);

private:
    std::shared_ptr<PrinterModel> m_model;
    mutable std::mutex m_lock;
    PrinterNetIdentity m_identity;
};

}  // namespace tessel::sim
