// PortLibraryT's members; included only by the two files that instantiate it.
#pragma once

#include <mutex>
#include <string>

#include "engine/util/PortLibraryT.h"
#include "engine/util/StringUtil.h"
#include "win/codepage.h"
#include "win/module.h"

namespace port_library_detail {

// One side's module and table; the library stays loaded until it is freed or
// the side's module unloads.
struct State {
    // Runs at static destruction, so a library still loaded when the side's module unloads is
    // freed here.
    ~State()
    {
        if (module)
            FreeLibrary(module);
    }

    // Guards the module and the table; the wrappers copy what they need under it and call into the
    // library with it released.
    std::mutex lock;
    HMODULE module = nullptr;
    PortLibraryTable table;
};

template <class Entry> Entry Find(HMODULE module, const char* name)
{
    if (!module)
        return nullptr;
    // GetProcAddress's result goes through a plain function-pointer type before the cast to the
    // entry's own type; a null module or a missing name gives null.
    return reinterpret_cast<Entry>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

inline std::string Ansi(const CString& text)
{
    // The library takes narrow text, so names are converted through the ANSI code page first.
    return WideToMultiByte(std::wstring(text.GetString(), text.GetLength()), CP_ACP);
}

// Each instance of the template has a state of its own.
template <class Rules> State& StateOf()
{
    // A function-local static, created on first use and once per Rules type, so the engine and
    // TesselApp never share a handle.
    static State state;
    return state;
}

template <class Rules> HMODULE ModuleOf()
{
    State& state = StateOf<Rules>();
    std::lock_guard<std::mutex> held(state.lock);
    return state.module;
}

}  // namespace port_library_detail

template <class Rules> bool PortLibraryT<Rules>::Load()
{
    port_library_detail::State& state = port_library_detail::StateOf<Rules>();
    std::lock_guard<std::mutex> held(state.lock);
    // A Load while the library is already loaded does nothing, keeping one handle per side.
    if (!state.module)
        state.module = LoadLibraryW(L"vordevm.dll");
    return state.module != nullptr;
}

template <class Rules> void PortLibraryT<Rules>::Free()
{
    port_library_detail::State& state = port_library_detail::StateOf<Rules>();
    std::lock_guard<std::mutex> held(state.lock);
    if (state.module)
        FreeLibrary(state.module);
    state.module = nullptr;
    // Clearing the table makes the table-based wrappers report failure until the next Bind.
    state.table = PortLibraryTable();
}

template <class Rules> bool PortLibraryT<Rules>::IsLoaded()
{
    return port_library_detail::ModuleOf<Rules>() != nullptr;
}

template <class Rules> void PortLibraryT<Rules>::Bind()
{
    using port_library_detail::Find;
    port_library_detail::State& state = port_library_detail::StateOf<Rules>();
    std::lock_guard<std::mutex> held(state.lock);
    if (!state.module)
        return;
    // Each lookup stands alone, so an entry the library lacks stays null while the others still
    // bind.
    state.table.DeviceOpen = Find<DeviceOpenFunc>(state.module, "DeviceOpen");
    state.table.DeviceWrite = Find<DeviceWriteFunc>(state.module, "DeviceWrite");
    state.table.DeviceRead = Find<DeviceReadFunc>(state.module, "DeviceRead");
    state.table.DeviceClose = Find<DeviceCloseFunc>(state.module, "DeviceClose");
    state.table.SetDeviceTimeout = Find<SetDeviceTimeoutFunc>(state.module, "SetDeviceTimeout");
    state.table.GetDeviceIoControl = Find<GetDeviceIoControlFunc>(state.module, "GetDeviceIoControl");
}

template <class Rules> PortLibraryTable PortLibraryT<Rules>::Table()
{
    port_library_detail::State& state = port_library_detail::StateOf<Rules>();
    std::lock_guard<std::mutex> held(state.lock);
    // Returned by value so callers use the entry points without holding the lock.
    return state.table;
}

template <class Rules> int PortLibraryT<Rules>::PortAcquire(unsigned char flags)
{
    // PortAcquire is looked up by name on each call and is not kept in the table.
    const auto acquire =
        port_library_detail::Find<PortAcquireFunc>(port_library_detail::ModuleOf<Rules>(), "PortAcquire");
    if (!acquire || !acquire(flags)) {
        Rules::Trace(L"RCP: Port Acquire - FAILED");
        return 0;
    }
    Bind();
    Rules::Trace(L"RCP: Port Acquire - SUCCESS");
    return 1;
}

template <class Rules> int PortLibraryT<Rules>::PortRelease(unsigned char flags)
{
    const HMODULE module = port_library_detail::ModuleOf<Rules>();
    if (!module)
        return 0;
    // A library without PortRelease counts as a refusal and is traced as FALSE.
    const auto release = port_library_detail::Find<PortReleaseFunc>(module, "PortRelease");
    if (release && release(flags)) {
        Rules::Trace(L"RCP: Port Release - TRUE\n");
        return 1;
    }
    Rules::Trace(L"RCP: Port Release - FALSE\n");
    return 0;
}

template <class Rules> int PortLibraryT<Rules>::DeviceCheck(const CString& portName)
{
    const auto check =
        port_library_detail::Find<DeviceCheckFunc>(port_library_detail::ModuleOf<Rules>(), "DeviceCheck");
    // A library without DeviceCheck gives 0.
    return check ? check(port_library_detail::Ansi(portName).c_str(), 0, 0, 1) : 0;
}

template <class Rules> int PortLibraryT<Rules>::DeviceWrite(const void* data, int length)
{
    const PortLibraryTable table = Table();
    // A negative length is refused before it could be cast to an unsigned size.
    if (!table.DeviceWrite || length < 0)
        return 0;
    uint32_t written = 0;
    if (!table.DeviceWrite(data, static_cast<uint32_t>(length), &written)) {
        Rules::Trace(L"RCP : DeviceWrite - FAILED-VorDeviceWrite");
        return 0;
    }
    return static_cast<int>(written);
}

template <class Rules> int PortLibraryT<Rules>::DeviceRead(void* buffer, int length)
{
    const PortLibraryTable table = Table();
    if (!table.DeviceRead || length < 0)
        return 0;
    uint32_t read = 0;
    // The call's own result is not checked; the count it stored in read is returned, 0 if it
    // stored none.
    table.DeviceRead(buffer, static_cast<uint32_t>(length), &read);
    return static_cast<int>(read);
}

template <class Rules> void PortLibraryT<Rules>::DeviceClose()
{
    const PortLibraryTable table = Table();
    if (table.DeviceClose)
        table.DeviceClose(kPortLibraryPrinterPort);
}

template <class Rules> int PortLibraryT<Rules>::OpenDevice(const CString& firstName, const CString& secondName)
{
    if (!IsLoaded())
        return 0;
    // Binds on every call, so the entry points are present even when PortAcquire was not called
    // first.
    Bind();
    const PortLibraryTable table = Table();
    if (!table.DeviceOpen)
        return 0;
    const std::string first = port_library_detail::Ansi(firstName);
    const std::string second = port_library_detail::Ansi(secondName);
    int opened = table.DeviceOpen(2, kPortLibraryPrinterPort, 0, 0, first.c_str());
    // The second name is tried only when the first open returned 0.
    if (!opened)
        opened = table.DeviceOpen(2, kPortLibraryPrinterPort, 0, 0, second.c_str());
    if (opened)
        return opened;
    // Reached only when both opens failed: the second name is tried once more, and the set-up call
    // and time-out follow whatever this third open returns.
    opened = table.DeviceOpen(2, kPortLibraryPrinterPort, 0, 0, second.c_str());
    if (table.GetDeviceIoControl) {
        BYTE zero = 0;
        uint32_t returned = 0;
        table.GetDeviceIoControl(kPortLibrarySetupCode, &zero, 1, nullptr, 0, &returned);
    }
    if (table.SetDeviceTimeout)
        table.SetDeviceTimeout(kPortLibraryOpenTimeoutMs);
    return opened;
}
