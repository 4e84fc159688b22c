/*
 * Drives the streaming cipher contexts returned by create_CipherMillContainer and checks their
 * output against OpenSSL. A container holds its id, a state block and function pointers. A session
 * is cipherInit with a mode id, padding id, key and IV, then any number of cipherUpdate calls,
 * then one cipherFinal; RunPieces performs that sequence over a message split into pieces. Updates
 * keep a partial block in the state until more input arrives. The final takes the last bytes, adds
 * or checks padding according to the padding id, and reports how many bytes it produced.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "scout/crypto/engine/CipherContext.h"
#include "scout/crypto/engine/CipherMillContainer.h"
#include "support/OpenSsl.h"

namespace {

// Frees a container through release_CipherMillContainer, so an ASSERT that leaves a test early
// still releases it.
struct ContainerDeleter {
    void operator()(CipherMillContainer* c) const { release_CipherMillContainer(c); }
};
using Container = std::unique_ptr<CipherMillContainer, ContainerDeleter>;

Container Make(uint32_t id)
{
    return Container(create_CipherMillContainer(id));
}

// Runs a whole message through a context in pieces of the given sizes, then
// the final; the output of every call is appended.
Bytes RunPieces(CipherMillContainer* c, const Bytes& in, std::initializer_list<size_t> pieces, bool holdLast,
                int* result = nullptr)
{
    // The 64 spare bytes hold the padding block that an encrypting final may add.
    Bytes out(in.size() + 64);
    uint32_t total = 0;
    size_t pos = 0;
    // With holdLast set and at least 16 bytes of input, the last block is held back for the final:
    // 8 bytes for DES and TDES, 16 otherwise. A decrypting final thus gets a whole block to check
    // and strip the padding from. For 48 bytes of AES ciphertext the body is 32, fed as pieces of
    // 5, 7 and 20, and the final receives the last 16.
    size_t body = holdLast
                      ? in.size() - (in.size() >= 16 ? (c->id == PLUM_ID_DES || c->id == PLUM_ID_TDES ? 8 : 16) : 0)
                      : in.size();
    // Piece sizes cycle through the list, and the last piece is cut short at the end of the body.
    auto piece = pieces.begin();
    while (pos < body) {
        size_t n = std::min(*piece, body - pos);
        if (++piece == pieces.end())
            piece = pieces.begin();
        // produced starts at 99, so an update that fails to set it shows up as wrong output.
        uint32_t produced = 99;
        EXPECT_EQ(0, c->cipherUpdate(c, in.data() + pos, uint32_t(n), out.data() + total, &produced));
        total += produced;
        pos += n;
    }
    uint32_t produced = 0;
    // When no input is left, a null pointer with length 0 is passed.
    int r = c->cipherFinal(c, pos < in.size() ? in.data() + pos : nullptr, uint32_t(in.size() - pos),
                           out.data() + total, &produced);
    // When result is given, the caller checks the final's return code itself.
    if (result)
        *result = r;
    else
        EXPECT_EQ(0, r);
    out.resize(total + produced);
    return out;
}

Bytes Pkcs7(const Bytes& in, size_t block)
{
    // PKCS#7 always adds between 1 and block bytes, each holding the count. In 16-byte blocks, 37
    // bytes get 11 bytes of 0x0b, and 32 bytes get a whole block of 0x10.
    Bytes padded = in;
    size_t p = block - in.size() % block;
    padded.insert(padded.end(), p, static_cast<uint8_t>(p));
    return padded;
}

// Pairs a mode's encrypting id with its decrypting id: 1111 with 1121, and so on up to 1115 with
// 1125.
struct Mode {
    uint32_t encrypt;
    uint32_t decrypt;
    const char* name;
};
const Mode Modes[] = {
    {1111, 1121, "ecb"}, {1112, 1122, "cbc"}, {1113, 1123, "cfb"}, {1114, 1124, "ofb"}, {1115, 1125, "ctr"}};

const EVP_CIPHER* AesEvp(int k, uint32_t mode)
{
    // k is 0, 1 or 2 for 128, 192 or 256 bits. Any mode id other than 1111 to 1114 falls to the
    // counter cipher.
    switch (mode) {
    case 1111:
        return k == 0 ? EVP_aes_128_ecb() : k == 1 ? EVP_aes_192_ecb() : EVP_aes_256_ecb();
    case 1112:
        return k == 0 ? EVP_aes_128_cbc() : k == 1 ? EVP_aes_192_cbc() : EVP_aes_256_cbc();
    case 1113:
        return k == 0 ? EVP_aes_128_cfb128() : k == 1 ? EVP_aes_192_cfb128() : EVP_aes_256_cfb128();
    case 1114:
        return k == 0 ? EVP_aes_128_ofb() : k == 1 ? EVP_aes_192_ofb() : EVP_aes_256_ofb();
    default:
        return k == 0 ? EVP_aes_128_ctr() : k == 1 ? EVP_aes_192_ctr() : EVP_aes_256_ctr();
    }
}

TEST(CipherContext, AesAgreesWithOpenSslInEveryModeInPieces)
{
    const uint32_t ids[3] = {PLUM_ID_AES128, PLUM_ID_AES192, PLUM_ID_AES256};
    for (int k = 0; k < 3; ++k)
        for (const Mode& mode : Modes)
            for (size_t length : {1u, 16u, 37u, 64u, 100u}) {
                Bytes key = RandomTestBytes(16 + 8 * k), iv = RandomTestBytes(16), msg = RandomTestBytes(length);
                iv[12] = 0;  // OpenSSL's counter carries past four bytes; keep clear of a wrap
                // The expected text is OpenSSL's encryption of the PKCS#7-padded message in every
                // mode, including CFB, OFB and CTR, so the context must pad under PLUM_PAD_PKCS7
                // whatever the mode.
                Bytes expected = EvpCrypt(AesEvp(k, mode.encrypt), true, key, iv, Pkcs7(msg, 16));
                Container enc = Make(ids[k]);
                ASSERT_EQ(0,
                          enc->cipherInit(enc.get(), mode.encrypt, PLUM_PAD_PKCS7, key.data(), key.size(), iv.data()));
                Bytes cipher = RunPieces(enc.get(), msg, {5, 7, 20}, false);
                ASSERT_EQ(ToHex(expected), ToHex(cipher)) << mode.name << " " << length;

                Container dec = Make(ids[k]);
                ASSERT_EQ(0,
                          dec->cipherInit(dec.get(), mode.decrypt, PLUM_PAD_PKCS7, key.data(), key.size(), iv.data()));
                // Decryption uses the same pieces with the last block held back, and must return
                // the message with its padding removed.
                ASSERT_EQ(ToHex(msg), ToHex(RunPieces(dec.get(), cipher, {5, 7, 20}, true))) << mode.name;
            }
}

TEST(CipherContext, DesAndTdesAgreeWithOpenSsl)
{
    // Single DES lives in OpenSSL's legacy provider, which has to be loaded before
    // EVP_get_cipherbyname can find these ciphers.
    LoadLegacyProvider();
    struct {
        uint32_t id;
        size_t keyLength;
        const char* evp;
    } const cases[] = {{PLUM_ID_DES, 8, "DES-"}, {PLUM_ID_TDES, 16, "DES-EDE-"}, {PLUM_ID_TDES, 24, "DES-EDE3-"}};
    for (const auto& cs : cases)
        for (const Mode& mode : Modes) {
            if (mode.encrypt == 1115)
                continue;  // no DES counter mode there; checked by hand below
            Bytes key = RandomTestBytes(cs.keyLength), iv = RandomTestBytes(8), msg = RandomTestBytes(45);
            // Names are built from the prefix and the lowercase mode, with the ECB names written
            // out in full.
            std::string name = std::string(cs.evp) + mode.name;
            if (std::string(cs.evp) == "DES-" && mode.encrypt == 1111)
                name = "DES-ECB";
            if (std::string(cs.evp) == "DES-EDE-" && mode.encrypt == 1111)
                name = "DES-EDE-ECB";
            if (std::string(cs.evp) == "DES-EDE3-" && mode.encrypt == 1111)
                name = "DES-EDE3-ECB";
            const EVP_CIPHER* evp = EVP_get_cipherbyname(name.c_str());
            ASSERT_NE(nullptr, evp) << name;
            // ECB takes no IV on the OpenSSL side. With padding id 0 the context must match
            // OpenSSL over the PKCS#7-padded text, so 45 bytes become 48.
            Bytes expected = EvpCrypt(evp, true, key, mode.encrypt == 1111 ? Bytes{} : iv, Pkcs7(msg, 8));
            Container enc = Make(cs.id);
            ASSERT_EQ(0, enc->cipherInit(enc.get(), mode.encrypt, 0, key.data(), key.size(), iv.data()));
            Bytes cipher = RunPieces(enc.get(), msg, {5, 7, 20}, false);
            ASSERT_EQ(ToHex(expected), ToHex(cipher)) << name;
            Container dec = Make(cs.id);
            ASSERT_EQ(0, dec->cipherInit(dec.get(), mode.decrypt, 0, key.data(), key.size(), iv.data()));
            ASSERT_EQ(ToHex(msg), ToHex(RunPieces(dec.get(), cipher, {5, 7, 20}, true))) << name;
        }
}

TEST(CipherContext, CounterModeStartingPoints)
{
    // AES counts from the IV's last four bytes, wrapping without carry.
    Bytes key = RandomTestBytes(16), iv = FromHex("000102030405060708090a0bffffffff");
    Bytes zeros(32, 0);
    Container c = Make(PLUM_ID_AES128);
    ASSERT_EQ(0, c->cipherInit(c.get(), 1115, PLUM_PAD_NONE, key.data(), 16, iv.data()));
    // Encrypting zeros yields the raw keystream. It must equal ECB over two counter blocks: the IV
    // itself, then the IV with its last four bytes wrapped to zero and byte 11 unchanged.
    Bytes stream = RunPieces(c.get(), zeros, {32}, false);
    Bytes blocks = FromHex("000102030405060708090a0bffffffff000102030405060708090a0b00000000");
    EXPECT_EQ(ToHex(EvpCrypt(EVP_aes_128_ecb(), true, key, {}, blocks)), ToHex(stream));

    // DES and TDES count 0, 1, 2, ... whatever the IV's last bytes hold.
    Bytes desKey = RandomTestBytes(8), desIv = FromHex("1122334455667788");
    Container d = Make(PLUM_ID_DES);
    ASSERT_EQ(0, d->cipherInit(d.get(), 1125, PLUM_PAD_NONE, desKey.data(), 8, desIv.data()));
    Bytes desStream = RunPieces(d.get(), Bytes(24, 0), {24}, false);
    // The first four IV bytes are kept, and the last four hold 0, 1 and 2.
    Bytes counters = FromHex("112233440000000011223344000000011122334400000002");
    EXPECT_EQ(ToHex(EvpCrypt(EVP_des_ecb(), true, desKey, {}, counters)), ToHex(desStream));
}

TEST(CipherContext, UpdatesKeepThePartialBlockPending)
{
    Bytes key = RandomTestBytes(16), iv = RandomTestBytes(16), msg = RandomTestBytes(32);
    Container c = Make(PLUM_ID_AES128);
    ASSERT_EQ(0, c->cipherInit(c.get(), 1112, PLUM_PAD_PKCS7, key.data(), 16, iv.data()));
    // ctx exposes the AES state so that pendingCount can be read.
    auto* ctx = PLUM_containerState<PLUM_AesContext>(c.get());
    uint8_t out[64];
    uint32_t produced = 0;
    // 5 bytes are less than a block, so nothing is produced and all 5 wait in the state.
    ASSERT_EQ(0, c->cipherUpdate(c.get(), msg.data(), 5, out, &produced));
    EXPECT_EQ(0u, produced);
    EXPECT_EQ(5u, ctx->pendingCount);
    ASSERT_EQ(0, c->cipherUpdate(c.get(), msg.data() + 5, 7, out, &produced));
    EXPECT_EQ(0u, produced);
    EXPECT_EQ(12u, ctx->pendingCount);
    // 12 pending bytes plus 20 new ones make exactly two blocks, so 32 bytes come out and nothing
    // is left waiting.
    ASSERT_EQ(0, c->cipherUpdate(c.get(), msg.data() + 12, 20, out, &produced));
    EXPECT_EQ(32u, produced);
    EXPECT_EQ(0u, ctx->pendingCount);
    // With nothing pending, the PKCS#7 final still emits a whole block of sixteen 0x10 bytes, for
    // 48 bytes in all.
    ASSERT_EQ(0, c->cipherFinal(c.get(), nullptr, 0, out + 32, &produced));
    EXPECT_EQ(16u, produced);
    Bytes padded = msg;
    padded.insert(padded.end(), 16, 16);
    EXPECT_EQ(ToHex(EvpCrypt(EVP_aes_128_cbc(), true, key, iv, padded)), ToHex(out, 48));

    // A DES update that completes the pending block keeps what is left and
    // reads no further than its input.
    Container d = Make(PLUM_ID_DES);
    // DES ECB needs no IV, and the 8-byte key is the first 8 bytes of the AES key.
    ASSERT_EQ(0, d->cipherInit(d.get(), 1111, PLUM_PAD_PKCS7, key.data(), 8, nullptr));
    auto* dctx = PLUM_containerState<PLUM_DesContext>(d.get());
    ASSERT_EQ(0, d->cipherUpdate(d.get(), msg.data(), 3, out, &produced));
    auto tail = std::make_unique<uint8_t[]>(10);  // exactly the input; ASan sees any over-read
    std::memcpy(tail.get(), msg.data() + 3, 10);
    ASSERT_EQ(0, d->cipherUpdate(d.get(), tail.get(), 10, out, &produced));
    EXPECT_EQ(8u, produced);
    // 3 pending bytes plus 10 new ones make 13, so one 8-byte block comes out and 5 bytes are
    // kept.
    EXPECT_EQ(5u, dctx->pendingCount);
}

// Final blocks by padding id: what an encrypting final appends and what a
// decrypting final accepts.
TEST(CipherContext, PaddingTable)
{
    Bytes key = RandomTestBytes(16);
    // Runs an ECB encrypting final over pending bytes of 0xAB under the given padding, then
    // decrypts the output with OpenSSL so the padded block can be read. It returns the return code
    // and that block, which is empty on failure or when nothing was produced.
    auto encryptFinal = [&](uint32_t padding, size_t pending) {
        Container c = Make(PLUM_ID_AES128);
        c->cipherInit(c.get(), 1111, padding, key.data(), 16, nullptr);
        Bytes msg(pending, 0xAB);
        uint8_t out[32];
        uint32_t produced = 0;
        int r = c->cipherFinal(c.get(), msg.empty() ? nullptr : msg.data(), uint32_t(pending), out, &produced);
        Bytes plainBlock =
            r == 0 && produced ? EvpCrypt(EVP_aes_128_ecb(), false, key, {}, Bytes(out, out + produced)) : Bytes{};
        return std::make_pair(r, plainBlock);
    };
    // With 10 data bytes, 6 are left to pad, and PKCS#7 fills each with 06.
    EXPECT_EQ("abababababababababab060606060606", ToHex(encryptFinal(PLUM_PAD_PKCS7, 10).second));
    // With nothing pending, PLUM_PAD_DEFAULT emits a full block of 0x10 bytes.
    EXPECT_EQ(std::string(32, '0').replace(0, 32, "10101010101010101010101010101010"),
              ToHex(encryptFinal(PLUM_PAD_DEFAULT, 0).second));
    // PLUM_PAD_COUNT fills the same 6 bytes with 05, one less than their count, and PLUM_PAD_ZERO
    // fills them with zeros.
    EXPECT_EQ("abababababababababab050505050505", ToHex(encryptFinal(PLUM_PAD_COUNT, 10).second));
    EXPECT_EQ("abababababababababab000000000000", ToHex(encryptFinal(PLUM_PAD_ZERO, 10).second));
    // With no padding and nothing pending, the final succeeds and writes nothing.
    EXPECT_EQ(0, encryptFinal(PLUM_PAD_NONE, 0).first);
    EXPECT_TRUE(encryptFinal(PLUM_PAD_NONE, 0).second.empty());
    EXPECT_EQ(PLUM_ERR_INVALID_ARGUMENT, encryptFinal(PLUM_PAD_NONE, 10).first) << "a partial block stays in";

    // Each row's block is encrypted by OpenSSL and handed to a decrypting final. PKCS#7 rejects a
    // last byte above 16, a run that disagrees with its last byte (03 before 02) and a zero count.
    // PLUM_PAD_DEFAULT strips three 03 bytes, leaving 13. PLUM_PAD_COUNT strips six 05 bytes,
    // leaving 10, and rejects a stray 04 or a count of 16. PLUM_PAD_ZERO strips trailing zeros,
    // all sixteen for an all-zero block. With PLUM_PAD_NONE the final reports 0.
    struct {
        uint32_t padding;
        const char* block;
        int result;
        uint32_t produced;
    } const decrypts[] = {
        {PLUM_PAD_PKCS7, "10101010101010101010101010101010", 0, 0},
        {PLUM_PAD_PKCS7, "00000000000000000000000000000011", PLUM_ERR_INVALID_ARGUMENT, 0},
        {PLUM_PAD_PKCS7, "00000000000000000000000000030302", PLUM_ERR_INVALID_ARGUMENT, 0},
        {PLUM_PAD_PKCS7, "00000000000000000000000000000000", PLUM_ERR_INVALID_ARGUMENT, 0},
        {PLUM_PAD_DEFAULT, "aaaaaaaaaaaaaaaaaaaaaaaaaa030303", 0, 13},
        {PLUM_PAD_COUNT, "aaaaaaaaaaaaaaaaaaaa050505050505", 0, 10},
        {PLUM_PAD_COUNT, "aaaaaaaaaaaaaaaaaaaa050505050405", PLUM_ERR_INVALID_ARGUMENT, 0},
        {PLUM_PAD_COUNT, "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa10", PLUM_ERR_INVALID_ARGUMENT, 0},
        {PLUM_PAD_ZERO, "aaaaaaaaaaaaaaaaaaaaaaaaaa000000", 0, 13},
        {PLUM_PAD_ZERO, "00000000000000000000000000000000", 0, 0},
        {PLUM_PAD_NONE, "aaaaaaaaaaaaaaaaaaaaaaaaaa000000", 0, 0},
    };
    for (const auto& d : decrypts) {
        Bytes block = FromHex(d.block);
        Bytes cipher = EvpCrypt(EVP_aes_128_ecb(), true, key, {}, block);
        Container c = Make(PLUM_ID_AES128);
        c->cipherInit(c.get(), 1121, d.padding, key.data(), 16, nullptr);
        uint8_t out[16];
        // 77 marks produced as untouched, and it is checked only when the final succeeds.
        uint32_t produced = 77;
        EXPECT_EQ(d.result, c->cipherFinal(c.get(), cipher.data(), 16, out, &produced)) << d.block;
        if (d.result == 0) {
            EXPECT_EQ(d.produced, produced) << d.block;
        }
        EXPECT_EQ(d.block, ToHex(out, 16)) << "the decrypted block is written in every case";
    }

    // An 8-byte DES block ending in one non-zero byte loses nothing to zero padding.
    Bytes desKey = RandomTestBytes(8);
    // Only the last byte is non-zero, so zero padding strips nothing and all 8 bytes are kept.
    Bytes desBlock = FromHex("00000000000000ff");
    Container des = Make(PLUM_ID_DES);
    des->cipherInit(des.get(), 1121, PLUM_PAD_ZERO, desKey.data(), 8, nullptr);
    Bytes desCipher = EvpCrypt(EVP_des_ecb(), true, desKey, {}, desBlock);
    uint8_t out[8];
    uint32_t produced = 0;
    ASSERT_EQ(0, des->cipherFinal(des.get(), desCipher.data(), 8, out, &produced));
    EXPECT_EQ(8u, produced);
}

TEST(CipherContext, NoPaddingAndPartialBlocksAtTheFinal)
{
    Bytes key = RandomTestBytes(16), msg = RandomTestBytes(32);
    Container enc = Make(PLUM_ID_AES128);
    enc->cipherInit(enc.get(), 1111, PLUM_PAD_NONE, key.data(), 16, nullptr);
    // With PLUM_PAD_NONE and a whole number of blocks, encryption adds nothing: 32 bytes in give
    // 32 out.
    Bytes cipher = RunPieces(enc.get(), msg, {32}, false);
    EXPECT_EQ(32u, cipher.size());

    // Decrypting 32 bytes: the update gives 16, the final writes 16 and counts 0.
    Container dec = Make(PLUM_ID_AES128);
    dec->cipherInit(dec.get(), 1121, PLUM_PAD_NONE, key.data(), 16, nullptr);
    uint8_t out[32];
    uint32_t produced = 0;
    ASSERT_EQ(0, dec->cipherUpdate(dec.get(), cipher.data(), 16, out, &produced));
    EXPECT_EQ(16u, produced);
    ASSERT_EQ(0, dec->cipherFinal(dec.get(), cipher.data() + 16, 16, out + 16, &produced));
    EXPECT_EQ(0u, produced);
    EXPECT_EQ(ToHex(msg), ToHex(out, 32));

    // A final whose pending bytes and input do not make one block is refused;
    // so is a padding-none final with a partial block pending.
    Container bad = Make(PLUM_ID_AES128);
    bad->cipherInit(bad.get(), 1122, PLUM_PAD_PKCS7, key.data(), 16, nullptr);
    // 15 bytes with nothing pending do not make a block.
    EXPECT_EQ(PLUM_ERR_INVALID_ARGUMENT, bad->cipherFinal(bad.get(), cipher.data(), 15, out, &produced));
    Container partial = Make(PLUM_ID_AES128);
    partial->cipherInit(partial.get(), 1121, PLUM_PAD_NONE, key.data(), 16, nullptr);
    // 5 bytes left pending under no padding cannot be finished.
    ASSERT_EQ(0, partial->cipherUpdate(partial.get(), cipher.data(), 5, out, &produced));
    EXPECT_EQ(PLUM_ERR_INVALID_ARGUMENT, partial->cipherFinal(partial.get(), nullptr, 0, out, &produced));
}

TEST(CipherContext, InitChecks)
{
    uint8_t key[32] = {};
    Container c = Make(PLUM_ID_AES192);
    // Each of these inits must be refused in turn: a 16-byte key for this AES-192 container, mode
    // id 1116, padding id 1205, a null key and a null container. A null IV is accepted for mode
    // 1112.
    EXPECT_EQ(PLUM_ERR_INVALID_ARGUMENT, c->cipherInit(c.get(), 1112, 0, key, 16, nullptr));
    EXPECT_EQ(PLUM_ERR_INVALID_ARGUMENT, c->cipherInit(c.get(), 1116, 0, key, 24, nullptr));
    EXPECT_EQ(PLUM_ERR_INVALID_ARGUMENT, c->cipherInit(c.get(), 1112, 1205, key, 24, nullptr));
    EXPECT_EQ(PLUM_ERR_NULL_ARGUMENT, c->cipherInit(c.get(), 1112, 0, nullptr, 24, nullptr));
    EXPECT_EQ(PLUM_ERR_NULL_ARGUMENT, c->cipherInit(nullptr, 1112, 0, key, 24, nullptr));
    EXPECT_EQ(0, c->cipherInit(c.get(), 1112, 0, key, 24, nullptr));
    Container t = Make(PLUM_ID_TDES);
    // TDES accepts the 16- and 24-byte key forms but refuses 8 bytes.
    EXPECT_EQ(0, t->cipherInit(t.get(), 1111, 0, key, 16, nullptr));
    EXPECT_EQ(0, t->cipherInit(t.get(), 1111, 0, key, 24, nullptr));
    EXPECT_EQ(PLUM_ERR_INVALID_ARGUMENT, t->cipherInit(t.get(), 1111, 0, key, 8, nullptr));
}

TEST(CipherContext, OneBlockOperations)
{
    // Keys and blocks are cut from one random draw. TDES takes 16 key bytes and is compared with
    // OpenSSL's two-key EDE.
    Bytes key = RandomTestBytes(32), block = RandomTestBytes(16);
    struct {
        uint32_t id;
        const EVP_CIPHER* evp;
        size_t keyLength;
        size_t blockLength;
    } const cases[] = {{PLUM_ID_AES128, EVP_aes_128_ecb(), 16, 16},
                       {PLUM_ID_AES192, EVP_aes_192_ecb(), 24, 16},
                       {PLUM_ID_AES256, EVP_aes_256_ecb(), 32, 16},
                       {PLUM_ID_TDES, EVP_des_ede_ecb(), 16, 8}};
    for (const auto& cs : cases) {
        Container c = Make(cs.id);
        Bytes k(key.begin(), key.begin() + cs.keyLength), b(block.begin(), block.begin() + cs.blockLength);
        uint8_t out[16];
        // The one-block calls take the raw key on each call, with no cipherInit, and decryption
        // runs in place.
        ASSERT_EQ(0, c->encryptBlock(c.get(), out, b.data(), k.data()));
        EXPECT_EQ(ToHex(EvpCrypt(cs.evp, true, k, {}, b)), ToHex(out, cs.blockLength));
        ASSERT_EQ(0, c->decryptBlock(c.get(), out, out, k.data()));
        EXPECT_EQ(ToHex(b), ToHex(out, cs.blockLength));
    }
}

TEST(CipherMillContainer, EveryIdOfTheTable)
{
    const uint32_t ids[] = {1011, 1021, 1022, 1023, 1024, 1025, 1031, 1032, 1033, 1034, 1035, 1036, 1041, 1042,
                            1043, 1045, 1046, 1047, 1048, 1051, 1054, 1055, 1056, 1057, 1061, 1062, 1072};
    // Each listed id must yield a container carrying that id and a non-null state.
    for (uint32_t id : ids) {
        Container c = Make(id);
        ASSERT_NE(nullptr, c) << id;
        EXPECT_EQ(id, c->id);
        ASSERT_NE(nullptr, c->state);
        // Block-cipher contexts start zero-filled.
        if (id == 1041) {
            // For 1041 the state, read as a PLUM_AesContext, must be all zero bytes.
            auto* ctx = PLUM_containerState<PLUM_AesContext>(c.get());
            ASSERT_NE(nullptr, ctx);
            const auto* bytes = reinterpret_cast<const uint8_t*>(ctx);
            for (size_t i = 0; i < sizeof *ctx; ++i)
                ASSERT_EQ(0, bytes[i]);
        }
    }
    // Ids outside the table give nullptr, and releasing nullptr must be allowed.
    for (uint32_t id : {0u, 1010u, 1026u, 1044u, 1049u, 1073u})
        EXPECT_EQ(nullptr, create_CipherMillContainer(id)) << id;
    release_CipherMillContainer(nullptr);
    Container aes = Make(PLUM_ID_AES256);
    // Function pointers are set only for the calls a cipher supports. The AES-256 container has a
    // final and one-block encryption but no hash entry. The RC4 container has updates but no
    // final.
    EXPECT_NE(nullptr, aes->cipherFinal);
    EXPECT_NE(nullptr, aes->encryptBlock);
    EXPECT_EQ(nullptr, aes->hashInit);
    Container rc4 = Make(PLUM_ID_RC4);
    EXPECT_NE(nullptr, rc4->cipherUpdate);
    EXPECT_EQ(nullptr, rc4->cipherFinal);
}

}  // namespace
