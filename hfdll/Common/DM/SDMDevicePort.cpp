/*
 * Drives a printer through a device-port library loaded at run time. The constructor loads the
 * library and binds its seven functions. open acquires the printer port and then opens the device;
 * close closes the device and then releases the port; the destructor closes the port and frees the
 * library. A process-wide lock and in-use mark let only one such port hold the printer port: the
 * mark is set while a port holds anything and cleared once it holds nothing. Reads and writes need
 * both steps done, and they pause afterwards as the description asks.
 */
#include "hfdll/Common/DM/SDMDevicePort.h"

#include <string>

#include "hfdll/Common/CriticalSection.h"
#include "hfdll/Common/SNarrowText.h"
#include "hfdll/Common/SReport.h"
#include "win/clock.h"
#include "win/error.h"
#include "win/module.h"
#include "win/sysinfo.h"

namespace HalvernFramework::Common::DM {

using HalvernFramework::Inner::Report;
using HalvernFramework::Inner::SDumpText;

namespace {

// The tag that every report from this file carries.
const wchar_t kModule[] = L"HF_CMN_DM";
// Loaded when the description's library path is empty.
const wchar_t kDefaultLibrary[] = L"vordevm.dll";
// The printer port the library opens devices on.
const int kPortNumber = 4;

// Shared by every port-library port of the process: made when the framework
// library loads, gone when it unloads.
CriticalSection g_portLock;
// Read and written only while g_portLock is held.
bool g_portInUse = false;

// Gives 4 on an NT-family system and 2 otherwise. open passes the result in place of SELECT_BY_OS.
int SelectByOperatingSystem()
{
    OSVERSIONINFOW version = {};
    version.dwOSVersionInfoSize = sizeof(version);
    if (GetVersionExW(&version) && version.dwPlatformId == VER_PLATFORM_WIN32_NT)
        return 4;
    return 2;
}

// Leaves func null and returns false when the library does not export name.
template <class Func> bool Bind(HMODULE library, const char* name, Func& func)
{
    // Through the generic function type, which converts to any other.
    func = reinterpret_cast<Func>(reinterpret_cast<void (*)()>(GetProcAddress(library, name)));
    return func != nullptr;
}

}  // namespace

SDMDevicePort::SDMDevicePort(const SDMDeviceInfo& info)
    : m_info(info), m_lastTimeout(0), m_acquired(false), m_opened(false), m_library(nullptr), m_deviceOpen(nullptr),
      m_deviceClose(nullptr), m_deviceRead(nullptr), m_deviceWrite(nullptr), m_setDeviceTimeout(nullptr),
      m_portAcquire(nullptr), m_portRelease(nullptr)
{
    // A failed load leaves m_library null, and every later open then returns UNKNOWN.
    if (!m_library)
        loadDM();
}

SDMDevicePort::~SDMDevicePort()
{
    // close takes g_portLock and the block below takes it again. The two run one after the other,
    // so the lock is never held twice here.
    close();
    {
        // What a failed close still holds can never be given back once the
        // library is freed; the printer port must not stay marked for good.
        CriticalSectionLock lock(&g_portLock);
        if (m_acquired || m_opened)
            g_portInUse = false;
    }
    if (m_library)
        FreeLibrary(m_library);
}

void SDMDevicePort::loadDM()
{
    // An empty path picks the default file name.
    const wchar_t* file = m_info.getDMLibraryPath().isEmpty() ? kDefaultLibrary : &m_info.getDMLibraryPath()[0];
    HMODULE library = LoadLibraryW(file);
    if (!library) {
        Report(kModule, L"ERROR: SDMDevicePort::loadDM (can't load '%ts')", file);
        return;
    }
    // The && chain stops at the first missing name. All seven functions must bind before the
    // library is kept.
    const bool bound = Bind(library, "DeviceOpen", m_deviceOpen) && Bind(library, "DeviceClose", m_deviceClose) &&
                       Bind(library, "DeviceRead", m_deviceRead) && Bind(library, "DeviceWrite", m_deviceWrite) &&
                       Bind(library, "SetDeviceTimeout", m_setDeviceTimeout) &&
                       Bind(library, "PortAcquire", m_portAcquire) && Bind(library, "PortRelease", m_portRelease);
    if (!bound) {
        Report(kModule, L"ERROR: SDMDevicePort::loadDM (can't load DM functions from '%ts')", file);
        FreeLibrary(library);
        return;
    }
    m_library = library;
}

// Closes this port, then has the held description copy destroy it. Nothing may touch the object
// after this returns.
bool SDMDevicePort::releasePort()
{
    return releaseThrough(m_info);
}

SDevicePortRes::E SDMDevicePort::open()
{
    // Held for the whole call, so the mark check and the acquire/open steps cannot interleave with
    // another port.
    CriticalSectionLock lock(&g_portLock);
    if (isOpened()) {
        Report(kModule, L"SUCCESS: SDMDevicePort::open (is already opened)");
        return SDevicePortRes::SUCCESS;
    }
    // Another port holds the mark, and this one holds neither step. A port that holds one step may
    // still go on to the other.
    if (g_portInUse && !m_acquired && !m_opened) {
        Report(kModule, L"ERROR: SDMDevicePort::open (port already used)");
        return SDevicePortRes::MISUSE;
    }
    if (!m_library) {
        m_acquired = false;
        m_opened = false;
        Report(kModule, L"ERROR: SDMDevicePort::open (wrong module handle)");
        return SDevicePortRes::UNKNOWN;
    }
    // Kept as unsigned only for the %#x reports.
    const unsigned flags = m_info.getPortFlags();
    if (!m_acquired) {
        // If acquire fails, the open step below is skipped and the call returns UNKNOWN.
        if (m_portAcquire(m_info.getPortFlags())) {
            m_acquired = true;
            Report(kModule, L"SUCCESS: SDMDevicePort::open (acquire port with flags %#x)", flags);
        } else {
            Report(kModule, L"ERROR: SDMDevicePort::open (can't acquire port with flags %#x, error %u)", flags,
                   GetLastError());
        }
    }
    // Runs only after a successful acquire. A port left acquired but not opened retries only
    // DeviceOpen on its next open.
    if (m_acquired && !m_opened) {
        const std::string model = HalvernFramework::Inner::NarrowText(m_info.getModelName());
        const int select = m_info.getDeviceSelectFlag() == SDMDeviceInfo::SELECT_BY_OS
                               ? SelectByOperatingSystem()
                               : static_cast<int>(m_info.getDeviceSelectFlag());
        // Sleeps for the description's pause before opening (0 by default).
        Sleep(m_info.getBeforeOpenPause());
        const unsigned vendorId = m_info.getVendorId();
        const unsigned productId = m_info.getProductId();
        // A nonzero return from DeviceOpen means the device is open.
        m_opened = m_deviceOpen(select, kPortNumber, vendorId, productId, model.c_str()) != 0;
        if (m_opened)
            Report(kModule, L"SUCCESS: SDMDevicePort::open (select:%d, port:%d, PID:%04X, VID:%04X, '%ts')", select,
                   kPortNumber, productId, vendorId, &m_info.getModelName()[0]);
        else
            Report(kModule, L"ERROR: SDMDevicePort::open (select:%d, port:%d, PID:%04X, VID:%04X, '%ts'), error %u",
                   select, kPortNumber, productId, vendorId, &m_info.getModelName()[0], GetLastError());
    }
    // Set even when only the acquire succeeded, so other ports get MISUSE until close releases the
    // port.
    if (m_acquired || m_opened)
        g_portInUse = true;
    return m_acquired && m_opened ? SDevicePortRes::SUCCESS : SDevicePortRes::UNKNOWN;
}

bool SDMDevicePort::isOpened() const
{
    return m_acquired && m_opened;
}

// Calls the library only when the value differs from the last one passed. m_lastTimeout starts at
// 0, so a first call with 0 makes no library call.
void SDMDevicePort::setTimeout(uint32_t timeout)
{
    if (timeout != m_lastTimeout) {
        m_lastTimeout = timeout;
        m_setDeviceTimeout(timeout);
    }
}

SDevicePortRes::E SDMDevicePort::write(const void* data, uint32_t size, uint32_t& written, uint32_t timeout)
{
    Report(kModule, L"SDMDevicePort::write buffer: %ts...", SDumpText(data, size).text);
    if (!isOpened()) {
        Report(kModule, L"ERROR: SDMDevicePort::write (is not opened)");
        return SDevicePortRes::MISUSE;
    }
    written = 0;
    setTimeout(timeout);
    uint32_t count = 0;
    // Library success with zero bytes for a nonzero size counts as failure. Example: size 10,
    // library success, count 0 gives CORRUPTED. A zero size is accepted on library success alone.
    const bool ok = m_deviceWrite(data, size, &count) != 0 && (count > 0 || size == 0);
    // The library is not trusted to report more than it was given.
    written = count < size ? count : size;
    if (ok)
        Report(kModule, L"SUCCESS: SDMDevicePort::write");
    else
        Report(kModule, L"ERROR: SDMDevicePort::write (error %u)", GetLastError());
    // The pause follows failed writes as well as successful ones.
    Sleep(m_info.getAfterWriteCmdPause());
    return ok ? SDevicePortRes::SUCCESS : SDevicePortRes::CORRUPTED;
}

SDevicePortRes::E SDMDevicePort::read(void* data, uint32_t size, uint32_t& read, uint32_t timeout)
{
    if (!isOpened()) {
        Report(kModule, L"ERROR: SDMDevicePort::read (is not opened)");
        return SDevicePortRes::MISUSE;
    }
    read = 0;
    setTimeout(timeout);
    uint32_t count = 0;
    const bool ok = m_deviceRead(data, size, &count) != 0 && (count > 0 || size == 0);
    read = count < size ? count : size;
    if (ok) {
        // Only the bytes actually read are dumped.
        Report(kModule, L"SDMDevicePort::read buffer: %ts...", SDumpText(data, read).text);
        Report(kModule, L"SUCCESS: SDMDevicePort::read");
    } else {
        Report(kModule, L"ERROR: SDMDevicePort::read (error %u)", GetLastError());
    }
    // Only reads under 4096 bytes pause. A 64-byte read sleeps; a 4096-byte read does not.
    if (size < 4096)
        Sleep(m_info.getAfterReadCmdPause());
    return ok ? SDevicePortRes::SUCCESS : SDevicePortRes::CORRUPTED;
}

// This port keeps no read-ahead of its own, so there is never anything to drop.
bool SDMDevicePort::resetReadBuffer()
{
    return true;
}

// transferred and data are left untouched.
SDevicePortRes::E SDMDevicePort::requestOnEndpointZero(unsigned char, unsigned char, unsigned short, unsigned short,
                                                       void*, unsigned short, uint32_t&, uint32_t)
{
    Report(kModule, L"NOT SUPPORTED: SDMDevicePort::requestOnEndpointZero");
    return SDevicePortRes::NOT_SUPPORTED;
}

// Closes the device before releasing the port. A step whose library call fails keeps its flag set,
// so a later close retries only that step. Returns true once both flags are clear.
bool SDMDevicePort::close()
{
    CriticalSectionLock lock(&g_portLock);
    // Without a library, open never set the mark, so only the flags need clearing.
    if (!m_library) {
        m_acquired = false;
        m_opened = false;
        Report(kModule, L"SUCCESS: SDMDevicePort::close (module handle is null)");
        return true;
    }
    const bool held = m_acquired || m_opened;
    if (m_opened) {
        if (m_deviceClose(kPortNumber)) {
            m_opened = false;
            Report(kModule, L"SUCCESS: SDMDevicePort::close (port closing)");
        } else {
            Report(kModule, L"ERROR: SDMDevicePort::close (port closing error %u)", GetLastError());
        }
    }
    if (m_acquired) {
        if (m_portRelease(m_info.getPortFlags())) {
            m_acquired = false;
            Report(kModule, L"SUCCESS: SDMDevicePort::close (port releasing)");
        } else {
            Report(kModule, L"ERROR: SDMDevicePort::close (port releasing error %u)", GetLastError());
        }
    }
    // The mark is cleared only by a port that held something and now holds nothing, so a close on
    // an idle port cannot clear another port's mark.
    if (held && !m_acquired && !m_opened)
        g_portInUse = false;
    return !m_acquired && !m_opened;
}

// Not an IP connection. Every overload returns false and leaves the address untouched.
bool SDMDevicePort::getLocalIpAddress(SStaticBuffer<unsigned char, 16, 0>&) const
{
    return false;
}

bool SDMDevicePort::getLocalIpAddress(SStaticBuffer<unsigned char, 4, 0>&) const
{
    return false;
}

bool SDMDevicePort::getLocalIpAddress(Inner::THFString<wchar_t>&) const
{
    return false;
}

}  // namespace HalvernFramework::Common::DM
