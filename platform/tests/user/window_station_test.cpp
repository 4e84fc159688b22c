// Who sees the windows, as the window station tells it, and what a message
// box does where nobody can: each case is a process of its own (the choice
// is made once a process), started with the environment of the case.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "sim/harness/ChildProcess.h"
#include "sim/harness/TestNetwork.h"
#include "tessel/ui.h"
#include "testing/temp_folder.h"
#include "win/dialog.h"
#include "win/error.h"
#include "win/input.h"
#include "win/winsta.h"
#include "win/wtext.h"

using tessel::harness::ChildProcess;

namespace {

// The boxes a probe shows where nobody sees them, and their answers.
struct UnseenBox {
    UINT type;
    int answer;
};
constexpr UnseenBox kUnseenBoxes[] = {
    {MB_OK | MB_ICONSTOP, IDOK}, {MB_OKCANCEL, IDCANCEL},    {MB_YESNO | MB_ICONQUESTION, IDNO},
    {MB_YESNOCANCEL, IDCANCEL},  {MB_RETRYCANCEL, IDCANCEL}, {MB_ABORTRETRYIGNORE, IDABORT},
};

// In a process of its own: tells the parent whether the window station is
// visible and its name; where it is not, shows every box of kUnseenBoxes
// and tells their answers (where it is, a box would wait for a person).
int WindowStationProbe()
{
    if (const char* errors = std::getenv("PROBE_STDERR")) {
        if (!std::freopen(errors, "w", stderr))
            return 1;
    }
    if (std::getenv("PROBE_USE_HEADLESS"))
        tessel::platform::UseHeadlessScreen();
    USEROBJECTFLAGS flags{};
    DWORD needed = 0;
    if (!GetUserObjectInformationW(GetProcessWindowStation(), UOI_FLAGS, &flags, sizeof(flags), &needed))
        return 1;
    WCHAR name[64] = {};
    if (!GetUserObjectInformationW(GetProcessWindowStation(), UOI_NAME, name, sizeof(name), &needed))
        return 1;
    const bool visible = flags.dwFlags & WSF_VISIBLE;
    tessel::harness::TellParent(visible ? "visible" : "not visible");
    tessel::harness::TellParent("name " + tessel::platform::WideToUtf8(name));
    if (!visible) {
        for (const UnseenBox& box : kUnseenBoxes) {
            const int answer = MessageBoxW(nullptr, L"The first line\nand the second", L"Probe", box.type);
            tessel::harness::TellParent(std::to_string(answer));
        }
    }
    return 0;
}

const bool kProbe = tessel::harness::RegisterChildMode("window-station-probe", WindowStationProbe);

struct StationCase {
    const char* what;
    std::vector<std::string> env;
    bool visible;
};

}  // namespace

TEST(WindowStation, VisibleToADrivenScreenAndToNobodyElseWithoutADisplay)
{
    TempFolder folder;
    const std::string display = tessel::harness::TestNetwork::UnservedDisplay();
    const std::string channel = folder.Native() + "/probe.sock";
    const StationCase cases[] = {
        {"no display", {"TESSEL_PRESENTER=", "DISPLAY="}, false},
        {"a display that does not open", {"TESSEL_PRESENTER=", "DISPLAY=" + display}, false},
        // The debugger output on stderr as well: each box is still one line there.
        {"X11 asked for, on a display that does not open",
         {"TESSEL_PRESENTER=x11", "DISPLAY=" + display, "TESSEL_DEBUG_OUTPUT=1"},
         false},
        {"an unknown presenter's name, no display", {"TESSEL_PRESENTER=paper", "DISPLAY="}, false},
        {"headless chosen", {"TESSEL_PRESENTER=headless", "DISPLAY="}, true},
        {"headless chosen over a display", {"TESSEL_PRESENTER=headless", "DISPLAY=" + display}, true},
        {"a UI channel", {"TESSEL_PRESENTER=", "DISPLAY=", "TESSEL_UI_CHANNEL=" + channel}, true},
        {"a test's headless screen", {"TESSEL_PRESENTER=", "DISPLAY=" + display, "PROBE_USE_HEADLESS=1"}, true},
    };
    for (const StationCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string errors = folder.Native() + "/stderr.txt";
        std::vector<std::string> env = c.env;
        env.push_back("PROBE_STDERR=" + errors);
        ChildProcess probe("window-station-probe", env);
        EXPECT_EQ(probe.Hear(), c.visible ? "visible" : "not visible");
        const std::string name = probe.Hear();
        if (c.env[1] == "DISPLAY=")
            EXPECT_EQ(name, "name ");
        else
            EXPECT_EQ(name, "name " + display);
        if (!c.visible) {
            // Each box answered at once with the button that changes nothing.
            for (const UnseenBox& box : kUnseenBoxes)
                EXPECT_EQ(probe.Hear(), std::to_string(box.answer)) << "type " << box.type;
        }
        EXPECT_EQ(probe.Wait(tessel::harness::kChildWaitMs), 0);
        // One line a box on stderr, its caption and its text, and nothing else.
        std::ifstream file(errors);
        std::vector<std::string> lines;
        for (std::string line; std::getline(file, line);)
            lines.push_back(line);
        const std::vector<std::string> expected(c.visible ? 0 : std::size(kUnseenBoxes),
                                                "Probe: The first line and the second");
        EXPECT_EQ(lines, expected);
    }
}

TEST(WindowStation, InformationErrors)
{
    USEROBJECTFLAGS flags{};
    DWORD needed = 0;
    SetLastError(0);
    EXPECT_FALSE(GetUserObjectInformationW(nullptr, UOI_FLAGS, &flags, sizeof(flags), &needed));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_FALSE(GetUserObjectInformationW(GetProcessWindowStation(), 99, &flags, sizeof(flags), &needed));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    needed = 0;
    EXPECT_FALSE(GetUserObjectInformationW(GetProcessWindowStation(), UOI_FLAGS, &flags, sizeof(flags) - 1, &needed));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(needed, sizeof(USEROBJECTFLAGS));
    // The name's size counts its terminator, in bytes.
    WCHAR name[1] = {L'x'};
    needed = 0;
    if (!GetUserObjectInformationW(GetProcessWindowStation(), UOI_NAME, name, sizeof(name), &needed)) {
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
        EXPECT_GT(needed, sizeof(name));
    } else {
        EXPECT_EQ(needed, sizeof(WCHAR));
        EXPECT_EQ(name[0], L'\0');
    }
}
