// The device-list service's bridge to framework v2's discovery: the four
// searches (broadcast, USB, one address, an address range), the records they
// give, and single SNMP queries of a network printer. A search can be
// cancelled from another thread through the wrapper's call-back, which the
// framework polls.
#pragma once

#include <atomic>
#include <vector>

#include "scout/framework/Cmn/Common/ISCallback.h"
#include "scout/framework/Cmn/Common/Net/SNetDeviceInfo.h"
#include "scout/framework/Cmn/Common/SMutex.h"
#include "scout/framework/Cmn/Common/USB/SUSBDeviceInfo.h"
#include "scout/framework/Cmn/DiscoverySDK/SNetDiscovery.h"
#include "scout/framework/Cmn/DiscoverySDK/SUSBDiscovery.h"
#include "scout/service/PrinterInfo.h"
#include "win/cstring.h"
#include "win/types.h"

// The cancel call-back of a wrapper: true while the search may go on.
class NDDCancelCallback : public HalvernFramework::Common::ISCallback {
public:
    ~NDDCancelCallback() override = default;
    bool execute(const Parameters& parameters) override;
    void SetCancel(bool cancel) { m_bCancel = cancel; }

private:
    // Set by one thread while a search polls it on another.
    std::atomic<bool> m_bCancel{false};
};

// Collects the network printers a search reports, in arrival order, and
// keeps the last one for a thread that watches the search; that thread may
// have an event set after each report.
class NetForEachFunctor : public HalvernFramework::DiscoverySDK::ISNetForEachFunctor {
public:
    bool operator()(const HalvernFramework::Common::Net::SNetDeviceInfo& device) override;
    // The event set after each report (null: none). The caller keeps it
    // open until the search has ended or the event is taken back.
    void SetReportEvent(HANDLE event);
    // Not locked: read after the search or while holding m_mutex.
    std::vector<HalvernFramework::Common::Net::SNetDeviceInfo>& getDevices() { return m_devices; }
    // The caller holds m_mutex.
    HalvernFramework::Common::Net::SNetDeviceInfo getLastDevice() const { return m_lastDevice; }

    HalvernFramework::SMutex m_mutex;

private:
    std::vector<HalvernFramework::Common::Net::SNetDeviceInfo> m_devices;
    HalvernFramework::Common::Net::SNetDeviceInfo m_lastDevice;
    HANDLE m_hReportEvent = nullptr;  // under m_mutex
};

// Collects the USB printers an enumeration reports.
class USBForEachFunctor : public HalvernFramework::DiscoverySDK::ISUSBForEachFunctor {
public:
    bool operator()(const HalvernFramework::Common::USB::SUSBDeviceInfo& device) override;
    std::vector<HalvernFramework::Common::USB::SUSBDeviceInfo>& getDevices() { return m_devices; }

private:
    std::vector<HalvernFramework::Common::USB::SUSBDeviceInfo> m_devices;
};

class HFWrapper {
public:
    HFWrapper();
    ~HFWrapper();
    HFWrapper(const HFWrapper&) = delete;
    HFWrapper& operator=(const HFWrapper&) = delete;

    void SetCancel(bool cancel);

    // ioType "Network", "Local" or "All" (any case); USB records come first,
    // appended to out. The value form builds network records with every
    // extra SNMP query; the pointer form without them, each record allocated
    // for the caller to delete.
    void SearchAllPrinters(CString community, CString ioType, PrinterInfoList* out, NetForEachFunctor* functor);
    void SearchAllPrinters(CString community, CString ioType, std::vector<PrinterInfo*>* out,
                           NetForEachFunctor* functor);
    // Broadcast and multicast search of every local network; out becomes
    // what the functor collected.
    void SearchAllNetworkPrinters(std::vector<HalvernFramework::Common::Net::SNetDeviceInfo>* out, CString community,
                                  NetForEachFunctor* functor);
    void SearchAllUSBPrinters(std::vector<HalvernFramework::Common::USB::SUSBDeviceInfo>* out);
    // One address or host name; true when a printer answered (*out filled).
    bool SearchPrinterByIpAddress(CString address, CString community, PrinterInfo* out, bool fullInfo);
    // Every address from first to last (a last address ending in .255 stops
    // at .254); with out null the caller reads the devices from the functor
    // and none is queried for its information here.
    void SearchPrinterByIpRange(CString first, CString last, CString community, PrinterInfoList* out,
                                NetForEachFunctor* functor);

    PrinterInfo GetPrinterInfo(HalvernFramework::Common::Net::SNetDeviceInfo device, bool fullInfo);
    PrinterInfo GetPrinterInfo(HalvernFramework::Common::USB::SUSBDeviceInfo device);

    // One SNMP GET of the object of an information kind (NetworkInfoKind);
    // the session always comes from the stored record of the vendor name.
    // 1 after a text was taken for a kind other than 11, else 0. The
    // four-argument form empties *out first and retries once; the
    // three-argument form tries once and leaves *out as it was when nothing
    // answers. The community is not used.
    int GetNetworkInfo(CString address, CString community, CString* out, int kind);
    int GetNetworkInfo(CString address, CString* out, int kind);
    // The maker's extended device ID; 1 when the request was answered.
    int GetExtInfo(CString* out, CString address);
    // The MAC address (twelve upper-case hexadecimal digits) of the object,
    // or found by walking the interfaces' column; empty when none.
    CString GetMacAddressByOid(CString address, CString vendor, CString oid);
    CString GetMacAddressByWalk(CString address, CString vendor, CString columnOid);

private:
    // SNMPv3 for the discovery when the vendor's record holds it.
    void ApplyStoredSNMPSettings(HalvernFramework::DiscoverySDK::SNetDiscovery& discovery);
    void CollectDevices(const CString& community, const CString& ioType, NetForEachFunctor* functor,
                        std::vector<HalvernFramework::Common::Net::SNetDeviceInfo>& network,
                        std::vector<HalvernFramework::Common::USB::SUSBDeviceInfo>& usb);
    int QueryNetworkInfo(const CString& address, CString* out, int kind, uint32_t retries);

    NDDCancelCallback* m_pCancelCallback;
};
