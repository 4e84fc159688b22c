/*
 * Runs EVP ciphers through OpenSSL as a reference for the tests, loading the legacy provider
 * first. Also pins down the stored-settings cipher, AES-128-CBC with its own key and IV.
 */
#include "support/OpenSsl.h"

#include <openssl/provider.h>

#include <stdexcept>

void LoadLegacyProvider()
{
    // Kept in statics so that they stay reachable until the process ends.
    static OSSL_PROVIDER* legacy = OSSL_PROVIDER_load(nullptr, "legacy");
    // The default provider is loaded as well, because once a provider is loaded explicitly OpenSSL
    // no longer loads the default one by itself. The statics initialise once, so a failed load
    // stays recorded and every later call throws again.
    static OSSL_PROVIDER* standard = OSSL_PROVIDER_load(nullptr, "default");
    if (legacy == nullptr || standard == nullptr)
        throw std::runtime_error("OpenSSL legacy provider");
}

Bytes EvpCrypt(const EVP_CIPHER* cipher, bool encrypt, const Bytes& key, const Bytes& iv, const Bytes& in, bool padding)
{
    LoadLegacyProvider();
    if (cipher == nullptr)
        throw std::runtime_error("cipher not available");
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    // The cipher is set before the key so the key length can be changed for ciphers whose key size
    // varies. The second init then supplies the key and IV.
    if (EVP_CipherInit_ex(ctx, cipher, nullptr, nullptr, nullptr, encrypt ? 1 : 0) != 1) {
        EVP_CIPHER_CTX_free(ctx);
        throw std::runtime_error("cipher not available");
    }
    EVP_CIPHER_CTX_set_key_length(ctx, static_cast<int>(key.size()));
    EVP_CipherInit_ex(ctx, nullptr, nullptr, key.data(), iv.empty() ? nullptr : iv.data(), encrypt ? 1 : 0);
    EVP_CIPHER_CTX_set_padding(ctx, padding ? 1 : 0);
    // The 32 spare bytes cover the block that padding can add.
    Bytes out(in.size() + 32);
    int n = 0, m = 0;
    EVP_CipherUpdate(ctx, out.data(), &n, in.data(), static_cast<int>(in.size()));
    EVP_CipherFinal_ex(ctx, out.data() + n, &m);
    EVP_CIPHER_CTX_free(ctx);
    // n from the update plus m from the final give the real output length.
    out.resize(n + m);
    return out;
}

Bytes SettingsCipher(bool encrypt, const Bytes& in)
{
    static const Bytes key = FromHex("3a91c05be7d26f4813ca59e07b2d64f1");
    // The same bytes as the layer's FixedIv.
    static const Bytes iv = FromHex("5d1e08c2a7f3946b0e2c71d85fa4b396");
    return EvpCrypt(EVP_aes_128_cbc(), encrypt, key, iv, in, true);
}
