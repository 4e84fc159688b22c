#pragma once

#include "hfdll/HFDLLExport.h"

namespace HalvernFramework::NetSDK {

// Starts the socket system (version 2.2) when the framework library is loaded
// and cleans it up when it is unloaded.
class HFDLL_API SAutoSocketSystem {
private:
    SAutoSocketSystem();
    ~SAutoSocketSystem();
    SAutoSocketSystem(const SAutoSocketSystem&);
    SAutoSocketSystem& operator=(const SAutoSocketSystem&);

    static SAutoSocketSystem m_auto_socket_system;
};

}  // namespace HalvernFramework::NetSDK
