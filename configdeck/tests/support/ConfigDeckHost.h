// ConfigDeck as an outside host uses it: the library loaded by its name, its
// five exports bound by name, GetConfigurationUI run on the test's thread
// and driven through RunWhenIdle and injected input. The registry, the XDG
// folders and the current folder are temporary folders of the test's own;
// the screen is headless with the test font.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "configdeck/ConfigDeck.h"
#include "sim/harness/TempRegistry.h"
#include "testing/dialog_driver.h"
#include "testing/temp_folder.h"
#include "testing/window_log.h"
#include "win/cstring.h"
#include "win/window.h"

namespace configdeck_test {

struct ConfigDeckExports {
    GetConfigurationUI_FN GetConfigurationUI = nullptr;
    DllCanUnloadNow_FN DllCanUnloadNow = nullptr;
    DllGetClassObject_FN DllGetClassObject = nullptr;
    DllRegisterServer_FN DllRegisterServer = nullptr;
    DllUnregisterServer_FN DllUnregisterServer = nullptr;
};

// The library loaded by name with its exports bound; unloaded at the end.
class ConfigDeckLibrary {
public:
    ConfigDeckLibrary();
    ~ConfigDeckLibrary();
    ConfigDeckLibrary(const ConfigDeckLibrary&) = delete;
    ConfigDeckLibrary& operator=(const ConfigDeckLibrary&) = delete;

    HMODULE module = nullptr;
    ConfigDeckExports exports;
};

// An option document: the elements given, in the order given.
std::string OptionDocument(const std::vector<std::pair<std::string, std::string>>& elements);

// The record's key of a vendor, under HKEY_CURRENT_USER.
std::wstring RecordKey(const std::wstring& vendor = L"Halvern");
// A DWORD value of the record; -1 when it cannot be read as one.
long long RecordNumber(const wchar_t* name, const std::wstring& vendor = L"Halvern");
// A string value of the record; "<missing>" when there is none.
std::wstring RecordText(const wchar_t* name, const std::wstring& vendor = L"Halvern");
// An encrypted value of the record, decrypted with OpenSSL (AES-128-CBC with
// the framework's settings key and IV) as its bytes; empty when missing or
// when it does not decrypt.
std::string RecordSecret(const wchar_t* name, const std::wstring& vendor = L"Halvern");
// Whether the vendor's key exists.
bool RecordExists(const std::wstring& vendor = L"Halvern");

// The record as another writer leaves it: plain numbers and texts, and
// secrets encrypted with OpenSSL as the framework encrypts them (the text in
// UTF-8 and a 0 byte).
void StoreNumber(const wchar_t* name, DWORD value, const std::wstring& vendor = L"Halvern");
void StoreText(const wchar_t* name, const std::wstring& text, const std::wstring& vendor = L"Halvern");
void StoreSecret(const wchar_t* name, const std::string& utf8, const std::wstring& vendor = L"Halvern");

// The visible tool tip's window; null when none shows.
HWND ShownToolTip();

class ConfigDeckHost : public WindowTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Queues a step for the sheet's modal loop (RunWhenIdle).
    static void Then(std::function<void()> step);
    // Runs GetConfigurationUI with the queued steps; its result.
    int Show(const char* languageCode, const char* optionXml);

    // Inside a step: the sheet, its current page, a control of that page.
    static HWND Sheet();
    static HWND Page();
    static HWND Item(int id);
    static HWND TabControl();
    static std::wstring TabCaption(int index);
    static bool Checked(int id);
    static bool Enabled(int id);
    // A click in the middle of the page's control (ClickWindow of the
    // dialog driver for any other window).
    static void Click(int id);
    // Focuses the edit, selects its text and types the text over it (an
    // empty text deletes it).
    static void TypeInto(int id, const std::wstring& text);
    // Puts the text on the clipboard and pastes it at the end of the edit's
    // text (Ctrl+V).
    static void PasteInto(int id, const std::wstring& text);
    static void ClickTab(int index);

    std::unique_ptr<ConfigDeckLibrary> library;
    std::unique_ptr<tessel::harness::TempRegistry> registry;
    std::unique_ptr<TempFolder> folder;

private:
    std::string m_previousFolder;
};

}  // namespace configdeck_test
