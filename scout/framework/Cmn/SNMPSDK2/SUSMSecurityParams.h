#pragma once

#include <cstdint>
#include <vector>

#include "scout/framework/Cmn/Common/THFString.h"

namespace HalvernFramework::SNMPSDK2 {

// The user-based security parameters of an SNMPv3 session.
struct SUSMSecurityParams {
    enum SecurityLevel { NO_AUTH_NO_PRIV = 0, AUTH_NO_PRIV = 1, AUTH_PRIV = 2 };
    enum AuthProtocol { HMAC_MD5_96 = 0, HMAC_SHA_96 = 1 };
    enum PrivProtocol { CBC_DES = 0, CFB128_AES_128 = 1 };
    enum KeyKind { PASSPHRASE = 0, MASTER_KEY = 1, LOCALIZED_KEY = 2 };

    // Empty user name, every number 0, no passphrases and keys.
    SUSMSecurityParams();
    // noAuthNoPriv.
    explicit SUSMSecurityParams(const HFString& userName);
    // authNoPriv with a passphrase.
    SUSMSecurityParams(const HFString& userName, int32_t authProtocol, const HFString& authPassphrase);
    // authPriv with passphrases.
    SUSMSecurityParams(const HFString& userName, int32_t authProtocol, int32_t privProtocol,
                       const HFString& authPassphrase, const HFString& privPassphrase);

    HFString userName;
    int32_t securityLevel;
    int32_t authProtocol;
    int32_t privProtocol;
    int32_t authKeyKind;
    int32_t privKeyKind;
    HFString authPassphrase;
    HFString privPassphrase;
    std::vector<unsigned char> authKey;  // key kinds 1 and 2; at most 32 bytes
    std::vector<unsigned char> privKey;
};

}  // namespace HalvernFramework::SNMPSDK2
