/*
 * Checks that ShellExecuteW hands its target to a configurable opener program as one argument,
 * with no shell, and refuses what it cannot open. RecordingOpener writes a shell script into a
 * temp folder, installs it with SetShellOpenProgram and clears the launch log. Each test opens
 * something, then compares the script's recorded arguments and ShellOpenLaunches with what is
 * expected. The opener runs as another process, so Received polls for its output file, and Take
 * deletes that file so the next case in a loop starts clean.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tessel/shell.h"
#include "testing/temp_folder.h"
#include "win/error.h"
#include "win/module.h"
#include "win/shellapi.h"
#include "win/wtext.h"

using namespace tessel::platform;

namespace {

// An opener that writes each argument it gets on a line of its own.
class RecordingOpener {
public:
    RecordingOpener()
    {
        program_ = temp_.Native() + "/opener";
        // The script writes to "arguments.part" and then renames it to "arguments", so the
        // existence check in Received never sees a half-written file.
        temp_.Write("opener", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" + Output() +
                                  ".part\"\nmv \"" + Output() + ".part\" \"" + Output() + "\"\n");
        // Without execute permission the script could not be run as the opener, and no output
        // would ever appear.
        chmod(program_.c_str(), 0700);
        // The opener path is process-wide state, so the constructor sets it and the destructor
        // resets it to an empty string.
        SetShellOpenProgram(program_);
        ClearShellOpenLaunches();
    }
    ~RecordingOpener() { SetShellOpenProgram(std::string()); }

    const std::string& Program() const { return program_; }
    std::string Output() const { return temp_.Native() + "/arguments"; }
    std::string Marker() const { return temp_.Native() + "/pwned"; }

    // What the opener received, once it has written it (real time: it is another process).
    std::string Received() const
    {
        // Waits at most 1000 × 10 ms, about 10 s; after that Read is attempted anyway rather than
        // hanging the test.
        for (int i = 0; i < 1000 && access(Output().c_str(), F_OK) != 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return temp_.Read("arguments");
    }
    // The same, and gone for the next open.
    std::string Take() const
    {
        std::string received = Received();
        // Removing the output makes the next Received wait for a fresh file instead of returning
        // this case's arguments again.
        unlink(Output().c_str());
        return received;
    }

private:
    TempFolder temp_;
    std::string program_;
};

// Passes no owner window and show command 5; the HINSTANCE-typed result is returned as an integer,
// and the tests treat values above 32 as success.
INT_PTR Open(LPCWSTR verb, LPCWSTR file, LPCWSTR parameters = nullptr, LPCWSTR directory = nullptr)
{
    return reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, verb, file, parameters, directory, 5));
}

}  // namespace

TEST(ShellExecute, PassesTheTextAsOneArgumentWithoutAShell)
{
    RecordingOpener opener;
    // Quotes, a semicolon, &, $HOME, backticks and a non-ASCII letter would all be interpreted by
    // a shell; the marker file shows whether "touch" ever ran.
    const std::wstring text = L"it's \"quoted\"; touch " + Utf8ToWide(opener.Marker()) + L" & echo $HOME `id` é";
    EXPECT_GT(Open(L"open", text.c_str()), 32);
    EXPECT_EQ(opener.Received(), WideToUtf8(text) + "\n");
    EXPECT_NE(access(opener.Marker().c_str(), F_OK), 0) << "no shell ran the text";
    EXPECT_EQ(ShellOpenLaunches(), (std::vector<std::vector<std::string>>{{opener.Program(), WideToUtf8(text)}}));
}

TEST(ShellExecute, TargetsAndRefusals)
{
    RecordingOpener opener;
    // Each row is one call: a null verb or "OPEN" in capitals still opens, a drive-letter path
    // loses "C:" and gets forward slashes, and a relative file is joined to the directory; the
    // print verb, an executable with parameters, and an empty or null file are refused.
    struct Case {
        LPCWSTR verb, file, parameters, directory;
        INT_PTR result;  // 0: started
        DWORD error;
        const char* target;
    } cases[] = {
        {nullptr, L"https://printer.test/a b?x=\"1\";y", nullptr, nullptr, 0, 0, "https://printer.test/a b?x=\"1\";y"},
        {L"OPEN", L"mailto:admin@printer.test", L"", nullptr, 0, 0, "mailto:admin@printer.test"},
        {L"open", L"C:\\docs\\read me.txt", nullptr, nullptr, 0, 0, "/docs/read me.txt"},
        {L"open", L"manual.htm", nullptr, L"/opt/tessel", 0, 0, "/opt/tessel/manual.htm"},
        {L"print", L"manual.htm", nullptr, nullptr, SE_ERR_NOASSOC, ERROR_NO_ASSOCIATION, nullptr},
        {L"open", L"setup.exe", L"/quiet", nullptr, SE_ERR_NOASSOC, ERROR_NO_ASSOCIATION, nullptr},
        {L"open", L"", nullptr, nullptr, SE_ERR_FNF, ERROR_FILE_NOT_FOUND, nullptr},
        {L"open", nullptr, nullptr, nullptr, SE_ERR_FNF, ERROR_FILE_NOT_FOUND, nullptr},
    };
    for (const Case& c : cases) {
        // Clearing per case means each comparison sees only that row's launch.
        ClearShellOpenLaunches();
        INT_PTR result = Open(c.verb, c.file, c.parameters, c.directory);
        if (c.target) {
            EXPECT_GT(result, 32) << WideToUtf8(c.file);
            EXPECT_EQ(ShellOpenLaunches(), (std::vector<std::vector<std::string>>{{opener.Program(), c.target}}));
            // Take rather than Received, so the next row cannot read this row's file.
            EXPECT_EQ(opener.Take(), std::string(c.target) + "\n");
        } else {
            EXPECT_EQ(result, c.result) << WideToUtf8(c.file ? c.file : L"(null)");
            EXPECT_EQ(GetLastError(), c.error);
            EXPECT_TRUE(ShellOpenLaunches().empty());
        }
    }

    // With the opener pointing at a path that does not exist, even a URL fails with SE_ERR_FNF and
    // records no launch.
    SetShellOpenProgram(opener.Program() + ".missing");
    EXPECT_EQ(Open(L"open", L"https://printer.test/"), SE_ERR_FNF);
    EXPECT_TRUE(ShellOpenLaunches().empty());

    HMODULE shell = GetModuleHandleW(L"shell32.dll");
    ASSERT_NE(shell, nullptr);
    // Resolving ShellExecuteW through shell32.dll must yield the very function called directly, so
    // code that looks it up at run time reaches the same implementation.
    EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(shell, "ShellExecuteW")), reinterpret_cast<void*>(&ShellExecuteW));
}
