// The device-list page's printer search: the worker, ScoutDlg's two calls,
// the device-list parsers and the merge.
#include <algorithm>
#include <cwchar>

#include "app/discovery/LocationReads.h"
#include "app/discovery/PrinterAccess.h"
#include "app/discovery/SNMPDeviceQueries.h"
#include "app/discovery/SysUtil.h"
#include "app/discovery/XmlDocHelper.h"
#include "app/program/AddressChecks.h"
#include "app/program/AppSettings.h"
#include "app/wizard/CDlgDeviceList.h"
#include "engine/util/SNMPHelper.h"
#include "win/clock.h"
#include "win/gdiplus.h"
#include "win/module.h"
#include "win/thread.h"
#include "win/wait.h"

// Raised by StartSearch and by the worker, and lowered by the worker once every list is filled, or
// by StartSearch when no thread could be made; while it is 1, a running worker serves any new
// start.
std::atomic<BYTE> SearchInProgress{0};
// Set by MergeFoundDevices from the ini's ModelID text before its case is changed for the model
// test.
CString currentModelId;

namespace {

// Each answer gives at most this many device entries; any beyond it are left unread.
constexpr int kAnswerEntries = 20;
// The power-save query is made at most four times, so up to three pauses (300 ms) are spent.
constexpr int kPowerSaveCalls = 4;
constexpr DWORD kPowerSavePauseMs = 100;
constexpr int kIniTextChars = 256;

// ScoutDlg's exports as TesselApp binds them.
typedef int(WINAPI* GetConnectedUSBDevicesFunc)(HGLOBAL* answer);
typedef int(WINAPI* GetConnectedNWDevicesFunc)(HGLOBAL* answer, const wchar_t* communityKey);
typedef int(WINAPI* FreeDeviceListFunc)(HGLOBAL* answer);

// The export is cast through a plain function-pointer type so that it can become any of the
// typedefs above; a missing export gives null.
template <class Entry> Entry Bind(HMODULE library, const char* name)
{
    return reinterpret_cast<Entry>(reinterpret_cast<void (*)()>(GetProcAddress(library, name)));
}

// One call of an export of ScoutDlg, loaded for it and unloaded after it;
// the answer goes to `parse` and is freed. Nothing is called unless the
// library has both the export and FreeDeviceList, so no answer stays unfreed.
template <class Call, class Parse> void CallScoutDlg(const char* exportName, Call call, Parse parse)
{
    // The library is loaded for this one call and freed at the end whatever the outcome, so no
    // export pointer is kept past this function.
    HMODULE library = LoadLibraryW(L"ScoutDlg.dll");
    if (!library)
        return;
    auto* entry = GetProcAddress(library, exportName);
    const FreeDeviceListFunc freeList = Bind<FreeDeviceListFunc>(library, "FreeDeviceList");
    if (entry && freeList) {
        HGLOBAL answer = nullptr;
        const int result = call(entry, &answer);
        if (result == 0 && answer)
            parse(&answer);
        // An answer is freed even when the call reported failure, as long as it left a block
        // behind.
        if (answer)
            freeList(&answer);
    }
    FreeLibrary(library);
}

// The texts a device entry is read for.
struct DeviceEntryTexts {
    CString deviceName, modelName, location, ipAddress, status, macAddress, deviceId, ext, ipv6Address,
        systemDescription, serialNumber, devicePath, port, productName;
};

// A missing element reads as empty.
DeviceEntryTexts ReadEntry(const CString& entry, bool usb)
{
    DeviceEntryTexts texts;
    XmlDocHelper document(entry, false);
    if (!document.IsLoaded())
        return texts;
    // Each path begins with "//", so the first element of that name anywhere in the entry is read;
    // a missing one leaves its text empty.
    const std::pair<const wchar_t*, CString*> fields[] = {
        {L"//devicename", &texts.deviceName},
        {L"//modelname", &texts.modelName},
        {L"//location", &texts.location},
        {L"//ipaddress", &texts.ipAddress},
        {L"//status", &texts.status},
        {L"//macaddress", &texts.macAddress},
        {L"//deviceid", &texts.deviceId},
        {L"//ext", &texts.ext},
        {L"//ipv6address", &texts.ipv6Address},
        {L"//systemdescription", &texts.systemDescription},
        {L"//serialnumber", &texts.serialNumber},
    };
    for (const auto& [path, text] : fields)
        document.GetNodeTextByPath(path, *text);
    // Only USB entries are read for their device path, port and product name.
    if (usb) {
        document.GetNodeTextByPath(L"//devicepath", texts.devicePath);
        document.GetNodeTextByPath(L"//port", texts.port);
        document.GetNodeTextByPath(L"//productname", texts.productName);
    }
    return texts;
}

// The device entries of an answer, at most maxCount, each to `add` (the
// first with isFirst set); 0 when entries were left.
template <class Add> int ParseEntries(HGLOBAL* xml, int maxCount, Add add)
{
    if (!xml || !*xml)
        return 1;
    const wchar_t* text = static_cast<const wchar_t*>(GlobalLock(*xml));
    if (!text)
        return 1;
    // GlobalSize counts bytes, so dividing by sizeof(wchar_t) bounds wcsnlen to the block and an
    // answer without a terminator is read no further than its end.
    const size_t room = GlobalSize(*xml) / sizeof(wchar_t);
    const CString answer(text, static_cast<int>(wcsnlen(text, room)));
    GlobalUnlock(*xml);
    // The text is copied into a CString before the unlock, so the parse works on the copy and not
    // on the locked block.
    XmlDocHelper document(answer, false);
    if (!document.IsLoaded())
        return 1;
    try {
        IXMLDOMNodeListPtr entries = document.GetDocument()->selectNodes(L"/devicelist/device");
        const LONG count = entries ? entries->Getlength() : 0;
        for (LONG i = 0; i < count && i < maxCount; ++i)
            add(CString(static_cast<const wchar_t*>(entries->Getitem(i)->Getxml())), i == 0);
        // For example, with 25 entries and a maxCount of 20, entries 0 to 19 are passed on and 0
        // is returned; with 20 or fewer, 1 is returned. A failed lock or parse also returns 1.
        return count > maxCount ? 0 : 1;
    } catch (const _com_error&) {
        // A COM failure while walking the nodes counts like a failed parse.
        return 1;
    }
}

// The fields every device entry gives its record.
AppDeviceInfoRecord RecordOfEntry(const DeviceEntryTexts& texts)
{
    AppDeviceInfoRecord record;
    record.deviceName = texts.deviceName;
    record.modelName = texts.modelName;
    record.ipAddress = texts.ipAddress;
    // The address is trimmed here so that the validity checks and the map keys do not see
    // surrounding spaces.
    record.ipAddress.Trim();
    record.deviceId = texts.deviceId;
    record.extInfo = texts.ext;
    record.serialNumber = texts.serialNumber;
    return record;
}

bool HasFirmwareMark(const AppDeviceInfoRecord& record)
{
    // The match is case-sensitive, so only an upper-case "FWV" in the device id counts.
    return record.deviceId.Find(L"FWV") >= 0;
}

}  // namespace

CDlgDeviceList::CDlgDeviceList() : CPropertyPage(165)
{
    // Clearing this flag keeps the sheet from showing a Help button for this page.
    m_psp.dwFlags &= ~PSP_HASHELP;
    Gdiplus::GdiplusStartupInput input;
    // The token kept in m_gdiplus is the one the destructor passes to GdiplusShutdown.
    Gdiplus::GdiplusStartup(&m_gdiplus, &input, nullptr);
}

CDlgDeviceList::~CDlgDeviceList()
{
    // No location reader outlives the page.
    m_locations.reset();
    // The worker uses the page through its pointer, so it is joined before the page's members go
    // away; GDI+ is shut down only after that.
    WaitForSearch();
    Gdiplus::GdiplusShutdown(m_gdiplus);
}

void CDlgDeviceList::WaitForSearch()
{
    // Without a worker this does nothing, and the handle is cleared after closing, so a second
    // call is harmless.
    if (!m_searchThread)
        return;
    WaitForSingleObject(m_searchThread, INFINITE);
    CloseHandle(m_searchThread);
    m_searchThread = nullptr;
}

void CDlgDeviceList::StartSearch()
{
    // A worker that has not let the flag fall yet serves this start as well.
    if (SearchInProgress.exchange(1) != 0 && m_searchThread && WaitForSingleObject(m_searchThread, 0) != WAIT_OBJECT_0)
        return;
    // One that has let it fall is at its end: it is joined, and the flag
    // (which it may have let fall after the exchange) raised again.
    WaitForSearch();
    SearchInProgress = 1;
    // The worker gets this page, which must outlive it; the destructor's WaitForSearch ensures
    // that.
    m_searchThread = CreateThread(nullptr, 0, SearchThreadProc, this, 0, nullptr);
    if (!m_searchThread)
        SearchInProgress = 0;
}

DWORD WINAPI CDlgDeviceList::SearchThreadProc(LPVOID parameter)
{
    CDlgDeviceList& page = *static_cast<CDlgDeviceList*>(parameter);
    SearchInProgress = 1;
    SysUtil util;
    // The four lists are emptied before the installed printers and both library answers fill them
    // again, so nothing from an earlier search is kept.
    page.InstalledUSBPrinters.clear();
    page.InstalledNetworkPrinters.clear();
    page.ScoutUSBPrinters.clear();
    page.ScoutNetworkPrinters.clear();
    util.CollectInstalledPrinters(&page.InstalledUSBPrinters, &page.InstalledNetworkPrinters);
    page.CallGetConnectedUSBDevices();
    page.CallGetConnectedNWDevices();
    // The lists are complete: the fall publishes them. (The wait cursor, the
    // wizard buttons and "Add Printer" are the page window's.)
    SearchInProgress.store(0, std::memory_order_release);
    return 0;
}

void CDlgDeviceList::CallGetConnectedUSBDevices()
{
    CallScoutDlg(
        "GetConnectedUSBDevices",
        [](auto* entry, HGLOBAL* answer) {
            return reinterpret_cast<GetConnectedUSBDevicesFunc>(reinterpret_cast<void (*)()>(entry))(answer);
        },
        [this](HGLOBAL* answer) {
            // The value 3 makes SourceList return ScoutUSBPrinters, so AddUSBDeviceFromXml stores
            // its records there.
            m_listSource = 3;
            ParseUSBDeviceListXml(answer, kAnswerEntries);
        });
}

void CDlgDeviceList::CallGetConnectedNWDevices()
{
    CallScoutDlg(
        "GetConnectedNWDevices",
        [](auto* entry, HGLOBAL* answer) {
            // The second argument is the community key literal the export is given.
            return reinterpret_cast<GetConnectedNWDevicesFunc>(reinterpret_cast<void (*)()>(entry))(answer, L"ORRIN");
        },
        [this](HGLOBAL* answer) {
            m_listSource = 4;
            ParseDeviceListXml(answer, kAnswerEntries);
        });
    // This is reset after the call whether or not an answer was parsed, so records added
    // afterwards go to AddedPrinters through SourceList's default case.
    m_listSource = 1;
}

int CDlgDeviceList::ParseDeviceListXml(HGLOBAL* xml, int maxCount)
{
    return ParseEntries(xml, maxCount,
                        [this](const CString& entry, bool isFirst) { AddNetworkDeviceFromXml(entry, isFirst); });
}

int CDlgDeviceList::ParseUSBDeviceListXml(HGLOBAL* xml, int maxCount)
{
    return ParseEntries(xml, maxCount,
                        [this](const CString& entry, bool isFirst) { AddUSBDeviceFromXml(entry, isFirst); });
}

void CDlgDeviceList::AskNetworkPowerSave(const CString& address)
{
    // The loop stops as soon as the printer is reported sleeping, with a 100 ms pause between
    // calls but none after the last.
    for (int call = 0; call < kPowerSaveCalls && !m_powerSave.IsSleepingNetwork(address); ++call)
        if (call + 1 < kPowerSaveCalls)
            Sleep(kPowerSavePauseMs);
}

void CDlgDeviceList::WakeUsbPrinter(const CString& model, const CString& port)
{
    // The loop stops once WakeIfSleepingUSB returns non-zero.
    for (int call = 0; call < kPowerSaveCalls && m_powerSave.WakeIfSleepingUSB(model, port) == 0; ++call)
        if (call + 1 < kPowerSaveCalls)
            Sleep(kPowerSavePauseMs);
}

std::vector<AppDeviceInfoRecord>& CDlgDeviceList::SourceList()
{
    // Any value other than 3 or 4, including the 1 left after the network call, selects
    // AddedPrinters.
    switch (m_listSource) {
    case 4:
        return ScoutNetworkPrinters;
    case 3:
        return ScoutUSBPrinters;
    default:
        return AddedPrinters;
    }
}

int CDlgDeviceList::AddNetworkDeviceFromXml(const CString& entry, bool isFirst)
{
    const DeviceEntryTexts texts = ReadEntry(entry, false);
    // Entries whose device id lacks the expected text are skipped, and 0 is returned;
    // ParseEntries' callbacks ignore this result.
    if (texts.deviceId.Find(L"Halvern") < 0)
        return 0;
    AppDeviceInfoRecord record = RecordOfEntry(texts);
    // Only the first entry's address is treated as a host name when it is not a literal IPv4 or
    // IPv6 address; the name is kept and replaced by its resolved address, and spareValue10 is set
    // to 1 only in this case.
    if (isFirst && !IsValidIPv4Address(record.ipAddress) && !IsValidIPv6Address(record.ipAddress)) {
        record.hostName = record.ipAddress;
        CString resolved;
        GetIPAddressFromName(record.hostName, &resolved);
        record.ipAddress = resolved;
        record.spareValue10 = 1;
    }
    // Records whose address is IPv6, whether given or resolved, are dropped.
    if (IsValidIPv6Address(record.ipAddress))
        return 0;
    record.ipv6Address = texts.ipv6Address;
    StripScopeId(&record.ipv6Address);
    record.found = 1;
    record.connectionKind = 0;
    record.spareValue4 = 0;
    SNMPHelper().GetDeviceStatusBySNMP(&record, record.rawStatus, sizeof record.rawStatus);
    // The fixed status text is set after the SNMP status read, so that read fills only rawStatus.
    record.statusText = L"Network printer status is not available";
    // The port is the address, which is also what the device-list rows show and key network
    // printers by.
    record.portName = record.ipAddress;
    // The power-save query comes before the firmware read, on the same address.
    AskNetworkPowerSave(record.ipAddress);
    GetNetworkFirmwareVersion(record.ipAddress, record.modelName, record.modelName, &record.firmwareVersion,
                              record.portName);
    SourceList().push_back(record);
    return 1;
}

int CDlgDeviceList::AddUSBDeviceFromXml(const CString& entry, bool)
{
    const DeviceEntryTexts texts = ReadEntry(entry, true);
    if (texts.deviceId.Find(L"Halvern") < 0)
        return 0;
    AppDeviceInfoRecord record = RecordOfEntry(texts);
    record.devicePath = texts.devicePath;
    record.portName = texts.port;
    record.printerName = texts.productName;
    record.found = 1;
    record.connectionKind = 1;
    record.spareValue4 = 0;
    WakeUsbPrinter(record.modelName, record.portName);
    UpdateDeviceStatusText(record);
    // The firmware version is read after the wake attempt and the status update, from the entry's
    // device path.
    record.firmwareVersion = ReadUsbFirmwareVersion(record.devicePath, record.deviceId);
    SourceList().push_back(record);
    return 1;
}

void CDlgDeviceList::MergeFoundDevices()
{
    currentModelId = ReadIniString(L"ModelID", L"", kIniTextChars);
    CString modelId = currentModelId;
    modelId.MakeUpper();
    // The map is rebuilt from the five lists each time, in the order below, and that order decides
    // which record wins a shared key.
    DeviceMap.clear();
    // Test A: a record with a firmware mark must name the package's model.
    auto passesModelTest = [&](const AppDeviceInfoRecord& record) {
        if (!HasFirmwareMark(record))
            return true;
        CString id = record.deviceId;
        id.MakeUpper();
        return id.Find(modelId) >= 0;
    };
    // Test B: with "FilterZEL", no record with a firmware mark.
    auto passesZelFilter = [&](const AppDeviceInfoRecord& record) {
        return !(HasFirmwareMark(record) && gAppSettings.filterZel);
    };
    auto portPrinter = [](const AppDeviceInfoRecord& r) { return r.portName + L"-" + r.printerName; };
    auto addressPrinter = [](const AppDeviceInfoRecord& r) { return r.ipAddress + L"-" + r.printerName; };
    auto addressModel = [](const AppDeviceInfoRecord& r) { return r.ipAddress + L"-" + r.modelName; };
    // A found network printer is not stored over an installed one of the
    // same address and printer name.
    auto storeFound = [&](const AppDeviceInfoRecord& record) {
        // Found network records are never stored if they are USB, are filtered out by the
        // FilterZEL setting, or have status 5.
        if (record.connectionKind != 0 || !passesZelFilter(record) || record.status == 5)
            return;
        if (DeviceMap.count(addressPrinter(record)))
            return;
        DeviceMap[addressModel(record)] = record;
    };

    // Installed USB printers are assigned by key, so a later entry with the same port and printer
    // name replaces an earlier one.
    for (const AppDeviceInfoRecord& record : InstalledUSBPrinters)
        if (record.connectionKind == 1 && passesModelTest(record))
            DeviceMap[portPrinter(record)] = record;
    for (const AppDeviceInfoRecord& record : InstalledNetworkPrinters)
        if (record.connectionKind == 0 && record.status != 5 && passesModelTest(record))
            DeviceMap.emplace(addressPrinter(record), record);
    for (const AppDeviceInfoRecord& record : ScoutUSBPrinters)
        if (record.connectionKind == 1 && passesZelFilter(record))
            DeviceMap[portPrinter(record)] = record;
    for (const AppDeviceInfoRecord& record : ScoutNetworkPrinters)
        storeFound(record);
    for (const AppDeviceInfoRecord& record : AddedPrinters)
        storeFound(record);
    BuildDisplayList();
}

int MatchModelCodeInListedVersion(const CString& version, const CString& modelCode)
{
    CString text = version;
    CString code = modelCode;
    text.MakeUpper();
    code.MakeUpper();
    // Both texts are upper-cased and lose every "B2B" before the search; for example,
    // "lx42b2b_1.05" with code "LX42" becomes "LX42_1.05", which contains "LX42_", so 1 is
    // returned.
    text.Replace(L"B2B", L"");
    code.Replace(L"B2B", L"");
    return text.Find(code + L"_") >= 0 ? 1 : 0;
}

void CDlgDeviceList::BuildDisplayList()
{
    const CString modelCode = ReadIniString(L"ModelCode", L"", kIniTextChars);
    ShownDevices.clear();
    // Printers that report a warning or an error come first.
    for (int group = 0; group < 2; ++group) {
        for (const auto& [key, record] : DeviceMap) {
            const bool troubled = record.status == 3 || record.status == 4;
            if (troubled != (group == 0))
                continue;
            // Only records whose firmware version carries the model code from the ini, as
            // MatchModelCodeInListedVersion finds it, are shown.
            if (MatchModelCodeInListedVersion(record.firmwareVersion, modelCode) == 1)
                ShownDevices.emplace_back(key, record);
        }
    }
}
