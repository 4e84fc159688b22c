// The device-port library over the layer's USB printers: the printer port is
// the process's one claim on a USB printer, opened through its printing
// interface (the printing class driver's device path) and driven with
// overlapped reads and writes under the time-out last set.
#include "platform/vordevm/vordevm.h"

#include <algorithm>
#include <cctype>
#include <mutex>
#include <string>
#include <vector>

#include "platform/printerport/PrinterPort.h"
#include "win/clock.h"
#include "win/error.h"
#include "win/event.h"
#include "win/file.h"
#include "win/handle.h"
#include "win/setupapi.h"
#include "win/usbprint.h"
#include "win/wait.h"

// Exported C entry points keep one process-wide PortState behind a mutex and return 1 on success
// or 0 with the last error set. DeviceOpen walks the present USB printing interfaces with
// SetupAPI, filters them by vendor and product id and by port name or IEEE-1284 model, then keeps
// an exclusive overlapped handle and a manual-reset event. DeviceWrite, DeviceRead and
// GetDeviceIoControl all wait on that shared event under the stored time-out. A printer must be
// opened with DeviceOpen before any I/O call. The claim that DeviceOpen takes is given back by
// DeviceClose, while a claim from PortAcquire is given back only by PortRelease.
#define VORDEVM_API extern "C" __attribute__((visibility("default")))

namespace {

const int kPrinterPort = 4;
// Time-out in ms, used until SetDeviceTimeout sets another and again whenever it is given 0.
const uint32_t kDefaultTimeout = 5000;
// Largest byte count for one read or write: DeviceWrite loops over pieces of this size, and
// DeviceRead returns at most this much per call.
const DWORD kPieceSize = 4096;

// Every exported call except DeviceCheck takes lock before touching these fields, so each
// overlapped call is alone in using the one event.
struct PortState {
    ~PortState();

    std::mutex lock;
    bool acquired = false;
    // Held by an open without PortAcquire, given back by its DeviceClose.
    bool heldByOpen = false;
    // INVALID_HANDLE_VALUE means no printer is open; the I/O calls then fail with
    // ERROR_INVALID_HANDLE, and DeviceOpen refuses a second printer with ERROR_BUSY while one is
    // held.
    HANDLE device = INVALID_HANDLE_VALUE;
    HANDLE event = nullptr;
    uint32_t timeout = kDefaultTimeout;
};

// Lives while the library is loaded; an unload closes the printer it held.
PortState& State()
{
    // A function-local static is built on first use, and its destructor runs CloseDevice at
    // unload.
    static PortState state;
    return state;
}

int Fail(DWORD error)
{
    SetLastError(error);
    return 0;
}

// "USB\VID_xxxx&PID_xxxx..." of the device's hardware ids.
bool ReadIds(HDEVINFO set, SP_DEVINFO_DATA& device, uint32_t& vendorId, uint32_t& productId)
{
    // One WCHAR is left out of the size passed, so the zero-filled buffer stays terminated even
    // when full; the wstring stops at the first NUL, so only the first hardware id is searched.
    WCHAR text[512] = {};
    if (!SetupDiGetDeviceRegistryPropertyW(set, &device, SPDRP_HARDWAREID, nullptr, reinterpret_cast<PBYTE>(text),
                                           sizeof(text) - sizeof(WCHAR), nullptr))
        return false;
    std::wstring ids(text);
    const size_t vid = ids.find(L"VID_");
    const size_t pid = ids.find(L"PID_");
    if (vid == std::wstring::npos || pid == std::wstring::npos)
        return false;
    try {
        // Four hex digits follow each tag, so "VID_1234&PID_ABCD" gives 0x1234 and 0xABCD; text
        // stoul cannot parse throws and is reported as no ids.
        vendorId = static_cast<uint32_t>(std::stoul(ids.substr(vid + 4, 4), nullptr, 16));
        productId = static_cast<uint32_t>(std::stoul(ids.substr(pid + 4, 4), nullptr, 16));
    } catch (...) {
        return false;
    }
    return true;
}

// The model field (MDL or MODEL) of an IEEE-1284 device ID; empty without one.
std::string ModelField(const std::string& id)
{
    // Fields split on ';', and keys are compared upper-cased with the value kept as is:
    // "MFG:A;MDL:X-100;" yields "X-100". Fields without a colon are skipped.
    for (size_t start = 0; start < id.size();) {
        size_t end = id.find(';', start);
        if (end == std::string::npos)
            end = id.size();
        const std::string field = id.substr(start, end - start);
        const size_t colon = field.find(':');
        if (colon != std::string::npos) {
            std::string key = field.substr(0, colon);
            std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::toupper(c); });
            if (key == "MDL" || key == "MODEL")
                return field.substr(colon + 1);
        }
        start = end + 1;
    }
    return std::string();
}

// The model field of the printer's own device ID.
std::string ModelOf(HANDLE device)
{
    // The answer starts with a two-byte length, which is skipped; the text runs up to returned. A
    // failed request or fewer than 2 bytes gives an empty model.
    std::vector<BYTE> answer(1024);
    DWORD returned = 0;
    if (!DeviceIoControl(device, IOCTL_USBPRINT_GET_1284_ID, nullptr, 0, answer.data(),
                         static_cast<DWORD>(answer.size()), &returned, nullptr) ||
        returned < 2)
        return std::string();
    return ModelField(std::string(answer.begin() + 2, answer.begin() + returned));
}

bool SameText(const std::string& a, const std::string& b)
{
    // Byte-wise, case-insensitive equality under the current C locale.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

// A name is a prefix of the model, or a device ID naming the same model.
bool ModelMatches(const char* wanted, const std::string& model)
{
    // No name, or an empty one, accepts any model.
    if (!wanted || !*wanted)
        return true;
    // A wanted string that carries its own MDL/MODEL field must equal the model in full, so
    // "MDL:X-1;" rejects "X-100"; a plain "x-1" is a prefix and accepts it.
    const std::string named = ModelField(wanted);
    if (!named.empty())
        return SameText(named, model);
    const size_t length = std::char_traits<char>::length(wanted);
    if (length > model.size())
        return false;
    for (size_t i = 0; i < length; ++i)
        if (std::tolower(static_cast<unsigned char>(wanted[i])) != std::tolower(static_cast<unsigned char>(model[i])))
            return false;
    return true;
}

bool IsPrinterPort(int port)
{
    // Port 0 is accepted as well as kPrinterPort.
    return port == kPrinterPort || port == 0;
}

// The first printer that matches, opened for overlapped I/O; or
// INVALID_HANDLE_VALUE with the last error set.
HANDLE OpenMatching(uint32_t vendorId, uint32_t productId, const char* name)
{
    // The list is freed by SetupDiDestroyDeviceInfoList after the loop, on every path that gets
    // past this check.
    HDEVINFO set =
        SetupDiGetClassDevsW(&GUID_DEVINTERFACE_USBPRINT, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    if (set == INVALID_HANDLE_VALUE)
        return INVALID_HANDLE_VALUE;
    HANDLE found = INVALID_HANDLE_VALUE;
    // Reported when no interface gets as far as an open; a failed CreateFileW replaces it with
    // that failure's error.
    DWORD lastError = ERROR_DEV_NOT_EXIST;
    // Runs until a handle is found or enumeration runs out of interfaces.
    for (DWORD index = 0; found == INVALID_HANDLE_VALUE; ++index) {
        SP_DEVICE_INTERFACE_DATA data = {};
        data.cbSize = sizeof(data);
        if (!SetupDiEnumDeviceInterfaces(set, nullptr, &GUID_DEVINTERFACE_USBPRINT, index, &data))
            break;
        DWORD size = 0;
        // This call only asks for the size, so its failure is expected.
        SetupDiGetDeviceInterfaceDetailW(set, &data, nullptr, 0, &size, nullptr);
        if (size < sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W))
            continue;
        std::vector<BYTE> block(size);
        auto* detail = reinterpret_cast<PSP_DEVICE_INTERFACE_DETAIL_DATA_W>(block.data());
        // cbSize must hold the fixed struct size, not the size of the buffer.
        detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
        SP_DEVINFO_DATA device = {};
        device.cbSize = sizeof(device);
        if (!SetupDiGetDeviceInterfaceDetailW(set, &data, detail, size, nullptr, &device))
            continue;
        uint32_t vid = 0, pid = 0;
        // A zero vendorId or productId accepts any value.
        if (!ReadIds(set, device, vid, pid) || (vendorId && vid != vendorId) || (productId && pid != productId))
            continue;
        // A printer not named by its port is asked for its model in a short
        // synchronous look; the printer is then opened for overlapped I/O.
        if (!tessel::printerport::NamesPort(name, tessel::printerport::PortNameOf(set, data))) {
            // The probe uses share mode 0 like the final open, so it is closed before the printer
            // is opened again.
            HANDLE probe = CreateFileW(detail->DevicePath, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                       FILE_ATTRIBUTE_NORMAL, nullptr);
            if (probe == INVALID_HANDLE_VALUE) {
                lastError = GetLastError();
                continue;
            }
            const bool matches = ModelMatches(name, ModelOf(probe));
            CloseHandle(probe);
            if (!matches)
                continue;
        }
        // If this open fails, its error is kept and the loop moves on to the next interface.
        found = CreateFileW(detail->DevicePath, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                            FILE_FLAG_OVERLAPPED, nullptr);
        if (found == INVALID_HANDLE_VALUE)
            lastError = GetLastError();
    }
    SetupDiDestroyDeviceInfoList(set);
    // The loop's error is set again after the list is freed, so the caller sees the error recorded
    // in the loop.
    if (found == INVALID_HANDLE_VALUE)
        SetLastError(lastError);
    return found;
}

// Can be called repeatedly. Pending I/O is cancelled before the handle closes, and the claim is
// dropped only when DeviceOpen took it.
void CloseDevice(PortState& state)
{
    if (state.device != INVALID_HANDLE_VALUE) {
        CancelIo(state.device);
        CloseHandle(state.device);
        state.device = INVALID_HANDLE_VALUE;
    }
    if (state.event) {
        CloseHandle(state.event);
        state.event = nullptr;
    }
    if (state.heldByOpen) {
        state.heldByOpen = false;
        state.acquired = false;
    }
}

PortState::~PortState()
{
    CloseDevice(*this);
}

// One overlapped read or write of at most size bytes, waited for up to
// timeout ms. False with the last error set on failure (ERROR_SEM_TIMEOUT
// when the time ran out); count holds what was moved either way.
bool Transfer(PortState& state, bool writing, void* data, DWORD size, DWORD timeout, DWORD& count)
{
    count = 0;
    // The event is reset first, so a signal left over from an earlier call cannot end this wait
    // early.
    ResetEvent(state.event);
    OVERLAPPED overlapped = {};
    overlapped.hEvent = state.event;
    const BOOL started = writing ? WriteFile(state.device, data, size, &count, &overlapped)
                                 : ReadFile(state.device, data, size, &count, &overlapped);
    // Finished at once, and count is already filled in.
    if (started)
        return true;
    if (GetLastError() != ERROR_IO_PENDING)
        return false;
    // On time-out, CancelIo is followed by an unbounded wait, so the stack OVERLAPPED and the
    // caller's buffer are no longer in use on return. An aborted transfer is then reported as
    // ERROR_SEM_TIMEOUT.
    if (WaitForSingleObject(state.event, timeout) != WAIT_OBJECT_0) {
        CancelIo(state.device);
        WaitForSingleObject(state.event, INFINITE);
        if (GetOverlappedResult(state.device, &overlapped, &count, FALSE))
            return true;  // it finished after all
        if (GetLastError() == ERROR_OPERATION_ABORTED)
            SetLastError(ERROR_SEM_TIMEOUT);
        return false;
    }
    return GetOverlappedResult(state.device, &overlapped, &count, FALSE) != 0;
}

}  // namespace

// The argument is ignored. This only takes the claim and opens no printer.
VORDEVM_API int PortAcquire(unsigned char)
{
    PortState& state = State();
    std::lock_guard<std::mutex> lock(state.lock);
    if (state.acquired)
        return Fail(ERROR_BUSY);
    state.acquired = true;
    return 1;
}

// Closes any open printer as well, then drops the claim whoever took it.
VORDEVM_API int PortRelease(unsigned char)
{
    PortState& state = State();
    std::lock_guard<std::mutex> lock(state.lock);
    if (!state.acquired)
        return Fail(ERROR_NOT_READY);
    CloseDevice(state);
    state.acquired = false;
    return 1;
}

// Runs without the lock and with no id filter, opening and closing the first match. A printer this
// library already holds exclusively cannot be opened, so it is passed over.
VORDEVM_API int DeviceCheck(const char* name, int, int, int)
{
    HANDLE handle = OpenMatching(0, 0, name);
    if (handle == INVALID_HANDLE_VALUE)
        return 0;
    CloseHandle(handle);
    return 1;
}

// select is only checked for being non-negative. If the event cannot be created, the fresh handle
// is closed and the event's error is returned.
VORDEVM_API int DeviceOpen(int select, int port, uint32_t vendorId, uint32_t productId, const char* name)
{
    PortState& state = State();
    std::lock_guard<std::mutex> lock(state.lock);
    if (select < 0 || !IsPrinterPort(port))
        return Fail(ERROR_INVALID_PARAMETER);
    if (state.device != INVALID_HANDLE_VALUE)
        return Fail(ERROR_BUSY);
    HANDLE handle = OpenMatching(vendorId, productId, name);
    if (handle == INVALID_HANDLE_VALUE)
        return 0;
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!event) {
        const DWORD error = GetLastError();
        CloseHandle(handle);
        return Fail(error);
    }
    state.device = handle;
    state.event = event;
    // heldByOpen marks a claim this call took, so DeviceClose gives it back; an earlier
    // PortAcquire claim is left alone.
    if (!state.acquired) {
        state.acquired = true;
        state.heldByOpen = true;
    }
    return 1;
}

VORDEVM_API int DeviceClose(int port)
{
    PortState& state = State();
    std::lock_guard<std::mutex> lock(state.lock);
    if (!IsPrinterPort(port))
        return Fail(ERROR_INVALID_PARAMETER);
    if (state.device == INVALID_HANDLE_VALUE)
        return Fail(ERROR_INVALID_HANDLE);
    CloseDevice(state);
    return 1;
}

VORDEVM_API int SetDeviceTimeout(uint32_t timeout)
{
    PortState& state = State();
    std::lock_guard<std::mutex> lock(state.lock);
    // 0 restores the default.
    state.timeout = timeout ? timeout : kDefaultTimeout;
    return 1;
}

VORDEVM_API int DeviceWrite(const void* data, uint32_t size, uint32_t* written)
{
    PortState& state = State();
    std::lock_guard<std::mutex> lock(state.lock);
    if (written)
        *written = 0;
    if (!written || (size && !data))
        return Fail(ERROR_INVALID_PARAMETER);
    if (state.device == INVALID_HANDLE_VALUE)
        return Fail(ERROR_INVALID_HANDLE);
    // The printing interface takes data in pieces; all of it goes within the time-out.
    const DWORD start = GetTickCount();
    const BYTE* bytes = static_cast<const BYTE*>(data);
    while (*written < size) {
        const DWORD elapsed = GetTickCount() - start;
        if (elapsed >= state.timeout)
            return Fail(ERROR_SEM_TIMEOUT);
        DWORD count = 0;
        const bool ok = Transfer(state, true, const_cast<BYTE*>(bytes + *written),
                                 std::min(size - *written, kPieceSize), state.timeout - elapsed, count);
        *written += count;
        if (!ok)
            return 0;
        // A completion that moves no bytes would loop until the deadline, so it fails at once.
        if (count == 0)
            return Fail(ERROR_WRITE_FAULT);
    }
    return 1;
}

VORDEVM_API int DeviceRead(void* data, uint32_t size, uint32_t* read)
{
    PortState& state = State();
    std::lock_guard<std::mutex> lock(state.lock);
    if (read)
        *read = 0;
    if (!read || (size && !data))
        return Fail(ERROR_INVALID_PARAMETER);
    if (state.device == INVALID_HANDLE_VALUE)
        return Fail(ERROR_INVALID_HANDLE);
    // A zero-size read succeeds without any I/O.
    if (size == 0)
        return 1;
    DWORD count = 0;
    // One read of at most kPieceSize bytes; a short read is still success, with its length in
    // *read.
    const bool ok = Transfer(state, false, data, std::min<DWORD>(size, kPieceSize), state.timeout, count);
    *read = count;
    return ok ? 1 : 0;
}

// Passes any control code to the open printer with Transfer's wait, cancel and time-out handling;
// returned may be null.
VORDEVM_API int GetDeviceIoControl(uint32_t code, const void* in, uint32_t inSize, void* out, uint32_t outSize,
                                   uint32_t* returned)
{
    PortState& state = State();
    std::lock_guard<std::mutex> lock(state.lock);
    if (returned)
        *returned = 0;
    if (state.device == INVALID_HANDLE_VALUE)
        return Fail(ERROR_INVALID_HANDLE);
    ResetEvent(state.event);
    OVERLAPPED overlapped = {};
    overlapped.hEvent = state.event;
    DWORD count = 0;
    BOOL ok = DeviceIoControl(state.device, code, const_cast<void*>(in), inSize, out, outSize, &count, &overlapped);
    // A synchronous failure other than pending returns 0 with DeviceIoControl's own error.
    if (!ok && GetLastError() == ERROR_IO_PENDING) {
        if (WaitForSingleObject(state.event, state.timeout) != WAIT_OBJECT_0) {
            CancelIo(state.device);
            WaitForSingleObject(state.event, INFINITE);
        }
        ok = GetOverlappedResult(state.device, &overlapped, &count, FALSE);
        if (!ok && GetLastError() == ERROR_OPERATION_ABORTED)
            SetLastError(ERROR_SEM_TIMEOUT);
    }
    if (returned)
        *returned = count;
    return ok ? 1 : 0;
}
