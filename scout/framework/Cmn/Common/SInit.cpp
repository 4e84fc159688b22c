/*
 * Starts and stops the framework's shared services under one process-wide lock, counting every
 * start so only the first user starts a service and only the last one stops it. Initialize raises
 * the framework count, and on its first start DoInitialize installs OpenSSL thread call-backs,
 * then walks the Services table in order, starting each row through StartCounted. If a row fails
 * to start, its message is logged, the rows already started are stopped in reverse order and the
 * saved call-backs are restored. DoDeinitialize stops the table in reverse and then restores the
 * call-backs.
 */
#include "scout/framework/Cmn/Common/SInit.h"

#include <openssl/crypto.h>

#include <vector>

#include "scout/crypto/layer/CrAL.h"
#include "scout/framework/Cmn/Common/SFrameworkVariant.h"
#include "scout/framework/Cmn/Common/SLogger.h"
#include "scout/framework/Cmn/Common/SMutex.h"
#include "scout/framework/Cmn/Common/SSharedPtr.h"
#include "scout/framework/Cmn/Common/mDNSCore.h"
#include "scout/framework/Cmn/SNMPSDK2/SNetSnmpLibrary.h"
#include "win/thread.h"
#include "win/winsock.h"

namespace HalvernFramework {

namespace {

// Starts and stops run under one lock: the device-list service and the search
// dialog start the framework from threads of their own.
SMutex s_initLock;
// Counts Initialize calls not yet matched by Deinitialize. The service counts below are changed
// only through StartCounted and StopCounted, which run inside DoInitialize and DoDeinitialize
// while s_initLock is held.
uint32_t s_frameworkCount = 0;
uint32_t s_cryptoCount = 0;
uint32_t s_socketCount = 0;
uint32_t s_snmpCount = 0;
uint32_t s_usbCount = 0;
uint32_t s_mdnsCount = 0;

// OpenSSL's lock table and the call-backs installed before ours. OpenSSL 3
// locks itself: it asks for one lock and keeps no call-backs.
typedef unsigned long (*IdCallback)();
typedef void (*LockingCallback)(int mode, int n, const char* file, int line);
// One mutex per OpenSSL lock number; Locking indexes this table by n.
std::vector<SSharedPtr<SMutex>> s_sslLocks;
IdCallback s_savedIdCallback = nullptr;
LockingCallback s_savedLockingCallback = nullptr;

[[maybe_unused]] unsigned long ThreadId()
{
    return GetCurrentThreadId();
}

// An n outside the table is ignored; the CRYPTO_LOCK bit in mode locks, otherwise the lock is
// released.
[[maybe_unused]] void Locking(int mode, int n, const char*, int)
{
    if (n < 0 || static_cast<size_t>(n) >= s_sslLocks.size())
        return;
    if (mode & CRYPTO_LOCK)
        s_sslLocks[n]->lock();
    else
        s_sslLocks[n]->unlock();
}

void InstallSslCallbacks()
{
    // Built from empty, so its size is exactly CRYPTO_num_locks(), the range Locking accepts.
    s_sslLocks.clear();
    for (int i = 0; i < CRYPTO_num_locks(); ++i)
        s_sslLocks.push_back(SSharedPtr<SMutex>(new SMutex));
    // The call-backs in place before ours are saved first, so RestoreSslCallbacks can put them
    // back.
    s_savedIdCallback = reinterpret_cast<IdCallback>(CRYPTO_get_id_callback());
    s_savedLockingCallback = reinterpret_cast<LockingCallback>(CRYPTO_get_locking_callback());
    CRYPTO_set_id_callback(ThreadId);
    CRYPTO_set_locking_callback(Locking);
}

void RestoreSslCallbacks()
{
    // The saved call-backs go back before the table is cleared, so Locking is no longer installed
    // when its locks disappear.
    CRYPTO_set_id_callback(s_savedIdCallback);
    CRYPTO_set_locking_callback(s_savedLockingCallback);
    s_sslLocks.clear();
    s_savedIdCallback = nullptr;
    s_savedLockingCallback = nullptr;
}

// The mDNS core with its record cache.
SMutex s_mdnsLock;
mDNSCore::mDNS s_mdns;
mDNSCore::mDNS_PlatformSupport s_mdnsPlatform;
// The cache is a fixed array of this many entries handed to mDNS_Init; it lives for the whole
// process.
const uint32_t kCacheEntries = 500;
mDNSCore::CacheEntity s_mdnsCache[kCacheEntries];

bool StartCrypto()
{
    return C_Initialize() == CRAL_OK;
}

void StopCrypto()
{
    C_Finalize();
}

bool StartSockets()
{
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
}

void StopSockets()
{
    WSACleanup();
}

bool StartUsb()
{
    return true;  // the USB layer needs no start
}

void StopUsb()
{
}

bool StartMdns()
{
    // A lock of its own, apart from s_initLock, guards the mDNS core during init and exit.
    SMutexLocker locker(s_mdnsLock);
    return mDNSCore::mDNS_Init(&s_mdns, &s_mdnsPlatform, s_mdnsCache, kCacheEntries, false, nullptr, nullptr) ==
           mDNSCore::mStatus_NoError;
}

void StopMdns()
{
    SMutexLocker locker(s_mdnsLock);
    // Exit runs in two steps, StartExit before FinalExit.
    mDNSCore::mDNS_StartExit(&s_mdns);
    mDNSCore::mDNS_FinalExit(&s_mdns);
}

// One row of the service table: its count, its start and stop functions, and the level and message
// logged when its start fails; the USB row has no message, and its start always succeeds.
struct SService {
    uint32_t* count;
    bool (*start)();
    void (*stop)();
    int failureLevel;
    const wchar_t* failure;
};

// Only the rise from 0 to 1 calls start; a count of 2 becomes 3 and returns true at once. A failed
// start takes the increment back, so the count returns to 0.
bool StartCounted(const SService& service)
{
    if (++*service.count > 1)
        return true;
    if (service.start())
        return true;
    --*service.count;
    return false;
}

void StopCounted(const SService& service)
{
    // Stop runs only for the last user; a count already at 0 stays at 0 rather than wrapping.
    if (*service.count == 1)
        service.stop();
    if (*service.count >= 1)
        --*service.count;
}

// In the order of the start; the settings dialog's copy has no mDNS core.
std::vector<SService> Services()
{
    std::vector<SService> services = {{&s_cryptoCount, StartCrypto, StopCrypto, Logger::LEVEL_ERROR,
                                       L"SInit::DoInitialize: unable to initialize CrAL system"},
                                      {&s_socketCount, StartSockets, StopSockets, Logger::LEVEL_TRACE,
                                       L"[ERROR] SInit::DoInitialize: unable to initialize socket system"},
                                      {&s_snmpCount, SNMPSDK2::NetSnmpStart, SNMPSDK2::NetSnmpStop, Logger::LEVEL_TRACE,
                                       L"[ERROR] SInit::DoInitialize: unable to initialize SNMP2"},
                                      {&s_usbCount, StartUsb, StopUsb, Logger::LEVEL_TRACE, nullptr}};
    // The mDNS row is appended last only in the ScoutDlg variant, so it starts last and stops
    // first. Start and stop both rebuild this table, so the variant must be the same at both.
    if (Inner::g_frameworkVariant == Inner::SFrameworkVariant::ScoutDlg)
        services.push_back({&s_mdnsCount, StartMdns, StopMdns, Logger::LEVEL_TRACE,
                            L"[ERROR] SInit::DoInitialize: unable to initialize mDNS"});
    return services;
}

}  // namespace

SInit::~SInit()
{
    // Releases this object's start only if ensureInitialized succeeded.
    if (m_initialised)
        Deinitialize();
}

bool SInit::ensureInitialized()
{
    // Each object holds at most one framework count; a failed start leaves m_initialised false, so
    // the next call tries again.
    if (!m_initialised)
        m_initialised = Initialize();
    return m_initialised;
}

bool SInit::Initialize()
{
    SMutexLocker locker(s_initLock);
    // A second caller sees the count rise to 2 and returns without starting anything; a failed
    // first start puts the count back to 0.
    if (++s_frameworkCount > 1)
        return true;
    if (DoInitialize())
        return true;
    --s_frameworkCount;
    return false;
}

void SInit::Deinitialize()
{
    SMutexLocker locker(s_initLock);
    // Only the last user stops the services; a count of 0 is left as it is.
    if (s_frameworkCount == 1)
        DoDeinitialize();
    if (s_frameworkCount >= 1)
        --s_frameworkCount;
}

bool SInit::DoInitialize()
{
    InstallSslCallbacks();
    const std::vector<SService> services = Services();
    for (size_t step = 0; step < services.size(); ++step) {
        if (StartCounted(services[step]))
            continue;
        HF_LOG(L"HF_CMN", services[step].failureLevel, L"%ls", services[step].failure);
        // The failed row has already undone its own count, so only the earlier rows are stopped,
        // in reverse order: a failure at step 2 stops step 1, then step 0.
        while (step-- > 0)
            StopCounted(services[step]);
        RestoreSslCallbacks();
        return false;
    }
    return true;
}

void SInit::DoDeinitialize()
{
    const std::vector<SService> services = Services();
    // Stops in the reverse of the start order, last row first.
    for (size_t step = services.size(); step-- > 0;)
        StopCounted(services[step]);
    RestoreSslCallbacks();
}

SInit::Counts SInit::GetCounts()
{
    SMutexLocker locker(s_initLock);
    // A snapshot taken under the lock, so all six counts match one moment.
    return {s_frameworkCount, s_cryptoCount, s_socketCount, s_snmpCount, s_usbCount, s_mdnsCount};
}

}  // namespace HalvernFramework
