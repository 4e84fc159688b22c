/*
 * Builds the model table from compiled-in names and lets an ini file replace single lists.
 * Defaults fills every list. loadFile then overwrites a list only when the section holds its key,
 * so a missing file or key keeps the earlier value. Current does this once, in a function-local
 * static, and hands out a const reference to the result. Each SList keeps its strings together
 * with a null-terminated array of pointers into them, and assign rebuilds that array whenever the
 * strings change or are copied.
 */
#include "scout/framework/Cmn/DiscoverySDK/SModelTable.h"

#include <memory>

#include "win/profile.h"

namespace HalvernFramework::DiscoverySDK {

namespace {

const wchar_t kConfigurationFile[] = L"DeviceModels.ini";
const wchar_t kSection[] = L"Models";
// Buffer size in characters for one key's value; GetPrivateProfileStringW truncates a longer value
// to fit.
constexpr DWORD kValueChars = 8192;

// The comma-separated names of a key, blanks around each dropped; false when
// the file has no such key.
bool ReadList(const HFString& path, const wchar_t* key, std::vector<HFString>& names)
{
    // A default no value can have tells a missing key from an empty one.
    const wchar_t missing[] = L"\x01";
    // Value-initialised, so the buffer starts zeroed.
    std::unique_ptr<wchar_t[]> value(new wchar_t[kValueChars]());
    GetPrivateProfileStringW(kSection, key, missing, value.get(), kValueChars, path.c_str());
    const HFString text(value.get());
    // Only an absent key gives back the sentinel default; a key with an empty value yields empty
    // text, and the function returns true with an empty list.
    if (text == missing)
        return false;
    // Cleared only once the key is known to exist, because loadFile reuses one vector for every
    // key and an earlier key's names must not carry over.
    names.clear();
    size_t start = 0;
    // Splits on commas, trims blanks and tabs, and skips empty pieces. For example, " A , ,B"
    // gives the piece " A " trimmed to "A", then " " which is dropped, then "B" at the end, which
    // returns true with {A, B}.
    for (;;) {
        size_t end = start;
        while (end < text.length() && text[end] != L',')
            ++end;
        size_t first = start, last = end;
        while (first < last && (text[first] == L' ' || text[first] == L'\t'))
            ++first;
        while (last > first && (text[last - 1] == L' ' || text[last - 1] == L'\t'))
            --last;
        if (last > first)
            names.push_back(HFString(text.c_str() + first, last - first));
        if (end >= text.length())
            return true;
        start = end + 1;
    }
}

}  // namespace

SModelTable::SList::SList(std::initializer_list<const wchar_t*> items)
{
    std::vector<HFString> names;
    for (const wchar_t* item : items)
        names.push_back(HFString(item));
    // Goes through assign so the pointer array is built along with the strings.
    assign(names);
}

void SModelTable::SList::assign(const std::vector<HFString>& items)
{
    texts = items;
    pointers.clear();
    for (const HFString& text : texts)
        pointers.push_back(text.c_str());
    // The trailing null ends the list for its readers; an empty list is just this one null.
    pointers.push_back(nullptr);
}

SModelTable SModelTable::Defaults()
{
    SModelTable table;
    table.m_scanners = {L"DWG-3100", L"DWG-3120", L"DWG-3140", L"DWG-3160", L"DWG-3180", L"DWG-3200", L"DWG-4100",
                        L"DWG-4120", L"DWG-4140", L"DWG-4160", L"TQ-5100",  L"TQ-5120",  L"TQ-5140",  L"TQ-5160",
                        L"TQ-5180",  L"TQ-5200",  L"VNR-6100", L"VNR-6120", L"VNR-6140", L"VNR-6160", L"VNR-6180",
                        L"BHT-7100", L"BHT-7120", L"BHT-7140", L"BHT-7160", L"BHT-7180"};
    table.m_networkScanners = {L"VNR-6300N", L"BHT-7300N"};
    table.m_usbScanners = {L"TQ-1100",  L"TQ-1110",  L"TQ-1120",  L"TQ-1130",  L"TQ-1140",  L"TQ-1150",
                           L"TQ-1160",  L"TQ-1170",  L"TQ-1180",  L"DWG-2100", L"DWG-2110", L"DWG-2120",
                           L"DWG-2130", L"DWG-2140", L"DWG-2150", L"DWG-2160", L"DWG-2170", L"DWG-2180"};
    table.m_familyPrefixes = {L"DWG-", L"TQ-", L"VNR-", L"BHT-"};
    table.m_partnerModel = L"DLX-7100";
    return table;
}

const SModelTable& SModelTable::Current()
{
    // Built on first use only, so later edits to the file are not seen by this process.
    static const SModelTable current = [] {
        SModelTable table = Defaults();
        table.loadFile(HFString(kConfigurationFile));
        return table;
    }();
    return current;
}

void SModelTable::loadFile(const HFString& path)
{
    std::vector<HFString> names;
    if (ReadList(path, L"Scanners", names))
        m_scanners.assign(names);
    if (ReadList(path, L"NetworkScanners", names))
        m_networkScanners.assign(names);
    if (ReadList(path, L"UsbScanners", names))
        m_usbScanners.assign(names);
    if (ReadList(path, L"FamilyPrefixes", names))
        m_familyPrefixes.assign(names);
    if (ReadList(path, L"PartnerModel", names))
        m_partnerModel = names.empty() ? HFString() : names.front();
}

}  // namespace HalvernFramework::DiscoverySDK
