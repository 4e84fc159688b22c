/*
 * Holds a bit mask of wanted device kinds, one bit per kind, with ALL as the union of all four;
 * the default is ALL. The constructor and setter keep only the low 32 bits of the value, and each
 * test checks a single bit.
 */
#pragma once

#include <cstdint>

#include "hfdll/HFDLLExport.h"

namespace HalvernFramework::DiscoverySDK {

// Which kinds of device a discovery reports.
class HFDLL_API SWhatDiscover {
public:
    enum {
        PRINTER = 0x1,
        SCANNER = 0x2,
        FAX = 0x4,
        FAX2 = 0x8,
        ALL = 0xF,
    };

    SWhatDiscover() : m_mask(ALL) {}
    explicit SWhatDiscover(unsigned long mask) : m_mask(static_cast<uint32_t>(mask)) {}

    void setWhatDiscover(unsigned long mask) { m_mask = static_cast<uint32_t>(mask); }
    unsigned long getWhatDiscover() const { return m_mask; }
    bool isPrinterDiscover() const { return (m_mask & PRINTER) != 0; }
    bool isScannerDiscover() const { return (m_mask & SCANNER) != 0; }
    bool isFaxDiscover() const { return (m_mask & FAX) != 0; }
    bool isFax2Discover() const { return (m_mask & FAX2) != 0; }

private:
    uint32_t m_mask;
};

}  // namespace HalvernFramework::DiscoverySDK
