/*
 * Builds, each time it is asked, the SNMP object table for one simulated printer. Objects() reads
 * the model's identity, device ID, up time, power-save state, status byte and optional firmware
 * update, together with a copy of the face's network identity. From these it fills the standard
 * system, interface and Printer MIB objects and the maker's objects under its enterprise arc.
 * Extra values are put in next, so they replace objects already built, and dropped objects are
 * erased last. The static parsers turn dotted OID, MAC and hex text into the binary forms the
 * table holds.
 */
#include "sim/model/PrinterSnmpFace.h"

#include <cctype>

#include <cstdlib>

#include "sim/model/PrinterUpdate.h"

namespace tessel::sim {

namespace SnmpOids {
const char* const Enterprise = "1.3.6.1.4.1.32473";
const char* const OldModelName = "1.3.6.1.4.1.32473.11.5.1.1.1.1.0";
const char* const SerialNumber = "1.3.6.1.4.1.32473.11.5.1.1.1.4.0";
const char* const DeviceId = "1.3.6.1.4.1.32473.11.5.1.1.1.26.0";
const char* const PowerSave = "1.3.6.1.4.1.32473.11.5.1.1.9.16.0";
const char* const StatusByte = "1.3.6.1.4.1.32473.11.5.1.1.9.15.0";
const char* const ExtendedDeviceId = "1.3.6.1.4.1.32473.11.5.11.53.33.4.1.2.1.1";
const char* const FirmwareVersion = "1.3.6.1.4.1.32473.11.5.1.1.1.2.0";
const char* const OwnAddress = "1.3.6.1.4.1.32473.11.5.1.12.2.5.0";
const char* const MainFirmwareVersion = "1.3.6.1.4.1.32473.11.5.11.53.31.1.7.0";
const char* const UpdateStatus = "1.3.6.1.4.1.32473.11.5.11.53.31.1.9.0";
}  // namespace SnmpOids

namespace {

// Wraps text as an OCTET STRING; the bytes are kept as given, so binary values such as the status
// byte pass through unchanged.
SnmpValue Text(const std::string& text)
{
    SnmpValue v;
    v.type = SnmpValue::OctetString;
    v.bytes = text;
    return v;
}

// Only the numeric field is set, so callers pick the type that matches the object: Integer or
// TimeTicks here.
SnmpValue Number(SnmpValue::Type type, int64_t n)
{
    SnmpValue v;
    v.type = type;
    v.number = n;
    return v;
}

// OID text that fails ParseOid is skipped without any error, so a malformed key in extraValues
// simply never appears in the table.
void Put(std::map<SnmpOid, SnmpValue>& objects, const std::string& oidText, SnmpValue value)
{
    SnmpOid oid;
    if (PrinterSnmpFace::ParseOid(oidText, oid))
        objects[oid] = std::move(value);
}

}  // namespace

PrinterSnmpFace::PrinterSnmpFace(std::shared_ptr<PrinterModel> model, PrinterNetIdentity identity)
    : m_model(std::move(model)), m_identity(std::move(identity))
{
}

// Silent when the network identity asks for the silence fault, or when an enabled update reports
// silence (its own silence fault, or while the printer restarts).
bool PrinterSnmpFace::Silent() const
{
    if (NetIdentity().silent)
        return true;
    const std::shared_ptr<PrinterUpdate> update = m_model->Update();
    return update && update->Silent();
}

// Returns a copy taken under the lock, so callers can read it while another thread calls
// SetNetIdentity.
PrinterNetIdentity PrinterSnmpFace::NetIdentity() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_identity;
}

void PrinterSnmpFace::SetNetIdentity(const PrinterNetIdentity& identity)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_identity = identity;
}

bool PrinterSnmpFace::ParseOid(const std::string& text, SnmpOid& oid)
{
    oid.clear();
    size_t i = 0;
    while (i < text.size()) {
        size_t end = text.find('.', i);
        if (end == std::string::npos)
            end = text.size();
        // An empty component (a leading dot or "..") fails here. Capping a component at ten digits
        // keeps n below 10^10, so the uint64 cannot overflow before the range check.
        if (end == i || end - i > 10)
            return false;
        uint64_t n = 0;
        for (size_t k = i; k < end; ++k) {
            if (text[k] < '0' || text[k] > '9')
                return false;
            n = n * 10 + static_cast<unsigned>(text[k] - '0');
        }
        // Each arc must fit in 32 bits: "4294967295" passes, "4294967296" fails.
        if (n > 0xFFFFFFFFu)
            return false;
        oid.push_back(static_cast<uint32_t>(n));
        i = end + 1;
        // The last component ends at text.size() with i one past it; only a dot ending the text
        // leaves end short of the size while i reaches it.
        if (end < text.size() && i == text.size())
            return false;  // a trailing dot
    }
    // Empty text and a single arc such as "1" both fail; "1.3" gives {1, 3}.
    return oid.size() >= 2;
}

bool PrinterSnmpFace::ParseMac(const std::string& text, std::string& bytes)
{
    bytes.clear();
    if (text.size() != 17)
        return false;
    // Reads six pairs at offsets 0, 3, …, 15; the separator check is skipped for the last pair,
    // which has none after it.
    for (size_t i = 0; i < 17; i += 3) {
        if (i + 2 < 17 && text[i + 2] != ':' && text[i + 2] != '-')
            return false;
        char pair[3] = {text[i], text[i + 1], 0};
        char* end = nullptr;
        long b = std::strtol(pair, &end, 16);
        if (end != pair + 2)
            return false;
        bytes.push_back(static_cast<char>(b));
    }
    return true;
}

bool PrinterSnmpFace::ParseHex(const std::string& text, std::string& bytes)
{
    if (text.empty() || text.size() % 2 != 0)
        return false;
    std::string out;
    for (size_t i = 0; i < text.size(); i += 2) {
        char pair[3] = {text[i], text[i + 1], 0};
        char* end = nullptr;
        long b = std::strtol(pair, &end, 16);
        // strtol also accepts a leading space or sign, so " f" or "+f" could fill both characters;
        // requiring a hex digit first rejects them.
        if (end != pair + 2 || !std::isxdigit(static_cast<unsigned char>(pair[0])))
            return false;
        out.push_back(static_cast<char>(b));
    }
    // The output is only replaced on success, so a failed parse leaves the caller's bytes as they
    // were.
    bytes = out;
    return true;
}

std::map<SnmpOid, SnmpValue> PrinterSnmpFace::Objects() const
{
    PrinterModel::Identity model = m_model->GetIdentity();
    std::string deviceId = m_model->DeviceId();
    PrinterNetIdentity net = NetIdentity();

    // sysDescr and sysName fall back to the model name: "LX 4200" gives "LX 4200 network printer"
    // and "LX4200".
    std::string descr = net.sysDescr.empty() ? model.model + " network printer" : net.sysDescr;
    std::string name = net.sysName;
    if (name.empty())
        for (char c : model.model)
            if (c != ' ')
                name.push_back(c);

    std::map<SnmpOid, SnmpValue> objects;
    Put(objects, "1.3.6.1.2.1.1.1.0", Text(descr));
    SnmpValue objectId;
    objectId.type = SnmpValue::ObjectId;
    // sysObjectID is the enterprise arc itself, parsed from its text.
    ParseOid(SnmpOids::Enterprise, objectId.oid);
    Put(objects, "1.3.6.1.2.1.1.2.0", objectId);
    // sysUpTime counts hundredths of a second, so 12345 ms becomes 1234 ticks.
    Put(objects, "1.3.6.1.2.1.1.3.0", Number(SnmpValue::TimeTicks, static_cast<int64_t>(m_model->UpTimeMs() / 10)));
    Put(objects, "1.3.6.1.2.1.1.4.0", Text(net.sysContact));
    Put(objects, "1.3.6.1.2.1.1.5.0", Text(name));
    Put(objects, "1.3.6.1.2.1.1.6.0", Text(model.location));
    Put(objects, "1.3.6.1.2.1.1.7.0", Number(SnmpValue::Integer, 72));

    Put(objects, "1.3.6.1.2.1.2.1.0", Number(SnmpValue::Integer, net.ifNumber));
    std::string mac;
    // A failed parse leaves mac empty, and every interface then serves an empty physical address.
    ParseMac(model.macAddress, mac);  // an unreadable address is served empty
    // Only the first eight interfaces get table rows, while ifNumber is served as configured.
    for (int i = 1; i <= net.ifNumber && i <= 8; ++i) {
        std::string prefix = "1.3.6.1.2.1.2.2.1.";
        std::string index = "." + std::to_string(i);
        std::string own = mac;
        // Interface i adds i − 1 to the last byte only, with no carry: with ":01", interface 2
        // gets ":02", and ":ff" wraps to ":00".
        if (!own.empty())
            own.back() = static_cast<char>(own.back() + (i - 1));
        Put(objects, prefix + "1" + index, Number(SnmpValue::Integer, i));
        Put(objects, prefix + "2" + index, Text(i == 1 ? "eth0" : "eth" + std::to_string(i - 1)));
        Put(objects, prefix + "3" + index, Number(SnmpValue::Integer, 6));
        Put(objects, prefix + "6" + index, Text(own));
    }

    Put(objects, "1.3.6.1.2.1.43.5.1.1.17.1", Text(model.serialNumber));
    if (!net.servicePerson.empty())
        Put(objects, "1.3.6.1.2.1.43.5.1.1.5.1", Text(net.servicePerson));
    Put(objects, SnmpOids::OldModelName, Text(net.oldModelName.empty() ? model.model : net.oldModelName));
    if (!net.ipAddress.empty())
        Put(objects, SnmpOids::OwnAddress, Text(net.ipAddress));
    if (net.privateSerialNumber)
        Put(objects, SnmpOids::SerialNumber, Text(model.serialNumber));
    Put(objects, SnmpOids::DeviceId, Text(deviceId));
    Put(objects, SnmpOids::PowerSave, Number(SnmpValue::Integer, m_model->InPowerSave() ? 1 : 0));
    // Served as a one-byte string holding the model's status bits, not as an INTEGER.
    Put(objects, SnmpOids::StatusByte, Text(std::string(1, static_cast<char>(m_model->StatusByte()))));
    if (!model.extendedDeviceId.empty())
        Put(objects, SnmpOids::ExtendedDeviceId, Text(model.extendedDeviceId));
    Put(objects, SnmpOids::FirmwareVersion, Text(model.firmwareVersion));
    Put(objects, SnmpOids::MainFirmwareVersion, Text(model.firmwareVersion));
    // The update-status object exists only once updates have been enabled on the model.
    if (const std::shared_ptr<PrinterUpdate> update = m_model->Update())
        Put(objects, SnmpOids::UpdateStatus, Text(update->SnmpStatusValue()));
    // Put replaces any object already built under the same OID, so a test can override values
    // built above.
    for (auto& [oid, value] : net.extraValues)
        Put(objects, oid, Text(value));
    // Dropping happens after every Put, so a dropped OID stays absent even when extraValues names
    // it.
    for (const std::string& dropped : net.droppedObjects) {
        SnmpOid oid;
        if (ParseOid(dropped, oid))
            objects.erase(oid);
    }
    return objects;
}

}  // namespace tessel::sim
