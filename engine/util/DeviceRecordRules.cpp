/*
 * String rules for printer names, and a per-field copy of the record fields outside the named set.
 */
#include "engine/util/DeviceRecordRules.h"

CString DisplayNameOf(const CString& model)
{
    CString name = model;
    if (name.Find(L"Halvern") < 0)
        name = L"Halvern " + name;
    if (name.Find(L"Series") < 0)
        name += L" Series";
    return name;
}

bool ModelOfDeviceId(const CString& deviceId, CString* model)
{
    // Example: "MDL:Model 5;" has start 0 and ';' at 11, so Mid(4, 7) gives "Model 5"; without a
    // closing ';' nothing is taken.
    const int start = deviceId.Find(L"MDL:");
    if (start < 0)
        return false;
    const int end = deviceId.Find(L';', start);
    if (end < 0)
        return false;
    *model = deviceId.Mid(start + 4, end - start - 4);
    return true;
}

void RemoveFirstSeries(CString& model)
{
    const int at = model.Find(L" Series");
    if (at >= 0)
        model.Delete(at, 7);
}

void CopyUnnamedFields(const DeviceInfoRecord& from, DeviceInfoRecord& to)
{
    to.number34 = from.number34;
    to.number37 = from.number37;
    to.number54 = from.number54;
    to.flag55 = from.flag55;
}
