/*
 * Turns a USB printer's status into text by two roads. The first matches the printer's eight
 * status bytes against a table kept beside the engine, which is fetched from the printer when it
 * is absent. PrepareStatusXml records the table's path in m_statusTablePath, which
 * LookupStatusText then reads, so it must run first. The second opens the printer through the port
 * library and sends a three-byte vendor request inside PortAcquire/PortRelease.
 * QueryUsbPrinterInfo first reads the IEEE-1284 device ID and passes it on, so the library opens
 * the printer of that model. Most static members forward to shared helpers of the same name.
 */
#include "engine/core/UsbStatusMonitor.h"

#include <cstring>
#include <vector>

#include "engine/core/PortLibrary.h"
#include "engine/util/DeviceFiles.h"
#include "engine/util/StatusMonitorBytes.h"
#include "engine/util/StringUtil.h"
#include "engine/util/UsbPrinterPorts.h"
#include "engine/util/XmlDocHelper.h"
#include "win/codepage.h"
#include "win/file.h"
#include "win/handle.h"
#include "win/path.h"
#include "win/usbprint.h"

namespace {

// The number of bytes parsed into each entry's pattern and mask, and the number compared with the
// printer's bytes.
constexpr int kStatusBytes = 8;
constexpr unsigned char kPortFlags = 0x99;
constexpr int kPrinterPort = 4;
constexpr DWORD kIdAnswerBytes = 4096;
// The ID answer buffer holds 4096 bytes, but at most 255 characters of it become the device ID.
constexpr DWORD kMaxIdBytes = 255;
constexpr DWORD kPathChars = 520;

}  // namespace

UsbStatusMonitor::UsbStatusMonitor()
    : m_statusName(L"Status"), m_maskName(L"Mask"), m_openBracket(L"["), m_closeBracket(L"]")
{
}

bool UsbStatusMonitor::GetUSBPrinterStatus(const CString& firstId, const CString& secondId, const BYTE* statusBytes,
                                           CString* text, HANDLE device)
{
    if (!PrepareStatusXml(firstId, secondId, device))
        return false;
    LookupStatusText(statusBytes, text);
    return true;
}

bool UsbStatusMonitor::PrepareStatusXml(const CString& firstId, const CString& secondId, HANDLE device)
{
    wchar_t folder[kPathChars] = {};
    if (GetModuleFolder(folder, kPathChars) == 0)
        return false;
    m_statusTablePath = folder;
    // The folder already ends in a separator: with folder "C:\Engine\" and IDs "AB" and "12" the
    // path is "C:\Engine\AB_12_GB.xml".
    m_statusTablePath += firstId + L"_" + secondId + L"_GB.xml";
    // A table already on disk is used as it is, without asking the printer again.
    if (PathFileExistsW(m_statusTablePath))
        return true;
    return ReadVendorBlockIntoFile(m_statusTablePath, device);
}

int UsbStatusMonitor::ReadStatusXmlOverUsb(CString* text, bool writeToFile, const CString& path, HANDLE device)
{
    return ReadVendorBlock(text, writeToFile, path, device);
}

void UsbStatusMonitor::LookupStatusText(const BYTE* statusBytes, CString* text)
{
    *text = L"USB Printer status is not available";
    if (!statusBytes)
        return;
    try {
        XmlDocHelper table(m_statusTablePath, true);
        if (!table.IsLoaded())
            return;
        IXMLDOMNodePtr entries = table.GetDocument()->selectSingleNode(L"//StatusMonitorInfo/Status");
        if (!entries)
            return;
        for (IXMLDOMNodePtr entry = entries->GetfirstChild(); entry; entry = entry->GetnextSibling()) {
            if (entry->GetnodeType() != NODE_ELEMENT)
                continue;
            // Zeroed for each entry, so an entry without a Status element is compared with zeros
            // rather than with the previous entry's pattern.
            BYTE pattern[kStatusBytes] = {};
            BYTE mask[kStatusBytes] = {};
            bool masked = false;
            for (IXMLDOMNodePtr part = entry->GetfirstChild(); part; part = part->GetnextSibling()) {
                const std::wstring name = static_cast<const wchar_t*>(part->GetnodeName());
                CString value;
                if (CompareNoCase(name, m_statusName.GetString()) == 0 && table.GetNodeText(part, value) == 0) {
                    ParseBracketHex(value, pattern, kStatusBytes);
                } else if (CompareNoCase(name, m_maskName.GetString()) == 0 && table.GetNodeText(part, value) == 0) {
                    ParseBracketHex(value, mask, kStatusBytes);
                    masked = true;
                }
            }
            // The first matching element wins and the later ones are never looked at, so the order
            // of entries in the file sets the priority.
            if (MaskedBytesEqual(kStatusBytes, statusBytes, pattern, masked ? mask : nullptr)) {
                table.GetAttribute(entry, L"STRING", *text);
                return;
            }
        }
    } catch (const _com_error&) {
        // A table the DOM cannot walk gives no status text.
    }
}

int UsbStatusMonitor::ParseBracketHex(const CString& text, BYTE* bytes, int maxCount)
{
    return ::ParseBracketHex(text, bytes, maxCount);
}

bool UsbStatusMonitor::MaskedBytesEqual(int count, const BYTE* printer, const BYTE* table, const BYTE* mask)
{
    return ::MaskedBytesEqual(count, printer, table, mask);
}

void UsbStatusMonitor::FormatLevels(const BYTE levels[4], CString* first, CString* second, CString* third,
                                    CString* fourth)
{
    ::FormatLevels(levels, first, second, third, fourth);
}

bool UsbStatusMonitor::CreateEmptyFile(const CString& path)
{
    return ::CreateEmptyFile(path);
}

int UsbStatusMonitor::GetModuleFolder(wchar_t* buffer, size_t capacity)
{
    return GetModuleDirectory(buffer, capacity);
}

CString UsbStatusMonitor::ExtractModelFromDeviceId(const CString& deviceId)
{
    CString model;
    GetModelFromDeviceID(deviceId, &model);
    return model;
}

int UsbStatusMonitor::AskPortLibrary(const BYTE request[3], BYTE answer[64], const std::string& deviceId)
{
    // Returns 1 only when the request brought bytes back; a failed load, acquire or open, or a
    // missing export, gives 0 and leaves the answer as it was.
    if (!LoadPortLibrary())
        return 0;
    uint32_t returned = 0;
    // The same flags acquire and release, and they bracket the whole open, ask, close sequence.
    if (PortAcquire(kPortFlags)) {
        const PortLibraryTable table = BoundPortLibrary();
        // The device ID goes from ANSI to wide for the model parser and back to ANSI, the form
        // DeviceOpen takes.
        const std::string model = WideToMultiByte(
            std::wstring(ExtractModelFromDeviceId(MultiByteToWide(deviceId, CP_ACP).c_str()).GetString()), CP_ACP);
        if (table.DeviceOpen && table.DeviceOpen(0, kPrinterPort, 0, 0, model.c_str())) {
            if (table.GetDeviceIoControl)
                table.GetDeviceIoControl(IOCTL_USBPRINT_VENDOR_GET_COMMAND, request, 3, answer, 64, &returned);
            if (table.DeviceClose)
                table.DeviceClose(kPrinterPort);
        }
        PortRelease(kPortFlags);
    }
    // The library stays loaded for the process (PortLibrary.h).
    return returned > 0 ? 1 : 0;
}

int UsbStatusMonitor::GetStatusViaPortLibrary(std::string* word, const std::string& deviceId)
{
    const BYTE request[3] = {0x02, 0x00, 0x00};
    BYTE answer[64] = {};
    const int answered = AskPortLibrary(request, answer, deviceId);
    // The low nibble of the first byte picks the word: 0x21 gives 1, "Normal". With no answer,
    // answer[0] stays 0, the default case applies and the word is left untouched.
    switch (answer[0] & 0x0F) {
    case 1:
        *word = "Normal";
        break;
    case 2:
        *word = "Warning";
        break;
    case 4:
        *word = "Error";
        break;
    default:
        break;
    }
    return answered;
}

int UsbStatusMonitor::GetVendorInfoViaPortLibrary(BYTE answer[64], const std::string& deviceId)
{
    const BYTE request[3] = {0xE0, 0x01, 0x00};
    return AskPortLibrary(request, answer, deviceId);
}

CString UsbStatusMonitor::QueryUsbPrinterInfo(const CString& devicePath, int kind)
{
    HANDLE device = CreateFileW(devicePath, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    std::string deviceId;
    if (device != INVALID_HANDLE_VALUE) {
        std::vector<BYTE> answer(kIdAnswerBytes, 0);
        DWORD returned = 0;
        if (DeviceIoControl(device, IOCTL_USBPRINT_GET_1284_ID, nullptr, 0, answer.data(), kIdAnswerBytes, &returned,
                            nullptr) &&
            returned > 2) {
            // The first two bytes of the answer hold its length and the ID text follows. strnlen
            // stops at a NUL or at the smaller of returned-2 and 255, so returned 300 yields at
            // most 255 characters.
            const char* text = reinterpret_cast<const char*>(answer.data() + 2);
            deviceId.assign(text, strnlen(text, std::min<DWORD>(returned - 2, kMaxIdBytes)));
        }
        CloseHandle(device);
    }
    // If the device cannot be opened, deviceId stays empty, and kinds 2 and 5 still ask the port
    // library with it.
    switch (kind) {
    case 0:
        return MultiByteToWide(deviceId, CP_ACP).c_str();
    case 2: {
        // One byte more than the library fills, so the zero last byte ends the text even when all
        // 64 bytes are used.
        BYTE answer[65] = {};
        GetVendorInfoViaPortLibrary(answer, deviceId);
        return MultiByteToWide(reinterpret_cast<const char*>(answer), CP_ACP).c_str();
    }
    case 5: {
        std::string word;
        GetStatusViaPortLibrary(&word, deviceId);
        return MultiByteToWide(word, CP_ACP).c_str();
    }
    default:
        return CString();
    }
}
