/*
 * Starts and stops an Avahi server that serves as the mDNS core. mDNS_Init creates a simple poll
 * and a server on that poll, set to advertise the host only when asked, and stores both in the
 * mDNS record. Shutdown comes in two steps: mDNS_StartExit frees the server and mDNS_FinalExit
 * frees the poll the server was built on, so they are called in that order. A test switch makes
 * every start fail.
 */
#include "scout/framework/Cmn/Common/mDNSCore.h"

#include <avahi-common/error.h>
#include <avahi-common/simple-watch.h>
#include <avahi-core/core.h>
#include <avahi-core/log.h>

#include <atomic>

#include "scout/framework/Cmn/Common/SLogger.h"

namespace HalvernFramework::mDNSCore {

namespace {

std::atomic<bool> s_failStart{false};

// The core's own log lines go to the framework's log.
void LogLine(AvahiLogLevel level, const char* text)
{
    // Debug is the default for any level not listed, so Avahi's debug lines are logged at debug.
    int framework = Logger::LEVEL_DEBUG;
    if (level == AVAHI_LOG_ERROR)
        framework = Logger::LEVEL_ERROR;
    else if (level == AVAHI_LOG_WARN)
        framework = Logger::LEVEL_WARN;
    else if (level == AVAHI_LOG_NOTICE || level == AVAHI_LOG_INFO)
        framework = Logger::LEVEL_INFO;
    HF_LOG(L"HF_CMN", framework, L"mDNS: %s", text);
}

}  // namespace

mStatus mDNS_Init(mDNS* m, mDNS_PlatformSupport*, CacheEntity*, uint32_t rrcachesize, bool AdvertiseLocalAddresses,
                  mDNSCallback*, void*)
{
    // A record that already holds a server is refused, so a second init does not replace the
    // first.
    if (!m || m->server || s_failStart)
        return mStatus_UnknownErr;
    // Avahi's log function is process-wide, so this applies to every Avahi server in the process.
    avahi_set_log_function(LogLine);
    AvahiSimplePoll* poll = avahi_simple_poll_new();
    if (!poll)
        return mStatus_UnknownErr;
    AvahiServerConfig config;
    avahi_server_config_init(&config);
    config.publish_hinfo = AdvertiseLocalAddresses;
    config.publish_addresses = AdvertiseLocalAddresses;
    config.publish_workstation = AdvertiseLocalAddresses;
    config.publish_domain = AdvertiseLocalAddresses;
    // With advertising off, all publishing is disabled and the server publishes no records.
    config.disable_publishing = !AdvertiseLocalAddresses;
    config.enable_wide_area = 0;
    config.n_cache_entries_max = rrcachesize;
    int error = 0;
    // The poll is never run: the core neither asks nor answers anything.
    AvahiServer* server = avahi_server_new(avahi_simple_poll_get(poll), &config, nullptr, nullptr, &error);
    // The config is freed on both paths, before the failure check.
    avahi_server_config_free(&config);
    if (!server) {
        HF_LOG(L"HF_CMN", Logger::LEVEL_ERROR, L"mDNS: %s", avahi_strerror(error));
        avahi_simple_poll_free(poll);
        return mStatus_UnknownErr;
    }
    // Both handles are stored only on success; on failure the record keeps its nulls.
    m->server = server;
    m->poll = poll;
    return mStatus_NoError;
}

void mDNS_StartExit(mDNS* m)
{
    if (m && m->server) {
        avahi_server_free(static_cast<AvahiServer*>(m->server));
        m->server = nullptr;
    }
}

void mDNS_FinalExit(mDNS* m)
{
    if (m && m->poll) {
        avahi_simple_poll_free(static_cast<AvahiSimplePoll*>(m->poll));
        m->poll = nullptr;
    }
}

void SetStartFailureForTests(bool fail)
{
    s_failStart = fail;
}

}  // namespace HalvernFramework::mDNSCore
