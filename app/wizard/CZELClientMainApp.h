// TesselApp's application object: its start sequence does all the work
// (single instance, ini settings, language file, command line, then the
// wizard run modally or the no-UI run) and always reports failure, so that
// the class library's message loop never runs; the exit code follows.
#pragma once

#include "app/discovery/AppDeviceInfoRecord.h"
#include "app/wizard/CZELPropertySheet.h"
#include "win/classlib/classlib.h"
#include "win/cstring.h"

// The exit codes.
constexpr int FW_APP_SUCCESS = 0;
constexpr int FW_APP_SKIP = 1;
constexpr int FW_APP_FAIL = 2;

// How the no-UI poll takes an engine status.
enum class NoUiPoll { Done, GoOn, Miss };
// Done gives the outcome (the exit code) in *outcome.
NoUiPoll ClassifyNoUiStatus(int status, int* outcome);

// The no-UI run's waits: the 20-minute limit of the wizard's update page, and
// the detection's tries.
constexpr DWORD kNoUiPollLimitMs = 20 * 60 * 1000;
constexpr int kNoUiDetectionTries = 5;
constexpr int kNoUiMaxMisses = 4;

// The font check of the wizard: the dialog font "Segoe UI.ttf" in the
// system's font folder, else the font installer beside the program, started
// when it is there (and 5 s given to it). True when the installer was started.
bool CheckDialogFont();

class CZELClientMainApp : public CWinApp {
public:
    // Installs the crash-dump filter; the exit code starts at 1.
    CZELClientMainApp();
    CZELClientMainApp(const CZELClientMainApp&) = delete;
    CZELClientMainApp& operator=(const CZELClientMainApp&) = delete;

    // The start sequence (the command line is m_lpCmdLine); FALSE on every path.
    BOOL InitInstance() override;
    // The exit code (the base is not asked).
    int ExitInstance() override;

private:
    // Detection, the update worker and the poll for the one target; the outcome.
    int RunNoUi(CZELPropertySheet& sheet);
    // The engine's progress of the selected printers until an outcome, four
    // missed answers after the worker has ended, or the wizard's 20 minutes.
    int PollUntilDone(CZELPropertySheet& sheet, bool network, HANDLE worker);

    int m_exitCode = FW_APP_SKIP;
};
