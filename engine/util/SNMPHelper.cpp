/*
 * Reads the printer's status bytes and extension text through SNMP GET requests. SNMPHelper's two
 * reads go through GetOctetString, which fetches the community and calls GetSNMPValue, a
 * one-object wrapper around GetSNMPValues. GetSNMPValues brackets each request with SNMPStartup
 * and SNMPCleanup, so no library state is kept between calls. It also converts the address and
 * community to the ANSI code page before handing them to the library.
 */
#include "engine/util/SNMPHelper.h"

#include <string>

#include "VorSNMP.h"
#include "engine/core/GetSNMPCommunity.h"
#include "engine/util/HexConversion.h"
#include "engine/util/StringUtil.h"
#include "win/codepage.h"

const char kStatusOid[] = "1.3.6.1.4.1.32473.11.5.1.1.9.15.0";
const char kExtensionTextOid[] = "1.3.6.1.4.1.32473.11.5.11.53.33.4.1.2.1.1";

namespace {

constexpr int kMaxGets = 4;

// An empty text gives an empty string, because WideToMultiByte returns one for empty input.
std::string Narrow(const CString& text)
{
    return WideToMultiByte(std::wstring(text.GetString(), text.GetLength()), CP_ACP);
}

// One GET of the object from the printer at the address with the maker's
// community; the octet string it answered, or false.
bool GetOctetString(const CString& address, const char* oid, OctetString* value)
{
    CString community;
    GetSNMPCommunity(&community);
    SNMPDataType answer;
    // An answer that is not an octet string counts as a failure, such as the exception value an
    // agent sends for a missing object.
    if (!GetSNMPValue(address, community, oid, kMaxGets, &answer) || answer.getDataType() != SNMP_SYNTAX_OCTET_STRING)
        return false;
    *value = answer;
    return true;
}

}  // namespace

bool GetSNMPValue(const CString& address, const CString& community, const char* oid, int tries, SNMPDataType* value)
{
    std::vector<SNMPDataType> values;
    if (GetSNMPValues(address, community, {oid}, 1, 0, tries, &values) != 0)
        return false;
    *value = values[0];
    return true;
}

int GetSNMPValues(const CString& address, const CString& community, const std::vector<const char*>& oids,
                  int timeoutSeconds, int retries, int tries, std::vector<SNMPDataType>* values)
{
    values->clear();
    SNMPStartup();
    int result = -1;
    {
        SNMPManager manager;
        Target target;
        target.setAgentAddress(Narrow(address).c_str());
        target.setReadCommunity(Narrow(community).c_str());
        if (timeoutSeconds > 0)
            target.setTimeout(timeoutSeconds);
        if (retries >= 0)
            target.setRetryCount(retries);
        std::vector<VarBind> bindings;
        for (const char* oid : oids)
            bindings.emplace_back(OID(oid));
        ReqRespPDU pdu;
        pdu.setVarBindList(bindings.data(), static_cast<int>(bindings.size()));
        // The loop stops at the first result of 0. With tries below 1, nothing is sent, the values
        // stay empty and -1 is returned.
        for (int call = 0; call < tries && result != 0; ++call)
            result = manager.get(pdu, target);
        if (result == 0)
            for (int i = 0; i < pdu.getVarBindCount(); ++i)
                values->push_back(pdu.getVarBind(i).getValue());
    }
    SNMPCleanup();
    return result;
}

// The highest flag wins, so a first byte of 0x06 gives 4 and 0x03 gives 3.
int StatusFromFlags(BYTE first, int none)
{
    if (first & 0x04)
        return 4;
    if (first & 0x02)
        return 3;
    if (first & 0x01)
        return 2;
    return none;
}

bool SNMPHelper::ReadStatus(const CString& address, BYTE* statusBytes, size_t capacity, int* status)
{
    OctetString value;
    if (!GetOctetString(address, kStatusOid, &value))
        return false;
    // The answer goes to HexTextToBytes as its hexadecimal text, together with the caller's
    // capacity.
    HexTextToBytes(CString(value.toHexString().c_str()), statusBytes, capacity);
    *status = StatusFromFlags(value.length() > 0 ? value.data()[0] : 0, 5);
    return true;
}

bool SNMPHelper::ReadText(const CString& address, CString* text)
{
    OctetString value;
    if (!GetOctetString(address, kExtensionTextOid, &value))
        return false;
    *text = MultiByteToWide(value.toString(), CP_ACP).c_str();
    return true;
}
