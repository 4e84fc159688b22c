// What the steps after a firmware download ask a printer: over USB its
// device ID and version reply and its update state (the device opened anew
// for each ask and closed after it), over the network SNMP reads. Each ask
// reports only whether it got an answer; the steps decide what follows.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "SNMPDataType.h"
#include "engine/core/UpgradeJob.h"
#include "win/cstring.h"

// The objects the steps read.
namespace UpdateOid {
extern const char UpdateStatus[];   // the update state and duration, an octet string
extern const char UpdateVersion[];  // the firmware version, as the update reports it
extern const char Version[];        // the firmware version
extern const char Model[];
extern const char IpAddress[];  // the printer's own IPv4 address as text
extern const char DeviceId[];
extern const char SysName[];
extern const char SysUpTime[];
}  // namespace UpdateOid

// The states a printer reports about its update.
enum UpdateState : int {
    kUpdateNoVerdict = 0,
    kUpdateAccepted = 1,      // it took the file; a duration comes with it
    kUpdateIncompatible = 2,  // the file is not for this printer
    kUpdateDone = 3,
    kUpdateFlashError = 4,
    kUpdateRecovery = 5,
};

struct UpdateReport {
    int state = kUpdateNoVerdict;
    uint32_t duration = 0;  // seconds, with kUpdateAccepted
};

struct UsbVersionRead {
    bool opened = false;
    CString deviceId;  // empty when it could not be read
    CString reply;     // empty without "FWV" in the ID or without an answer; "N/A" for an empty answer
};

// The job's USB device: its IEEE-1284 ID, then the version reply it offers.
UsbVersionRead ReadUsbVersion(const UpgradeJob& job);
// The version reply offered by the device ID stored in the job; false when
// the device does not open.
bool ReadUsbVersionWithStoredId(const UpgradeJob& job, CString* reply);
// The vendor status request (0x33 with a random value) with an answer of
// answerSize bytes; false when the device does not open or the request fails.
bool RequestUsbUpdateState(const UpgradeJob& job, size_t answerSize, UpdateReport* report);
// The update status object's value: its hex text, the state in the first
// eight digits (read as decimal), the duration in the next eight (hex);
// no verdict for a value that is not an octet string.
UpdateReport UpdateReportOfValue(const SNMPDataType& value);

// SNMP reads of the job's printer with the engine's community, one request
// per call. The library is in use while the object lives.
class JobSnmpReader {
public:
    explicit JobSnmpReader(const UpgradeJob& job);
    // The printer at that address (a job's initialisation, before its job is complete).
    explicit JobSnmpReader(const CString& address);
    ~JobSnmpReader();
    JobSnmpReader(const JobSnmpReader&) = delete;
    JobSnmpReader& operator=(const JobSnmpReader&) = delete;

    // The objects in one GET; their values in order when the printer
    // answered without error and had every object.
    bool Get(std::initializer_list<const char*> oids, std::vector<SNMPDataType>* values);
    // The same, each value in its text form.
    bool GetTexts(std::initializer_list<const char*> oids, std::vector<CString>* texts);

private:
    std::string m_address;
    std::string m_community;
};

// The decimal number a text begins with (an up-time's tick count), 0 when none.
int64_t LeadingDecimal(const CString& text);

// The job's progress while it waits: at most 99, as 100 belongs to success.
void ShowWaitProgress(UpgradeJob& job, float main, float sub);
// The job's end on a confirmed update: status 18 with its text, both
// progress values 100, and the update-status record marked done.
void ReportUpdateSucceeded(UpgradeJob& job);
// The job's end when its time limit ran out: status 10 with its text.
void ReportUpdateTimedOut(UpgradeJob& job);
