#pragma once

#include <cstdint>

#include "scout/framework/Cmn/Common/SNoncopyable.h"

namespace HalvernFramework {

// Starts what the framework's services need, once per process and counted:
// OpenSSL's thread call-backs, the crypto layer, the sockets, net-snmp, USB
// and the mDNS core (not in the settings dialog's copy). The services stop
// when the last user releases them. Callable from any thread.
class SInit : private SNoncopyable {
public:
    SInit() : m_initialised(false) {}
    ~SInit();

    // Starts the framework for this object once; a failed start is tried again.
    bool ensureInitialized();

    static bool Initialize();
    static void Deinitialize();

    // The start counts (framework, then each service), for tests.
    struct Counts {
        uint32_t framework, crypto, sockets, snmp, usb, mdns;
        bool operator==(const Counts&) const = default;
    };
    static Counts GetCounts();

private:
    static bool DoInitialize();
    static void DoDeinitialize();

    bool m_initialised;
};

}  // namespace HalvernFramework
