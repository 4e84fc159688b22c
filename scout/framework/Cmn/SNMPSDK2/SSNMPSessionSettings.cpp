/*
 * Out-of-line destructors for the settings classes, and the SUSMSecurityParams constructors, which
 * delegate in a chain: each higher security level first runs the constructor of the level below,
 * then raises securityLevel and fills its own fields.
 */
#include "scout/framework/Cmn/SNMPSDK2/SSNMPSessionSettings.h"

namespace HalvernFramework::SNMPSDK2 {

SSNMPSessionSettings::~SSNMPSessionSettings() = default;
SSNMPv1SessionSettings::~SSNMPv1SessionSettings() = default;
SSNMPv2cSessionSettings::~SSNMPv2cSessionSettings() = default;
SSNMPv3USMSessionSettings::~SSNMPv3USMSessionSettings() = default;

// Both protocol fields start at 0 and both key kinds at PASSPHRASE. These defaults stay in place
// for any field a later constructor in the chain does not set.
SUSMSecurityParams::SUSMSecurityParams()
    : securityLevel(NO_AUTH_NO_PRIV), authProtocol(0), privProtocol(0), authKeyKind(PASSPHRASE), privKeyKind(PASSPHRASE)
{
}

SUSMSecurityParams::SUSMSecurityParams(const HFString& userName) : SUSMSecurityParams()
{
    this->userName = userName;
}

SUSMSecurityParams::SUSMSecurityParams(const HFString& userName, int32_t authProtocol, const HFString& authPassphrase)
    : SUSMSecurityParams(userName)
{
    securityLevel = AUTH_NO_PRIV;
    this->authProtocol = authProtocol;
    this->authPassphrase = authPassphrase;
}

SUSMSecurityParams::SUSMSecurityParams(const HFString& userName, int32_t authProtocol, int32_t privProtocol,
                                       const HFString& authPassphrase, const HFString& privPassphrase)
    : SUSMSecurityParams(userName, authProtocol, authPassphrase)
{
    // This overwrites the AUTH_NO_PRIV that the delegated constructor set. The auth fields stay as
    // that constructor left them.
    securityLevel = AUTH_PRIV;
    this->privProtocol = privProtocol;
    this->privPassphrase = privPassphrase;
}

}  // namespace HalvernFramework::SNMPSDK2
