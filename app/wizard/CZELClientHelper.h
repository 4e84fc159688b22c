// TesselApp's helper object for the files it hands to the engine and the
// printers it finds outside the printer search.
#pragma once

#include "app/discovery/DeviceInfoRecord.h"
#include "win/cstring.h"

class CZELClientHelper {
public:
    CZELClientHelper();

    // Fills a copy of the template "Tesselconfig.xml" (current folder) for the
    // printer of the record and the package's firmware settings of
    // TesselApp.ini, and saves it as "TesselInput.xml" in the program's
    // folder. True with *outPath set to that file; false when the template
    // is missing, does not load or lacks an element, or the file cannot be saved.
    bool WriteConfigXML(DeviceInfoRecord* record, CString* outPath);
    // The part of the version before its first "_V" (case-sensitive); empty
    // when there is none.
    static CString ModelCodeFromVersion(const CString& version);

private:
    CString m_statusName;
    CString m_maskName;
    CString m_openBracket;
    CString m_closeBracket;
};
