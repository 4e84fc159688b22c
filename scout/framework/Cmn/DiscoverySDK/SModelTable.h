#pragma once

#include <initializer_list>
#include <vector>

#include "scout/framework/Cmn/Common/THFString.h"

namespace HalvernFramework::DiscoverySDK {

// The maker's product data that the device-ID tests match against: three
// lists of model-series names of scanning models (any connection, network
// only, USB only), the model-family prefixes and the model number of the
// partner-branded printer. Compiled-in defaults; the file "DeviceModels.ini"
// of the working folder replaces any of them:
//     [Models]
//     Scanners=<name>,<name>,...
//     NetworkScanners=...
//     UsbScanners=...
//     FamilyPrefixes=...
//     PartnerModel=<model number>
class SModelTable {
public:
    // The defaults with the configuration file's entries over them; read once.
    static const SModelTable& Current();
    static SModelTable Defaults();
    // The table with the entries of an ini file over it; a missing file or
    // key keeps what the table holds.
    void loadFile(const HFString& path);

    // Null-terminated lists for IsInModelList.
    const wchar_t* const* scanners() const { return m_scanners.names(); }
    const wchar_t* const* networkScanners() const { return m_networkScanners.names(); }
    const wchar_t* const* usbScanners() const { return m_usbScanners.names(); }
    const std::vector<HFString>& familyPrefixes() const { return m_familyPrefixes.texts; }
    const HFString& partnerModel() const { return m_partnerModel; }

private:
    // Names and a null-terminated array of pointers into them.
    struct SList {
        SList() { assign({}); }
        SList(std::initializer_list<const wchar_t*> items);
        SList(const SList& other) { assign(other.texts); }
        SList& operator=(const SList& other)
        {
            if (this != &other)
                assign(other.texts);
            return *this;
        }
        void assign(const std::vector<HFString>& items);
        const wchar_t* const* names() const { return pointers.data(); }

        std::vector<HFString> texts;
        std::vector<const wchar_t*> pointers;
    };

    SList m_scanners;
    SList m_networkScanners;
    SList m_usbScanners;
    SList m_familyPrefixes;
    HFString m_partnerModel;
};

}  // namespace HalvernFramework::DiscoverySDK
