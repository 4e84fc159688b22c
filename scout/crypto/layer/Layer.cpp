/*
 * Keeps the layer's process-wide state in one lock-guarded object that is made on first use and
 * never deleted: the started flag, the open sessions, the key store and the random-number state.
 * C_Initialize creates the key store and marks the layer started. C_OpenSession then hands out
 * numbered sessions with default parameter words, and the close calls and C_Finalize wipe and free
 * them, C_Finalize also destroying the store. The lookup helpers and CrAL_StoreAccess take the
 * same lock as the entry points, so key store calls from other files are serialised with session
 * changes. Random bytes are drawn from the stored state, which C_SeedRandom replaces.
 */
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "scout/crypto/engine/CipherMillContainer.h"
#include "scout/crypto/engine/RandomGenerator.h"
#include "scout/crypto/engine/Wipe.h"
#include "scout/crypto/layer/LayerState.h"
#include "scout/crypto/layer/Session.h"
#include "win/sync.h"

namespace {

// C_OpenSession refuses a new session once this many are open, and the constructor reserves this
// much room in the list.
constexpr size_t MaxSessions = 101;

// The layer's state. The lock lives as long as the library, so a start or
// stop never races with its own lock; it guards the started flag, the session
// list and its counters, and the random-number state.
struct LayerState {
    CRITICAL_SECTION lock;
    bool started = false;
    // C_OpenSession hands this out and increments it; C_Initialize resets it to 1, so handles
    // restart after a finalize.
    uint32_t nextHandle = 1;
    std::vector<CrAL_Session*> sessions;
    // Null until C_Initialize creates the store.
    PLUM_KeyStore* store = nullptr;
    // Given a fresh state when the layer object is made. C_Initialize and C_Finalize leave it
    // alone, and C_SeedRandom overwrites it.
    uint8_t randomState[PLUM_RANDOM_STATE_BYTES];

    LayerState()
    {
        InitializeCriticalSection(&lock);
        sessions.reserve(MaxSessions);
        PLUM_randomFreshState(randomState);
    }
};

LayerState& Layer()
{
    // Since the object is never deleted, its lock is never deleted either, and a stop leaves it
    // usable for the next start.
    static LayerState* state = new LayerState;  // kept until the process ends
    return *state;
}

// Holds the layer lock for one scope. A Windows critical section can be re-entered by the thread
// that owns it, so a locked function may call another, as CrAL_EnterSession calls
// CrAL_FindSession.
class Locked {
public:
    Locked() { EnterCriticalSection(&Layer().lock); }
    ~Locked() { LeaveCriticalSection(&Layer().lock); }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;
};

// Called with the layer lock held. The session is zeroed before delete, so its parameters and key
// id do not remain in freed memory.
void FreeSession(CrAL_Session* s)
{
    // An operation still running loses its container and its round keys.
    release_CipherMillContainer(s->engine.container);
    s->engine.container = nullptr;
    CrAL_FreeAriaCell(s);
    PLUM_secureZero(s, sizeof *s);
    delete s;
}

void FreeAllSessions(LayerState& layer)
{
    for (CrAL_Session* s : layer.sessions)
        FreeSession(s);
    layer.sessions.clear();
}

}  // namespace

const uint8_t CrAL_FixedIv[16] = {0x5d, 0x1e, 0x08, 0xc2, 0xa7, 0xf3, 0x94, 0x6b,
                                  0x0e, 0x2c, 0x71, 0xd8, 0x5f, 0xa4, 0xb3, 0x96};

// Codes not listed give "unknown".
const char* CrAL_ResultText(uint32_t code)
{
    switch (code) {
    case CRAL_OK:
        return "Ok";
    case CRAL_FUNCTION_FAILED:
        return "Function failed";
    case CRAL_FUNCTION_NOT_SUPPORTED:
        return "Function not supported";
    case CRAL_PADDING_INVALID:
        return "Padding is invalid";
    case CRAL_ALGORITHM_INVALID:
        return "Algorithm is invalid";
    case CRAL_ENGINE_INVALID:
        return "Engine is invalid";
    case CRAL_SYMMETRIC_MODE_INVALID:
        return "Symmetric mode is invalid";
    case CRAL_KEY_SIZE_INVALID:
        return "Key size is invalid";
    case CRAL_MAPPING_TABLE_INVALID:
        return "Mapping table is invalid";
    case CRAL_KMM_INVALID:
        return "KMM is invalid";
    case CRAL_KEY_INVALID:
        return "Key is invalid";
    case CRAL_OPERATION_ACTIVE:
        return "Operation is active";
    case CRAL_OPERATION_NOT_INITIALIZED:
        return "Operation not initialized";
    case CRAL_TOO_MANY_SESSIONS:
        return "Too many open sessions";
    case CRAL_SESSION_HANDLE_INVALID:
        return "Session handle is invalid";
    case CRAL_NOT_INITIALIZED:
        return "CrAL not initialized";
    case CRAL_ALREADY_INITIALIZED:
        return "CrAL already initialized";
    case CRAL_INVALID_PARAMETER:
        return "Invalid parameter";
    default:
        return "unknown";
    }
}

bool CrAL_Started()
{
    Locked guard;
    return Layer().started;
}

CrAL_Session* CrAL_FindSession(uint32_t handle)
{
    Locked guard;
    for (CrAL_Session* s : Layer().sessions)
        if (s->handle == handle)
            return s;
    return nullptr;
}

// Reports CRAL_NOT_INITIALIZED before looking up the handle; *result is set on every path.
CrAL_Session* CrAL_EnterSession(uint32_t handle, uint32_t* result)
{
    Locked guard;
    if (!Layer().started) {
        *result = CRAL_NOT_INITIALIZED;
        return nullptr;
    }
    CrAL_Session* s = CrAL_FindSession(handle);
    *result = s ? CRAL_OK : CRAL_SESSION_HANDLE_INVALID;
    return s;
}

// The layer lock is held for the whole life of the object, so key store calls are serialised with
// session changes and with each other.
CrAL_StoreAccess::CrAL_StoreAccess()
{
    EnterCriticalSection(&Layer().lock);
}

CrAL_StoreAccess::~CrAL_StoreAccess()
{
    LeaveCriticalSection(&Layer().lock);
}

// Null before the first C_Initialize.
PLUM_KeyStore* CrAL_StoreAccess::store() const
{
    return Layer().store;
}

uint32_t C_Initialize()
{
    LayerState& layer = Layer();
    Locked guard;
    if (layer.started)
        return CRAL_ALREADY_INITIALIZED;
    // The store is made before started is set, so a failed create leaves the layer stopped.
    if (PLUM_kmmCreate(&layer.store) != PLUM_KMM_OK)
        return CRAL_FUNCTION_FAILED;
    layer.nextHandle = 1;
    layer.started = true;
    return CRAL_OK;
}

uint32_t C_Finalize()
{
    LayerState& layer = Layer();
    Locked guard;
    if (!layer.started)
        return CRAL_NOT_INITIALIZED;
    // Sessions are freed before the store is destroyed.
    FreeAllSessions(layer);
    PLUM_kmmDestroy(&layer.store);
    layer.started = false;
    return CRAL_OK;
}

uint32_t C_OpenSession(uint32_t* session)
{
    LayerState& layer = Layer();
    Locked guard;
    if (!layer.started)
        return CRAL_NOT_INITIALIZED;
    if (session == nullptr)
        return CRAL_INVALID_PARAMETER;
    if (layer.sessions.size() >= MaxSessions)
        return CRAL_TOO_MANY_SESSIONS;
    // nothrow makes an allocation failure return a code instead of throwing.
    auto* s = new (std::nothrow) CrAL_Session{};
    if (s == nullptr)
        return CRAL_SESSION_HANDLE_INVALID;
    s->handle = layer.nextHandle++;
    CrAL_FillOperationSlots(&s->slots);
    s->symmetric = CRAL_PAD_NONE + CRAL_ALG_AES + CRAL_MODE_CBC + 0xC0 + CRAL_ENGINE_CIPHERMILL;  // 0x010120C2
    s->asymmetric = CRAL_PAD_RSA_OAEP + CRAL_ALG_RSA + 0x110 + CRAL_ENGINE_CIPHERMILL;            // 0x03060112
    s->digest = CRAL_ALG_SHA1 + CRAL_ENGINE_CIPHERMILL;                                           // 0x000B0002
    // New sessions start symmetric and idle, and sign and verify copy the asymmetric word.
    s->sign = s->asymmetric;
    s->verify = s->asymmetric;
    s->encryptType = 0;
    s->state = CRAL_STATE_IDLE;
    layer.sessions.push_back(s);  // never reallocates: room for every session was made at load
    *session = s->handle;
    return CRAL_OK;
}

uint32_t C_CloseSession(uint32_t session)
{
    LayerState& layer = Layer();
    Locked guard;
    if (!layer.started)
        return CRAL_NOT_INITIALIZED;
    // Handle 0 returns CRAL_OK without a lookup.
    if (session == 0)
        return CRAL_OK;
    for (auto it = layer.sessions.begin(); it != layer.sessions.end(); ++it)
        if ((*it)->handle == session) {
            FreeSession(*it);
            // The iterator is not used after erase, because the function returns at once.
            layer.sessions.erase(it);
            return CRAL_OK;
        }
    return CRAL_SESSION_HANDLE_INVALID;
}

uint32_t C_CloseAllSessions()
{
    LayerState& layer = Layer();
    Locked guard;
    if (!layer.started)
        return CRAL_NOT_INITIALIZED;
    FreeAllSessions(layer);
    return CRAL_OK;
}

uint32_t C_SeedRandom(const uint8_t* seed, uint32_t length)
{
    LayerState& layer = Layer();
    Locked guard;
    if (!layer.started)
        return CRAL_NOT_INITIALIZED;
    if (seed == nullptr || length == 0)
        return CRAL_INVALID_PARAMETER;
    // A seed longer than the state is refused, and a shorter one is zero-padded; e.g. an 8-byte
    // seed leaves the rest of the state zero.
    if (length > PLUM_RANDOM_STATE_BYTES)
        return CRAL_FUNCTION_FAILED;
    std::memset(layer.randomState, 0, sizeof layer.randomState);
    std::memcpy(layer.randomState, seed, length);
    return CRAL_OK;
}

uint32_t C_GenerateRandom(uint8_t* out, uint32_t length)
{
    LayerState& layer = Layer();
    Locked guard;
    if (!layer.started)
        return CRAL_NOT_INITIALIZED;
    if (out == nullptr || length == 0)
        return CRAL_INVALID_PARAMETER;
    // The generator counts bits in 32 bits: long requests go in slices.
    constexpr uint32_t Slice = 1u << 24;
    for (uint32_t done = 0; done < length;) {
        // Each slice is at most 2^24 bytes, or 2^27 bits, e.g. 40,000,000 bytes go as 16,777,216,
        // 16,777,216 and 6,445,568. A failed slice returns at once, leaving the earlier slices
        // written.
        uint32_t n = length - done < Slice ? length - done : Slice;
        if (PLUM_randomGenerate(layer.randomState, n * 8, out + done) != 0)
            return CRAL_FUNCTION_FAILED;
        done += n;
    }
    return CRAL_OK;
}

// Copies the state under the lock; out needs PLUM_RANDOM_STATE_BYTES of room, and the started flag
// is not checked.
void CrAL_RandomState(uint8_t* out)
{
    Locked guard;
    std::memcpy(out, Layer().randomState, PLUM_RANDOM_STATE_BYTES);
}

uint32_t CrAL_OpenSessionCount()
{
    Locked guard;
    // The count is read under the lock, but sessions may open or close once it returns.
    return static_cast<uint32_t>(Layer().sessions.size());
}
