/*
 * Tests the locale layer's language ids, locale info, and date and time text, all driven by
 * environment variables. The LocaleTest fixture saves and unsets LC_ALL, LC_MESSAGES, LANG and TZ
 * before each test and restores them afterwards. Each test therefore starts with all four unset,
 * and its own setenv calls do not leak into the next test. The date and time tests expect fixed
 * US-style formats whatever the language, read "now" from the layer's VirtualClock, and check the
 * error each bad argument yields.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tessel/clock.h"
#include "win/error.h"
#include "win/locale.h"

namespace {

// Sets the locale variables for one test and restores them after it.
class LocaleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Values are saved in kNames order, with nullopt for an unset variable, so TearDown can
        // pair saved_[i] with kNames[i].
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
        // tzset is called again because a test may have changed TZ, and the C library only rereads
        // it on tzset.
        tzset();
    }

    static std::wstring DefaultLanguageText()
    {
        wchar_t text[32] = {};
        // Returns "?" when GetLocaleInfoW returns 0, so a failure shows up as a mismatch rather
        // than as an empty string.
        return GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_IDEFAULTLANGUAGE, text, 32) ? text : L"?";
    }

    static constexpr const char* kNames[] = {"LC_ALL", "LC_MESSAGES", "LANG", "TZ"};
    std::vector<std::optional<std::string>> saved_;
};

}  // namespace

TEST_F(LocaleTest, LanguageIdsOfEnvironmentLocales)
{
    // The rows cover an unset LANG, the C and POSIX names, encoding and @modifier suffixes, a bare
    // language with no territory, and an unknown locale. The unset, C, POSIX, C.UTF-8 and xx_YY
    // rows all expect the same id, 0x0409.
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
        // Only LANG varies here. The fixture has left LC_ALL and LC_MESSAGES unset, so LANG alone
        // decides the id.
        c.lang ? setenv("LANG", c.lang, 1) : unsetenv("LANG");
        EXPECT_EQ(GetUserDefaultLangID(), c.id) << (c.lang ? c.lang : "(unset)");
    }
}

TEST_F(LocaleTest, FirstSetVariableWins)
{
    // LC_MESSAGES outranks LANG, and LC_ALL outranks both. Once LC_ALL is emptied, the system
    // default follows LC_MESSAGES again.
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
    // The id is written as four lower-case hex digits. The size query with a null buffer returns
    // 5, which counts the terminator.
    EXPECT_EQ(DefaultLanguageText(), L"0c0c");
    EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_IDEFAULTLANGUAGE, nullptr, 0), 5);

    wchar_t small[4];
    // Four characters is one short of the 5 needed, so the call returns 0 with
    // ERROR_INSUFFICIENT_BUFFER.
    EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_IDEFAULTLANGUAGE, small, 4), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    wchar_t text[32];
    // An unsupported info type fails with ERROR_INVALID_FLAGS, and a specific locale id instead of
    // the user default fails with ERROR_INVALID_PARAMETER.
    EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, 0x5A, text, 32), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FLAGS));
    EXPECT_EQ(GetLocaleInfoW(0x0407, LOCALE_IDEFAULTLANGUAGE, text, 32), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(LocaleTest, MeasurementSystemFollowsTheLanguage)
{
    for (const auto& c : {std::pair<const char*, const wchar_t*>{"C.UTF-8", L"1"},
                          {"en_US.UTF-8", L"1"},
                          {"en_GB.UTF-8", L"0"},
                          {"de_DE.UTF-8", L"0"}}) {
        setenv("LANG", c.first, 1);
        wchar_t text[4] = {};
        // The C and en_US locales give "1" and en_GB and de_DE give "0". The return value 2 counts
        // the digit and the terminator.
        EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_IMEASURE, text, 4), 2) << c.first;
        EXPECT_EQ(std::wstring(text), c.second) << c.first;
    }
}

namespace {

// The weekday and milliseconds stay zero. The long-date rows show that the weekday is worked out
// from the date rather than read from wDayOfWeek.
SYSTEMTIME At(WORD year, WORD month, WORD day, WORD hour = 0, WORD minute = 0, WORD second = 0)
{
    SYSTEMTIME t{};
    t.wYear = year;
    t.wMonth = month;
    t.wDay = day;
    t.wHour = hour;
    t.wMinute = minute;
    t.wSecond = second;
    return t;
}

std::wstring DateText(const SYSTEMTIME* date, DWORD flags)
{
    wchar_t text[80] = {};
    // A failed call returns "(failed)", which no expected text equals.
    return GetDateFormatW(LOCALE_USER_DEFAULT, flags, date, nullptr, text, 80) ? text : L"(failed)";
}

std::wstring TimeText(const SYSTEMTIME* time, DWORD flags)
{
    wchar_t text[80] = {};
    return GetTimeFormatW(LOCALE_USER_DEFAULT, flags, time, nullptr, text, 80) ? text : L"(failed)";
}

}  // namespace

TEST_F(LocaleTest, DatesAndTimesInTheFixedFormats)
{
    setenv("LANG", "de_DE.UTF-8", 1);  // the formats do not follow the language
    const struct {
        SYSTEMTIME date;
        const wchar_t* shortDate;
        const wchar_t* longDate;
    } dates[] = {
        {At(2021, 3, 7), L"3/7/2021", L"Sunday, March 7, 2021"},
        {At(2024, 2, 29), L"2/29/2024", L"Thursday, February 29, 2024"},
        {At(2009, 12, 25), L"12/25/2009", L"Friday, December 25, 2009"},
        {At(1601, 1, 1), L"1/1/1601", L"Monday, January 1, 1601"},
    };
    // Flag 0 and DATE_SHORTDATE give the same unpadded month/day/year text. LOCALE_NOUSEROVERRIDE
    // does not change the long form.
    for (const auto& d : dates) {
        EXPECT_EQ(DateText(&d.date, 0), d.shortDate);
        EXPECT_EQ(DateText(&d.date, DATE_SHORTDATE), d.shortDate);
        EXPECT_EQ(DateText(&d.date, DATE_LONGDATE | LOCALE_NOUSEROVERRIDE), d.longDate);
    }
    const struct {
        SYSTEMTIME time;
        DWORD flags;
        const wchar_t* text;
    } times[] = {
        {At(2021, 3, 7, 20, 5, 9), 0, L"8:05:09 PM"},
        {At(2021, 3, 7, 20, 5, 9), TIME_FORCE24HOURFORMAT, L"20:05:09 PM"},
        {At(2021, 3, 7, 20, 5, 9), TIME_FORCE24HOURFORMAT | TIME_NOTIMEMARKER, L"20:05:09"},
        {At(2021, 3, 7, 20, 5, 9), TIME_NOTIMEMARKER, L"8:05:09"},
        {At(2021, 3, 7, 0, 0, 0), 0, L"12:00:00 AM"},
        {At(2021, 3, 7, 0, 0, 0), TIME_FORCE24HOURFORMAT | TIME_NOTIMEMARKER, L"0:00:00"},
        {At(2021, 3, 7, 12, 30, 0), 0, L"12:30:00 PM"},
        {At(2021, 3, 7, 11, 59, 59), 0, L"11:59:59 AM"},
    };
    for (const auto& t : times)
        EXPECT_EQ(TimeText(&t.time, t.flags), t.text) << t.flags;
}

TEST_F(LocaleTest, TodayAndNowComeFromTheLayersClock)
{
    setenv("TZ", "UTC", 1);
    tzset();  // the C library reads TZ only when told to
    tessel::platform::VirtualClock clock;
    // The clock holds UTC and TZ is UTC, so local time is 08:05. Advancing 12 hours, 43,200,000
    // ms, gives 20:05, and 4 more hours cross midnight into 26 December.
    clock.SetUtc(At(2009, 12, 25, 8, 5, 0));
    clock.Install();
    EXPECT_EQ(DateText(nullptr, DATE_SHORTDATE), L"12/25/2009");
    EXPECT_EQ(DateText(nullptr, DATE_LONGDATE), L"Friday, December 25, 2009");
    EXPECT_EQ(TimeText(nullptr, 0), L"8:05:00 AM");
    clock.Advance(12 * 3600 * 1000);
    EXPECT_EQ(TimeText(nullptr, TIME_FORCE24HOURFORMAT | TIME_NOTIMEMARKER), L"20:05:00");
    clock.Advance(4 * 3600 * 1000);
    EXPECT_EQ(DateText(nullptr, 0), L"12/26/2009");
    clock.Uninstall();
}

TEST_F(LocaleTest, DateAndTimeFormatErrors)
{
    const SYSTEMTIME good = At(2021, 3, 7, 20, 5, 9);
    wchar_t text[80];
    // A size of 0 makes the lambda pass a null buffer, which asks for the size needed. The locale
    // parameter defaults to 0x400 so that one case can pass another locale.
    auto date = [&](DWORD flags, SYSTEMTIME when, LPCWSTR picture = nullptr, int size = 80, LCID locale = 0x400) {
        return GetDateFormatW(locale, flags, &when, picture, size ? text : nullptr, size);
    };
    auto time = [&](DWORD flags, SYSTEMTIME when, LPCWSTR picture = nullptr, int size = 80) {
        return GetTimeFormatW(LOCALE_USER_DEFAULT, flags, &when, picture, text, size);
    };
    const struct {
        std::function<int()> call;
        DWORD error;
        const char* what;
    } cases[] = {
        {[&] { return date(DATE_SHORTDATE | DATE_LONGDATE, good); }, ERROR_INVALID_FLAGS, "both date forms"},
        {[&] { return date(0x100, good); }, ERROR_INVALID_FLAGS, "an unknown date flag"},
        {[&] { return time(0x100, good); }, ERROR_INVALID_FLAGS, "an unknown time flag"},
        {[&] { return date(0, good, nullptr, 80, 0x0407); }, ERROR_INVALID_PARAMETER, "another locale"},
        {[&] { return date(0, good, L"yyyy"); }, ERROR_INVALID_PARAMETER, "a date picture"},
        {[&] { return time(0, good, L"HH"); }, ERROR_INVALID_PARAMETER, "a time picture"},
        {[&] { return date(0, At(2021, 2, 29)); }, ERROR_INVALID_PARAMETER, "29 February 2021"},
        {[&] { return date(0, At(2021, 13, 1)); }, ERROR_INVALID_PARAMETER, "month 13"},
        {[&] { return time(0, At(2021, 3, 7, 24)); }, ERROR_INVALID_PARAMETER, "hour 24"},
        {[&] { return date(0, good, nullptr, 8); }, ERROR_INSUFFICIENT_BUFFER, "3/7/2021 in 8 characters"},
        {[&] { return time(0, good, nullptr, 10); }, ERROR_INSUFFICIENT_BUFFER, "8:05:09 PM in 10 characters"},
    };
    for (const auto& c : cases) {
        // The last error is zeroed before each case so that a code left by the previous case
        // cannot make it pass.
        SetLastError(0);
        EXPECT_EQ(c.call(), 0) << c.what;
        EXPECT_EQ(GetLastError(), c.error) << c.what;
    }
    // "3/7/2021" is 8 characters plus the terminator, so 9 are needed: a buffer of 8 fails while
    // one of 9 succeeds.
    EXPECT_EQ(date(0, good, nullptr, 0), 9) << "the size needed";
    EXPECT_EQ(date(0, good, nullptr, 9), 9);
    EXPECT_EQ(std::wstring(text), L"3/7/2021");
}
