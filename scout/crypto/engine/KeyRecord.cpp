/*
 * Gives each key record type (symmetric, two RSA layouts and EC) one shared set of operations:
 * serialization with secret components optionally key-wrapped under a key-store key, parsing, size
 * computation, copying of all or chosen components, comparison, and two-share XOR splitting and
 * joining. Each record is first turned into a View that points at its consecutive header words and
 * at each component's length field, buffer, capacity and secrecy flag. The generic helpers then
 * work only on Views. A macro stamps out the public functions per record type, and the public and
 * private copies choose components by index or by secrecy.
 */
#include "scout/crypto/engine/KeyRecord.h"

#include <cstring>

#include "scout/crypto/engine/RandomSource.h"
#include "scout/crypto/engine/Wipe.h"

namespace {

// One component of a record: length points at the record's own length field, bytes at its buffer,
// room is that buffer's size, and secret marks what protected serialization wraps and what the
// public and private copies filter on.
struct Part {
    uint32_t* length;
    uint8_t* bytes;
    uint32_t room;
    bool secret;
};

// A record seen as its header words and its components.
struct View {
    // Points at the first of headerCount consecutive uint32 fields of the record, starting at its
    // id.
    uint32_t* headers;
    int headerCount;
    // Sized for the largest record; only the first partCount entries are set.
    Part parts[8];
    int partCount;
};

View ViewOf(PLUM_SymmetricKey& k)
{
    // Two header words starting at id, and one secret component.
    View v{&k.id, 2, {}, 1};
    v.parts[0] = {&k.length, k.key, sizeof k.key, true};
    return v;
}

template <size_t N> View ViewOfRsa(uint32_t* headers, PLUM_RsaComponent (&c)[N])
{
    View v{headers, 2, {}, int(N)};
    // The private exponent and every component from PLUM_RSA_P onward count as secret; the rest
    // stay in clear even in protected form.
    for (size_t i = 0; i < N; ++i)
        v.parts[i] = {&c[i].length, c[i].bytes, sizeof c[i].bytes, i == PLUM_RSA_D || i >= PLUM_RSA_P};
    return v;
}

View ViewOf(PLUM_RsaKey& k)
{
    return ViewOfRsa(&k.id, k.c);
}

View ViewOf(PLUM_Rsa3Key& k)
{
    return ViewOfRsa(&k.id, k.c);
}

View ViewOf(PLUM_EcKey& k)
{
    // Three header words; d is the only secret component.
    View v{&k.id, 3, {}, 3};
    v.parts[0] = {&k.d.length, k.d.bytes, sizeof k.d.bytes, true};
    v.parts[1] = {&k.x.length, k.x.bytes, sizeof k.x.bytes, false};
    v.parts[2] = {&k.y.length, k.y.bytes, sizeof k.y.bytes, false};
    return v;
}

template <class R> View ViewOf(const R& k)
{
    // Lets read-only operations build a View from a const record; callers that pass a const record
    // only read through that View.
    return ViewOf(const_cast<R&>(k));
}

// Checked before serializing so that no memcpy reads past a component's buffer.
bool Fits(const View& v)
{
    for (int i = 0; i < v.partCount; ++i)
        if (*v.parts[i].length > v.parts[i].room)
            return false;
    return true;
}

inline void PutWord(uint8_t*& out, uint32_t w)
{
    // Words are written in the machine's byte order, so Parse expects a host of the same
    // endianness.
    std::memcpy(out, &w, 4);
    out += 4;
}

// Reads a word if four bytes remain.
inline bool GetWord(const uint8_t*& in, const uint8_t* end, uint32_t& w)
{
    if (end - in < 4)
        return false;
    std::memcpy(&w, in, 4);
    in += 4;
    return true;
}

// Writes the headers, then for each component a length word and either the raw bytes or, when ks
// is given and the component is secret, a wrapped-size word and the wrapped bytes. out is not
// bounds-checked, so size it with SerialSize and the same protection flag. Returns the bytes
// written, or -1 when a length exceeds its buffer or wrapping does not yield exactly the expected
// size.
int Serialize(const View& v, const PLUM_KmmAesKey* ks, uint8_t* out)
{
    if (!Fits(v))
        return -1;
    uint8_t* start = out;
    for (int h = 0; h < v.headerCount; ++h)
        PutWord(out, v.headers[h]);
    for (int i = 0; i < v.partCount; ++i) {
        const Part& p = v.parts[i];
        uint32_t length = *p.length;
        PutWord(out, length);
        if (ks == nullptr || !p.secret) {
            std::memcpy(out, p.bytes, length);
            out += length;
            continue;
        }
        uint32_t wrapped = PLUM_wrappedSize(length);
        PutWord(out, wrapped);
        // A size of 0 writes no wrapped bytes, and Parse skips the same way.
        if (wrapped == 0)
            continue;
        // A zero-padded copy lets the wrap input of wrapped - 8 bytes run past the component's
        // length; it is wiped right after.
        uint8_t padded[512] = {};
        std::memcpy(padded, p.bytes, length);
        int r = PLUM_keyWrap(ks, nullptr, out, padded, wrapped - 8);
        PLUM_secureZero(padded, sizeof padded);
        // On this failure out has been partly written and must be discarded.
        if (r != int(wrapped))
            return -1;
        out += wrapped;
    }
    return int(out - start);
}

// Reverses Serialize and writes straight into the record through the View. Returns the bytes
// consumed, or -1 on truncated or inconsistent input, in which case headers and earlier components
// may already be overwritten. Returns 0 when everything parsed but some secret failed to unwrap.
// Bytes after the last component are not examined.
int Parse(const View& v, const PLUM_KmmAesKey* ks, const uint8_t* in, uint32_t length)
{
    if (in == nullptr)
        return -1;
    const uint8_t* start = in;
    const uint8_t* end = in + length;
    for (int h = 0; h < v.headerCount; ++h)
        if (!GetWord(in, end, v.headers[h]))
            return -1;
    bool intact = true;
    for (int i = 0; i < v.partCount; ++i) {
        const Part& p = v.parts[i];
        uint32_t li;
        // Rejecting a length above room keeps every later copy inside the buffer.
        if (!GetWord(in, end, li) || li > p.room)
            return -1;
        if (ks == nullptr || !p.secret) {
            if (uint32_t(end - in) < li)
                return -1;
            *p.length = li;
            std::memcpy(p.bytes, in, li);
            in += li;
            continue;
        }
        uint32_t wrapped;
        // The wrapped size must equal what Serialize writes for this length, and all of it must be
        // present.
        if (!GetWord(in, end, wrapped) || wrapped != PLUM_wrappedSize(li) || uint32_t(end - in) < wrapped)
            return -1;
        *p.length = li;
        if (wrapped == 0)
            continue;
        uint8_t plain[512];
        // A failed unwrap does not stop parsing: the component is filled with 0xCC so no stale key
        // material remains, and the result becomes 0.
        if (PLUM_keyUnwrap(ks, nullptr, plain, in, wrapped) <= 0) {
            PLUM_secureFill(p.bytes, 0xCC, li);
            intact = false;
        } else {
            std::memcpy(p.bytes, plain, li);
        }
        PLUM_secureZero(plain, sizeof plain);
        in += wrapped;
    }
    return intact ? int(in - start) : 0;
}

// Mirrors Serialize byte for byte: 4 per header, 4 per length word, then either the raw length or
// another 4-byte size word plus the wrapped size. An unprotected 16-byte symmetric key, for
// example, gives 8 + 4 + 16 = 28.
uint32_t SerialSize(const View& v, bool isProtected)
{
    uint32_t size = 4 * v.headerCount;
    for (int i = 0; i < v.partCount; ++i) {
        const Part& p = v.parts[i];
        size += 4 + (isProtected && p.secret ? 4 + PLUM_wrappedSize(*p.length) : *p.length);
    }
    return size;
}

void CopyHeaders(const View& dst, const View& src)
{
    for (int h = 0; h < src.headerCount; ++h)
        dst.headers[h] = src.headers[h];
}

// Clamps an oversize length to the source buffer, so the copy never reads past it.
void CopyPart(const Part& dst, const Part& src)
{
    *dst.length = *src.length <= src.room ? *src.length : src.room;
    std::memcpy(dst.bytes, src.bytes, *dst.length);
}

// Headers and the chosen components; the others are left empty.
template <class R> void CopySome(R& dst, const R& src, bool (*keep)(int index, bool secret))
{
    // Building into a zeroed local first lets dst and src be the same record, and leaves
    // components that are not kept with length 0 and zero bytes.
    R copy;
    std::memset(&copy, 0, sizeof copy);
    View d = ViewOf(copy);
    View s = ViewOf(src);
    CopyHeaders(d, s);
    for (int i = 0; i < s.partCount; ++i)
        if (keep(i, s.parts[i].secret))
            CopyPart(d.parts[i], s.parts[i]);
    dst = copy;
    // The local held key material, so it is wiped before returning.
    PLUM_secureZero(&copy, sizeof copy);
}

// Returns 1 only when every header and every component's length and content match, and 0
// otherwise. A length above room counts as a mismatch instead of reading past the buffer.
int Compare(const View& a, const View& b)
{
    for (int h = 0; h < a.headerCount; ++h)
        if (a.headers[h] != b.headers[h])
            return 0;
    for (int i = 0; i < a.partCount; ++i) {
        uint32_t n = *a.parts[i].length;
        if (n != *b.parts[i].length)
            return 0;
        if (n > a.parts[i].room || std::memcmp(a.parts[i].bytes, b.parts[i].bytes, n) != 0)
            return 0;
    }
    return 1;
}

// Two-share XOR split: share1 gets fresh random bytes and share2 their XOR with the key, so
// neither share alone gives the key. Both shares keep the key's headers, and lengths are clamped
// to room.
void Split(const View& key, const View& s1, const View& s2)
{
    CopyHeaders(s1, key);
    CopyHeaders(s2, key);
    for (int i = 0; i < key.partCount; ++i) {
        uint32_t n = *key.parts[i].length <= key.parts[i].room ? *key.parts[i].length : key.parts[i].room;
        *s1.parts[i].length = n;
        *s2.parts[i].length = n;
        CipherMill::RandomBytes(s1.parts[i].bytes, n);
        for (uint32_t b = 0; b < n; ++b)
            s2.parts[i].bytes[b] = s1.parts[i].bytes[b] ^ key.parts[i].bytes[b];
    }
}

// Returns 6 when the shares' headers differ, or a component length differs or exceeds its buffer;
// these checks run before dst is touched. Otherwise writes the XOR of the shares and returns 0.
// For example, share1 byte 0x5A with share2 byte 0x33 gives key byte 0x69.
int Join(const View& dst, const View& s1, const View& s2)
{
    for (int h = 0; h < s1.headerCount; ++h)
        if (s1.headers[h] != s2.headers[h])
            return 6;
    for (int i = 0; i < s1.partCount; ++i)
        if (*s1.parts[i].length != *s2.parts[i].length || *s1.parts[i].length > s1.parts[i].room)
            return 6;
    CopyHeaders(dst, s1);
    for (int i = 0; i < s1.partCount; ++i) {
        uint32_t n = *s1.parts[i].length;
        *dst.parts[i].length = n;
        for (uint32_t b = 0; b < n; ++b)
            dst.parts[i].bytes[b] = s1.parts[i].bytes[b] ^ s2.parts[i].bytes[b];
    }
    return 0;
}

}  // namespace

// Defines the public operations for one record type by building its View. The protected variants
// reject a null key-store key with -1, and Split always reports 0.
#define PLUM_KEY_RECORD_DEFINITIONS(Record)                                                                            \
    int PLUM_keySerialize(uint8_t* out, const Record& key)                                                             \
    {                                                                                                                  \
        return Serialize(ViewOf(key), nullptr, out);                                                                   \
    }                                                                                                                  \
    int PLUM_keySerializeProtected(const PLUM_KmmAesKey* ks, uint8_t* out, const Record& key)                          \
    {                                                                                                                  \
        return ks == nullptr ? -1 : Serialize(ViewOf(key), ks, out);                                                   \
    }                                                                                                                  \
    int PLUM_keyParse(const uint8_t* in, uint32_t length, Record& key)                                                 \
    {                                                                                                                  \
        return Parse(ViewOf(key), nullptr, in, length);                                                                \
    }                                                                                                                  \
    int PLUM_keyParseProtected(const PLUM_KmmAesKey* ks, const uint8_t* in, uint32_t length, Record& key)              \
    {                                                                                                                  \
        return ks == nullptr ? -1 : Parse(ViewOf(key), ks, in, length);                                                \
    }                                                                                                                  \
    uint32_t PLUM_keySerialSize(const Record& key, uint32_t flags)                                                     \
    {                                                                                                                  \
        return SerialSize(ViewOf(key), (flags & PLUM_KEY_PROTECTED) != 0);                                             \
    }                                                                                                                  \
    void PLUM_keyCopy(Record& dst, const Record& src)                                                                  \
    {                                                                                                                  \
        CopySome(dst, src, [](int, bool) { return true; });                                                            \
    }                                                                                                                  \
    int PLUM_keyCompare(const Record& a, const Record& b)                                                              \
    {                                                                                                                  \
        return Compare(ViewOf(a), ViewOf(b));                                                                          \
    }                                                                                                                  \
    int PLUM_keySplit(const Record& key, Record& share1, Record& share2)                                               \
    {                                                                                                                  \
        Split(ViewOf(key), ViewOf(share1), ViewOf(share2));                                                            \
        return 0;                                                                                                      \
    }                                                                                                                  \
    int PLUM_keyJoin(Record& dst, const Record& share1, const Record& share2)                                          \
    {                                                                                                                  \
        return Join(ViewOf(dst), ViewOf(share1), ViewOf(share2));                                                      \
    }

PLUM_KEY_RECORD_DEFINITIONS(PLUM_SymmetricKey)
PLUM_KEY_RECORD_DEFINITIONS(PLUM_RsaKey)
PLUM_KEY_RECORD_DEFINITIONS(PLUM_Rsa3Key)
PLUM_KEY_RECORD_DEFINITIONS(PLUM_EcKey)
#undef PLUM_KEY_RECORD_DEFINITIONS

void PLUM_keyCopyPublic(PLUM_RsaKey& dst, const PLUM_RsaKey& src)
{
    // Public RSA part: the modulus, the public exponent and the headers; all other components come
    // out empty.
    CopySome(dst, src, [](int i, bool) { return i == PLUM_RSA_N || i == PLUM_RSA_E; });
}

void PLUM_keyCopyPublic(PLUM_Rsa3Key& dst, const PLUM_Rsa3Key& src)
{
    CopySome(dst, src, [](int i, bool) { return i == PLUM_RSA_N || i == PLUM_RSA_E; });
}

void PLUM_keyCopyPublic(PLUM_EcKey& dst, const PLUM_EcKey& src)
{
    // Keeps x and y, the components not marked secret.
    CopySome(dst, src, [](int, bool secret) { return !secret; });
}

void PLUM_keyCopyPrivate(PLUM_RsaKey& dst, const PLUM_RsaKey& src)
{
    // Everything except the public exponent.
    CopySome(dst, src, [](int i, bool) { return i != PLUM_RSA_E; });
}

void PLUM_keyCopyPrivate(PLUM_Rsa3Key& dst, const PLUM_Rsa3Key& src)
{
    // For this layout only the private and public exponents are kept.
    CopySome(dst, src, [](int i, bool) { return i == PLUM_RSA_D || i == PLUM_RSA_E; });
}

void PLUM_keyCopyPrivate(PLUM_EcKey& dst, const PLUM_EcKey& src)
{
    // Only d; x and y come out empty.
    CopySome(dst, src, [](int, bool secret) { return secret; });
}
