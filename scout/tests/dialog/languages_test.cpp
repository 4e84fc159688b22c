// The dialog's language and texts: language codes, the user's preferred UI
// language through the UI-language helper library (libvorMUIDLL.so beside
// the program), the string table with its fallbacks, and the helper's own
// exports over the environment's preferences.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/vormui/vormui.h"
#include "scout/dialog/Brisk2_SearcherDlg.h"
#include "scout/dialog/DialogResources.h"
#include "tessel/modulefault.h"
#include "win/module.h"
#include "win/path.h"

using tessel::platform::ModuleFault;

namespace {

// The four preference variables the fixture clears before each test and restores after it. The
// helper cases further down read them with LANGUAGE first, then LC_ALL over LC_MESSAGES over LANG.
constexpr const wchar_t* kLocaleVariables[] = {L"LANGUAGE", L"LC_ALL", L"LC_MESSAGES", L"LANG"};

// The preferences as the environment gives them; each test starts with none.
class Languages : public ::testing::Test {
protected:
    // Each variable's value is read into a 512-character buffer. Whether it was set is kept apart
    // in had_, and then the variable is removed, so every case starts with no preference at all.
    void SetUp() override
    {
        for (const wchar_t* name : kLocaleVariables) {
            wchar_t value[512] = {};
            const DWORD n = GetEnvironmentVariableW(name, value, 512);
            // The name is a pointer into the static table above, so it stays valid until TearDown
            // uses it.
            saved_.emplace_back(name, n ? std::wstring(value) : std::wstring());
            had_.push_back(n > 0);
            SetEnvironmentVariableW(name, nullptr);
        }
    }
    // Restores in the same order as SetUp. A variable that was unset before the test is removed
    // again rather than set to an empty value.
    void TearDown() override
    {
        for (size_t i = 0; i < saved_.size(); ++i)
            SetEnvironmentVariableW(saved_[i].first, had_[i] ? saved_[i].second.c_str() : nullptr);
    }

    // A null or empty language removes LANGUAGE, so that LANG alone decides. A null lang removes
    // LANG.
    static void Prefer(const wchar_t* language, const wchar_t* lang = nullptr)
    {
        SetEnvironmentVariableW(L"LANGUAGE", language && *language ? language : nullptr);
        SetEnvironmentVariableW(L"LANG", lang);
    }

    // The dialog's object of the language-code constructor.
    std::unique_ptr<CBrisk2_SearcherDlg> Searcher(const char* code, const wchar_t* option = nullptr)
    {
        // out_ is a fixture member, so the address handed to the dialog outlives every dialog a
        // test builds. A null or empty code sends the constructor to the preferences, as the
        // second test shows.
        return std::make_unique<CBrisk2_SearcherDlg>(nullptr, code, &out_, nullptr, option, nullptr, nullptr);
    }

private:
    std::vector<std::pair<const wchar_t*, std::wstring>> saved_;
    std::vector<bool> had_;
    HGLOBAL out_ = nullptr;
};

// The helper library as the dialog loads it, with one export bound.
template <typename Fn> struct Helper {
    // The helper is loaded by the name the dialog uses. The destructor pairs every successful load
    // with one FreeLibrary. fn stays null when either the library or the export is missing, which
    // the tests turn into a failed ASSERT. The cast through void* turns the FARPROC into the
    // export's own type.
    explicit Helper(const char* name) : module(LoadLibraryW(L"vorMUIDLL.dll"))
    {
        fn = module ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
    }
    ~Helper()
    {
        if (module)
            FreeLibrary(module);
    }
    HMODULE module;
    Fn fn;
};

}  // namespace

// Codes are compared with their case: "KR" gives 1042 while "kr" falls back to 1033, like any code
// the dialog does not know. Whatever the language, string 9019 reads "Search Now", so the lookup
// falls back to the English text when a language has none of its own.
TEST_F(Languages, CodesChooseTheLanguageAndEveryLanguageHasTheEnglishTexts)
{
    struct Case {
        const char* code;
        WORD langId;
    };
    const Case cases[] = {{"KR", 1042}, {"kr", 1033}, {"EN", 1033}, {"en", 1033}, {"HB", 1037}, {"AB", 1025}};
    for (const Case& c : cases) {
        auto searcher = Searcher(c.code);
        EXPECT_EQ(searcher->m_wLangId, c.langId) << c.code;
        EXPECT_EQ(searcher->m_hResInstance, ScoutResourceModule());
        EXPECT_EQ(CBrisk2_SearcherDlg::GetMUIString(searcher->m_hResInstance, 9019, searcher->m_wLangId), L"Search Now")
            << c.code;
    }
    // The texts the headless refresh and the web login show come from the table.
    struct Text {
        UINT id;
        const wchar_t* text;
    };
    // Asked in Korean (1042), these come back as the English strings. Ids 9005 and 9087 are empty
    // in every table, so the lookup gives an empty string for them.
    const Text texts[] = {
        {9030, L"Printer is not operating \r\nCheck printer connection status."},
        {9031, L"Printer value was changed \r\nCheck printer connection status."},
        {9061, L"Authentication failed."},
        {9066, L"Note: If the community name is entered incorrectly, bi-directional communication may be impossible. "
               L"Contact your administrator for the correct Read community name to enter in this dialog box. SNMP "
               L"community name is case-sensitive. Default name is \"public\". Empty text field indicates that "
               L"default name will be applied."},
        {9162, L"Please enter valid IP Range i.e. end IP Range should be greater than start IP Range."},
        {9163, L"The \"%s\" device cannot be identified."},
        {9005, L""},
        {9087, L""},
    };
    for (const Text& t : texts)
        EXPECT_EQ(CBrisk2_SearcherDlg::GetMUIString(ScoutResourceModule(), t.id, 1042), t.text) << t.id;
}

// With no code, the dialog walks the preference list and takes the first language the helper can
// name. When nothing matches or the helper is out of reach, it uses English (1033). For example,
// "ja:ko" skips Japanese and lands on 1042.
TEST_F(Languages, WithoutACodeTheFirstPreferredLanguageWithACodeIsTaken)
{
    struct Case {
        const wchar_t* language;
        const wchar_t* lang;
        std::vector<const char*> hidden;  // libraries, or "!export"
        WORD langId;
    };
    const Case cases[] = {
        {L"ko:en", nullptr, {}, 1042},
        {L"ja:ko", nullptr, {}, 1042},  // Japanese has no code: skipped
        {L"ru", nullptr, {}, 1049},
        {L"ja:en", nullptr, {}, 1033},  // English taken by its code
        {L"de_AT.UTF-8@euro", nullptr, {}, 1031},
        {nullptr, L"fr_CA.UTF-8", {}, 3084},
        {nullptr, L"C", {}, 1033},
        {L"ko", nullptr, {"vorMUIDLL.dll", "vorMUIDll_64.dll", "VORMUI.dll"}, 1033},
        // The list comes through the second export too.
        {L"ko", nullptr, {"!GetOriginalPreferredUILanguagesListW"}, 1042},
        // Without the code export every language maps to no code.
        {L"ko:ru", nullptr, {"!LangIDtoLangCode"}, 1033},
    };
    for (const Case& c : cases) {
        Prefer(c.language, c.lang);
        // A leading '!' names an export, passed with an empty library name; other entries name
        // whole libraries. The faults go out of scope at the end of each case, so the next case
        // starts without them.
        std::vector<std::unique_ptr<ModuleFault>> faults;
        for (const char* hidden : c.hidden) {
            faults.push_back(hidden[0] == '!' ? std::make_unique<ModuleFault>("", hidden + 1)
                                              : std::make_unique<ModuleFault>(hidden));
        }
        // A null code and an empty code both take the preference path and must agree.
        EXPECT_EQ(Searcher(nullptr)->m_wLangId, c.langId) << (c.language ? c.language : c.lang);
        EXPECT_EQ(Searcher("")->m_wLangId, c.langId) << (c.language ? c.language : c.lang);
    }
}

TEST_F(Languages, TheHelpersCodeOfALanguageIsCopiedOnlyWhenItHasOne)
{
    struct Case {
        WORD langId;
        const char* code;  // after a call on "??"
    };
    const Case cases[] = {{1049, "RU"}, {3076, "CT"}, {1033, "EN"}, {1028, "??"}, {1041, "??"}, {0, "??"}};
    auto searcher = Searcher("EN");
    for (const Case& c : cases) {
        char code[3] = {'?', '?', '\0'};
        EXPECT_EQ(searcher->LangIDToLangCode(c.langId, code), 1);
        EXPECT_STREQ(code, c.code) << c.langId;
    }
    // A helper named by the option document that is not there: the helper
    // is looked for under its other names.
    auto named = Searcher("EN", L"<option><mui_filename>/nowhere/vorMUI.dll</mui_filename></option>");
    // The option names a helper file that does not exist. The dialog keeps that name verbatim in
    // m_strMuiFileName, yet the lookup still reaches the helper and turns 1042 into "KR".
    char code[3] = {};
    named->LangIDToLangCode(1042, code);
    EXPECT_STREQ(code, "KR");
    EXPECT_EQ(named->m_strMuiFileName, L"/nowhere/vorMUI.dll");
}

TEST_F(Languages, TextsComeFromTheLanguagesTableThenItsPrimaryLanguageThenEnglish)
{
    // The test table is loaded as a data file, so only its resources are read, and it is freed at
    // the end.
    HMODULE table = LoadLibraryExW((tessel::platform::ProgramFolder() + L"ScoutDialogTests.tres").c_str(), nullptr,
                                   LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(table, nullptr);
    struct Case {
        UINT id;
        WORD langId;
        const wchar_t* text;
    };
    // The lookup tries the id's own block, then its primary language, then English. 1025 (0x0401)
    // has no block of its own, so it is read under primary language 0x01. 3079 (0x0C07) has
    // primary language 0x07 with no block either, so it ends in English. An empty German entry
    // also falls through to English.
    const Case cases[] = {
        {9006, 1031, L"Hinzufuegen"},
        {9007, 1031, L"Search"},                // empty in German
        {9021, 1031, L"Search by IP address"},  // no German block
        {9006, 1025, L"Arabic 9006"},           // stored under the primary language 1
        {9006, 3079, L"Add"},                   // Austrian German has no table
        {9006, 1033, L"Add"},
        {9008, 1031, L""},  // in no table
    };
    for (const Case& c : cases)
        EXPECT_EQ(CBrisk2_SearcherDlg::GetMUIString(table, c.id, c.langId), c.text) << c.id << " " << c.langId;
    FreeLibrary(table);
}

TEST_F(Languages, HebrewAndArabicAreRightToLeft)
{
    // The whole id is compared: 1 and 13 are the primary languages of Arabic and Hebrew, yet they
    // are not counted as right to left.
    for (WORD id : {1037, 1025})
        EXPECT_TRUE(CBrisk2_SearcherDlg::IsRtlLanguage(id)) << id;
    for (WORD id : {1033, 1042, 1, 13, 3076})
        EXPECT_FALSE(CBrisk2_SearcherDlg::IsRtlLanguage(id)) << id;
}

TEST_F(Languages, TheHelpersNamesInAnyCaseAreOneModule)
{
    // The two spellings must resolve to one module, so the second load returns the first handle.
    // Each load is then freed once.
    HMODULE program = LoadLibraryW(L"vorMUIdll.dll");
    HMODULE dialog = LoadLibraryW(L"vorMUIDLL.dll");
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(dialog, program);
    EXPECT_EQ(GetModuleHandleW(L"VORMUIDLL.DLL"), program);
    FreeLibrary(dialog);
    FreeLibrary(program);
}

// Both exports must give the same answer. The answer is the preferences as four-digit hex language
// ids joined by ':', each listed once in first-seen order, with unknown names, "C" and "POSIX"
// dropped. "de_DE.UTF-8" and "de_AT@euro" both come out as 0407 and are listed once, while "fr_CA"
// keeps its own 0C0C. Entries from LANGUAGE come before the single id taken from the locale
// variables.
TEST_F(Languages, TheHelperListsThePreferencesAsLanguageIds)
{
    Helper<GetPreferredUILanguagesListWFunc> original("GetOriginalPreferredUILanguagesListW");
    Helper<GetPreferredUILanguagesListWFunc> preferred("GetPreferredUILanguagesListW");
    ASSERT_NE(original.fn, nullptr);
    ASSERT_NE(preferred.fn, nullptr);
    struct Case {
        const wchar_t* language;
        const wchar_t* lcAll;
        const wchar_t* lcMessages;
        const wchar_t* lang;
        const wchar_t* list;
    };
    const Case cases[] = {
        {L"ko:en:ko", nullptr, nullptr, nullptr, L"0412:0409"},  // each language once, in order
        {L"de_DE.UTF-8:de_AT@euro:fr", nullptr, nullptr, nullptr, L"0407:040C"},
        {L"zh_CN:zh_TW:fr_CA:pt_PT:pt_BR", nullptr, nullptr, nullptr, L"0804:0C04:0C0C:0816:0416"},
        {L"xx:ja", nullptr, nullptr, L"ru_RU", L"0411:0419"},  // LANGUAGE, then the first locale variable
        {nullptr, nullptr, L"sv_SE.ISO-8859-1", L"fr_FR", L"041D"},
        {nullptr, L"it_IT", L"sv_SE", L"fr_FR", L"0410"},
        {nullptr, nullptr, nullptr, L"C", L""},
        {nullptr, nullptr, nullptr, L"POSIX", L""},
        {L"xx:yy_ZZ", nullptr, nullptr, nullptr, L""},
    };
    for (const Case& c : cases) {
        SetEnvironmentVariableW(L"LANGUAGE", c.language);
        SetEnvironmentVariableW(L"LC_ALL", c.lcAll);
        SetEnvironmentVariableW(L"LC_MESSAGES", c.lcMessages);
        SetEnvironmentVariableW(L"LANG", c.lang);
        const std::wstring list(c.list);
        // Each id takes four characters plus one separator, except the last. For "0412:0409", 9
        // characters give (9 + 1) / 5 = 2 ids.
        const int ids = list.empty() ? 0 : static_cast<int>((list.size() + 1) / 5);
        for (auto fn : {original.fn, preferred.fn}) {
            wchar_t buffer[kPreferredLanguagesLength];
            // Filling with '#' makes a missing terminator or a stray character show up in the
            // string comparison.
            std::fill(std::begin(buffer), std::end(buffer), L'#');
            EXPECT_EQ(fn(kPreferredLanguagesFlags, buffer), ids) << c.list;
            EXPECT_EQ(std::wstring(buffer), list);
            // With flags 0 or a null buffer the helper lists nothing and returns 0.
            EXPECT_EQ(fn(0, buffer), 0) << "only language ids are listed";
            EXPECT_EQ(fn(kPreferredLanguagesFlags, nullptr), 0);
        }
    }
}

TEST_F(Languages, TheHelpersListStopsAtItsBufferWithWholeIds)
{
    Helper<GetPreferredUILanguagesListWFunc> preferred("GetPreferredUILanguagesListW");
    ASSERT_NE(preferred.fn, nullptr);
    // A hundred preferences, sixty-one languages among them.
    const char* const languages[] = {
        "af", "ar", "be", "bg", "bn", "ca", "cs", "cy", "da", "de",    "el", "en",    "es",   "et", "eu", "fa",
        "fi", "fr", "ga", "gl", "he", "hi", "hr", "hu", "hy", "id",    "is", "it",    "ja",   "ka", "kk", "ko",
        "lt", "lv", "mk", "mr", "ms", "nb", "nl", "pl", "pt", "ro",    "ru", "sk",    "sl",   "sq", "sr", "sv",
        "sw", "ta", "te", "th", "tr", "uk", "ur", "uz", "vi", "zh_CN", "zh", "fr_CA", "pt_PT"};
    std::wstring value;
    for (int i = 0; i < 100; ++i) {
        // The index wraps over the 61 names, so the entries after the 61st repeat earlier
        // languages and are dropped as duplicates.
        const std::string name = languages[i % std::size(languages)];
        value += (i ? L":" : L"") + std::wstring(name.begin(), name.end());
    }
    SetEnvironmentVariableW(L"LANGUAGE", value.c_str());
    // The eight spare slots past kPreferredLanguagesLength stay '#' unless the helper writes
    // beyond its limit.
    wchar_t buffer[kPreferredLanguagesLength + 8];
    std::fill(std::begin(buffer), std::end(buffer), L'#');
    // 52 ids of four digits and 51 separators fill 259 characters and the terminator.
    EXPECT_EQ(preferred.fn(kPreferredLanguagesFlags, buffer), 52);
    EXPECT_EQ(std::wstring(buffer).size(), 259u);
    // The first three ids follow the order of the first three names in LANGUAGE.
    EXPECT_EQ(std::wstring(buffer).substr(0, 15), L"0436:0401:0423:");
    EXPECT_EQ(buffer[kPreferredLanguagesLength], L'#') << "nothing past the buffer";
}

TEST_F(Languages, TheHelperKnowsTheCodesOfTheDialogsLanguagesOnly)
{
    Helper<LangIDtoLangCodeFunc> helper("LangIDtoLangCode");
    ASSERT_NE(helper.fn, nullptr);
    struct Case {
        WORD langId;
        const char* code;
    };
    // Only ids the dialog has texts for map to a code. 1028, 1041, 0 and the bare primary id 9 all
    // give null.
    const Case cases[] = {{1042, "KR"}, {1033, "EN"}, {1025, "AB"},    {2052, "CP"},    {3076, "CT"}, {3084, "FC"},
                          {2070, "PT"}, {1058, "UK"}, {1028, nullptr}, {1041, nullptr}, {0, nullptr}, {9, nullptr}};
    for (const Case& c : cases) {
        const char* code = helper.fn(c.langId);
        if (c.code)
            EXPECT_STREQ(code, c.code) << c.langId;
        else
            EXPECT_EQ(code, nullptr) << c.langId;
    }
}
