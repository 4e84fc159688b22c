// The wizard-dialogs page of ui-gallery: TesselApp's message box
// (CDlgMinVer, template 172) or its wait box (CDlgWait, template 155), run
// modally as the wizard runs them, with TesselApp's own resources (the
// folder's data module holds app/resources, pictures of skinart's set "app")
// and the shipped English language file and TesselApp.ini:
//   ui-gallery --page wizard-dialogs [--dialog minver|wait] [--code N] [--rtl]
//              [--test-font] [--snapshot file.png [--stay]]
// --code chooses the message box's code (0 by default: leave the wizard?;
// 4 and 5 the USB and network retry prompts, 9 the about box, 1 and 2 the
// download offers, whose OK opens nothing here: the page gives no address);
// --rtl lays it out mirrored, as for the "AB" and "HB" languages; --test-font
// draws "Segoe UI" in the test font instead of DejaVu Sans. With --snapshot
// the dialog is saved with its frame once it shows and then ended (with
// --stay it stays until it is closed). The wait box's bar stands at its first
// step until the mouse first moves over the box, so that the screen shows the
// snapshot's picture until then; then it moves once a second. The page
// prints how the dialog ended.
// Closing the window ends either dialog here, although the message box itself
// ignores Esc and Alt+F4 (the wizard never closes it that way).
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/program/AppSettings.h"
#include "app/wizard/CDlgMinVer.h"
#include "app/wizard/CDlgWait.h"
#include "gallery_page.h"
#include "tessel/gdi.h"
#include "tessel/ui.h"
#include "win/classlib/classlib.h"
#include "win/wtext.h"
#include "wizard_gallery_sheet.h"

namespace {

// What the page is asked to show.
struct WizardDialogsChoice {
    bool valid = true;
    bool wait = false;
    int code = 0;
    bool rightToLeft = false;
    bool testFont = false;
};

WizardDialogsChoice ReadWizardDialogsOptions(const std::vector<std::string>& options)
{
    WizardDialogsChoice choice;
    bool codeGiven = false;
    for (size_t i = 0; i < options.size() && choice.valid; ++i) {
        const std::string& option = options[i];
        if (option == "--rtl") {
            choice.rightToLeft = true;
        } else if (option == "--test-font") {
            choice.testFont = true;
        } else if ((option == "--dialog" || option == "--code") && i + 1 < options.size()) {
            const std::string& value = options[++i];
            if (option == "--dialog") {
                choice.valid = value == "minver" || value == "wait";
                choice.wait = value == "wait";
            } else {
                char* end = nullptr;
                const long code = std::strtol(value.c_str(), &end, 10);
                choice.valid = !value.empty() && *end == '\0' && code >= 0 && code <= 99;
                choice.code = static_cast<int>(code);
                codeGiven = true;
            }
        } else {
            choice.valid = false;
        }
    }
    // A code belongs to the message box only.
    if (choice.wait && codeGiven)
        choice.valid = false;
    return choice;
}

// The message box, closable from the window's frame for the gallery.
class GalleryMinVer : public CDlgMinVer {
public:
    using CDlgMinVer::CDlgMinVer;

protected:
    afx_msg void OnClose() { EndDialog(IDCANCEL); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(GalleryMinVer, CDlgMinVer)
ON_WM_CLOSE()
END_MESSAGE_MAP()

// The wait box; held: its bar stands at the first step until the mouse moves
// over it.
class GalleryWait : public CDlgWait {
public:
    explicit GalleryWait(bool held) : CDlgWait(0), held_(held) {}

    BOOL PreTranslateMessage(MSG* msg) override
    {
        if (held_ && msg->message == WM_MOUSEMOVE) {
            held_ = false;
            SetTimer(kGalleryWaitStepTimer, 1000, nullptr);
        }
        return CDlgWait::PreTranslateMessage(msg);
    }

protected:
    // The page is the box's owner here: a request to close its window (the
    // X server's close button, a test's close request) ends it as the owner
    // would, since the box itself refuses to be closed.
    void OnCancel() override { EndDialog(IDCANCEL); }

    BOOL OnInitDialog() override
    {
        const BOOL result = CDlgWait::OnInitDialog();
        if (held_)
            KillTimer(kGalleryWaitStepTimer);
        return result;
    }

private:
    // The wait box's step timer (its id in CDlgWait).
    static constexpr UINT_PTR kGalleryWaitStepTimer = 1000;
    bool held_;
};

int RunWizardDialogsPage(const gallery::PageContext& context)
{
    const WizardDialogsChoice choice = ReadWizardDialogsOptions(context.options);
    if (!choice.valid || (context.stay && context.snapshot.empty()))
        return gallery::kPageUsage;
    PrepareWizardGalleryPage(context, {.rightToLeft = choice.rightToLeft, .testFont = choice.testFont});

    int code = choice.code;
    std::unique_ptr<GalleryMinVer> message;
    std::unique_ptr<GalleryWait> wait;
    if (choice.wait)
        wait = std::make_unique<GalleryWait>(!context.snapshot.empty());
    else
        message = std::make_unique<GalleryMinVer>(&code);
    CDialog& dialog = wait ? static_cast<CDialog&>(*wait) : *message;
    bool saved = true;
    tessel::platform::RunWhenIdle([&] {
        HWND window = dialog.GetSafeHwnd();
        UpdateWindow(window);
        tessel::platform::FlushPresenter();
        if (!context.snapshot.empty()) {
            saved = tessel::platform::SaveWindowPng(window, context.snapshot);
            if (!saved || !context.stay) {
                dialog.EndDialog(IDCANCEL);
                return;
            }
        }
        std::printf("ready\n");
        std::fflush(stdout);
    });
    const INT_PTR result = dialog.DoModal();
    if (message)
        std::printf("DoModal %d, answer %d\n", static_cast<int>(result), message->GetAnswer());
    else
        std::printf("DoModal %d\n", static_cast<int>(result));
    std::fflush(stdout);
    gAppSettings = AppSettings();
    if (!saved) {
        std::fprintf(stderr, "ui-gallery: cannot write %s\n", tessel::platform::WideToUtf8(context.snapshot).c_str());
        return 1;
    }
    return 0;
}

const gallery::PageRegistrar kWizardDialogsPage({
    .name = "wizard-dialogs",
    .about = "TesselApp's message box (its codes) and wait box, with the program's resources and English texts",
    .run = RunWizardDialogsPage,
    .resources = TESSEL_GALLERY_RESOURCES,
    .usage = "[--dialog minver|wait] [--code N] [--rtl] [--test-font]",
});

}  // namespace
