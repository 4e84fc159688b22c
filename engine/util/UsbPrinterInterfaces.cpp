/*
 * Walks the present devices of the USB printing interface class through SetupAPI, one interface
 * per Next call, and reads the port values each interface keeps in its registry key. The
 * constructor makes the device list and the destructor frees it. The current index, the interface
 * record and the open key are shared between Next and the readers, so BaseName, PortDescription,
 * PortName and the detail reads describe the interface the last successful Next moved to. Before
 * the first Next, or after Next returns false, there is no key, and the text readers give their
 * empty or default results.
 */
#include "engine/util/UsbPrinterInterfaces.h"

#include <cstdlib>

#include "engine/core/DebugTrace.h"
#include "win/devicekey.h"
#include "win/usbprint.h"

namespace {

// The sizes the printing class values are read with, in characters.
constexpr DWORD kBaseNameCharacters = 127;
constexpr DWORD kDescriptionCharacters = 512;

}  // namespace

// %03d pads to at least three digits without cutting: "USB" with 1 gives USB001, and with 1234
// gives USB1234.
CString FormPortName(const CString& baseName, DWORD portNumber)
{
    CString name;
    name.Format(L"%s%03d", baseName.GetString(), static_cast<int>(portNumber));
    return name;
}

// Only interfaces of attached devices are listed (DIGCF_PRESENT). A failed call leaves
// INVALID_HANDLE_VALUE, which HasList tests.
UsbPrinterInterfaces::UsbPrinterInterfaces()
    : m_list(SetupDiGetClassDevsW(&GUID_DEVINTERFACE_USBPRINT, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE))
{
}

UsbPrinterInterfaces::~UsbPrinterInterfaces()
{
    CloseKey();
    if (HasList())
        SetupDiDestroyDeviceInfoList(m_list);
}

void UsbPrinterInterfaces::CloseKey()
{
    if (m_key) {
        RegCloseKey(m_key);
        m_key = nullptr;
    }
}

bool UsbPrinterInterfaces::Next(const wchar_t* tracePrefix)
{
    // The previous interface's key is closed first, so a Next that finds nothing leaves no stale
    // key for the readers.
    CloseKey();
    if (!HasList())
        return false;
    for (;; ++m_index) {
        m_interface = {};
        m_interface.cbSize = sizeof m_interface;
        // An index that fails for any reason other than ERROR_NO_MORE_ITEMS is skipped rather than
        // ending the walk.
        if (!SetupDiEnumDeviceInterfaces(m_list, nullptr, &GUID_DEVINTERFACE_USBPRINT, m_index, &m_interface)) {
            if (GetLastError() == ERROR_NO_MORE_ITEMS)
                return false;
            continue;
        }
        HKEY key = SetupDiOpenDeviceInterfaceRegKey(m_list, &m_interface, 0, KEY_READ);
        if (key == static_cast<HKEY>(INVALID_HANDLE_VALUE)) {
            if (tracePrefix)
                DebugTrace(L"%s SetupDiOpenDeviceInterfaceRegKey() Fail!", tracePrefix);
            continue;
        }
        DWORD number = 0;
        DWORD size = sizeof number;
        if (RegQueryValueExW(key, L"Port Number", nullptr, nullptr, reinterpret_cast<BYTE*>(&number), &size) !=
            ERROR_SUCCESS) {
            if (tracePrefix)
                DebugTrace(L"%s Get Port Name Fail!", tracePrefix);
            RegCloseKey(key);
            continue;
        }
        // The key stays open for the readers until the next Next or the destructor.
        m_key = key;
        m_portNumber = number;
        // The return leaves the loop before its own increment, so the index is moved here and the
        // next call starts after this interface.
        ++m_index;
        return true;
    }
}

CString UsbPrinterInterfaces::ReadText(const wchar_t* name, DWORD characters) const
{
    if (!m_key)
        return CString();
    // Zeroed, one element more than offered: the text is always terminated.
    std::vector<WCHAR> buffer(characters + 1, 0);
    // The size is in bytes and leaves out the extra element: a base name filling all 127
    // characters still has element 128 as its zero.
    DWORD size = characters * sizeof(WCHAR);
    DWORD type = 0;
    if (RegQueryValueExW(m_key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &size) != ERROR_SUCCESS ||
        type != REG_SZ)
        return CString();
    return CString(buffer.data());
}

CString UsbPrinterInterfaces::BaseName(bool* read) const
{
    const CString base = ReadText(L"Base Name", kBaseNameCharacters);
    if (read)
        *read = !base.IsEmpty();
    // An empty stored value counts as unread, just like a missing one.
    return base.IsEmpty() ? CString(L"USB") : base;
}

CString UsbPrinterInterfaces::PortDescription() const
{
    return ReadText(L"Port Description", kDescriptionCharacters);
}

CString UsbPrinterInterfaces::PortName() const
{
    return FormPortName(BaseName(), m_portNumber);
}

DWORD UsbPrinterInterfaces::ReadDetail(PSP_DEVICE_INTERFACE_DETAIL_DATA_W* detail) const
{
    // The API takes a non-const pointer, so this const method hands it a copy of the interface
    // record.
    SP_DEVICE_INTERFACE_DATA data = m_interface;
    DWORD needed = 0;
    // This first call passes no buffer; it is made only to learn the needed size in bytes.
    SetupDiGetDeviceInterfaceDetailW(m_list, &data, nullptr, 0, &needed, nullptr);
    if (needed < sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W))
        return ERROR_FUNCTION_FAILED;
    // The block is zero-filled with one WCHAR beyond the needed size, so DevicePath stays
    // terminated even at the end of the block.
    auto* block = static_cast<PSP_DEVICE_INTERFACE_DETAIL_DATA_W>(calloc(1, needed + sizeof(WCHAR)));
    if (!block)
        return ERROR_NOT_ENOUGH_MEMORY;
    // cbSize must hold the fixed size of the record, not the size of the larger block.
    block->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
    if (!SetupDiGetDeviceInterfaceDetailW(m_list, &data, block, needed, nullptr, nullptr)) {
        free(block);
        return ERROR_FUNCTION_FAILED;
    }
    *detail = block;
    return ERROR_SUCCESS;
}

bool UsbPrinterInterfaces::ReadDevicePath(CString* path) const
{
    PSP_DEVICE_INTERFACE_DETAIL_DATA_W detail = nullptr;
    if (ReadDetail(&detail) != ERROR_SUCCESS)
        return false;
    *path = detail->DevicePath;
    // The path is copied into the CString before the block is freed.
    free(detail);
    return true;
}
