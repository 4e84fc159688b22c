// TesselApp's SNMP reads of a network printer through the maker's SNMP class
// library. (Status bytes and the extension text come through the engine's
// SNMPHelper, which takes TesselApp's record as well.)
#pragma once

#include <vector>

#include "win/cstring.h"

// The maker's objects TesselApp reads.
extern const char kModelOid[];                // the model name
extern const char kFirmwareVersionOid[];      // the firmware version
extern const char kOwnAddressOid[];           // the printer's own IPv4 address
extern const char kMainFirmwareVersionOid[];  // the firmware version, newer object
extern const char kDeviceIdOid[];             // the IEEE-1284 device ID
extern const char kSysDescrOid[];
extern const char kSysLocationOid[];

// One GET of the objects in one request to the printer at the address with
// the community. 0 when it answered without error, each value then in texts
// as text (an exception value of a v2c agent as an empty text); otherwise the
// library's result (SNMPManager::get). A time-out of 0 or less and a
// negative retry count leave the library's defaults.
int GetSNMPTexts(const CString& address, const CString& community, const std::vector<const char*>& oids,
                 int timeoutSeconds, int retries, std::vector<CString>* texts);

// A text longer than 6 characters made of decimal digits and dots only.
bool IsIPAddressText(const wchar_t* text);

// The printer's firmware version: asked at the address (a host name is
// resolved first) with the newer version object, else the older one; the
// version only when the printer reports the asked address as its own. The
// model and port texts are not read.
void GetNetworkFirmwareVersion(CString address, CString model, CString model2, CString* version, CString port);

// What a printer that answered the broadcast probe says of itself.
enum class ProbedPrinter { NoAnswer, NotWanted, Found };
// One GET of the description, own address, firmware version and model of the
// printer at the address, then one of the newer version object (its success
// traced "%d for New OID is OSNMP_SUCCESS"). Found, with the model and the
// printer's own address, when the description holds "halvern" and the model
// the filter (traced "%d [Try/SNMP] [%s] is found in [%s : %s]" with the
// shown address); NoAnswer when the first GET gives not all four values.
ProbedPrinter AskProbedPrinter(const CString& address, const CString& community, const CString& filter,
                               const CString& shownAddress, CString* model, CString* ownAddress);
