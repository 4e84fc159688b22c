#pragma once

#include <cstdint>
#include <vector>

#include "scout/framework/Cmn/Common/SCryptoProvider.h"
#include "scout/framework/Cmn/Common/SNoncopyable.h"
#include "scout/framework/Cmn/Common/SSharedPtr.h"
#include "scout/framework/Cmn/Common/THFString.h"

namespace HalvernFramework {

struct SConfigStorageRes {
    enum E { SUCCESS = 0, UNKNOWN = 1, MISUSE = 2, NOT_SUPPORTED = 3, INVALID_PARAMETER = 4 };
    // "UNDEFINED" for any other value.
    static const wchar_t* ToString(int value);
};

// A typed key-value store over one configuration location, with read and
// write permissions and single values optionally encrypted by a crypto
// provider. The base class is a store in which everything fails.
//
// Stored forms: a text as itself (with its terminator), a number as a 32-bit
// value; encrypted, the provider's encoding of the text's UTF-8 bytes and one
// 0 byte, or of the number's 4 bytes, most significant first.
class SConfigurationStorage : private SNoncopyable {
public:
    enum Mode { MODE_READ = 1, MODE_WRITE = 2 };

    // The provider may be empty: nothing can then be encrypted.
    explicit SConfigurationStorage(const SSharedPtr<SCryptoProvider>& crypto);
    virtual ~SConfigurationStorage();

    // Sets the mode, then opens the location.
    bool open(const HFString& path, unsigned mode);
    bool getString(const HFString& name, HFString& out, bool decrypt);
    bool getUInt32(const HFString& name, uint32_t& out, bool decrypt);
    bool setString(const HFString& name, const HFString& value, bool encrypt);
    bool setUInt32(const HFString& name, uint32_t value, bool encrypt);
    bool doReadAndDecodeData(const HFString& name, std::vector<unsigned char>& out);
    bool doEncodeAndSetData(const HFString& name, const std::vector<unsigned char>& in);

    virtual bool doOpen(const HFString& path, unsigned mode);
    virtual bool doGetString(const HFString& name, HFString& out);
    virtual bool doSetString(const HFString& name, const HFString& value);
    virtual bool doGetUInt32(const HFString& name, uint32_t& out);
    virtual bool doSetUInt32(const HFString& name, uint32_t value);
    virtual bool doGetDword(const HFString& name, uint32_t& out);
    virtual bool doSetDword(const HFString& name, uint32_t value);
    virtual bool doGetBinary(const HFString& name, std::vector<unsigned char>& out);
    virtual bool doSetBinary(const HFString& name, const std::vector<unsigned char>& value);
    virtual bool close();
    virtual bool isOpened();

protected:
    // The first checks of every typed operation.
    bool mayAccess(const HFString& name, unsigned modeBit);

    SSharedPtr<SCryptoProvider> m_crypto;
    unsigned m_mode;
};

class SConfigStorageFactory {
public:
    enum Kind { REGISTRY = 0, NONE = 1 };
    // A new storage of the kind, not yet opened; empty for an unknown kind.
    static void Create(SSharedPtr<SConfigurationStorage>& out, int kind, const SSharedPtr<SCryptoProvider>& crypto);
};

}  // namespace HalvernFramework
