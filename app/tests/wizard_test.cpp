/*
 * Unit tests for the wizard program's pieces that need no window: command-line parsing, sorting
 * engine statuses for the no-UI run, INI defaults and limits, choosing a language file and looking
 * up its texts, the web-agreement registry flag, second-instance messages, binding to the engine
 * library, and crash dumps. Several tests change process-wide state, namely environment variables,
 * the registry and the global gAppSettings. Each test puts back what it changes: ScopedEnvironment
 * restores the environment on destruction, and a saved copy of gAppSettings is assigned back at
 * the end. Files are built in TempFolder instances, so every test reads only what it wrote itself.
 */
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "app/program/AppSettings.h"
#include "app/program/CommandLine.h"
#include "app/program/CrashDump.h"
#include "app/program/LanguageFiles.h"
#include "app/program/SecondInstance.h"
#include "app/program/WebAgreement.h"
#include "app/wizard/CZELClientMainApp.h"
#include "sim/harness/TempRegistry.h"
#include "sim/harness/TestNetwork.h"
#include "support/CStringPrinter.h"
#include "testing/temp_folder.h"
#include "win/exception.h"
#include "win/module.h"
#include "win/path.h"
#include "win/profile.h"
#include "win/registry.h"
#include "win/wtext.h"

using tessel::platform::Utf8ToWide;

namespace {

// Sets environment variables for one test and restores them after it.
class ScopedEnvironment {
public:
    // Values are restored in reverse order of saving, so a name set twice ends with the value it
    // had before the first Set. For example, Set("LANGUAGE", nullptr) followed by Set("LANGUAGE",
    // "it") saves the original value and then nullopt; nullopt is restored first and the original
    // last.
    ~ScopedEnvironment()
    {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it)
            it->second ? setenv(it->first.c_str(), it->second->c_str(), 1) : unsetenv(it->first.c_str());
    }
    void Set(const std::string& name, const char* value)
    {
        // The old value is copied into a std::string before setenv or unsetenv runs, because those
        // calls may overwrite the storage that getenv's pointer refers to.
        const char* old = getenv(name.c_str());
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        // A null value means the variable is removed for the test rather than set to an empty
        // string.
        value ? setenv(name.c_str(), value, 1) : unsetenv(name.c_str());
    }

private:
    // Each entry holds a name and its value before the test; nullopt marks a variable that was not
    // set, so the destructor unsets it again.
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// A locale without a UI-language helper preference.
void SetLocale(ScopedEnvironment& env, const char* lang)
{
    // LANGUAGE, LC_ALL and LC_MESSAGES all take precedence over LANG when the message locale is
    // looked up. Clearing them leaves LANG as the only input to the choice.
    env.Set("LANGUAGE", nullptr);
    env.Set("LC_ALL", nullptr);
    env.Set("LC_MESSAGES", nullptr);
    env.Set("LANG", lang);
}

// Returns the folder in the form the language functions take it, ending in a slash.
CString FolderOf(const TempFolder& folder)
{
    return (folder.Path() + L"/").c_str();
}

void WriteLanguageFile(const TempFolder& folder, const std::string& code, const std::string& heading)
{
    // Each file has a [UISTRINGS] section with one key. Callers tell files apart by their
    // TesselApp_STR_<code>.DAT names, not by the heading.
    folder.Write("TesselApp_STR_" + code + ".DAT", "[UISTRINGS]\nFWAPP_MAINHEADING=" + heading + "\n");
}

AppSettings Parse(const wchar_t* line)
{
    // Parsing starts from a default-constructed AppSettings, so each case sees no state left over
    // from an earlier one.
    AppSettings settings;
    settings.commandLine = line;
    ParseCommandLine(settings);
    return settings;
}

}  // namespace

// Host names are resolved: the test runs in a network of its own, so that no
// look-up leaves the machine.
TEST(CommandLine, TargetsAndSwitches)
{
    std::string why;
    // Resolving names such as localhost needs an isolated network. Where one cannot be entered,
    // the test is skipped and reports why.
    if (!tessel::harness::TestNetwork::EnterOwnNamespace(&why))
        GTEST_SKIP() << why;
    // Expected results for each line. The USB target is lowercased and trimmed ("  USB001   /NOUI
    // " gives usb001). An IP address gives connection type 1. An unrecognised switch such as
    // /other leaves type 0 and no port. Tokens after the second one are not read.
    const struct {
        const wchar_t* line;
        int connectionType;
        const wchar_t* targetPort;
        bool targetGiven, noUi, noWelcomeTarget, skipWelcome;
    } cases[] = {
        {L"", 0, L"", false, false, false, false},
        {L"usb001 /noui", 0, L"usb001", false, true, false, false},
        {L"  USB001   /NOUI ", 0, L"usb001", false, true, false, false},
        {L"192.168.0.10 /nowelcome", 1, L"192.168.0.10", false, false, true, false},
        {L"/nowelcome", 0, L"", false, false, false, true},
        {L"/noui", 1, L"", true, false, false, false},  // a host name that does not resolve
        {L"localhost /noui", 1, L"127.0.0.1", false, true, false, false},
        {L"10.1.2.3 /noui", 1, L"10.1.2.3", false, true, false, false},
        {L"0.1.2.3 /noui", 1, L"", false, true, false, false},  // no valid address, still the network run
        {L"10.1.2.3", 1, L"10.1.2.3", true, false, false, false},
        {L"10.1.2.3 /other", 0, L"", false, false, false, false},
        {L"usb002 /noui extra tokens are not read", 0, L"usb002", false, true, false, false},
    };
    for (const auto& c : cases) {
        const AppSettings s = Parse(c.line);
        EXPECT_EQ(s.connectionType, c.connectionType) << c.line;
        EXPECT_EQ(s.targetPort, c.targetPort) << c.line;
        EXPECT_EQ(s.targetGiven, c.targetGiven) << c.line;
        EXPECT_EQ(s.noUi, c.noUi) << c.line;
        EXPECT_EQ(s.noWelcomeTarget, c.noWelcomeTarget) << c.line;
        EXPECT_EQ(s.skipWelcome, c.skipWelcome) << c.line;
    }
    const AppSettings s = Parse(L"USB001 /NoUI");
    // Parsing also rewrites commandLine itself to the lowercased first token and keeps the
    // lowercased switch in secondToken.
    EXPECT_EQ(s.commandLine, L"usb001");
    EXPECT_EQ(s.secondToken, L"/noui");
}

TEST(NoUiPoll, EngineStatusesToOutcomes)
{
    // Statuses 0 to 30 are checked against one table. 0 is a miss, 18 is success, and 6, 8 and 27
    // are skips. 7, 13–17, 19, 21 and 28 or above keep polling. Any other status, for example 10,
    // ends the run as a failure.
    for (int status = 0; status <= 30; ++status) {
        int outcome = -1;
        const NoUiPoll poll = ClassifyNoUiStatus(status, &outcome);
        if (status == 0) {
            EXPECT_EQ(poll, NoUiPoll::Miss);
        } else if (status == 18) {
            EXPECT_EQ(poll, NoUiPoll::Done);
            EXPECT_EQ(outcome, FW_APP_SUCCESS);
        } else if (status == 6 || status == 8 || status == 27) {
            EXPECT_EQ(poll, NoUiPoll::Done) << status;
            EXPECT_EQ(outcome, FW_APP_SKIP) << status;
        } else if ((status >= 13 && status <= 17) || status == 7 || status == 19 || status == 21 || status >= 28) {
            EXPECT_EQ(poll, NoUiPoll::GoOn) << status;
        } else {
            EXPECT_EQ(poll, NoUiPoll::Done) << status;
            EXPECT_EQ(outcome, FW_APP_FAIL) << status;
        }
    }
}

TEST(IniSettings, DefaultsAndLimits)
{
    TempFolder folder;
    AppSettings settings;
    settings.iniPath = folder.Path(L"TesselApp.ini").c_str();
    // The INI file does not exist yet, so every value read is its default.
    ReadIniSettings(settings);
    EXPECT_EQ(settings.muiDllSupport, 1);
    EXPECT_EQ(settings.filterZel, 0);
    EXPECT_FALSE(settings.allowSameVersionFlag);
    EXPECT_EQ(settings.deviceTimeout, 1);

    // AllowSameVersionFlag=2 is stored as a number but does not set the flag; only 1 does, as the
    // third file shows. DeviceTimeout=0 is not kept, and the timeout stays 1.
    folder.Write("TesselApp.ini", "[TesselApp]\nAllowSameVersionFlag=2\nDeviceTimeout=0\nFilterZEL=1\n");
    ReadIniSettings(settings);
    EXPECT_EQ(settings.allowSameVersion, 2);
    EXPECT_FALSE(settings.allowSameVersionFlag);
    EXPECT_EQ(settings.deviceTimeout, 1);
    EXPECT_EQ(settings.filterZel, 1);
    folder.Write("TesselApp.ini", "[TesselApp]\nAllowSameVersionFlag=1\nDeviceTimeout=5\n");
    ReadIniSettings(settings);
    EXPECT_TRUE(settings.allowSameVersionFlag);
    EXPECT_EQ(settings.deviceTimeout, 5);
}

TEST(LanguageFiles, LocalesChooseTheirFilesAndEnglishStandsIn)
{
    TempFolder folder;
    WriteLanguageFile(folder, "EN", "English");
    WriteLanguageFile(folder, "FN", "French");
    WriteLanguageFile(folder, "BP", "Brazilian");
    WriteLanguageFile(folder, "HB", "Hebrew");
    // The choice follows both language and region: fr_FR gets FN but fr_CA gets EN. The
    // second-instance message code can name a language with no file here, such as PT or GR,
    // because those texts are not read from files.
    const struct {
        const char* lang;
        const wchar_t* code;
        const wchar_t* file;
        const wchar_t* message;  // the second-instance message's code
    } cases[] = {
        {"fr_FR.UTF-8", L"FN", L"TesselApp_STR_FN.DAT", L"FN"},
        {"fr_CA.UTF-8", L"EN", L"TesselApp_STR_EN.DAT", L"EN"},
        {"pt_BR.UTF-8", L"BP", L"TesselApp_STR_BP.DAT", L"BP"},
        {"pt_PT.UTF-8", L"EN", L"TesselApp_STR_EN.DAT", L"PT"},  // no PT file
        {"ja_JP.UTF-8", L"EN", L"TesselApp_STR_EN.DAT", L"EN"},
        {"de_DE.UTF-8", L"EN", L"TesselApp_STR_EN.DAT", L"GR"},  // no GR file
        {"he_IL.UTF-8", L"HB", L"TesselApp_STR_HB.DAT", L"HB"},
    };
    for (const auto& c : cases) {
        ScopedEnvironment env;
        SetLocale(env, c.lang);
        AppSettings settings;
        ASSERT_TRUE(ChooseLanguageFile(settings, FolderOf(folder))) << c.lang;
        EXPECT_EQ(settings.languageCode, c.code) << c.lang;
        EXPECT_EQ(CString(PathFindFileNameW(settings.languageFile)), c.file) << c.lang;
        EXPECT_EQ(settings.rightToLeft, CString(c.code) == L"HB") << c.lang;
        // Hebrew locales ask for charset 177 (HEBREW_CHARSET) and every other locale for 1
        // (DEFAULT_CHARSET).
        EXPECT_EQ(settings.fontCharset, CString(c.lang).Left(2) == L"he" ? 177 : 1) << c.lang;
        CString message;
        ChooseMessageLanguage(FolderOf(folder), &message);
        EXPECT_EQ(message, c.message) << c.lang;
    }
}

TEST(LanguageFiles, TextsFallBackToTheCallersDefault)
{
    TempFolder folder;
    folder.Write("TesselApp_STR_EN.DAT", "[UISTRINGS]\nFWAPP_FAILED=Failed here\n");
    ScopedEnvironment env;
    SetLocale(env, "C");
    // LoadUiString reads the global settings. The test changes gAppSettings and assigns this copy
    // back at the end.
    const AppSettings saved = gAppSettings;
    ASSERT_TRUE(ChooseLanguageFile(gAppSettings, FolderOf(folder)));
    EXPECT_EQ(LoadUiString(L"FWAPP_FAILED", L"Failed"), L"Failed here");
    // A key missing from the file gives the caller's default, and with no default given the result
    // is empty.
    EXPECT_EQ(LoadUiString(L"FWAPP_TIMEOUT", L"Timeout in progress"), L"Timeout in progress");
    EXPECT_EQ(LoadUiString(L"FWAPP_COMPLETE"), L"");

    // No language file at all: every text is its default.
    TempFolder empty;
    // A folder with no language file still succeeds: the code falls back to EN and every text is
    // its default.
    ASSERT_TRUE(ChooseLanguageFile(gAppSettings, FolderOf(empty)));
    EXPECT_EQ(gAppSettings.languageCode, L"EN");
    EXPECT_EQ(LoadUiString(L"FWAPP_FAILED", L"Failed"), L"Failed");
    gAppSettings = saved;
}

// The language file is read once for all its texts, and each text is what
// a lookup of its key in the file gives: keys without regard to case, the
// first of two entries, blanks and quotes removed, at most 2047 characters.
TEST(LanguageFiles, TextsAreReadOnceAndAsTheFileHoldsThem)
{
    TempFolder folder;
    const std::string longText(3000, 'x');
    folder.Write("TesselApp_STR_EN.DAT", "[UISTRINGS]\nFWAPP_ONE=One\nfwapp_two =  \"Two \"  \nFWAPP_ONE=Again\n"
                                         "; FWAPP_NOTE=comment\nFWAPP_LONG=" +
                                             longText + "\n[OTHER]\nFWAPP_THREE=Three\n");
    const AppSettings saved = gAppSettings;
    gAppSettings.languageFile = folder.Path(L"TesselApp_STR_EN.DAT").c_str();
    const struct {
        const wchar_t* key;
        const wchar_t* defaultValue;
        std::wstring expected;
    } cases[] = {
        {L"FWAPP_ONE", L"", L"One"},
        {L"Fwapp_One", L"", L"One"},
        {L"FWAPP_TWO", L"", L"Two "},
        {L"FWAPP_LONG", L"", std::wstring(2047, L'x')},
        {L"FWAPP_THREE", L"Default  ", L"Default"},
        {L"FWAPP_NOTE", L"", L""},
    };
    for (const auto& c : cases) {
        // The buffer holds 2048 characters, which caps the direct lookup at 2047 characters plus
        // the terminator. That matches FWAPP_LONG's expected 2047 x's out of 3000.
        wchar_t direct[2048] = {};
        GetPrivateProfileStringW(L"UISTRINGS", c.key, c.defaultValue, direct, 2048, gAppSettings.languageFile);
        EXPECT_EQ(std::wstring(LoadUiString(c.key, c.defaultValue).GetString()), c.expected);
        // Each text from LoadUiString must equal a direct GetPrivateProfileStringW lookup of the
        // same key and default.
        EXPECT_EQ(std::wstring(direct), c.expected) << "as one lookup in the file gives it";
    }

    // Read once: a file changed behind the program's back, keeping its size
    // and time, still gives the texts read first.
    const std::filesystem::path file = folder.Native() + "/TesselApp_STR_EN.DAT";
    const auto time = std::filesystem::last_write_time(file);
    const auto size = std::filesystem::file_size(file);
    std::string content;
    {
        std::ifstream in(file, std::ios::binary);
        content.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // "One" becomes "Uno", which has the same length, so the file size stays the same.
    content.replace(content.find("One"), 3, "Uno");
    folder.Write("TesselApp_STR_EN.DAT", content);
    // The old modification time is written back, so neither size nor time shows that the file
    // changed.
    std::filesystem::last_write_time(file, time);
    ASSERT_EQ(std::filesystem::file_size(file), size);
    EXPECT_EQ(LoadUiString(L"FWAPP_ONE"), L"One");
    // A file written anew is read anew.
    folder.Write("TesselApp_STR_EN.DAT", "[UISTRINGS]\nFWAPP_ONE=Eins\n");
    EXPECT_EQ(LoadUiString(L"FWAPP_ONE"), L"Eins");
    gAppSettings = saved;
}

// Read once means one reading of the file: a language file of some hundred
// KB (longer than any first guess of a buffer) is opened once for all its
// texts, and once more when it is written anew, as the kernel sees the opens.
TEST(LanguageFiles, ALargeFileIsOpenedOnceForAllItsTexts)
{
    TempFolder folder;
    std::string content = "[UISTRINGS]\n";
    for (int i = 0; i < 3000; ++i)
        content += "FWAPP_TEXT" + std::to_string(i) + "=" + std::string(100, char('a' + i % 26)) + "\n";
    folder.Write("TesselApp_STR_EN.DAT", content);
    ASSERT_GT(content.size(), 300000u);
    const AppSettings saved = gAppSettings;
    gAppSettings.languageFile = folder.Path(L"TesselApp_STR_EN.DAT").c_str();
    const std::string native = folder.Native() + "/TesselApp_STR_EN.DAT";

    // The descriptor is non-blocking, so read fails once no events are queued, and that ends the
    // drain loop in opens().
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    // Its closes too: the kernel joins an event to an unread one just like it.
    ASSERT_GE(inotify_add_watch(watch, native.c_str(), IN_OPEN | IN_CLOSE), 0);
    // The opens noted since the last call.
    const auto opens = [watch] {
        int count = 0;
        alignas(inotify_event) char events[4096];
        // Each record is an inotify_event header followed by len bytes of name. The walk steps by
        // both, and only events that carry IN_OPEN are counted.
        for (ssize_t got; (got = read(watch, events, sizeof events)) > 0;)
            for (char* at = events; at < events + got;
                 at += sizeof(inotify_event) + reinterpret_cast<inotify_event*>(at)->len)
                count += (reinterpret_cast<inotify_event*>(at)->mask & IN_OPEN) != 0;
        return count;
    };

    EXPECT_EQ(LoadUiString(L"FWAPP_TEXT0"), CString(std::wstring(100, L'a').c_str()));
    // 2999 % 26 is 9, so the last text is 100 copies of the tenth letter.
    EXPECT_EQ(LoadUiString(L"FWAPP_TEXT2999"), CString(std::wstring(100, L'a' + 2999 % 26).c_str()));
    EXPECT_EQ(LoadUiString(L"FWAPP_MISSING", L"fallback"), L"fallback");
    // Three lookups, including one for a missing key, open the file once.
    EXPECT_EQ(opens(), 1);

    content += "FWAPP_LAST=last\n";
    folder.Write("TesselApp_STR_EN.DAT", content);
    // The test's own write opens the file as well, so those events are drained before the count
    // that matters.
    opens();  // the test's own write
    EXPECT_EQ(LoadUiString(L"FWAPP_LAST"), L"last");
    EXPECT_EQ(LoadUiString(L"FWAPP_TEXT1"), CString(std::wstring(100, L'b').c_str()));
    // After the rewrite, two lookups open the file once more between them.
    EXPECT_EQ(opens(), 1);
    close(watch);
    gAppSettings = saved;
}

// The maker's UI-language helper beside the program chooses first.
TEST(LanguageFiles, TheLanguageHelperChoosesFromThePreferredLanguages)
{
    TempFolder folder;
    // The helper library is looked for beside the language files, so a copy is placed in the test
    // folder.
    std::filesystem::copy_file(TESSEL_PACKAGE "/libvorMUIDLL.so", folder.Native() + "/libvorMUIDLL.so");
    WriteLanguageFile(folder, "EN", "English");
    WriteLanguageFile(folder, "HB", "Hebrew");
    ScopedEnvironment env;
    SetLocale(env, "fr_FR.UTF-8");
    // IT has no file, so the helper takes the next preference, he, which has HB. French from LANG
    // plays no part once the helper answers.
    env.Set("LANGUAGE", "it:he:en");

    CString path, code;
    ASSERT_TRUE(CallLanguageHelper(FolderOf(folder), kLanguageFilePattern, &path, &code));
    EXPECT_EQ(code, L"HB");
    EXPECT_EQ(path, CString(folder.Path(L"TesselApp_STR_HB.DAT").c_str()));
    AppSettings settings;
    ASSERT_TRUE(ChooseLanguageFile(settings, FolderOf(folder)));
    EXPECT_EQ(settings.languageCode, L"HB");
    EXPECT_TRUE(settings.rightToLeft);

    // None of the preferences has a file: the helper takes the English one.
    env.Set("LANGUAGE", "it");
    ASSERT_TRUE(ChooseLanguageFile(settings, FolderOf(folder)));
    EXPECT_EQ(settings.languageCode, L"EN");
    EXPECT_FALSE(settings.rightToLeft);
}

// The wizard sheet's chooser goes by the installation language, where the
// language helper is missing.
TEST(LanguageFiles, TheSheetsChooserTakesTheInstallLanguage)
{
    tessel::harness::TempRegistry registry;
    TempFolder folder;
    WriteLanguageFile(folder, "EN", "English");
    WriteLanguageFile(folder, "KR", "Korean");
    const wchar_t* const key = L"SYSTEM\\CurrentControlSet\\Control\\Nls\\Language";
    CString code, path;
    // With no InstallLanguage value, the code is EN.
    EXPECT_EQ(GetInstallLanguageCode(), L"EN") << "no value";
    const struct {
        const wchar_t* value;
        const wchar_t* code;
    } cases[] = {{L"0412", L"KR"}, {L"0409", L"EN"}, {L"040C", L"EN"}, {L"", L"EN"}};
    for (const auto& c : cases) {
        ASSERT_TRUE(tessel::harness::TempRegistry::SetText(HKEY_LOCAL_MACHINE, key, L"InstallLanguage", c.value));
        EXPECT_EQ(GetInstallLanguageCode(), c.code) << c.value;
        EXPECT_TRUE(FindInstallLanguageFile(FolderOf(folder), &code, &path)) << c.value;
        EXPECT_EQ(code, c.code) << c.value;
        EXPECT_EQ(path, CString(folder.Path((L"TesselApp_STR_" + std::wstring(c.code) + L".DAT").c_str()).c_str()));
    }
    // Korean without its file: English, and false.
    ASSERT_TRUE(tessel::harness::TempRegistry::SetText(HKEY_LOCAL_MACHINE, key, L"InstallLanguage", L"0412"));
    TempFolder english;
    WriteLanguageFile(english, "EN", "English");
    // A code whose file is missing makes the call return false while still reporting EN.
    EXPECT_FALSE(FindInstallLanguageFile(FolderOf(english), &code, &path));
    EXPECT_EQ(code, L"EN");
    // The helper still chooses first.
    std::filesystem::copy_file(TESSEL_PACKAGE "/libvorMUIDLL.so", folder.Native() + "/libvorMUIDLL.so");
    ScopedEnvironment env;
    SetLocale(env, "C");
    env.Set("LANGUAGE", "en");
    // With the helper present and LANGUAGE=en, the helper's EN wins over the registry's 0412.
    EXPECT_TRUE(FindInstallLanguageFile(FolderOf(folder), &code, &path));
    EXPECT_EQ(code, L"EN");
}

TEST(WebAgreement, OnlyAnAgreeOfOneCounts)
{
    tessel::harness::TempRegistry registry;
    const wchar_t* const path = L"SOFTWARE\\Halvern\\PrinterZEL\\Client\\Web_Agreement";
    // No key exists yet, so no agreement is read.
    ReadWebAgreement();
    EXPECT_FALSE(IsWebAgreementGiven()) << "no key";
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const auto setAgree = [&](DWORD value) {
        return RegSetValueExW(key, L"Agree", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    };
    ASSERT_EQ(setAgree(1), ERROR_SUCCESS);
    ReadWebAgreement();
    EXPECT_TRUE(IsWebAgreementGiven());
    ASSERT_EQ(setAgree(2), ERROR_SUCCESS);
    ReadWebAgreement();
    // Value 2 counts as no agreement. Because the flag is cleared before each read, a stale 1 does
    // not survive.
    EXPECT_FALSE(IsWebAgreementGiven()) << "the flag is cleared first";
    RegCloseKey(key);
    // The same value written as text (REG_SZ "1") does not count; only a DWORD of 1 does.
    ASSERT_TRUE(tessel::harness::TempRegistry::SetText(HKEY_CURRENT_USER, path, L"Agree", L"1"));
    ReadWebAgreement();
    EXPECT_FALSE(IsWebAgreementGiven()) << "a text is no agreement";
}

TEST(SecondInstance, MessagesByLanguageCode)
{
    CString message, caption;
    // The code "gr" matches even in lowercase and gives the German texts.
    GetSecondInstanceText(L"gr", &message, &caption);
    EXPECT_EQ(message,
              L"Das Programm für Firmware-Update für Drucker von Halvern wird bereits auf dem System ausgeführt.");
    EXPECT_EQ(caption, L"Upgrade-Dienstprogramm für Firmware für Drucker von Halvern");
    // FC gives the English texts.
    GetSecondInstanceText(L"FC", &message, &caption);
    EXPECT_EQ(message, L"Halvern Printer Firmware Update is already running in the system.");
    EXPECT_EQ(caption, L"Halvern Printer Firmware Update");
    GetSecondInstanceText(L"KR", &message, &caption);
    EXPECT_EQ(caption, L"Halvern 프린터 펌웨어 업그레이드 유틸리티");
}

// The engine from the package (the program's own folder is the tests' here).
TEST(EngineBinding, BindsTheLoadedEngineAndFailsWithoutIt)
{
    CZELPropertySheet withoutEngine;
    // A sheet with no engine library loaded cannot create its binding.
    EXPECT_FALSE(withoutEngine.CreateEngineBinding());

    HMODULE engine = LoadLibraryW(Utf8ToWide(TESSEL_PACKAGE "/libTesselDLL.so").c_str());
    ASSERT_NE(engine, nullptr);
    int status = -1, mainPercent = -1, subPercent = -1;
    CString encoded;
    {
        // The binding lives in its own scope, so it is destroyed before FreeLibrary unloads the
        // engine it points into.
        CFwUpdateImpl binding(engine);
        EXPECT_TRUE(binding.AllBound());
        EXPECT_TRUE(binding.Encrypt(L"kdm47213", &encoded));
        EXPECT_EQ(encoded, L"a2RtNDcyMTM=");
        // An unknown port fails, and status keeps its -1.
        EXPECT_FALSE(binding.GetUpgradeProgress(&status, L"no such port", &mainPercent, &subPercent));
        EXPECT_EQ(status, -1);
    }
    FreeLibrary(engine);

    // A library without the engine's exports: every wrapper fails and leaves its outputs.
    HMODULE other = LoadLibraryW(Utf8ToWide(TESSEL_PACKAGE "/libvorMUIDLL.so").c_str());
    ASSERT_NE(other, nullptr);
    {
        // This library lacks the engine's exports, so AllBound is false and each wrapper returns
        // false without touching its outputs.
        CFwUpdateImpl unbound(other);
        EXPECT_FALSE(unbound.AllBound());
        EXPECT_FALSE(unbound.Encrypt(L"x", &encoded));
        EXPECT_FALSE(unbound.InitFirmwareUpgrade(L"config.xml", L"usb001", &status));
        EXPECT_FALSE(unbound.IsTWSPasswordEnabled(L"10.0.0.1"));
        EXPECT_EQ(status, -1);
    }
    FreeLibrary(other);
}

TEST(CrashDump, WrittenToTheTempFolder)
{
    TempFolder folder;
    ScopedEnvironment env;
    // The dump goes to the folder named by TEMP, so pointing TEMP at the test folder keeps the
    // dump inside it.
    env.Set("TEMP", folder.Native().c_str());
    // A null exception pointer is accepted, and a dump is still written.
    WriteCrashDump(nullptr);
    // rfind with position 0 only matches at the start, so this checks the file begins with the
    // header line.
    EXPECT_EQ(folder.Read("TESSELAPP.dmp").rfind("TESSEL DUMP 1\n", 0), 0u);
}

TEST(CrashDumpDeathTest, AFaultLeavesADump)
{
    // The child is this process forked, so that it writes into this test's folder.
    GTEST_FLAG_SET(death_test_style, "fast");
    TempFolder folder;
    ScopedEnvironment env;
    env.Set("TEMP", folder.Native().c_str());
    EXPECT_DEATH(
        {
            SetUnhandledExceptionFilter(TopLevelExceptionFilter);
            volatile int* volatile nowhere = reinterpret_cast<int*>(16);
            *nowhere = 1;
        },
        "");
    const std::string dump = folder.Read("TESSELAPP.dmp");
    // 0xC0000005 is the access-violation exception code.
    EXPECT_NE(dump.find("exception: code=0xC0000005"), std::string::npos) << dump;
    EXPECT_NE(dump.find("stack:\n"), std::string::npos);
}
