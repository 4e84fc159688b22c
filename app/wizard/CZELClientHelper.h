// TesselApp's helper object, made on the stack around each use: the files it
// hands to the engine, the printers it finds outside the printer search,
// the language save, the work files and the maker's ZEL web service with the
// printer's status-monitor and ZEL documents.
#pragma once

#include <string>

#include "app/discovery/AppDeviceInfoRecord.h"
#include "win/cstring.h"
#include "win/types.h"

// What the service says of this program's versions.
struct VersionRecord {
    CString currentVersion;
    CString latestVersion;
    CString updateDate;
    CString homeUrl;
    CString downloadUrl;
    CString minimumCompatibleVersion;
};

// Deletes a folder with everything in it through the shell; permanent false
// asks for the recycle bin, which this platform does not have. True on success.
bool DeleteFolderTree(const CString& folder, bool permanent);

class CZELClientHelper {
public:
    CZELClientHelper();

    // Fills a copy of the template "Tesselconfig.xml" (current folder) for the
    // printer of the record and the package's firmware settings of
    // TesselApp.ini, and saves it as "TesselInput.xml" in a new folder of
    // its own in the user's temporary folder: each call (each job of each
    // run) has its own file. True with *outPath set to that file; false when
    // the template is missing, does not load or lacks an element, or the file
    // cannot be saved.
    bool WriteConfigXML(AppDeviceInfoRecord* record, CString* outPath);
    // Deletes a file that WriteConfigXML wrote, and its folder, once the
    // engine has read it.
    static void RemoveConfigXML(const CString& path);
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
    // The text to the debugger channel as it is.
    static void TraceText(const CString& text);

    // The work files (types 0 to 8): the printer's ZEL document (0) and
    // status-monitor document (4), the host information (1) and its template
    // beside the program (2), the service's diagnosis reply (3), the dump of
    // the last upload (5), the firmware header file (6), the engine input
    // template beside the program (7) and the filled engine input file (8).
    // The work folder becomes the program's folder when none was chosen.
    static CString GetWorkFileName(const AppDeviceInfoRecord& record, int type);
    // Chooses the work folder: "ZEL" in the temporary folder, else
    // "%appdata%\Halvern\ZEL", where a test file can be made; kept for the
    // process. False when neither works.
    static bool PrepareWorkFolder();
    // Deletes the work folder with its files when PrepareWorkFolder chose
    // it (never the program's folder); true.
    static bool RemoveWorkFolder();
    // The path up to and including its last separator.
    static CString FolderOfPath(const CString& path);
    // It opens and holds at least 30 bytes.
    static bool IsUsableWorkFile(const CString& path);

    // Status text of a network printer from its status-monitor document
    // "/GlanceBoard/GB.xml" (work file 4, fetched when it is missing,
    // shorter than 30 bytes or no XML); the record's statusElement is set.
    // True when an entry matched.
    bool GetNetworkGBXML(AppDeviceInfoRecord& record, int unused, CString* statusText);
    // The first entry of work file 4 whose "Status" (and "Mask") match the
    // record's rawStatus: its "STRING" into *statusText, its element's name
    // into the record's statusElement; true then.
    bool MatchStatusEntry(AppDeviceInfoRecord& record, CString* statusText);
    // Called before status-monitor reads; nothing to do.
    void PrepareDevice(AppDeviceInfoRecord& record);
    // The same through the printer's USB face (work file 4 read anew);
    // true when the table was read or kept.
    bool GetUSBGBXML(AppDeviceInfoRecord& record, CString* statusText, HANDLE device);
    bool ReadUsbStatusXml(const AppDeviceInfoRecord& record, HANDLE device);
    // The printer's status table over USB (ReadVendorBlock of StatusMonitorBytes.h).
    int ReadVendorBlock(CString* text, bool writeToFile, const CString& path, HANDLE device);

    // The printer's ZEL document into work file 0: over USB through the port
    // library, or "/ZEL/ZEL.xml" from its web server. True when written.
    bool GetUSBZelXML(const AppDeviceInfoRecord& record);
    bool GetNetworkZelXML(const AppDeviceInfoRecord& record);
    // Work file 1 from the template (work file 2) with this host's and the
    // record's values; false without the template.
    bool GetHostInfoXML(const AppDeviceInfoRecord& record, int clientId);

    // The service's requests, each on a worker of its own, waited for up to
    // the time-out in 100 ms steps. True when the worker finished its
    // request in time; a worker that outlasts the wait writes nothing of the
    // caller's, and its result is dropped.
    bool RequestClientId(int* clientId, int timeoutMs);
    bool RequestVersionInfo(VersionRecord* version, int timeoutMs);
    // Uploads work files 0 and 1; the reply goes to work file 3.
    bool RequestDiagnosisURL(const AppDeviceInfoRecord& record, int timeoutMs);
    // Reads work file 3: true when the service answered "SUCCESS" with a URL,
    // which is kept (GetDiagnosisUrl).
    bool LaunchDiagnosisURL(const AppDeviceInfoRecord& record);
    static CString GetDiagnosisUrl();
    // Waits for request workers that are still running; the program does so
    // before it ends.
    static void JoinRequestWorkers();

    // "ClientID" under the current user's PrinterZEL key; 0 when absent.
    static int GetClientId();
    static bool SetClientId(int clientId);
    // 1 when this program is older than the oldest compatible version, 2
    // when older than the latest, else 0 (texts compared as they are).
    static int CompareVersions(const VersionRecord& version);

    // Whether the record's USB printer opens through the device facade; when
    // it does not, the message dialog asks (code 4) whether to try again and,
    // unless the answer is to give up or the wizard's result code is 2,
    // the check runs again after 10 seconds.
    bool CheckUsbConnection(const AppDeviceInfoRecord& record);
    // The same for a network printer's web server at the record's ipAddress
    // (code 5), tried again at once. Reached means an HTTP answer of any
    // status to a request for "/", not only a made connection object.
    bool CheckNetworkConnection(const AppDeviceInfoRecord& record);
    // Opens the address in the browser application object: at (0, 0), the
    // screen's size up to 1070 x 690, without bars, visible. False when COM
    // cannot be started for the thread or the object cannot be made; the
    // navigation's own result is not looked at (the object refuses
    // anything but http and https addresses).
    bool OpenBrowserWindow(const CString& url);

    // WriteConfigXML for the record, then the engine's binding is made on
    // the module and dropped; the writer's result.
    bool WriteInputAndBind(HMODULE engine, AppDeviceInfoRecord* record);

    static bool CreateEmptyFile(const CString& path);
    static void FormatLevels(const BYTE levels[4], CString* first, CString* second, CString* third, CString* fourth);
    static bool IsIpAddressText(const CString& text);
    static bool MaskedBytesEqual(int count, const BYTE* status, const BYTE* pattern, const BYTE* mask);
    static int ParseBracketHex(const CString& text, BYTE* bytes, int maxCount);

private:
    CString m_statusName;
    CString m_maskName;
    CString m_openBracket;
    CString m_closeBracket;
};
