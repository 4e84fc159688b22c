#include "engine/core/PortLibrary.h"

#include <mutex>
#include <string>

#include "engine/core/DebugTrace.h"
#include "engine/util/StringUtil.h"
#include "win/codepage.h"
#include "win/module.h"

namespace {

constexpr int kPrinterPort = 4;
constexpr uint32_t kOpenTimeoutMs = 5000;
constexpr uint32_t kPortSetupCode = 0x182014;

// The module and its table; the library stays loaded until the engine unloads.
struct PortLibraryState {
    ~PortLibraryState()
    {
        if (module)
            FreeLibrary(module);
    }

    std::mutex lock;
    HMODULE module = nullptr;
    PortLibraryTable table;
};

PortLibraryState& State()
{
    static PortLibraryState state;
    return state;
}

template <class Entry> Entry Find(HMODULE module, const char* name)
{
    if (!module)
        return nullptr;
    return reinterpret_cast<Entry>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

HMODULE Module()
{
    PortLibraryState& state = State();
    std::lock_guard<std::mutex> held(state.lock);
    return state.module;
}

std::string Ansi(const CString& text)
{
    return WideToMultiByte(std::wstring(text.GetString(), text.GetLength()), CP_ACP);
}

}  // namespace

bool LoadPortLibrary()
{
    PortLibraryState& state = State();
    std::lock_guard<std::mutex> held(state.lock);
    if (!state.module)
        state.module = LoadLibraryW(L"vordevm.dll");
    return state.module != nullptr;
}

void BindPortLibrary()
{
    PortLibraryState& state = State();
    std::lock_guard<std::mutex> held(state.lock);
    if (!state.module)
        return;
    state.table.DeviceOpen = Find<DeviceOpenFunc>(state.module, "DeviceOpen");
    state.table.DeviceWrite = Find<DeviceWriteFunc>(state.module, "DeviceWrite");
    state.table.DeviceRead = Find<DeviceReadFunc>(state.module, "DeviceRead");
    state.table.DeviceClose = Find<DeviceCloseFunc>(state.module, "DeviceClose");
    state.table.SetDeviceTimeout = Find<SetDeviceTimeoutFunc>(state.module, "SetDeviceTimeout");
    state.table.GetDeviceIoControl = Find<GetDeviceIoControlFunc>(state.module, "GetDeviceIoControl");
}

PortLibraryTable BoundPortLibrary()
{
    PortLibraryState& state = State();
    std::lock_guard<std::mutex> held(state.lock);
    return state.table;
}

int PortAcquire(unsigned char flags)
{
    const auto acquire = Find<PortAcquireFunc>(Module(), "PortAcquire");
    if (!acquire || !acquire(flags)) {
        DebugTrace(L"RCP: Port Acquire - FAILED");
        return 0;
    }
    BindPortLibrary();
    DebugTrace(L"RCP: Port Acquire - SUCCESS");
    return 1;
}

int PortRelease(unsigned char flags)
{
    const HMODULE module = Module();
    if (!module)
        return 0;
    const auto release = Find<PortReleaseFunc>(module, "PortRelease");
    if (release && release(flags)) {
        DebugTrace(L"RCP: Port Release - TRUE\n");
        return 1;
    }
    DebugTrace(L"RCP: Port Release - FALSE\n");
    return 0;
}

int DeviceCheck(const CString& portName)
{
    const auto check = Find<DeviceCheckFunc>(Module(), "DeviceCheck");
    return check ? check(Ansi(portName).c_str(), 0, 0, 1) : 0;
}

int DeviceWrite(const void* data, int length)
{
    const PortLibraryTable table = BoundPortLibrary();
    if (!table.DeviceWrite || length < 0)
        return 0;
    uint32_t written = 0;
    if (!table.DeviceWrite(data, static_cast<uint32_t>(length), &written)) {
        DebugTrace(L"RCP : DeviceWrite - FAILED-VorDeviceWrite");
        return 0;
    }
    return static_cast<int>(written);
}

int DeviceRead(void* buffer, int length)
{
    const PortLibraryTable table = BoundPortLibrary();
    if (!table.DeviceRead || length < 0)
        return 0;
    uint32_t read = 0;
    table.DeviceRead(buffer, static_cast<uint32_t>(length), &read);
    return static_cast<int>(read);
}

void DeviceClose()
{
    const PortLibraryTable table = BoundPortLibrary();
    if (table.DeviceClose)
        table.DeviceClose(kPrinterPort);
}

int OpenPortLibraryDevice(const CString& portName)
{
    if (!LoadPortLibrary())
        return 0;
    BindPortLibrary();
    const PortLibraryTable table = BoundPortLibrary();
    if (!table.DeviceOpen)
        return 0;
    const std::string name = Ansi(portName);
    int opened = table.DeviceOpen(2, kPrinterPort, 0, 0, name.c_str());
    if (!opened)
        opened = table.DeviceOpen(2, kPrinterPort, 0, 0, name.c_str());
    if (opened)
        return opened;
    opened = table.DeviceOpen(2, kPrinterPort, 0, 0, name.c_str());
    if (table.GetDeviceIoControl) {
        BYTE zero = 0;
        uint32_t returned = 0;
        table.GetDeviceIoControl(kPortSetupCode, &zero, 1, nullptr, 0, &returned);
    }
    if (table.SetDeviceTimeout)
        table.SetDeviceTimeout(kOpenTimeoutMs);
    return opened;
}
