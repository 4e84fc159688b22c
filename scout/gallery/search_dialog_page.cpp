// The search-dialog page of ui-gallery: ScoutDlg's device search dialog as
// TesselApp's "Add Printer" opens it. The library is loaded by its name, its
// exports are bound by name and GetDeviceList_LCode runs the dialog modally
// with TesselApp's option document (or one read from a file) and a host
// handler that answers as TesselApp's does:
//   ui-gallery --page search-dialog [--options FILE] [--lang CODE]
//              [--printers N] [--snapshot file.png [--stay]]
// The language code defaults to "EN". The modal result and the document the
// dialog wrote are printed, and the document is freed. With --snapshot the
// dialog is saved with its frame once it shows and then cancelled (with
// --stay it stays until it is closed); the dialog searches as it opens, and
// the picture is taken once that search has ended. Run it in a network of
// its own (tools/ui-demo does): the search broadcasts. With --printers N
// (1 to 8) the page first moves into a network namespace of its own and
// starts N printer-sim printers there, each in a test host of that network
// (10.77.0.2, 10.77.0.3, ...; two models in turn), which the search finds;
// it refuses to start them anywhere else.
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "gallery_page.h"
#include "scout/service/ScoutDlg.h"
#include "sim/harness/ChildProcess.h"
#include "sim/harness/PrinterSim.h"
#include "sim/harness/TestNetwork.h"
#include "tessel/ui.h"
#include "win/clock.h"
#include "win/controls.h"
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
        return IDCANCEL;
    }
};

// The page's printers: each a printer-sim in a test host of a network that
// the process made for itself.
class PagePrinters {
public:
    bool Start(int count)
    {
        std::string why;
        if (!tessel::harness::TestNetwork::EnterOwnNamespace(&why)) {
            std::fprintf(stderr, "ui-gallery: no network of its own for the printers: %s\n", why.c_str());
            return false;
        }
        for (int n = 1; n <= count; ++n) {
            tessel::harness::TestHost* host = m_network.AddHost(&why);
            if (!host) {
                std::fprintf(stderr, "ui-gallery: no test host: %s\n", why.c_str());
                return false;
            }
            char mac[32];
            std::snprintf(mac, sizeof mac, "02:ab:cd:00:47:%02x", n);
            const std::string name = "Printer " + std::to_string(n);
            m_sims.push_back(std::make_unique<tessel::harness::ChildProcess>());
            if (!tessel::harness::StartPrinterSim(*m_sims.back(),
                                                  {"--snmp", "--mac", mac, "--model",
                                                   n % 2 ? "Halvern LX-4200" : "MF-7", "--sys-name", name, "--location",
                                                   "Floor " + std::to_string((n + 1) / 2)},
                                                  host)) {
                std::fprintf(stderr, "ui-gallery: printer-sim did not start in %s\n", host->IPv4().c_str());
                return false;
            }
            std::printf("printer %s\n", host->IPv4().c_str());
        }
        std::fflush(stdout);
        return true;
    }

private:
    // The printers go before their hosts and the network.
    tessel::harness::TestNetwork m_network;
    std::vector<std::unique_ptr<tessel::harness::ChildProcess>> m_sims;
};

int RunSearchDialogPage(const PageContext& context)
{
    int printers = 0;
    std::string language = "EN";
    std::string optionsFile;
    for (size_t i = 0; i < context.options.size(); ++i) {
        const std::string& option = context.options[i];
        if (i + 1 == context.options.size())
            return kPageUsage;
        const std::string& value = context.options[++i];
        if (option == "--lang")
            language = value;
        else if (option == "--options")
            optionsFile = value;
        else if (option == "--printers" && value.size() == 1 && value[0] >= '1' && value[0] <= '8')
            printers = value[0] - '0';
        else
            return kPageUsage;
    }
    if (context.stay && context.snapshot.empty())
        return kPageUsage;
    auto bind = [&](const char* name) { return reinterpret_cast<void (*)()>(GetProcAddress(context.library, name)); };
    auto show = reinterpret_cast<GetDeviceList_LCode_FN>(bind("GetDeviceList_LCode"));
    auto release = reinterpret_cast<FreeDeviceList_FN>(bind("FreeDeviceList"));
    if (!show || !release) {
        std::fprintf(stderr, "ui-gallery: ScoutDlg has no GetDeviceList_LCode or FreeDeviceList\n");
        return 1;
    }
    // Before any thread of the page's: the dialog's workers search the
    // network the printers are in.
    PagePrinters started;
    if (printers && !started.Start(printers))
        return 1;
    std::wstring options = kTesselAppOptions;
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
    std::function<void()> takePicture = [&] {
        HWND dialog = GetActiveWindow();
        HWND cancel = GetDlgItem(dialog, 1012);
        if (cancel && !IsWindowEnabled(cancel) && ++searchSteps < 1200) {
            Sleep(50);
            tessel::platform::RunWhenIdle(takePicture);
            return;
        }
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
    .usage = "[--options FILE] [--lang CODE] [--printers N]",
});

}  // namespace

}  // namespace gallery
