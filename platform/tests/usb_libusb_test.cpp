// Without an installed bus or a simulator, the tree is the machine's own.
#include <gtest/gtest.h>

#include <cstdlib>

#include "win/setupapi.h"
#include "win/usbioctl.h"
#include "win/usbprint.h"

TEST(UsbLibusbTest, RealDevicesAreListed)
{
    ::unsetenv("TESSEL_USB_SIM");
    for (const GUID* guid : {&GUID_DEVINTERFACE_USB_HUB, &GUID_DEVINTERFACE_USBPRINT}) {
        HDEVINFO set = SetupDiGetClassDevsW(guid, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
        ASSERT_NE(set, INVALID_HANDLE_VALUE);
        SP_DEVICE_INTERFACE_DATA data{};
        data.cbSize = sizeof data;
        // Whatever the machine has: every interface listed has a path.
        for (DWORD i = 0; SetupDiEnumDeviceInterfaces(set, nullptr, guid, i, &data); ++i) {
            DWORD size = 0;
            SetupDiGetDeviceInterfaceDetailW(set, &data, nullptr, 0, &size, nullptr);
            EXPECT_GT(size, sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W));
        }
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_ITEMS));
        EXPECT_TRUE(SetupDiDestroyDeviceInfoList(set));
    }
}
