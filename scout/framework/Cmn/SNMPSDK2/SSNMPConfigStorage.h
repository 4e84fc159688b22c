#pragma once

#include "scout/framework/Cmn/Common/SConfigurationStorage.h"
#include "scout/framework/Cmn/Common/SNoncopyable.h"
#include "scout/framework/Cmn/Common/SSharedPtr.h"
#include "scout/framework/Cmn/SNMPSDK2/SSNMPRes.h"
#include "scout/framework/Cmn/SNMPSDK2/SSNMPSessionSettings.h"

namespace HalvernFramework::SNMPSDK2 {

// The SNMP settings record of a vendor and user: the version, the community,
// and the SNMPv3 user, algorithms and passphrases (user and passphrases
// encrypted). The settings dialog writes it and the device search reads it,
// possibly in another process.
class SSNMPConfigStorage : private SNoncopyable {
public:
    virtual ~SSNMPConfigStorage();
    // 1, 2 or 3; 0 for a missing or other value.
    virtual unsigned getVersion() = 0;
    // Missing values read as their defaults; a version that differs is only logged.
    virtual SSNMPRes::E getSNMPSettings(SSNMPv3USMSessionSettings& settings) = 0;
    virtual SSNMPRes::E getSNMPSettings(SSNMPv2cSessionSettings& settings) = 0;
    virtual SSNMPRes::E getSNMPSettings(SSNMPv1SessionSettings& settings) = 0;
    // IO_ERROR at the first value that cannot be written.
    virtual SSNMPRes::E setSNMPSettings(const SSNMPv3USMSessionSettings& settings) = 0;
    virtual SSNMPRes::E setSNMPSettings(const SSNMPv2cSessionSettings& settings) = 0;
    virtual SSNMPRes::E setSNMPSettings(const SSNMPv1SessionSettings& settings) = 0;
};

// The record under HKEY_CURRENT_USER\Software\<vendor>\SNMP.
class SHalvernSNMPConfigStorage : public SSNMPConfigStorage {
public:
    explicit SHalvernSNMPConfigStorage(const SSharedPtr<SConfigurationStorage>& storage) : m_storage(storage) {}

    unsigned getVersion() override;
    SSNMPRes::E getSNMPSettings(SSNMPv3USMSessionSettings& settings) override;
    SSNMPRes::E getSNMPSettings(SSNMPv2cSessionSettings& settings) override;
    SSNMPRes::E getSNMPSettings(SSNMPv1SessionSettings& settings) override;
    SSNMPRes::E setSNMPSettings(const SSNMPv3USMSessionSettings& settings) override;
    SSNMPRes::E setSNMPSettings(const SSNMPv2cSessionSettings& settings) override;
    SSNMPRes::E setSNMPSettings(const SSNMPv1SessionSettings& settings) override;

    static bool CheckGetOpAndLogWarning(bool ok, const HFString& name);
    static bool CheckSetOpAndLogWarning(bool ok, const HFString& name);

    static const HFString s_version, s_community, s_userName, s_authPassword, s_authAlgorithm, s_privacyPassword,
        s_privacyAlgorithm;

private:
    SSNMPRes::E getSNMPSettingv1v2(unsigned expectedVersion, HFString& community);
    SSNMPRes::E setSNMPSettingv1v2(unsigned version, const HFString& community);
    HFString readSecret(const HFString& name);

    SSharedPtr<SConfigurationStorage> m_storage;
};

class SSNMPConfigStorageFactory {
public:
    // The record of the vendor, opened for reading and writing (created
    // when missing); empty when it cannot be made.
    static SSharedPtr<SSNMPConfigStorage> CreateDefault(const HFString& vendor);
};

}  // namespace HalvernFramework::SNMPSDK2
