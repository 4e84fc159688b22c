/*
 * Tests saving the layer's key store to a file and loading it back through C_SaveKeyStore and
 * C_LoadKeyStore. The fixture makes a private temporary directory per test, and Save3 fills the
 * store with three keys, one of them protected, before writing the file. Entries walks the written
 * file by its 12-byte entry headers so that single bytes can be damaged in place. Each test then
 * calls Restart and checks what a load or save does to the layer's current store, reading keys
 * directly through CrAL_StoreAccess.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

#include "scout/crypto/engine/KeyStoreFile.h"
#include "scout/crypto/layer/Session.h"
#include "support/Layer.h"

namespace {

// Reads the whole file as raw bytes through istreambuf_iterator; a file that cannot be opened
// gives an empty result.
Bytes ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Opens with trunc, so a shorter damaged copy fully replaces the longer good file instead of
// leaving its old tail behind.
void WriteFile(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
}

// True only if the path can be opened for reading.
bool Exists(const std::string& path)
{
    return std::ifstream(path).good();
}

// Assembles a little-endian 32-bit word, e.g. bytes 80 02 00 00 give 0x280, which is 640.
uint32_t Le32(const Bytes& b, size_t at)
{
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

struct Entry {
    size_t at;  // offset of the entry's length word
    uint32_t length, id, flags;
};

// Each entry is a 12-byte header (length word, then id and flags stored bit-inverted, hence the ~)
// followed by `length` bytes of record. The loop steps by 12 + length, so two entries of lengths
// 40 and 100 start at offsets 0 and 52 and the walk ends at 164. Trailing bytes fewer than 12 are
// ignored.
std::vector<Entry> Entries(const Bytes& file)
{
    std::vector<Entry> entries;
    for (size_t at = 0; at + 12 <= file.size();) {
        Entry e{at, Le32(file, at), ~Le32(file, at + 4), ~Le32(file, at + 8)};
        entries.push_back(e);
        at += 12 + e.length;
    }
    return entries;
}

class KeyStoreFile : public LayerTest {
protected:
    void SetUp() override
    {
        LayerTest::SetUp();
        // mkdtemp rewrites the XXXXXX in place, so the pattern must be a writable array rather
        // than a string literal.
        char pattern[] = "/tmp/keystore-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        dir = pattern;
        path = dir + "/keys.bin";
    }
    void TearDown() override
    {
        // The ".tmp" file is removed as well, because rmdir fails on a directory that still holds
        // anything.
        std::remove(path.c_str());
        std::remove((path + ".tmp").c_str());
        rmdir(dir.c_str());
        LayerTest::TearDown();
    }

    // Stops and starts the layer: an empty store with a new protection key.
    void Restart()
    {
        ASSERT_EQ(CRAL_OK, C_Finalize());
        ASSERT_EQ(CRAL_OK, C_Initialize());
        ASSERT_EQ(CRAL_OK, C_OpenSession(&session));
    }

    // Sets the asymmetric mapping the next generation uses. The call returns 0 if generation
    // fails, and the EXPECT records that failure.
    uint32_t Pair(uint32_t algorithm, uint32_t keySize)
    {
        EXPECT_EQ(CRAL_OK,
                  C_ChangeCryptoMapping(session, CRAL_MAP_ASYMMETRIC, algorithm, 0, CRAL_PAD_RSA_OAEP, keySize, 2));
        uint32_t key = 0;
        EXPECT_EQ(CRAL_OK, C_GenerateKeyPair(session, &key));
        return key;
    }

    // Each key's information and whole record, as the store holds them now.
    struct Snapshot {
        PLUM_KeyInfo info;
        PLUM_AnyKey record;
    };
    // The key's own flags are passed as the get mask, so the whole record comes back rather than
    // one part of it.
    Snapshot Take(uint32_t id)
    {
        Snapshot s{};
        CrAL_StoreAccess access;
        EXPECT_EQ(PLUM_KMM_OK, PLUM_kmmKeyInfo(access.store(), id, &s.info)) << id;
        EXPECT_EQ(PLUM_KMM_OK, PLUM_kmmGet(access.store(), s.info.flags, id, &s.record)) << id;
        return s;
    }
    bool Present(uint32_t id)
    {
        PLUM_KeyInfo info;
        CrAL_StoreAccess access;
        return PLUM_kmmKeyInfo(access.store(), id, &info) == PLUM_KMM_OK;
    }
    // Gives one symmetric key, one RSA pair and one protected ECDSA pair, so the saved file holds
    // both plain and protected records. The access block ends before C_SaveKeyStore runs.
    void Save3(uint32_t ids[3])
    {
        ids[0] = Import(RandomTestBytes(16));
        ids[1] = Pair(CRAL_ALG_RSA, 0x110);
        ids[2] = Pair(CRAL_ALG_ECDSA, 0xD0);
        {
            CrAL_StoreAccess access;
            ASSERT_EQ(PLUM_KMM_OK, PLUM_kmmProtect(access.store(), ids[2]));
        }
        ASSERT_EQ(CRAL_OK, C_SaveKeyStore(path.c_str()));
    }

    std::string dir, path;
};

TEST_F(KeyStoreFile, KeysComeBackIntoAFreshLayerReplacingItsOwn)
{
    uint32_t ids[3];
    Save3(ids);
    Snapshot before[3] = {Take(ids[0]), Take(ids[1]), Take(ids[2])};
    std::vector<Entry> entries = Entries(ReadFile(path));
    ASSERT_EQ(3u, entries.size());
    // The file holds exactly the saved ids, each recovered by inverting the header word.
    for (const Entry& e : entries)
        EXPECT_TRUE(e.id == ids[0] || e.id == ids[1] || e.id == ids[2]);

    Restart();
    // Id 77 is placed with PLUM_KEY_USE_ID, so its absence after the load shows that the load
    // dropped it rather than skipping it.
    uint32_t own = 77;
    {
        PLUM_SymmetricKey k{0, PLUM_CLASS_AES | PLUM_KEY_PRIVATE, 16, {}};
        CrAL_StoreAccess access;
        ASSERT_EQ(PLUM_KMM_OK, PLUM_kmmImport(access.store(), k.flags | PLUM_KEY_USE_ID, &k, &own));
    }
    ASSERT_EQ(CRAL_OK, C_LoadKeyStore(path.c_str()));
    EXPECT_FALSE(Present(own)) << "a load replaces the keys held before";
    for (int i = 0; i < 3; ++i) {
        Snapshot after = Take(ids[i]);
        EXPECT_EQ(before[i].info.flags, after.info.flags) << i;
        // Byte-for-byte equality of the whole record shows that protected records are unwrapped
        // back to their exact plain form.
        EXPECT_EQ(0, std::memcmp(&before[i].record, &after.record, sizeof after.record)) << i;
    }
    EXPECT_NE(0u, Take(ids[2]).info.flags & PLUM_KEY_PROTECTED);

    // The loaded keys work: the RSA pair by its parts.
    PLUM_RsaKey publicPart{}, privatePart{};
    {
        CrAL_StoreAccess access;
        ASSERT_EQ(PLUM_KMM_OK, PLUM_kmmGet(access.store(), 0x4008, ids[1], &publicPart));
        ASSERT_EQ(PLUM_KMM_OK, PLUM_kmmGet(access.store(), 0x4010, ids[1], &privatePart));
    }
    EXPECT_EQ(128u, publicPart.c[PLUM_RSA_N].length);
    EXPECT_EQ(128u, publicPart.c[PLUM_RSA_E].length);
    EXPECT_EQ(0u, publicPart.c[PLUM_RSA_D].length);
    // The part that was withheld is left at length 0 and filled with 0xCC.
    EXPECT_EQ(0xCC, publicPart.c[PLUM_RSA_D].bytes[0]);
    EXPECT_EQ(0u, privatePart.c[PLUM_RSA_E].length);
    EXPECT_EQ(128u, privatePart.c[PLUM_RSA_D].length);
    // Signing and verifying with the loaded pair shows that its parts still belong together.
    Bytes message = RandomTestBytes(20), signature(128);
    uint32_t length = 128;
    ASSERT_EQ(CRAL_OK, C_SignInit(session, ids[1]));
    ASSERT_EQ(CRAL_OK, C_Sign(session, message.data(), 20, signature.data(), &length));
    ASSERT_EQ(CRAL_OK, C_VerifyInit(session, ids[1]));
    EXPECT_EQ(CRAL_OK, C_Verify(session, message.data(), 20, signature.data(), length));
}

TEST_F(KeyStoreFile, DamagedFilesLeaveTheStoreAsItWas)
{
    uint32_t ids[3];
    Save3(ids);
    const Bytes good = ReadFile(path);
    std::vector<Entry> entries = Entries(good);
    // The pointer aims into `entries`, which is not changed afterwards, so it stays valid.
    const Entry* rsa = nullptr;
    for (const Entry& e : entries)
        if (PLUM_keyClass(e.flags) == PLUM_CLASS_RSA)
            rsa = &e;
    ASSERT_NE(nullptr, rsa);

    // The four damaged copies are: five bytes short, an oversized first record length, an
    // oversized component length inside the RSA record, and one flipped bit in wrapped data.
    Bytes truncated(good.begin(), good.end() - 5);
    Bytes pastBuffer = good;
    pastBuffer[entries[0].at + 1] = 0x50;  // a record length of 20480 and more
    Bytes pastRoom = good;
    // The RSA record: headers, the wrapped private exponent (128 bytes: 4 + 4 + 136), then n's length.
    size_t nLength = rsa->at + 12 + 8 + 8 + 136;
    ASSERT_EQ(128u, Le32(good, nLength));
    // Only the second byte changes; the low byte stays 0x80, so the length word becomes 0x280.
    pastRoom[nLength + 1] = 0x02;  // 640 bytes into a room of 512
    Bytes tampered = good;
    tampered[rsa->at + 12 + 20] ^= 1;  // inside the wrapped private exponent

    Restart();
    uint32_t own = Import(RandomTestBytes(16));
    Snapshot mine = Take(own);
    // Each failed load must leave the key imported after Restart untouched and bring in none of
    // the saved keys.
    for (const Bytes* damaged : {&truncated, &pastBuffer, &pastRoom, &tampered}) {
        WriteFile(path, *damaged);
        EXPECT_EQ(CRAL_FUNCTION_FAILED, C_LoadKeyStore(path.c_str()));
        ASSERT_TRUE(Present(own));
        Snapshot now = Take(own);
        // Only the symmetric-key prefix of the record union is compared, since that is what a
        // symmetric get fills.
        EXPECT_EQ(0, std::memcmp(&mine.record, &now.record, sizeof(PLUM_SymmetricKey)));
        for (uint32_t id : ids)
            EXPECT_TRUE(id == own || !Present(id));
    }
    // A path in a directory that does not exist fails for both load and save.
    EXPECT_EQ(CRAL_FUNCTION_FAILED, C_LoadKeyStore((dir + "/missing/keys.bin").c_str()));
    EXPECT_EQ(CRAL_FUNCTION_FAILED, C_SaveKeyStore((dir + "/missing/keys.bin").c_str()));
}

TEST_F(KeyStoreFile, AFailedSaveWritesNothing)
{
    {
        CrAL_StoreAccess access;
        // Saving an empty store is refused even toward stdout, which is why the layer-level save
        // below must fail.
        EXPECT_EQ(PLUM_KMM_UNKNOWN_CLASS, PLUM_kmmSave(access.store(), stdout)) << "an empty store";
    }
    EXPECT_EQ(CRAL_FUNCTION_FAILED, C_SaveKeyStore(path.c_str()));
    // A refused save leaves neither the target file nor its ".tmp" companion behind.
    EXPECT_FALSE(Exists(path));
    EXPECT_FALSE(Exists(path + ".tmp"));

    uint32_t ids[3];
    Save3(ids);
    const Bytes saved = ReadFile(path);
    // After Restart the store is empty again, so this save fails and must not overwrite the file
    // written by Save3.
    Restart();
    EXPECT_EQ(CRAL_FUNCTION_FAILED, C_SaveKeyStore(path.c_str()));
    EXPECT_EQ(ToHex(saved), ToHex(ReadFile(path))) << "the previous file stays";
}

}  // namespace
