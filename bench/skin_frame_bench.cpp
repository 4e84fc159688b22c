// A skinned dialog's repaint against the same dialog unskinned: a captioned
// window with twenty controls repainted, frame and client, two hundred times
// (RedrawWindow with RDW_FRAME | RDW_UPDATENOW), first without a skin, then
// with the default skin; prints both times and their ratio. The caches of
// the schema, the skin classes, the frame regions and the solid areas keep
// the skinned repaint near the plain one.
#include <chrono>
#include <cstdio>
#include <string>

#include "app/skin/core/SKSkinManager.h"
#include "tessel/gdi.h"
#include "tessel/ui.h"
#include "win/controls.h"
#include "win/module.h"
#include "win/paint.h"
#include "win/sysmetrics.h"
#include "win/window.h"
#include "win/winmsg.h"
#include "win/wtext.h"

namespace {

LRESULT CALLBACK BenchSystemDefault(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(window, message, wParam, lParam);
}

// The default processing through the skin object first, as the patched
// default procedure gives it.
LRESULT CALLBACK BenchDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    if (SKSkinRouteDefaultProc(window, reinterpret_cast<void*>(&BenchSystemDefault), 2, nullptr, message, wParam,
                               lParam, result))
        return result;
    return DefWindowProcW(window, message, wParam, lParam);
}

HWND MakeBenchDialog()
{
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = &BenchDialogProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"TesselSkinFrameBench";
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
    RegisterClassW(&windowClass);
    HWND dialog = CreateWindowExW(WS_EX_DLGMODALFRAME, L"TesselSkinFrameBench", L"Benchmark dialog",
                                  WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 20, 20, 480, 360, nullptr, nullptr,
                                  nullptr, nullptr);
    for (int i = 0; i < 20; ++i) {
        const int x = 12 + (i % 4) * 115;
        const int y = 12 + (i / 4) * 60;
        CreateWindowExW(0, i % 2 ? L"Button" : L"Static", L"Control", WS_CHILD | WS_VISIBLE, x, y, 105, 24, dialog,
                        nullptr, nullptr, nullptr);
    }
    return dialog;
}

double TimeRepaints(HWND dialog, int count)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i)
        RedrawWindow(dialog, nullptr, nullptr,
                     RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv)
{
    tessel::platform::UseHeadlessScreen();
    tessel::platform::UseTestFontForAllFaces(true);
    const std::wstring skin = argc > 1 ? tessel::platform::Utf8ToWide(argv[1]) : std::wstring(TESSEL_BENCH_SKIN);
    constexpr int kRepaints = 200;
    CSKSkinManager* manager = SKGetSkinManager();
    manager->SetSkinNewWindows(FALSE);
    HWND plain = MakeBenchDialog();
    TimeRepaints(plain, 5);
    const double unskinned = TimeRepaints(plain, kRepaints);
    DestroyWindow(plain);
    if (!manager->LoadSkinFile(skin.c_str(), L"ZIZ_popupwindow.ini")) {
        std::fprintf(stderr, "the skin %s does not load\n", tessel::platform::WideToUtf8(skin).c_str());
        return 1;
    }
    HWND dialog = MakeBenchDialog();
    manager->SkinWindowTree(dialog);
    SendMessageW(dialog, WM_NCACTIVATE, TRUE, 0);
    TimeRepaints(dialog, 5);
    const double skinned = TimeRepaints(dialog, kRepaints);
    DestroyWindow(dialog);
    manager->LoadSkinFile(L"", L"");
    std::printf("%d repaints of a dialog with 20 controls: unskinned %.3f s, skinned %.3f s, ratio %.2f\n", kRepaints,
                unskinned, skinned, unskinned > 0 ? skinned / unskinned : 0.0);
    return 0;
}
