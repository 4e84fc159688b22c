// The exports that answer questions about printers without the dialog.
#include <algorithm>

#include "scout/dialog/Brisk2_SearcherDlg.h"
#include "scout/service/HFWrapper.h"
#include "scout/service/StillImageScanners.h"
#include "scout/service/TimeTrace.h"
#include "scout/service/UsbPrinterQuery.h"
#include "scout/service/XmlDocument.h"
#include "win/com.h"

namespace {

// COM for the calling thread for the length of one query.
class ComScope {
public:
    // The scope uninitializes only when CoInitializeEx succeeded, and COM counts S_FALSE as
    // success too, so a thread that already had COM still gets a balanced CoUninitialize. A thread
    // already in another apartment model fails the call and is left alone.
    ComScope() : initialized_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
    ~ComScope()
    {
        if (initialized_)
            CoUninitialize();
    }
    // Copying is barred so that CoUninitialize runs once per successful initialization.
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;

private:
    bool initialized_;
};

// Used for case-blind checks such as finding "USB". Callers still pass the original text on to the
// wrapper.
CString Upper(CString text)
{
    text.MakeUpper();
    return text;
}

// The texts of a ports document: the first /ports/port node and the
// siblings that follow it. False when the text does not parse.
bool ReadPorts(const wchar_t* portsXml, std::vector<CString>& ports)
{
    // A null or empty text counts as not parsed, the same as malformed XML.
    if (!portsXml || !*portsXml)
        return false;
    bool parsed = false;
    IXMLDOMDocumentPtr document = LoadXmlText(portsXml, &parsed);
    if (!parsed)
        return false;
    // A COM error partway through the walk keeps the texts read so far and still reports the
    // document as parsed.
    try {
        IXMLDOMNodeListPtr selected = document->selectNodes(L"/ports/port");
        for (IXMLDOMNodePtr node = selected ? selected->Getitem(0) : nullptr; node; node = node->GetnextSibling())
            ports.push_back(CString(static_cast<const wchar_t*>(node->Gettext())));
    } catch (const _com_error&) {
    }
    // True even when no port node exists, leaving ports empty.
    return true;
}

// A printer that answers both the IPv4 broadcast and the IPv6 multicast is
// reported once per family; it is listed once, as the dialog lists it. Its
// IPv4 record is kept, since the other queries take only IPv4 addresses.
PrinterInfoList OnePerPrinter(const PrinterInfoList& found)
{
    // Quadratic over the found records. Each printer keeps the position of its first report.
    // Example: an IPv6 record arrives first, then the same printer's IPv4 record; the IPv4 record
    // overwrites the slot at that first position.
    PrinterInfoList kept;
    for (const PrinterInfo& record : found) {
        auto same = std::find_if(kept.begin(), kept.end(), [&record](const PrinterInfo& earlier) {
            return CBrisk2_SearcherDlg::IsSamePrinter(earlier, record) != 0;
        });
        if (same == kept.end())
            kept.push_back(record);
        else if (!IsValidIPv4Address(same->ipaddress) && IsValidIPv4Address(record.ipaddress))
            *same = record;
    }
    return kept;
}

}  // namespace

void CBrisk2_SearcherDlg::NewSearchFunctor()
{
    // Each search starts with an empty collection. The dialog owns the functor and frees the
    // previous one here.
    delete m_pSearchFunctor;
    m_pSearchFunctor = new NetForEachFunctor;
}

bool CBrisk2_SearcherDlg::FindUsbPort(const CString& upperPort, const CString& community, PrinterInfo& record)
{
    NewSearchFunctor();
    PrinterInfoList found;
    m_pWrapper->SearchAllPrinters(community, L"Local", &found, m_pSearchFunctor);
    // No early exit: when several records share the port, the last one found is returned.
    bool matched = false;
    for (const PrinterInfo& candidate : found) {
        if (candidate.port.CompareNoCase(upperPort) == 0) {
            record = candidate;
            matched = true;
        }
    }
    return matched;
}

bool CBrisk2_SearcherDlg::FindByAddress(const CString& text, const CString& community, bool fullInfo,
                                        PrinterInfo& record)
{
    // A text containing "USB" anywhere is treated as a port name and compared case-blind against
    // each record's port.
    const CString upper = Upper(text);
    if (upper.IsEmpty())
        return false;
    if (upper.Find(L"USB") >= 0)
        return FindUsbPort(upper, community, record);
    // Anything but a dotted IPv4 text (a host name, an IPv6 address) is not
    // looked up: no name resolution, no SNMP request.
    if (!IsValidIPv4Address(upper))
        return false;
    HFWrapper wrapper;
    return wrapper.SearchPrinterByIpAddress(text, community, &record, fullInfo);
}

void CBrisk2_SearcherDlg::ListConnectedDevices(CString ioType)
{
    // The COM scope stays open for MakeDeviceListXML, which builds the XML document.
    ComScope com;
    const CString community = GetSNMPSettings(m_strSnmpCommunityKey);
    NewSearchFunctor();
    PrinterInfoList found;
    m_pWrapper->SearchAllPrinters(community, ioType, &found, m_pSearchFunctor);
    // Duplicates are removed before the document is built. The output is cleared only when no
    // printer is left.
    found = OnePerPrinter(found);
    MakeDeviceListXML(found, false);
    if (found.empty())
        ClearOutput();
}

void CBrisk2_SearcherDlg::GetDeviceInformation()
{
    ComScope com;
    const CString community = GetSNMPSettings(m_strSnmpCommunityKey);
    // An empty address returns without clearing the earlier output.
    if (Upper(m_strIpAddress).IsEmpty())
        return;
    PrinterInfo record;
    // The return value is ignored; a fresh record keeps an empty device ID on failure, and that
    // empty ID is the test.
    FindByAddress(m_strIpAddress, community, true, record);
    if (record.deviceid.IsEmpty()) {
        ClearOutput();
        return;
    }
    AssignScannerPort(record);
    MakeDeviceListXML(PrinterInfoList{record}, false);
}

void CBrisk2_SearcherDlg::GetLocalDeviceInformation()
{
    ComScope com;
    const CString community = GetSNMPSettings(m_strSnmpCommunityKey);
    const CString key = Upper(m_strDeviceKey);
    if (key.IsEmpty())
        return;
    NewSearchFunctor();
    PrinterInfoList found;
    m_pWrapper->SearchAllPrinters(community, L"Local", &found, m_pSearchFunctor);
    PrinterInfo kept;
    // Keys containing "USB" match ports; any other key matches the discovered model name. When
    // several candidates match, the last match wins.
    const bool byPort = key.Find(L"USB") >= 0;
    for (const PrinterInfo& candidate : found) {
        if ((byPort ? candidate.port : candidate.discoveredmodelname).CompareNoCase(key) == 0)
            kept = candidate;
    }
    if (kept.deviceid.IsEmpty()) {
        ClearOutput();
        return;
    }
    AssignScannerPort(kept);
    MakeDeviceListXML(PrinterInfoList{kept}, false);
}

void CBrisk2_SearcherDlg::GetMultiDeviceInformation()
{
    TraceUtcTime(L"NOLT GetMultiDeviceInformation start time :  %02d: %02d: %02d: %02d");
    {
        ComScope com;
        const CString community = GetSNMPSettings(m_strSnmpCommunityKey);
        std::vector<CString> ports;
        const bool parsed = ReadPorts(m_pszPortsXml, ports);
        // One record for the whole run: an entry that finds nothing leaves it as it was.
        PrinterInfo record;
        PrinterInfoList result;
        for (const CString& port : ports) {
            if (!FindByAddress(port, community, true, record) || record.deviceid.IsEmpty())
                continue;
            AssignScannerPort(record);
            // Duplicates are judged by address with case ignored; MakeLower changes only the
            // temporary copy. For USB records the address is the port, so two port entries that
            // name one printer produce one record.
            const CString address = CString(record.ipaddress).MakeLower();
            bool listed = false;
            for (const PrinterInfo& entry : result)
                listed = listed || CString(entry.ipaddress).MakeLower() == address;
            if (!listed)
                result.push_back(record);
        }
        // A ports document that does not parse replaces no stored list.
        MakeDeviceListXML(result, m_nMultiInfoFlag != 0 && parsed);
        if (result.empty())
            ClearOutput();
    }
    TraceUtcTime(L"NOLT GetMultiDeviceInformation end time :  %02d: %02d: %02d: %02d");
}

int CBrisk2_SearcherDlg::IsOnlineDevice()
{
    ComScope com;
    const CString community = GetSNMPSettings(m_strSnmpCommunityKey);
    const CString upper = Upper(m_strIpAddress);
    // Returns 0 for an empty text, and for text that is neither a USB port nor dotted IPv4.
    int online = 0;
    if (upper.IsEmpty())
        return online;
    if (upper.Find(L"USB") >= 0) {
        NewSearchFunctor();
        PrinterInfoList found;
        m_pWrapper->SearchAllPrinters(community, L"Local", &found, m_pSearchFunctor);
        for (const PrinterInfo& candidate : found) {
            if (candidate.port.CompareNoCase(upper) == 0)
                online = UsbPrinterQuery::Query(candidate.devicepath, 0).IsEmpty() ? 0 : 1;
        }
    } else if (IsValidIPv4Address(upper)) {
        HFWrapper wrapper;
        PrinterInfo scratch;
        // A quick lookup without the extra SNMP queries. The untouched text is passed on, not the
        // upper-case copy.
        online = wrapper.SearchPrinterByIpAddress(m_strIpAddress, community, &scratch, false) ? 1 : 0;
    }
    return online;
}

void CBrisk2_SearcherDlg::AssignScannerPort(PrinterInfo& record)
{
    // A network record gets no scanner port while USB scanner search is on, and no enumeration is
    // done. When no scanner is found, the existing scanner port is kept.
    if (record.ipaddress.Find(L"USB") < 0 && m_bSearchUsbScanner) {
        record.scannerport.Empty();
        return;
    }
    std::vector<ScannerInfo> scanners;
    StillImageScanners::Enumerate(scanners);
    if (scanners.empty())
        return;
    record.scannerport.Empty();
    for (const ScannerInfo& scanner : scanners) {
        CString vendorId;
        CString productId;
        // Gives lower-case hexadecimal, e.g. vendorId 0x4B8 becomes "0x04b8". The comparison below
        // is case-sensitive, so only a record vid of exactly "0x04b8" matches it.
        vendorId.Format(L"0x%04x", scanner.vendorId);
        productId.Format(L"0x%04x", scanner.productId);
        if (vendorId == record.vid && productId == record.pid) {
            record.scannerport = scanner.portName;
            return;
        }
    }
}

PrinterInfo CBrisk2_SearcherDlg::ScannerToPrinterInfo(const ScannerInfo& scanner)
{
    PrinterInfo record;
    // The vendor description and one separator are stripped from the front. Example: vendor "Acme"
    // (4) and device "Acme Scan 9" (11) give length 6, so the name is "Scan 9". A device
    // description no longer than the vendor's plus one gives an empty name.
    const int nameLength = scanner.deviceDescription.GetLength() - scanner.vendorDescription.GetLength() - 1;
    const CString name = nameLength > 0 ? scanner.deviceDescription.Right(nameLength) : CString();
    // A case-sensitive search. "\\.\Usbscan0" yields "Usbscan0"; a port without "Usbscan" gets an
    // empty address.
    const int shortAt = scanner.portName.Find(L"Usbscan");
    const CString shortPort = shortAt >= 0 ? scanner.portName.Mid(shortAt) : CString();
    record.devicename = name;
    record.modelname = name;
    record.drivername = name;
    record.printername = name;
    record.discoveredmodelname = name;
    record.ipaddress = shortPort;
    record.port = scanner.portName;
    record.listedprintername.Format(L"[%s]%s", scanner.portName.GetString(), name.GetString());
    record.iotype = L"Local";
    record.iodetail = L"scan";
    // Mode 2 marks a scanner record; printer records get mode 1 from SetColumns, whose column
    // fields are not filled here.
    record.mode = 2;
    record.vendor = scanner.vendorDescription;
    record.productname = scanner.vendorDescription + L" " + name;
    record.vid.Format(L"0x%04x", scanner.vendorId);
    record.pid.Format(L"0x%04x", scanner.productId);
    return record;
}
