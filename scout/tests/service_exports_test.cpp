// The export table as a host binds it: argument checks, result codes, the
// block free, and the dialog exports: the dialog shown under its modal
// guard, its result and document, the copy of GetDeviceList3.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>
#include <vector>

#include "sim/harness/ChildProcess.h"
#include "tessel/ui.h"
#include "win/controls.h"
#include "win/input.h"
#include "win/mutex.h"
#include "win/window.h"
#include "win/winmsg.h"

#include "support/ScoutDlgHost.h"
#include "tessel/debug.h"
#include "win/error.h"
#include "win/globalmem.h"

namespace scout_test {
namespace {

using Exports = ScoutDlgExports;

// The dialog exports open the dialog in mode 1, which searches as it opens:
// the tests run in a network of their own.
class ExportTable : public NetworkScoutDlgHost {};

// One debugger line that names the export.
int LinesNaming(const tessel::platform::DebugOutputCapture& capture, const std::wstring& name)
{
    int count = 0;
    for (const std::wstring& line : capture.Messages())
        count += line.find(L"ScoutDlg::" + name + L":") != std::wstring::npos ? 1 : 0;
    return count;
}

// The threads of the process (framework v2's, once started, stay).
size_t ThreadCount()
{
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
        ++count;
    return count;
}

constexpr wchar_t kOptions[] = L"<option><dialogmode>1</dialogmode><appname>ExportTable</appname></option>";

// Cancels the dialog that the calling thread's modal loop shows next.
void CancelWhenShown(HWND* shown = nullptr)
{
    tessel::platform::RunWhenIdle([shown] {
        HWND dialog = GetActiveWindow();
        if (shown)
            *shown = dialog;
        PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(1012, BN_CLICKED), 0);
    });
}

HWND g_toldWindow = nullptr;
RECT g_toldPlace{};
RECT g_toldClient{};
void WINAPI TellWindow(HWND window)
{
    g_toldWindow = window;
    GetWindowRect(window, &g_toldPlace);
    GetClientRect(window, &g_toldClient);
}

// A host whose SetParentWindow gives the dialog a thicker frame.
class ThickFrameHost : public IAppHandler {
public:
    int OnAddDevice(HGLOBAL, HGLOBAL*) override { return 1; }
    void SetParentWindow(HWND window) override
    {
        told = window;
        SetWindowLongPtrW(window, GWL_STYLE, GetWindowLongPtrW(window, GWL_STYLE) | WS_THICKFRAME);
        SetWindowPos(window, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
    }
    HWND told = nullptr;
};

// Runs work on a thread of its own while this thread goes on handling the
// messages sent to its windows (a dialog of the other thread activates).
void RunOnAnotherThread(const std::function<void()>& work)
{
    std::atomic<bool> done{false};
    std::thread thread([&] {
        work();
        done = true;
    });
    while (!done) {
        tessel::platform::ProcessPendingMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    thread.join();
}

// A child that holds a modal guard until it is told to end.
int HoldGuard()
{
    HANDLE guard = CreateMutexW(nullptr, FALSE, L"ExportTable_NOLT");
    if (!guard || WaitForSingleObject(guard, 1000) != WAIT_OBJECT_0)
        return 1;
    tessel::harness::TellParent("held");
    tessel::harness::HearFromParent();
    ReleaseMutex(guard);
    CloseHandle(guard);
    return 0;
}
const bool kHoldGuardRegistered = tessel::harness::RegisterChildMode("hold-guard", HoldGuard);

TEST_F(ExportTable, DialogExportsShowTheDialogAndCancelGivesAnEmptyList)
{
    tessel::platform::UseHeadlessScreen();
    HGLOBAL out = nullptr;
    int modal = 7;
    CancelWhenShown();
    EXPECT_EQ(Call(&Exports::GetDeviceList_LCode, nullptr, "EN", kOptions, &modal, &out, nullptr), 0);
    EXPECT_EQ(modal, 2);
    const std::wstring empty = Take(out);
    const DeviceListDocument document = ParseDeviceList(empty);
    ASSERT_TRUE(document.parsed);
    EXPECT_EQ(document.root, "devicelist");
    EXPECT_TRUE(document.entries.empty());

    const size_t threads = ThreadCount();
    modal = 7;
    CancelWhenShown();
    EXPECT_EQ(Call(&Exports::GetDeviceList, nullptr, WORD(1033), nullptr, kOptions, &modal, &out, nullptr), 0);
    EXPECT_EQ(modal, 2);
    EXPECT_EQ(Take(out), empty);
    modal = 7;
    CancelWhenShown();
    EXPECT_EQ(Call(&Exports::GetDeviceList2, nullptr, WORD(0), kOptions, &modal, &out, nullptr), 0);
    EXPECT_EQ(modal, 2);
    EXPECT_EQ(Take(out), empty);
    // Without a modal result nothing is written there.
    CancelWhenShown();
    EXPECT_EQ(Call(&Exports::GetDeviceList_LCode, nullptr, "EN", kOptions, nullptr, &out, nullptr), 0);
    EXPECT_EQ(Take(out), empty);
    EXPECT_EQ(ThreadCount(), threads);

    // GetDeviceList3 copies the document when it fits with its terminator.
    const int length = static_cast<int>(empty.size());
    std::vector<wchar_t> buffer(empty.size() + 2, L'#');
    modal = 7;
    CancelWhenShown();
    EXPECT_EQ(Call(&Exports::GetDeviceList3, nullptr, nullptr, WORD(0), nullptr, kOptions, &modal, buffer.data(),
                   length, nullptr),
              8);
    EXPECT_EQ(modal, 2);
    EXPECT_EQ(std::count(buffer.begin(), buffer.end(), L'#'), static_cast<long>(buffer.size()));
    CancelWhenShown();
    EXPECT_EQ(Call(&Exports::GetDeviceList3, nullptr, nullptr, WORD(0), nullptr, kOptions, &modal, buffer.data(),
                   length + 1, nullptr),
              0);
    EXPECT_EQ(std::wstring(buffer.data()), empty);
    EXPECT_EQ(buffer[empty.size() + 1], L'#');
    EXPECT_EQ(ThreadCount(), threads);
}

TEST_F(ExportTable, TheDialogsWindowIsToldToTheCallbackOrToTheHandler)
{
    tessel::platform::UseHeadlessScreen();
    HGLOBAL out = nullptr;
    int modal = 7;
    HWND shown = nullptr;
    CancelWhenShown(&shown);
    EXPECT_EQ(Call(&Exports::GetDeviceList, nullptr, WORD(0), nullptr, kOptions, &modal, &out, &TellWindow), 0);
    EXPECT_EQ(g_toldWindow, shown);
    EXPECT_NE(shown, nullptr);
    // The window keeps its place.
    EXPECT_EQ(g_toldPlace.left, 1024 / 2 - 359);
    EXPECT_EQ(g_toldPlace.top, 768 / 2 - 269);
    EXPECT_EQ(g_toldPlace.bottom - g_toldPlace.top, 538);
    Take(out);

    // A host that thickens the frame: the window grows by the client height
    // it lost and sits in the middle.
    ThickFrameHost host;
    RECT place{};
    RECT client{};
    tessel::platform::RunWhenIdle([&] {
        HWND dialog = GetActiveWindow();
        GetWindowRect(dialog, &place);
        GetClientRect(dialog, &client);
        PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(1012, BN_CLICKED), 0);
    });
    EXPECT_EQ(Call(&Exports::GetDeviceList2, nullptr, WORD(1033), kOptions, &modal, &out, &host), 0);
    EXPECT_NE(host.told, nullptr);
    // The client area is as high as with the dialog's own frame.
    EXPECT_EQ(client.bottom, g_toldClient.bottom);
    const int growth = (place.bottom - place.top) - 538;
    EXPECT_GT(growth, 0);
    EXPECT_EQ(place.left, 1024 / 2 - 359);
    EXPECT_EQ(place.top, 768 / 2 - 269);
    EXPECT_EQ(place.right - place.left, 719);
    Take(out);
}

TEST_F(ExportTable, TheModalGuardKeepsASecondDialogOfTheApplicationOut)
{
    tessel::platform::UseHeadlessScreen();
    HGLOBAL const untouched = reinterpret_cast<HGLOBAL>(0x1234);
    HGLOBAL out = nullptr;
    int modal = 7;
    struct Second {
        int result = -1;
        int modal = 7;
        HGLOBAL out = reinterpret_cast<HGLOBAL>(0x1234);
        std::chrono::milliseconds took{0};
    };
    auto callFrom = [this](Second& second, const wchar_t* options) {
        const auto start = std::chrono::steady_clock::now();
        second.result =
            Call(&Exports::GetDeviceList_LCode, nullptr, "EN", options, &second.modal, &second.out, nullptr);
        second.took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    };
    Second otherThread;
    Second otherApplication;
    Second sameThread;
    tessel::platform::RunWhenIdle([&] {
        // Another thread: no dialog within 100 ms, nothing written.
        RunOnAnotherThread([&] { callFrom(otherThread, kOptions); });
        // Another application name has a guard of its own.
        RunOnAnotherThread([&] {
            CancelWhenShown();
            callFrom(otherApplication, L"<option><dialogmode>1</dialogmode><appname>Other</appname></option>");
        });
        // The thread that holds the guard has it again.
        CancelWhenShown();
        callFrom(sameThread, kOptions);
        PostMessageW(GetActiveWindow(), WM_COMMAND, MAKEWPARAM(1012, BN_CLICKED), 0);
    });
    EXPECT_EQ(Call(&Exports::GetDeviceList_LCode, nullptr, "EN", kOptions, &modal, &out, nullptr), 0);
    EXPECT_EQ(modal, 2);
    Take(out);
    EXPECT_EQ(otherThread.result, 0);
    EXPECT_EQ(otherThread.modal, 7);
    EXPECT_EQ(otherThread.out, untouched);
    EXPECT_LT(otherThread.took.count(), 1000);
    EXPECT_EQ(otherApplication.modal, 2);
    Take(otherApplication.out);
    EXPECT_EQ(sameThread.modal, 2);
    Take(sameThread.out);

    // Another process holds it.
    tessel::harness::ChildProcess holder("hold-guard");
    ASSERT_EQ(holder.Hear(), "held");
    Second fromHere;
    callFrom(fromHere, kOptions);
    EXPECT_EQ(fromHere.result, 0);
    EXPECT_EQ(fromHere.modal, 7);
    EXPECT_EQ(fromHere.out, untouched);
    EXPECT_LT(fromHere.took.count(), 1000);
    holder.Tell("end");
    EXPECT_EQ(holder.Wait(5000), 0);
}

TEST_F(ExportTable, StoredListExportsCheckTheirArgumentsFirst)
{
    tessel::platform::DebugOutputCapture capture;
    HGLOBAL out = nullptr;
    EXPECT_EQ(Call(&Exports::GetPrinterList, L"", &out), 6);
    EXPECT_EQ(Call(&Exports::GetPrinterList, nullptr, &out), 6);
    EXPECT_EQ(Call(&Exports::GetSelectedDevice, L"", &out), 6);
    EXPECT_EQ(Call(&Exports::RemoveDeviceList, nullptr), 6);
    EXPECT_EQ(Call(&Exports::RefreshDeviceList, L"", L"<option/>"), 6);
    EXPECT_EQ(Call(&Exports::MergeDevicelistXML, nullptr), 0);
    EXPECT_EQ(out, nullptr);
    for (const wchar_t* name :
         {L"GetPrinterList", L"GetSelectedDevice", L"RemoveDeviceList", L"RefreshDeviceList", L"MergeDevicelistXML"})
        EXPECT_EQ(LinesNaming(capture, name), 0) << Narrow(name);
}

TEST_F(ExportTable, QueryExportsRefuseAMissingInput)
{
    HGLOBAL out = nullptr;
    int online = 5;
    EXPECT_EQ(Call(&Exports::GetDeviceInformation, L"", &out, L"ORRIN"), 6);
    EXPECT_EQ(Call(&Exports::GetDeviceInformation, nullptr, &out, nullptr), 6);
    EXPECT_EQ(Call(&Exports::IsOnlineDevice, L"", L"ORRIN", &online), 6);
    EXPECT_EQ(online, 5);
    EXPECT_EQ(Call(&Exports::GetLocalDeviceInformation, nullptr, nullptr, &out), 6);
    EXPECT_EQ(Call(&Exports::GetMultiDeviceInformation, nullptr, L"ORRIN", &out, nullptr, 0), 6);
    // An empty ports document passes the check and finds nothing.
    EXPECT_EQ(Call(&Exports::GetMultiDeviceInformation, L"", L"ORRIN", &out, nullptr, 0), 0);
    EXPECT_EQ(out, nullptr);
    // Output pointers the caller leaves out are not written.
    EXPECT_EQ(Call(&Exports::IsOnlineDevice, L"USB001", nullptr, nullptr), 0);
    EXPECT_EQ(Call(&Exports::GetConnectedUSBDevices, nullptr), 0);
    EXPECT_EQ(Call(&Exports::GetDeviceInformation, L"host.invalid", nullptr, nullptr), 0);
}

TEST_F(ExportTable, FreeDeviceListFreesOnceAndClearsTheHandleWhateverHappens)
{
    HGLOBAL block = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, 8);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(Call(&Exports::FreeDeviceList, &block), 0);
    EXPECT_EQ(block, nullptr);
    EXPECT_EQ(Call(&Exports::FreeDeviceList, &block), 6);
    EXPECT_EQ(Call(&Exports::FreeDeviceList, nullptr), 6);
    // A handle the system refuses: its error, and the handle cleared anyway.
    HGLOBAL stale = GlobalAlloc(GMEM_MOVEABLE, 8);
    ASSERT_EQ(GlobalFree(stale), nullptr);
    HGLOBAL again = stale;
    EXPECT_EQ(Call(&Exports::FreeDeviceList, &again), ERROR_INVALID_HANDLE);
    EXPECT_EQ(again, nullptr);
}

TEST_F(ExportTable, SelfRegistrationHasNothingToRegister)
{
    void* object = reinterpret_cast<void*>(1);
    const CLSID anyClass = {0x12345678, 0x1234, 0x1234, {1, 2, 3, 4, 5, 6, 7, 8}};
    EXPECT_EQ(Call(&Exports::DllGetClassObject, anyClass, IID_IUnknown, &object), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(Call(&Exports::DllCanUnloadNow), S_OK);
    EXPECT_EQ(Call(&Exports::DllRegisterServer), S_OK);
    EXPECT_EQ(Call(&Exports::DllUnregisterServer), S_OK);
}

}  // namespace
}  // namespace scout_test
