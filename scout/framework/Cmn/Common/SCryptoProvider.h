#pragma once

#include <vector>

#include "scout/framework/Cmn/Common/SNoncopyable.h"

namespace HalvernFramework {

// Encrypts and decrypts single stored values. The base answers false to
// everything; a real provider sets initialised once it is ready.
class SCryptoProvider : private SNoncopyable {
public:
    SCryptoProvider() : initialised(false) {}
    virtual ~SCryptoProvider();

    virtual bool encodeData(const unsigned char* data, unsigned length, std::vector<unsigned char>& out);
    virtual bool encodeData(const std::vector<unsigned char>& in, std::vector<unsigned char>& out);
    virtual bool decodeData(const unsigned char* data, unsigned length, std::vector<unsigned char>& out);
    virtual bool decodeData(const std::vector<unsigned char>& in, std::vector<unsigned char>& out);

protected:
    bool initialised;
};

}  // namespace HalvernFramework
