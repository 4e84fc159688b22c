/*
 * Tests the OLE value layer. It covers VariantChangeTypeEx between dates, reals, currency and text
 * under two locale ids, the HRESULT for each kind of bad text, COleDateTime parts, status,
 * formatting and parsing, COleCurrency comparison, and COleVariant copying, conversion, failure
 * and archive round trips. A last test checks the application registry key. OleFailureOf turns a
 * thrown COleException into its status code, and TextVariant builds a string variant the caller
 * must clear.
 */
#include <gtest/gtest.h>

#include <string>

#include "sim/harness/TempRegistry.h"
#include "win/classlib/archive.h"
#include "win/classlib/classlib.h"
#include "win/classlib/olevalues.h"
#include "win/registry.h"

namespace {

// The call throws the class library's COleException with that status.
template <class Call> SCODE OleFailureOf(Call call)
{
    try {
        call();
    } catch (COleException* e) {
        const SCODE sc = e->m_sc;
        e->Delete();
        return sc;
    }
    return S_OK;
}

// The caller owns the returned BSTR and frees it with VariantClear.
VARIANT TextVariant(const wchar_t* text)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocString(text);
    return v;
}

}  // namespace

// Values to text and back through the layer's fixed formats, whatever the
// locale id.
TEST(OleValues, ConvertDatesNumbersAndCurrencyToTextAndBack)
{
    VARIANT christmas;
    VariantInit(&christmas);
    christmas.vt = VT_DATE;
    // Checking the status first ensures m_dt holds a real date before it is used.
    ASSERT_EQ(COleDateTime(2009, 12, 25, 0, 0, 0).GetStatus(), COleDateTime::valid);
    christmas.date = COleDateTime(2009, 12, 25, 0, 0, 0).m_dt;
    // OLE dates count days from 12/30/1899, with the fraction as time of day. 0.25 is 6:00, and 0
    // shows only the time. -1.5 is day -1 (12/29/1899) plus half a day forward, noon. 72309
    // seconds over 86400 adds 8:05:09 PM. Currency is scaled by 10000, so 15000 is 1.5 and 120000
    // is 12.
    struct Case {
        VARTYPE vt;
        double real;  // VT_DATE, VT_R4, VT_R8
        LONGLONG cy;  // VT_CY
        const wchar_t* text;
    } cases[] = {
        {VT_DATE, christmas.date, 0, L"12/25/2009"},
        {VT_DATE, 0.25, 0, L"6:00:00 AM"},
        {VT_DATE, christmas.date + (20 * 3600 + 5 * 60 + 9) / 86400.0, 0, L"12/25/2009 8:05:09 PM"},
        {VT_DATE, 0, 0, L"12:00:00 AM"},
        {VT_DATE, -1.5, 0, L"12/29/1899 12:00:00 PM"},
        {VT_R8, 1.5, 0, L"1.5"},
        {VT_R8, -1e20, 0, L"-1E+20"},
        {VT_R8, 0.1, 0, L"0.1"},
        {VT_R4, 0.25, 0, L"0.25"},
        {VT_CY, 0, 15000, L"1.5"},
        {VT_CY, 0, -123456789, L"-12345.6789"},
        {VT_CY, 0, 120000, L"12"},
    };
    // Both locale ids must give identical text, since the layer's formats do not follow the
    // locale.
    for (const LCID locale : {0x0409u, 0x0407u}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.text << " / " << locale);
            VARIANT value;
            VariantInit(&value);
            value.vt = c.vt;
            // Only the union member for vt is set. VT_R4 is narrowed to float, so the round trip
            // is compared as float too.
            if (c.vt == VT_CY)
                value.cyVal.int64 = c.cy;
            else if (c.vt == VT_R4)
                value.fltVal = static_cast<float>(c.real);
            else
                value.dblVal = c.real;
            VARIANT text;
            VariantInit(&text);
            ASSERT_EQ(VariantChangeTypeEx(&text, &value, locale, 0, VT_BSTR), S_OK);
            ASSERT_EQ(text.vt, VT_BSTR);
            EXPECT_STREQ(text.bstrVal, c.text);
            VARIANT back;
            VariantInit(&back);
            ASSERT_EQ(VariantChangeTypeEx(&back, &text, locale, 0, c.vt), S_OK);
            EXPECT_EQ(back.vt, c.vt);
            if (c.vt == VT_CY)
                EXPECT_EQ(back.cyVal.int64, c.cy);
            else if (c.vt == VT_R4)
                EXPECT_EQ(back.fltVal, static_cast<float>(c.real));
            else
                EXPECT_DOUBLE_EQ(back.dblVal, c.real);
            // Only text holds an allocation; the other variants carry plain numbers.
            VariantClear(&text);
        }
    }
    // Text that is no value of the type, and values out of range.
    struct Bad {
        const wchar_t* text;
        VARTYPE vt;
        HRESULT hr;
    } bad[] = {
        {L"2/30/2009", VT_DATE, DISP_E_TYPEMISMATCH},
        {L"13/1/2009", VT_DATE, DISP_E_TYPEMISMATCH},
        {L"25:00", VT_DATE, DISP_E_TYPEMISMATCH},
        {L"1/1/2009 x", VT_DATE, DISP_E_TYPEMISMATCH},
        {L"1.5x", VT_R8, DISP_E_TYPEMISMATCH},
        {L"", VT_R8, DISP_E_TYPEMISMATCH},
        {L"1e39", VT_R4, DISP_E_OVERFLOW},
        {L"1000000000000000", VT_CY, DISP_E_OVERFLOW},
        {L"1.2.3", VT_CY, DISP_E_TYPEMISMATCH},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(testing::Message() << b.text);
        VARIANT text = TextVariant(b.text);
        VARIANT out;
        VariantInit(&out);
        EXPECT_EQ(VariantChangeTypeEx(&out, &text, 0x0409, 0, b.vt), b.hr);
        // A failed conversion leaves the target empty.
        EXPECT_EQ(out.vt, VT_EMPTY);
        VariantClear(&text);
    }
    // 24-hour times and a time on its own parse too.
    VARIANT text = TextVariant(L"12/25/2009 20:05");
    VARIANT date;
    VariantInit(&date);
    ASSERT_EQ(VariantChangeTypeEx(&date, &text, 0x0409, 0, VT_DATE), S_OK);
    // 20:05 is 1205 of the day's 1440 minutes.
    EXPECT_DOUBLE_EQ(date.date, christmas.date + (20 * 60 + 5) / 1440.0);
    VariantClear(&text);
}

TEST(OleValues, DatesKnowTheirPartsStatusAndText)
{
    const COleDateTime christmas(2009, 12, 25, 8, 5, 0);
    EXPECT_EQ(christmas.GetStatus(), COleDateTime::valid);
    EXPECT_EQ(christmas.GetYear(), 2009);
    EXPECT_EQ(christmas.GetMonth(), 12);
    EXPECT_EQ(christmas.GetDay(), 25);
    EXPECT_EQ(christmas.GetHour(), 8);
    EXPECT_EQ(christmas.GetMinute(), 5);
    // The format pattern puts the day before the month on purpose, showing that the fields follow
    // the pattern.
    EXPECT_EQ(christmas.GetDayOfWeek(), 6);  // a Friday
    EXPECT_EQ(christmas.Format(L"%Y-%d-%mT%H:%M:%S"), CString(L"2009-25-12T08:05:00"));
    EXPECT_EQ(christmas.Format(0, 0x0409), CString(L"12/25/2009 8:05:00 AM"));

    // Parts that make no date leave it invalid.
    COleDateTime date;
    // SetDateTime returns nonzero for parts that make no date. The value then reports year -1 and
    // formats as the fixed invalid text.
    EXPECT_EQ(date.SetDateTime(2009, 2, 30, 0, 0, 0), 1);
    EXPECT_EQ(date.GetStatus(), COleDateTime::invalid);
    EXPECT_EQ(date.GetYear(), -1);
    EXPECT_EQ(date.Format(0, 0x0409), CString(L"Invalid DateTime"));
    // 2008 is a leap year, so February 29 is valid and returns 0.
    EXPECT_EQ(date.SetDateTime(2008, 2, 29, 23, 59, 59), 0);
    EXPECT_EQ(date.GetStatus(), COleDateTime::valid);
    EXPECT_EQ(date.SetTime(6, 0, 0), 0);
    // SetTime replaces the whole value with a time alone, dropping the date part, so 6:00 is 0.25.
    EXPECT_DOUBLE_EQ(date.m_dt, 0.25);

    // Parsing: a day that does not exist is invalid without a throw; the null
    // status is kept by Format and comparisons.
    EXPECT_FALSE(date.ParseDateTime(L"2/30/2009", 0, 0x0409));
    EXPECT_EQ(date.GetStatus(), COleDateTime::invalid);
    EXPECT_TRUE(date.ParseDateTime(L"12/25/2009 8:05:00 AM", 0, 0x0409));
    EXPECT_EQ(date, christmas);
    COleDateTime nothing;
    nothing.SetStatus(COleDateTime::null);
    EXPECT_EQ(nothing.Format(0, 0x0409), CString());
    EXPECT_EQ(nothing.Format(L"%Y"), CString());
    // A null value differs from a default-constructed one, while two null values compare equal.
    EXPECT_NE(nothing, COleDateTime());
    COleDateTime alsoNothing(0.0);
    alsoNothing.SetStatus(COleDateTime::null);
    EXPECT_EQ(nothing, alsoNothing);
}

TEST(OleValues, CurrencyAndVariantsCompareCopyAndConvert)
{
    // Units and fraction combine as 12 × 10000 + 5000 = 125000.
    const COleCurrency price(12, 5000);
    EXPECT_EQ(price.m_cur.int64, 125000);
    EXPECT_LT(COleCurrency(1, 0), price);
    EXPECT_GT(price, COleCurrency(-12, -5000));
    EXPECT_EQ(price, COleCurrency(CY{{125000, 0}}));
    // A fractional part of 10000 is a whole unit, so the value is invalid.
    EXPECT_EQ(COleCurrency(1, 10000).GetStatus(), COleCurrency::invalid);

    COleVariant text(L"1.25");
    // The copy is deep: equal contents, but its own BSTR.
    COleVariant copy(static_cast<const VARIANT&>(text));
    EXPECT_TRUE(copy == text);
    EXPECT_NE(copy.bstrVal, text.bstrVal);
    copy.ChangeType(VT_R8);
    EXPECT_EQ(copy.vt, VT_R8);
    EXPECT_DOUBLE_EQ(copy.dblVal, 1.25);
    EXPECT_FALSE(copy == text);
    // With a source argument, ChangeType converts text "1.25" into copy, giving 12500 in currency
    // units.
    copy.ChangeType(VT_CY, &text);
    EXPECT_EQ(copy.cyVal.int64, 12500);
    EXPECT_TRUE(copy == COleVariant(COleCurrency(1, 2500)));
    // "1.25" is not a date, so ChangeType throws a COleException with DISP_E_TYPEMISMATCH.
    EXPECT_EQ(OleFailureOf([&] { copy.ChangeType(VT_DATE, &text); }), DISP_E_TYPEMISMATCH);

    COleVariant date(COleDateTime(2009, 12, 25, 0, 0, 0));
    date.ChangeType(VT_BSTR);
    // A date with zero time converts to text showing only the date.
    EXPECT_STREQ(date.bstrVal, L"12/25/2009");

    // A type the layer cannot copy throws and leaves the target as it was.
    VARIANT strange;
    VariantInit(&strange);
    // The assignment and the constructor both throw for this type; the assignment leaves target's
    // type and value as they were.
    strange.vt = 0x7F;
    COleVariant target(5L);
    EXPECT_EQ(OleFailureOf([&] { target = strange; }), DISP_E_BADVARTYPE);
    EXPECT_EQ(target.vt, VT_I4);
    EXPECT_EQ(target.lVal, 5);
    EXPECT_EQ(OleFailureOf([&] { COleVariant made(strange); }), DISP_E_BADVARTYPE);

    // The archive form carries the type and the value.
    CMemFile file;
    {
        // The inner scope ends the store archive before the file is rewound and read back.
        CArchive ar(&file, CArchive::store);
        // The non-ASCII character checks that wide text survives the round trip.
        ar << COleVariant(L"caf\u00E9") << COleVariant(2.5) << COleVariant(COleCurrency(3, 0));
    }
    file.SeekToBegin();
    CArchive ar(&file, CArchive::load);
    COleVariant a, b, c;
    ar >> a >> b >> c;
    EXPECT_TRUE(a == COleVariant(L"caf\u00E9"));
    EXPECT_TRUE(b == COleVariant(2.5));
    EXPECT_TRUE(c == COleVariant(COleCurrency(3, 0)));
}

// The application's registry key: HKEY_CURRENT_USER\Software\<key>\<profile>,
// made on first use; none before SetRegistryKey.
TEST(OleValues, TheApplicationsRegistryKeyIsMadeOnFirstUse)
{
    // The harness object lives for the whole test, so the key is made and read back while it is in
    // place.
    tessel::harness::TempRegistry registry;
    CWinApp app(L"Skinner");
    EXPECT_EQ(app.m_pszRegistryKey, nullptr);
    EXPECT_EQ(app.GetAppRegistryKey(), nullptr);
    app.SetRegistryKey(L"Halvern");
    EXPECT_STREQ(app.m_pszRegistryKey, L"Halvern");
    // With no profile name given, the name passed to the constructor is used.
    EXPECT_STREQ(app.m_pszProfileName, L"Skinner");
    // The caller owns the returned key and closes it.
    HKEY key = app.GetAppRegistryKey();
    ASSERT_NE(key, nullptr);
    const DWORD value = 7;
    EXPECT_EQ(RegSetValueExW(key, L"Seven", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value),
              ERROR_SUCCESS);
    RegCloseKey(key);
    HKEY opened = nullptr;
    // Reopening by the full path shows the value landed under Software, then the registry key,
    // then the profile name.
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Halvern\\Skinner", 0, KEY_READ, &opened), ERROR_SUCCESS);
    DWORD read = 0, size = sizeof read;
    EXPECT_EQ(RegQueryValueExW(opened, L"Seven", nullptr, nullptr, reinterpret_cast<BYTE*>(&read), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(read, 7u);
    RegCloseKey(opened);
}
