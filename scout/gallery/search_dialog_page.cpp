// The search-dialog page of ui-gallery: ScoutDlg's device search dialog as
// TesselApp's "Add Printer" opens it. The library is loaded by its name, its
// exports are bound by name and GetDeviceList_LCode runs the dialog modally
// with TesselApp's option document (or one read from a file) and a host
// handler that answers as TesselApp's does:
//   ui-gallery --page search-dialog [--options FILE] [--lang CODE]
//              [--mode 5 --app NAME] [--snapshot file.png [--stay]]
// The language code defaults to "EN". The modal result and the document the
// dialog wrote are printed, and the document is freed. With --snapshot the
// dialog is saved with its frame once it shows and then cancelled (with
// --stay it stays until it is closed); the dialog searches as it opens, and
// the picture is taken once that search has ended. Run it in a network of
// its own (tools/ui-demo does): the search broadcasts.
// With --mode 5 the dialog opens in update mode on the stored device list of
// the application NAME (below the data folder, XDG_DATA_HOME); the picture is
// taken once the first status refresh has ended, and the document printed is
// the chosen device (OK) or every listed one (Cancel).
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "gallery_page.h"
#include "scout/service/ScoutDlg.h"
#include "tessel/ui.h"
#include "win/clock.h"
#include "win/controls.h"
#include "win/dialog.h"
#include "win/input.h"
#include "win/module.h"
#include "win/paint.h"
#include "win/window.h"
#include "win/winmsg.h"
#include "win/wtext.h"

namespace gallery {

namespace {

// TesselApp's option document of its "Add Printer" button (dialog mode 1).
constexpr wchar_t kTesselAppOptions[] =
    L"<?xml version=\"1.0\" encoding=\"UTF-16\"?><option><basiccolumn>3</basiccolumn><dialogmode>1</dialogmode>"
    L"<snmp_community_key>public</snmp_community_key><appname>TESSELAPP</appname><iotype>Network</iotype>"
    L"<updateonselect>0</updateonselect><searchusbscanner>1</searchusbscanner>"
    L"<dialogcaption>TESSELAPP</dialogcaption><mui_filename>vorMUIdll.dll</mui_filename>"
    L"<showstatusicon>0</showstatusicon><vendor>Halvern</vendor><xmldevicepath>TESSELAPP</xmldevicepath>"
    L"<iprangepath>TESSELAPP</iprangepath></option>";

// Update mode's options for an application's stored list.
std::wstring UpdateModeOptions(const std::string& app)
{
    return L"<?xml version=\"1.0\" encoding=\"UTF-16\"?><option><basiccolumn>3</basiccolumn>"
           L"<dialogmode>5</dialogmode><snmp_community_key>public</snmp_community_key><appname>" +
           tessel::platform::Utf8ToWide(app) +
           L"</appname><iotype>Network</iotype><mui_filename>vorMUIdll.dll</mui_filename>"
           L"<vendor>Halvern</vendor></option>";
}

// TesselApp's answers: every device may be offered, Add is confirmed, the
// other events are the dialog's to show.
class GalleryHost : public IAppHandler {
public:
    int OnAddDevice(HGLOBAL, HGLOBAL*) override { return 1; }
    int OnControlEvent(const wchar_t* eventName, HGLOBAL, const wchar_t*, int* handled) override
    {
        if (std::wstring(eventName) == L"addbtn.onclick") {
            *handled = 1;
            return IDYES;
        }
        // Update mode tells of the chosen device; the page prints it.
        if (std::wstring(eventName) == L"selectbtn.event") {
            *handled = 1;
            return 0;
        }
        return IDCANCEL;
    }
};

int RunSearchDialogPage(const PageContext& context)
{
    std::string language = "EN";
    std::string optionsFile;
    std::string mode = "1";
    std::string app;
    for (size_t i = 0; i < context.options.size(); ++i) {
        const std::string& option = context.options[i];
        if (i + 1 == context.options.size())
            return kPageUsage;
        const std::string& value = context.options[++i];
        if (option == "--lang")
            language = value;
        else if (option == "--options")
            optionsFile = value;
        else if (option == "--mode")
            mode = value;
        else if (option == "--app")
            app = value;
        else
            return kPageUsage;
    }
    const bool update = mode == "5";
    if ((mode != "1" && !update) || (update && (app.empty() || !optionsFile.empty())) || (!update && !app.empty()))
        return kPageUsage;
    if (context.stay && context.snapshot.empty())
        return kPageUsage;
    auto bind = [&](const char* name) { return reinterpret_cast<void (*)()>(GetProcAddress(context.library, name)); };
    auto show = reinterpret_cast<GetDeviceList_LCode_FN>(bind("GetDeviceList_LCode"));
    auto release = reinterpret_cast<FreeDeviceList_FN>(bind("FreeDeviceList"));
    if (!show || !release) {
        std::fprintf(stderr, "ui-gallery: ScoutDlg has no GetDeviceList_LCode or FreeDeviceList\n");
        return 1;
    }
    std::wstring options = update ? UpdateModeOptions(app) : kTesselAppOptions;
    if (!optionsFile.empty()) {
        std::ifstream file(optionsFile, std::ios::binary);
        if (!file) {
            std::fprintf(stderr, "ui-gallery: cannot read %s\n", optionsFile.c_str());
            return 1;
        }
        std::ostringstream text;
        text << file.rdbuf();
        options = tessel::platform::Utf8ToWide(text.str());
    }

    if (!context.snapshot.empty() && !context.stay)
        tessel::platform::UseHeadlessScreen();
    bool saved = true;
    // The picture is taken once the automatic search has ended: Cancel is
    // enabled again (at most about 60 s).
    int searchSteps = 0;
    // In update mode, once the banner shows its two lines (the status check
    // has ended).
    auto busy = [update](HWND dialog) {
        if (update) {
            wchar_t text[256] = {};
            GetDlgItemTextW(dialog, 9016, text, 256);
            return std::wstring(text).find(L'\n') == std::wstring::npos;
        }
        HWND cancel = GetDlgItem(dialog, 1012);
        return cancel && !IsWindowEnabled(cancel);
    };
    std::function<void()> takePicture = [&] {
        HWND dialog = GetActiveWindow();
        if (busy(dialog) && ++searchSteps < 1200) {
            Sleep(50);
            tessel::platform::RunWhenIdle(takePicture);
            return;
        }
        if (update)
            // Its banner's buttons and status line may still owe a paint.
            RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        else
            UpdateWindow(dialog);
        tessel::platform::FlushPresenter();
        if (!context.snapshot.empty()) {
            saved = tessel::platform::SaveWindowPng(dialog, context.snapshot);
            if (!saved || !context.stay) {
                PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(1012, BN_CLICKED), 0);
                return;
            }
        }
        std::printf("ready\n");
        std::fflush(stdout);
    };
    tessel::platform::RunWhenIdle(takePicture);
    GalleryHost host;
    int modal = 0;
    HGLOBAL document = nullptr;
    const int result = show(nullptr, language.c_str(), options.c_str(), &modal, &document, &host);
    std::printf("GetDeviceList_LCode %d, modal result %d\n", result, modal);
    if (document) {
        std::printf("%s\n", tessel::platform::WideToUtf8(static_cast<const wchar_t*>(document)).c_str());
        release(&document);
    }
    std::fflush(stdout);
    if (!saved) {
        std::fprintf(stderr, "ui-gallery: cannot write %s\n", tessel::platform::WideToUtf8(context.snapshot).c_str());
        return 1;
    }
    return 0;
}

const PageRegistrar kSearchDialogPage({
    .name = "search-dialog",
    .about = "ScoutDlg's device search dialog, as TesselApp's Add Printer opens it",
    .run = RunSearchDialogPage,
    .library = L"ScoutDlg.dll",
    .usage = "[--options FILE] [--lang CODE] [--mode 5 --app NAME]",
});

}  // namespace

}  // namespace gallery
