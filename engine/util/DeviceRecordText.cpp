/*
 * Derives model and display-name text from what a printer reports, and copies the shared fields
 * from one device record into another; the functions keep no state and need no call order.
 */
#include "engine/util/DeviceRecordText.h"

#include <cstring>

CString DisplayNameOf(const CString& model)
{
    CString name = model;
    // Each word is added only when it is missing from the whole name (case counts), so a name
    // already holding both comes back unchanged and a second call changes nothing.
    if (name.Find(L"Halvern") < 0)
        name = L"Halvern " + name;
    if (name.Find(L"Series") < 0)
        name += L" Series";
    return name;
}

bool ModelOfDeviceId(const CString& deviceId, CString* model)
{
    const int start = deviceId.Find(L"MDL:");
    if (start < 0)
        return false;
    // The search for ';' starts at the field, so a ';' closing an earlier field is not taken; for
    // "MFG:A;MDL:B 7;" the model is "B 7", after the four characters of "MDL:". An MDL field at
    // the very end with no ';' gives false and leaves *model untouched.
    const int end = deviceId.Find(L';', start);
    if (end < 0)
        return false;
    *model = deviceId.Mid(start + 4, end - start - 4);
    return true;
}

void RemoveFirstSeries(CString& model)
{
    const int at = model.Find(L" Series");
    // 7 is the length of " Series", leading space included.
    if (at >= 0)
        model.Delete(at, 7);
}

void CopySharedFields(const DeviceInfoRecord& from, DeviceInfoRecord* to)
{
    to->serialNumber = from.serialNumber;
    to->ipAddress = from.ipAddress;
    to->portName = from.portName;
    to->printerName = from.printerName;
    to->modelName = from.modelName;
    to->vendorName = from.vendorName;
    to->networkPortName = from.networkPortName;
    to->deviceId = from.deviceId;
    to->extInfo = from.extInfo;
    to->isUsb = from.isUsb;
    to->number3 = from.number3;
    to->number4 = from.number4;
    to->isFound = from.isFound;
    to->number7 = from.number7;
    to->productId = from.productId;
    to->vendorId = from.vendorId;
    to->status = from.status;
    to->isInstalled = from.isInstalled;
    to->number9 = from.number9;
    to->displayName = from.displayName;
    to->driverName = from.driverName;
    to->number10 = from.number10;
    to->number11 = from.number11;
    to->number12 = from.number12;
    to->number13 = from.number13;
    to->usbDevicePathA = from.usbDevicePathA;
    to->number14 = from.number14;
    to->number15 = from.number15;
    to->number16 = from.number16;
    // Copied as raw bytes over the whole array; fields this function does not name keep their old
    // values in *to.
    std::memcpy(to->statusBytes, from.statusBytes, sizeof to->statusBytes);
}
