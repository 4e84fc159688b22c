// The device-list document: its writers and the block that carries its text
// to the caller.
#include <cstring>
#include <cwchar>
#include <iterator>

#include "scout/service/DeviceListXml.h"

#include "scout/dialog/Brisk2_SearcherDlg.h"
#include "scout/service/XmlDocument.h"
#include "win/debug.h"
#include "win/globalmem.h"

namespace {

// The 24 children of a device entry, in their order: 23 texts and the mode.
struct DeviceField {
    // Written as the child's element name and matched verbatim, case-sensitively, by
    // ReadDeviceEntry, so changing one changes both the documents written and the ones read.
    const wchar_t* element;
    CString PrinterInfo::*text;  // null: the mode
};

// TEXT_FIELD(devicename) expands to {L"devicename", &PrinterInfo::devicename}, so each text child
// is named exactly like the member it holds.
#define TEXT_FIELD(name)                                                                                               \
    {                                                                                                                  \
        L## #name, &PrinterInfo::name                                                                                  \
    }
// The row order is the order in which children are written. ReadDeviceEntry matches by name, so
// for reading only the row count matters: 24 rows, 23 texts and the mode.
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
    {L"mode", nullptr},
    TEXT_FIELD(iodetail),
    TEXT_FIELD(vid),
    TEXT_FIELD(pid),
    TEXT_FIELD(vendor),
    TEXT_FIELD(productname),
    TEXT_FIELD(scannerport),
};
#undef TEXT_FIELD

// One device entry below root.
void AppendDeviceEntry(IXMLDOMDocumentPtr document, IXMLDOMElementPtr root, const wchar_t* name,
                       const PrinterInfo& record)
{
    // The element name is the caller's: device for each listed record, selecteddevice for a record
    // matching the selected address.
    IXMLDOMElementPtr device = document->createElement(name);
    AppendDeviceFields(document, device, record);
    root->appendChild(device);
}

}  // namespace

// An empty text still yields the element with an empty text node, so each of the 24 names appears
// in every entry written.
void AppendTextElement(IXMLDOMDocumentPtr document, IXMLDOMElementPtr parent, const wchar_t* name, const CString& text)
{
    // Texts that cannot stand in XML are made safe here, so that every
    // document written parses again.
    IXMLDOMElementPtr child = document->createElement(name);
    child->appendChild(document->createTextNode(XmlSafeText(text).GetString()));
    parent->appendChild(child);
}

// Each row's member pointer selects the record's text. The one null row formats mode as a decimal,
// e.g. a mode of 2 is written as "2".
void AppendDeviceFields(IXMLDOMDocumentPtr document, IXMLDOMElementPtr device, const PrinterInfo& record)
{
    for (const DeviceField& field : kDeviceFields) {
        CString text;
        if (field.text)
            text = record.*field.text;
        else
            text.Format(L"%d", record.mode);
        AppendTextElement(document, device, field.element, text);
    }
}

PrinterInfo ReadDeviceEntry(IXMLDOMNodePtr entry)
{
    // Each field is the text of the entry's first child element of its name
    // (in no namespace, as the name alone selects it); the children are gone
    // over once rather than selected once per field.
    constexpr size_t kFields = std::size(kDeviceFields);
    // Slot i holds the text for kDeviceFields[i]. The extra last slot is for Column5, which has no
    // row in the table.
    CString texts[kFields + 1];
    // Once a name has matched, later children of the same name match nothing and are skipped, so
    // the first one wins.
    bool found[kFields + 1] = {};
    try {
        // A null entry has no children, so the record comes back with every text empty.
        for (IXMLDOMNodePtr child = entry ? entry->GetfirstChild() : nullptr; child; child = child->GetnextSibling()) {
            // Comments, text nodes and elements in any namespace are passed over.
            if (child->GetnodeType() != NODE_ELEMENT || child->GetnamespaceURI().length() != 0)
                continue;
            const _bstr_t name = child->GetnodeName();
            const wchar_t* text = static_cast<const wchar_t*>(name);
            if (!text)
                continue;
            for (size_t i = 0; i <= kFields; ++i) {
                // Index kFields stands for Column5, so a single loop matches both the table's
                // names and that extra name.
                const wchar_t* element = i < kFields ? kDeviceFields[i].element : L"Column5";
                if (!found[i] && std::wcscmp(text, element) == 0) {
                    found[i] = true;
                    texts[i] = CString(static_cast<const wchar_t*>(child->Gettext()));
                    break;
                }
            }
        }
    } catch (const _com_error&) {
    }
    // A COM error part-way through stops the scan but keeps the texts found before it; the record
    // is still built from them.
    PrinterInfo record;
    for (size_t i = 0; i < kFields; ++i) {
        if (kDeviceFields[i].text)
            record.*kDeviceFields[i].text = texts[i];
        else
            record.mode = DecimalValue(texts[i]);
    }
    // These copy fields set by the loop above, so they must come after it.
    record.column1 = record.productname;
    record.column2 = record.devicename;
    record.column3 = record.ipaddress;
    record.column4 = record.location;
    // Documents this library writes carry no such element.
    record.column5 = texts[kFields];
    return record;
}

HGLOBAL TextBlock(const CString& text)
{
    const SIZE_T units = static_cast<SIZE_T>(text.GetLength());
    // "abc" has 3 units: 8 bytes are allocated and 6 copied, and the zero-filled last 2 end the
    // string. GMEM_FIXED makes the handle the address memcpy writes to. When allocation fails,
    // null is returned and nothing is copied.
    HGLOBAL block = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, (units + 1) * sizeof(WCHAR));
    if (block)
        std::memcpy(block, text.GetString(), units * sizeof(WCHAR));
    return block;
}

bool CBrisk2_SearcherDlg::BuildDeviceListXML(const PrinterInfoList& list, bool save, IXMLDOMDocumentPtr& document)
{
    // On any failure false is returned with document null.
    document = CreateXmlDocument();
    if (!document)
        return false;
    try {
        // When it is created, the declaration comes before the root, since it is appended first.
        IXMLDOMProcessingInstructionPtr declaration =
            document->createProcessingInstruction(L"xml", L"version=\"1.0\" encoding=\"UTF-16\"");
        if (declaration)
            document->appendChild(declaration);
        IXMLDOMElementPtr root = document->createElement(L"devicelist");
        root->setAttribute(L"version", _variant_t(L"1.0.1"));
        // Only in dialog modes 3 and 4 does the root carry update, saveid, loginid and
        // loginpassword; update is "1" only when m_nUpdate is exactly 1.
        if (m_nDialogMode == 3 || m_nDialogMode == 4) {
            CString saveId;
            saveId.Format(L"%d", m_nLoginIsSavedId);
            root->setAttribute(L"update", _variant_t(m_nUpdate == 1 ? L"1" : L"0"));
            root->setAttribute(L"saveid", _variant_t(saveId.GetString()));
            root->setAttribute(L"loginid", _variant_t(XmlSafeText(m_strLoginId).GetString()));
            root->setAttribute(L"loginpassword", _variant_t(XmlSafeText(m_strLoginPassword).GetString()));
        }
        // Counts every record of the list; the selecteddevice copies added below are not counted.
        m_nLastDeviceCount = static_cast<int>(list.size());
        for (const PrinterInfo& record : list)
            AppendDeviceEntry(document, root, L"device", record);
        // Each record whose ipaddress or column3 equals the selected address is added again as
        // selecteddevice, after all the device entries. Several matching records give several such
        // entries.
        if (save && !m_strSelectedAddress.IsEmpty()) {
            for (const PrinterInfo& record : list) {
                if (record.ipaddress == m_strSelectedAddress || record.column3 == m_strSelectedAddress)
                    AppendDeviceEntry(document, root, L"selecteddevice", record);
            }
        }
        // The root is attached only once every entry is in; a COM error before this point ends in
        // the catch below.
        document->appendChild(root);
        return true;
    } catch (const _com_error&) {
        // The partly built document is dropped, so a caller never receives half a document.
        document = nullptr;
        return false;
    }
}

void CBrisk2_SearcherDlg::StoreDeviceList(IXMLDOMDocumentPtr document)
{
    // An empty path means there is nowhere to store the list, so nothing is written.
    CString path = GetStoredListPath();
    if (path.IsEmpty())
        return;
    // While the stored list is marked unread, the write is skipped and only a debug message says
    // why.
    if (m_bStoredListUnread) {
        OutputDebugStringW(CString(L"ScoutDlg: ") + path + L" was not read, so it is not written over\n");
        return;
    }
    // The component replaces the file whole; a failed save leaves the old one.
    // Not in the middle of a merge: after it, so that the last writer wins.
    // A merge that holds the list for longer does not keep this list unwritten.
    StoredListLock lock(path);
    // The lock object lives until the method returns, so the save runs while the lock is held.
    _variant_t destination(path.GetString());
    document->save(destination.GetVARIANT());
}

void CBrisk2_SearcherDlg::ClearOutput()
{
    // Freeing and nulling the handle lets WriteOutput store a new block with no old one left
    // behind. A null pointer or a null handle does nothing.
    if (m_phOutXml && *m_phOutXml) {
        GlobalFree(*m_phOutXml);
        *m_phOutXml = nullptr;
    }
}

void CBrisk2_SearcherDlg::WriteOutput(const CString& text)
{
    if (!m_phOutXml)
        return;
    // The handle is overwritten, not freed, so ClearOutput must run first, as MakeDeviceListXML
    // does. A failed allocation leaves the handle as it was.
    if (HGLOBAL block = TextBlock(text))
        *m_phOutXml = block;
}

void CBrisk2_SearcherDlg::MakeDeviceListXML(const PrinterInfoList& list, bool save)
{
    IXMLDOMDocumentPtr document;
    // A failed build returns before ClearOutput, so the caller's earlier output stays in place.
    if (!BuildDeviceListXML(list, save, document))
        return;
    ClearOutput();
    BSTR xml = nullptr;
    // This comes after ClearOutput, so a failed serialisation leaves the caller with a null
    // handle.
    if (FAILED(document->get_xml(&xml)))
        return;
    // The text is copied into the CString before the BSTR is freed.
    CString text(xml);
    SysFreeString(xml);
    // With save, the list is stored and handed back only when m_nMultiInfoFlag is set. Without
    // save, it is always handed back and never stored.
    if (save) {
        StoreDeviceList(document);
        if (m_nMultiInfoFlag)
            WriteOutput(text);
    } else {
        WriteOutput(text);
    }
}

// Builds the same document as MakeDeviceListXML but hands nothing back. With save false the
// document is built and then dropped.
void CBrisk2_SearcherDlg::SaveDeviceListXML(const PrinterInfoList& list, bool save)
{
    IXMLDOMDocumentPtr document;
    if (BuildDeviceListXML(list, save, document) && save)
        StoreDeviceList(document);
}
