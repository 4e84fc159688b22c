#pragma once

#include "scout/framework/Cmn/Common/SConfigurationStorage.h"
#include "win/registry.h"

namespace HalvernFramework {

// A configuration storage over one registry key. Paths begin with
// "HKEY_CURRENT_USER" or "HKEY_LOCAL_MACHINE" (in any case); any other path is
// a key below HKEY_CURRENT_USER. Texts are read up to 1024 UTF-16 units with
// the terminator, binary values up to 2048 bytes.
class SRegConfigStorage : public SConfigurationStorage {
public:
    explicit SRegConfigStorage(const SSharedPtr<SCryptoProvider>& crypto);
    ~SRegConfigStorage() override;

    bool doOpen(const HFString& path, unsigned mode) override;
    bool doGetString(const HFString& name, HFString& out) override;
    bool doSetString(const HFString& name, const HFString& value) override;
    bool doGetUInt32(const HFString& name, uint32_t& out) override;
    bool doSetUInt32(const HFString& name, uint32_t value) override;
    bool doGetDword(const HFString& name, uint32_t& out) override;
    bool doSetDword(const HFString& name, uint32_t value) override;
    bool doGetBinary(const HFString& name, std::vector<unsigned char>& out) override;
    bool doSetBinary(const HFString& name, const std::vector<unsigned char>& value) override;
    bool close() override;
    bool isOpened() override;

private:
    HKEY m_key;
};

}  // namespace HalvernFramework
