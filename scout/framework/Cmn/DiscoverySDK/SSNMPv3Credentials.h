/*
 * Holds the SNMPv3 user name, protocol choices and passwords a network search works as. The
 * default constructor gives a user with no authentication or privacy, while the five-argument
 * constructor always sets auth-and-priv with the given protocols.
 */
#pragma once

#include <cstdint>

#include "scout/framework/Cmn/Common/THFString.h"

namespace HalvernFramework::DiscoverySDK {

// The SNMPv3 user a network search works as.
class SSNMPv3Credentials {
public:
    enum SecurityLevel : uint32_t { NO_AUTH_NO_PRIV = 0, AUTH_NO_PRIV = 1, AUTH_PRIV = 2 };
    enum AuthProtocol : uint32_t { MD5 = 0, SHA = 1 };
    enum PrivProtocol : uint32_t { DES = 0, AES = 1 };

    SSNMPv3Credentials() : securityLevel(NO_AUTH_NO_PRIV), authProtocol(MD5), privProtocol(DES) {}
    // Always authPriv.
    SSNMPv3Credentials(const HFString& userName, uint32_t authProtocol, uint32_t privProtocol,
                       const HFString& authPassword, const HFString& privPassword)
        : securityLevel(AUTH_PRIV), authProtocol(authProtocol), privProtocol(privProtocol), userName(userName),
          privPassword(privPassword), authPassword(authPassword)
    {
    }

    // A SecurityLevel value, stored as a plain uint32_t.
    uint32_t securityLevel;
    uint32_t authProtocol;
    uint32_t privProtocol;
    HFString userName;
    // The constructor takes the auth password before the priv one, though the fields hold priv
    // first.
    HFString privPassword;
    HFString authPassword;
};

}  // namespace HalvernFramework::DiscoverySDK
