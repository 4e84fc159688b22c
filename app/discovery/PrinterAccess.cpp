#include "app/discovery/PrinterAccess.h"

void ParseDeviceIdFlags(const CString& deviceId, int& notFMV, int& pic, int& bdn)
{
    notFMV = pic = bdn = 0;
    if (deviceId.Find(L"Halvern") < 0 || deviceId.Find(L"FMV") >= 0)
        return;
    notFMV = 1;
    pic = deviceId.Find(L"PIC") >= 0 ? 1 : 0;
    bdn = deviceId.Find(L"BDN") >= 0 ? 1 : 0;
}
