/*
 * Loads ConfigDeck.dll and gives the SNMP page tests an isolated, scriptable host. SetUp gives
 * each test its own temporary folder, temporary registry and XDG directories before it loads the
 * library. The record helpers read and write values under
 * HKEY_CURRENT_USER\Software\<vendor>\SNMP, and secrets are sealed with AES-128-CBC through
 * OpenSSL. A test queues steps with Then before it calls Show, and those steps run from inside the
 * sheet's modal loop. The control helpers find the page through the sheet that is the active
 * window, and they drive it with injected keys, clicks and the clipboard.
 */
#include "support/ConfigDeckHost.h"

#include <openssl/evp.h>

#include <cstdlib>
#include <filesystem>

#include "tessel/ui.h"
#include "win/clipboard.h"
#include "win/commctrl.h"
#include "win/dialog.h"
#include "win/error.h"
#include "win/file.h"
#include "win/globalmem.h"
#include "win/input.h"
#include "win/module.h"
#include "win/prsht.h"
#include "win/registry.h"
#include "win/wtext.h"

using namespace tessel::platform;

namespace configdeck_test {

// A failed load or a missing export is reported as a non-fatal expectation. With no module, the
// constructor returns early and the assertion in SetUp stops the test.
ConfigDeckLibrary::ConfigDeckLibrary()
{
    module = LoadLibraryW(L"ConfigDeck.dll");
    EXPECT_NE(module, nullptr) << "ConfigDeck.dll does not load: error " << GetLastError();
    if (!module)
        return;
    // Casts each GetProcAddress result through a plain function pointer to the pointer type of the
    // member it fills, deduced from that member.
    auto bind = [this](auto& entry, const char* name) {
        entry = reinterpret_cast<std::remove_reference_t<decltype(entry)>>(
            reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
        EXPECT_NE(entry, nullptr) << name;
    };
    bind(exports.GetConfigurationUI, "GetConfigurationUI");
    bind(exports.DllCanUnloadNow, "DllCanUnloadNow");
    bind(exports.DllGetClassObject, "DllGetClassObject");
    bind(exports.DllRegisterServer, "DllRegisterServer");
    bind(exports.DllUnregisterServer, "DllUnregisterServer");
}

ConfigDeckLibrary::~ConfigDeckLibrary()
{
    if (module) {
        EXPECT_TRUE(FreeLibrary(module));
    }
}

// Joins the elements in their given order, with no escaping. {{"dialogmode", "6"}} gives
// "<option><dialogmode>6</dialogmode></option>", and an empty list gives "<option></option>".
std::string OptionDocument(const std::vector<std::pair<std::string, std::string>>& elements)
{
    std::string document = "<option>";
    for (const auto& [name, text] : elements)
        document += "<" + name + ">" + text + "</" + name + ">";
    return document + "</option>";
}

std::wstring RecordKey(const std::wstring& vendor)
{
    return L"Software\\" + vendor + L"\\SNMP";
}

namespace {

// Queries twice: first for the size, then into a buffer of that size, and resizes again to the
// size actually returned. Returns false when the key or the value is absent.
bool ReadValue(const std::wstring& vendor, const wchar_t* name, DWORD* type, std::vector<BYTE>* data)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, RecordKey(vendor).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    DWORD size = 0;
    bool read = RegQueryValueExW(key, name, nullptr, type, nullptr, &size) == ERROR_SUCCESS;
    if (read) {
        data->resize(size);
        read = RegQueryValueExW(key, name, nullptr, type, data->data(), &size) == ERROR_SUCCESS;
        data->resize(size);
    }
    RegCloseKey(key);
    return read;
}

}  // namespace

bool RecordExists(const std::wstring& vendor)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, RecordKey(vendor).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

// Returns -1 for an absent value, a type other than REG_DWORD or a size other than 4 bytes.
// Otherwise it assembles the bytes little-endian, so 03 00 00 00 gives 3. The top byte is widened
// to long long before its shift, so values of 0x80000000 and above come out positive.
long long RecordNumber(const wchar_t* name, const std::wstring& vendor)
{
    DWORD type = 0;
    std::vector<BYTE> data;
    if (!ReadValue(vendor, name, &type, &data) || type != REG_DWORD || data.size() != 4)
        return -1;
    return data[0] | (data[1] << 8) | (data[2] << 16) | (static_cast<long long>(data[3]) << 24);
}

// Returns "<missing>" for an absent value or one that is not REG_SZ. The rebuild through c_str()
// stops at the first NUL, so the stored terminator is dropped: "two" is stored as four wchar_t and
// reads back as "two".
std::wstring RecordText(const wchar_t* name, const std::wstring& vendor)
{
    DWORD type = 0;
    std::vector<BYTE> data;
    if (!ReadValue(vendor, name, &type, &data) || type != REG_SZ)
        return L"<missing>";
    return std::wstring(reinterpret_cast<const wchar_t*>(data.data()), data.size() / sizeof(wchar_t)).c_str();
}

namespace {

const unsigned char kSettingsKey[16] = {0x3a, 0x91, 0xc0, 0x5b, 0xe7, 0xd2, 0x6f, 0x48,
                                        0x13, 0xca, 0x59, 0xe0, 0x7b, 0x2d, 0x64, 0xf1};
const unsigned char kSettingsIv[16] = {0x5d, 0x1e, 0x08, 0xc2, 0xa7, 0xf3, 0x94, 0x6b,
                                       0x0e, 0x2c, 0x71, 0xd8, 0x5f, 0xa4, 0xb3, 0x96};

// Creates the key when it is absent. A failed create returns from this helper only, and the
// calling test goes on.
void StoreValue(const std::wstring& vendor, const wchar_t* name, DWORD type, const void* data, size_t size)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, RecordKey(vendor).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &key, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(data), static_cast<DWORD>(size)),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

}  // namespace

void StoreNumber(const wchar_t* name, DWORD value, const std::wstring& vendor)
{
    StoreValue(vendor, name, REG_DWORD, &value, sizeof(value));
}

void StoreText(const wchar_t* name, const std::wstring& text, const std::wstring& vendor)
{
    // The size counts the terminator, so "two" takes 4 * sizeof(wchar_t) bytes.
    StoreValue(vendor, name, REG_SZ, text.c_str(), (text.size() + 1) * sizeof(wchar_t));
}

// Appends a NUL before encrypting, which is why RecordSecret reads it back with a trailing '\0'.
// The extra 16 bytes leave room for padding: "alice" becomes 6 plain bytes and one 16-byte block,
// and "authpass1" becomes 10 plain bytes and likewise 16.
void StoreSecret(const wchar_t* name, const std::string& utf8, const std::wstring& vendor)
{
    const std::string plain = utf8 + '\0';
    std::string sealed(plain.size() + 16, '\0');
    int written = 0;
    int last = 0;
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    EVP_EncryptInit_ex(context, EVP_aes_128_cbc(), nullptr, kSettingsKey, kSettingsIv);
    EVP_EncryptUpdate(context, reinterpret_cast<unsigned char*>(sealed.data()), &written,
                      reinterpret_cast<const unsigned char*>(plain.data()), static_cast<int>(plain.size()));
    EVP_EncryptFinal_ex(context, reinterpret_cast<unsigned char*>(sealed.data()) + written, &last);
    EVP_CIPHER_CTX_free(context);
    sealed.resize(static_cast<size_t>(written + last));
    StoreValue(vendor, name, REG_BINARY, sealed.data(), sealed.size());
}

// Returns the first visible window of class tooltips_class32 in enumeration order, or nullptr when
// none is shown. Returning FALSE from the callback ends the enumeration.
HWND ShownToolTip()
{
    HWND found = nullptr;
    EnumWindows(
        [](HWND window, LPARAM lParam) -> BOOL {
            wchar_t name[64] = {};
            GetClassNameW(window, name, 64);
            if (std::wstring(name) == L"tooltips_class32" && IsWindowVisible(window)) {
                *reinterpret_cast<HWND*>(lParam) = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

// Returns an empty string for an absent value, one that is not REG_BINARY, or any failed
// decryption step. A value cut short is no longer a whole block, so the final step fails. On
// success the trailing NUL of the plain text is kept.
std::string RecordSecret(const wchar_t* name, const std::wstring& vendor)
{
    DWORD type = 0;
    std::vector<BYTE> data;
    if (!ReadValue(vendor, name, &type, &data) || type != REG_BINARY)
        return std::string();
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    std::string plain(data.size() + 16, '\0');
    int written = 0;
    int last = 0;
    bool ok = EVP_DecryptInit_ex(context, EVP_aes_128_cbc(), nullptr, kSettingsKey, kSettingsIv) == 1 &&
              EVP_DecryptUpdate(context, reinterpret_cast<unsigned char*>(plain.data()), &written, data.data(),
                                static_cast<int>(data.size())) == 1 &&
              EVP_DecryptFinal_ex(context, reinterpret_cast<unsigned char*>(plain.data()) + written, &last) == 1;
    EVP_CIPHER_CTX_free(context);
    if (!ok)
        return std::string();
    plain.resize(static_cast<size_t>(written + last));
    return plain;
}

// The environment is fully prepared before the library loads, so its files land in the temporary
// folder. Beeps are cleared so that each test counts from zero.
void ConfigDeckHost::SetUp()
{
    WindowTest::SetUp();
    folder = std::make_unique<TempFolder>();
    registry = std::make_unique<tessel::harness::TempRegistry>();
    m_previousFolder = std::filesystem::current_path();
    std::filesystem::current_path(folder->Native());
    for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
        const std::string path = folder->Native() + "/" + name;
        std::filesystem::create_directories(path);
        setenv(name, path.c_str(), 1);
    }
    library = std::make_unique<ConfigDeckLibrary>();
    ASSERT_NE(library->module, nullptr);
    ClearMessageBeeps();
}

// Runs in the reverse order of SetUp: the library is unloaded before its registry goes, and the
// working directory is restored before the folder is deleted.
void ConfigDeckHost::TearDown()
{
    library.reset();
    registry.reset();
    std::filesystem::current_path(m_previousFolder);
    folder.reset();
    WindowTest::TearDown();
}

// Queued steps do not run now: they run when the message loop is idle, which is inside the modal
// loop of the next Show.
void ConfigDeckHost::Then(std::function<void()> step)
{
    RunWhenIdle(std::move(step));
}

int ConfigDeckHost::Show(const char* languageCode, const char* optionXml)
{
    return library->exports.GetConfigurationUI(0, languageCode, optionXml);
}

// Valid only while the sheet is open and active, and every control helper below depends on it.
HWND ConfigDeckHost::Sheet()
{
    return GetActiveWindow();
}

// Item looks ids up on the current page only, so a control on another tab resolves to nothing
// until that tab is shown.
HWND ConfigDeckHost::Page()
{
    return reinterpret_cast<HWND>(SendMessageW(Sheet(), PSM_GETCURRENTPAGEHWND, 0, 0));
}

HWND ConfigDeckHost::Item(int id)
{
    return GetDlgItem(Page(), id);
}

HWND ConfigDeckHost::TabControl()
{
    return reinterpret_cast<HWND>(SendMessageW(Sheet(), PSM_GETTABCONTROL, 0, 0));
}

// Takes at most 127 characters; the buffer is zeroed, so a failed query gives an empty caption.
std::wstring ConfigDeckHost::TabCaption(int index)
{
    wchar_t caption[128] = {};
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = caption;
    item.cchTextMax = 128;
    SendMessageW(TabControl(), TCM_GETITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
    return caption;
}

bool ConfigDeckHost::Checked(int id)
{
    return SendMessageW(Item(id), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

bool ConfigDeckHost::Enabled(int id)
{
    return IsWindowEnabled(Item(id)) != FALSE;
}

void ConfigDeckHost::Click(int id)
{
    ClickWindow(Item(id));
}

void ConfigDeckHost::TypeInto(int id, const std::wstring& text)
{
    // Keys go to the focus of the moment they are injected: the focus moves
    // now, not when a click would be taken.
    SetFocus(Item(id));
    // Selects everything so that the injected text replaces it. Empty text presses Delete, so
    // TypeInto(id, L"") clears the field.
    SendMessageW(Item(id), EM_SETSEL, 0, -1);
    if (text.empty())
        InjectKeyPress(VK_DELETE);
    InjectText(text);
}

// Puts the text on the clipboard as CF_UNICODETEXT; once it is set, the clipboard owns the block.
// If the clipboard cannot be opened, Ctrl+V pastes whatever it already holds. The caret goes to
// the end, so "a" then a pasted "cd" reads "acd".
void ConfigDeckHost::PasteInto(int id, const std::wstring& text)
{
    if (OpenClipboard(nullptr)) {
        EmptyClipboard();
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
        if (auto* chars = static_cast<wchar_t*>(GlobalLock(block))) {
            std::wcscpy(chars, text.c_str());
            GlobalUnlock(block);
        }
        SetClipboardData(CF_UNICODETEXT, block);
        CloseClipboard();
    }
    SetFocus(Item(id));
    SendMessageW(Item(id), EM_SETSEL, static_cast<WPARAM>(-1), -1);  // the caret at the end
    InjectKey(VK_CONTROL, true);
    InjectKeyPress('V');
    InjectKey(VK_CONTROL, false);
}

// The tab's rectangle comes in the tab control's client coordinates; it is mapped to screen
// coordinates and the click goes to its centre.
void ConfigDeckHost::ClickTab(int index)
{
    RECT tab{};
    SendMessageW(TabControl(), TCM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&tab));
    MapWindowPoints(TabControl(), nullptr, reinterpret_cast<POINT*>(&tab), 2);
    InjectClick((tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2);
}

}  // namespace configdeck_test
