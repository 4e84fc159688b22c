// The export table as a host binds it: argument checks, result codes, the
// block free, and the dialog exports: the dialog shown under its modal
// guard, its result and document, the copy of GetDeviceList3, and dialog
// modes 2 to 4 with their web login against printer-sim's test hosts.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>
#include <vector>

#include "sim/harness/ChildProcess.h"
#include "sim/harness/PrinterSim.h"
#include "sim/harness/TestNetwork.h"
#include "tessel/clock.h"
#include "tessel/ui.h"
#include "win/controls.h"
#include "win/input.h"
#include "win/listview.h"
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

// The dialog exports open the dialog in mode 1, which searches as it opens,
// and modes 2 to 4 ask the option document's printers: the tests run in a
// network of their own.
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
    // A call kept out gives up after the guard's 100 ms: well within this
    // bound, however busy the machine, and far short of the holder's dialog,
    // which stays until the test closes it.
    constexpr long long kGivesUpWithinMs = 10000;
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
    EXPECT_LT(otherThread.took.count(), kGivesUpWithinMs);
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
    EXPECT_LT(fromHere.took.count(), kGivesUpWithinMs);
    holder.Tell("end");
    EXPECT_EQ(holder.Wait(tessel::harness::kChildWaitMs), 0);
}

// A host that answers the dialog's questions itself (no message box shows)
// and keeps the names of the events it was asked.
class AnsweringHost : public IAppHandler {
public:
    int OnAddDevice(HGLOBAL, HGLOBAL*) override { return 1; }
    int OnControlEvent(const wchar_t* eventName, HGLOBAL, const wchar_t*, int* handled) override
    {
        events.emplace_back(eventName);
        *handled = 1;
        return IDYES;
    }
    std::vector<std::wstring> events;
};

// An option document's network device: its name is the text of column 1.
std::wstring ModeDevice(const std::string& name, const std::string& address, const std::string& model)
{
    const std::wstring n(name.begin(), name.end());
    const std::wstring a(address.begin(), address.end());
    const std::wstring m(model.begin(), model.end());
    return L"<device><devicename>" + n + L"</devicename><modelname>" + m + L"</modelname><ipaddress>" + a +
           L"</ipaddress><iotype>Network</iotype><column1>" + n + L"</column1><column2>" + a + L"</column2></device>";
}

// The dialog's rows as its list shows them: the texts of column 1, "+" in
// front of a checked one, a space between rows.
std::wstring ShownRows(HWND dialog)
{
    HWND list = GetDlgItem(dialog, 1111);
    std::wstring rows;
    const int count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    for (int row = 0; row < count; ++row) {
        wchar_t text[128] = {};
        LVITEMW item{};
        item.iSubItem = 1;
        item.pszText = text;
        item.cchTextMax = 128;
        SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
        const UINT state =
            static_cast<UINT>(SendMessageW(list, LVM_GETITEMSTATE, static_cast<WPARAM>(row), LVIS_STATEIMAGEMASK));
        rows += (rows.empty() ? L"" : L" ") + std::wstring(state >> 12 == 2 ? L"+" : L"") + text;
    }
    return rows;
}

// Dialog modes 2 to 4 as a host runs them through the export, against
// printer-sim's test hosts: one behind a web login (admin / s3cret), one of
// another model than the document says, one where nothing answers.
TEST_F(ExportTable, DialogModesTwoToFourGiveTheirResultsAndDocuments)
{
    tessel::harness::TestNetwork network;
    std::vector<std::unique_ptr<tessel::harness::ChildProcess>> sims;
    std::vector<std::string> addresses;
    struct Printer {
        const char* model;
        bool webLogin;
    };
    for (const Printer& printer :
         {Printer{"LX-4200", false}, Printer{"LX-9000", false}, Printer{"LX-4200", true}, Printer{nullptr, false}}) {
        std::string why;
        tessel::harness::TestHost* host = network.AddHost(&why);
        ASSERT_NE(host, nullptr) << why;
        addresses.push_back(host->IPv4());
        if (!printer.model)
            continue;
        std::vector<std::string> arguments = {"--snmp", "--community", "public", "--device-id",
                                              std::string("MFG:Halvern;MDL:") + printer.model + ";CMD:PJL;"};
        if (printer.webLogin)
            arguments.insert(arguments.end(),
                             {"--http-port", "80", "--bind-any", "--web-user", "admin", "--web-password", "s3cret"});
        sims.push_back(std::make_unique<tessel::harness::ChildProcess>());
        ASSERT_TRUE(tessel::harness::StartPrinterSim(*sims.back(), arguments, host));
    }
    const std::wstring plain = ModeDevice("Plain", addresses[0], "LX-4200");
    const std::wstring other = ModeDevice("Other", addresses[1], "LX-4200");
    const std::wstring web = ModeDevice("Web", addresses[2], "LX-4200");
    const std::wstring silent = ModeDevice("Silent", addresses[3], "LX-4200");
    const std::wstring saved = L"<login_id>admin</login_id><login_issavedid>1</login_issavedid>";

    struct Case {
        const char* name;
        int mode;
        std::wstring devices;  // the option document's, the last one on top
        std::wstring extra;
        const wchar_t* password;  // typed into the login dialog; null: none opens; "": cancelled
        const wchar_t* rows;      // as the dialog shows them, "+" before a checked one (null: not shown)
        int check;                // the row checked in the dialog (-1: none)
        int choice;               // the profile option clicked first (0: none)
        int button;               // pressed in the dialog
        int result;
        int modal;
        const char* written;        // the document's devices
        const char* loginPassword;  // its attributes in modes 3 and 4
        const char* update;
        const wchar_t* events;  // the host was asked
    } cases[] = {
        {"mode 2: the status of each, one deleted", 2, plain + other + silent, L"", nullptr, L"Silent Other Plain", 2,
         0, 9002, 0, IDOK, "Plain", "", "", L"deletebtn.onclick"},
        {"mode 2: Cancel", 2, plain, L"", nullptr, L"Plain", -1, 0, 1012, 0, IDCANCEL, "", "", "", L""},
        {"mode 3: a refused login closes with 1323", 3, plain + web, saved, L"wrong", nullptr, -1, 0, 0, 1323, IDCANCEL,
         "", "wrong", "1", L"loginwindow.failauthentication"},
        {"mode 3: the login cancelled", 3, plain + web, saved, L"", nullptr, -1, 0, 0, 0, IDCANCEL, "", "", "1", L""},
        {"mode 3: logged in, the top device saved", 3, plain + web, saved, L"s3cret", L"+Web Plain", -1, 0, 1112, 0,
         IDOK, "Web", "s3cret", "1", L"savebtn.onclick"},
        {"mode 3: the default profile chosen", 3, plain, L"", nullptr, L"+Plain", -1, 1109, 1112, 0, IDOK, "Plain", "",
         "0", L"savebtn.onclick"},
        {"mode 4: a printer without a login on top, saved", 4, plain + other, L"", nullptr, L"+Other Plain", -1, 0,
         1008, 0, IDOK, "Other", "", "0", L"savebtn.onclick"},
        {"mode 4 with the colour tool open: the second Cancel", 4, plain, L"<isopenedcts>1</isopenedcts>", nullptr,
         L"+Plain", -1, 0, 1027, 0, IDCANCEL, "", "", "1", L""},
        {"mode 3: no device, no login step", 3, L"", L"", nullptr, L"", -1, 0, 1012, 0, IDCANCEL, "", "", "1", L""},
    };
    tessel::platform::UseHeadlessScreen();
    // The time-outs of the printer that does not answer pass on a virtual
    // clock that runs ten times as fast as real time beside the dialog.
    tessel::platform::VirtualClock clock;
    clock.Install();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring options = L"<option><dialogmode>" + std::to_wstring(c.mode) +
                                     L"</dialogmode><appname>ExportTable</appname>" + c.extra + L"<devicelist>" +
                                     c.devices + L"</devicelist></option>";
        bool loginSeen = false;
        bool dialogSeen = false;
        // The login dialog first (when one opens), then the search dialog;
        // each step waits (bounded) for its window to be the active one.
        std::function<void(int)> step = [&](int tries) {
            HWND active = GetActiveWindow();
            const bool login = active && GetDlgItem(active, 1119) && !GetDlgItem(active, 1111);
            const bool dialog = active && GetDlgItem(active, 1111);
            if (!login && !dialog) {
                if (tries < 200) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                    tessel::platform::RunWhenIdle([&step, tries] { step(tries + 1); });
                }
                return;
            }
            if (login) {
                EXPECT_FALSE(loginSeen);
                loginSeen = true;
                wchar_t id[64] = {};
                GetDlgItemTextW(active, 1047, id, 64);
                EXPECT_STREQ(id, L"admin") << "the saved ID";
                if (!c.password || !*c.password) {
                    PostMessageW(active, WM_COMMAND, MAKEWPARAM(1011, BN_CLICKED), 0);
                } else {
                    SetDlgItemTextW(active, 1119, c.password);
                    PostMessageW(active, WM_COMMAND, MAKEWPARAM(1006, BN_CLICKED), 0);
                }
                tessel::platform::RunWhenIdle([&step] { step(0); });
                return;
            }
            dialogSeen = true;
            EXPECT_EQ(ShownRows(active), c.rows ? c.rows : L"-");
            if (c.check >= 0) {
                LVITEMW item{};
                item.state = INDEXTOSTATEIMAGEMASK(2);
                item.stateMask = LVIS_STATEIMAGEMASK;
                SendMessageW(GetDlgItem(active, 1111), LVM_SETITEMSTATE, static_cast<WPARAM>(c.check),
                             reinterpret_cast<LPARAM>(&item));
            }
            if (c.choice)
                SendMessageW(GetDlgItem(active, c.choice), BM_CLICK, 0, 0);
            if (c.choice)
                SendMessageW(GetDlgItem(active, c.choice), BM_CLICK, 0, 0);
            PostMessageW(active, WM_COMMAND, MAKEWPARAM(c.button, BN_CLICKED), 0);
        };
        std::atomic<bool> stop{false};
        std::thread ticker([&] {
            while (!stop) {
                clock.Advance(10);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        const size_t threads = ThreadCount();
        AnsweringHost host;
        HGLOBAL out = nullptr;
        int modal = 7;
        tessel::platform::RunWhenIdle([&step] { step(0); });
        const int result = Call(&Exports::GetDeviceList_LCode, nullptr, "EN", options.c_str(), &modal, &out, &host);
        EXPECT_EQ(ThreadCount(), threads);
        stop = true;
        ticker.join();
        EXPECT_EQ(loginSeen, c.password != nullptr);
        EXPECT_EQ(dialogSeen, c.rows != nullptr);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(modal, c.modal);
        std::wstring events;
        for (const std::wstring& event : host.events)
            events += (events.empty() ? L"" : L" ") + event;
        EXPECT_EQ(events, c.events);
        const DeviceListDocument document = ParseDeviceList(Take(out));
        ASSERT_TRUE(document.parsed);
        std::string written;
        for (const DeviceEntry& entry : document.entries)
            written +=
                (written.empty() ? "" : " ") + (entry.text.count("devicename") ? entry.text.at("devicename") : "?");
        EXPECT_EQ(written, c.written);
        if (c.mode == 2) {
            EXPECT_EQ(document.attributes.count("loginid"), 0u);
        } else {
            EXPECT_EQ(document.attributes.at("loginid"), c.extra == saved ? "admin" : "");
            EXPECT_EQ(document.attributes.at("loginpassword"), c.loginPassword);
            EXPECT_EQ(document.attributes.at("update"), c.update);
        }
    }
    clock.Uninstall();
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
