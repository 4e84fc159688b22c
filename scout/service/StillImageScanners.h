// The USB scanners that the still-image service knows, with their USB ids.
#pragma once

#include <vector>

#include "win/cstring.h"

struct ScannerInfo {
    CString portName;  // a device path ending in Usbscan<n>
    CString vendorDescription;
    CString deviceDescription;
    CString localName;
    int vendorId = 0;  // 0 when the device did not answer
    int productId = 0;
};

class StillImageScanners {
public:
    // Appends one entry per USB scanner, in the service's order; nothing
    // when the service or its list cannot be had.
    static void Enumerate(std::vector<ScannerInfo>& out);
    // Fills the ids when the device answers; leaves them as they are otherwise.
    static void ReadDeviceIds(const wchar_t* portName, int* vendorId, int* productId);
};
