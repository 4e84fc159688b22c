// The USB printer status monitor of the engine: a printer's status as a
// text, either from the status table the printer itself supplies (read over
// USB with vendor request 0x0D and kept beside the engine as
// "<id1>_<id2>_GB.xml") or from the short status query of the port library.
// Nothing in the engine's update road uses it; its steps are the ones
// TesselApp's web-service client shares (StatusMonitorBytes.h).
#pragma once

#include <cstddef>
#include <string>

#include "win/cstring.h"
#include "win/types.h"

class UsbStatusMonitor {
public:
    UsbStatusMonitor();

    // PrepareStatusXml, then LookupStatusText with the printer's 8 status
    // bytes; true when the table was there and looked up.
    bool GetUSBPrinterStatus(const CString& firstId, const CString& secondId, const BYTE* statusBytes, CString* text,
                             HANDLE device);
    // Makes sure "<engine folder><first>_<second>_GB.xml" exists (an existing
    // file is used as it is, otherwise the printer is asked for it) and keeps
    // its path. False when the engine's folder cannot be found or the table
    // could not be read (no file is left behind then).
    bool PrepareStatusXml(const CString& firstId, const CString& secondId, HANDLE device);
    // The printer's status table (ReadVendorBlock).
    int ReadStatusXmlOverUsb(CString* text, bool writeToFile, const CString& path, HANDLE device);
    // The "STRING" of the first entry of the kept table whose "Status" (and
    // "Mask") match the bytes; "USB Printer status is not available" when none
    // does. Element names compare without regard to case.
    void LookupStatusText(const BYTE* statusBytes, CString* text);

    static int ParseBracketHex(const CString& text, BYTE* bytes, int maxCount);
    static bool MaskedBytesEqual(int count, const BYTE* printer, const BYTE* table, const BYTE* mask);
    static void FormatLevels(const BYTE levels[4], CString* first, CString* second, CString* third, CString* fourth);
    static bool CreateEmptyFile(const CString& path);
    // The engine library's folder with its trailing separator; its length.
    static int GetModuleFolder(wchar_t* buffer, size_t capacity);
    // The MDL field of the device ID; empty for an empty device ID.
    static CString ExtractModelFromDeviceId(const CString& deviceId);

    // The port library's short status query of the printer of the device
    // ID's model: "Normal", "Warning" or "Error" into *word (another answer
    // leaves it as it was); 1 when the printer answered.
    int GetStatusViaPortLibrary(std::string* word, const std::string& deviceId);
    // Its vendor information request: the answer in the 64 bytes.
    int GetVendorInfoViaPortLibrary(BYTE answer[64], const std::string& deviceId);
    // Kind 0: the device ID of the printing interface at the path; 2: its
    // vendor information; 5: its status word; any other kind: empty.
    CString QueryUsbPrinterInfo(const CString& devicePath, int kind);

    const CString& StatusTablePath() const { return m_statusTablePath; }

private:
    // The port library's answer to one request of three bytes.
    int AskPortLibrary(const BYTE request[3], BYTE answer[64], const std::string& deviceId);

    CString m_statusTablePath;
    CString m_statusName;
    CString m_maskName;
    CString m_openBracket;
    CString m_closeBracket;
};
