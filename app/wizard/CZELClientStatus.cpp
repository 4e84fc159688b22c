// CZELClientHelper's printer documents: the status-monitor document (over
// the network or USB) and its lookup, and the printer's ZEL document.
#include <string>

#include "app/discovery/DeviceHTTPClient.h"
#include "app/discovery/XmlDocHelper.h"
#include "app/program/AppSettings.h"
#include "app/wizard/CZELClientHelper.h"
#include "engine/util/DeviceData.h"
#include "engine/util/StatusMonitorBytes.h"
#include "hfdll/Common/DM/SDMDeviceInfo.h"
#include "hfdll/Common/SDevice.h"
#include "win/file.h"
#include "win/handle.h"
#include "win/path.h"

using HalvernFramework::Common::SDevice;
using HalvernFramework::Common::SDeviceRes;
using HalvernFramework::Common::DM::SDMDeviceInfo;

namespace {

// Each status pattern and mask is an array of this many bytes, and this is the length passed to
// ParseBracketHex and MaskedBytesEqual.
constexpr int kStatusBytes = 8;
constexpr unsigned char kZelPortFlags = 16;

// True only when the file at the path loads as an XML document through XmlDocHelper; callers use
// it to throw away a cached file that no longer parses.
bool LoadsAsXml(const CString& path)
{
    XmlDocHelper document(path, true);
    return document.IsLoaded();
}

}  // namespace

void CZELClientHelper::PrepareDevice(AppDeviceInfoRecord&)
{
}

// Reuses the cached status document when it is usable and parses, else downloads GB.xml from the
// record's address into the same path. Either way the result is that of MatchStatusEntry on the
// file, so a failed download shows up as no match.
bool CZELClientHelper::GetNetworkGBXML(AppDeviceInfoRecord& record, int, CString* statusText)
{
    PrepareDevice(record);
    const CString path = GetWorkFileName(record, 4);
    bool usable = IsUsableWorkFile(path);
    // A usable file that no longer loads is deleted, so the download below rewrites it instead of
    // leaving a broken table to be matched.
    if (usable && !LoadsAsXml(path)) {
        DeleteFileW(path);
        usable = false;
    }
    if (!usable) {
        ZIZ::DeviceIO::HTTPClient client;
        client.SetServer(record.ipAddress);
        client.Open();
        BYTE* body = nullptr;
        int received = 0;
        // Only the file written at the path is read later, by MatchStatusEntry; the returned body
        // buffer is freed right after.
        client.DownloadToTempFile(L"/GlanceBoard/GB.xml", &body, &received, true, path, 0);
        free(body);
    }
    return MatchStatusEntry(record, statusText);
}

// Walks the element children of StatusMonitorInfo/Status. For each entry, the children named
// m_statusName and m_maskName give the pattern and the mask. The first entry whose pattern equals
// record.rawStatus under the mask wins: its STRING attribute goes to statusText and its element
// name to record.statusElement. False when the file does not load, the node is missing or no entry
// matches.
bool CZELClientHelper::MatchStatusEntry(AppDeviceInfoRecord& record, CString* statusText)
{
    XmlDocHelper table(GetWorkFileName(record, 4), true);
    if (!table.IsLoaded())
        return false;
    try {
        IXMLDOMNodePtr entries = table.GetDocument()->selectSingleNode(L"//StatusMonitorInfo/Status");
        if (!entries)
            return false;
        for (IXMLDOMNodePtr entry = entries->GetfirstChild(); entry; entry = entry->GetnextSibling()) {
            if (entry->GetnodeType() != NODE_ELEMENT)
                continue;
            // Zeroed for each entry, so an entry without a pattern or mask child compares against
            // zeros rather than against the previous entry's bytes.
            BYTE pattern[kStatusBytes] = {};
            BYTE mask[kStatusBytes] = {};
            bool maskGiven = false;
            for (IXMLDOMNodePtr part = entry->GetfirstChild(); part; part = part->GetnextSibling()) {
                const CString name = static_cast<const wchar_t*>(part->GetnodeName());
                CString value;
                if (name == m_statusName && table.GetNodeText(part, value) == 0) {
                    ParseBracketHex(value, pattern, kStatusBytes);
                } else if (name == m_maskName && table.GetNodeText(part, value) == 0) {
                    ParseBracketHex(value, mask, kStatusBytes);
                    maskGiven = true;
                }
            }
            // An entry with no mask child passes a null mask in place of the array.
            if (MaskedBytesEqual(kStatusBytes, record.rawStatus, pattern, maskGiven ? mask : nullptr)) {
                // statusText is dereferenced without a check, so callers must pass a string.
                table.GetAttribute(entry, L"STRING", *statusText);
                record.statusElement = static_cast<const wchar_t*>(entry->GetnodeName());
                return true;
            }
        }
    } catch (const _com_error&) {
        // A document the DOM cannot walk matches nothing.
    }
    return false;
}

int CZELClientHelper::ReadVendorBlock(CString* text, bool writeToFile, const CString& path, HANDLE device)
{
    return ::ReadVendorBlock(text, writeToFile, path, device);
}

// True when a file is still present at the work path after the deletions above; otherwise the
// result is that of ReadVendorBlockIntoFile reading the document from the device into that path.
bool CZELClientHelper::ReadUsbStatusXml(const AppDeviceInfoRecord& record, HANDLE device)
{
    const CString path = GetWorkFileName(record, 4);
    DeleteFileW(path);
    if (PathFileExistsW(path) && !LoadsAsXml(path))
        DeleteFileW(path);
    if (PathFileExistsW(path))
        return true;
    return ReadVendorBlockIntoFile(path, device);
}

// Unlike the network variant, the result tells only whether the document was obtained. A status
// with no matching entry still returns true and leaves statusText untouched.
bool CZELClientHelper::GetUSBGBXML(AppDeviceInfoRecord& record, CString* statusText, HANDLE device)
{
    if (!ReadUsbStatusXml(record, device))
        return false;
    MatchStatusEntry(record, statusText);
    return true;
}

// Opens the printer over USB with the record's vendor, product and device ids and reads its ZEL
// document into the work file. True only when the file was created and every byte up to the first
// zero was written. close is called whether or not open succeeded.
bool CZELClientHelper::GetUSBZelXML(const AppDeviceInfoRecord& record)
{
    TraceText(L" TesselApp GetUSBZelXML()\n");
    const SDMDeviceInfo description(record.vendorId, record.productId, record.deviceId.GetString(),
                                    SDMDeviceInfo::SELECT_DEFAULT, HalvernFramework::Inner::THFString<wchar_t>(),
                                    kZelPortFlags);
    SDevice printer;
    std::string document;
    bool written = false;
    if (printer.open(description) == SDeviceRes::SUCCESS && ReadUsbDocument(printer, &document)) {
        const CString path = GetWorkFileName(record, 0);
        DeleteFileW(path);
        HANDLE file =
            CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            // The document ends at its first zero byte.
            const DWORD length = static_cast<DWORD>(strnlen(document.data(), document.size()));
            DWORD done = 0;
            written = length == 0 || (WriteFile(file, document.data(), length, &done, nullptr) && done == length);
            CloseHandle(file);
        }
    }
    printer.close();
    TraceText(L" TesselApp End GetUSBZelXML()\n");
    return written;
}

// Always deletes the old work file first. True only when the download of ZEL.xml reports success
// and a body buffer came back.
bool CZELClientHelper::GetNetworkZelXML(const AppDeviceInfoRecord& record)
{
    TraceText(L" TesselApp GetNetworkZelXML()\n");
    const CString path = GetWorkFileName(record, 0);
    DeleteFileW(path);
    ZIZ::DeviceIO::HTTPClient client;
    client.SetServer(record.ipAddress);
    // The setting is multiplied by 60000; for example, 2 gives a timeout of 120000.
    client.SetTimeouts(static_cast<DWORD>(gAppSettings.deviceTimeout) * 60000);
    client.Open();
    BYTE* body = nullptr;
    int received = 0;
    const bool fetched = client.DownloadToTempFile(L"/ZEL/ZEL.xml", &body, &received, true, path, 0) && body;
    free(body);
    TraceText(L" TesselApp End GetNetworkZelXML()\n");
    return fetched;
}
