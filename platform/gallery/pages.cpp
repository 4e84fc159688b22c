// The layer's pages of ui-gallery (tools/ui-gallery), with the resources of
// gallery/resources as their data module:
//   drawing: what GDI and user's drawing calls draw, headless (the default
//     page: `ui-gallery --snapshot <file.png>`);
//   windows: with --snapshot its window with the frame, headless; without,
//     it shows on the screen (TESSEL_PRESENTER=x11: on an X display), prints
//     "ready" once it shows and runs until it is closed;
//   dialogs: with --snapshot the screen with its dialogs, headless; with
//     --dialog <172|235|155|300> (and no --snapshot) runs one of them
//     modally and prints how it ended;
//   demo (also --demo): runs the demo dialog on the screen the environment
//     chooses; once its progress bar is full it prints where the OK button's
//     middle lies in the window ("ok at <x> <y>") and "ready" or, with
//     --snapshot, saves the dialog with its frame and ends it (with --stay
//     it keeps running). At its end it prints how the dialog ended.
// With --snapshot and --stay the windows and dialogs pages show on the
// environment's screen, are saved, print "ready" and run until closed.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "demo.h"
#include "dialogs_page.h"
#include "drawing_page.h"
#include "gallery_page.h"
#include "tessel/ui.h"
#include "win/dialog.h"
#include "win/winmsg.h"
#include "win/wtext.h"
#include "windows_page.h"

namespace gallery {

namespace {

void CannotWrite(const std::wstring& path)
{
    std::fprintf(stderr, "ui-gallery: cannot write %s\n", tessel::platform::WideToUtf8(path).c_str());
}

// Tells that the page shows, then runs the thread's messages until done()
// (after each message) or WM_QUIT; a message that taken(msg) handles is not
// dispatched.
template <class Taken, class Done> int ShowUntil(Taken taken, Done done)
{
    tessel::platform::FlushPresenter();
    std::printf("ready\n");
    std::fflush(stdout);
    MSG msg;
    while (!done() && GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (taken(msg))
            continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 0;
}

int RunWindowsPage(const PageContext& context)
{
    if (!context.options.empty() || (context.stay && context.snapshot.empty()))
        return kPageUsage;
    if (!context.snapshot.empty() && !context.stay)
        tessel::platform::UseHeadlessScreen();
    HWND window = ShowWindowsPage();
    if (!window)
        return 1;
    if (!context.snapshot.empty()) {
        if (!tessel::platform::SaveWindowPng(window, context.snapshot)) {
            CannotWrite(context.snapshot);
            return 1;
        }
        if (!context.stay)
            return 0;
    }
    return ShowUntil([](MSG&) { return false; }, [] { return false; });
}

int RunDialogsPage(const PageContext& context)
{
    AfxSetResourceHandle(context.resources);
    if (context.snapshot.empty()) {
        if (context.options.size() != 2 || context.options[0] != "--dialog" || context.stay)
            return kPageUsage;
        const unsigned long dialog = std::strtoul(context.options[1].c_str(), nullptr, 10);
        return dialog ? RunDialog(static_cast<UINT>(dialog)) : kPageUsage;
    }
    if (!context.options.empty())
        return kPageUsage;
    if (!context.stay)
        tessel::platform::UseHeadlessScreen();
    std::vector<std::unique_ptr<CDialog>> dialogs = ShowDialogsPage();
    if (!tessel::platform::SaveScreenPng(context.snapshot)) {
        CannotWrite(context.snapshot);
        return 1;
    }
    if (!context.stay)
        return 0;
    // The dialogs take their keys (Tab, Enter, Esc) as modeless dialogs do,
    // until the last of them is closed.
    return ShowUntil(
        [&](MSG& msg) {
            for (const auto& dialog : dialogs) {
                if (dialog && (msg.hwnd == dialog->m_hWnd || IsChild(dialog->m_hWnd, msg.hwnd)))
                    return dialog->PreTranslateMessage(&msg) != FALSE;
            }
            return false;
        },
        [&] {
            for (const auto& dialog : dialogs) {
                if (dialog && IsWindowVisible(dialog->m_hWnd))
                    return false;
            }
            return true;
        });
}

int RunDemoPage(const PageContext& context)
{
    if (!context.options.empty() || (context.stay && context.snapshot.empty()))
        return kPageUsage;
    bool saved = true;
    DemoResult result = RunDemo(context.resources, [&](HWND dialog) {
        tessel::platform::FlushPresenter();
        if (!context.snapshot.empty()) {
            saved = tessel::platform::SaveWindowPng(dialog, context.snapshot);
            if (!saved || !context.stay) {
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
    std::printf("%s\n", Describe(result).c_str());
    std::fflush(stdout);
    if (!saved)
        CannotWrite(context.snapshot);
    return result.button < 0 || !saved ? 1 : 0;
}

const PageRegistrar kDrawingPage({
    .name = "drawing",
    .about = "what GDI and user's drawing calls draw",
    .snapshot = {kDrawingWidth, kDrawingHeight},
    .draw = [](HDC dc, const PageContext&) { DrawDrawingPage(dc); },
    .byDefault = true,
});

const PageRegistrar kWindowsPage({
    .name = "windows",
    .about = "a captioned window with scroll bars and nested children, one shaped by a region",
    .snapshot = {440, 340},
    .run = RunWindowsPage,
});

const PageRegistrar kDialogsPage({
    .name = "dialogs",
    .about = "class-library dialogs on the screen",
    .snapshot = {1024, 768},
    .run = RunDialogsPage,
    .resources = TESSEL_GALLERY_RESOURCES,
    .usage = "--dialog 172|235|155|300 (runs one, without --snapshot)",
});

const PageRegistrar kDemoPage({
    .name = "demo",
    .about = "the demo dialog: tabs, a report-view list, an edit, a progress bar",
    .run = RunDemoPage,
    .resources = TESSEL_GALLERY_RESOURCES,
});

}  // namespace

}  // namespace gallery
