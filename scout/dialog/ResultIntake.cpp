// The small operations on the dialog's rows that the service uses: the
// command-set test of a device ID, the copy of the rows into the held
// devices and the MAC address of a listed device.
#include <algorithm>

#include "scout/dialog/Brisk2_SearcherDlg.h"
#include "scout/service/HFWrapper.h"
#include "scout/service/VendorName.h"

int CBrisk2_SearcherDlg::GetCommandSet(CString deviceId)
{
    const int start = deviceId.Find(L"CMD:");
    if (start < 0)
        return 0;
    const int from = start + 4;
    const int end = deviceId.Find(L';', from);
    const CString commandSet = end < 0 ? CString() : deviceId.Mid(from, end - from);
    return commandSet.Find(L"EXT") >= 0 ? 1 : 0;
}

void CBrisk2_SearcherDlg::UpdateInitPrinterInfoFromBuffer()
{
    const size_t common = std::min(m_pListItems->size(), m_printerList.size());
    std::copy_n(m_pListItems->begin(), common, m_printerList.begin());
}

CString CBrisk2_SearcherDlg::GetMacAddress(const PrinterInfo& record)
{
    if (record.iotype != L"Network")
        return CString();
    HFWrapper wrapper;
    return wrapper.GetMacAddressByWalk(record.ipaddress, GetVendorName(), L"1.3.6.1.2.1.2.2.1.6");
}
