// The configdeck page of ui-gallery: ConfigDeck's "Network Settings" sheet as
// an outside host shows it. The library is loaded by its name, its exports
// are bound by name and GetConfigurationUI runs the sheet modally:
//   ui-gallery --page configdeck [--mode N] [--lang CODE] [--vendor NAME]
//              [--community TEXT] [--snapshot file.png [--stay]]
// The option document carries the dialog mode (default 7: the SNMP and the
// discovery page), the vendor and the default community when given; the
// language code defaults to "EN". With --snapshot the sheet is saved with
// its frame once it shows and then closed (with --stay it stays until it is
// closed). The SNMP settings are those of the registry the environment
// names (TESSEL_REGISTRY).
#include <cstdio>
#include <string>

#include "configdeck/ConfigDeck.h"
#include "gallery_page.h"
#include "tessel/ui.h"
#include "win/input.h"
#include "win/module.h"
#include "win/paint.h"
#include "win/window.h"
#include "win/winmsg.h"
#include "win/wtext.h"

namespace gallery {

namespace {

// XML's escapes for an element's text.
std::string Escaped(const std::string& text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

int RunConfigDeckPage(const PageContext& context)
{
    std::string mode = "7";
    std::string language = "EN";
    std::string vendor;
    std::string community;
    bool haveVendor = false;
    bool haveCommunity = false;
    for (size_t i = 0; i < context.options.size(); ++i) {
        const std::string& option = context.options[i];
        if (i + 1 == context.options.size())
            return kPageUsage;
        const std::string& value = context.options[++i];
        if (option == "--mode") {
            mode = value;
        } else if (option == "--lang") {
            language = value;
        } else if (option == "--vendor") {
            vendor = value;
            haveVendor = true;
        } else if (option == "--community") {
            community = value;
            haveCommunity = true;
        } else {
            return kPageUsage;
        }
    }
    if (context.stay && context.snapshot.empty())
        return kPageUsage;
    auto show = reinterpret_cast<GetConfigurationUI_FN>(
        reinterpret_cast<void (*)()>(GetProcAddress(context.library, "GetConfigurationUI")));
    if (!show) {
        std::fprintf(stderr, "ui-gallery: ConfigDeck has no GetConfigurationUI\n");
        return 1;
    }
    std::string options = "<option><dialogmode>" + Escaped(mode) + "</dialogmode>";
    if (haveVendor)
        options += "<vendor>" + Escaped(vendor) + "</vendor>";
    if (haveCommunity)
        options += "<snmp_community_key>" + Escaped(community) + "</snmp_community_key>";
    options += "</option>";

    if (!context.snapshot.empty() && !context.stay)
        tessel::platform::UseHeadlessScreen();
    bool saved = true;
    tessel::platform::RunWhenIdle([&] {
        HWND sheet = GetActiveWindow();
        UpdateWindow(sheet);
        tessel::platform::FlushPresenter();
        if (!context.snapshot.empty()) {
            saved = tessel::platform::SaveWindowPng(sheet, context.snapshot);
            if (!saved || !context.stay) {
                PostMessageW(sheet, WM_CLOSE, 0, 0);
                return;
            }
        }
        std::printf("ready\n");
        std::fflush(stdout);
    });
    const int result = show(0, language.c_str(), options.c_str());
    std::printf("GetConfigurationUI %d\n", result);
    std::fflush(stdout);
    if (!saved) {
        std::fprintf(stderr, "ui-gallery: cannot write %s\n", tessel::platform::WideToUtf8(context.snapshot).c_str());
        return 1;
    }
    return 0;
}

const PageRegistrar kConfigDeckPage({
    .name = "configdeck",
    .about = "ConfigDeck's network settings sheet, as an outside host shows it",
    .run = RunConfigDeckPage,
    .library = L"ConfigDeck.dll",
    .usage = "[--mode N] [--lang CODE] [--vendor NAME] [--community TEXT]",
});

}  // namespace

}  // namespace gallery
