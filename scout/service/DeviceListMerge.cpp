// The merge behind MergeDevicelistXML: the option document's devices that
// the stored list does not hold yet are appended to it, and the stored list
// is written again, under the list's lock from the read to the write.
#include <string>
#include <unordered_set>

#include "scout/dialog/Brisk2_SearcherDlg.h"
#include "scout/service/DeviceListXml.h"
#include "scout/service/XmlDocument.h"
#include "win/error.h"

bool CBrisk2_SearcherDlg::IsInDeviceList(const PrinterInfoList& list, const PrinterInfo& record)
{
    for (const PrinterInfo& entry : list) {
        if (!entry.macaddress.IsEmpty() && !record.macaddress.IsEmpty()) {
            if (entry.macaddress == record.macaddress)
                return true;
        } else if (entry.iotype == record.iotype && entry.discoveredmodelname == record.discoveredmodelname &&
                   entry.devicepath == record.devicepath) {
            return true;
        }
    }
    return false;
}

PrinterInfoList CBrisk2_SearcherDlg::ReadDeviceListDocument(CString text, bool isFile, bool* refused)
{
    if (refused)
        *refused = false;
    PrinterInfoList list;
    if (text.IsEmpty())
        return list;
    IXMLDOMDocumentPtr document = isFile ? LoadXmlFile(text, refused) : LoadXmlText(text);
    for (IXMLDOMNodePtr node : SelectNodeList(document, L"/devicelist/device")) {
        PrinterInfo record = ReadDeviceEntry(node);
        if (m_nDialogMode == 5)
            record.mode = 5;
        if (isFile)
            record.statuscode = 4;
        list.push_back(record);
    }
    std::vector<IXMLDOMNodePtr> selected = SelectNodeList(document, L"/devicelist/selecteddevice");
    m_strSelectedAddress = selected.empty() ? CString() : SelectNodeText(selected.front(), L"ipaddress");
    return list;
}

PrinterInfoList CBrisk2_SearcherDlg::ReadOptionDeviceList()
{
    PrinterInfoList list;
    if (!m_pszOptionXml)
        return list;
    std::vector<IXMLDOMNodePtr> nodes = SelectNodeList(OptionDocument(), L"/option/devicelist/device");
    // Last to first.
    for (auto node = nodes.rbegin(); node != nodes.rend(); ++node) {
        PrinterInfo record = ReadDeviceEntry(*node);
        if (record.iotype.IsEmpty() && !record.ipaddress.IsEmpty())
            record.iotype = record.ipaddress.Find(L"USB") >= 0 ? L"Local" : L"Network";
        list.push_back(record);
    }
    return list;
}

int CBrisk2_SearcherDlg::MergeDeviceList(const wchar_t* optionXml)
{
    (void)optionXml;  // the option document was loaded into the object before
    const CString path = GetStoredListPath();
    if (path.IsEmpty())
        return 0;
    // Merges into one list, in threads or processes, one after the other: a
    // merge that cannot have the list changes nothing and says why.
    StoredListLock lock(path);
    if (!lock.Held())
        return lock.Error() ? static_cast<int>(lock.Error()) : ERROR_TIMEOUT;
    // A stored list too large to be read is not written over.
    bool refused = false;
    const PrinterInfoList stored = ReadDeviceListDocument(path, true, &refused);
    if (refused)
        return ERROR_INVALID_DATA;
    PrinterInfoList merged = stored;
    // IsInDeviceList by key: the stored MAC addresses, and the (iotype,
    // discovered model, device path) of every stored record and of those
    // without a MAC address.
    std::unordered_set<std::wstring> macs;
    std::unordered_set<std::wstring> places;
    std::unordered_set<std::wstring> placesWithoutMac;
    auto place = [](const PrinterInfo& record) {
        // The parts cannot hold a NUL: it keeps them apart.
        return std::wstring(record.iotype.GetString()) + L'\0' + record.discoveredmodelname.GetString() + L'\0' +
               record.devicepath.GetString();
    };
    for (const PrinterInfo& entry : stored) {
        places.insert(place(entry));
        if (entry.macaddress.IsEmpty())
            placesWithoutMac.insert(place(entry));
        else
            macs.insert(entry.macaddress.GetString());
    }
    for (const PrinterInfo& record : ReadOptionDeviceList()) {
        // Against the stored records only: two entries of one new device are both appended.
        const bool known = record.macaddress.IsEmpty() ? places.count(place(record)) > 0
                                                       : macs.count(record.macaddress.GetString()) > 0 ||
                                                             placesWithoutMac.count(place(record)) > 0;
        if (!known)
            merged.push_back(record);
    }
    SaveDeviceListXML(merged, true);
    return 0;
}
