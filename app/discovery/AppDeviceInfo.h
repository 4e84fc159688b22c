// TesselApp's device-status objects: the engine's network and USB
// IDeviceInfo implementations over TesselApp's record.
#pragma once

#include "app/discovery/AppDeviceInfoRecord.h"
#include "engine/util/ZIZNetDeviceInfo.h"
#include "engine/util/ZIZUsbDeviceInfo.h"

extern template class ZIZNetDeviceInfoT<AppDeviceInfoRecord>;
extern template class ZIZUsbDeviceInfoT<AppDeviceInfoRecord>;
using AppNetDeviceInfo = ZIZNetDeviceInfoT<AppDeviceInfoRecord>;
using AppUsbDeviceInfo = ZIZUsbDeviceInfoT<AppDeviceInfoRecord>;
