// Texts of a printer record made from what the printer reported.
#pragma once

#include "win/cstring.h"

// "Halvern <model> Series", leaving out what the model already holds.
CString DisplayNameOf(const CString& model);
// The MDL field of a device ID when a ';' closes it.
bool ModelOfDeviceId(const CString& deviceId, CString* model);
// Removes the first " Series" of a model name.
void RemoveFirstSeries(CString& model);
