// Fields of a printer record: texts made from what the printer reported,
// and the fields both kinds of printer hand out when a record is copied.
#pragma once

#include "engine/core/DeviceInfoRecord.h"
#include "win/cstring.h"

// "Halvern <model> Series", leaving out what the model already holds.
CString DisplayNameOf(const CString& model);
// The MDL field of a device ID when a ';' closes it.
bool ModelOfDeviceId(const CString& deviceId, CString* model);
// Removes the first " Series" of a model name.
void RemoveFirstSeries(CString& model);
// Copies the fields that USB and network printers both hand out: the
// texts, the numbers 3, 4, 7 and 9 to 16, the ids, the status and its bytes.
void CopySharedFields(const DeviceInfoRecord& from, DeviceInfoRecord* to);
