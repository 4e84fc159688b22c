// The power-save library over the layer: a USB printer is asked with the
// maker's vendor requests on its printing interface, a network printer with
// an SNMP GET of the maker's power-save object.
#include "platform/diz/diz.h"

#include <string>
#include <vector>

#include "VorSNMP.h"
#include "platform/printerport/PrinterPort.h"
#include "win/clock.h"
#include "win/codepage.h"
#include "win/file.h"
#include "win/handle.h"
#include "win/registry.h"
#include "win/usbprint.h"

// Exports each entry point unmangled and visible, so it can be looked up by its plain name.
#define DIZ_API extern "C" __attribute__((visibility("default")))

namespace {

// Device to host, one byte: bit 0 is set while the printer sleeps.
constexpr BYTE kPowerSaveRequest = 0x50;
// Host to device: the printer starts waking up.
constexpr BYTE kWakeUpRequest = 0x57;
// WakeUpAndWait_USB polls every 100 ms for up to 15 s, about 150 reads of the power state.
constexpr DWORD kWakeUpLimitMs = 15000;
constexpr DWORD kWakeUpPollMs = 100;
// INTEGER: 1 while the printer sleeps.
const char kPowerSaveOid[] = "1.3.6.1.4.1.32473.11.5.1.1.9.16.0";

// An unknown port yields INVALID_HANDLE_VALUE without opening anything, and every caller treats
// that as no answer.
HANDLE OpenPort(const char* port)
{
    const std::wstring path = tessel::printerport::FindPortPath(port);
    if (path.empty())
        return INVALID_HANDLE_VALUE;
    return CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// 1 asleep, 0 awake, -1 no answer.
int PowerState(HANDLE port)
{
    // The request code goes first in the three-byte request. Only bit 0 of the one-byte answer is
    // returned; a failed call or an empty answer gives -1.
    BYTE request[3] = {kPowerSaveRequest, 0, 0};
    BYTE answer[1] = {};
    DWORD returned = 0;
    if (!DeviceIoControl(port, IOCTL_USBPRINT_VENDOR_GET_COMMAND, request, sizeof request, answer, sizeof answer,
                         &returned, nullptr) ||
        returned < 1)
        return -1;
    return answer[0] & 0x01;
}

bool SendWakeUp(HANDLE port)
{
    BYTE request[3] = {kWakeUpRequest, 0, 0};
    DWORD returned = 0;
    return DeviceIoControl(port, IOCTL_USBPRINT_VENDOR_SET_COMMAND, request, sizeof request, nullptr, 0, &returned,
                           nullptr) != FALSE;
}

// The maker's read community: HKLM "SOFTWARE\Halvern" "SNMP Community", else "public".
std::string ReadCommunity()
{
    // Stays "public" when the key or value is missing, is not a REG_SZ, is empty or converts to
    // nothing.
    std::string community = "public";
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Halvern", 0, KEY_QUERY_VALUE | KEY_WOW64_64KEY, &key) !=
        ERROR_SUCCESS)
        return community;
    WCHAR text[1025] = {};
    // The size offered leaves out the buffer's last WCHAR, so that zeroed element keeps the text
    // terminated even when the stored value has no terminator.
    DWORD size = sizeof text - sizeof(WCHAR);
    DWORD type = 0;
    if (RegQueryValueExW(key, L"SNMP Community", nullptr, &type, reinterpret_cast<BYTE*>(text), &size) ==
            ERROR_SUCCESS &&
        type == REG_SZ && text[0]) {
        // The first call only measures and counts the terminator, so a length of 1 means an empty
        // conversion.
        const int length = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
        if (length > 1) {
            std::vector<char> narrow(static_cast<size_t>(length));
            WideCharToMultiByte(CP_ACP, 0, text, -1, narrow.data(), length, nullptr, nullptr);
            community = narrow.data();
        }
    }
    RegCloseKey(key);
    return community;
}

}  // namespace

DIZ_API int isMicroPowerSaveMode_USB(const char*, const char* port)
{
    HANDLE handle = OpenPort(port);
    if (handle == INVALID_HANDLE_VALUE)
        return 0;
    const int state = PowerState(handle);
    CloseHandle(handle);
    // No answer (-1) and awake (0) both come out as 0.
    return state == 1 ? 1 : 0;
}

DIZ_API int WakeUpAndWait_USB(const char*, const char* port)
{
    HANDLE handle = OpenPort(port);
    if (handle == INVALID_HANDLE_VALUE)
        return 0;
    int awake = 0;
    if (SendWakeUp(handle)) {
        // The unsigned difference of tick counts stays right across a wrap of GetTickCount. A
        // failed wake-up request returns 0 without polling.
        const DWORD start = GetTickCount();
        for (;;) {
            const int state = PowerState(handle);
            if (state == 0) {
                awake = 1;
                break;
            }
            // The state is read before each limit check, so one last read happens even once the
            // limit is reached.
            if (GetTickCount() - start >= kWakeUpLimitMs)
                break;
            Sleep(kWakeUpPollMs);
        }
    }
    CloseHandle(handle);
    return awake;
}

DIZ_API int isMicroPowerSaveMode_Network(const char* address)
{
    // A null or empty address is answered 0 before any SNMP work.
    if (!address || !*address)
        return 0;
    const std::string community = ReadCommunity();
    int sleeping = 0;
    SNMPStartup();
    {
        // The inner scope destroys the manager, target and PDU before SNMPCleanup, which follows
        // SNMPStartup on every path.
        SNMPManager manager;
        Target target;
        target.setAgentAddress(address);
        target.setReadCommunity(community.c_str());
        target.setTimeout(1);
        target.setRetryCount(1);
        ReqRespPDU pdu;
        VarBind binding;
        binding.setOID(OID(kPowerSaveOid));
        pdu.setVarBindList(&binding, 1);
        // Only an INTEGER answer counts; a timeout, an error or another type leaves sleeping at 0.
        if (manager.get(pdu, target) == SNMP_RESULT_SUCCESS &&
            pdu.getVarBind(0).getValue().getDataType() == SNMP_SYNTAX_INTEGER) {
            Integer value;
            value = pdu.getVarBind(0).getValue();
            sleeping = value.getValue() == 1 ? 1 : 0;
        }
    }
    SNMPCleanup();
    return sleeping;
}
