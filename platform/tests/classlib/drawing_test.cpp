/*
 * Tests the library's GDI wrappers. A window paints through CPaintDC with a brush, pen, font and
 * text, and is checked pixel by pixel; client and memory DCs and a bitmap are checked too. A count
 * of GDI objects shows the wrappers delete what they make. Counters swapped into the program's
 * USER32.DLL imports of CallWindowProcW and DefWindowProcW show how default processing is routed.
 * The last tests cover the process's halftone brush, HIMETRIC conversion at 96 dots per inch,
 * CPrintInfo's page defaults and a failing printer-defaults call.
 */
#include <memory>

#include "tessel/gdi.h"
#include "tessel/ui.h"
#include "testing/canvas.h"
#include "testing/import_rewrite.h"
#include "testing/window_log.h"
#include "win/classlib/classlib.h"
#include "win/module.h"
#include "win/sysmetrics.h"

using namespace tessel::platform;

namespace {

// Paints with the drawing classes: a red fill, a blue frame of one pixel, a
// green line and text in the test font.
class CPainted : public CWnd {
protected:
    afx_msg void OnPaint()
    {
        // CPaintDC begins painting and ends it when it goes out of scope; its m_ps keeps the
        // rectangle to paint.
        CPaintDC dc(this);
        CRect client;
        GetClientRect(&client);
        CBrush red(RGB(255, 0, 0));
        dc.FillRect(&client, &red);
        // Both edges are blue, giving a one-pixel frame from 10 to 29 each way; pixels inside keep
        // the red fill.
        dc.Draw3dRect(CRect(10, 10, 30, 30), RGB(0, 0, 255), RGB(0, 0, 255));
        CPen green(PS_SOLID, 1, RGB(0, 255, 0));
        CPen* previous = dc.SelectObject(&green);
        // LineTo leaves out its end point, so the green runs from x 40 to 59 and 60 stays red.
        dc.MoveTo(40, 5);
        dc.LineTo(60, 5);
        // The pen and font are put back before they go out of scope, since a GDI object still
        // selected into a DC is not deleted.
        dc.SelectObject(previous);
        CFont font;
        // A negative height asks for a character height of 12 pixels.
        font.CreateFont(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Tahoma");
        CFont* oldFont = dc.SelectObject(&font);
        dc.SetTextColor(RGB(255, 255, 0));
        dc.SetBkMode(TRANSPARENT);
        CRect text(40, 20, 100, 40);
        dc.DrawText(CString(L"ab"), &text, DT_LEFT | DT_TOP | DT_SINGLELINE);
        dc.SelectObject(oldFont);
        // The first paint covers the whole 120 by 60 client area.
        painted = dc.m_ps.rcPaint;
    }
    DECLARE_MESSAGE_MAP()

public:
    CRect painted;
};

BEGIN_MESSAGE_MAP(CPainted, CWnd)
ON_WM_PAINT()
END_MESSAGE_MAP()

class ClassLibraryDrawing : public WindowTest {};

// Colours come back as 0xRRGGBB, red in the high byte, as the expected values show.
uint32_t Pixel(HWND window, int x, int y)
{
    return ClientPixel(window, x, y);
}

LRESULT (*g_realCallWindowProc)(WNDPROC, HWND, UINT, WPARAM, LPARAM) = nullptr;
LRESULT (*g_realDefWindowProc)(HWND, UINT, WPARAM, LPARAM) = nullptr;
int g_defaultCalls = 0;

// Counts only the test's private message, then forwards so the window still gets its default
// processing.
LRESULT CountedCallWindowProc(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_USER + 7)
        ++g_defaultCalls;
    return g_realCallWindowProc(procedure, window, message, wParam, lParam);
}

LRESULT CountedDefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_USER + 7)
        ++g_defaultCalls;
    return g_realDefWindowProc(window, message, wParam, lParam);
}

// Looks up an export of the loaded USER32.DLL by name and casts it to the given function pointer
// type through void*.
template <class Function> Function UserExport(const char* name)
{
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"USER32.DLL"), name)));
}

}  // namespace

TEST_F(ClassLibraryDrawing, PaintDcsBrushesPensFontsAndText)
{
    auto run = [] {
        CPainted window;
        ASSERT_TRUE(window.CreateEx(0, nullptr, L"", WS_POPUP | WS_VISIBLE, CRect(0, 0, 120, 60), nullptr, 0));
        window.UpdateWindow();
        EXPECT_EQ(window.painted, CRect(0, 0, 120, 60));
        // Each case is a pixel and its expected colour: frame corners and inside, both ends of the
        // line and the point past it, and two points in the text's row.
        struct Case {
            int x, y;
            uint32_t color;
        } cases[] = {
            {0, 0, 0xFF0000},  {10, 10, 0x0000FF}, {29, 29, 0x0000FF},     {15, 15, 0xFF0000},     {40, 5, 0x00FF00},
            {59, 5, 0x00FF00}, {60, 5, 0xFF0000},  {40, 20 + 5, 0xFFFF00}, {45, 20 + 5, 0xFF0000},
        };
        for (const Case& c : cases)
            EXPECT_EQ(Pixel(window.m_hWnd, c.x, c.y), c.color) << c.x << "," << c.y;

        CClientDC client(&window);
        client.FillSolidRect(0, 0, 4, 4, RGB(1, 2, 3));
        // RGB(1, 2, 3) reads back as 0x010203.
        EXPECT_EQ(Pixel(window.m_hWnd, 3, 3), 0x010203u);
        CDC memory;
        ASSERT_TRUE(memory.CreateCompatibleDC(&client));
        CBitmap bitmap;
        ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&client, 8, 8));
        // The bitmap stays selected only while it is filled and copied; the old one goes back
        // before the bitmap is read and deleted.
        CBitmap* previous = memory.SelectObject(&bitmap);
        memory.FillSolidRect(0, 0, 8, 8, RGB(9, 8, 7));
        // Copies the 8 by 8 square to 100..107, 40..47 of the window, so 104, 44 lies inside it.
        client.BitBlt(100, 40, 8, 8, &memory, 0, 0, SRCCOPY);
        memory.SelectObject(previous);
        EXPECT_EQ(Pixel(window.m_hWnd, 104, 44), 0x090807u);
        BITMAP bm{};
        EXPECT_TRUE(bitmap.GetBitmap(&bm));
        EXPECT_EQ(bm.bmWidth, 8);
        EXPECT_EQ(CGdiObject::FromHandle(bitmap.m_hObject), &bitmap) << "a bound handle finds its object";
    };
    run();  // the stock objects and the screen's are made once
    // Frees the temporary wrapper objects made for handles during the run, so they are not counted
    // as leaked.
    AfxUnlockTempMaps();
    const size_t objects = GdiObjectCount();
    run();
    AfxUnlockTempMaps();
    EXPECT_EQ(GdiObjectCount(), objects) << "the objects deleted what they made";
}

TEST_F(ClassLibraryDrawing, DefaultProcessingGoesThroughTheModulesImportSlots)
{
    g_realCallWindowProc = UserExport<decltype(g_realCallWindowProc)>("CallWindowProcW");
    g_realDefWindowProc = UserExport<decltype(g_realDefWindowProc)>("DefWindowProcW");
    // A window that had another procedure calls it; one whose class has the
    // library's procedure calls DefWindowProcW.
    CWnd subclassed;
    ASSERT_TRUE(subclassed.CreateEx(0, nullptr, L"", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
    WNDCLASSW own{};
    // The class uses the library's window procedure directly, so its window has no earlier
    // procedure to call.
    own.lpfnWndProc = AfxGetAfxWndProc();
    own.lpszClassName = L"TesselClassLibraryOwn";
    RegisterClassW(&own);
    CWnd direct;
    ASSERT_TRUE(direct.CreateEx(0, L"TesselClassLibraryOwn", L"", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
    HMODULE program = GetModuleHandleW(nullptr);
    ASSERT_TRUE(RewriteImport(program, "USER32.DLL", reinterpret_cast<void*>(g_realCallWindowProc),
                              reinterpret_cast<void*>(&CountedCallWindowProc)));
    ASSERT_TRUE(RewriteImport(program, "USER32.DLL", reinterpret_cast<void*>(g_realDefWindowProc),
                              reinterpret_cast<void*>(&CountedDefWindowProc)));
    g_defaultCalls = 0;
    subclassed.SendMessage(WM_USER + 7);
    // The count is 1 after the first send and 2 after the second, so each window's default
    // processing went once through one swapped slot.
    EXPECT_EQ(g_defaultCalls, 1);
    direct.SendMessage(WM_USER + 7);
    EXPECT_EQ(g_defaultCalls, 2);
    // Both slots are restored, so the program calls USER32.DLL directly again.
    EXPECT_TRUE(RewriteImport(program, "USER32.DLL", reinterpret_cast<void*>(&CountedCallWindowProc),
                              reinterpret_cast<void*>(g_realCallWindowProc)));
    EXPECT_TRUE(RewriteImport(program, "USER32.DLL", reinterpret_cast<void*>(&CountedDefWindowProc),
                              reinterpret_cast<void*>(g_realDefWindowProc)));
}

// The halftone brush is one brush for the process: alternate pixels in
// the background and text colours, and a pattern-invert blit over a
// picture twice gives the picture back.
TEST(HalftoneBrush, AlternatePixelsMadeOnce)
{
    CBrush* brush = CDC::GetHalftoneBrush();
    ASSERT_NE(brush, nullptr);
    EXPECT_EQ(CDC::GetHalftoneBrush()->m_hObject, brush->m_hObject) << "made once";
    Canvas canvas(10, 3, 0xFF808080);
    CDC* dc = CDC::FromHandle(canvas.dc());
    dc->SetTextColor(RGB(0, 0, 0));
    dc->SetBkColor(RGB(255, 255, 255));
    CBrush* previous = dc->SelectObject(brush);
    dc->PatBlt(0, 0, 10, 3, PATCOPY);
    // With black text and a white background, pattern bit 0 draws black and 1 draws white. Black
    // starts at 0,0 and the start shifts by one each row.
    EXPECT_EQ(canvas.Picture({{0x000000, '.'}, {0xFFFFFF, '#'}}), ".#.#.#.#.#\n#.#.#.#.#.\n.#.#.#.#.#\n");
    canvas.Fill(0xFF102030);
    dc->PatBlt(0, 0, 10, 3, PATINVERT);
    EXPECT_EQ(canvas.at(0, 0) & 0xFFFFFF, 0x102030u) << "a 0 pixel in black inverts nothing";
    // PATINVERT XORs the pattern, so 0x102030 ^ 0xFFFFFF = 0xEFDFCF; a second pass XORs it back.
    EXPECT_EQ(canvas.at(1, 0) & 0xFFFFFF, 0xEFDFCFu) << "a 1 pixel in white inverts";
    dc->PatBlt(0, 0, 10, 3, PATINVERT);
    // All 30 pixels of the 10 by 3 canvas are back to the fill colour.
    EXPECT_EQ(canvas.Colors(), std::vector<uint32_t>(30, 0x102030u));
    dc->SelectObject(previous);
    AfxUnlockTempMaps();
    EXPECT_NE(GetObjectType(CDC::GetHalftoneBrush()->m_hObject), 0u) << "dropping its temporary object keeps it";
}

TEST(PrintingState, HimetricAtTheDcsResolutionAndNoPrinters)
{
    Canvas canvas(4, 4, 0xFF000000);
    CDC* dc = CDC::FromHandle(canvas.dc());
    // At 96 pixels per inch, one inch is 2540 HIMETRIC units of 0.01 mm, so 1270 is 48 pixels.
    ASSERT_EQ(dc->GetDeviceCaps(LOGPIXELSX), 96);
    struct Case {
        LONG himetric, pixels;
    } cases[] = {{1270, 48}, {2540, 96}, {-1270, -48}, {0, 0}, {26, 1}, {500 * 254 / 100, 48}};
    for (const Case& c : cases) {
        CSize size(c.himetric, c.himetric);
        dc->HIMETRICtoLP(&size);
        EXPECT_EQ(size, CSize(c.pixels, c.pixels)) << c.himetric;
    }
    CPoint point(48, -96);
    dc->LPtoHIMETRIC(&point);
    // The reverse conversion: 48 pixels is 1270 units and -96 is -2540.
    EXPECT_EQ(point, CPoint(1270, -2540));
    dc->HIMETRICtoLP(&point);
    EXPECT_EQ(point, CPoint(48, -96)) << "and back";
    AfxUnlockTempMaps();

    CPrintInfo info;
    EXPECT_EQ(info.m_nCurPage, 1u);
    EXPECT_EQ(info.GetMaxPage(), 0xFFFFu) << "unknown until the view says";
    info.SetMaxPage(7);
    EXPECT_EQ(info.GetMaxPage(), 7u);

    CWinApp app(L"PrintingState");
    // Both handles start non-null, so the test can see the failing call set them to null.
    CPrinterDefaults defaults{reinterpret_cast<HGLOBAL>(1), reinterpret_cast<HGLOBAL>(2)};
    EXPECT_FALSE(app.GetPrinterDeviceDefaults(&defaults));
    EXPECT_EQ(defaults.hDevMode, nullptr);
    EXPECT_EQ(defaults.hDevNames, nullptr);
}
