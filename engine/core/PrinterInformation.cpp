/*
 * Builds printer information around a DeviceInfoRecord: it writes a small UTF-16 XML summary
 * through MSXML, reads page counters and a capability document from the printer over USB, and
 * turns answers to a vendor option request into paper, media and capacity texts. On the capability
 * path, GetCapabilityXml takes a cache file beside the module or a fresh USB read, and saves the
 * read only when it parses. IsAutoConfigSupported then judges that document, and
 * DetermineAutoConfig joins both into field 35. PrinterOptionReader fills its two name tables in
 * its constructor, so its readers can map answer bytes to names. Every reader sends its request
 * through Ask.
 */
#include "engine/core/PrinterInformation.h"

#include <algorithm>
#include <string>

#include "engine/util/DeviceData.h"
#include "engine/util/DeviceFiles.h"
#include "engine/util/StringUtil.h"
#include "engine/util/UsbPrinterPorts.h"
#include "engine/util/XmlDocHelper.h"
#include "hfdll/Common/SDevice.h"
#include "win/codepage.h"
#include "win/com.h"
#include "win/file.h"
#include "win/path.h"

using HalvernFramework::Common::SDevice;
using HalvernFramework::Common::SDeviceRes;
using HalvernFramework::Common::USB::SUSBDeviceInfo;

namespace {

// Size in wide characters of the buffer that receives the module directory.
constexpr DWORD kPathChars = 520;
constexpr BYTE kOptionRequest = 0x0A;
// Ask zero-fills and requests exactly this many bytes, so answer offsets up to 254 are always
// readable.
constexpr DWORD kOptionAnswerBytes = 255;

bool Contains(const CString& text, const wchar_t* part)
{
    return text.Find(part) >= 0;
}

// Case-sensitive: "ziz" in either text does not match.
bool OfferedByZiz(const DeviceInfoRecord& record)
{
    return Contains(record.deviceId, L"ZIZ") || Contains(record.text4, L"ZIZ");
}

// Reads the first byte as the high one, e.g. {0x01, 0xF4} gives 500; the caller must supply two
// readable bytes.
unsigned BigEndian16(const BYTE* bytes)
{
    return (static_cast<unsigned>(bytes[0]) << 8) | bytes[1];
}

// COM for the document's lifetime on this thread, when it was not there yet.
class ComWhenNeeded {
public:
    ComWhenNeeded() = default;
    // Balances only a CoInitializeEx that this object made succeed.
    ~ComWhenNeeded()
    {
        if (m_balance)
            CoUninitialize();
    }
    ComWhenNeeded(const ComWhenNeeded&) = delete;
    ComWhenNeeded& operator=(const ComWhenNeeded&) = delete;

    void Initialise()
    {
        const HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        // S_OK and S_FALSE (already initialised) both count as success and both need a matching
        // CoUninitialize; a failure such as a different apartment mode leaves nothing to undo.
        m_balance = SUCCEEDED(hr);
    }

private:
    bool m_balance = false;
};

}  // namespace

bool WritePrinterInformationXml(const DeviceInfoRecord& record, const CString& path)
{
    // Declared before the document pointer so that it is destroyed after it: the DOM object is
    // released before CoUninitialize can run.
    ComWhenNeeded com;
    IXMLDOMDocumentPtr document;
    // Creation is tried first without touching COM, so a thread that already uses COM keeps its
    // own setup; only after a failure is this thread initialised as apartment-threaded and
    // creation retried.
    if (FAILED(document.CreateInstance(CLSID_DOMDocument30, nullptr, CLSCTX_ALL))) {
        com.Initialise();
        if (FAILED(document.CreateInstance(CLSID_DOMDocument30, nullptr, CLSCTX_ALL)))
            return false;
    }
    // The output elements follow this array's order; the memory and toner elements are always
    // written empty.
    const std::pair<const wchar_t*, CString> elements[] = {
        {L"USBPortName", record.portName},
        {L"ConnectionStatus", L"Connected"},
        {L"Reason", L"ORRIN"},
        {L"SerialNumber", record.serialNumber},
        {L"FirmwareVersion", record.text14},
        {L"ModelName", record.modelName},
        {L"PrinterStatusMessage", record.statusText},
        {L"DeviceID", record.deviceId},
        {L"MemorySize", CString()},
        {L"TonerRemaining_K", CString()},
        {L"TonerRemaining_C", CString()},
        {L"TonerRemaining_M", CString()},
        {L"TonerRemaining_Y", CString()},
    };
    try {
        document->Putasync(VARIANT_FALSE);
        // MSXML's save writes the file in the encoding that this declaration names.
        document->appendChild(document->createProcessingInstruction(L"xml", L"version=\"1.0\" encoding=\"UTF-16\""));
        IXMLDOMElementPtr root = document->createElement(L"PrinterInformation");
        for (const auto& [name, text] : elements) {
            IXMLDOMElementPtr element = document->createElement(name);
            element->Puttext(_bstr_t(text.GetString()));
            root->appendChild(element);
        }
        document->appendChild(root);
        // Only S_OK counts as saved; errors that the wrapper methods raise as _com_error end in
        // the catch below and give false.
        return document->save(_variant_t(path.GetString())) == S_OK;
    } catch (const _com_error&) {
        return false;
    }
}

HRESULT ReadDeviceCounters(const SUSBDeviceInfo& device, const CString& deviceText, CString* monoCount,
                           CString* colourCount)
{
    *monoCount = L"N/A";
    *colourCount = L"N/A";
    // The marker is matched on a lowered copy, so "AMPV" and "ampv" both pass while the caller's
    // text stays unchanged.
    CString marker = deviceText;
    marker.MakeLower();
    if (marker.Find(L"ampv") < 0)
        return E_FAIL;
    SDevice printer;
    printer.open(device);
    printer.setWholeTimeout(12000);
    printer.setWriteCommandTimeout(5000);
    printer.setReadCommandTimeout(5000);
    // Together with the timeouts above, a single failed exchange ends the read at once instead of
    // being retried.
    printer.setErrorRetryCount(0);
    printer.setBetweenWriteAndReadTimeout(2000);
    std::string data;
    const bool read = ReadUsbDocument(printer, &data);
    // The port is closed before the outcome is checked, so it is released on both paths.
    printer.close();
    if (!read)
        return E_FAIL;
    try {
        // The raw bytes are taken to be in the ANSI code page before parsing.
        XmlDocHelper counters(MultiByteToWide(data, CP_ACP).c_str(), false);
        // A document that does not load or has no Count node still gives S_OK, with both texts
        // left as "N/A".
        if (counters.IsLoaded() && counters.HasNodes(L"//Count")) {
            counters.GetNodeTextAt(L"//Count/DevTotalMonoCount", *monoCount);
            counters.GetNodeTextAt(L"//Count/DevTotalColorCount", *colourCount);
        }
    } catch (const _com_error&) {
        // Counters the DOM cannot read stay "N/A".
    }
    return S_OK;
}

bool GetCapabilityXml(const SUSBDeviceInfo& device, const DeviceInfoRecord& record, CString* text, bool refresh)
{
    // Emptied first, so every early false leaves an empty text.
    text->Empty();
    if (!OfferedByZiz(record))
        return false;
    wchar_t folder[kPathChars] = {};
    GetModuleDirectory(folder, kPathChars);
    // Example: model "M1" on port "USB001" gives the module folder followed by
    // "M1_USB001_CAP.xml".
    const CString cache = CString(folder) + record.modelName + L"_" + record.portName + L"_CAP.xml";
    try {
        // A cache file that exists but does not load returns false without asking the printer.
        if (PathFileExistsW(cache) && !refresh) {
            XmlDocHelper cached(cache, true);
            if (!cached.IsLoaded())
                return false;
            *text = static_cast<const wchar_t*>(cached.GetDocument()->Getxml());
            return true;
        }
        // The file is created before the printer is asked, and a failure to create it stops before
        // any USB traffic.
        if (!CreateEmptyFile(cache))
            return false;
        CString answer;
        bool kept = false;
        // The printer's answer reaches the caller even when it is not XML; only a parsed and saved
        // document is kept as the cache.
        if (ReadDeviceDataOverUSB(device, &answer)) {
            *text = answer;
            XmlDocHelper document(answer, false);
            kept = document.IsLoaded() && document.Save(cache);
        }
        // An empty cache file would stand for the printer's document from now on.
        if (!kept)
            DeleteFileW(cache);
        // True for any non-empty answer, cached or not.
        return !text->IsEmpty() || kept;
    } catch (const _com_error&) {
        return false;
    }
}

bool IsAutoConfigSupported(const CString& capabilityXml, const CString& options)
{
    if (capabilityXml.IsEmpty())
        return false;
    try {
        XmlDocHelper capability(capabilityXml, false);
        if (!capability.IsLoaded() ||
            !capability.HasNodes(L"//DeviceCapability/SoftwareInterfaceInfo/AutoConfiguration"))
            return false;
        IXMLDOMNodePtr usb = capability.GetDocument()->selectSingleNode(
            L"//DeviceCapability/SoftwareInterfaceInfo/AutoConfiguration/USB");
        CString support;
        // A missing USB node or a non-zero result from GetAttribute both count as unsupported.
        if (!usb || capability.GetAttribute(usb, L"Support", support) != 0)
            return false;
        // "TRUE" is compared without case, while "ALL" must appear in upper case.
        return CompareNoCase(support.GetString(), L"TRUE") == 0 && Contains(options, L"ALL");
    } catch (const _com_error&) {
        return false;
    }
}

void DetermineAutoConfig(const SUSBDeviceInfo& device, DeviceInfoRecord& record)
{
    if (!OfferedByZiz(record)) {
        // For other printers, only the options text decides.
        record.number35 = Contains(record.text4, L"ALL") ? 1 : 0;
        return;
    }
    CString capability;
    // The first call fills the text from the cache, or from a read when there is no cache.
    GetCapabilityXml(device, record, &capability, false);
    // A cached document is asked for anew.
    if (capability.GetLength() > 2)
        GetCapabilityXml(device, record, &capability, true);
    record.number35 = IsAutoConfigSupported(capability, record.text4) ? 1 : 0;
}

PrinterOptionReader::PrinterOptionReader()
{
    FillPaperSizeNames();
    FillMediaTypeNames();
}

void PrinterOptionReader::FillPaperSizeNames()
{
    static const wchar_t* const kNames[] = {
        L"Letter",      L"Legal",        L"Executive", L"Statement", L"US Folio",     L"US post",  L"Index Card",
        L"No 10 Env.",  L"Monarch Env.", L"Custom",    L"A4",        L"A5",           L"A6",       L"ISO B5",
        L"JIS B5",      L"DL Env.",      L"C5 Env.",   L"C6 Env.",   L"Postcard 4x6", L"Ledger",   L"A3",
        L"JIS B4",      L"Jpost",        L"Jpostd",    L"Letter R",  L"A4 R",         L"JIS B5 R", L"A5 R",
        L"Executive R", L"State R",      L"SRA3",      L"B5 Env.",   L"Oficio",       L"Odd",      L"6 3/4 Env.",
        L"No.9 Env.",   L"B6",           L"HAGAKI",    L"A6 R",      L"POST 4x6",     L"JPOST R",  L"Postcard 4x6"};
    m_paperSizes.clear();
    // The 42 names take numbers 0 to 41 in order; "Postcard 4x6" appears at both 18 and 41.
    for (int i = 0; i < static_cast<int>(std::size(kNames)); ++i)
        m_paperSizes[i] = kNames[i];
    // These two codes lie outside the run, so 42 to 127 and 129 to 254 stay unmapped.
    m_paperSizes[128] = L"Not Available";
    m_paperSizes[255] = L"Not Installed";
}

void PrinterOptionReader::FillMediaTypeNames()
{
    static const wchar_t* const kNames[] = {
        L"Plain",          L"LetterHead", L"Transparency", L"Labels",       L"Color",         L"Cardstock",
        L"Envelope",       L"Special",    L"Thick",        L"Thin",         L"Bond",          L"Recycled",
        L"Preprinted",     L"Cotton",     L"Heavy Weight", L"Hole Punched", L"Archive",       L"Unspecified",
        L"Personal Check", L"3Mdecal",    L"Custom 1",     L"Custom 2",     L"Custom 3",      L"Custom 4",
        L"Custom 5",       L"Custom 6",   L"Custom 7",     L"Photo",        L"Other",         L"Punched",
        L"Postcard",       L"Thicker",    L"Thicker",      L"Extra Thick",  L"High Coverage", L"Photo",
        L"Photo",          L"Photo",      L"Matte Photo",  L"Matte Photo",  L"Matte Photo",   L"Thick Envelope"};
    m_mediaTypes.clear();
    // Numbers 0 to 41; several names repeat (for example "Photo" and "Matte Photo"), so a name
    // does not identify its number.
    for (int i = 0; i < static_cast<int>(std::size(kNames)); ++i)
        m_mediaTypes[i] = kNames[i];
}

void PrinterOptionReader::PaperSizeName(CString* text, int number) const
{
    // Any unmapped number, e.g. 50, gives "Not Available".
    const auto found = m_paperSizes.find(number);
    *text = found == m_paperSizes.end() ? CString(L"Not Available") : found->second;
}

void PrinterOptionReader::MediaTypeName(CString* text, int number) const
{
    const auto found = m_mediaTypes.find(number);
    *text = found == m_mediaTypes.end() ? CString(L"Not Available") : found->second;
}

void PrinterOptionReader::FormatCapacity(CString* text, unsigned value)
{
    // Example: 0 gives "Not Installed", 500 gives "500", and 0xFFFF gives "Not Available".
    if (value == 0)
        *text = L"Not Installed";
    else if (value < 0xFFFF)
        text->Format(L"%u", value);
    else
        *text = L"Not Available";
}

// A BYTE reaches 0 to 255, so the 128 and 255 entries can be hit.
CString PrinterOptionReader::PaperName(BYTE number) const
{
    CString text;
    PaperSizeName(&text, number);
    return text;
}

bool PrinterOptionReader::Ask(HANDLE device, BYTE selector, BYTE answer[255]) const
{
    // Zeroing means bytes the printer did not send read as 0, and the refusal check below never
    // reads uninitialised memory.
    std::fill(answer, answer + kOptionAnswerBytes, 0);
    if (!VendorRequest(device, kOptionRequest, 0x00, selector, answer, kOptionAnswerBytes))
        return false;
    // The question for all trays is refused as "NOTSPPRT", the others as "NOTSPPR".
    const std::string refusal = selector == 0 ? "NOTSPPRT" : "NOTSPPR";
    // Exactly the refusal's length is compared (eight bytes for selector 0, seven for the others);
    // any other start counts as supported.
    return std::string(reinterpret_cast<const char*>(answer), refusal.size()) != refusal;
}

int PrinterOptionReader::ReadMemorySize(HANDLE device, CString* text)
{
    BYTE answer[kOptionAnswerBytes];
    if (!Ask(device, 0x02, answer)) {
        *text = L"N/A";
        return 0;
    }
    // Byte 1 chooses the unit: 0 is KB, 1 is MB, and any other value prints no unit.
    const wchar_t* unit = answer[1] == 0 ? L"KB" : answer[1] == 1 ? L"MB" : L"";
    // Bytes 2 to 5 are read big-endian, e.g. 00 00 02 00 gives 512.
    const int value =
        static_cast<int>((static_cast<uint32_t>(answer[2]) << 24) | (static_cast<uint32_t>(answer[3]) << 16) |
                         (static_cast<uint32_t>(answer[4]) << 8) | answer[5]);
    text->Format(L"%d %s", value, unit);
    return 1;
}

int PrinterOptionReader::ReadTrayCapacities(HANDLE device, DeviceInfoRecord& record)
{
    BYTE answer[kOptionAnswerBytes];
    if (!Ask(device, 0x05, answer))
        return 0;
    // Capacities sit in four-byte slots, of which only the first two bytes are read: offset 0 goes
    // to field 16, 4 to 21, 8 to 17, 12 to 18, 16 to 19 and 20 to 20.
    FormatCapacity(&record.text16, BigEndian16(answer + 0));
    FormatCapacity(&record.text17, BigEndian16(answer + 8));
    FormatCapacity(&record.text18, BigEndian16(answer + 12));
    FormatCapacity(&record.text19, BigEndian16(answer + 16));
    FormatCapacity(&record.text20, BigEndian16(answer + 20));
    FormatCapacity(&record.text21, BigEndian16(answer + 4));
    return 1;
}

int PrinterOptionReader::ReadPaperNames(HANDLE device, BYTE selector, CString* first, CString* second)
{
    BYTE answer[kOptionAnswerBytes];
    if (!Ask(device, selector, answer))
        return 0;
    *first = PaperName(answer[0]);
    *second = PaperName(answer[2]);
    return 1;
}

int PrinterOptionReader::ReadTraySettingsA(HANDLE device, DeviceInfoRecord& record)
{
    // Selector 0x06; field 20 is the same field that ReadTrayCapacities fills, so the later call
    // wins.
    return ReadPaperNames(device, 0x06, &record.text22, &record.text20);
}

int PrinterOptionReader::ReadTraySettingsB(HANDLE device, DeviceInfoRecord& record)
{
    // Selector 0x01; fields 18 and 19 are also capacity fields in ReadTrayCapacities.
    return ReadPaperNames(device, 0x01, &record.text18, &record.text19);
}

int PrinterOptionReader::ReadTrayOptions(HANDLE device, DeviceInfoRecord& record)
{
    BYTE answer[kOptionAnswerBytes];
    // Selector 0 asks for all trays at once, so its refusal text is the eight-byte one.
    if (!Ask(device, 0x00, answer))
        return 0;
    record.text16 = PaperName(answer[0]);
    record.text21 = PaperName(answer[2]);
    record.text17 = PaperName(answer[4]);
    // Only the value 1 counts as installed; any other byte, including 0xFF, reads "Not Installed".
    record.text24 = answer[6] == 1 ? L"Installed" : L"Not Installed";
    record.text23 = answer[7] == 1 ? L"Installed" : L"Not Installed";
    return 1;
}
