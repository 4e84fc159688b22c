#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "win/error.h"
#include "win/locale.h"

namespace {

// Sets the locale variables for one test and restores them after it.
class LocaleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* name : kNames) {
            const char* value = getenv(name);
            saved_.push_back(value ? std::optional<std::string>(value) : std::nullopt);
            unsetenv(name);
        }
    }
    void TearDown() override
    {
        for (size_t i = 0; i < saved_.size(); ++i)
            saved_[i] ? setenv(kNames[i], saved_[i]->c_str(), 1) : unsetenv(kNames[i]);
    }

    static std::wstring DefaultLanguageText()
    {
        wchar_t text[32] = {};
        return GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_IDEFAULTLANGUAGE, text, 32) ? text : L"?";
    }

    static constexpr const char* kNames[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    std::vector<std::optional<std::string>> saved_;
};

}  // namespace

TEST_F(LocaleTest, LanguageIdsOfEnvironmentLocales)
{
    const struct {
        const char* lang;
        LANGID id;
    } cases[] = {
        {nullptr, 0x0409},       {"C", 0x0409},           {"POSIX", 0x0409},       {"C.UTF-8", 0x0409},
        {"en_GB.UTF-8", 0x0809}, {"fr_CA.UTF-8", 0x0C0C}, {"fr_FR.UTF-8", 0x040C}, {"fr", 0x040C},
        {"pt_BR.UTF-8", 0x0416}, {"pt_PT", 0x0816},       {"zh_CN.UTF-8", 0x0804}, {"zh_TW.Big5", 0x0404},
        {"ja_JP.UTF-8", 0x0411}, {"de_DE@euro", 0x0407},  {"he_IL", 0x040D},       {"nn_NO", 0x0814},
        {"xx_YY", 0x0409},
    };
    for (const auto& c : cases) {
        c.lang ? setenv("LANG", c.lang, 1) : unsetenv("LANG");
        EXPECT_EQ(GetUserDefaultLangID(), c.id) << (c.lang ? c.lang : "(unset)");
    }
}

TEST_F(LocaleTest, FirstSetVariableWins)
{
    setenv("LANG", "de_DE.UTF-8", 1);
    setenv("LC_MESSAGES", "fr_CA.UTF-8", 1);
    EXPECT_EQ(GetUserDefaultLangID(), 0x0C0C);
    setenv("LC_ALL", "ru_RU.UTF-8", 1);
    EXPECT_EQ(GetUserDefaultLangID(), 0x0419);
    setenv("LC_ALL", "", 1);  // empty counts as unset
    EXPECT_EQ(GetSystemDefaultLangID(), 0x0C0C);
}

TEST_F(LocaleTest, DefaultLanguageAsHexText)
{
    setenv("LANG", "fr_CA.UTF-8", 1);
    EXPECT_EQ(DefaultLanguageText(), L"0c0c");
    EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_IDEFAULTLANGUAGE, nullptr, 0), 5);

    wchar_t small[4];
    EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_IDEFAULTLANGUAGE, small, 4), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    wchar_t text[32];
    EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, 0x5A, text, 32), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FLAGS));
    EXPECT_EQ(GetLocaleInfoW(0x0407, LOCALE_IDEFAULTLANGUAGE, text, 32), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}
