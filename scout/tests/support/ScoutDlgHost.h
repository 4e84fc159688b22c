// ScoutDlg as TesselApp uses it: the library is loaded by its name for each
// call, every export is bound by name, every block that comes back is freed
// with FreeDeviceList, and the library is unloaded again. The registry
// (TESSEL_REGISTRY), the data folder (XDG_DATA_HOME) and the current folder
// are a temporary folder of the test's own.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "scout/service/ScoutDlg.h"
#include "win/cstring.h"

namespace scout_test {

struct ScoutDlgExports {
    GetDeviceList_FN GetDeviceList;
    GetDeviceList2_FN GetDeviceList2;
    GetDeviceList_LCode_FN GetDeviceList_LCode;
    GetDeviceList3_FN GetDeviceList3;
    FreeDeviceList_FN FreeDeviceList;
    GetPrinterList_FN GetPrinterList;
    RemoveDeviceList_FN RemoveDeviceList;
    GetSelectedDevice_FN GetSelectedDevice;
    RefreshDeviceList_FN RefreshDeviceList;
    AddFirewallException_FN AddFirewallException;
    RemoveFirewallException_FN RemoveFirewallException;
    GetDeviceInformation_FN GetDeviceInformation;
    IsOnlineDevice_FN IsOnlineDevice;
    GetLocalDeviceInformation_FN GetLocalDeviceInformation;
    GetMultiDeviceInformation_FN GetMultiDeviceInformation;
    MergeDevicelistXML_FN MergeDevicelistXML;
    GetConnectedNWDevices_FN GetConnectedNWDevices;
    GetConnectedUSBDevices_FN GetConnectedUSBDevices;
    DllGetClassObject_FN DllGetClassObject;
    DllCanUnloadNow_FN DllCanUnloadNow;
    DllRegisterServer_FN DllRegisterServer;
    DllUnregisterServer_FN DllUnregisterServer;
};

// One device entry of a device-list document as libxml2 reads it: its
// children's names in order and their texts.
struct DeviceEntry {
    std::string element;  // "device" or "selecteddevice"
    std::string content;  // all the entry's text
    std::vector<std::string> children;
    std::map<std::string, std::string> text;
};

struct DeviceListDocument {
    bool parsed = false;
    std::string root;
    std::map<std::string, std::string> attributes;
    std::vector<std::string> attributeOrder;
    std::vector<DeviceEntry> entries;
};

// Reads a device-list text with libxml2, independently of the library's DOM.
DeviceListDocument ParseDeviceList(const std::wstring& text);
// Reads it with Python's xml.dom.minidom: the device entries' children as
// "name=text" lines, one entry after the other, "--" between entries.
std::vector<std::string> ParseWithPython(const std::wstring& text);

// The text as a UTF-8 document for other parsers: a declaration that names
// UTF-16, which the bytes handed over no longer are, names UTF-8.
std::string Utf8Document(const std::wstring& text);

// UTF-8 that keeps a lone surrogate as it stands (the layer's conversion
// would make it U+FFFD), so the parsers see what the library wrote.
std::string Narrow(const std::wstring& text);

class ScoutDlgHost : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Loads the library, binds every export, calls one, unloads.
    template <class Entry, class... Args> auto Call(Entry ScoutDlgExports::*entry, Args... args)
    {
        Library library;
        using Result = decltype((library.exports.*entry)(args...));
        if (!library.module)
            return Result();
        return (library.exports.*entry)(args...);
    }
    // The document's text; the block is freed with FreeDeviceList (result 0,
    // handle cleared). Empty when the block is NULL.
    std::wstring Take(HGLOBAL& block);
    // A text value of the registry under HKEY_CURRENT_USER.
    static void SetRegistryText(const std::wstring& key, const std::wstring& name, const std::wstring& value);

    // The test's folder (also the current folder) and its data folder.
    std::string folder;
    std::string dataFolder;

private:
    struct Library {
        Library();
        ~Library();
        HMODULE module = nullptr;
        ScoutDlgExports exports{};
    };

    std::string m_previousFolder;
    size_t m_handles = 0;
};

// The host in a network of the test's own (tessel::harness::TestNetwork),
// where its test hosts and real ports can be used; the test is skipped where
// namespaces are unavailable.
class NetworkScoutDlgHost : public ScoutDlgHost {
protected:
    void SetUp() override;
};

}  // namespace scout_test

// Readable texts in test failures.
inline void PrintTo(const CStringW& text, std::ostream* os)
{
    *os << '"' << scout_test::Narrow(text.GetString()) << '"';
}
