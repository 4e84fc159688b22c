// Device lists at scale, timed: the wizard's device-list page and ScoutDlg's
// search dialog (loaded by name, as TesselApp loads it) with N devices, beside
// the layer's list view filled with N plain rows. For each N it prints the
// time to fill (until the window has painted its rows), to sort by a column
// (a click on the column's title as a person clicks it; the page does not
// sort) and to step 200 rows with the Down key (given only where the keys
// move the list's focused row; the search dialog's list swallows Up and
// Down), each the median of the runs
// with their range; then the ratio to the list view and the growth from
// 1,000 to 3,000. A dialog's fill is its opening with the devices less its
// opening with one. Mode 1 searches N USB printers, simulated in the bench's
// own process on a USB tree of its own; modes 3 and 5 read N devices from the
// option document and the stored list. Last, ScoutDlg's update mode opens on
// a stored list of 10,000 devices (timed until it shows and until its status
// refresh has ended), and the dialog opens on an option document whose one
// device carries 100,000 attributes.
//   device_lists [--runs R] [--sizes 10,100,1000,3000] [--stored N]
//                [--attributes N] [--only SUBJECT,...]
// SUBJECT: listview, page, mode1, mode3 or mode5 (default: all).
// The dialog's network devices are at 127.x.y.z, on the loopback of a network
// namespace of the bench's own, which it enters first.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "app/program/AppSettings.h"
#include "app/wizard/CDlgDeviceList.h"
#include "app/wizard/CZELPropertySheet.h"
#include "scout/service/ScoutDlg.h"
#include "sim/harness/TempRegistry.h"
#include "sim/harness/TestNetwork.h"
#include "sim/model/PrinterUsbFace.h"
#include "tessel/ui.h"
#include "tessel/usbbus.h"
#include "testing/temp_folder.h"
#include "win/clock.h"
#include "win/header.h"
#include "win/listview.h"
#include "win/module.h"
#include "win/wtext.h"

namespace {

namespace tp = tessel::platform;
using Clock = std::chrono::steady_clock;

constexpr int kDownKeys = 200;
// The list's place in the page and the reference list view's size.
constexpr int kListWidth = 602;
constexpr int kListHeight = 212;

double Ms(Clock::time_point from)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - from).count();
}

// One figure of one subject at one size, over the runs. answer: the longest
// the dialog's thread took to answer a message while it filled and worked;
// cancel: from a click on Cancel while the search runs to the dialog's end.
struct Figures {
    std::vector<double> fill, sort, keys, answer, cancel;
};

// A thread of the bench's own that sends the window a message every 10 ms
// and keeps the longest wait for its answer: how long a click or a
// repaint would have waited.
class AnswerProbe {
public:
    ~AnswerProbe() { Stop(); }
    void Watch(HWND window)
    {
        if (thread_.joinable() || !window)
            return;
        thread_ = std::thread([this, window] {
            while (!stop_) {
                const auto start = Clock::now();
                DWORD_PTR result = 0;
                if (!SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 1000, &result) &&
                    GetLastError() != ERROR_TIMEOUT)
                    break;
                longest_ = std::max(longest_.load(), Ms(start));
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            done_ = true;
        });
    }
    // Called on the window's thread: serves the probe's last message while
    // it ends. The longest wait, -1 when it never watched.
    double Stop()
    {
        if (!thread_.joinable())
            return -1;
        stop_ = true;
        while (!done_) {
            tp::ProcessPendingMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        thread_.join();
        return longest_;
    }

private:
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> done_{false};
    std::atomic<double> longest_{0};
};

// subject -> size -> figures
std::map<std::string, std::map<int, Figures>> gResults;

void Settle(HWND window)
{
    if (window)
        UpdateWindow(window);
    tp::ProcessPendingMessages();
}

int FocusedRow(HWND list)
{
    return static_cast<int>(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
}

// The subjects whose list took none of the Down keys (the search dialog's
// list swallows Up and Down): no key figure is given for them.
std::map<std::string, bool> gKeysIgnored;

// Steps the list with the Down keys and appends the time to figures, when
// the keys moved its focused row; notes the subject otherwise.
void PressDownKeys(HWND list, HWND top, const std::string& subject, std::vector<double>* figures)
{
    SetFocus(list);
    Settle(top);
    const int before = FocusedRow(list);
    const auto start = Clock::now();
    for (int i = 0; i < kDownKeys; ++i) {
        tp::InjectKeyPress(VK_DOWN);
        Settle(top);
    }
    const double ms = Ms(start);
    if (FocusedRow(list) != before)
        figures->push_back(ms);
    else
        gKeysIgnored[subject] = true;
}

// A click on the title of the list's column, as a person makes it.
void ClickColumnTitle(HWND list, int column, HWND top)
{
    HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
    RECT item{};
    if (!header || !SendMessageW(header, HDM_GETITEMRECT, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&item)))
        return;
    POINT at{(item.left + item.right) / 2, (item.top + item.bottom) / 2};
    ClientToScreen(header, &at);
    tp::InjectClick(at.x, at.y);
    Settle(top);
}

std::wstring Numbered(const wchar_t* stem, int i)
{
    return stem + std::to_wstring(i);
}

// ---------------------------------------------------------------------------
// The layer's list view: N plain rows, five columns, check boxes

LRESULT CALLBACK PlainWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(window, message, wParam, lParam);
}

// The layer's list view does not sort itself: its parent puts the rows'
// texts in the order of a column, as the search dialog's header does.
void SortByColumn(HWND list, int column)
{
    const int count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    std::vector<std::vector<std::wstring>> rows(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        for (int c = 1; c <= 4; ++c) {
            wchar_t text[64] = {};
            LVITEMW item{};
            item.iSubItem = c;
            item.cchTextMax = 64;
            item.pszText = text;
            SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
            rows[static_cast<size_t>(i)].push_back(text);
        }
    }
    std::stable_sort(rows.begin(), rows.end(), [column](const auto& a, const auto& b) {
        return a[static_cast<size_t>(column - 1)] < b[static_cast<size_t>(column - 1)];
    });
    for (int i = 0; i < count; ++i) {
        for (int c = 1; c <= 4; ++c) {
            LVITEMW item{};
            item.iSubItem = c;
            item.pszText = const_cast<wchar_t*>(rows[static_cast<size_t>(i)][static_cast<size_t>(c - 1)].c_str());
            SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
        }
    }
}

void RunListView(int n)
{
    static const bool registered = [] {
        WNDCLASSW kind{};
        kind.lpfnWndProc = PlainWindow;
        kind.lpszClassName = L"DeviceListsBench";
        return RegisterClassW(&kind) != 0;
    }();
    (void)registered;
    HWND top = CreateWindowExW(0, L"DeviceListsBench", L"list view", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20,
                               kListWidth + 40, kListHeight + 60, nullptr, nullptr, nullptr, nullptr);
    HWND list = CreateWindowExW(0, WC_LISTVIEWW, L"",
                                WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS, 10,
                                10, kListWidth, kListHeight, top, nullptr, nullptr, nullptr);
    SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT | LVS_EX_CHECKBOXES | LVS_EX_GRIDLINES);
    const int widths[5] = {30, 110, 140, 90, 227};
    for (int c = 0; c < 5; ++c) {
        LVCOLUMNW column{};
        column.mask = LVCF_WIDTH | LVCF_TEXT;
        column.cx = widths[c];
        column.pszText = const_cast<wchar_t*>(L"Title");
        SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&column));
    }
    Settle(top);
    Figures& f = gResults["list view"][n];

    auto start = Clock::now();
    for (int i = 0; i < n; ++i) {
        LVITEMW item{};
        item.mask = LVIF_TEXT | LVIF_PARAM;
        item.iItem = i;
        item.lParam = i;
        item.pszText = const_cast<wchar_t*>(L"");
        const int row = static_cast<int>(SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
        const std::wstring texts[4] = {L"Halvern LX-4200 Series", Numbered(L"USB", 1000 + i),
                                       Numbered(L"Room ", (i * 7919) % n), L"HLX4200_V1.00.01.10"};
        for (int c = 1; c <= 4; ++c) {
            LVITEMW sub{};
            sub.iSubItem = c;
            sub.pszText = const_cast<wchar_t*>(texts[c - 1].c_str());
            SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&sub));
        }
    }
    Settle(top);
    f.fill.push_back(Ms(start));

    start = Clock::now();
    SortByColumn(list, 3);
    Settle(top);
    f.sort.push_back(Ms(start));

    PressDownKeys(list, top, "list view", &f.keys);
    DestroyWindow(top);
    tp::ProcessPendingMessages();
}

// ---------------------------------------------------------------------------
// The wizard's device-list page: N USB printers of the package's model

void RunPage(int n)
{
    Figures& f = gResults["wizard page"][n];
    CZELPropertySheet sheet(kIdsSheetCaption, nullptr, kDeviceListPage);
    CDlgDeviceList& page = sheet.deviceListPage;
    page.searchOnActivation = 0;
    sheet.SetWizardMode();
    tp::RunWhenIdle([&] {
        HWND list = GetDlgItem(page.m_hWnd, CDlgDeviceList::kListId);
        page.ShownDevices.clear();
        for (int i = 0; i < n; ++i) {
            AppDeviceInfoRecord record;
            record.connectionKind = 1;
            record.portName = Numbered(L"USB", 1000 + i).c_str();
            record.modelName = L"Halvern LX-4200 Series";
            record.firmwareVersion = L"HLX4200_V1.00.01.10";
            page.ShownDevices.emplace_back(record.portName, record);
        }
        const auto start = Clock::now();
        page.FillDeviceRows();
        Settle(sheet.m_hWnd);
        f.fill.push_back(Ms(start));
        PressDownKeys(list, sheet.m_hWnd, "wizard page", &f.keys);
        sheet.EndDialog(IDCANCEL);
    });
    sheet.DoModal();
}

// ---------------------------------------------------------------------------
// ScoutDlg's search dialog

class BenchHost : public IAppHandler {
public:
    int OnAddDevice(HGLOBAL, HGLOBAL*) override { return 1; }
    int OnControlEvent(const wchar_t*, HGLOBAL, const wchar_t*, int* handled) override
    {
        *handled = 1;
        return IDCANCEL;
    }
};

std::wstring Address(int i)
{
    return L"127.1." + std::to_wstring(i / 250) + L"." + std::to_wstring(1 + i % 250);
}

std::wstring Mac(int i)
{
    wchar_t text[16];
    swprintf(text, 16, L"02ABCD%06X", i);
    return text;
}

// Mode 3's option document: N network printers with their list texts.
std::wstring Mode3Options(int n)
{
    std::wstring devices;
    for (int i = 0; i < n; ++i) {
        const std::wstring name = Numbered(L"Printer ", i);
        devices += L"<device><devicename>" + name + L"</devicename><modelname>Halvern LX-4200</modelname><ipaddress>" +
                   Address(i) + L"</ipaddress><macaddress>" + Mac(i) + L"</macaddress><iotype>Network</iotype>" +
                   L"<column1>" + name + L"</column1><column2>" + Address(i) + L"</column2><column3>Floor " +
                   std::to_wstring((i * 7919) % n) + L"</column3><column4>sRGB</column4><column5>Office</column5>" +
                   L"</device>";
    }
    return L"<?xml version=\"1.0\" encoding=\"UTF-16\"?><option><basiccolumn>2</basiccolumn>"
           L"<dialogmode>3</dialogmode><appname>BENCH</appname><vendor>Halvern</vendor><devicelist>" +
           devices + L"</devicelist></option>";
}

// Mode 1's options: the search enumerates the USB ports alone.
std::wstring Mode1Options()
{
    return L"<?xml version=\"1.0\" encoding=\"UTF-16\"?><option><basiccolumn>3</basiccolumn>"
           L"<dialogmode>1</dialogmode><appname>BENCH</appname><iotype>Local</iotype><showstatusicon>0"
           L"</showstatusicon><vendor>Halvern</vendor></option>";
}

// N simulated USB printers of the package's model on root hubs of 250
// ports, installed as the process's USB tree.
std::shared_ptr<tp::usb::Bus> PlugUsbPrinters(int n)
{
    auto bus = std::make_shared<tp::usb::Bus>();
    tp::usb::NodeId hub = 0;
    for (int i = 0; i < n; ++i) {
        if (i % 250 == 0)
            hub = bus->AddRootHub(250);
        tessel::sim::PrinterModel::Identity identity;
        char serial[32];
        std::snprintf(serial, sizeof serial, "HLX42%08d", i);
        identity.serialNumber = serial;
        identity.location = "Floor " + std::to_string((i * 7919) % n);
        bus->Plug(hub, static_cast<BYTE>(1 + i % 250),
                  std::make_shared<tessel::sim::PrinterUsbFace>(std::make_shared<tessel::sim::PrinterModel>(identity)));
    }
    tp::usb::InstallBus(bus);
    return bus;
}

std::wstring Mode5Options()
{
    return L"<?xml version=\"1.0\" encoding=\"UTF-16\"?><option><basiccolumn>3</basiccolumn>"
           L"<dialogmode>5</dialogmode><appname>BENCH</appname><vendor>Halvern</vendor></option>";
}

// The stored list of the application BENCH with N USB printers (not
// plugged in: the status refresh finds none of them at once).
void WriteStoredList(const std::string& dataFolder, int n)
{
    const std::string folder = dataFolder + "/Halvern/NOLT/BENCH";
    std::string command = "mkdir -p '" + folder + "'";
    if (std::system(command.c_str()) != 0)
        return;
    std::ofstream file(folder + "/devices.xml", std::ios::binary | std::ios::trunc);
    file << "<?xml version=\"1.0\"?><devicelist version=\"1.0.1\">";
    for (int i = 0; i < n; ++i) {
        file << "<device><devicename>Printer " << i << "</devicename><modelname>Halvern LX-4200</modelname>"
             << "<ipaddress>USB" << 10000 + i << "</ipaddress><iotype>Local</iotype>"
             << "<productname>Halvern LX-4200</productname><location>Floor " << (i * 7919) % n
             << "</location><mode>5</mode></device>";
    }
    file << "</devicelist>";
}

// The search dialog's window, once it shows (the active window then).
HWND FindDialog()
{
    HWND active = GetActiveWindow();
    return active && IsWindowVisible(active) && GetDlgItem(active, 1111) ? active : nullptr;
}

// Whether the dialog's work after showing its rows has ended: update mode's
// status refresh (Refresh is enabled again), a search (its button reads
// "Search" again).
bool RefreshEnded(HWND dialog)
{
    return IsWindowEnabled(GetDlgItem(dialog, 9015));
}

bool SearchEnded(HWND dialog)
{
    wchar_t text[32] = {};
    GetWindowTextW(GetDlgItem(dialog, 1014), text, 32);
    return std::wstring(text) == L"Search";
}

// Opens the dialog with the options and times it until it shows its `rows`
// rows; then, once `ended` says so, a click on the title of column
// `sortColumn` and the Down keys. Returns the time to show (ms), -1 when it
// never did; with `finished` the time until `ended` says so goes there.
double RunDialog(GetDeviceList_LCode_FN show, FreeDeviceList_FN release, const std::wstring& options, int rows,
                 int sortColumn, Figures* f, bool (*ended)(HWND) = RefreshEnded, const std::string& subject = "dialog",
                 double* finished = nullptr)
{
    BenchHost host;
    double shown = -1;
    const auto start = Clock::now();
    AnswerProbe probe;
    std::function<void()> poll;
    poll = [&] {
        HWND dialog = FindDialog();
        HWND list = dialog ? GetDlgItem(dialog, 1111) : nullptr;
        const int count = list ? static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0)) : 0;
        if (dialog && f)
            probe.Watch(dialog);
        if (count < rows && Ms(start) < 600000) {
            tp::RunWhenIdle(poll);
            return;
        }
        Settle(dialog);
        shown = Ms(start);
        if (f)
            f->fill.push_back(shown);
        if (finished && dialog) {
            // What the refresh sends is served as soon as it comes.
            while (!ended(dialog) && Ms(start) < 600000) {
                tp::ProcessPendingMessages();
                MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_ALLINPUT);
            }
            *finished = ended(dialog) ? Ms(start) : -1;
        }
        // Update mode sorts once its status refresh has ended, mode 1 once
        // its search has; the list of modes 3 and 4 shows only once its
        // search area is open, which searches: they are not sorted here.
        if (f && sortColumn > 0 && dialog) {
            const auto waited = Clock::now();
            while (!ended(dialog) && Ms(waited) < 120000) {
                tp::ProcessPendingMessages();
                Sleep(1);
            }
            if (const double longest = probe.Stop(); longest >= 0)
                f->answer.push_back(longest);
            Settle(dialog);
            auto sortStart = Clock::now();
            ClickColumnTitle(list, sortColumn, dialog);
            f->sort.push_back(Ms(sortStart));
            PressDownKeys(list, dialog, subject, &f->keys);
        }
        if (f && sortColumn <= 0) {
            if (const double longest = probe.Stop(); longest >= 0)
                f->answer.push_back(longest);
        }
        if (dialog)
            PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    };
    tp::RunWhenIdle(poll);
    int modal = 0;
    HGLOBAL out = nullptr;
    show(nullptr, "EN", options.c_str(), &modal, &out, &host);
    if (out)
        release(&out);
    return shown;
}

// Opens the dialog and clicks Cancel as soon as its first row shows while
// its search still runs; appends the time from the click to the dialog's
// end (nothing when the search had ended by then).
void RunCancel(GetDeviceList_LCode_FN show, FreeDeviceList_FN release, const std::wstring& options,
               std::vector<double>* figures)
{
    BenchHost host;
    const auto start = Clock::now();
    Clock::time_point clicked{};
    bool running = false;
    std::function<void()> poll;
    poll = [&] {
        HWND dialog = FindDialog();
        HWND list = dialog ? GetDlgItem(dialog, 1111) : nullptr;
        const int count = list ? static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0)) : 0;
        if (count < 1 && Ms(start) < 600000) {
            tp::RunWhenIdle(poll);
            return;
        }
        running = dialog && !SearchEnded(dialog);
        clicked = Clock::now();
        if (dialog) {
            HWND cancel = GetDlgItem(dialog, IDCANCEL);
            PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
        }
    };
    tp::RunWhenIdle(poll);
    int modal = 0;
    HGLOBAL out = nullptr;
    show(nullptr, "EN", options.c_str(), &modal, &out, &host);
    if (running)
        figures->push_back(Ms(clicked));
    if (out)
        release(&out);
}

// ---------------------------------------------------------------------------

double Median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

std::string Cell(const std::vector<double>& v)
{
    if (v.empty())
        return "-";
    char text[64];
    std::snprintf(text, sizeof text, "%.1f [%.1f-%.1f]", Median(v), *std::min_element(v.begin(), v.end()),
                  *std::max_element(v.begin(), v.end()));
    return text;
}

std::vector<int> ParseSizes(const std::string& text)
{
    std::vector<int> sizes;
    size_t from = 0;
    while (from < text.size()) {
        const size_t comma = text.find(',', from);
        sizes.push_back(std::atoi(text.substr(from, comma - from).c_str()));
        if (comma == std::string::npos)
            break;
        from = comma + 1;
    }
    return sizes;
}

}  // namespace

int main(int argc, char** argv)
{
    int runs = 5;
    std::vector<int> sizes = {10, 100, 1000, 3000};
    int stored = 10000;
    int attributes = 100000;
    std::string only;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--runs")
            runs = std::max(1, std::atoi(argv[i + 1]));
        else if (option == "--sizes")
            sizes = ParseSizes(argv[i + 1]);
        else if (option == "--stored")
            stored = std::atoi(argv[i + 1]);
        else if (option == "--attributes")
            attributes = std::atoi(argv[i + 1]);
        else if (option == "--only")
            only = argv[i + 1];
    }
    auto wanted = [&only](const char* subject) {
        return only.empty() || ("," + only + ",").find("," + std::string(subject) + ",") != std::string::npos;
    };
    // Before any thread: the dialog's devices are on this loopback only.
    std::string why;
    if (!tessel::harness::TestNetwork::EnterOwnNamespace(&why)) {
        std::fprintf(stderr, "device_lists: no network namespace of its own: %s\n", why.c_str());
        return 1;
    }
    TempFolder data;
    TempFolder runtime;
    setenv("XDG_DATA_HOME", data.Native().c_str(), 1);
    setenv("XDG_RUNTIME_DIR", runtime.Native().c_str(), 1);
    tessel::harness::TempRegistry registry;
    tp::UseHeadlessScreen();
    tp::SetMessageBoxResponder([](const tp::MessageBoxRecord&) { return IDOK; });

    HMODULE scout = LoadLibraryW(L"ScoutDlg.dll");
    auto show = scout ? reinterpret_cast<GetDeviceList_LCode_FN>(
                            reinterpret_cast<void (*)()>(GetProcAddress(scout, "GetDeviceList_LCode")))
                      : nullptr;
    auto release =
        scout
            ? reinterpret_cast<FreeDeviceList_FN>(reinterpret_cast<void (*)()>(GetProcAddress(scout, "FreeDeviceList")))
            : nullptr;
    if (!show || !release) {
        std::fprintf(stderr, "device_lists: ScoutDlg.dll or its exports not found\n");
        return 1;
    }

    for (int run = 0; run < runs; ++run) {
        // The dialog's own opening with one device (mode 3 logs in to it) is
        // taken off its fills.
        if (wanted("mode1")) {
            auto bus = PlugUsbPrinters(1);
            RunDialog(show, release, Mode1Options(), 1, 0, &gResults["dialog mode 1"][1]);
            tp::usb::InstallBus(nullptr);
        }
        if (wanted("mode3"))
            RunDialog(show, release, Mode3Options(1), 1, 0, &gResults["dialog mode 3"][1]);
        if (wanted("mode5")) {
            WriteStoredList(data.Native(), 1);
            RunDialog(show, release, Mode5Options(), 1, 0, &gResults["dialog mode 5"][1]);
        }
        for (int n : sizes) {
            std::fprintf(stderr, "run %d, N = %d\n", run + 1, n);
            if (wanted("listview"))
                RunListView(n);
            if (wanted("page"))
                RunPage(n);
            if (wanted("mode1")) {
                auto bus = PlugUsbPrinters(n);
                RunDialog(show, release, Mode1Options(), n, 3, &gResults["dialog mode 1"][n], SearchEnded,
                          "dialog mode 1");
                RunCancel(show, release, Mode1Options(), &gResults["dialog mode 1"][n].cancel);
                tp::usb::InstallBus(nullptr);
            }
            if (wanted("mode3"))
                RunDialog(show, release, Mode3Options(n), n, 0, &gResults["dialog mode 3"][n]);
            if (wanted("mode5")) {
                WriteStoredList(data.Native(), n);
                RunDialog(show, release, Mode5Options(), n, 3, &gResults["dialog mode 5"][n], RefreshEnded,
                          "dialog mode 5");
            }
        }
    }

    // A dialog's fill: its opening with the devices less its opening with one.
    for (auto& [subject, bySize] : gResults) {
        const auto one = bySize.find(1);
        if (one == bySize.end() || subject.rfind("dialog", 0) != 0)
            continue;
        const double base = Median(one->second.fill);
        for (auto& [n, f] : bySize)
            if (n > 1)
                for (double& value : f.fill)
                    value = std::max(0.0, value - base);
        std::printf("%s opens with one device in %s ms; its fills below are less that median\n", subject.c_str(),
                    Cell(one->second.fill).c_str());
        bySize.erase(one);
    }
    std::printf("Times in ms, median [min-max] of %d runs; keys: %d Down keys\n", runs, kDownKeys);
    std::printf("%-14s %6s  %-26s %-26s %-26s\n", "subject", "N", "fill", "sort", "keys");
    for (const auto& [subject, bySize] : gResults)
        for (const auto& [n, f] : bySize)
            std::printf("%-14s %6d  %-26s %-26s %-26s\n", subject.c_str(), n, Cell(f.fill).c_str(),
                        Cell(f.sort).c_str(), Cell(f.keys).c_str());

    std::printf("\nThe dialog's thread while it fills and works (longest wait for an answer to a message), and a\n"
                "Cancel clicked at the first row while the search runs (until the dialog's end), in ms\n");
    for (const auto& [subject, bySize] : gResults)
        for (const auto& [n, f] : bySize)
            if (!f.answer.empty() || !f.cancel.empty())
                std::printf("%-14s %6d  answer %-26s cancel %-26s\n", subject.c_str(), n, Cell(f.answer).c_str(),
                            Cell(f.cancel).c_str());

    for (const auto& [subject, ignored] : gKeysIgnored) {
        if (ignored)
            std::printf("%s: its list takes no Down keys (the focused row stays), so it has no key figure\n",
                        subject.c_str());
    }

    std::printf("\nRatio to the list view (medians) and growth 3000 / 1000\n");
    const auto& reference = gResults["list view"];
    for (const auto& [subject, bySize] : gResults) {
        if (subject == "list view")
            continue;
        for (const auto& [n, f] : bySize) {
            const auto ref = reference.find(n);
            if (ref == reference.end())
                continue;
            auto ratio = [](const std::vector<double>& a, const std::vector<double>& b) {
                return a.empty() || b.empty() || Median(b) <= 0 ? 0.0 : Median(a) / Median(b);
            };
            std::printf("%-14s %6d  fill %6.2f  sort %6.2f  keys %6.2f\n", subject.c_str(), n,
                        ratio(f.fill, ref->second.fill), ratio(f.sort, ref->second.sort),
                        ratio(f.keys, ref->second.keys));
        }
    }
    for (const auto& [subject, bySize] : gResults) {
        const auto a = bySize.find(1000);
        const auto b = bySize.find(3000);
        if (a == bySize.end() || b == bySize.end())
            continue;
        auto growth = [](const std::vector<double>& x, const std::vector<double>& y) {
            return x.empty() || y.empty() || Median(x) <= 0 ? 0.0 : Median(y) / Median(x);
        };
        std::printf("growth %-14s fill %5.2f  sort %5.2f  keys %5.2f\n", subject.c_str(),
                    growth(a->second.fill, b->second.fill), growth(a->second.sort, b->second.sort),
                    growth(a->second.keys, b->second.keys));
    }

    if (stored > 0 && wanted("mode5")) {
        // Then its status refresh to its end: each device's row sync and
        // the sync of every row at the end.
        std::vector<double> opens;
        std::vector<double> refreshed;
        WriteStoredList(data.Native(), stored);
        for (int run = 0; run < runs; ++run) {
            double finished = -1;
            opens.push_back(
                RunDialog(show, release, Mode5Options(), stored, 3, nullptr, RefreshEnded, "dialog", &finished));
            refreshed.push_back(finished);
        }
        std::printf("\nupdate mode on a stored list of %d devices: shown with every row after %s ms, its status "
                    "refresh ended after %s ms\n",
                    stored, Cell(opens).c_str(), Cell(refreshed).c_str());
    }
    if (attributes > 0 && wanted("mode3")) {
        // The option document of mode 3 with one device whose element
        // carries the attributes, beside the same without them.
        std::wstring many;
        for (int i = 0; i < attributes; ++i)
            many += L" a" + std::to_wstring(i) + L"=\"x\"";
        std::wstring options = Mode3Options(1);
        options.insert(options.find(L"<device>") + 7, many);
        std::vector<double> opens;
        for (int run = 0; run < runs; ++run)
            opens.push_back(RunDialog(show, release, options, 1, 0, nullptr));
        std::printf("an option document whose one device carries %d attributes: shown with its row after %s ms\n",
                    attributes, Cell(opens).c_str());
    }
    FreeLibrary(scout);
    return 0;
}
