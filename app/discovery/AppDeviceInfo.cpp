/*
 * Instantiates the engine's network and USB device-info templates once over the app's record, and
 * copies the record's unnamed fields.
 */
#include "app/discovery/AppDeviceInfo.h"

#include "engine/util/ZIZNetDeviceInfoImpl.h"
#include "engine/util/ZIZUsbDeviceInfoImpl.h"

void CopyUnnamedFields(const AppDeviceInfoRecord& from, AppDeviceInfoRecord& to)
{
    to.number24 = from.number24;
    to.number25 = from.number25;
    to.number43 = from.number43;
    to.flag44 = from.flag44;
}

// These are the single instantiations that the header's extern declarations refer to.
template class ZIZNetDeviceInfoT<AppDeviceInfoRecord>;
template class ZIZUsbDeviceInfoT<AppDeviceInfoRecord>;
