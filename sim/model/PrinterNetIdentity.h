// What a simulated printer shows on the network beside the identity of its
// model (maker, model, serial number, MAC address, location, device ID).
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

namespace tessel::sim {

// An SNMPv3 user of the user-based security model: authNoPriv when the
// privacy protocol is empty, else authPriv.
struct SnmpV3User {
    std::string name;
    std::string authProtocol;  // "MD5" or "SHA"
    std::string authPassphrase;
    std::string privProtocol;  // "DES", "AES" or empty
    std::string privPassphrase;
};

struct PrinterNetIdentity {
    // Empty: "<model> network printer".
    std::string sysDescr;
    // Empty: the model name without spaces.
    std::string sysName;
    std::string sysContact = "admin";
    // SNMPv1 and v2c community.
    std::string community = "public";
    // SNMPv3 users served beside the community, with read access to every object.
    std::vector<SnmpV3User> v3Users;
    // net-snmp transport specifications the agent listens on.
    std::string listen = "udp:161,udp6:161";
    // Number of network interfaces (ifNumber); interface 2 gets the MAC
    // address with its last byte plus one.
    int ifNumber = 1;
    // Whether the maker's own serial-number object is served; older
    // printers have only the Printer MIB's.
    bool privateSerialNumber = true;
    // The printer's own IPv4 address, served under the maker's arc when set.
    std::string ipAddress;
    // The name older printers show in the maker's model-name object (else
    // the model's name is there) and the Printer MIB's service person that
    // such printers fill with their maker; served when set.
    std::string oldModelName;
    std::string servicePerson;
    // Further octet-string objects, dotted OID text to value (any bytes);
    // they replace objects of the same OID.
    std::map<std::string, std::string> extraValues;
    // Objects (dotted OID text) the agent does not serve.
    std::set<std::string> droppedObjects;
    // Fault: the agent takes requests but never answers.
    bool silent = false;
    // A slow printer: each answer leaves this many milliseconds after its
    // request came, or only the answers to requests that name an object
    // under one of slowObjects (dotted OID text) when there are any.
    unsigned replyDelayMs = 0;
    std::set<std::string> slowObjects;
};

}  // namespace tessel::sim
