// TesselApp's process-wide settings: TesselApp.ini, the language choice and
// the command line, filled by the start sequence on the UI thread before any
// other thread runs, and read afterwards.
#pragma once

#include "win/cstring.h"

struct AppSettings {
    CString iniPath;
    int muiDllSupport = 1;
    int filterZel = 0;
    int allowSameVersion = 0;
    bool allowSameVersionFlag = false;  // allowSameVersion is exactly 1
    int deviceTimeout = 1;
    CString languageCode;
    CString languageFile;
    bool rightToLeft = false;
    int fontCharset = 1;
    CString commandLine;  // the raw command line, then its first token
    CString secondToken;
    int connectionType = 0;  // 0 USB, 1 network
    CString targetPort;      // the USB port text or the target's IPv4 address
    bool skipWelcome = false;
    bool targetGiven = false;
    bool noUi = false;
    bool noWelcomeTarget = false;
};

extern AppSettings gAppSettings;

// TesselApp.ini's section "TesselApp".
extern const wchar_t kIniSection[];
// A text key of TesselApp.ini beside the program (read afresh each time).
CString ReadIniString(const wchar_t* key, const wchar_t* defaultValue = L"", int characters = 2048);
// The four integer keys the start sequence keeps: "MuiDllSuppot", "FilterZEL",
// "AllowSameVersionFlag", "DeviceTimeout" (below 1 becomes 1).
void ReadIniSettings(AppSettings& settings);
