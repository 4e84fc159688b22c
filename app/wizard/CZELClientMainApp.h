// TesselApp's application object: its start sequence does all the work
// (single instance, ini settings, language file, command line, then the
// wizard or the no-UI run) and always reports failure, so that no message
// loop runs; the exit code follows.
#pragma once

#include "app/discovery/AppDeviceInfoRecord.h"
#include "app/wizard/CZELPropertySheet.h"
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

class CZELClientMainApp {
public:
    // Installs the crash-dump filter; the exit code starts at 1.
    CZELClientMainApp();
    CZELClientMainApp(const CZELClientMainApp&) = delete;
    CZELClientMainApp& operator=(const CZELClientMainApp&) = delete;

    // The start sequence; FALSE on every path.
    BOOL InitInstance();
    // The exit code.
    int ExitInstance();

    // The command line after the program's name.
    CString m_lpCmdLine;

private:
    // Detection, the update worker and the poll for the one target; the outcome.
    int RunNoUi(CZELPropertySheet& sheet);
    // The engine's progress of the selected printers until an outcome, four
    // missed answers after the worker has ended, or the wizard's 20 minutes.
    int PollUntilDone(CZELPropertySheet& sheet, bool network, HANDLE worker);

    int m_exitCode = FW_APP_SKIP;
};
