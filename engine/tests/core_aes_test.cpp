// The engine's AES against the standard's vectors and OpenSSL, and the
// "$PIC" frame the USB handshake builds from a printer's answer.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <random>
#include <vector>

#include "engine/core/AesCipher.h"
#include "engine/core/UsbHandshake.h"

namespace {

std::vector<BYTE> Hex(const char* text)
{
    // Reads two hex digits per byte and ignores a lone trailing digit: "abc" gives the single byte
    // 0xab.
    std::vector<BYTE> bytes;
    for (const char* p = text; p[0] && p[1]; p += 2)
        bytes.push_back(static_cast<BYTE>(std::stoi(std::string(p, 2), nullptr, 16)));
    return bytes;
}

std::vector<BYTE> OpenSslCbc(const std::vector<BYTE>& key, const std::vector<BYTE>& iv, const std::vector<BYTE>& in,
                             bool encrypt)
{
    // The variant follows the key size, 16 or 24 bytes; any other size falls through to AES-256.
    const EVP_CIPHER* cipher = key.size() == 16   ? EVP_aes_128_cbc()
                               : key.size() == 24 ? EVP_aes_192_cbc()
                                                  : EVP_aes_256_cbc();
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    // With padding off, whole-block input gives output of the same size; the 16 spare bytes give
    // the final call room before the resize trims them.
    std::vector<BYTE> out(in.size() + 16);
    int n = 0, last = 0;
    EVP_CipherInit_ex(ctx, cipher, nullptr, key.data(), iv.data(), encrypt ? 1 : 0);
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    EVP_CipherUpdate(ctx, out.data(), &n, in.data(), static_cast<int>(in.size()));
    EVP_CipherFinal_ex(ctx, out.data() + n, &last);
    EVP_CIPHER_CTX_free(ctx);
    out.resize(static_cast<size_t>(n + last));
    return out;
}

TEST(Aes, StandardVectorsOfTheThreeKeyLengths)
{
    const std::vector<BYTE> plain = Hex("00112233445566778899aabbccddeeff");
    const struct {
        const char* key;
        const char* cipher;
    } cases[] = {
        {"000102030405060708090a0b0c0d0e0f", "69c4e0d86a7b0430d8cdb78070b4c55a"},
        {"000102030405060708090a0b0c0d0e0f1011121314151617", "dda97ca4864cdfe06eaf70a0ec0d7191"},
        {"000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f", "8ea2b7ca516745bfeafc49904b496089"},
    };
    // One plaintext under keys of 16, 24 and 32 bytes, that is 128, 192 and 256 bits; each
    // ciphertext must also decrypt back to the plaintext.
    for (const auto& c : cases) {
        const std::vector<BYTE> key = Hex(c.key);
        const int bits = static_cast<int>(key.size() * 8);
        std::vector<BYTE> out(16), back(16);
        ASSERT_EQ(AesEncrypt(key.data(), bits, plain.data(), out.data(), 16, 0), 0);
        EXPECT_EQ(out, Hex(c.cipher)) << bits;
        ASSERT_EQ(AesDecrypt(key.data(), bits, out.data(), back.data(), 16, 0), 0);
        EXPECT_EQ(back, plain) << bits;
    }
}

TEST(Aes, CbcMatchesOpenSslBothWaysAndInPlace)
{
    // A fixed seed makes the keys, IVs and data the same on every run.
    std::mt19937 random(7);
    for (int keyBytes : {16, 24, 32}) {
        // Lengths of 16, 32 and 4096 bytes are 1, 2 and 256 blocks, so chaining across blocks is
        // covered.
        for (uint32_t length : {16u, 32u, 4096u}) {
            std::vector<BYTE> key(static_cast<size_t>(keyBytes)), iv(16), plain(length);
            for (auto* v : {&key, &iv, &plain})
                for (BYTE& b : *v)
                    b = static_cast<BYTE>(random());
            const int bits = keyBytes * 8;
            std::vector<BYTE> cipher(length);
            ASSERT_EQ(AesEncryptWithIv(key.data(), bits, plain.data(), cipher.data(), length, kAesModeCbc, iv.data()),
                      0);
            EXPECT_EQ(cipher, OpenSslCbc(key, iv, plain, true)) << bits << " " << length;
            std::vector<BYTE> inPlace = cipher;
            // The same pointer is passed as input and output, so decryption must work in place.
            ASSERT_EQ(
                AesDecryptWithIv(key.data(), bits, inPlace.data(), inPlace.data(), length, kAesModeCbc, iv.data()), 0);
            EXPECT_EQ(inPlace, plain);
        }
    }
    // The handshake's shortcut: AES-128-CBC with a zero IV.
    const std::vector<BYTE> key = Hex("2b7e151628aed2a6abf7158809cf4f3c"), zero(16, 0);
    const std::vector<BYTE> plain(48, 0xA5);
    std::vector<BYTE> out(48);
    ASSERT_EQ(AesEncrypt128Cbc(key.data(), plain.data(), out.data(), 48), 0);
    EXPECT_EQ(out, OpenSslCbc(key, zero, plain, true));
    // All 48 plaintext bytes are equal, so equal cipher blocks would show that no chaining took
    // place.
    EXPECT_NE(std::vector<BYTE>(out.begin(), out.begin() + 16), std::vector<BYTE>(out.begin() + 16, out.begin() + 32))
        << "the second block depends on the first";
}

TEST(Aes, BadArgumentsWriteNothing)
{
    const BYTE key[32] = {};
    BYTE in[32] = {}, out[32];
    const struct {
        int bits;
        uint32_t length;
        BYTE mode;
        int direction;
    } cases[] = {{128, 15, 0, 0}, {128, 17, 1, 0}, {160, 16, 0, 0}, {128, 16, 5, 0}, {128, 16, 1, 2}};
    for (const auto& c : cases) {
        // Filling out with 0xEE first means an unchanged first byte shows that nothing was
        // written.
        std::fill(std::begin(out), std::end(out), 0xEE);
        EXPECT_EQ(AesCrypt(c.direction, key, c.bits, in, out, c.length, c.mode, nullptr), -1) << c.bits << c.length;
        EXPECT_EQ(out[0], 0xEE);
    }
    EXPECT_EQ(AesEncrypt(nullptr, 128, in, out, 16, 0), -1);
    // An empty input is accepted and returns 0.
    EXPECT_EQ(AesEncrypt(key, 128, in, out, 0, 0), 0);
    AesContext context;
    EXPECT_EQ(AesInitEncrypt(&context, key, 100), -1);
    EXPECT_EQ(AesInitEncrypt(&context, key, 256), 0);
    // A 256-bit key gives 14 rounds.
    EXPECT_EQ(context.rounds, 14);
}

// A printer's answer to the status request: status, data length in bits, data.
std::vector<BYTE> Answer(WORD status, WORD bits, size_t data)
{
    // An 8-byte head of two zero bytes, a big-endian status, two zero bytes and a big-endian bit
    // count; Answer(6, 128, 16) starts 00 00 00 06 00 00 00 80 and is followed by the data bytes
    // 1, 4, 7 and so on.
    std::vector<BYTE> answer = {0, 0, static_cast<BYTE>(status >> 8), static_cast<BYTE>(status),
                                0, 0, static_cast<BYTE>(bits >> 8),   static_cast<BYTE>(bits)};
    for (size_t i = 0; i < data; ++i)
        answer.push_back(static_cast<BYTE>(i * 3 + 1));
    return answer;
}

TEST(UsbHandshake, FrameCarriesTheChallengeUnderTheUpdateKey)
{
    std::vector<BYTE> frame;
    const std::vector<BYTE> answer = Answer(6, 128, 16);
    ASSERT_TRUE(MakeAuthenticationFrame(answer.data(), answer.size(), &frame));
    // 28 bytes are a 12-byte head plus the 16 encrypted data bytes, and the last head byte 0x10 is
    // that count of 16.
    ASSERT_EQ(frame.size(), 28u);
    EXPECT_EQ(std::vector<BYTE>(frame.begin(), frame.begin() + 12),
              (std::vector<BYTE>{'$', 'P', 'I', 'C', 0, 0, 0, 1, 0, 0, 0, 0x10}));
    std::vector<BYTE> key(16);
    AssembleHandshakeKey(key.data());
    // The encrypted part must equal OpenSSL's CBC with a zero IV over the answer's data after its
    // 8-byte head, under the key AssembleHandshakeKey writes.
    EXPECT_EQ(std::vector<BYTE>(frame.begin() + 12, frame.end()),
              OpenSslCbc(key, std::vector<BYTE>(16, 0), std::vector<BYTE>(answer.begin() + 8, answer.end()), true));

    const std::vector<BYTE> empty = Answer(6, 0, 0);
    ASSERT_TRUE(MakeAuthenticationFrame(empty.data(), empty.size(), &frame));
    // An answer that announces 0 bits still yields a frame, made of the 12-byte head alone.
    EXPECT_EQ(frame.size(), 12u);
}

TEST(UsbHandshake, NoFrameWithoutAnAnswerThatHoldsWholeBlocks)
{
    const struct {
        std::vector<BYTE> answer;
        const char* why;
    } cases[] = {
        {Answer(5, 128, 16), "another status"},
        {Answer(6, 256, 16), "announces more than it holds"},
        {Answer(6, 96, 12), "not whole blocks"},
        {Answer(6, 0xFFFF, 248), "longer than any answer"},
        {std::vector<BYTE>{0, 0, 0, 6}, "too short for its head"},
    };
    for (const auto& c : cases) {
        // The frame starts non-empty; only the false result is checked, not its contents.
        std::vector<BYTE> frame = {1};
        EXPECT_FALSE(MakeAuthenticationFrame(c.answer.data(), c.answer.size(), &frame)) << c.why;
    }
}

}  // namespace
