// The engine input file as the engine reads it: the printer, its connection
// and the firmware to send, one text per element of the document "Tessel".
#pragma once

#include "win/cstring.h"

struct UpgradeConfig {
    CString VendorID;
    CString ConnectionType;
    CString ConnectionPort;
    CString Username;
    CString Password;
    CString ModelID;
    CString ModelName;
    CString ModelCode;
    CString NewFWVersion;
    CString FWFilePath;
    int FWUpdateTime = 15;  // minutes; TesselApp's default when the file has none
    int Timeout = 20;       // minutes
};

class UpgradeConfigReader {
public:
    // Fills out from the file; an element the file lacks leaves its field as
    // it was. False with *status 5 when the document does not load.
    bool read(const CString& path, UpgradeConfig* out, int* status);
};
