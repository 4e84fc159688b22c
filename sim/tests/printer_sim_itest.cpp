// printer-sim serves its printers' USB side to another process.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "sim/harness/PrinterSim.h"
#include "win/file.h"
#include "win/setupapi.h"
#include "win/usbprint.h"

namespace {

TEST(PrinterSimTest, ServesItsPrintersOverTheUsbSocket)
{
    // The test's pid in the socket path keeps concurrent runs from sharing one socket.
    std::string socket = "/tmp/tessel-printer-sim-" + std::to_string(::getpid()) + ".sock";
    tessel::harness::ChildProcess sim;
    // Two printers with serial SIM100; the expected instance ids below show that the second
    // printer's serial gets the suffix "-2".
    ASSERT_TRUE(
        tessel::harness::StartPrinterSim(sim, {"--usb-socket", socket, "--printers", "2", "--serial", "SIM100"}));
    ::setenv("TESSEL_USB_SIM", socket.c_str(), 1);

    // TESSEL_USB_SIM, set just above, points the setup API enumeration at the simulator's socket.
    HDEVINFO set =
        SetupDiGetClassDevsW(&GUID_DEVINTERFACE_USBPRINT, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    std::vector<std::wstring> ids;
    SP_DEVINFO_DATA device{};
    device.cbSize = sizeof device;
    // SetupDiEnumDeviceInfo returns false once i passes the last device, which ends the loop.
    for (DWORD i = 0; SetupDiEnumDeviceInfo(set, i, &device); ++i) {
        WCHAR id[256];
        ASSERT_TRUE(SetupDiGetDeviceInstanceIdW(set, &device, id, 256, nullptr));
        ids.push_back(id);
    }
    SetupDiDestroyDeviceInfoList(set);
    EXPECT_EQ(ids, (std::vector<std::wstring>{L"USB\\VID_3A5C&PID_0042\\SIM100", L"USB\\VID_3A5C&PID_0042\\SIM100-2"}));

    // The second printer's device ID, through its printing interface.
    HANDLE printer = CreateFileW(L"\\\\?\\usb#vid_3a5c&pid_0042#sim100-2#{28d78fad-5a12-11d1-ae5b-0000f803a8c2}",
                                 GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(printer, INVALID_HANDLE_VALUE);
    // The buffer starts zeroed, so the string built from it ends inside the 512 bytes unless the
    // reply fills all of them.
    char id[512] = {};
    DWORD returned = 0;
    ASSERT_TRUE(DeviceIoControl(printer, IOCTL_PAR_QUERY_DEVICE_ID, nullptr, 0, id, sizeof id, &returned, nullptr));
    EXPECT_NE(std::string(id).find(";SN:SIM100-2;"), std::string::npos) << id;
    CloseHandle(printer);
}

}  // namespace
