// The searches of the discovery wrapper and the collectors they fill.
#include "scout/service/HFWrapper.h"

#include "scout/framework/Cmn/Common/SInit.h"
#include "scout/framework/Cmn/Common/SLogger.h"
#include "scout/service/TimeTrace.h"

using HalvernFramework::Common::Net::SNetDeviceInfo;
using HalvernFramework::Common::USB::SUSBDeviceInfo;

namespace {

// Every device that a USB search reports, without the maker's model lists.
constexpr uint32_t kEveryUsbPrinter = 31;

void ConfigureLogging()
{
    HalvernFramework::Logger::ConfigureFromFile(L"./WinDebugAndFile.cfg");
}

}  // namespace

bool NDDCancelCallback::execute(const Parameters&)
{
    return !m_bCancel;
}

bool NetForEachFunctor::operator()(const SNetDeviceInfo& device)
{
    ConfigureLogging();
    HalvernFramework::SMutexLocker locker(m_mutex);
    m_devices.push_back(device);
    m_lastDevice = device;
    return true;
}

bool USBForEachFunctor::operator()(const SUSBDeviceInfo& device)
{
    ConfigureLogging();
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
    delete m_pCancelCallback;
}

void HFWrapper::SetCancel(bool cancel)
{
    if (m_pCancelCallback)
        m_pCancelCallback->SetCancel(cancel);
}

void HFWrapper::SearchAllPrinters(CString community, CString ioType, PrinterInfoList* out, NetForEachFunctor* functor)
{
    (void)community;
    (void)functor;
    std::vector<SUSBDeviceInfo> usbDevices;
    if (ioType.CompareNoCase(L"Local") == 0 || ioType.CompareNoCase(L"All") == 0)
        SearchAllUSBPrinters(&usbDevices);
    for (const SUSBDeviceInfo& device : usbDevices)
        out->push_back(GetPrinterInfo(device));
}

void HFWrapper::SearchAllUSBPrinters(std::vector<SUSBDeviceInfo>* out)
{
    TraceUtcTime(L"NOLT Performance issue::HFWrapper::SearchAllUSBPrinters start time :  %02d: %02d: %02d: %02d");
    ConfigureLogging();
    USBForEachFunctor functor;
    HalvernFramework::DiscoverySDK::SUSBDiscovery discovery{HalvernFramework::DiscoverySDK::SWhatDiscover(kEveryUsbPrinter)};
    discovery.forEachDevice(functor);
    *out = functor.getDevices();
    TraceUtcTime(L"NOLT Performance issue::HFWrapper::SearchAllUSBPrinters end time :  %02d: %02d: %02d: %02d");
}

bool HFWrapper::SearchPrinterByIpAddress(CString address, CString community, PrinterInfo* out, bool fullInfo)
{
    // Network discovery comes with the framework's network side.
    (void)address;
    (void)community;
    (void)out;
    (void)fullInfo;
    return false;
}
