// ui-gallery: pages of what the windowing layer and the UI code on it draw.
// The pages come from the modules that declare them (gallery_page.h); this
// program only finds them, loads what they need and draws or runs them.
//   ui-gallery --list
// lists the pages, one a line: name, picture size (- when the screen's fonts
// make it), kind, what it shows (and its own options);
//   ui-gallery [--page NAME] --snapshot <file.png> [--stay] [--still-caret] [options]
// makes the page's picture and saves it as PNG (a draw page draws headless;
// a run page says where it draws); without --page, the default page (the
// layer's drawing page). With --stay the page then shows on the screen the
// environment chooses (TESSEL_PRESENTER=x11 shows it on an X display),
// prints "ready" and runs until it is closed. With --still-caret the caret
// does not blink (SetCaretBlinkTime(INFINITE)), so that a picture of the
// page compared with another does not depend on the moment it is taken;
//   ui-gallery --page NAME [options]
// runs a run page on that screen; --demo is --page demo. Arguments the host
// does not know are the page's own options, handed to it in order (a draw
// page takes those its `takes` accepts; the layer's pages are described in
// platform/gallery/pages.cpp). A page that would show on that screen when
// nobody can see it (no display, nor TESSEL_PRESENTER=headless or a UI
// channel that drives it) is not run: a line says so and the exit code is 1.
// The exit code is the page's; 2 is usage.
#include <cstdio>
#include <string>

#include "gallery_page.h"
#include "tessel/png.h"
#include "tessel/ui.h"
#include "win/bitmap.h"
#include "win/error.h"
#include "win/input.h"
#include "win/module.h"
#include "win/paint.h"
#include "win/winmsg.h"
#include "win/winsta.h"
#include "win/wtext.h"

namespace {

// The usage; with a page, its own options too.
int Usage(const gallery::Page* page = nullptr)
{
    std::fprintf(stderr,
                 "usage: ui-gallery --list\n"
                 "       ui-gallery [--page NAME] --snapshot <file.png> [--stay] [--still-caret] [page options]\n"
                 "       ui-gallery --page NAME [page options]\n"
                 "       ui-gallery --demo [--snapshot <file.png> [--stay]]\n");
    if (page) {
        std::fprintf(stderr, "the page %s %s\n", page->name.c_str(),
                     page->usage.empty() ? "takes no options of its own" : ("takes " + page->usage).c_str());
    }
    return gallery::kPageUsage;
}

int List()
{
    for (const gallery::Page* page : gallery::RegisteredPages()) {
        std::string size =
            page->snapshot.cx > 0 ? std::to_string(page->snapshot.cx) + "x" + std::to_string(page->snapshot.cy) : "-";
        std::string about = page->about;
        if (!page->library.empty())
            about += " (loads " + tessel::platform::WideToUtf8(page->library) + ")";
        if (!page->usage.empty())
            about += "; options: " + page->usage;
        std::printf("%-14s %-9s %-4s %s\n", page->name.c_str(), size.c_str(), page->draw ? "draw" : "run",
                    about.c_str());
    }
    return 0;
}

const gallery::Page* DefaultPage()
{
    for (const gallery::Page* page : gallery::RegisteredPages()) {
        if (page->byDefault)
            return page;
    }
    return nullptr;
}

// The data module and the library a page names, loaded for it and freed
// when the page is done.
class PageModules {
public:
    PageModules() = default;
    PageModules(const PageModules&) = delete;
    PageModules& operator=(const PageModules&) = delete;
    ~PageModules()
    {
        if (library_)
            FreeLibrary(library_);
        if (resources_)
            FreeLibrary(resources_);
    }

    bool Load(const gallery::Page& page, gallery::PageContext& context)
    {
        if (!page.resources.empty()) {
            const std::wstring path = tessel::platform::ProgramFolder() + page.resources;
            resources_ = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
            if (!resources_) {
                std::fprintf(stderr, "ui-gallery: cannot load the resources %s (error %u)\n",
                             tessel::platform::WideToUtf8(path).c_str(), GetLastError());
                return false;
            }
        }
        if (!page.library.empty()) {
            library_ = LoadLibraryW(page.library.c_str());
            if (!library_) {
                std::fprintf(stderr, "ui-gallery: cannot load %s (error %u)\n",
                             tessel::platform::WideToUtf8(page.library).c_str(), GetLastError());
                return false;
            }
        }
        context.resources = resources_;
        context.library = library_;
        return true;
    }

private:
    HINSTANCE resources_ = nullptr;
    HMODULE library_ = nullptr;
};

constexpr const wchar_t* kDrawingClass = L"TesselGalleryDrawing";

// The window of a draw page that stays: it shows the page's bitmap (the
// memory DC that holds it is the window's user data).
LRESULT CALLBACK DrawingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        RECT client;
        GetClientRect(window, &client);
        BitBlt(dc, 0, 0, client.right, client.bottom, reinterpret_cast<HDC>(GetWindowLongPtrW(window, GWLP_USERDATA)),
               0, 0, SRCCOPY);
        EndPaint(window, &paint);
        return 0;
    }
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

// Shows what the memory DC holds in a window of the page's name until the
// window is closed.
int ShowDrawing(const gallery::Page& page, HDC drawn)
{
    WNDCLASSW drawing{};
    drawing.lpfnWndProc = DrawingProc;
    drawing.lpszClassName = kDrawingClass;
    if (!RegisterClassW(&drawing))
        return 1;
    RECT frame{0, 0, page.snapshot.cx, page.snapshot.cy};
    AdjustWindowRectEx(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0);
    const std::wstring title = L"Tessel gallery: " + tessel::platform::Utf8ToWide(page.name);
    HWND window =
        CreateWindowExW(0, kDrawingClass, title.c_str(), WS_OVERLAPPEDWINDOW, 40, 40, frame.right - frame.left,
                        frame.bottom - frame.top, nullptr, nullptr, nullptr, nullptr);
    if (!window)
        return 1;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(drawn));
    ShowWindow(window, SW_SHOW);
    UpdateWindow(window);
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

// A draw page: its bitmap drawn and saved, then shown when it is to stay.
int Draw(const gallery::Page& page, const gallery::PageContext& context)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(nullptr, page.snapshot.cx, page.snapshot.cy);
    HGDIOBJ previous = SelectObject(dc, bitmap);
    page.draw(dc, context);
    int result = 0;
    if (!tessel::platform::SnapshotPng(dc, context.snapshot)) {
        std::fprintf(stderr, "ui-gallery: cannot write %s\n", tessel::platform::WideToUtf8(context.snapshot).c_str());
        result = 1;
    } else if (context.stay) {
        result = ShowDrawing(page, dc);
    }
    SelectObject(dc, previous);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return result;
}

// Whether anybody sees the windows: a display, or a headless screen that
// something drives on purpose (win/winsta.h).
bool ScreenIsSeen()
{
    USEROBJECTFLAGS flags{};
    return GetUserObjectInformationW(GetProcessWindowStation(), UOI_FLAGS, &flags, sizeof(flags), nullptr) &&
           (flags.dwFlags & WSF_VISIBLE);
}

// Why there is no display: the display named that did not open, or none named.
std::string WhyNoDisplay()
{
    WCHAR name[256] = {};
    GetUserObjectInformationW(GetProcessWindowStation(), UOI_NAME, name, sizeof(name), nullptr);
    return name[0] ? "the display \"" + tessel::platform::WideToUtf8(name) + "\" cannot be opened"
                   : std::string("DISPLAY is not set");
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string faults = gallery::PageFaults();
    if (!faults.empty()) {
        std::fprintf(stderr, "ui-gallery: the pages are not sound:\n%s", faults.c_str());
        return 1;
    }
    bool list = false;
    std::string name;
    std::string snapshot;
    gallery::PageContext context;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if ((argument == "--page" || argument == "--snapshot") && i + 1 == argc)
            return Usage();
        if (argument == "--list")
            list = true;
        else if (argument == "--demo")
            name = "demo";
        else if (argument == "--page")
            name = argv[++i];
        else if (argument == "--snapshot")
            snapshot = argv[++i];
        else if (argument == "--stay")
            context.stay = true;
        else if (argument == "--still-caret")
            SetCaretBlinkTime(INFINITE);
        else
            context.options.push_back(argument);
    }
    if (list)
        return name.empty() && snapshot.empty() && !context.stay && context.options.empty() ? List() : Usage();

    const gallery::Page* page = name.empty() ? DefaultPage() : gallery::FindPage(name);
    if (!page) {
        if (!name.empty())
            std::fprintf(stderr, "ui-gallery: no page is named %s (ui-gallery --list lists them)\n", name.c_str());
        return Usage();
    }
    context.snapshot = tessel::platform::Utf8ToWide(snapshot);
    if (page->draw &&
        (snapshot.empty() || (!context.options.empty() && !(page->takes && page->takes(context.options)))))
        return Usage(page);

    // A page shown on the screen the environment chooses needs somebody to
    // see it: without one it would wait for a person who is not there.
    if ((context.stay || context.snapshot.empty()) && !ScreenIsSeen()) {
        std::fprintf(
            stderr,
            "ui-gallery: no display to show the page %s on (%s); --snapshot FILE saves its picture without one\n",
            page->name.c_str(), WhyNoDisplay().c_str());
        return 1;
    }

    PageModules modules;
    if (!modules.Load(*page, context))
        return 1;
    const int result = page->draw ? Draw(*page, context) : page->run(context);
    return result == gallery::kPageUsage ? Usage(page) : result;
}
