/*
 * Wraps the SNMP GETs the app makes of a network printer: GetSNMPTexts issues one GET of several
 * objects and turns each value into wide text. The firmware-version read and the probe build on it
 * with fixed object lists. The firmware-version read tries the newer version object and then the
 * older one, and accepts the value only when the printer's reported own address matches the one
 * asked.
 */
#include "app/discovery/SNMPDeviceQueries.h"

#include <string>

#include "VorSNMP.h"
#include "app/program/DebugPrint.h"
#include "engine/core/GetSNMPCommunity.h"
#include "engine/util/AddressUtil.h"
#include "engine/util/SNMPHelper.h"
#include "engine/util/StringUtil.h"
#include "win/codepage.h"

const char kModelOid[] = "1.3.6.1.4.1.32473.11.5.1.1.1.1.0";
const char kFirmwareVersionOid[] = "1.3.6.1.4.1.32473.11.5.1.1.1.2.0";
const char kOwnAddressOid[] = "1.3.6.1.4.1.32473.11.5.1.12.2.5.0";
const char kMainFirmwareVersionOid[] = "1.3.6.1.4.1.32473.11.5.11.53.31.1.7.0";
const char kDeviceIdOid[] = "1.3.6.1.4.1.32473.11.5.1.1.1.26.0";
const char kSysDescrOid[] = "1.3.6.1.2.1.1.1.0";
const char kSysLocationOid[] = "1.3.6.1.2.1.1.6.0";

int GetSNMPTexts(const CString& address, const CString& community, const std::vector<const char*>& oids,
                 int timeoutSeconds, int retries, std::vector<CString>* texts)
{
    // Cleared first, so on failure texts holds at most what GetSNMPValues returned, never values
    // of an earlier call.
    texts->clear();
    std::vector<SNMPDataType> values;
    const int result = GetSNMPValues(address, community, oids, timeoutSeconds, retries, 1, &values);
    for (const SNMPDataType& value : values)
        texts->push_back(MultiByteToWide(value.toString(), CP_ACP).c_str());
    return result;
}

bool IsIPAddressText(const wchar_t* text)
{
    if (!text)
        return false;
    const CString address(text);
    return address.GetLength() > 6 && address.SpanIncluding(L"0123456789.") == address;
}

void GetNetworkFirmwareVersion(CString address, CString, CString, CString* version, CString)
{
    DebugPrint(L"%s", address.GetString());
    if (!IsIPAddressText(address)) {
        CString resolved;
        // The result code is not checked; the address becomes whatever text the resolver left.
        GetIPAddressFromName(address, &resolved);
        address = resolved;
        DebugPrint(L"DNS Name is resolved. IP is %s\n", address.GetString());
    }
    CString community;
    GetSNMPCommunity(&community);
    std::vector<CString> values;
    // Time-out 0 keeps the library default, with 2 retries; the same settings go to the fallback
    // GET.
    int result = GetSNMPTexts(address, community, {kOwnAddressOid, kMainFirmwareVersionOid}, 0, 2, &values);
    if (result == 0) {
        DebugPrint(L" \n Specific IP search... ");
    } else {
        result = GetSNMPTexts(address, community, {kOwnAddressOid, kFirmwareVersionOid}, 0, 2, &values);
        if (result != 0) {
            // Both GETs failed, so *version is left as the caller had it.
            DebugPrint(L"%S", SNMPManager::errorToString(result));
            return;
        }
    }
    CString own = values.empty() ? CString() : values[0];
    own.MakeUpper();
    own.Trim();
    // Only the first value is compared, case-insensitively after trimming; a mismatch also leaves
    // *version unchanged.
    if (own.CompareNoCase(address) != 0) {
        DebugPrint(L"\n Registry IP: [%s] \t Device IP : [%s], match not found...! \n", address.GetString(),
                   own.GetString());
        return;
    }
    *version = values.size() > 1 ? values[1] : CString();
}

ProbedPrinter AskProbedPrinter(const CString& address, const CString& community, const CString& filter,
                               const CString& shownAddress, CString* model, CString* ownAddress)
{
    // Retries -1 keep the library default for both GETs.
    std::vector<CString> values;
    // An answer without all four values is no answer.
    if (GetSNMPTexts(address, community, {kSysDescrOid, kOwnAddressOid, kFirmwareVersionOid, kModelOid}, 0, -1,
                     &values) != 0 ||
        values.size() < 4)
        return ProbedPrinter::NoAnswer;
    std::vector<CString> newer;
    // The newer object's answer is only traced; its value is not used.
    if (GetSNMPTexts(address, community, {kMainFirmwareVersionOid}, 0, -1, &newer) == 0)
        DebugPrintRaw(L"%d for New OID is OSNMP_SUCCESS\n", 1);
    CString description = values[0];
    // Lower-casing makes the description test case-insensitive, while the model test against
    // filter stays case-sensitive.
    description.MakeLower();
    if (description.Find(L"halvern") < 0 || values[3].Find(filter) < 0)
        return ProbedPrinter::NotWanted;
    // values[1] is the printer's reported own address, returned through ownAddress, which may
    // differ from the address asked.
    DebugPrintRaw(L"%d [Try/SNMP] [%s] is found in [%s : %s]\n", 1, filter.GetString(), values[3].GetString(),
                  shownAddress.GetString());
    *model = values[3];
    *ownAddress = values[1];
    return ProbedPrinter::Found;
}
