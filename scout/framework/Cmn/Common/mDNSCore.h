#pragma once

#include <cstdint>

// The mDNS core, as far as the framework's start-up uses it: it is started
// with a record cache and stopped, never asked or told anything. It runs
// without a thread and sends nothing of its own accord.
namespace HalvernFramework::mDNSCore {

typedef int32_t mStatus;
enum : mStatus { mStatus_NoError = 0, mStatus_UnknownErr = -65537 };

// One core: the responder and its event loop, null while stopped.
struct mDNS {
    void* server = nullptr;
    void* poll = nullptr;
};
struct mDNS_PlatformSupport {};
// One record of the cache; the core keeps its own storage, so only the count matters.
struct CacheEntity {};

typedef void mDNSCallback(mDNS* m, mStatus result);

mStatus mDNS_Init(mDNS* m, mDNS_PlatformSupport* p, CacheEntity* rrcachestorage, uint32_t rrcachesize,
                  bool AdvertiseLocalAddresses, mDNSCallback* Callback, void* Context);
void mDNS_StartExit(mDNS* m);
void mDNS_FinalExit(mDNS* m);

// Tests: makes every mDNS_Init fail while set.
void SetStartFailureForTests(bool fail);

}  // namespace HalvernFramework::mDNSCore
