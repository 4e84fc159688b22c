#pragma once

#include <openssl/evp.h>

#include "support/Hex.h"

// Single DES and RC4 live in OpenSSL's legacy provider; loads it (and the
// default one) once.
void LoadLegacyProvider();

// One pass of an EVP cipher, without padding unless asked for; the IV may be
// empty. Loads the legacy provider first.
Bytes EvpCrypt(const EVP_CIPHER* cipher, bool encrypt, const Bytes& key, const Bytes& iv, const Bytes& in,
               bool padding = false);

// The stored-settings cipher by OpenSSL: AES-128-CBC with the settings key
// and the crypto layer's fixed IV, PKCS#7 padding.
Bytes SettingsCipher(bool encrypt, const Bytes& in);
