/*
 * Checks the engine's MD5, SHA-1, SHA-256, SHA-384 and SHA-512 against fixed hex digests and
 * against OpenSSL's EVP digests. Each algorithm is one row of kAlgorithms: a name, the matching
 * OpenSSL digest, and a Run instantiation that calls the engine's Init, Update and Final in that
 * order, so every test can loop over the same table. Run can split the input into pieces, which
 * exercises the engine's buffering across block boundaries. A separate test streams more than 512
 * MiB through the SHA-2 functions, and a last one captures stdout to check the hex printing
 * helpers.
 */
#include <gtest/gtest.h>

#include <openssl/evp.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "scout/crypto/engine/Md5.h"
#include "scout/crypto/engine/PrintHex.h"
#include "scout/crypto/engine/Sha1.h"
#include "scout/crypto/engine/Sha256.h"
#include "scout/crypto/engine/Sha512.h"
#include "support/Hex.h"
#include "support/OpenSslBridge.h"

namespace {

// One digest of the engine, fed in pieces of the given size (0: all at once).
template <class Ctx, void (*Init)(Ctx*), void (*Update)(Ctx*, const uint8_t*, size_t), void (*Final)(Ctx*, uint8_t*),
          size_t Size>
Bytes Run(const Bytes& data, size_t piece)
{
    // The context is a local with no cleanup, so each call starts from Init. The engine only ever
    // sees the Init, Update and Final function pointers baked into this instantiation.
    Ctx ctx;
    Init(&ctx);
    // Piece 0 becomes the whole length so there is a single Update. The fallback of 1 keeps piece
    // nonzero. With empty data the loop never runs, so the empty-message digest comes from Init
    // and Final alone.
    if (!piece)
        piece = data.size() ? data.size() : 1;
    // The last piece is clipped to what remains. For example, 130 bytes with piece 64 gives
    // updates of 64, 64 and 2 bytes.
    for (size_t at = 0; at < data.size(); at += piece)
        Update(&ctx, data.data() + at, std::min(piece, data.size() - at));
    Bytes out(Size);
    Final(&ctx, out.data());
    return out;
}

// Pairs one engine algorithm with OpenSSL's digest for the same algorithm, so both can hash the
// same bytes.
struct Algorithm {
    const char* name;
    const EVP_MD* (*evp)();
    Bytes (*run)(const Bytes&, size_t);
};

// The tests index this table by position: 0 md5, 1 sha1, 2 sha256, 3 sha384, 4 sha512. SHA-384
// shares the SHA-512 context type but has its own entry points and a 48-byte output.
const Algorithm kAlgorithms[] = {
    {"md5", EVP_md5, Run<PLUM_Md5Ctx, PLUM_md5Init, PLUM_md5Update, PLUM_md5Final, 16>},
    {"sha1", EVP_sha1, Run<PLUM_Sha1Ctx, PLUM_sha1Init, PLUM_sha1Update, PLUM_sha1Final, 20>},
    {"sha256", EVP_sha256, Run<PLUM_Sha256Ctx, PLUM_sha256Init, PLUM_sha256Update, PLUM_sha256Final, 32>},
    {"sha384", EVP_sha384, Run<PLUM_Sha512Ctx, PLUM_sha384Init, PLUM_sha384Update, PLUM_sha384Final, 48>},
    {"sha512", EVP_sha512, Run<PLUM_Sha512Ctx, PLUM_sha512Init, PLUM_sha512Update, PLUM_sha512Final, 64>},
};

Bytes Text(const char* s)
{
    return Bytes(s, s + std::strlen(s));
}

Bytes OpenSsl(const EVP_MD* md, const Bytes& data)
{
    // The output is sized from OpenSSL's own digest length, and the length EVP_Digest writes back
    // is not used.
    Bytes out(size_t(EVP_MD_get_size(md)));
    unsigned len = 0;
    EVP_Digest(data.data(), data.size(), out.data(), &len, md, nullptr);
    return out;
}

TEST(Digest, PublishedExamples)
{
    const char* twoBlocks = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
    const char* long896 = "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmno"
                          "pqrsmnopqrstnopqrstu";
    // Each case picks its algorithm by kAlgorithms index and gives the expected digest as
    // lowercase hex. Adjacent string literals split across lines join into one.
    struct Case {
        int algorithm;
        const char* message;
        const char* digest;
    } cases[] = {
        {0, "", "d41d8cd98f00b204e9800998ecf8427e"},
        {0, "abc", "900150983cd24fb0d6963f7d28e17f72"},
        {0, "message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {0, "12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
        {1, "", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {1, "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {1, twoBlocks, "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {2, "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {2, "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {2, twoBlocks, "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {3, "", "38b060a751ac96384cd9327eb1b1e36a21fdb71114be07434c0cc7bf63f6e1da274edebfe76f65fbd51ad2f14898b95b"},
        {3, "abc", "cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed8086072ba1e7cc2358baeca134c825a7"},
        {3, long896,
         "09330c33f71147e83d192fc782cd1b4753111b173b3b05d22fa08086e3b0f712fcc7c71a557e2db966c3e9fa91746039"},
        {4, "",
         "cf83e1357eefb8bdf1542850d66d8007d620e4050b5715dc83f4a921d36ce9ce47d0d13c5d85f2b0ff8318d2877eec2f63b931bd47417"
         "a81"
         "a538327af927da3e"},
        {4, "abc",
         "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feebbd454d4423643ce"
         "8"
         "0e2a9ac94fa54ca49f"},
        {4, long896,
         "8e959b75dae313da8cf4f72814fc143f8f7779c6eb9f7fa17299aeadb6889018501d289e4900f7e4331b99dec4b5433ac7d329eeb6dd2"
         "6"
         "545e96e55b874be909"},
    };
    for (const Case& c : cases) {
        const Algorithm& a = kAlgorithms[c.algorithm];
        // Piece 0 hashes each message in one Update. The message text is streamed on failure to
        // name the case.
        EXPECT_EQ(ToHex(a.run(Text(c.message), 0)), c.digest) << a.name << " of \"" << c.message << "\"";
    }
}

TEST(Digest, RandomLengthsInPiecesEqualOpenSsl)
{
    // The fixed seed makes the random lengths and data repeat from run to run. Lengths 55 and 56
    // straddle the point where 64-byte-block padding spills into an extra block, as do 111 and 112
    // for 128-byte blocks. 183 and 184 sit at the same spot one block further on.
    std::mt19937 rng(7);
    // Lengths around the padding limits of both block sizes, then random ones.
    std::vector<size_t> lengths = {0, 1, 55, 56, 63, 64, 65, 111, 112, 127, 128, 129, 183, 184, 1000};
    // Twenty extra random lengths below 5000 bytes.
    for (int i = 0; i < 20; ++i)
        lengths.push_back(rng() % 5000);
    for (size_t length : lengths) {
        Bytes data(length);
        for (auto& b : data)
            b = uint8_t(rng());
        for (const Algorithm& a : kAlgorithms) {
            Bytes want = OpenSsl(a.evp(), data);
            // Each length is cut into every piece size, so an Update may stop just short of,
            // exactly on, or just past a block edge.
            for (size_t piece : {0, 1, 55, 56, 63, 64, 65})
                EXPECT_EQ(ToHex(a.run(data, piece)), ToHex(want)) << a.name << ", " << length << " bytes by " << piece;
        }
    }
}

// The SHA-2 length field holds the whole bit count: a message of more than
// 2^32 bits (512 MiB) still gives the standard digest.
TEST(Digest, Sha2OfMoreThan512MiBEqualsOpenSsl)
{
    PLUM_Sha256Ctx s256;
    PLUM_Sha512Ctx s384, s512;
    PLUM_sha256Init(&s256);
    PLUM_sha384Init(&s384);
    PLUM_sha512Init(&s512);
    EVP_MD_CTX* ref[3];
    const EVP_MD* mds[3] = {EVP_sha256(), EVP_sha384(), EVP_sha512()};
    // Three OpenSSL contexts run in step with the engine's three, and each is freed after its
    // Final below.
    for (int i = 0; i < 3; ++i) {
        ref[i] = EVP_MD_CTX_new();
        EVP_DigestInit_ex(ref[i], mds[i], nullptr);
    }
    // A 1 MiB buffer is reused for every chunk, so only its first bytes change between updates.
    Bytes chunk(1 << 20);
    std::mt19937 rng(3);
    for (auto& b : chunk)
        b = uint8_t(rng());
    // 2^29 + 64 bytes is 2^32 + 512 bits, so the bit count no longer fits in 32 bits. The loop
    // makes 512 full chunks and then one of 64 bytes.
    const size_t total = (size_t(1) << 29) + 64;
    for (size_t done = 0; done < total;) {
        size_t n = std::min(chunk.size(), total - done);
        // The first sizeof(size_t) bytes carry the running offset.
        std::memcpy(chunk.data(), &done, sizeof done);  // no two chunks alike
        PLUM_sha256Update(&s256, chunk.data(), n);
        PLUM_sha384Update(&s384, chunk.data(), n);
        PLUM_sha512Update(&s512, chunk.data(), n);
        for (EVP_MD_CTX* c : ref)
            EVP_DigestUpdate(c, chunk.data(), n);
        done += n;
    }
    // Output sizes 32, 48 and 64 match SHA-256, SHA-384 and SHA-512, in the same order as mds.
    Bytes ours[3] = {Bytes(32), Bytes(48), Bytes(64)}, theirs[3] = {Bytes(32), Bytes(48), Bytes(64)};
    PLUM_sha256Final(&s256, ours[0].data());
    PLUM_sha384Final(&s384, ours[1].data());
    PLUM_sha512Final(&s512, ours[2].data());
    for (int i = 0; i < 3; ++i) {
        // The output length is not requested. Each context is freed right after it gives its
        // digest.
        EVP_DigestFinal_ex(ref[i], theirs[i].data(), nullptr);
        EVP_MD_CTX_free(ref[i]);
        EXPECT_EQ(ToHex(ours[i]), ToHex(theirs[i])) << EVP_MD_get0_name(mds[i]);
    }
}

TEST(Digest, PrintHexGroupsFourBytes)
{
    const uint8_t bytes[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    testing::internal::CaptureStdout();
    // The expected text shows the format: two lowercase hex digits per byte, a space after each
    // group of four bytes but not at the end, and no newline. Six bytes give "01020304 0506".
    PLUM_printHex(bytes, 6);
    std::printf("|");
    PLUM_printHex16(bytes);
    // Flushing pushes buffered stdout into the capture before it is read back.
    std::fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "01020304 0506|01020304 05060708 090a0b0c 0d0e0f10");
}

}  // namespace
