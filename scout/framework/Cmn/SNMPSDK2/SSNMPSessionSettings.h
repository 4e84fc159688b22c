/*
 * Settings a session is created from, per SNMP version. A common base carries the per-attempt
 * timeout and retry count; v1 and v2c add a community string. v3 adds engine boot and time
 * counters, engine IDs, a context name and the USM security parameters. The base destructor is
 * virtual, so a derived object deleted through a base pointer runs the derived destructor and
 * frees its strings.
 */
#pragma once

#include <cstdint>

#include "scout/framework/Cmn/SNMPSDK2/SUSMSecurityParams.h"

namespace HalvernFramework::SNMPSDK2 {

// What a session needs besides its addresses. Held and deleted through the base.
class SSNMPSessionSettings {
public:
    SSNMPSessionSettings(uint32_t timeout, uint32_t retries) : timeout(timeout), retries(retries) {}
    virtual ~SSNMPSessionSettings();

    uint32_t timeout;  // milliseconds per attempt
    // With the default of 5, a request is tried at most 6 times. At 1000 ms each, that is up to
    // about 6 seconds before giving up.
    uint32_t retries;  // retransmissions after the first attempt
};

class SSNMPv1SessionSettings : public SSNMPSessionSettings {
public:
    // The community is left empty here, so a default-built object carries no community until one
    // is assigned.
    SSNMPv1SessionSettings() : SSNMPSessionSettings(1000, 5) {}
    SSNMPv1SessionSettings(const HFString& community, uint32_t timeout, uint32_t retries)
        : SSNMPSessionSettings(timeout, retries), community(community)
    {
    }
    ~SSNMPv1SessionSettings() override;

    HFString community;
};

class SSNMPv2cSessionSettings : public SSNMPSessionSettings {
public:
    SSNMPv2cSessionSettings() : SSNMPSessionSettings(1000, 5) {}
    SSNMPv2cSessionSettings(const HFString& community, uint32_t timeout, uint32_t retries)
        : SSNMPSessionSettings(timeout, retries), community(community)
    {
    }
    ~SSNMPv2cSessionSettings() override;

    HFString community;
};

class SSNMPv3USMSessionSettings : public SSNMPSessionSettings {
public:
    // Both counters start at 0, the three strings start empty, and usm is default-built, which
    // gives noAuthNoPriv with an empty user name.
    SSNMPv3USMSessionSettings() : SSNMPSessionSettings(1000, 5), engineBoots(0), engineTime(0) {}
    // Members are initialized in declaration order rather than in the order of this list. That
    // makes usm last, which matters only if an initializer ever comes to depend on another member.
    SSNMPv3USMSessionSettings(const SUSMSecurityParams& usm, uint32_t timeout, uint32_t retries, uint32_t engineBoots,
                              uint32_t engineTime, const HFString& securityEngineId, const HFString& contextEngineId,
                              const HFString& contextName)
        : SSNMPSessionSettings(timeout, retries), engineBoots(engineBoots), engineTime(engineTime),
          securityEngineId(securityEngineId), contextEngineId(contextEngineId), contextName(contextName), usm(usm)
    {
    }
    ~SSNMPv3USMSessionSettings() override;

    uint32_t engineBoots;
    uint32_t engineTime;
    HFString securityEngineId;  // empty: discovered; else 5 to 32 characters, sent as its narrow text
    HFString contextEngineId;
    HFString contextName;
    // Held by value, so the settings keep their own copy of the user name, passphrases and keys.
    SUSMSecurityParams usm;
};

}  // namespace HalvernFramework::SNMPSDK2
