#pragma once

#include <cstdint>

namespace HalvernFramework::DiscoverySDK {

// The kinds of device a search reports.
class SWhatDiscover {
public:
    enum Kind : uint32_t { PRINTER = 0x01, SCANNER = 0x02, FAX = 0x04, FAX2 = 0x08, FAX3 = 0x10 };

    SWhatDiscover() : m_mask(0x1F) {}
    explicit SWhatDiscover(uint32_t mask) : m_mask(mask) {}

    uint32_t getWhatDiscover() const { return m_mask; }

private:
    uint32_t m_mask;
};

}  // namespace HalvernFramework::DiscoverySDK
