// A page of ui-gallery (tools/ui-gallery): something of the windowing layer
// or of the UI code on it, drawn into a picture or run on the screen.
//
// A module's pages live in its gallery/ folder, which its CMakeLists.txt
// declares with tessel_gallery_pages (cmake/TesselGallery.cmake); the host
// names none of them. Each page registers itself from its source with a
// static registrar:
//
//     const gallery::PageRegistrar kTabsPage({
//         .name = "tabs",
//         .about = "the tab control in each of its states",
//         .snapshot = {320, 200},
//         .draw = [](HDC dc, const gallery::PageContext&) { DrawTabs(dc); },
//     });
//
// A draw page draws into a bitmap of its snapshot size; a run page makes its
// windows itself and answers with the program's exit code. A page reads
// options of its own, given after its name (`ui-gallery --page NAME
// --snapshot FILE --skin my.hskin`; `tools/ui-demo --page NAME --skin
// my.hskin`): the host hands every argument it does not know to the page, in
// order (PageContext::options). A run page checks them itself and answers
// kPageUsage for options it does not take; a draw page says which it takes
// with `takes` (without it, it takes none), and names them for --list and
// the usage in `usage`:
//
//     const gallery::PageRegistrar kSkinPage({
//         .name = "skin", .about = "...", .snapshot = {400, 300}, .draw = DrawSkin,
//         .usage = "[--skin FILE] [--ini FILE]",
//         .takes = [](const std::vector<std::string>& options) { return SkinOptions(options).valid; },
//     }); A page whose
// code reaches a library that its program loads at run time (ScoutDlg,
// ConfigDeck) names it in `library`, and the host loads it as that program
// does, with LoadLibraryW, before the page runs; a page with resources of
// its folder names their data module in `resources` (the build defines
// TESSEL_GALLERY_RESOURCES for the folder's sources), so that no two
// folders' resource IDs meet in one module.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "tessel/ui.h"
#include "win/gdi.h"
#include "win/winmsg.h"
#include "win/wtext.h"

namespace gallery {

// What the host gives a page it draws or runs.
struct PageContext {
    // --snapshot: the file the picture goes to; empty when the page is only
    // to show on the screen.
    std::wstring snapshot;
    // --stay: after the picture is saved the page stays on the screen until
    // it is closed.
    bool stay = false;
    // The arguments the host does not know, in order: the page's own options.
    std::vector<std::string> options;
    // The page's resources (its data module) and its library, loaded by the
    // host for the page; null when it names none.
    HINSTANCE resources = nullptr;
    HMODULE library = nullptr;
};

// A run page's answer to options or a mode it does not take: the host shows
// its usage and ends with it.
constexpr int kPageUsage = 2;

struct Page {
    // Every member has an initializer, so that a page names only what it has.
    std::string name{};   // --page NAME
    std::string about{};  // one line for --list
    // The picture's size: the bitmap a draw page draws into; what a run
    // page's picture measures ({0, 0}: it depends on the screen's fonts).
    SIZE snapshot{0, 0};
    // One of the two.
    std::function<void(HDC dc, const PageContext& context)> draw{};
    std::function<int(const PageContext& context)> run{};
    // The data module, beside the host, with the page's resources
    // (TESSEL_GALLERY_RESOURCES); empty for none.
    std::wstring resources{};
    // The library loaded with LoadLibraryW for the page, by the name its
    // program gives it (e.g. L"ScoutDlg.dll"); empty for none.
    std::wstring library{};
    // The page made when no --page is given (one page at most).
    bool byDefault = false;
    // The page's own options as its usage shows them ("--dialog ID"); empty
    // for none.
    std::string usage{};
    // A draw page's check of its options: true when it takes them (then
    // draw reads them from its context). Null: the draw page takes none.
    // Run pages check their options themselves.
    std::function<bool(const std::vector<std::string>& options)> takes{};
};

// Registers a page while the program starts (a static object in the page's
// source). Registration ends before main() runs: the registry is then only
// read, by one thread.
class PageRegistrar {
public:
    explicit PageRegistrar(Page page);
};

// The registered pages, ordered by name.
std::vector<const Page*> RegisteredPages();
// The page of that name, or null.
const Page* FindPage(const std::string& name);
// The end of a run page whose window shows without a modal loop of its
// own. With --snapshot the window's picture is saved, then the other
// pictures `morePictures` saves (the window's picture path in, false when
// one cannot be written); a picture that cannot be written is told on
// stderr. Without --snapshot, or with --stay once every picture is saved,
// "ready" is printed and the thread's messages run until the window is gone
// (a message that `taken` handles is not dispatched). 1 when a picture could
// not be written, else 0.
inline int SaveOrRunWindow(HWND window, const PageContext& context, const std::function<bool(MSG&)>& taken = {},
                           const std::function<bool(const std::wstring&)>& morePictures = {})
{
    tessel::platform::FlushPresenter();
    if (!context.snapshot.empty()) {
        if (!tessel::platform::SaveWindowPng(window, context.snapshot)) {
            std::fprintf(stderr, "ui-gallery: cannot write %s\n",
                         tessel::platform::WideToUtf8(context.snapshot).c_str());
            return 1;
        }
        if (morePictures && !morePictures(context.snapshot))
            return 1;
        if (!context.stay)
            return 0;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    MSG msg;
    while (IsWindow(window) && GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (taken && taken(msg))
            continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 0;
}

// What is wrong with the registered pages (two of one name, a page with
// neither or both functions, a draw page without a size, a run page with a
// check of options, two defaults), one fault a line; empty when nothing is.
std::string PageFaults();

}  // namespace gallery
