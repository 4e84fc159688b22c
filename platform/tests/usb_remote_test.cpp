// A process that names a simulator's socket in TESSEL_USB_SIM sees its tree.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <unistd.h>

#include "tessel/usbremote.h"
#include "tessel/usbsimdevice.h"
#include "win/event.h"
#include "win/file.h"
#include "win/setupapi.h"
#include "win/usbprint.h"

using namespace tessel::platform::usb;

namespace {

std::vector<std::wstring> PrinterInstanceIds()
{
    std::vector<std::wstring> ids;
    HDEVINFO set =
        SetupDiGetClassDevsW(&GUID_DEVINTERFACE_USBPRINT, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    SP_DEVINFO_DATA device{};
    device.cbSize = sizeof device;
    for (DWORD i = 0; SetupDiEnumDeviceInfo(set, i, &device); ++i) {
        WCHAR id[256];
        if (SetupDiGetDeviceInstanceIdW(set, &device, id, 256, nullptr))
            ids.push_back(id);
    }
    SetupDiDestroyDeviceInfoList(set);
    return ids;
}

// Changes reach the client asynchronously.
bool WaitForCount(size_t count)
{
    for (int i = 0; i < 500; ++i) {
        if (PrinterInstanceIds().size() == count)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

std::shared_ptr<SimDevice> Printer(const std::wstring& serial)
{
    auto device = std::make_shared<SimDevice>();
    device->SetIds(0x3A5C, 0x0042);
    device->SetStrings(L"Halvern", L"LX", serial);
    return device;
}

// A device that stops answering: its transfers stay open and it does not
// take notice of a cancel either (as a frozen simulator).
class DeafPrinter : public SimDevice {
protected:
    void HandleBulkOut(const std::shared_ptr<Transfer>& transfer) override { Hold(transfer); }
    void HandleCancel(const std::shared_ptr<Transfer>&) override {}
};

TEST(UsbRemoteTest, ProcessSeesTheSimulatorsTreeAndItsChanges)
{
    std::string path = "/tmp/tessel-usb-test-" + std::to_string(::getpid()) + ".sock";
    BusServer server;
    ASSERT_TRUE(server.Listen(path));
    NodeId root = server.AddRootHub(2);
    NodeId first = server.Plug(root, 1, Printer(L"REM1"));
    ASSERT_NE(first, 0u);
    EXPECT_EQ(server.Plug(root, 1, Printer(L"X")), 0u) << "port taken";
    ::setenv("TESSEL_USB_SIM", path.c_str(), 1);

    // The first listing waits for the simulator's tree.
    std::vector<std::wstring> ids = PrinterInstanceIds();
    ASSERT_EQ(ids.size(), 1u);
    EXPECT_EQ(ids[0], L"USB\\VID_3A5C&PID_0042\\REM1");
    EXPECT_EQ(server.ClientCount(), 1u);

    // Transfers travel to the device in the simulator and back.
    std::wstring devicePath = L"\\\\?\\usb#vid_3a5c&pid_0042#rem1#{28d78fad-5a12-11d1-ae5b-0000f803a8c2}";
    HANDLE device = CreateFileW(devicePath.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                FILE_FLAG_OVERLAPPED, nullptr);
    ASSERT_NE(device, INVALID_HANDLE_VALUE);
    OVERLAPPED ov{};
    ov.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    BYTE data[100] = {1, 2, 3};
    DWORD done = 0;
    // The answer comes from the simulator's side, so the calls pend first.
    auto finish = [&](BOOL started) {
        return started || (GetLastError() == ERROR_IO_PENDING && GetOverlappedResult(device, &ov, &done, TRUE));
    };
    ASSERT_TRUE(finish(WriteFile(device, data, sizeof data, &done, &ov)));
    EXPECT_EQ(done, sizeof data);
    // The device stalls a class request it does not know.
    EXPECT_FALSE(finish(DeviceIoControl(device, IOCTL_USBPRINT_GET_LPT_STATUS, nullptr, 0, data, 1, &done, &ov)));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_GEN_FAILURE));
    // A read waits for data that never comes until it is cancelled.
    EXPECT_FALSE(ReadFile(device, data, sizeof data, &done, &ov));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_IO_PENDING));
    EXPECT_TRUE(CancelIo(device));
    EXPECT_FALSE(GetOverlappedResult(device, &ov, &done, TRUE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_OPERATION_ABORTED));
    CloseHandle(ov.hEvent);
    CloseHandle(device);

    server.Plug(root, 2, Printer(L"REM2"));
    EXPECT_TRUE(WaitForCount(2));
    // A device that leaves ends what its handles have in flight, and they stay dead.
    device = CreateFileW(devicePath.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                         FILE_FLAG_OVERLAPPED, nullptr);
    ASSERT_NE(device, INVALID_HANDLE_VALUE);
    ov.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    EXPECT_FALSE(ReadFile(device, data, sizeof data, &done, &ov));
    server.Unplug(first);
    EXPECT_TRUE(WaitForCount(1));
    EXPECT_EQ(PrinterInstanceIds()[0], L"USB\\VID_3A5C&PID_0042\\REM2");
    EXPECT_FALSE(GetOverlappedResult(device, &ov, &done, TRUE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DEVICE_NOT_CONNECTED));
    first = server.Plug(root, 1, Printer(L"REM1"));
    EXPECT_TRUE(WaitForCount(2));
    EXPECT_FALSE(finish(WriteFile(device, data, sizeof data, &done, &ov)));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DEVICE_NOT_CONNECTED));
    CloseHandle(ov.hEvent);
    CloseHandle(device);
    server.Unplug(first);
    EXPECT_TRUE(WaitForCount(1));

    // Threads that write to two printers at once each get every answer,
    // while a read of another thread waits.
    server.Plug(root, 1, Printer(L"REM3"));
    ASSERT_TRUE(WaitForCount(2));
    auto open = [](const wchar_t* serial, DWORD flags) {
        const std::wstring path =
            std::wstring(L"\\\\?\\usb#vid_3a5c&pid_0042#") + serial + L"#{28d78fad-5a12-11d1-ae5b-0000f803a8c2}";
        return CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, flags, nullptr);
    };
    HANDLE reader = open(L"rem2", FILE_FLAG_OVERLAPPED);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    OVERLAPPED readOv{};
    readOv.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    BYTE readData[16];
    EXPECT_FALSE(ReadFile(reader, readData, sizeof readData, &done, &readOv));
    std::atomic<int> answered{0};
    auto writer = [&](const wchar_t* serial) {
        HANDLE h = open(serial, 0);
        BYTE bytes[100] = {};
        DWORD n = 0;
        for (int i = 0; i < 300 && h != INVALID_HANDLE_VALUE; ++i)
            answered += WriteFile(h, bytes, sizeof bytes, &n, nullptr) && n == sizeof bytes;
        CloseHandle(h);
    };
    std::thread one(writer, L"rem2"), two(writer, L"rem3");
    one.join();
    two.join();
    EXPECT_EQ(answered.load(), 600);
    EXPECT_TRUE(CancelIo(reader));
    EXPECT_FALSE(GetOverlappedResult(reader, &readOv, &done, TRUE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_OPERATION_ABORTED));
    CloseHandle(readOv.hEvent);
    CloseHandle(reader);

    // A cancel ends a transfer in this process within a short time, whatever
    // the simulator does: a device that answers neither the transfer nor the
    // cancel, for a write and a read alike.
    auto deaf = std::make_shared<DeafPrinter>();
    deaf->SetIds(0x3A5C, 0x0042);
    deaf->SetStrings(L"Halvern", L"LX", L"DEAF1");
    ASSERT_NE(server.Plug(server.AddRootHub(1), 1, deaf), 0u);
    ASSERT_TRUE(WaitForCount(3));
    device = open(L"deaf1", FILE_FLAG_OVERLAPPED);
    ASSERT_NE(device, INVALID_HANDLE_VALUE);
    for (bool write : {true, false}) {
        SCOPED_TRACE(write ? "write" : "read");
        ov = OVERLAPPED{};
        ov.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        EXPECT_FALSE(write ? WriteFile(device, data, sizeof data, &done, &ov)
                           : ReadFile(device, data, sizeof data, &done, &ov));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_IO_PENDING));
        const auto start = std::chrono::steady_clock::now();
        EXPECT_TRUE(CancelIo(device));
        EXPECT_EQ(WaitForSingleObject(ov.hEvent, 3000), WAIT_OBJECT_0);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
        if (WaitForSingleObject(ov.hEvent, 0) != WAIT_OBJECT_0)
            server.Stop();  // the transfer ends with the link, before its buffers go
        EXPECT_FALSE(GetOverlappedResult(device, &ov, &done, TRUE));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_OPERATION_ABORTED));
        CloseHandle(ov.hEvent);
    }
    CloseHandle(device);

    // When the simulator goes, so do its devices.
    server.Stop();
    EXPECT_TRUE(WaitForCount(0));
    ::unsetenv("TESSEL_USB_SIM");
}

}  // namespace
