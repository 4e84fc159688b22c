/*
 * Reads fields of semicolon-separated key:value device-ID texts and uses the MODE field to decide
 * which device kinds an ID names; values are trimmed of blanks and quotes.
 */
#include "hfdll/DiscoverySDK/DeviceId.h"

#include "hfdll/DiscoverySDK/STextMatch.h"
#include "hfdll/DiscoverySDK/SWhatDiscover.h"
#include "hfdll/HFStringRoutines.h"

namespace HalvernFramework::DiscoverySDK {

typedef Inner::THFString<wchar_t> WString;

WString GetDeviceIdKeyValue(const WString& deviceId, const wchar_t* key)
{
    WString value;
    if (deviceId.isEmpty() || WString::isNullOrEmpty(key))
        return value;
    const unsigned length = deviceId.length();
    const unsigned keyLength = HFStringRoutines::Length(key);
    unsigned field = 0;
    while (field < length) {
        while (field < length && (deviceId[field] == L' ' || deviceId[field] == L'\t'))
            ++field;
        unsigned end = field;
        while (end < length && deviceId[end] != L';')
            ++end;
        // The length test keeps the ':' position inside the field, so a bare "MODE" field is
        // skipped. Example with key "MODE" on "MFG:Halvern; MODE:PRN,SCN;": the first field's
        // fifth character is not ':', the second starts at 13 after the space, its ':' is at 17,
        // and the value is the 7 characters from 18, "PRN,SCN".
        if (end - field > keyLength && deviceId[field + keyLength] == L':' &&
            TextMatch::EqualPrefix(&deviceId[field], key, keyLength)) {
            const unsigned start = field + keyLength + 1;
            value.assign(&deviceId[0] + start, end - start);
            TrimValue(value);
            return value;
        }
        // A final field without ';' ends at length, and stepping past it ends the loop.
        field = end + 1;
    }
    return value;
}

bool IsDeviceIdConform(const WString& deviceId, unsigned long mask)
{
    const SWhatDiscover what(mask);
    // A printer search accepts every ID, even an empty one.
    if (what.isPrinterDiscover())
        return true;
    const WString mode = GetDeviceIdKeyValue(deviceId, L"MODE");
    if (mode.isEmpty())
        return false;
    const wchar_t* text = &mode[0];
    if (what.isScannerDiscover() && TextMatch::Contains(text, L"SCN"))
        return true;
    // Contains tests substrings, so MODE "PRN,FAX2" also passes a plain fax search through "FAX".
    if (what.isFaxDiscover() && TextMatch::Contains(text, L"FAX"))
        return true;
    if (what.isFax2Discover() && TextMatch::Contains(text, L"FAX2"))
        return true;
    return false;
}

void TrimValue(WString& text)
{
    static const wchar_t blanks[] = L" \t\"";
    const unsigned first = text.findFirstNotOf(blanks, 0, WString::npos);
    const unsigned last = text.findLastNotOf(blanks, 0, WString::npos);
    // A text made only of blanks has no such position and ends empty.
    if (first == WString::npos || last == WString::npos || last < first) {
        text.clear();
        return;
    }
    WString kept = text.substr(first, last - first + 1);
    text = kept;
}

}  // namespace HalvernFramework::DiscoverySDK
