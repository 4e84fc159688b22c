// CreateFileW on the USB tree's device paths: hub interfaces, printing
// interfaces and the ports of still-image interfaces.
#include "tessel/fileobject.h"
#include "usb/devicefile.h"
#include "win/error.h"
#include "win/usbioctl.h"
#include "win/usbprint.h"

namespace tessel::platform::usb {

namespace {

std::shared_ptr<FileObject> OpenUsbPath(const std::wstring& path, DWORD access, DWORD share, DWORD flags)
{
    if (path.size() < 4 || path[0] != L'\\' || path[1] != L'\\') {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    std::shared_ptr<Tree> tree = CurrentTree();
    if (std::shared_ptr<DevNode> scanner = tree->FindScanner(path)) {
        uint64_t openId = 0;
        DWORD error = tree->Open(scanner, access, share, &openId);
        SetLastError(error);
        return error == ERROR_SUCCESS ? OpenScanner(tree, scanner, openId, access, flags) : nullptr;
    }
    GUID guid{};
    std::shared_ptr<DevNode> node = tree->FindByPath(path, &guid);
    if (!node) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    bool hub = SameGuid(guid, GUID_DEVINTERFACE_USB_HUB);
    bool printer = SameGuid(guid, GUID_DEVINTERFACE_USBPRINT) && node->printing;
    if (!hub && !printer) {
        SetLastError(ERROR_ACCESS_DENIED);  // no driver here lets this interface be opened
        return nullptr;
    }
    uint64_t openId = 0;
    DWORD error = tree->Open(node, access, share, &openId);
    if (error != ERROR_SUCCESS) {
        SetLastError(error);
        return nullptr;
    }
    SetLastError(ERROR_SUCCESS);
    return hub ? OpenHub(tree, node, openId, access, flags) : OpenPrinter(tree, node, openId, access, flags);
}

// Registered when the layer is loaded, before any CreateFileW can ask.
const int g_opener = RegisterDeviceOpener(OpenUsbPath);

}  // namespace

}  // namespace tessel::platform::usb
