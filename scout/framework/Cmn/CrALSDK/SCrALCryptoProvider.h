#pragma once

#include <cstdint>
#include <vector>

#include "scout/framework/Cmn/Common/SCryptoProvider.h"
#include "scout/framework/Cmn/CrALSDK/SCrALSessionInstance.h"

namespace HalvernFramework::CrALSDK {

// The crypto layer's provider: AES in CBC mode with the layer's fixed IV and
// block padding, the ciphertext alone. Usable once a session is open and the
// key imported; the crypto layer must be started first.
class SCrALCryptoProvider : public SCryptoProvider {
public:
    // keySizeFlag: 0 for 128 bits, 1 for 256 bits.
    SCrALCryptoProvider(const unsigned char* key, unsigned length, int keySizeFlag);
    ~SCrALCryptoProvider() override;

    bool encodeData(const unsigned char* data, unsigned length, std::vector<unsigned char>& out) override;
    bool encodeData(const std::vector<unsigned char>& in, std::vector<unsigned char>& out) override;
    bool decodeData(const unsigned char* data, unsigned length, std::vector<unsigned char>& out) override;
    bool decodeData(const std::vector<unsigned char>& in, std::vector<unsigned char>& out) override;

    bool isInitialised() const { return initialised; }

private:
    SConfigStorageRes::E importKey(const unsigned char* bytes, unsigned length, int keySizeFlag);
    SConfigStorageRes::E run(bool encrypt, const std::vector<unsigned char>& in, std::vector<unsigned char>& out);

    SSharedPtr<Inner::SCrALSessionInstance> session;
    Inner::SCrALKeyHandle key;
    std::vector<unsigned char> keyBytes;
};

}  // namespace HalvernFramework::CrALSDK
