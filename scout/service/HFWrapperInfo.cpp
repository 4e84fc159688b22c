// The records the wrapper builds from framework v2's device descriptions.
#include <cwchar>

#include "scout/framework/Cmn/Common/SLogger.h"
#include "scout/service/HFWrapper.h"
#include "scout/service/UsbPrinterQuery.h"

using HalvernFramework::HFString;
using HalvernFramework::Common::Net::SNetDeviceInfo;
using HalvernFramework::Common::USB::SUSBDeviceInfo;

namespace {

// The longest device ID looked at for the maker and model.
constexpr int kLongestDeviceId = 4095;

void ConfigureLogging()
{
    HalvernFramework::Logger::ConfigureFromFile(L"./WinDebugAndFile.cfg");
}

CString Text(const HFString& text)
{
    return CString(text.c_str());
}

// The maker ("MFG" or "MANUFACTURER") and model ("MDL" or "MODEL") of an
// IEEE 1284 device ID; a later key overwrites an earlier one.
void GetMakerAndModel(CString deviceId, CString& maker, CString& model)
{
    deviceId = deviceId.Left(kLongestDeviceId);
    int position = 0;
    for (CString piece = deviceId.Tokenize(L";", position); position != -1;
         piece = deviceId.Tokenize(L";", position)) {
        const int colon = piece.Find(L':');
        if (colon < 0)
            continue;
        const CString key = piece.Left(colon);
        if (key.CompareNoCase(L"MFG") == 0 || key.CompareNoCase(L"MANUFACTURER") == 0)
            maker = piece.Mid(colon + 1);
        else if (key.CompareNoCase(L"MDL") == 0 || key.CompareNoCase(L"MODEL") == 0)
            model = piece.Mid(colon + 1);
    }
}

// "0x" and the four characters after key in a device path (fewer when the
// path ends sooner); empty when the key is absent.
CString GetUsbIdAfter(const CString& devicePath, const wchar_t* key)
{
    const int at = devicePath.Find(key);
    if (at < 0)
        return CString();
    return L"0x" + devicePath.Mid(at + static_cast<int>(wcslen(key)), 4);
}

void SetColumns(PrinterInfo& record)
{
    record.basiccolumn = 3;
    record.mode = 1;
    record.column1 = record.productname;
    record.column2 = record.devicename;
    record.column3 = record.ipaddress;
    record.column4 = record.location;
}

}  // namespace

PrinterInfo HFWrapper::GetPrinterInfo(SNetDeviceInfo device, bool fullInfo)
{
    (void)fullInfo;
    PrinterInfo record;
    ConfigureLogging();
    const CString address = Text(device.getIpAddress());
    const CString model = Text(device.getModelName());
    record.devicename = Text(device.getSysName());
    record.modelname = model;
    record.drivername = model;
    record.printername = model;
    record.discoveredmodelname = model;
    record.location = Text(device.getSysLocation());
    record.ipaddress = address;
    record.ipv6address = address;
    record.devicepath = address;
    record.macaddress = Text(device.getMacAddress());
    record.macaddress.Trim();
    record.macaddress.Remove(L' ');
    record.deviceid = Text(device.getDeviceId());
    record.ext = Text(device.getMakerText());
    record.systemdescription = Text(device.getDescription());
    record.serialnumber = Text(device.getSerialNumber());
    record.iotype = L"Network";
    record.iodetail = L"printer";
    record.listedprintername = L"[" + address + L"]" + model;
    record.vendor = Text(device.getVendorName());
    record.productname = record.vendor + L" " + model;
    SetColumns(record);
    return record;
}

PrinterInfo HFWrapper::GetPrinterInfo(SUSBDeviceInfo device)
{
    PrinterInfo record;
    ConfigureLogging();
    // The port name from the printing interface's registry values; a value
    // that is missing counts as empty or 0.
    const HalvernFramework::USBSDK::SMiscInfoMap& misc = device.getUSBDeviceInfo().getMiscInfo();
    auto baseName = misc.find(L"Base Name");
    auto portNumber = misc.find(L"Port Number");
    CString port;
    port.Format(L"%s%03d", baseName == misc.end() ? L"" : baseName->second.text.c_str(),
                portNumber == misc.end() ? 0 : static_cast<int>(portNumber->second.number));
    port = port.Left(127);

    record.deviceid = Text(device.getDeviceId());
    CString model = Text(device.getModelName());
    CString vendor = Text(device.getVendorName());
    if (record.deviceid.Find(L"ZOREZOD") >= 0 || record.deviceid.Find(L"Zorezod") >= 0 ||
        record.deviceid.Find(L"zorezod") >= 0) {
        // Such a device names itself in its device ID.
        model.Empty();
        vendor.Empty();
        GetMakerAndModel(record.deviceid, vendor, model);
    }
    record.devicename = model;
    record.modelname = model;
    record.drivername = model;
    record.devicepath = Text(device.getRegistryPath());
    if (record.deviceid.Find(L"EXT") > 0)
        UsbPrinterQuery::QueryVendorData(&record.ext, record.devicepath);
    record.pid = GetUsbIdAfter(record.devicepath, L"pid_");
    record.vid = GetUsbIdAfter(record.devicepath, L"vid_");
    record.iodetail = L"printer";
    record.iotype = L"Local";
    record.ipaddress = port;
    record.ipv6address = port;
    record.port = port;
    record.listedprintername = L"[" + port + L"]" + model;
    record.discoveredmodelname = model;
    record.printername = model;
    const int blank = vendor.Find(L' ');
    record.vendor = blank > 0 ? vendor.Left(blank) : vendor;
    record.productname = record.vendor + L" " + model;
    record.serialnumber = Text(device.getSerialNumber());
    SetColumns(record);
    return record;
}
