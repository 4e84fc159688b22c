/*
 * Writes stored device lists in the byte layout the tests expect and reads them back for checks.
 * WriteListFile builds the whole XML text as wide characters from Entry and Element, then writes
 * it as UTF-16 little-endian behind an FF FE mark. The two WriteStoredList overloads only choose
 * which entries follow the devices as selecteddevice. ReadStoredList checks that mark, lets
 * libxml2 parse the file from disk, re-serialises it as UTF-8, widens that back and hands it to
 * ParseDeviceList.
 */
#include "support/StoredListFile.h"

#include <libxml/parser.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace scout_test {
namespace {

// Escapes only & and <, which is enough for element text; for example a location "R&D <2>" becomes
// "R&amp;D &lt;2>".
std::wstring Element(const wchar_t* name, const CString& text)
{
    std::wstring escaped;
    for (const wchar_t* c = text.GetString(); *c; ++c)
        escaped += *c == L'&' ? std::wstring(L"&amp;") : *c == L'<' ? std::wstring(L"&lt;") : std::wstring(1, *c);
    return L"<" + std::wstring(name) + L">" + escaped + L"</" + name + L">";
}

// One entry with eleven children in a fixed order; mode is written in decimal, so a mode of 3
// gives <mode>3</mode>.
std::wstring Entry(const wchar_t* element, const PrinterInfo& device)
{
    CString mode;
    mode.Format(L"%d", device.mode);
    return L"<" + std::wstring(element) + L">" + Element(L"devicename", device.devicename) +
           Element(L"modelname", device.modelname) + Element(L"location", device.location) +
           Element(L"ipaddress", device.ipaddress) + Element(L"macaddress", device.macaddress) +
           Element(L"systemdescription", device.systemdescription) + Element(L"iotype", device.iotype) +
           Element(L"devicepath", device.devicepath) + Element(L"port", device.port) +
           Element(L"productname", device.productname) + Element(L"mode", mode) + L"</" + element + L">";
}

// The devices, then a selecteddevice entry for each of selected.
void WriteListFile(const std::string& path, const PrinterInfoList& devices,
                   const std::vector<const PrinterInfo*>& selected)
{
    std::wstring text = L"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n<devicelist version=\"1.0.1\">";
    for (const PrinterInfo& device : devices)
        text += Entry(L"device", device);
    for (const PrinterInfo* entry : selected)
        text += Entry(L"selecteddevice", *entry);
    text += L"</devicelist>\r\n";
    // The parent folder is made first, since ofstream does not create folders.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary);
    out << "\xFF\xFE";
    // Each wchar_t goes out as two bytes, low byte first, to match the FF FE mark: 'A' (0x41)
    // becomes 41 00.
    for (wchar_t c : text)
        out << static_cast<char>(c & 0xFF) << static_cast<char>((c >> 8) & 0xFF);
}

}  // namespace

void WriteStoredList(const std::string& path, const PrinterInfoList& devices, const std::wstring& selected)
{
    std::vector<const PrinterInfo*> entries;
    for (const PrinterInfo& device : devices) {
        // An empty selected string matches nothing, so the file gets no selecteddevice entry;
        // every device with that ipaddress is repeated, so two devices sharing an address give two
        // entries.
        if (!selected.empty() && device.ipaddress == selected.c_str())
            entries.push_back(&device);
    }
    WriteListFile(path, devices, entries);
}

void WriteStoredList(const std::string& path, const PrinterInfoList& devices, const PrinterInfo& selected)
{
    WriteListFile(path, devices, {&selected});
}

DeviceListDocument ReadStoredList(const std::string& path)
{
    DeviceListDocument result;
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    // The mark is checked on the raw bytes because libxml2 consumes it; a missing mark fails the
    // test, but reading goes on.
    EXPECT_EQ(bytes.str().substr(0, 2), std::string("\xFF\xFE")) << "UTF-16 with a byte-order mark";
    // NONET keeps libxml2 from fetching anything over the network and NOERROR keeps its error
    // reports quiet; a file it cannot read gives the default-constructed result.
    xmlDoc* doc = xmlReadFile(path.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR);
    EXPECT_NE(doc, nullptr) << "libxml2 reads " << path;
    if (!doc)
        return result;
    xmlChar* utf8 = nullptr;
    int size = 0;
    // Re-serialising as UTF-8 gives one known byte encoding to walk, whatever encoding the file
    // declared.
    xmlDocDumpMemoryEnc(doc, &utf8, &size, "UTF-8");
    xmlFreeDoc(doc);
    const std::string text(reinterpret_cast<const char*>(utf8), static_cast<size_t>(size));
    xmlFree(utf8);
    // Back to wide text for the parser of device lists.
    std::wstring wide;
    for (size_t i = 0; i < text.size();) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        // The lead byte gives the sequence length and its own payload bits: 0xE2 gives length 3
        // and the mask 0xFF >> 4 = 0x0F.
        const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        uint32_t c = length == 1 ? lead : lead & (0xFF >> (length + 1));
        for (int k = 1; k < length && i + k < text.size(); ++k)
            c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        // Code points above the Basic Multilingual Plane become a surrogate pair: U+1F600 gives
        // 0xD83D, then 0xDE00.
        if (c >= 0x10000) {
            wide += static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10));
            wide += static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            wide += static_cast<wchar_t>(c);
        }
        i += length;
    }
    return ParseDeviceList(wide);
}

}  // namespace scout_test
