/*
 * Gives each ScoutDlg test its own sandbox and a way to reach the library under test. SetUp makes
 * a temporary folder the working folder, points the registry database and the XDG data and runtime
 * folders into it, and records the open handle count; TearDown requires that count unchanged, then
 * undoes everything. Library loads ScoutDlg.dll and binds its exports by name, and Take reads and
 * frees a text block the library returned. Narrow and Utf8Document turn wide XML into UTF-8 so
 * ParseDeviceList (libxml2) and ParseWithPython (python3's minidom) can read the same device list.
 */
#include "support/ScoutDlgHost.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "sim/harness/TestNetwork.h"
#include "tessel/handle.h"
#include "tessel/registry.h"
#include "win/error.h"
#include "win/globalmem.h"
#include "win/module.h"
#include "win/registry.h"

namespace scout_test {

// Converts wide code units to UTF-8. A high surrogate followed by a low one becomes one code
// point; a lone surrogate is encoded as it stands, in three bytes.
std::string Narrow(const std::wstring& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t c = static_cast<uint32_t>(text[i]);
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size()) {
            uint32_t low = static_cast<uint32_t>(text[i + 1]);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // For D83D DE00: (0x3D << 10) = 0xF400, plus 0x10000 and 0x200, gives 0x1F600,
                // which takes the four-byte form.
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        }
        // Below 0x80 takes one byte, below 0x800 two and below 0x10000 three; above that it takes
        // four. For example, U+00E4 becomes C3 A4.
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// The text is now UTF-8, so a UTF-16 declaration would not match the bytes. Only a declaration
// found before the first "?>" is rewritten.
std::string Utf8Document(const std::wstring& text)
{
    std::string utf8 = Narrow(text);
    const std::string declared = "encoding=\"UTF-16\"";
    size_t at = utf8.find(declared);
    // When the text has no "?>", find returns npos and the first occurrence anywhere is rewritten.
    if (at != std::string::npos && at < utf8.find("?>"))
        utf8.replace(at, declared.size(), "encoding=\"UTF-8\"");
    return utf8;
}

namespace {

std::string Content(xmlNode* node)
{
    // xmlNodeGetContent returns a new string holding all text below the node, or null, which
    // becomes an empty string.
    xmlChar* content = xmlNodeGetContent(node);
    std::string text = content ? reinterpret_cast<const char*>(content) : "";
    xmlFree(content);
    return text;
}

}  // namespace

// If libxml2 cannot read the document, parsed stays false and everything else stays empty.
DeviceListDocument ParseDeviceList(const std::wstring& text)
{
    DeviceListDocument result;
    const std::string utf8 = Utf8Document(text);
    // XML_PARSE_NONET keeps the parser off the network; the other two flags stop libxml2 from
    // printing errors and warnings.
    xmlDoc* doc = xmlReadMemory(utf8.data(), static_cast<int>(utf8.size()), "devicelist.xml", nullptr,
                                XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!doc)
        return result;
    result.parsed = true;
    xmlNode* root = xmlDocGetRootElement(doc);
    result.root = reinterpret_cast<const char*>(root->name);
    // Root attributes go into attributeOrder, which keeps their order, and into the map by name.
    for (xmlAttr* attribute = root->properties; attribute; attribute = attribute->next) {
        std::string name = reinterpret_cast<const char*>(attribute->name);
        result.attributeOrder.push_back(name);
        result.attributes[name] = Content(attribute->children);
    }
    for (xmlNode* entry = root->children; entry; entry = entry->next) {
        if (entry->type != XML_ELEMENT_NODE)
            continue;
        DeviceEntry device;
        device.element = reinterpret_cast<const char*>(entry->name);
        // content joins the text of the whole entry, its children included.
        device.content = Content(entry);
        for (xmlNode* child = entry->children; child; child = child->next) {
            if (child->type != XML_ELEMENT_NODE)
                continue;
            // A child name seen twice appears twice in children, but the map keeps only the last
            // text.
            std::string name = reinterpret_cast<const char*>(child->name);
            device.children.push_back(name);
            device.text[name] = Content(child);
        }
        result.entries.push_back(device);
    }
    xmlFreeDoc(doc);
    return result;
}

// Reads the same document with python3's minidom as a second, independent parser. It prints one
// name=text line per element child of each entry, with newlines in the text turned into spaces,
// and closes each entry with a "--" line.
std::vector<std::string> ParseWithPython(const std::wstring& text)
{
    char path[] = "/tmp/scoutdlg-devicelist-XXXXXX";
    int fd = mkstemp(path);
    // Without a temporary file, or when the write comes up short, the result is empty.
    if (fd < 0)
        return {};
    const std::string utf8 = Utf8Document(text);
    if (write(fd, utf8.data(), utf8.size()) != static_cast<ssize_t>(utf8.size())) {
        close(fd);
        unlink(path);
        return {};
    }
    close(fd);
    // The script joins only the direct text nodes of each child, unlike Content in
    // ParseDeviceList.
    const std::string command =
        std::string("python3 -c '") +
        "import sys, xml.dom.minidom as m\n"
        "d = m.parse(sys.argv[1])\n"
        "for e in d.documentElement.childNodes:\n"
        "    if e.nodeType != e.ELEMENT_NODE: continue\n"
        "    for c in e.childNodes:\n"
        "        if c.nodeType == c.ELEMENT_NODE:\n"
        "            t = \"\".join(n.data for n in c.childNodes if n.nodeType == n.TEXT_NODE)\n"
        "            sys.stdout.buffer.write((c.tagName + \"=\" + t.replace(\"\\n\", \" \") + \"\\n\").encode())\n"
        "    sys.stdout.buffer.write(b\"--\\n\")\n"
        "' " +
        path;
    std::vector<std::string> lines;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char line[4096];
        while (fgets(line, sizeof line, pipe)) {
            std::string text = line;
            if (!text.empty() && text.back() == '\n')
                text.pop_back();
            lines.push_back(text);
        }
        // A non-zero exit, such as python3 failing to parse, marks the test failed; the lines read
        // so far are still returned.
        EXPECT_EQ(pclose(pipe), 0) << "python3 could not read the document";
    }
    // The file is removed on every path once it has been written.
    unlink(path);
    return lines;
}

// If the library does not load, a failure is recorded and every export stays unbound.
ScoutDlgHost::Library::Library()
{
    module = LoadLibraryW(L"ScoutDlg.dll");
    EXPECT_NE(module, nullptr) << "ScoutDlg.dll does not load: error " << GetLastError();
    if (!module)
        return;
    // Each export is cast to the exact pointer type of its member in exports. A missing name
    // records a failure that names it, and that member stays null.
    auto bind = [this](auto& entry, const char* name) {
        entry = reinterpret_cast<std::remove_reference_t<decltype(entry)>>(GetProcAddress(module, name));
        EXPECT_NE(entry, nullptr) << name;
    };
    bind(exports.GetDeviceList, "GetDeviceList");
    bind(exports.GetDeviceList2, "GetDeviceList2");
    bind(exports.GetDeviceList_LCode, "GetDeviceList_LCode");
    bind(exports.GetDeviceList3, "GetDeviceList3");
    bind(exports.FreeDeviceList, "FreeDeviceList");
    bind(exports.GetPrinterList, "GetPrinterList");
    bind(exports.RemoveDeviceList, "RemoveDeviceList");
    bind(exports.GetSelectedDevice, "GetSelectedDevice");
    bind(exports.RefreshDeviceList, "RefreshDeviceList");
    bind(exports.AddFirewallException, "AddFirewallException");
    bind(exports.RemoveFirewallException, "RemoveFirewallException");
    bind(exports.GetDeviceInformation, "GetDeviceInformation");
    bind(exports.IsOnlineDevice, "IsOnlineDevice");
    bind(exports.GetLocalDeviceInformation, "GetLocalDeviceInformation");
    bind(exports.GetMultiDeviceInformation, "GetMultiDeviceInformation");
    bind(exports.MergeDevicelistXML, "MergeDevicelistXML");
    bind(exports.GetConnectedNWDevices, "GetConnectedNWDevices");
    bind(exports.GetConnectedUSBDevices, "GetConnectedUSBDevices");
    bind(exports.DllGetClassObject, "DllGetClassObject");
    bind(exports.DllCanUnloadNow, "DllCanUnloadNow");
    bind(exports.DllRegisterServer, "DllRegisterServer");
    bind(exports.DllUnregisterServer, "DllUnregisterServer");
}

// Only a loaded module is freed, and FreeLibrary must succeed.
ScoutDlgHost::Library::~Library()
{
    if (module) {
        EXPECT_TRUE(FreeLibrary(module));
    }
}

void ScoutDlgHost::SetUp()
{
    char pattern[] = "/tmp/scoutdlg-host-XXXXXX";
    // mkdtemp gives each test a folder no other test shares.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder = pattern;
    dataFolder = folder + "/data";
    std::filesystem::create_directories(dataFolder);
    // The framework's log configuration lies beside the program, in its working folder.
    std::filesystem::copy_file(SCOUTDLG_LOG_CONFIG, folder + "/WinDebugAndFile.cfg");
    // The previous working folder is kept so TearDown can go back to it before removing this one.
    m_previousFolder = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    setenv("TESSEL_REGISTRY", (folder + "/registry.db").c_str(), 1);
    setenv("XDG_DATA_HOME", dataFolder.c_str(), 1);
    // Named objects (the dialog's modal guard) stay in a runtime folder of
    // this test's own, away from tests that run beside it.
    const std::string runtime = folder + "/run";
    std::filesystem::create_directories(runtime);
    // Owner-only access, as the XDG base directory rules require of a runtime folder.
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    tessel::platform::SetRegistryDatabase(nullptr);
    // The baseline is taken last, after the host's own setup, so TearDown counts only what the
    // test's calls leave open.
    m_handles = tessel::platform::OpenHandleCount();
}

void ScoutDlgHost::TearDown()
{
    if (folder.empty())
        return;  // skipped before it was set up
    // Every key, file, list and event a call opened is closed again.
    EXPECT_EQ(tessel::platform::OpenHandleCount(), m_handles);
    unsetenv("TESSEL_REGISTRY");
    unsetenv("XDG_DATA_HOME");
    unsetenv("XDG_RUNTIME_DIR");
    tessel::platform::SetRegistryDatabase(nullptr);
    // The working folder is left before the temporary folder is removed.
    std::filesystem::current_path(m_previousFolder);
    // Removal errors are ignored so that cleanup never throws.
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

// A skip returns from SetUp before the base SetUp runs, so folder stays empty and TearDown does
// nothing.
void NetworkScoutDlgHost::SetUp()
{
    std::string why;
    if (!tessel::harness::TestNetwork::EnterOwnNamespace(&why)) {
        GTEST_SKIP() << why;
    }
    ScoutDlgHost::SetUp();
}

std::wstring ScoutDlgHost::Take(HGLOBAL& block)
{
    // A null block means nothing was returned and gives an empty string.
    if (!block)
        return std::wstring();
    std::wstring text(static_cast<const wchar_t*>(block));
    // The block is the text and its terminator, zero-initialised.
    EXPECT_EQ(GlobalSize(block), (text.size() + 1) * sizeof(WCHAR));
    // FreeDeviceList must return 0 and clear the caller's handle, which Take checks through the
    // reference.
    EXPECT_EQ(Call(&ScoutDlgExports::FreeDeviceList, &block), 0);
    EXPECT_EQ(block, nullptr);
    return text;
}

void ScoutDlgHost::SetRegistryText(const std::wstring& key, const std::wstring& name, const std::wstring& value)
{
    HKEY handle = nullptr;
    // Creates the key under HKEY_CURRENT_USER if it is missing; if the create fails, the helper
    // ends without writing.
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &handle, nullptr),
              ERROR_SUCCESS);
    // The byte count includes the terminator, so 3 characters take 4 WCHARs.
    EXPECT_EQ(RegSetValueExW(handle, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                             static_cast<DWORD>((value.size() + 1) * sizeof(WCHAR))),
              ERROR_SUCCESS);
    RegCloseKey(handle);
}

}  // namespace scout_test
