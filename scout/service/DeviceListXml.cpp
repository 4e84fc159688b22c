// The device-list document: its writers and the block that carries its text
// to the caller.
#include <cstring>

#include "scout/dialog/Brisk2_SearcherDlg.h"
#include "scout/service/XmlDocument.h"
#include "win/globalmem.h"

namespace {

// The 24 children of a device entry, in their order.
struct DeviceField {
    const wchar_t* element;
    CString (*text)(const PrinterInfo&);
};

#define TEXT_FIELD(name) {L## #name, [](const PrinterInfo& r) { return r.name; }}
const DeviceField kDeviceFields[] = {
    TEXT_FIELD(devicename),
    TEXT_FIELD(modelname),
    TEXT_FIELD(location),
    TEXT_FIELD(ipaddress),
    TEXT_FIELD(status),
    TEXT_FIELD(macaddress),
    TEXT_FIELD(deviceid),
    TEXT_FIELD(ext),
    TEXT_FIELD(ipv6address),
    TEXT_FIELD(systemdescription),
    TEXT_FIELD(serialnumber),
    TEXT_FIELD(iotype),
    TEXT_FIELD(devicepath),
    TEXT_FIELD(port),
    TEXT_FIELD(drivername),
    TEXT_FIELD(printername),
    TEXT_FIELD(listedprintername),
    {L"mode",
     [](const PrinterInfo& r) {
         CString text;
         text.Format(L"%d", r.mode);
         return text;
     }},
    TEXT_FIELD(iodetail),
    TEXT_FIELD(vid),
    TEXT_FIELD(pid),
    TEXT_FIELD(vendor),
    TEXT_FIELD(productname),
    TEXT_FIELD(scannerport),
};
#undef TEXT_FIELD

// One device entry below root. Texts that cannot stand in XML are made safe
// here, so that every document written parses again.
void AppendDeviceEntry(IXMLDOMDocumentPtr document, IXMLDOMElementPtr root, const wchar_t* name,
                       const PrinterInfo& record)
{
    IXMLDOMElementPtr device = document->createElement(name);
    for (const DeviceField& field : kDeviceFields) {
        IXMLDOMElementPtr child = document->createElement(field.element);
        child->appendChild(document->createTextNode(XmlSafeText(field.text(record)).GetString()));
        device->appendChild(child);
    }
    root->appendChild(device);
}

}  // namespace

bool CBrisk2_SearcherDlg::BuildDeviceListXML(const PrinterInfoList& list, bool save, IXMLDOMDocumentPtr& document)
{
    document = CreateXmlDocument();
    if (!document)
        return false;
    try {
        IXMLDOMProcessingInstructionPtr declaration =
            document->createProcessingInstruction(L"xml", L"version=\"1.0\" encoding=\"UTF-16\"");
        if (declaration)
            document->appendChild(declaration);
        IXMLDOMElementPtr root = document->createElement(L"devicelist");
        root->setAttribute(L"version", _variant_t(L"1.0.1"));
        if (m_nDialogMode == 3 || m_nDialogMode == 4) {
            CString saveId;
            saveId.Format(L"%d", m_nLoginIsSavedId);
            root->setAttribute(L"update", _variant_t(m_nUpdate == 1 ? L"1" : L"0"));
            root->setAttribute(L"saveid", _variant_t(saveId.GetString()));
            root->setAttribute(L"loginid", _variant_t(XmlSafeText(m_strLoginId).GetString()));
            root->setAttribute(L"loginpassword", _variant_t(XmlSafeText(m_strLoginPassword).GetString()));
        }
        m_nLastDeviceCount = static_cast<int>(list.size());
        for (const PrinterInfo& record : list)
            AppendDeviceEntry(document, root, L"device", record);
        if (save && !m_strSelectedAddress.IsEmpty()) {
            for (const PrinterInfo& record : list) {
                if (record.ipaddress == m_strSelectedAddress || record.column3 == m_strSelectedAddress)
                    AppendDeviceEntry(document, root, L"selecteddevice", record);
            }
        }
        document->appendChild(root);
        return true;
    } catch (const _com_error&) {
        document = nullptr;
        return false;
    }
}

void CBrisk2_SearcherDlg::StoreDeviceList(IXMLDOMDocumentPtr document)
{
    CString path = GetStoredListPath();
    if (path.IsEmpty())
        return;
    // The component replaces the file whole; a failed save leaves the old one.
    _variant_t destination(path.GetString());
    document->save(destination.GetVARIANT());
}

void CBrisk2_SearcherDlg::ClearOutput()
{
    if (m_phOutXml && *m_phOutXml) {
        GlobalFree(*m_phOutXml);
        *m_phOutXml = nullptr;
    }
}

void CBrisk2_SearcherDlg::WriteOutput(const CString& text)
{
    if (!m_phOutXml)
        return;
    const SIZE_T units = static_cast<SIZE_T>(text.GetLength());
    HGLOBAL block = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, (units + 1) * sizeof(WCHAR));
    if (!block)
        return;
    std::memcpy(block, text.GetString(), units * sizeof(WCHAR));
    *m_phOutXml = block;
}

void CBrisk2_SearcherDlg::MakeDeviceListXML(const PrinterInfoList& list, bool save)
{
    IXMLDOMDocumentPtr document;
    if (!BuildDeviceListXML(list, save, document))
        return;
    ClearOutput();
    BSTR xml = nullptr;
    if (FAILED(document->get_xml(&xml)))
        return;
    CString text(xml);
    SysFreeString(xml);
    if (save) {
        StoreDeviceList(document);
        if (m_nMultiInfoFlag)
            WriteOutput(text);
    } else {
        WriteOutput(text);
    }
}

void CBrisk2_SearcherDlg::SaveDeviceListXML(const PrinterInfoList& list, bool save)
{
    IXMLDOMDocumentPtr document;
    if (BuildDeviceListXML(list, save, document) && save)
        StoreDeviceList(document);
}
