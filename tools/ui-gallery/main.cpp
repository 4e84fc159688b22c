// ui-gallery: pages that show what the windowing layer draws.
//   ui-gallery --snapshot <file.png> [--page drawing|windows|dialogs]
// draws a page headless and saves it as PNG (the windows page: its window
// with the frame; the dialogs page: the screen with its dialogs);
//   ui-gallery --page windows
// shows the windows page on the screen (TESSEL_PRESENTER=x11 shows it on an
// X display), prints "ready" once it shows, and runs until it is closed;
//   ui-gallery --page dialogs --dialog <172|235|155|300>
// runs one of the page's dialogs modally and prints how it ended;
//   ui-gallery --demo [--snapshot <file.png> [--stay]]
// runs the demo dialog on the screen the environment chooses (headless, or
// X11 as above); once its progress bar is full it prints where the OK
// button's middle lies in the window ("ok at <x> <y>") and "ready" or, with
// --snapshot, saves the dialog with its frame and ends it (with --stay it
// keeps running). At its end it prints how the dialog ended.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "demo.h"
#include "dialogs_page.h"
#include "drawing_page.h"
#include "tessel/png.h"
#include "tessel/ui.h"
#include "win/bitmap.h"
#include "win/dialog.h"
#include "win/module.h"
#include "win/winmsg.h"
#include "win/wtext.h"
#include "windows_page.h"

namespace {

int Usage()
{
    std::fprintf(stderr,
                 "usage: ui-gallery [--snapshot <file.png>] [--page drawing|windows|dialogs] [--dialog <template>]\n"
                 "       ui-gallery --demo [--snapshot <file.png> [--stay]]\n");
    return 2;
}

bool SnapshotDrawingPage(const std::wstring& path)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(nullptr, gallery::kDrawingWidth, gallery::kDrawingHeight);
    HGDIOBJ previous = SelectObject(dc, bitmap);
    gallery::DrawDrawingPage(dc);
    bool saved = tessel::platform::SnapshotPng(dc, path);
    SelectObject(dc, previous);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return saved;
}

int RunWindowsPage()
{
    HWND window = gallery::ShowWindowsPage();
    if (!window)
        return 1;
    tessel::platform::FlushPresenter();
    std::printf("ready\n");
    std::fflush(stdout);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 0;
}

int RunDemo(const std::string& snapshot, bool stay)
{
    bool saved = true;
    gallery::DemoResult result = gallery::RunDemo(GetModuleHandleW(nullptr), [&](HWND dialog) {
        tessel::platform::FlushPresenter();
        if (!snapshot.empty()) {
            saved = tessel::platform::SaveWindowPng(dialog, tessel::platform::Utf8ToWide(snapshot));
            if (!saved || !stay) {
                PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
                return;
            }
        }
        RECT frame, ok;
        GetWindowRect(dialog, &frame);
        GetWindowRect(GetDlgItem(dialog, IDOK), &ok);
        std::printf("ok at %d %d\nready\n", (ok.left + ok.right) / 2 - frame.left,
                    (ok.top + ok.bottom) / 2 - frame.top);
        std::fflush(stdout);
    });
    std::printf("%s\n", gallery::Describe(result).c_str());
    std::fflush(stdout);
    if (!saved)
        std::fprintf(stderr, "ui-gallery: cannot write %s\n", snapshot.c_str());
    return result.button < 0 || !saved ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string snapshot;
    std::string page = "drawing";
    bool demo = false, stay = false;
    unsigned long dialog = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--snapshot") == 0 && i + 1 < argc)
            snapshot = argv[++i];
        else if (std::strcmp(argv[i], "--demo") == 0)
            demo = true;
        else if (std::strcmp(argv[i], "--stay") == 0)
            stay = true;
        else if (std::strcmp(argv[i], "--page") == 0 && i + 1 < argc)
            page = argv[++i];
        else if (std::strcmp(argv[i], "--dialog") == 0 && i + 1 < argc)
            dialog = std::strtoul(argv[++i], nullptr, 10);
        else
            return Usage();
    }
    if (demo)
        return stay && snapshot.empty() ? Usage() : RunDemo(snapshot, stay);
    if (stay || (page != "drawing" && page != "windows" && page != "dialogs"))
        return Usage();
    if (snapshot.empty()) {
        if (page == "windows")
            return RunWindowsPage();
        if (page == "dialogs" && dialog)
            return gallery::RunDialog(static_cast<UINT>(dialog));
        return Usage();
    }
    const std::wstring path = tessel::platform::Utf8ToWide(snapshot);
    bool saved;
    if (page == "drawing") {
        saved = SnapshotDrawingPage(path);
    } else if (page == "dialogs") {
        tessel::platform::UseHeadlessScreen();
        auto dialogs = gallery::ShowDialogsPage();
        saved = tessel::platform::SaveScreenPng(path);
    } else {
        tessel::platform::UseHeadlessScreen();
        HWND window = gallery::ShowWindowsPage();
        saved = window && tessel::platform::SaveWindowPng(window, path);
    }
    if (!saved) {
        std::fprintf(stderr, "ui-gallery: cannot write %s\n", snapshot.c_str());
        return 1;
    }
    return 0;
}
