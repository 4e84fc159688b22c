/*
 * Reads one SNMP value from a printer: ReadSNMPValueByIndex maps an index to an object identifier,
 * fetches that object, and TakeValue turns the answer into text according to its type and the
 * index. Integer answers become decimal text for every index, and octet strings are decoded by
 * index: UTF-8 text, a status word, or ANSI text.
 */
#include "engine/core/SNMPValueReader.h"

#include <string>

#include "VorSNMP.h"
#include "engine/core/NetworkHelpers.h"
#include "engine/util/SNMPHelper.h"
#include "engine/util/StringUtil.h"
#include "win/codepage.h"

namespace {

// Indices 1, 3 and 4, and any index not listed, all read the default object.
const char* OidOfIndex(int index)
{
    switch (index) {
    case 0:
        return "1.3.6.1.4.1.32473.11.5.1.1.1.26.0";
    case 2:
        return "1.3.6.1.4.1.32473.11.5.11.53.33.4.1.2.1.1";
    case 5:
        return "1.3.6.1.4.1.32473.11.5.1.1.9.15.0";
    case 6:
        return "1.3.6.1.2.1.1.1.0";
    case 7:
        return "1.3.6.1.4.1.32473.11.5.1.1.1.4.0";
    case 8:
        return "1.3.6.1.4.1.32473.11.5.11.81.10.1.4.0";
    case 9:
        return "1.3.6.1.4.1.32473.11.5.11.81.10.1.5.0";
    case 10:
        return "1.3.6.1.4.1.32473.11.5.11.81.10.1.6.0";
    case 11:
        return "1.3.6.1.2.1.2.2.1.6.2";
    default:
        return "1.3.6.1.4.1.32473.11.5.1.12.2.5.0";
    }
}

// The status word of the first status byte's low four bits; empty for another value.
const wchar_t* StatusWord(const std::string& hex)
{
    // Only the first two hex digits are used, e.g. "82..." parses to 0x82, whose low four bits 2
    // give "Warning".
    const std::wstring first(hex.begin(), hex.begin() + 2);
    switch (ParseTwoDigits(first.c_str(), 16) & 0x0F) {
    case 1:
        return L"Normal";
    case 2:
        return L"Warning";
    case 4:
        return L"Error";
    default:
        return L"";
    }
}

// The answer's value as the index reads it; false when none was taken.
bool TakeValue(const SNMPDataType& answer, int index, CString& value)
{
    // Integer answers are taken before any index-specific handling, so indices 4 and 5 also give
    // plain numbers for them.
    if (answer.getDataType() == SNMP_SYNTAX_INTEGER) {
        Integer number;
        number = answer;
        value.Format(L"%d", number.getValue());
        return true;
    }
    // Any syntax other than integer and octet string yields no value.
    if (answer.getDataType() != SNMP_SYNTAX_OCTET_STRING)
        return false;
    OctetString text;
    text = answer;
    if (index == 4) {
        std::wstring decoded = MultiByteToWide(text.toString(), CP_UTF8);
        // The decoded text is cut to 1023 wide characters.
        if (decoded.size() > 1023)
            decoded.resize(1023);
        value = decoded.c_str();
        return true;
    }
    if (index == 5) {
        // Eight status bytes at most, as the hex form's first 16 digits.
        const std::string hex = text.toHexString().substr(0, 16);
        // An empty string, with no status byte, yields no value.
        if (hex.size() < 2)
            return false;
        value = StatusWord(hex);
        return true;
    }
    // All other indices decode octet strings through the ANSI code page.
    value = MultiByteToWide(text.toString(), CP_ACP).c_str();
    return true;
}

}  // namespace

int SNMPValueReader::ReadSNMPValueByIndex(const CString& address, const CString& community, CString& value, int index)
{
    value.Empty();
    SNMPDataType answer;
    // On any failure the value stays empty and the result is 0.
    return GetSNMPValue(address, community, OidOfIndex(index), 1, &answer) && TakeValue(answer, index, value) ? 1 : 0;
}
