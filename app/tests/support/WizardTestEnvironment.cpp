/*
 * Each setup method marks the environment entered and changes state the whole process shares: the
 * headless screen and font, the global settings, the message-box and shell-open hooks, and a
 * virtual clock. Flags note which hooks were replaced, so Leave() undoes only those. It then
 * resets the settings, font, wizard result code and page marks, and clears every flag, so a second
 * Leave() returns at once.
 */
#include "support/WizardTestEnvironment.h"

#include "app/program/AppSettings.h"
#include "app/program/ModuleDirectory.h"
#include "app/wizard/WizardResult.h"
#include "app/wizard/WizardUi.h"
#include "tessel/gdi.h"
#include "tessel/shell.h"
#include "tessel/ui.h"
#include "win/dialog.h"

namespace tp = tessel::platform;

void WizardTestEnvironment::UseScreen(bool testFont)
{
    entered_ = true;
    tp::UseHeadlessScreen();
    tp::UseTestFontForAllFaces(testFont);
}

void WizardTestEnvironment::UseTexts(const std::wstring& languageFile, const std::wstring& iniPath)
{
    entered_ = true;
    // Settings go back to defaults before the two files are named, so nothing an earlier test set
    // carries over.
    gAppSettings = AppSettings();
    gAppSettings.languageFile = languageFile.c_str();
    gAppSettings.iniPath = iniPath.c_str();
}

void WizardTestEnvironment::UseTextsBesideProgram()
{
    UseTexts((GetModuleDirectory() + L"TesselApp_STR_EN.DAT").GetString(),
             (GetModuleDirectory() + L"TesselApp.ini").GetString());
}

void WizardTestEnvironment::RecordMessageBoxes()
{
    entered_ = true;
    tp::ClearMessageBoxes();
}

void WizardTestEnvironment::AnswerMessageBoxesOk()
{
    // Recording is set up first, so earlier boxes are cleared and entered_ is set before the
    // responder goes in.
    RecordMessageBoxes();
    answering_ = true;
    tp::SetMessageBoxResponder([](const tp::MessageBoxRecord&) { return IDOK; });
}

void WizardTestEnvironment::RecordShellOpens()
{
    entered_ = true;
    shellOpens_ = true;
    tp::SetShellOpenProgram("/bin/true");
    tp::ClearShellOpenLaunches();
}

void WizardTestEnvironment::UseClock(tp::VirtualClock& clock)
{
    entered_ = true;
    clock_ = &clock;
    clock.Install();
}

void WizardTestEnvironment::Leave()
{
    if (!entered_)
        return;
    if (shellOpens_)
        tp::SetShellOpenProgram(std::string());
    if (answering_)
        tp::SetMessageBoxResponder({});
    // Only a clock installed through UseClock is uninstalled, so that clock must live until
    // Leave() runs.
    if (clock_)
        clock_->Uninstall();
    gAppSettings = AppSettings();
    tp::UseTestFontForAllFaces(false);
    SetWizardResultCode(0);
    gWelcomePageSeen = gLicensePageSeen = 0;
    entered_ = answering_ = shellOpens_ = false;
    clock_ = nullptr;
}
