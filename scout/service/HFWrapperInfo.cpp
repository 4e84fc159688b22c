// The records the wrapper builds from framework v2's device descriptions.
#include <cwchar>

#include "scout/framework/Cmn/Common/SInit.h"
#include "scout/framework/Cmn/Common/SLogger.h"
#include "scout/framework/Cmn/NetSDK/SIPAddress.h"
#include "scout/framework/Cmn/SNMPSDK2/SSNMPConfigStorage.h"
#include "scout/framework/Cmn/SNMPSDK2/SSNMPSession.h"
#include "scout/service/HFWrapper.h"
#include "scout/service/UsbPrinterQuery.h"
#include "scout/service/VendorName.h"
#include "win/debug.h"
#include "win/error.h"

using HalvernFramework::HFString;
using HalvernFramework::Common::Net::SNetDeviceInfo;
using HalvernFramework::Common::USB::SUSBDeviceInfo;
using HalvernFramework::SNMPSDK2::SSNMPOid;
using HalvernFramework::SNMPSDK2::SSNMPPDU;
using HalvernFramework::SNMPSDK2::SSNMPRes;
using HalvernFramework::SNMPSDK2::SSNMPSession;
using HalvernFramework::SNMPSDK2::SSNMPValue;
using HalvernFramework::SNMPSDK2::SSNMPVarBind;

namespace {

// Every query waits this long for each try.
constexpr uint32_t kQueryTimeoutMs = 1000;
constexpr int kKindStatus = 5;
constexpr int kKindMacAddress = 11;
const wchar_t* const kPhysAddressOfInterface1 = L"1.3.6.1.2.1.2.2.1.6.1";
const wchar_t* const kPhysAddressOfInterface2 = L"1.3.6.1.2.1.2.2.1.6.2";
const wchar_t* const kPhysAddressColumn = L"1.3.6.1.2.1.2.2.1.6";
const wchar_t* const kExtendedDeviceId = L"1.3.6.1.4.1.32473.11.5.11.53.33.4.1.2.1.1";

// The object that an information kind asks for.
const wchar_t* KindOid(int kind)
{
    switch (kind) {
    case 0:
        return L"1.3.6.1.4.1.32473.11.5.1.1.1.26.0";
    case 2:
        return kExtendedDeviceId;
    case kKindStatus:
        return L"1.3.6.1.4.1.32473.11.5.1.1.9.15.0";
    case 6:
        return L"1.3.6.1.2.1.1.1.0";
    case 7:
        return L"1.3.6.1.4.1.32473.11.5.1.1.1.4.0";
    case 8:
        return L"1.3.6.1.4.1.32473.11.5.11.81.10.1.4.0";
    case 9:
        return L"1.3.6.1.4.1.32473.11.5.11.81.10.1.5.0";
    case 10:
        return L"1.3.6.1.4.1.32473.11.5.11.81.10.1.6.0";
    case kKindMacAddress:
        return kPhysAddressOfInterface2;
    default:
        return L"1.3.6.1.4.1.32473.11.5.1.12.2.5.0";
    }
}

// A session to the address with the vendor's stored record. An address text
// that is neither a literal nor a known name gets no session: nothing is
// sent to the unspecified address.
bool OpenSession(SSNMPSession& session, const CString& address, const CString& vendor, uint32_t retries)
{
    HalvernFramework::NetSDK::SIPAddress peer;
    if (!HalvernFramework::NetSDK::SIPAddress::FromStringOrHostName(address.GetString(), peer))
        return false;
    auto storage = HalvernFramework::SNMPSDK2::SSNMPConfigStorageFactory::CreateDefault(vendor.GetString());
    return SSNMPSession::Create(session, peer, storage, kQueryTimeoutMs, retries, true) == SSNMPRes::SUCCESS;
}

// One request of one object; its first binding, when the agent answered
// with one. An answer without bindings counts as a failed request.
bool Request(SSNMPSession& session, SSNMPPDU::Type type, const wchar_t* oidText, SSNMPVarBind& first)
{
    SSNMPOid oid;
    SSNMPOid::FromString(oidText, oid);
    SSNMPPDU request(type);
    request.addVarBind(oid, SSNMPValue::makeNull());
    SSNMPPDU response;
    if (session.sendSync(request, response) != SSNMPRes::SUCCESS || response.getVarBinds().empty())
        return false;
    first = *response.getVarBinds().begin();
    return true;
}

// Twelve upper-case hexadecimal digits of a six-byte value; empty for any other.
CString MacText(const SSNMPValue& value)
{
    size_t length = 0;
    const auto* bytes = static_cast<const unsigned char*>(value.getRawData(length));
    if (!bytes || length != 6)
        return CString();
    CString text;
    for (size_t i = 0; i < length; ++i)
        text.AppendFormat(L"%X%X", bytes[i] >> 4, bytes[i] & 0x0F);
    return text;
}

CString OidText(const SSNMPOid& oid)
{
    return CString(oid.toString().c_str());
}

// The longest device ID looked at for the maker and model.
constexpr int kLongestDeviceId = 4095;

void ConfigureInfoLogging()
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
    for (CString piece = deviceId.Tokenize(L";", position); position != -1; piece = deviceId.Tokenize(L";", position)) {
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

// The maker, then the model, naming the maker once: many printers give a
// model name that begins with the maker's ("MFG:Halvern;MDL:Halvern LX-4200;"),
// which is then the product name as it stands.
CString ProductName(const CString& vendor, const CString& model)
{
    const int length = vendor.GetLength();
    if (length > 0 && model.GetLength() >= length && model.Left(length).CompareNoCase(vendor) == 0 &&
        (model.GetLength() == length || model[length] == L' '))
        return model;
    return vendor + L" " + model;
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
    PrinterInfo record;
    ConfigureInfoLogging();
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
    record.productname = ProductName(record.vendor, model);
    SetColumns(record);
    if (!fullInfo)
        return record;
    ConfigureInfoLogging();
    if (record.macaddress.IsEmpty())
        record.macaddress = GetMacAddressByWalk(address, GetVendorName(), kPhysAddressColumn);
    // Only a device that gave its MAC address is asked for more.
    if (!record.macaddress.IsEmpty()) {
        if (record.deviceid.Find(L"EXT") >= 0 && record.ext.IsEmpty())
            GetExtInfo(&record.ext, address);
        if (record.status.IsEmpty())
            GetNetworkInfo(address, &record.status, kKindStatus);
    }
    return record;
}

PrinterInfo HFWrapper::GetPrinterInfo(SUSBDeviceInfo device)
{
    PrinterInfo record;
    ConfigureInfoLogging();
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
    record.productname = ProductName(record.vendor, model);
    record.serialnumber = Text(device.getSerialNumber());
    SetColumns(record);
    return record;
}

int HFWrapper::QueryNetworkInfo(const CString& address, CString* out, int kind, uint32_t retries)
{
    SSNMPSession session;
    if (!OpenSession(session, address, GetVendorName(), retries))
        return 0;
    SSNMPVarBind answer;
    if (!Request(session, SSNMPPDU::GET, KindOid(kind), answer)) {
        if (kind == kKindMacAddress)
            *out = GetMacAddressByOid(address, GetVendorName(), kPhysAddressOfInterface1);
        return 0;
    }
    const SSNMPValue& value = answer.value;
    if (kind == kKindMacAddress) {
        // Whatever is not a MAC address on interface 2 (no such object, another
        // length, another type) sends the query on to interface 1.
        *out = value.getType() == SSNMPValue::OctetString ? MacText(value) : CString();
        if (out->IsEmpty())
            *out = GetMacAddressByOid(address, GetVendorName(), kPhysAddressOfInterface1);
        return 0;
    }
    if (value.getType() == SSNMPValue::Integer) {
        out->Format(L"%d", static_cast<int>(value.toInt64()));
        return 0;
    }
    if (value.getType() != SSNMPValue::OctetString)
        return 0;
    if (kind == kKindStatus) {
        size_t length = 0;
        const auto* bytes = static_cast<const unsigned char*>(value.getRawData(length));
        if (!bytes || length == 0)
            return 0;
        // A later bit wins: an error over a warning over ready.
        if (bytes[0] & 1)
            *out = L"Normal";
        if (bytes[0] & 2)
            *out = L"Warning";
        if (bytes[0] & 4)
            *out = L"Error";
        return 1;
    }
    *out = value.toString().c_str();
    return 1;
}

int HFWrapper::GetNetworkInfo(CString address, CString community, CString* out, int kind)
{
    (void)community;
    if (!out)
        return 0;
    out->Empty();
    return QueryNetworkInfo(address, out, kind, 1);
}

int HFWrapper::GetNetworkInfo(CString address, CString* out, int kind)
{
    if (!out)
        return 0;
    try {
        return QueryNetworkInfo(address, out, kind, 0);
    } catch (...) {
        CString line;
        line.Format(L"Error Occured while getting GetNetworkInfo[HFWrapper Line No:740] for IP Address:%s Error "
                    L"Code:%lu ",
                    address.GetString(), static_cast<unsigned long>(GetLastError()));
        OutputDebugStringW(line);
        return 0;
    }
}

int HFWrapper::GetExtInfo(CString* out, CString address)
{
    HalvernFramework::SInit init;
    init.ensureInitialized();
    SSNMPSession session;
    if (!OpenSession(session, address, GetVendorName(), 1))
        return 0;
    SSNMPVarBind answer;
    if (!Request(session, SSNMPPDU::GET, kExtendedDeviceId, answer))
        return 0;
    if (out && OidText(answer.oid) == kExtendedDeviceId && answer.value.hasValue())
        *out = answer.value.toString().c_str();
    return 1;
}

CString HFWrapper::GetMacAddressByOid(CString address, CString vendor, CString oid)
{
    HalvernFramework::SInit init;
    init.ensureInitialized();
    SSNMPSession session;
    if (!OpenSession(session, address, vendor, 1))
        return CString();
    SSNMPVarBind answer;
    if (!Request(session, SSNMPPDU::GET, oid, answer) || OidText(answer.oid) != oid || !answer.value.hasValue())
        return CString();
    return MacText(answer.value);
}

namespace {

// The bindings of one column, each GETNEXT over a session of its own. False
// when a request fails before anything was collected, or when an answer
// has no binding or an error status.
bool WalkColumn(const CString& address, const CString& vendor, const CString& columnOid,
                std::vector<SSNMPVarBind>& collected)
{
    const int tailAt = columnOid.ReverseFind(L'.');
    const CString tail = tailAt < 0 ? columnOid : columnOid.Mid(tailAt);
    CString next = columnOid;
    SSNMPOid previous;
    SSNMPOid::FromString(next.GetString(), previous);
    for (;;) {
        HalvernFramework::SInit init;
        init.ensureInitialized();
        SSNMPSession session;
        if (!OpenSession(session, address, vendor, 1))
            return !collected.empty();
        SSNMPOid oid;
        SSNMPOid::FromString(next.GetString(), oid);
        SSNMPPDU request(SSNMPPDU::GETNEXT);
        request.addVarBind(oid, SSNMPValue::makeNull());
        SSNMPPDU response;
        if (session.sendSync(request, response) != SSNMPRes::SUCCESS)
            return !collected.empty();
        if (response.getVarBinds().empty() || response.getErrorStatus() != SSNMPPDU::NO_ERROR_STATUS)
            return false;
        SSNMPVarBind answer = *response.getVarBinds().begin();
        const CString returned = OidText(answer.oid);
        // Still in the column: the tail stands where it stands in the column's identifier.
        if (tailAt < 0 || returned.Mid(tailAt, tail.GetLength()) != tail)
            return true;
        // An agent that does not move forward would keep the walk going forever.
        if (!(previous < answer.oid))
            return true;
        collected.push_back(answer);
        previous = answer.oid;
        next = returned;
    }
}

}  // namespace

CString HFWrapper::GetMacAddressByWalk(CString address, CString vendor, CString columnOid)
{
    std::vector<SSNMPVarBind> collected;
    if (!WalkColumn(address, vendor, columnOid, collected))
        return CString();
    for (const SSNMPVarBind& binding : collected) {
        const CString mac = MacText(binding.value);
        const CString oid = OidText(binding.oid);
        if (!mac.IsEmpty() &&
            (oid.CompareNoCase(kPhysAddressOfInterface1) == 0 || oid.CompareNoCase(kPhysAddressOfInterface2) == 0))
            return mac;
    }
    return CString();
}
