/*
 * Reads and writes the SNMP settings record through an SConfigurationStorage under fixed value
 * names. The factory builds a crypto provider from an in-program key, creates a registry storage
 * with it, opens the vendor's key and wraps the result. Getters read the version, log a mismatch
 * but go on anyway, and fall back to defaults for missing values. Setters write values in a fixed
 * order and stop at the first one that fails. The user name and passphrases pass true as the last
 * storage argument; the other values pass false.
 */
#include "scout/framework/Cmn/SNMPSDK2/SSNMPConfigStorage.h"

#include "scout/framework/Cmn/Common/HFStringRoutines.h"
#include "scout/framework/Cmn/Common/SLogger.h"
#include "scout/framework/Cmn/CrALSDK/SCrALCryptoProvider.h"

namespace HalvernFramework::SNMPSDK2 {

// Sends every record log line to the HF_SNMPSDK2 channel.
#define RECORD_LOG(level, ...) HF_LOG(L"HF_SNMPSDK2", level, __VA_ARGS__)

namespace {

// The settings key, held in the program: the record is obfuscated rather
// than protected, and the settings dialog writes it with the same key.
const unsigned char kSettingsKey[16] = {0x3a, 0x91, 0xc0, 0x5b, 0xe7, 0xd2, 0x6f, 0x48,
                                        0x13, 0xca, 0x59, 0xe0, 0x7b, 0x2d, 0x64, 0xf1};

}  // namespace

// The value names inside the record. Readers and writers share these constants, so both sides
// address the same values.
const HFString SHalvernSNMPConfigStorage::s_version(L"SNMP");
const HFString SHalvernSNMPConfigStorage::s_community(L"CommunityName");
const HFString SHalvernSNMPConfigStorage::s_userName(L"Auth_Username");
const HFString SHalvernSNMPConfigStorage::s_authPassword(L"Auth_PW");
const HFString SHalvernSNMPConfigStorage::s_authAlgorithm(L"Auth_Algorithm");
const HFString SHalvernSNMPConfigStorage::s_privacyPassword(L"Privacy_PW");
const HFString SHalvernSNMPConfigStorage::s_privacyAlgorithm(L"Privacy_Algorithm");

SSNMPConfigStorage::~SSNMPConfigStorage() = default;

// Returns ok unchanged so it can wrap a storage call inside a condition. It logs only on failure.
bool SHalvernSNMPConfigStorage::CheckGetOpAndLogWarning(bool ok, const HFString& name)
{
    if (!ok)
        RECORD_LOG(Logger::LEVEL_WARN, L"SNMPStorage: cannot find key '%ts'", name.c_str());
    return ok;
}

bool SHalvernSNMPConfigStorage::CheckSetOpAndLogWarning(bool ok, const HFString& name)
{
    if (!ok)
        RECORD_LOG(Logger::LEVEL_WARN, L"SNMPStorage: cannot save data for key '%ts'", name.c_str());
    return ok;
}

unsigned SHalvernSNMPConfigStorage::getVersion()
{
    uint32_t version = 0;
    if (!CheckGetOpAndLogWarning(m_storage->getUInt32(s_version, version, false), s_version))
        return 0;
    // Only 1 to 3 pass. A stored 4 returns 0, a stored 2 returns 2, and a missing value returns 0
    // because of the early return.
    return version >= 1 && version <= 3 ? version : 0;
}

// Used for v1 and v2c. A missing or different version is only logged. The community becomes empty
// when it cannot be read, and the result is SUCCESS in every case.
SSNMPRes::E SHalvernSNMPConfigStorage::getSNMPSettingv1v2(unsigned expectedVersion, HFString& community)
{
    uint32_t version = 0;
    if (!CheckGetOpAndLogWarning(m_storage->getUInt32(s_version, version, false), s_version) ||
        version != expectedVersion)
        RECORD_LOG(Logger::LEVEL_WARN, L"SNMPv3Storage: version is incorrect");
    HFString text;
    community =
        CheckGetOpAndLogWarning(m_storage->getString(s_community, text, false), s_community) ? text : HFString();
    return SSNMPRes::SUCCESS;
}

SSNMPRes::E SHalvernSNMPConfigStorage::getSNMPSettings(SSNMPv1SessionSettings& settings)
{
    return getSNMPSettingv1v2(1, settings.community);
}

SSNMPRes::E SHalvernSNMPConfigStorage::getSNMPSettings(SSNMPv2cSessionSettings& settings)
{
    return getSNMPSettingv1v2(2, settings.community);
}

// Reads with the same last argument (true) that setSNMPSettings uses to write these values. A
// missing value comes back empty.
HFString SHalvernSNMPConfigStorage::readSecret(const HFString& name)
{
    HFString text;
    return CheckGetOpAndLogWarning(m_storage->getString(name, text, true), name) ? text : HFString();
}

SSNMPRes::E SHalvernSNMPConfigStorage::getSNMPSettings(SSNMPv3USMSessionSettings& settings)
{
    uint32_t version = 0;
    if (!CheckGetOpAndLogWarning(m_storage->getUInt32(s_version, version, false), s_version) || version != 3)
        RECORD_LOG(Logger::LEVEL_WARN, L"SNMPv3Storage: version is incorrect");
    const HFString user = readSecret(s_userName);
    const HFString authPassword = readSecret(s_authPassword);
    const HFString privacyPassword = readSecret(s_privacyPassword);

    // When the value is missing the default stays MD5. A stored 0 gives MD5, 1 gives SHA, and any
    // other value is logged and also read as SHA.
    int32_t auth = SUSMSecurityParams::HMAC_MD5_96;
    uint32_t stored = 0;
    if (CheckGetOpAndLogWarning(m_storage->getUInt32(s_authAlgorithm, stored, false), s_authAlgorithm)) {
        if (stored == 1) {
            auth = SUSMSecurityParams::HMAC_SHA_96;
        } else if (stored != 0) {
            RECORD_LOG(Logger::LEVEL_WARN, L"SNMPv3Storage: Unsupported AuthProtocol: %d", static_cast<int>(stored));
            auth = SUSMSecurityParams::HMAC_SHA_96;
        }
    }
    // Missing or 0 gives DES and 1 gives AES-128. Any other value is logged and leaves DES.
    int32_t privacy = SUSMSecurityParams::CBC_DES;
    stored = 0;
    if (CheckGetOpAndLogWarning(m_storage->getUInt32(s_privacyAlgorithm, stored, false), s_privacyAlgorithm)) {
        if (stored == 1)
            privacy = SUSMSecurityParams::CFB128_AES_128;
        else if (stored != 0)
            RECORD_LOG(Logger::LEVEL_WARN, L"SNMPv3Storage: Unsupported PrivProtocol: %d", static_cast<int>(stored));
    }
    // The result is always SUCCESS. Missing user or passphrases arrive here as empty strings.
    settings.usm = SUSMSecurityParams(user, auth, privacy, authPassword, privacyPassword);
    return SSNMPRes::SUCCESS;
}

SSNMPRes::E SHalvernSNMPConfigStorage::setSNMPSettingv1v2(unsigned version, const HFString& community)
{
    // The condition short-circuits: if writing the version fails, the community is not attempted.
    if (!CheckSetOpAndLogWarning(m_storage->setUInt32(s_version, version, false), s_version) ||
        !CheckSetOpAndLogWarning(m_storage->setString(s_community, community, false), s_community))
        return SSNMPRes::IO_ERROR;
    return SSNMPRes::SUCCESS;
}

SSNMPRes::E SHalvernSNMPConfigStorage::setSNMPSettings(const SSNMPv1SessionSettings& settings)
{
    return setSNMPSettingv1v2(1, settings.community);
}

SSNMPRes::E SHalvernSNMPConfigStorage::setSNMPSettings(const SSNMPv2cSessionSettings& settings)
{
    return setSNMPSettingv1v2(2, settings.community);
}

SSNMPRes::E SHalvernSNMPConfigStorage::setSNMPSettings(const SSNMPv3USMSessionSettings& settings)
{
    const SUSMSecurityParams& usm = settings.usm;
    // Mirrors the reader's encoding: SHA is stored as 1 and every other protocol as 0. An auth
    // protocol other than MD5 or SHA therefore reads back as MD5.
    const uint32_t auth = usm.authProtocol == SUSMSecurityParams::HMAC_SHA_96 ? 1 : 0;
    const uint32_t privacy = usm.privProtocol == SUSMSecurityParams::CFB128_AES_128 ? 1 : 0;
    // Written in this order. A failure stops the chain, and values already written stay in the
    // record.
    if (!CheckSetOpAndLogWarning(m_storage->setUInt32(s_version, 3, false), s_version) ||
        !CheckSetOpAndLogWarning(m_storage->setString(s_userName, usm.userName, true), s_userName) ||
        !CheckSetOpAndLogWarning(m_storage->setString(s_authPassword, usm.authPassphrase, true), s_authPassword) ||
        !CheckSetOpAndLogWarning(m_storage->setUInt32(s_authAlgorithm, auth, false), s_authAlgorithm) ||
        !CheckSetOpAndLogWarning(m_storage->setString(s_privacyPassword, usm.privPassphrase, true),
                                 s_privacyPassword) ||
        !CheckSetOpAndLogWarning(m_storage->setUInt32(s_privacyAlgorithm, privacy, false), s_privacyAlgorithm))
        return SSNMPRes::IO_ERROR;
    return SSNMPRes::SUCCESS;
}

SSharedPtr<SSNMPConfigStorage> SSNMPConfigStorageFactory::CreateDefault(const HFString& vendor)
{
    RECORD_LOG(Logger::LEVEL_INFO, L"SNMP Storage for '%ts' vendor", vendor.c_str());
    auto* provider = new CrALSDK::SCrALCryptoProvider(kSettingsKey, sizeof(kSettingsKey), 0);
    // Read before ownership passes to the shared pointer, so an unusable provider is still
    // released when crypto goes out of scope.
    const bool usable = provider->isInitialised();
    SSharedPtr<SCryptoProvider> crypto(provider);
    if (!crypto || !usable) {
        RECORD_LOG(Logger::LEVEL_ERROR, L"One cannot create CriptoProvider");
        return SSharedPtr<SSNMPConfigStorage>();
    }
    SSharedPtr<SConfigurationStorage> storage;
    // The result of Create is not checked; an empty storage pointer is what signals failure.
    SConfigStorageFactory::Create(storage, SConfigStorageFactory::REGISTRY, crypto);
    if (!storage) {
        RECORD_LOG(Logger::LEVEL_ERROR, L"One cannot create storage");
        return SSharedPtr<SSNMPConfigStorage>();
    }
    // The buffer starts zeroed and Snprintf is given one less than its size, so the last element
    // stays zero.
    wchar_t path[512] = {};
    HFStringRoutines::Snprintf(path, 511, L"HKEY_CURRENT_USER\\Software\\%ts\\SNMP", vendor.c_str());
    // Opened for both reading and writing, because the same object serves the getters and the
    // setters.
    if (!storage->open(path, SConfigurationStorage::MODE_READ | SConfigurationStorage::MODE_WRITE)) {
        RECORD_LOG(Logger::LEVEL_ERROR, L"One cannot open '%ts'", path);
        return SSharedPtr<SSNMPConfigStorage>();
    }
    // The wrapper shares the opened storage through the shared pointer.
    return SSharedPtr<SSNMPConfigStorage>(new SHalvernSNMPConfigStorage(storage));
}

}  // namespace HalvernFramework::SNMPSDK2
