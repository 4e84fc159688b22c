// TesselApp's helper object, made on the stack around each use: the files it
// hands to the engine, the printers it finds outside the printer search and
// the language save.
#pragma once

#include "app/discovery/AppDeviceInfoRecord.h"
#include "win/cstring.h"

class CZELClientHelper {
public:
    CZELClientHelper();

    // Fills a copy of the template "Tesselconfig.xml" (current folder) for the
    // printer of the record and the package's firmware settings of
    // TesselApp.ini, and saves it as "TesselInput.xml" in the program's
    // folder. True with *outPath set to that file; false when the template
    // is missing, does not load or lacks an element, or the file cannot be saved.
    bool WriteConfigXML(AppDeviceInfoRecord* record, CString* outPath);
    // The part of the version before its first "_V" (case-sensitive); empty
    // when there is none.
    static CString ModelCodeFromVersion(const CString& version);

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

private:
    CString m_statusName;
    CString m_maskName;
    CString m_openBracket;
    CString m_closeBracket;
};
