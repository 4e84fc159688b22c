// The searches of the discovery wrapper and the collectors they fill.
#include "scout/service/HFWrapper.h"

#include "scout/framework/Cmn/Common/SInit.h"
#include "scout/framework/Cmn/Common/SLogger.h"
#include "scout/framework/Cmn/NetSDK/SIPAddress.h"
#include "scout/framework/Cmn/SNMPSDK2/SSNMPConfigStorage.h"
#include "scout/service/IPRangeIterator.h"
#include "scout/service/TimeTrace.h"
#include "scout/service/VendorName.h"
#include "win/event.h"

using HalvernFramework::Common::Net::SNetDeviceInfo;
using HalvernFramework::Common::USB::SUSBDeviceInfo;
using HalvernFramework::DiscoverySDK::SNetDiscovery;
using HalvernFramework::DiscoverySDK::SSNMPv3Credentials;
using HalvernFramework::NetSDK::SIPAddress;

namespace {

// Every device that a USB search reports, without the maker's model lists.
constexpr uint32_t kEveryUsbPrinter = 31;
// Printers, searched on both IP families.
constexpr uint32_t kPrinters = 1;
constexpr uint32_t kBothFamilies = 2;
// What the broadcast and by-address searches ask for: everything. The range
// search leaves out the interface number and the MAC address.
constexpr uint32_t kEverything = 0x1FB;
// Both masks go to the discovery calls as their information argument: kEverything to forEachDevice
// and findDeviceByIP, and kRangeInformation to findDevicesByRange.
constexpr uint32_t kRangeInformation = 0x13B;
// Milliseconds handed to setCancelCallback, together with the cancel callback, in each network
// search.
constexpr uint32_t kCancelPollMs = 250;

// The logger settings are reloaded from this file, relative to the current directory, at each
// search and at each device reported.
void ConfigureLogging()
{
    HalvernFramework::Logger::ConfigureFromFile(L"./WinDebugAndFile.cfg");
}

}  // namespace

// Returns true while no cancel has been requested; after SetCancel(true), every later call returns
// false.
bool NDDCancelCallback::execute(const Parameters&)
{
    return !m_bCancel;
}

// The mutex keeps the list, the last device and the event handle consistent with SetReportEvent
// and with any reader taking the same mutex. The event is set only after the device is stored, so
// a waiter woken by it finds the device. Returning true for every device never asks the search to
// stop.
bool NetForEachFunctor::operator()(const SNetDeviceInfo& device)
{
    ConfigureLogging();
    HalvernFramework::SMutexLocker locker(m_mutex);
    m_devices.push_back(device);
    m_lastDevice = device;
    if (m_hReportEvent)
        SetEvent(m_hReportEvent);
    return true;
}

void NetForEachFunctor::SetReportEvent(HANDLE event)
{
    // Taking the same mutex keeps a report from using a handle in the middle of a change. A null
    // event turns the signalling off.
    HalvernFramework::SMutexLocker locker(m_mutex);
    m_hReportEvent = event;
}

bool USBForEachFunctor::operator()(const SUSBDeviceInfo& device)
{
    ConfigureLogging();
    // Appends without a lock; SearchAllUSBPrinters reads the list only after forEachDevice has
    // returned.
    m_devices.push_back(device);
    return true;
}

HFWrapper::HFWrapper() : m_pCancelCallback(new NDDCancelCallback)
{
    // Each wrapper keeps one start of framework v2 for good: once started,
    // the framework runs until the process ends.
    HalvernFramework::SInit scoped;
    scoped.ensureInitialized();
    HalvernFramework::SInit::Initialize();
}

HFWrapper::~HFWrapper()
{
    // The wrapper owns the cancel callback it created in the constructor and deletes it here.
    delete m_pCancelCallback;
}

void HFWrapper::SetCancel(bool cancel)
{
    if (m_pCancelCallback)
        m_pCancelCallback->SetCancel(cancel);
}

void HFWrapper::CollectDevices(const CString& community, const CString& ioType, NetForEachFunctor* functor,
                               std::vector<SNetDeviceInfo>& network, std::vector<SUSBDeviceInfo>& usb)
{
    // ioType is compared without regard to case: "Network" runs the network search, "Local" the
    // USB search and "All" both. Any other value runs neither and leaves both lists empty.
    const bool all = ioType.CompareNoCase(L"All") == 0;
    if (ioType.CompareNoCase(L"Network") == 0 || all)
        SearchAllNetworkPrinters(&network, community, functor);
    if (ioType.CompareNoCase(L"Local") == 0 || all)
        SearchAllUSBPrinters(&usb);
}

void HFWrapper::SearchAllPrinters(CString community, CString ioType, PrinterInfoList* out, NetForEachFunctor* functor)
{
    std::vector<SNetDeviceInfo> network;
    std::vector<SUSBDeviceInfo> usb;
    CollectDevices(community, ioType, functor, network, usb);
    // USB records go into out first, then network records, even though the network search runs
    // first. Records are appended to whatever out already holds.
    for (const SUSBDeviceInfo& device : usb)
        out->push_back(GetPrinterInfo(device));
    for (const SNetDeviceInfo& device : network)
        out->push_back(GetPrinterInfo(device, true));
}

// Each record is allocated with new and its pointer appended, so the caller owns them. This
// overload passes false to GetPrinterInfo where the list overload passes true.
void HFWrapper::SearchAllPrinters(CString community, CString ioType, std::vector<PrinterInfo*>* out,
                                  NetForEachFunctor* functor)
{
    TraceUtcTime(L"NOLT Performance issue::HFWrapper::SearchAllPrinters start time :  %02d: %02d: %02d: %02d");
    std::vector<SNetDeviceInfo> network;
    std::vector<SUSBDeviceInfo> usb;
    CollectDevices(community, ioType, functor, network, usb);
    for (const SUSBDeviceInfo& device : usb)
        out->push_back(new PrinterInfo(GetPrinterInfo(device)));
    for (const SNetDeviceInfo& device : network)
        out->push_back(new PrinterInfo(GetPrinterInfo(device, false)));
    TraceUtcTime(L"NOLT Performance issue::HFWrapper::SearchAllPrinters end time :  %02d: %02d: %02d: %02d");
}

void HFWrapper::SearchAllNetworkPrinters(std::vector<SNetDeviceInfo>* out, CString community,
                                         NetForEachFunctor* functor)
{
    TraceUtcTime(L"NOLT Performance issue::HFWrapper::SearchAllNetworkPrinters start time :  %02d: %02d: %02d: %02d");
    ConfigureLogging();
    NetForEachFunctor own;
    // Without a caller's functor a local one collects the devices. With one, the caller's functor
    // receives, and signals, each device during the search.
    NetForEachFunctor& collector = functor ? *functor : own;
    {
        // The discovery lives only in this block, so it is destroyed before the collected devices
        // are copied to out.
        SNetDiscovery discovery(kPrinters, community, kBothFamilies);
        ApplyStoredSNMPSettings(discovery);
        // The cancel callback is set before the search starts, so SetCancel can still reach it.
        discovery.setCancelCallback(m_pCancelCallback, kCancelPollMs);
        discovery.forEachDevice(collector, true, kEverything);
    }
    *out = collector.getDevices();
    TraceUtcTime(L"NOLT Performance issue::HFWrapper::SearchAllNetworkPrinters end time :  %02d: %02d: %02d: %02d");
}

void HFWrapper::SearchAllUSBPrinters(std::vector<SUSBDeviceInfo>* out)
{
    TraceUtcTime(L"NOLT Performance issue::HFWrapper::SearchAllUSBPrinters start time :  %02d: %02d: %02d: %02d");
    ConfigureLogging();
    USBForEachFunctor functor;
    HalvernFramework::DiscoverySDK::SUSBDiscovery discovery{
        HalvernFramework::DiscoverySDK::SWhatDiscover(kEveryUsbPrinter)};
    // Runs without a cancel callback, and the devices are copied only after it returns.
    discovery.forEachDevice(functor);
    *out = functor.getDevices();
    TraceUtcTime(L"NOLT Performance issue::HFWrapper::SearchAllUSBPrinters end time :  %02d: %02d: %02d: %02d");
}

bool HFWrapper::SearchPrinterByIpAddress(CString address, CString community, PrinterInfo* out, bool fullInfo)
{
    HalvernFramework::SInit::Initialize();
    // A text that is neither an address nor a known name finds nothing; it
    // is not sent to the unspecified address.
    SIPAddress ip;
    // Host names are accepted as well as addresses; the resolved address is passed to
    // findDeviceByIP as text.
    if (!SIPAddress::FromStringOrHostName(address.GetString(), ip))
        return false;
    SNetDiscovery discovery(kPrinters, community, kBothFamilies);
    // The community is given to the constructor and set again here; ApplyStoredSNMPSettings may
    // then switch the discovery to SNMPv3.
    discovery.setCommunity(community.GetString());
    ApplyStoredSNMPSettings(discovery);
    discovery.setCancelCallback(m_pCancelCallback, kCancelPollMs);
    SNetDeviceInfo device;
    if (!discovery.findDeviceByIP(ip.toString(true).c_str(), device, kEverything))
        return false;
    // out may be null, in which case the search only reports whether a device answered.
    if (out)
        *out = GetPrinterInfo(device, fullInfo);
    return true;
}

void HFWrapper::SearchPrinterByIpRange(CString first, CString last, CString community, PrinterInfoList* out,
                                       NetForEachFunctor* functor)
{
    const IPAddressParts parts = SplitIPAddress(last, 1);
    if (parts.octet4 == L"255")
        last.Format(L"%s.%s.%s.%s", CIPRangeIterator::TrimLeadingZeros(parts.octet1).GetString(),
                    CIPRangeIterator::TrimLeadingZeros(parts.octet2).GetString(),
                    CIPRangeIterator::TrimLeadingZeros(parts.octet3).GetString(), L"254");
    HalvernFramework::SInit::Initialize();
    ConfigureLogging();
    NetForEachFunctor own;
    NetForEachFunctor& collector = functor ? *functor : own;
    {
        SNetDiscovery discovery(kPrinters, community, kBothFamilies);
        discovery.setCommunity(community.GetString());
        ApplyStoredSNMPSettings(discovery);
        SIPAddress from;
        SIPAddress to;
        // Ends that are no addresses give no range to search.
        if (!SIPAddress::FromStringOrHostName(first.GetString(), from) ||
            !SIPAddress::FromStringOrHostName(last.GetString(), to))
            return;
        const HalvernFramework::NetSDK::SIPAddressRange range(from, to);
        discovery.setCancelCallback(m_pCancelCallback, kCancelPollMs);
        // The range search asks for kRangeInformation rather than the kEverything used by the
        // other network searches.
        discovery.findDevicesByRange(collector, range, true, kRangeInformation);
    }
    // With a null out, the devices remain only in the collector: the caller's functor, if one was
    // given.
    if (!out)
        return;
    const std::vector<SNetDeviceInfo> devices = collector.getDevices();
    for (const SNetDeviceInfo& device : devices)
        out->push_back(GetPrinterInfo(device, true));
}

void HFWrapper::ApplyStoredSNMPSettings(SNetDiscovery& discovery)
{
    HalvernFramework::SInit scoped;
    scoped.ensureInitialized();
    using namespace HalvernFramework::SNMPSDK2;
    // Without a record the discovery keeps SNMPv1 and the caller's community.
    auto storage = SSNMPConfigStorageFactory::CreateDefault(GetVendorName().GetString());
    // With no storage, or a stored version other than 3, the discovery stays as the caller
    // configured it.
    if (!storage || storage->getVersion() != 3)
        return;
    SSNMPv3USMSessionSettings settings;
    storage->getSNMPSettings(settings);
    const SUSMSecurityParams& usm = settings.usm;
    // The stored privacy protocol, as the user chose it: a printer that
    // takes only AES is found too.
    const SSNMPv3Credentials credentials(
        usm.userName,
        usm.authProtocol == SUSMSecurityParams::HMAC_SHA_96 ? SSNMPv3Credentials::SHA : SSNMPv3Credentials::MD5,
        usm.privProtocol == SUSMSecurityParams::CFB128_AES_128 ? SSNMPv3Credentials::AES : SSNMPv3Credentials::DES,
        usm.authPassphrase, usm.privPassphrase);
    discovery.setSNMPv3Settings(credentials);
    // The version is switched only after the credentials are in place.
    discovery.setSNMPVersion(SNetDiscovery::SNMP_V3);
}
