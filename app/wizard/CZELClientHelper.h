// TesselApp's helper object, made on the stack around each use: target
// printer detection, the language save and the engine input file.
#pragma once

#include "app/discovery/AppDeviceInfoRecord.h"
#include "win/cstring.h"

class CZELClientHelper {
public:
    CZELClientHelper();
    ~CZELClientHelper() = default;

    // The present USB printer interface of the TesselApp.ini model ("ModelID")
    // whose port name is port (any case). out gets the record of the last
    // interface of that model looked at (a default record when none).
    bool FindUSBDevice(const CString& port, AppDeviceInfoRecord* out);
    // The maker's printer of the ini model at the IPv4 address, found after
    // the broadcast probe; out gets its record.
    bool FindNetworkDevice(const CString& address, AppDeviceInfoRecord* out);
    // Whether the printer at the address answers an SNMP request for three of the maker's objects.
    bool CheckNetworkDevice(const CString& address);
    // The printer's firmware version text, empty when it cannot be read.
    CString GetFirmwareVersion(AppDeviceInfoRecord* record);
    // The record's location: "Not Available" for a USB printer, the printer's
    // sysLocation, or "Not Configured".
    void GetPrinterLocation(AppDeviceInfoRecord* record);

    // The UI language code as "LANGID" under the current user's TESSELAPP key.
    bool SaveLanguageId(const CString& code);

    // The engine input file for the printer the record describes; its path into *outPath.
    bool WriteConfigXML(AppDeviceInfoRecord* record, CString* outPath);

private:
    CString m_statusElement;
    CString m_maskElement;
    CString m_open;
    CString m_close;
};
