// Printer information around the engine's DeviceInfoRecord: a small
// "PrinterInformation" XML file, the page counters and the capability
// document over USB (with its cache file), and the paper, media and option
// information of the maker's option request with the name tables it needs.
// Nothing in the engine's update road calls these.
#pragma once

#include <map>

#include "engine/core/DeviceInfoRecord.h"
#include "hfdll/Common/USB/SUSBDeviceInfo.h"
#include "win/cstring.h"
#include "win/types.h"

// The record's port, serial number, firmware version (field 14), model,
// status message (field 5) and device ID with fixed connection texts and
// empty supply texts, as a UTF-16 document saved to the path. True when saved.
bool WritePrinterInformationXml(const DeviceInfoRecord& record, const CString& path);

// The printer's total mono and colour page counts, asked over USB only when
// the device text holds "ampv" (any case); both texts are "N/A" otherwise
// and until read. S_OK when the counter document was read, else E_FAIL.
HRESULT ReadDeviceCounters(const HalvernFramework::Common::USB::SUSBDeviceInfo& device, const CString& deviceText,
                           CString* monoCount, CString* colourCount);

// The printer's capability document, for a printer whose device ID or field
// 4 holds "ZIZ": from the cache file "<engine folder><model>_<port>_CAP.xml"
// unless refresh is set, else read from the printer and cached when it is
// XML. True when a document was found or read.
bool GetCapabilityXml(const HalvernFramework::Common::USB::SUSBDeviceInfo& device, const DeviceInfoRecord& record,
                      CString* text, bool refresh);
// The capability document says the printer configures itself over USB
// ("Support" = "TRUE" in any case) and the options text holds "ALL".
bool IsAutoConfigSupported(const CString& capabilityXml, const CString& options);
// Field 35 of the record: 1 when the printer configures itself, else 0.
void DetermineAutoConfig(const HalvernFramework::Common::USB::SUSBDeviceInfo& device, DeviceInfoRecord& record);

// The maker's option request (vendor request 0x0A with a selector) and the
// texts made of its answers. Each reader answers 1 when the printer answered
// and supports the question, else 0.
class PrinterOptionReader {
public:
    PrinterOptionReader();

    void FillPaperSizeNames();
    void FillMediaTypeNames();
    // The table's text, or "Not Available" for a number not in it.
    void PaperSizeName(CString* text, int number) const;
    void MediaTypeName(CString* text, int number) const;
    // Below 0xFFFF the value in decimal, else "Not Available"; 0 is "Not Installed".
    static void FormatCapacity(CString* text, unsigned value);

    // "<value> KB" or "<value> MB"; "N/A" when unsupported.
    int ReadMemorySize(HANDLE device, CString* text);
    // Fields 16 to 21: the trays' capacities.
    int ReadTrayCapacities(HANDLE device, DeviceInfoRecord& record);
    // Fields 22 and 20: paper names.
    int ReadTraySettingsA(HANDLE device, DeviceInfoRecord& record);
    // Fields 18 and 19: paper names.
    int ReadTraySettingsB(HANDLE device, DeviceInfoRecord& record);
    // Fields 16, 21 and 17: paper names; 24 and 23: "Installed" or "Not Installed".
    int ReadTrayOptions(HANDLE device, DeviceInfoRecord& record);

private:
    // The answer to one option request; false when the request failed or
    // the printer does not support the question.
    bool Ask(HANDLE device, BYTE selector, BYTE answer[255]) const;
    CString PaperName(BYTE number) const;
    // The paper names in answer bytes 0 and 2 of the selector's request.
    int ReadPaperNames(HANDLE device, BYTE selector, CString* first, CString* second);

    std::map<int, CString> m_paperSizes;
    std::map<int, CString> m_mediaTypes;
};
