/*
 * Runs the program's start sequence: a single instance through a named mutex, then the ini
 * settings, the language file and the command line, and then either the wizard shown modally or,
 * with the no-UI switch, an unattended update of one printer whose outcome becomes the exit code.
 * The no-UI path detects the target, binds the engine, starts the upgrade worker on the property
 * sheet and polls the engine's progress. The sheet lives on InitInstance's stack, so the worker is
 * joined before RunNoUi returns. ClassifyNoUiStatus sorts each engine status into finished, still
 * running or no answer.
 */
#include "app/wizard/CZELClientMainApp.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "app/program/AppSettings.h"
#include "app/program/CommandLine.h"
#include "app/program/CrashDump.h"
#include "app/program/DebugPrint.h"
#include "app/program/LanguageFiles.h"
#include "app/program/ModuleDirectory.h"
#include "app/program/SecondInstance.h"
#include "app/wizard/CZELClientHelper.h"
#include "app/wizard/UpdateWorker.h"
#include "win/clock.h"
#include "win/commctrl.h"
#include "win/debug.h"
#include "win/dialog.h"
#include "win/error.h"
#include "win/file.h"
#include "win/handle.h"
#include "win/mutex.h"
#include "win/path.h"
#include "win/shellapi.h"
#include "win/thread.h"
#include "win/wait.h"
#include "win/winsta.h"
#include "win/wtext.h"

namespace {

// Prefix of every trace line of the network no-UI run.
constexpr wchar_t kNwTrace[] = L"TESSELAPP::TESSELAPP NoUI Mode NW ";
// The no-UI run's login to a network printer's upload page.
constexpr wchar_t kAdminUser[] = L"admin";
constexpr wchar_t kAdminPassword[] = L"kdm47213";

constexpr wchar_t kFontInstaller[] = L"VorFontInstaller.exe";

// Logs the outcome by name; outcome indexes names directly, so it must be 0, 1 or 2, the values of
// FW_APP_SUCCESS, FW_APP_SKIP and FW_APP_FAIL.
void TraceOutcome(int outcome)
{
    static const wchar_t* const names[] = {L"FW_APP_SUCCESS", L"FW_APP_SKIP", L"FW_APP_FAIL"};
    DebugPrintRaw(L"%s.. Assigning %s as return code", kNwTrace, names[outcome]);
}

// Why nobody would see the wizard: the display DISPLAY names does not open,
// or DISPLAY is not set. Empty when somebody sees the windows: a display, or
// a headless screen that something drives on purpose.
std::string WhyNobodySeesTheWizard()
{
    const HWINSTA station = GetProcessWindowStation();
    USEROBJECTFLAGS flags{};
    // A station that cannot tell is taken as seen: the wizard runs as it always did.
    if (!GetUserObjectInformationW(station, UOI_FLAGS, &flags, sizeof(flags), nullptr) || (flags.dwFlags & WSF_VISIBLE))
        return std::string();
    DWORD needed = 0;
    // The first call only learns the name's size in bytes, for example 20 bytes for a
    // nine-character name with its terminator, which gives a vector of 11 zeroed WCHARs; the extra
    // zero keeps the text terminated even if the second call fails.
    GetUserObjectInformationW(station, UOI_NAME, nullptr, 0, &needed);
    std::vector<WCHAR> name(needed / sizeof(WCHAR) + 1, L'\0');
    GetUserObjectInformationW(station, UOI_NAME, name.data(), static_cast<DWORD>(name.size() * sizeof(WCHAR)), nullptr);
    // If the size query gave 0, the vector holds a single zero and this branch is taken.
    if (!name[0])
        return "DISPLAY is not set";
    return "the display \"" + tessel::platform::WideToUtf8(name.data()) + "\" cannot be opened";
}

}  // namespace

// Status 0 is a miss, and codes not listed keep the poll going; *outcome is written only when Done
// is returned, for example status 8 sets FW_APP_SKIP and status 20 sets FW_APP_FAIL.
NoUiPoll ClassifyNoUiStatus(int status, int* outcome)
{
    static constexpr int kSkipped[] = {6, 8, 27};
    static constexpr int kFailed[] = {1, 2, 3, 4, 5, 9, 10, 11, 12, 20, 22, 23, 24, 25, 26};
    if (status == 0)
        return NoUiPoll::Miss;
    if (status == 18)
        *outcome = FW_APP_SUCCESS;
    else if (std::find(std::begin(kSkipped), std::end(kSkipped), status) != std::end(kSkipped))
        *outcome = FW_APP_SKIP;
    else if (std::find(std::begin(kFailed), std::end(kFailed), status) != std::end(kFailed))
        *outcome = FW_APP_FAIL;
    else  // 7, 13 to 17, 19, 21 and the undecided 28 and above
        return NoUiPoll::GoOn;
    return NoUiPoll::Done;
}

CZELClientMainApp::CZELClientMainApp()
{
    // Installed in the constructor, so faults during InitInstance already reach the crash-dump
    // filter.
    SetUnhandledExceptionFilter(TopLevelExceptionFilter);
}

int CZELClientMainApp::ExitInstance()
{
    // It starts at FW_APP_SKIP and only the no-UI run changes it, so the wizard path and every
    // early exit report 1.
    return m_exitCode;
}

BOOL CZELClientMainApp::InitInstance()
{
    OutputDebugStringW(L"TESSELAPP::TESSELAPP application started");
    CZELPropertySheet sheet;
    // Cleared before ParseCommandLine reads the arguments.
    gAppSettings.noWelcomeTarget = gAppSettings.targetGiven = gAppSettings.skipWelcome = false;
    Sleep(100);

    const CString folder = GetModuleDirectory();
    CString messageCode;
    // The language is chosen before the mutex check so that the already-running message can be
    // shown in it.
    ChooseMessageLanguage(folder, &messageCode);
    CString message = L"Halvern Printer Firmware Update is already running in the system.";
    CString caption = L"Halvern Printer Firmware Update";
    CZELClientHelper helper;

    // Held until the process ends.
    HANDLE instance = CreateMutexW(nullptr, TRUE, L"TESSELAPP");
    if (!instance)
        return FALSE;
    // CreateMutexW still returns a handle when the name already exists; only GetLastError reveals
    // a second instance, which then shows the message and stops.
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        GetSecondInstanceText(messageCode, &message, &caption);
        // Codes AB and HB get right-to-left reading order in the message box.
        const bool mirrored = messageCode.CompareNoCase(L"AB") == 0 || messageCode.CompareNoCase(L"HB") == 0;
        MessageBoxW(nullptr, message, caption, mirrored ? MB_ICONSTOP | MB_RTLREADING : MB_ICONSTOP);
        return FALSE;
    }

    INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), 0xFF};
    InitCommonControlsEx(&controls);
    AfxInitRichEdit2();  // absent: its answer does not matter
    CWinApp::InitInstance();
    AfxEnableControlContainer();

    // The path is built first but used only when the folder is not empty.
    gAppSettings.iniPath = folder + L"TesselApp.ini";
    if (folder.IsEmpty())
        return FALSE;
    ReadIniSettings(gAppSettings);
    if (!ChooseLanguageFile(gAppSettings, folder))
        return FALSE;
    helper.SaveLanguageId(gAppSettings.languageCode);

    // A null command line becomes empty text, so the trace and the parser always get a string.
    gAppSettings.commandLine = m_lpCmdLine ? m_lpCmdLine : L"";
    OutputDebugStringW(L"TESSELAPP::Command Line arguments received is ...");
    OutputDebugStringW(gAppSettings.commandLine);
    ParseCommandLine(gAppSettings);

    // The no-UI run sets the exit code; returning FALSE ends the program without entering the
    // message loop.
    if (gAppSettings.noUi) {
        m_exitCode = RunNoUi(sheet);
        return FALSE;
    }
    // A wizard that nobody sees would wait for a person who is not there.
    // The exit code stays that of a wizard that did not run.
    const std::string unseen = WhyNobodySeesTheWizard();
    if (!unseen.empty()) {
        // Written to standard error so that a scripted caller sees why nothing happened and how to
        // run without a window.
        std::fprintf(stderr,
                     "TesselApp: no display to show the wizard on (%s); \"TesselApp <address or usb port> /noui\" "
                     "updates a printer without one\n",
                     unseen.c_str());
        return FALSE;
    }
    CheckDialogFont();
    // The modal result is not used: the exit code stays 1.
    m_pMainWnd = &sheet;
    sheet.SetWizardMode();
    sheet.DoModal();
    // Cleared because sheet is a local that ends with this function.
    m_pMainWnd = nullptr;
    return FALSE;
}

bool CheckDialogFont()
{
    wchar_t system[MAX_PATH] = {};
    GetWindowsDirectoryW(system, MAX_PATH);
    const CString font = CString(system) + L"\\Fonts\\" + L"Segoe UI.ttf";
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW(font, &found);
    // Any match means the font is present: nothing is started and the result is false.
    if (search != INVALID_HANDLE_VALUE) {
        FindClose(search);
        return false;
    }
    const CString installer = GetModuleDirectory() + L"\\" + kFontInstaller;
    if (!PathFileExistsW(installer))
        return false;
    // The installer is not waited for; the five-second sleep gives it time before the wizard's
    // dialogs use the font, and true is returned whenever the file exists.
    ShellExecuteW(nullptr, L"open", installer, L"", nullptr, SW_SHOWNORMAL);
    Sleep(5000);
    return true;
}

int CZELClientMainApp::RunNoUi(CZELPropertySheet& sheet)
{
    // Connection type 1 is the network; any other value is taken as USB.
    const bool network = gAppSettings.connectionType == 1;
    OutputDebugStringW(network ? L"TESSELAPP::TESSELAPP NoUI Mode NW Started"
                               : L"TESSELAPP::TESSELAPP NoUI Mode USB Started");
    CZELClientHelper helper;
    AppDeviceInfoRecord record;
    bool found = false;
    // Up to five detections with a one-second pause between them and none after the last, so at
    // most about 4 s of pauses.
    for (int attempt = 1; attempt <= kNoUiDetectionTries && !found; ++attempt) {
        found = network ? helper.FindNetworkDevice(gAppSettings.targetPort, &record)
                        : helper.FindUSBDevice(gAppSettings.targetPort, &record);
        if (!found && attempt < kNoUiDetectionTries)
            Sleep(1000);
    }
    // Only the network run traces the failure; both kinds return FW_APP_FAIL.
    if (!found) {
        if (network) {
            DebugPrintRaw(L"%s.. Device is not connected, returning FW_APP_FAIL after 5 retries with sleep 1sec ",
                          kNwTrace);
            TraceOutcome(FW_APP_FAIL);
        }
        return FW_APP_FAIL;
    }
    if (network)
        DebugPrintRaw(L"%sIPAddress is %s", kNwTrace, record.ipAddress.GetString());
    sheet.LoadEngineLibrary();
    if (!sheet.CreateEngineBinding()) {
        // Without the engine nothing can be updated or asked.
        OutputDebugStringW(L"TESSELAPP::TESSELAPP NoUI Mode: TesselDLL cannot be loaded");
        return FW_APP_FAIL;
    }
    // Network printers get the fixed login; the password is stored only in the engine's encrypted
    // form.
    if (network) {
        record.login.userName = kAdminUser;
        sheet.Binding()->Encrypt(kAdminPassword, &record.login.password);
    }
    sheet.currentDevice = record;
    // The selection map gets one entry, keyed by the port name and pointing at the sheet's own
    // copy; the worker and the poll both reach the device through the sheet.
    sheet.selection[sheet.currentDevice.portName] = &sheet.currentDevice;

    if (network)
        DebugPrintRaw(L"%s.. Device is connected and starting FW upgarde thread", kNwTrace);
    // The handle is null if the thread does not start, and the poll then treats the worker as
    // ended.
    HANDLE worker = CreateThread(nullptr, 0, OnStartFirmwareUpgradeThread, &sheet, 0, nullptr);
    // Gives the worker a head start before the first progress query.
    Sleep(3000);
    if (network)
        DebugPrintRaw(L"%s.. After Sleep of 7seconds proceeding to check progress", kNwTrace);
    const int outcome = PollUntilDone(sheet, network, worker);
    // The worker uses the sheet, which ends with the start sequence.
    if (worker) {
        WaitForSingleObject(worker, INFINITE);
        CloseHandle(worker);
    }
    if (network)
        TraceOutcome(outcome);
    return outcome;
}

int CZELClientMainApp::PollUntilDone(CZELPropertySheet& sheet, bool network, HANDLE worker)
{
    // GetTickCount64 does not wrap, so the deadline holds for any uptime.
    const ULONGLONG deadline = GetTickCount64() + kNoUiPollLimitMs;
    // Declared outside the loop: a round whose queries all fail keeps the previous round's status,
    // and the status stays 0 until any query succeeds.
    int status = 0;
    int misses = 0;
    for (;;) {
        Sleep(1000);
        // Reset each round; only an entry classified Done overwrites it, so with several entries
        // the last finished one gives the outcome.
        int outcome = FW_APP_FAIL;
        bool done = false;
        for (const auto& [key, record] : sheet.selection) {
            int mainPercent = 0, subPercent = 0;
            if (!sheet.Binding()->GetUpgradeProgress(&status, key, &mainPercent, &subPercent))
                continue;
            if (network)
                DebugPrintRaw(L"%s.. checking progress and TesselStatus is : %d", kNwTrace, status);
            // The classification is evaluated before the OR, so every entry is classified and
            // traced.
            done = ClassifyNoUiStatus(status, &outcome) == NoUiPoll::Done || done;
        }
        if (done)
            return outcome;
        // Missed answers and the wizard's time limit end the wait as failures.
        // While the worker still initialises the job, the engine has none to
        // answer for: that is no miss.
        if (status == 0) {
            // A miss costs 3 s in all. Misses count only once the worker has ended or never
            // started, and they are never reset, so after the worker ends, four zero-status
            // rounds, about 12 s, give FW_APP_FAIL.
            Sleep(2000);
            if ((!worker || WaitForSingleObject(worker, 0) == WAIT_OBJECT_0) && ++misses >= kNoUiMaxMisses)
                return FW_APP_FAIL;
        }
        if (GetTickCount64() >= deadline) {
            OutputDebugStringW(L"TESSELAPP::TESSELAPP NoUI Mode: no outcome within 20 minutes");
            return FW_APP_FAIL;
        }
    }
}
