/*
 * Command-line handling and the running service for printer-sim's SNMP face. TakeSnmpFlag and
 * TakeSnmpOption fill SnmpOptions and a few fields of the model identity from arguments. Start
 * makes a temporary folder for net-snmp, builds a PrinterSnmpFace over the model and the identity,
 * and starts an SnmpAgent on it. The destructor destroys the agent before it removes the folder.
 */
#include "sim/printer-sim/SnmpService.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace tessel::sim {

namespace {

// NAME:MD5|SHA:AUTHPASS[:DES|AES:PRIVPASS]; net-snmp takes passphrases of at
// least 8 characters.
bool ParseV3User(const std::string& text, SnmpV3User& user)
{
    // The text is split at every colon and empty fields are kept, so "printer:SHA:abcdefgh" gives
    // three parts. A passphrase containing a colon changes the count and is refused.
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t colon; (colon = text.find(':', start)) != std::string::npos; start = colon + 1)
        parts.push_back(text.substr(start, colon - start));
    parts.push_back(text.substr(start));
    if (parts.size() != 3 && parts.size() != 5)
        return false;
    user.name = parts[0];
    user.authProtocol = parts[1];
    user.authPassphrase = parts[2];
    if (parts.size() == 5) {
        user.privProtocol = parts[3];
        user.privPassphrase = parts[4];
    }
    // Privacy is optional. Protocol names are compared case-sensitively, so "sha" is refused, and
    // each passphrase needs at least 8 characters.
    const bool privOk = user.privProtocol.empty() ||
                        ((user.privProtocol == "DES" || user.privProtocol == "AES") && user.privPassphrase.size() >= 8);
    return !user.name.empty() && (user.authProtocol == "MD5" || user.authProtocol == "SHA") &&
           user.authPassphrase.size() >= 8 && privOk;
}

}  // namespace

// Returns false for anything that is not one of its flags, so other parsers can try the argument.
bool TakeSnmpFlag(const std::string& arg, SnmpOptions& options)
{
    if (arg == "--snmp")
        options.enabled = true;
    else if (arg == "--snmp-silent")
        options.identity.silent = true;
    else if (arg == "--no-private-serial")
        options.identity.privateSerialNumber = false;
    else if (arg == "--snmp-trace")
        options.trace = true;
    else
        return false;
    return true;
}

// Returns 1 when the option was taken, 0 when it is not an SNMP option, and -1 for a bad value.
int TakeSnmpOption(const std::string& arg, const std::string& value, SnmpOptions& options,
                   PrinterModel::Identity& model)
{
    PrinterNetIdentity& id = options.identity;
    if (arg == "--snmp-listen") {
        options.enabled = true;
        id.listen = value;
    } else if (arg == "--community") {
        id.community = value;
    } else if (arg == "--v3-user") {
        SnmpV3User user;
        if (!ParseV3User(value, user))
            return -1;
        id.v3Users.push_back(user);
    } else if (arg == "--sys-descr") {
        id.sysDescr = value;
    } else if (arg == "--sys-name") {
        id.sysName = value;
    } else if (arg == "--sys-contact") {
        id.sysContact = value;
    } else if (arg == "--if-number") {
        char* end = nullptr;
        long n = std::strtol(value.c_str(), &end, 10);
        if (*end || n < 0 || n > 8)
            return -1;
        id.ifNumber = static_cast<int>(n);
    } else if (arg == "--old-model") {
        id.oldModelName = value;
    } else if (arg == "--service-person") {
        id.servicePerson = value;
    } else if (arg == "--snmp-value") {
        auto eq = value.find('=');
        SnmpOid oid;
        if (eq == std::string::npos || !PrinterSnmpFace::ParseOid(value.substr(0, eq), oid))
            return -1;
        // The value starts after the first '=', so it may itself contain '='. With "hex:00ff" the
        // stored value is the two bytes 0x00 and 0xFF, keyed by the OID text as typed.
        std::string bytes = value.substr(eq + 1);
        // "hex:" and pairs of hex digits: bytes a command line cannot carry.
        if (bytes.compare(0, 4, "hex:") == 0 && !PrinterSnmpFace::ParseHex(bytes.substr(4), bytes))
            return -1;
        id.extraValues[value.substr(0, eq)] = bytes;
    } else if (arg == "--snmp-delay") {
        char* end = nullptr;
        // A delay in milliseconds, at most 60000.
        const unsigned long delay = std::strtoul(value.c_str(), &end, 10);
        if (value.empty() || *end || delay > 60000)
            return -1;
        id.replyDelayMs = static_cast<unsigned>(delay);
    } else if (arg == "--snmp-delay-object") {
        SnmpOid oid;
        if (!PrinterSnmpFace::ParseOid(value, oid))
            return -1;
        // The OID is only checked; the set keeps the text as typed.
        id.slowObjects.insert(value);
    } else if (arg == "--snmp-drop") {
        SnmpOid oid;
        if (!PrinterSnmpFace::ParseOid(value, oid))
            return -1;
        id.droppedObjects.insert(value);
    } else if (arg == "--mac") {
        std::string bytes;
        // The parsed bytes are only a check; the model keeps the MAC text as given.
        if (!PrinterSnmpFace::ParseMac(value, bytes))
            return -1;
        model.macAddress = value;
    } else if (arg == "--location") {
        model.location = value;
    } else if (arg == "--ext-device-id") {
        model.extendedDeviceId = value;
    } else if (arg == "--status-byte") {
        char* end = nullptr;
        // Parsed in base 16, so "1f" and "0x1f" both give 0x1F; values above 0xFF are refused.
        unsigned long status = std::strtoul(value.c_str(), &end, 16);
        if (value.empty() || *end != 0 || status > 0xFF)
            return -1;
        options.statusByte = static_cast<uint8_t>(status);
    } else if (arg == "--manufacturer") {
        model.manufacturer = value;
    } else {
        return 0;
    }
    return 1;
}

SnmpService::~SnmpService()
{
    m_agent.reset();
    if (!m_folder.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
}

bool SnmpService::Start(std::shared_ptr<PrinterModel> model, const SnmpOptions& options, std::string* why)
{
    char folder[] = "/tmp/printer-sim-snmp-XXXXXX";
    // mkdtemp replaces the XXXXXX in place, so folder then holds the created path.
    if (!::mkdtemp(folder)) {
        *why = "cannot make a folder for net-snmp";
        return false;
    }
    m_folder = folder;
    auto face = std::make_shared<PrinterSnmpFace>(std::move(model), options.identity);
    m_agent = std::make_unique<SnmpAgent>(face);
    if (options.trace) {
        m_agent->OnRequest([](const std::string& request) {
            // Each request is printed and stdout flushed, so the trace appears at once even when
            // the output is piped.
            std::printf("snmp %s\n", request.c_str());
            std::fflush(stdout);
        });
    }
    // If the agent fails to start, the folder stays until the destructor removes it.
    return m_agent->Start(m_folder, why);
}

}  // namespace tessel::sim
