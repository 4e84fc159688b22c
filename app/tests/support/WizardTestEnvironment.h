// What the wizard's in-process tests run in, set up the one way for all of
// them: a headless screen with the test font for every face (exact pictures)
// or the system's faces, TesselApp's settings naming the English language
// file and TesselApp.ini, and what a test asks for besides: message boxes
// recorded (and answered OK), the shell's "open" running /bin/true with its
// launches recorded, a virtual clock. Leave() puts all of it back, with the
// wizard's result code and the marks of the pages seen, whatever the test
// got to; it does nothing when nothing was entered (a skipped test).
#pragma once

#include <string>

#include "tessel/clock.h"

class WizardTestEnvironment {
public:
    WizardTestEnvironment() = default;
    WizardTestEnvironment(const WizardTestEnvironment&) = delete;
    WizardTestEnvironment& operator=(const WizardTestEnvironment&) = delete;

    // The headless screen, with the test font for every face or not.
    void UseScreen(bool testFont = true);
    // Fresh settings naming the language file and TesselApp.ini.
    void UseTexts(const std::wstring& languageFile, const std::wstring& iniPath);
    // The same for the files beside the test program (its module folder).
    void UseTextsBesideProgram();
    // The message boxes shown from now on recorded; answered OK as well.
    void RecordMessageBoxes();
    void AnswerMessageBoxesOk();
    // The shell's "open" runs /bin/true; its launches recorded from now on.
    void RecordShellOpens();
    // The clock installed until Leave().
    void UseClock(tessel::platform::VirtualClock& clock);

    void Leave();

private:
    bool entered_ = false;
    bool answering_ = false;
    bool shellOpens_ = false;
    tessel::platform::VirtualClock* clock_ = nullptr;
};
