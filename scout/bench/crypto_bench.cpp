// Throughput of the engine's AES beside OpenSSL's EVP ciphers run on their
// portable code (OPENSSL_ia32cap=0: no AES instructions). Built, not run by
// ctest. Usage: scout_crypto_bench [seconds per measurement, default 0.5]
// [RSA keys per side, default 10]

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "scout/crypto/engine/CipherMillContainer.h"

// Digests, modular exponentiation, RSA key generation and ECDSA (PublicKeyBench.cpp).
void RunPublicKeyBench(double seconds, int keys);

namespace {

using Clock = std::chrono::steady_clock;

// Bytes per second of `run` over a buffer of `size` bytes, repeated for at
// least `seconds`; the best of three rounds.
double Throughput(size_t size, double seconds, const std::function<void()>& run)
{
    double best = 0;
    for (int round = 0; round < 3; ++round) {
        size_t passes = 0;
        auto start = Clock::now();
        double elapsed = 0;
        do {
            run();
            ++passes;
            elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        } while (elapsed < seconds / 3);
        double rate = double(size) * double(passes) / elapsed;
        if (rate > best)
            best = rate;
    }
    return best;
}

struct Case {
    const char* name;
    uint32_t id;
    uint32_t mode;
    const EVP_CIPHER* (*evp)();
    bool encrypt;
};

void Engine(const Case& c, const uint8_t* key, const uint8_t* iv, const uint8_t* in, uint8_t* out, size_t size)
{
    CipherMillContainer* ctr = create_CipherMillContainer(c.id);
    ctr->cipherInit(ctr, c.mode, PLUM_PAD_NONE, key, c.id == PLUM_ID_AES256 ? 32 : 16, iv);
    uint32_t produced = 0;
    ctr->cipherUpdate(ctr, in, uint32_t(size), out, &produced);
    release_CipherMillContainer(ctr);
}

void OpenSsl(const Case& c, const uint8_t* key, const uint8_t* iv, const uint8_t* in, uint8_t* out, size_t size)
{
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    EVP_CipherInit_ex(ctx, c.evp(), nullptr, key, iv, c.encrypt ? 1 : 0);
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    int n = 0;
    EVP_CipherUpdate(ctx, out, &n, in, int(size));
    EVP_CIPHER_CTX_free(ctx);
}

}  // namespace

int main(int argc, char** argv)
{
    // OpenSSL reads its capability mask when it loads: set it, then run again.
    const char* cap = std::getenv("OPENSSL_ia32cap");
    if (cap == nullptr || std::string(cap) != "0") {
        std::string command = "OPENSSL_ia32cap=0 '" + std::string(argv[0]) + "'";
        for (int i = 1; i < argc; ++i)
            command += " '" + std::string(argv[i]) + "'";
        int status = std::system(command.c_str());
        return status == 0 ? 0 : 1;
    }
    double seconds = argc > 1 ? std::atof(argv[1]) : 0.5;
    if (seconds <= 0)
        seconds = 0.5;
    int keys = argc > 2 ? std::atoi(argv[2]) : 10;
    if (keys <= 0)
        keys = 10;

    const Case cases[] = {
        {"AES-128-CBC encrypt", PLUM_ID_AES128, PLUM_MODE_CBC_ENCRYPT, EVP_aes_128_cbc, true},
        {"AES-128-CBC decrypt", PLUM_ID_AES128, PLUM_MODE_CBC_DECRYPT, EVP_aes_128_cbc, false},
        {"AES-256-ECB encrypt", PLUM_ID_AES256, PLUM_MODE_ECB_ENCRYPT, EVP_aes_256_ecb, true},
    };
    const size_t sizes[] = {64 * 1024, 16 * 1024 * 1024};
    uint8_t key[32], iv[16];
    RAND_bytes(key, sizeof key);
    RAND_bytes(iv, sizeof iv);
    std::vector<uint8_t> in(sizes[1]), out(sizes[1]), check(sizes[1]);
    RAND_bytes(in.data(), int(in.size()));

    std::printf("OPENSSL_ia32cap=%s (OpenSSL's portable code)\n", cap);
    std::printf("%-22s %10s %14s %14s %8s\n", "cipher", "buffer", "engine MB/s", "OpenSSL MB/s", "ratio");
    for (const Case& c : cases)
        for (size_t size : sizes) {
            // Both must give the same bytes before their speed means anything.
            Engine(c, key, iv, in.data(), out.data(), size);
            OpenSsl(c, key, iv, in.data(), check.data(), size);
            if (std::memcmp(out.data(), check.data(), size) != 0) {
                std::printf("%s: output differs from OpenSSL\n", c.name);
                return 1;
            }
            double engine = Throughput(size, seconds, [&] { Engine(c, key, iv, in.data(), out.data(), size); });
            double openssl = Throughput(size, seconds, [&] { OpenSsl(c, key, iv, in.data(), out.data(), size); });
            std::printf("%-22s %7zu KiB %14.1f %14.1f %8.2f\n", c.name, size / 1024, engine / 1e6, openssl / 1e6,
                        engine / openssl);
        }
    std::printf("ratio = engine throughput / OpenSSL throughput\n");
    RunPublicKeyBench(seconds, keys);
    return 0;
}
