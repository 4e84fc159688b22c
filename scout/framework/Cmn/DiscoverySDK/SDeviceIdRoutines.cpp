/*
 * Parses IEEE 1284 device-ID strings, which are ';'-separated KEY:value entries. It answers
 * questions about them: single fields, tokens in the MODE list, whether the device is a scanner or
 * fax of the wanted kind, and which vendor name to show. Field lookup is the base the other
 * routines build on, and the scanner and vendor checks also consult the current model table. Key
 * and token comparisons ignore case.
 */
#include "scout/framework/Cmn/DiscoverySDK/SDeviceIdRoutines.h"

#include "scout/framework/Cmn/Common/HFStringRoutines.h"
#include "scout/framework/Cmn/DiscoverySDK/SModelTable.h"
#include "scout/framework/Cmn/DiscoverySDK/SWhatDiscover.h"
#include "scout/framework/Cmn/SNMPSDK2/SSNMPRequestMultiplexor.h"

namespace HalvernFramework::DiscoverySDK {

namespace {

const wchar_t kMakerName[] = L"Halvern";
// The length of kMakerName in characters, used to compare against the maker's name and cut it off
// the front of model and vendor strings.
constexpr size_t kMakerNameLength = 7;

bool IsBlank(wchar_t c)
{
    return c == L' ' || c == L'\t';
}

bool EqualNoCase(const wchar_t* a, const wchar_t* b, size_t count)
{
    return HFStringRoutines::CompareCaseInsensitive(a, b, count) == ECompareResult::EQUAL;
}

bool EqualNoCase(const wchar_t* a, const wchar_t* b)
{
    return HFStringRoutines::CompareCaseInsensitive(a, b) == ECompareResult::EQUAL;
}

bool Contains(const HFString& text, const wchar_t* word)
{
    return !text.empty() && HFStringRoutines::FindSubstrInsensitive(text.c_str(), word) != nullptr;
}

// True only when the first case-insensitive occurrence found starts the text.
bool BeginsWith(const HFString& text, const wchar_t* word)
{
    return !text.empty() && HFStringRoutines::FindSubstrInsensitive(text.c_str(), word) == text.c_str();
}

// Counts up to the terminating null; the pointer must not be null.
size_t Length(const wchar_t* text)
{
    size_t n = 0;
    while (text[n])
        ++n;
    return n;
}

}  // namespace

HFString GetDeviceIdField(const HFString& deviceId, const wchar_t* key)
{
    const size_t keyLength = key ? Length(key) : 0;
    const size_t length = deviceId.length();
    if (keyLength == 0)
        return HFString();
    // entry is the start of the current entry after its blanks, and end is its ';' or the end of
    // the string.
    for (size_t entry = 0; entry < length;) {
        while (entry < length && IsBlank(deviceId[entry]))
            ++entry;
        size_t end = entry;
        while (end < length && deviceId[end] != L';')
            ++end;
        // The length test makes sure the character after the key lies inside the entry before it
        // is read as ':'. Example: in "MFG:A;MDL:B" with key MDL, the first entry fails the name
        // compare; the second spans 6 to 11, start becomes 10 and the value is "B".
        if (end - entry > keyLength && deviceId[entry + keyLength] == L':' &&
            EqualNoCase(deviceId.c_str() + entry, key, keyLength)) {
            const size_t start = entry + keyLength + 1;
            HFString value(deviceId.c_str() + start, end - start);
            SNMPSDK2::TrimBlanksAndQuotes(value);
            return value;
        }
        // Stepping past the ';' can pass the length by one, which just ends the loop.
        entry = end + 1;
    }
    return HFString();
}

HFString GetDeviceIdModel(const HFString& deviceId)
{
    return GetDeviceIdField(deviceId, L"MDL");
}

HFString GetDeviceIdManufacturer(const HFString& deviceId)
{
    return GetDeviceIdField(deviceId, L"MFG");
}

bool ListContainsToken(const HFString& list, const wchar_t* token)
{
    if (list.empty() || !token || !*token)
        return false;
    const size_t tokenLength = Length(token);
    // Example: "PRN,SCN" with token SCN checks "PRN", then "SCN", and returns true. "PRN, SCN"
    // gives false, because the second piece keeps its leading blank.
    for (size_t start = 0;;) {
        size_t end = start;
        while (end < list.length() && list[end] != L',')
            ++end;
        if (end - start == tokenLength && EqualNoCase(list.c_str() + start, token, tokenLength))
            return true;
        // An empty piece after a trailing comma is checked too, but it never equals the non-empty
        // token.
        if (end >= list.length())
            return false;
        start = end + 1;
    }
}

bool DeviceIdModeHas(const HFString& deviceId, const wchar_t* token)
{
    return ListContainsToken(GetDeviceIdField(deviceId, L"MODE"), token);
}

bool DeviceIdModeHasFax(const HFString& deviceId)
{
    const HFString mode = GetDeviceIdField(deviceId, L"MODE");
    // Each fax token is checked as a whole piece, so FAX does not also match FAX2.
    return ListContainsToken(mode, L"FAX") || ListContainsToken(mode, L"FAX2") || ListContainsToken(mode, L"FAX3");
}

bool IsScannerModel(const HFString& deviceId, bool network)
{
    if (DeviceIdModeHas(deviceId, L"SCN"))
        return true;
    HFString model = GetDeviceIdModel(deviceId);
    // Strips every leading repetition of the maker's name, trimming after each, so that the bare
    // model is looked up.
    while (!model.empty() && EqualNoCase(model.c_str(), kMakerName, kMakerNameLength)) {
        model = HFString(model.c_str() + kMakerNameLength);
        SNMPSDK2::TrimBlanksAndQuotes(model);
    }
    const SModelTable& table = SModelTable::Current();
    // The general scanner list applies to both connections; the second lookup picks the network or
    // the USB list.
    if (IsInModelList(table.scanners(), model))
        return true;
    return IsInModelList(network ? table.networkScanners() : table.usbScanners(), model);
}

bool IsInModelList(const wchar_t* const* list, const HFString& model)
{
    for (; list && *list; ++list) {
        const bool emptyName = **list == L'\0';
        // An empty model matches only an empty entry, and an empty entry never matches a non-empty
        // model.
        if (model.empty() ? emptyName : !emptyName && EqualNoCase(*list, model.c_str()))
            return true;
    }
    return false;
}

bool IsDeviceIdConform(const HFString& deviceId, uint32_t what, bool network)
{
    // A printer search accepts any device ID here.
    if (what & SWhatDiscover::PRINTER)
        return true;
    if ((what & SWhatDiscover::SCANNER) && IsScannerModel(deviceId, network))
        return true;
    // When all three fax bits are asked for, any fax token is enough; otherwise each bit needs its
    // own token.
    const uint32_t allFax = SWhatDiscover::FAX | SWhatDiscover::FAX2 | SWhatDiscover::FAX3;
    if ((what & allFax) == allFax)
        return DeviceIdModeHasFax(deviceId);
    return ((what & SWhatDiscover::FAX) && DeviceIdModeHas(deviceId, L"FAX")) ||
           ((what & SWhatDiscover::FAX2) && DeviceIdModeHas(deviceId, L"FAX2")) ||
           ((what & SWhatDiscover::FAX3) && DeviceIdModeHas(deviceId, L"FAX3"));
}

bool GetModelAndVendorNames(const HFString& deviceId, HFString& model, HFString& vendor)
{
    if (deviceId.empty())
        return false;
    model = GetDeviceIdModel(deviceId);
    vendor = GetDeviceIdManufacturer(deviceId);
    // A device ID with neither MDL nor MFG gives false, with model and vendor both left empty.
    if (model.empty() && vendor.empty())
        return false;
    NormalizeVendorName(model, vendor);
    return true;
}

void NormalizeVendorName(const HFString& model, HFString& vendor)
{
    // A vendor that begins with a known maker's name is cut to that name, keeping the device ID's
    // own letter case. A vendor beginning with the placeholder text is cleared, so that one can be
    // guessed below.
    if (BeginsWith(vendor, kMakerName))
        vendor = HFString(vendor.c_str(), kMakerNameLength);
    else if (BeginsWith(vendor, L"Xerox"))
        vendor = HFString(vendor.c_str(), 5);
    else if (BeginsWith(vendor, L"Dell"))
        vendor = HFString(vendor.c_str(), 4);
    else if (BeginsWith(vendor, L"FF FF FF FF"))
        vendor.clear();
    // With no vendor left, one is guessed from the model: a family prefix from the model table
    // gives the maker's name, the table's partner model gives a fixed partner name, and one other
    // model word gives a third name.
    if (vendor.empty()) {
        const SModelTable& table = SModelTable::Current();
        bool family = false;
        for (const HFString& prefix : table.familyPrefixes())
            family = family || Contains(model, prefix.c_str());
        if (family)
            vendor = kMakerName;
        else if (!table.partnerModel().empty() && Contains(model, table.partnerModel().c_str()))
            vendor = L"DELL";
        else if (Contains(model, L"WorkCentre"))
            vendor = L"Xerox";
    }
    // This one pairing of a generic vendor and model text is renamed last, after any guess above.
    if (vendor == L"MFP" && Contains(model, L"Type 103"))
        vendor = L"Ricoh";
}

}  // namespace HalvernFramework::DiscoverySDK
