// The search-dialog page of ui-gallery: ScoutDlg's device search dialog as
// TesselApp's "Add Printer" opens it. The library is loaded by its name, its
// exports are bound by name and GetDeviceList_LCode runs the dialog modally
// with TesselApp's option document (or one read from a file) and a host
// handler that answers as TesselApp's does:
//   ui-gallery --page search-dialog [--options FILE] [--lang CODE]
//              [--sort COLUMN] [--snmp-settings]
//              [--mode 2|3|4 [--address A]...] [--snapshot file.png [--stay]]
// --mode opens the dialog in that mode with an option document whose device
// list holds one network printer per --address (modes 3 and 4 log in to the
// last one first: a printer behind a web login shows the login dialog,
// which is then the picture).
// The language code defaults to "EN". The modal result and the document the
// dialog wrote are printed, and the document is freed. With --snapshot the
// dialog is saved with its frame once it shows and then cancelled (with
// --stay it stays until it is closed); the dialog searches as it opens, and
// the picture is taken once that search has ended. With --sort the title of
// the list's column (1 to 5) is clicked then, as a person clicks it, which
// sorts the list by it. With --snmp-settings its
// "SNMP settings" button is pressed then: the picture is the SNMP community
// dialog's, which is cancelled or stays like the search dialog, and the
// search dialog is cancelled once it has closed. Run it in a network of its
// own (tools/ui-demo does): the search broadcasts.
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "gallery_page.h"
#include "scout/service/ScoutDlg.h"
#include "tessel/ui.h"
#include "win/clock.h"
#include "win/controls.h"
#include "win/header.h"
#include "win/input.h"
#include "win/listview.h"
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

// The option document of a dialog mode whose device list holds the
// addresses, in order.
std::wstring ModeOptions(int mode, const std::vector<std::string>& addresses)
{
    std::wstring devices;
    int n = 0;
    for (const std::string& address : addresses) {
        const std::wstring wide = tessel::platform::Utf8ToWide(address);
        const std::wstring name = L"Printer " + std::to_wstring(++n);
        devices += L"<device><devicename>" + name + L"</devicename><modelname>LX-4200</modelname><ipaddress>" + wide +
                   L"</ipaddress><iotype>Network</iotype>";
        // The columns as the dialog's titles of the mode name them.
        if (mode == 2)
            devices += L"<column1>LX-4200</column1><column2>" + name + L"</column2><column3>" + wide +
                       L"</column3><column4>Floor " + std::to_wstring(n) + L"</column4>";
        else
            devices += L"<column1>" + name + L"</column1><column2>" + wide + L"</column2><column3>Floor " +
                       std::to_wstring(n) + L"</column3><column4>sRGB</column4><column5>Office</column5>";
        devices += L"</device>";
    }
    return L"<?xml version=\"1.0\" encoding=\"UTF-16\"?><option><basiccolumn>3</basiccolumn><dialogmode>" +
           std::to_wstring(mode) +
           L"</dialogmode><snmp_community_key>public</snmp_community_key><appname>TESSELAPP</appname>"
           L"<vendor>Halvern</vendor><login_id>admin</login_id><login_issavedid>1</login_issavedid><devicelist>" +
           devices + L"</devicelist></option>";
}

int RunSearchDialogPage(const PageContext& context)
{
    std::string language = "EN";
    std::string optionsFile;
    bool snmpSettings = false;
    int sortColumn = 0;
    int mode = 1;
    std::vector<std::string> addresses;
    for (size_t i = 0; i < context.options.size(); ++i) {
        const std::string& option = context.options[i];
        if (option == "--snmp-settings") {
            snmpSettings = true;
            continue;
        }
        if (i + 1 == context.options.size())
            return kPageUsage;
        const std::string& value = context.options[++i];
        if (option == "--lang")
            language = value;
        else if (option == "--options")
            optionsFile = value;
        else if (option == "--sort" && value.size() == 1 && value[0] >= '1' && value[0] <= '5')
            sortColumn = value[0] - '0';
        else if (option == "--mode" && (value == "2" || value == "3" || value == "4"))
            mode = value[0] - '0';
        else if (option == "--address")
            addresses.push_back(value);
        else
            return kPageUsage;
    }
    if ((mode == 1 && !addresses.empty()) || (mode != 1 && !optionsFile.empty()))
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
    std::wstring options = mode == 1 ? std::wstring(kTesselAppOptions) : ModeOptions(mode, addresses);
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
        // The login dialog of modes 3 and 4 (its Cancel is 1011).
        const bool login = !cancel && GetDlgItem(dialog, 1011) && GetDlgItem(dialog, 1119);
        if (cancel && !IsWindowEnabled(cancel) && ++searchSteps < 1200) {
            Sleep(50);
            tessel::platform::RunWhenIdle(takePicture);
            return;
        }
        if (sortColumn > 0) {
            // A click on the column's title; the picture follows once it is
            // handled, the mouse moved away.
            HWND header = reinterpret_cast<HWND>(SendMessageW(GetDlgItem(dialog, 1111), LVM_GETHEADER, 0, 0));
            RECT title{};
            if (header && SendMessageW(header, HDM_GETITEMRECT, static_cast<WPARAM>(sortColumn),
                                       reinterpret_cast<LPARAM>(&title))) {
                POINT middle{(title.left + title.right) / 2, (title.top + title.bottom) / 2};
                ClientToScreen(header, &middle);
                tessel::platform::InjectClick(middle.x, middle.y);
                tessel::platform::InjectMouseMove(0, 0);
            }
            sortColumn = 0;
            tessel::platform::RunWhenIdle(takePicture);
            return;
        }
        if (snmpSettings) {
            // The community dialog's own loop takes the picture.
            snmpSettings = false;
            searchSteps = 0;
            tessel::platform::RunWhenIdle(takePicture);
            SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(9006, BN_CLICKED),
                         reinterpret_cast<LPARAM>(GetDlgItem(dialog, 9006)));
            // The page ends with the community dialog.
            PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(1012, BN_CLICKED), 0);
            return;
        }
        UpdateWindow(dialog);
        tessel::platform::FlushPresenter();
        if (!context.snapshot.empty()) {
            saved = tessel::platform::SaveWindowPng(dialog, context.snapshot);
            if (!saved || !context.stay) {
                // The search dialog's Cancel, the login dialog's or the
                // community dialog's.
                const bool community = !login && GetDlgItem(dialog, 1012) == nullptr;
                if (community)
                    PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
                else
                    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(login ? 1011 : 1012, BN_CLICKED), 0);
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
    .usage = "[--options FILE] [--lang CODE] [--sort COLUMN] [--snmp-settings] [--mode 2|3|4 [--address A]...]",
});

}  // namespace

}  // namespace gallery
