// C_SaveKeyStore and C_LoadKeyStore: the layer's key store to and from a file.

#include <cstdio>
#include <memory>
#include <string>

#include "scout/crypto/engine/KeyStoreFile.h"
#include "scout/crypto/layer/Session.h"

namespace {

struct FileClose {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

uint32_t C_SaveKeyStore(const char* path)
{
    if (!CrAL_Started())
        return CRAL_NOT_INITIALIZED;
    if (path == nullptr || *path == '\0')
        return CRAL_INVALID_PARAMETER;
    // Written beside the target and moved over it only when complete: a
    // failed save leaves the file that was there.
    const std::string temporary = std::string(path) + ".tmp";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (file == nullptr)
        return CRAL_FUNCTION_FAILED;
    int r;
    {
        CrAL_StoreAccess access;
        r = PLUM_kmmSave(access.store(), file);
    }
    if (std::fclose(file) != 0 && r == PLUM_KMM_OK)
        r = PLUM_KMM_IO_ERROR;
    if (r == PLUM_KMM_OK && std::rename(temporary.c_str(), path) == 0)
        return CRAL_OK;
    std::remove(temporary.c_str());
    return CRAL_FUNCTION_FAILED;
}

uint32_t C_LoadKeyStore(const char* path)
{
    if (!CrAL_Started())
        return CRAL_NOT_INITIALIZED;
    if (path == nullptr)
        return CRAL_INVALID_PARAMETER;
    std::unique_ptr<std::FILE, FileClose> file(std::fopen(path, "rb"));
    if (!file)
        return CRAL_FUNCTION_FAILED;
    CrAL_StoreAccess access;
    return PLUM_kmmLoad(access.store(), file.get()) == PLUM_KMM_OK ? CRAL_OK : CRAL_FUNCTION_FAILED;
}
