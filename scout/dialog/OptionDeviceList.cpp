// The devices the option document lists, as the dialog starts: mode 1's
// listed devices (which its search does not offer again); and the
// computer's own address, which the address hints are made of.
#include "scout/dialog/Brisk2_SearcherDlg.h"
#include "scout/service/XmlDocument.h"
#include "win/winsock.h"

int CBrisk2_SearcherDlg::InitDeviceList()
{
    if (m_listCtrl.m_hWnd)
        m_listCtrl.DeleteAllItems();
    m_pListItems->clear();
    // The option lists of modes 2 to 5 come with those modes: their lists
    // start empty until then.
    if (m_nDialogMode == 1)
        LoadListedDevices();
    else if (m_nDialogMode == 5)
        InitUpdateMode();
    AdjustListLayout();
    return 1;
}

void CBrisk2_SearcherDlg::LoadListedDevices()
{
    m_listedPrinters.clear();
    if (!m_pszOptionXml)
        return;
    for (const IXMLDOMNodePtr& node : SelectNodeList(LoadXmlText(m_pszOptionXml), L"/option/devicelist/device")) {
        PrinterInfo record;
        const CString address = GetNodeText(node, L"ipaddress");
        // A USB printer or scanner is known by its port, a network device by
        // its MAC address.
        if (address.Find(L"USB") >= 0 || address.Find(L"usb") >= 0 || address.Find(L"Usbscan") >= 0)
            record.ipaddress = address;
        else
            record.macaddress = GetNodeText(node, L"macaddress");
        m_listedPrinters.push_back(record);
    }
}

CString CBrisk2_SearcherDlg::GetLocalIPAddress()
{
    WSADATA data{};
    if (WSAStartup(MAKEWORD(2, 0), &data) != 0)
        return CString();
    CString address;
    char name[256] = {};
    if (gethostname(name, sizeof(name)) == 0) {
        const hostent* host = gethostbyname(name);
        if (host && host->h_addr_list && host->h_addr_list[0] && host->h_length == 4) {
            const auto* bytes = reinterpret_cast<const unsigned char*>(host->h_addr_list[0]);
            address.Format(L"%u.%u.%u.%u", bytes[0], bytes[1], bytes[2], bytes[3]);
        }
    }
    WSACleanup();
    return address;
}
