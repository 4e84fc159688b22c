/*
 * Gives the crypto provider's base behaviour: every encode and decode overload ignores its input
 * and returns false without writing out, so a configuration store given a bare provider fails all
 * its encrypted reads and writes.
 */
#include "scout/framework/Cmn/Common/SCryptoProvider.h"

namespace HalvernFramework {

SCryptoProvider::~SCryptoProvider() = default;

bool SCryptoProvider::encodeData(const unsigned char*, unsigned, std::vector<unsigned char>&)
{
    return false;
}

bool SCryptoProvider::encodeData(const std::vector<unsigned char>&, std::vector<unsigned char>&)
{
    return false;
}

bool SCryptoProvider::decodeData(const unsigned char*, unsigned, std::vector<unsigned char>&)
{
    return false;
}

bool SCryptoProvider::decodeData(const std::vector<unsigned char>&, std::vector<unsigned char>&)
{
    return false;
}

}  // namespace HalvernFramework
