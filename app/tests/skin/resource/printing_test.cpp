// The printing helpers: field codes at a fixed date, columns, bands and margins.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/skin/resource/SKPrinting.h"
#include "tessel/clock.h"
#include "testing/canvas.h"
#include "win/clock.h"
#include "win/locale.h"

namespace {

class PrintOptionsAt : public CSKPrintOptions {
public:
    explicit PrintOptionsAt(LCID locale) : locale_(locale) { SetDefaultMargins(); }
    LCID GetActiveLocale() override { return locale_; }

private:
    LCID locale_;
};

class SkinPrinting : public ::testing::Test {
protected:
    SkinPrinting()
    {
        SYSTEMTIME utc{};
        utc.wYear = 2009;
        utc.wMonth = 3;
        utc.wDay = 14;
        utc.wHour = 15;
        utc.wMinute = 26;
        clock.SetUtc(utc);
        clock.Install();
    }
    tessel::platform::VirtualClock clock;
    PrintOptionsAt options{1033};
};

}  // namespace

TEST_F(SkinPrinting, FieldCodesAndColumns)
{
    SYSTEMTIME now{};
    GetLocalTime(&now);
    WCHAR shortDate[200] = {};
    GetDateFormatW(1033, DATE_SHORTDATE, &now, nullptr, shortDate, 200);
    CPrintInfo info;
    info.m_nCurPage = 3;
    CSKPrintPageHeaderFooter* header = options.HeaderBlock();
    struct Case {
        const wchar_t* format;
        CString left, centre, right;
    } cases[] = {
        {L"&p/&P", L"3/*", L"", L""},
        {L"&d&b&w&b&&p", shortDate, L"Report", L"&p"},
        {L"&bX", L"", L"X", L""},
        {L"a\\nb&bc&bd&be", L"a\nb", L"c", L"d&be"},
    };
    for (const Case& c : cases) {
        header->m_strFormat = c.format;
        header->ExpandFieldCodes(&info, L"Report");
        EXPECT_EQ(header->m_strLeft, c.left) << c.format;
        EXPECT_EQ(header->m_strCentre, c.centre) << c.format;
        EXPECT_EQ(header->m_strRight, c.right) << c.format;
    }
    info.SetMaxPage(12);
    header->m_strFormat = L"&p/&P";
    header->ExpandFieldCodes(&info, nullptr);
    EXPECT_EQ(header->m_strLeft, CString(L"3/12"));
    header->ExpandFieldCodes(nullptr, nullptr);
    EXPECT_EQ(header->m_strLeft, CString(L"3/12")) << "no print information changes nothing";
    EXPECT_EQ(std::wstring(shortDate), std::wstring(L"3/14/2009")) << "the virtual date";
}

TEST_F(SkinPrinting, BandsAndMargins)
{
    Canvas canvas(600, 200, 0xFFFFFFFF);
    CDC* dc = CDC::FromHandle(canvas.dc());
    CSKPrintPageHeaderFooter* header = options.HeaderBlock();
    CRect rect(0, 10, 600, 200);
    header->Layout(dc, rect, TRUE);
    EXPECT_EQ(rect.bottom, rect.top) << "no text, no height";

    CSize left, centre, right;
    const int lone = header->FitColumns(dc, 600, L"", L"Centre", L"", left, centre, right);
    EXPECT_EQ(centre.cx, 600);
    EXPECT_EQ(left, CSize(0, 0));
    EXPECT_GT(lone, 0);
    const int height =
        header->FitColumns(dc, 600, L"Left text", L"Centre", L"A rather longer right text", left, centre, right);
    EXPECT_EQ(left.cx + centre.cx + right.cx, 600);
    EXPECT_GE(left.cx, 600 / 9);
    EXPECT_GE(right.cx, dc->GetTextExtent(CString(L"A rather longer right text")).cx) << "one line each";
    EXPECT_EQ(height, std::max({left.cy, centre.cy, right.cy}));
    EXPECT_EQ(header->FitColumns(dc, 0, L"a", L"b", L"", left, centre, right), 0);

    header->m_strFormat = L"&p";
    CPrintInfo info;
    header->ExpandFieldCodes(&info, nullptr);
    CSKPrintPageHeaderFooter* footer = options.FooterBlock();
    footer->CopyFrom(header);
    CRect band(0, 0, 600, 200);
    footer->Layout(dc, band, FALSE);
    EXPECT_EQ(band.bottom, 200);
    EXPECT_LT(band.top, 200 - 3);
    AfxUnlockTempMaps();

    EXPECT_EQ(options.m_rcMargins, CRect(500, 500, 500, 500));
    EXPECT_EQ(options.MarginsInHimetric(), CRect(1270, 1270, 1270, 1270));
    Canvas page(10, 10);
    EXPECT_EQ(options.MarginsInLogicalUnits(CDC::FromHandle(page.dc())), CRect(48, 48, 48, 48));
    EXPECT_EQ(options.MarginsInLogicalUnits(nullptr), CRect(0, 0, 0, 0));
    AfxUnlockTempMaps();
    PrintOptionsAt metric(1031);
    EXPECT_FALSE(metric.IsMarginsInInches());
    EXPECT_EQ(metric.m_rcMargins, CRect(1000, 1000, 1000, 1000));
    EXPECT_EQ(metric.MarginsInHimetric(), CRect(1000, 1000, 1000, 1000));
    EXPECT_TRUE(CSKPrinterInfo::GetPrinterName(3).IsEmpty());
    EXPECT_TRUE(CSKPrinterInfo::GetPrinterName(1).IsEmpty()) << "no printers";
}
