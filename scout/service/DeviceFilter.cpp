// Every found device is shown to the caller's filter before it is listed: a
// one-device document and a content document proposing the list's column
// texts, both in global blocks that the object owns from one filter call to
// the next (and frees when it ends). The caller may swap the content block
// for one of its own, which the object then owns.
#include "scout/dialog/Brisk2_SearcherDlg.h"
#include "scout/dialog/WorkerLease.h"
#include "scout/service/DeviceListXml.h"
#include "scout/service/XmlDocument.h"

namespace {

// A new document with the declaration and a root element that fill gives
// its children, as a text block; null when the DOM failed.
template <class Fill> HGLOBAL DocumentBlock(const wchar_t* rootName, Fill fill)
{
    try {
        IXMLDOMDocumentPtr document = CreateXmlDocument();
        if (!document)
            return nullptr;
        IXMLDOMProcessingInstructionPtr declaration =
            document->createProcessingInstruction(L"xml", L"version=\"1.0\" encoding=\"UTF-16\"");
        if (declaration)
            document->appendChild(declaration);
        IXMLDOMElementPtr root = document->createElement(rootName);
        fill(document, root);
        document->appendChild(root);
        BSTR xml = nullptr;
        if (FAILED(document->get_xml(&xml)))
            return nullptr;
        CString text(xml);
        SysFreeString(xml);
        return TextBlock(text);
    } catch (const _com_error&) {
        return nullptr;
    }
}

bool IsCompareMode(int dialogMode)
{
    return dialogMode == 3 || dialogMode == 4;
}

}  // namespace

int WINAPI CBrisk2_SearcherDlg::DefaultFilterCallback(HGLOBAL deviceXml, HGLOBAL* contentXml)
{
    (void)deviceXml;
    (void)contentXml;
    return 1;
}

void CBrisk2_SearcherDlg::MakeOneDeviceXML(const PrinterInfo& record, HGLOBAL* out)
{
    *out = DocumentBlock(L"device", [&](IXMLDOMDocumentPtr document, IXMLDOMElementPtr root) {
        AppendDeviceFields(document, root, record);
        if (IsCompareMode(m_nDialogMode)) {
            const CString firstModel = m_pListItems->empty() ? CString() : m_pListItems->front().modelname;
            AppendTextElement(document, root, L"comparemodelname", firstModel);
        }
    });
}

void CBrisk2_SearcherDlg::MakeContentXML(const PrinterInfo& record, HGLOBAL* out)
{
    *out = DocumentBlock(L"content", [&](IXMLDOMDocumentPtr document, IXMLDOMElementPtr root) {
        AppendTextElement(document, root, L"column1", record.productname);
        if (IsCompareMode(m_nDialogMode)) {
            AppendTextElement(document, root, L"column2", record.ipaddress);
            AppendTextElement(document, root, L"column3", record.location);
            AppendTextElement(document, root, L"column4", L"None");
            AppendTextElement(document, root, L"column5", L"None");
        } else {
            AppendTextElement(document, root, L"column2", record.devicename);
            AppendTextElement(document, root, L"column3", record.ipaddress);
            AppendTextElement(document, root, L"column4", record.location);
        }
    });
}

void CBrisk2_SearcherDlg::FilterLock::Acquire()
{
    // A thread that still holds the lock from a kept device whose
    // SetContent never came goes on holding it.
    std::unique_lock<std::mutex> lock(guard);
    const std::thread::id self = std::this_thread::get_id();
    free.wait(lock, [&] { return owner == std::thread::id() || owner == self; });
    owner = self;
}

void CBrisk2_SearcherDlg::FilterLock::Release()
{
    std::lock_guard<std::mutex> lock(guard);
    if (owner != std::this_thread::get_id())
        return;
    owner = std::thread::id();
    free.notify_one();
}

int CBrisk2_SearcherDlg::Filter(PrinterInfo& record)
{
    // On a worker, the calls that may wait without a bound (for the lock,
    // which another worker may hold across its host call, and into the host)
    // are made with the worker's pin on the object given back; when the
    // dialog lets go of the worker meanwhile, nothing of the object's is
    // touched any more and the device is dropped.
    LeasePin* pin = LeasePin::Current();
    const std::shared_ptr<FilterLock> lock = m_filterLock;
    if (pin)
        pin->Suspend();
    lock->Acquire();
    if (pin && !pin->Resume()) {
        lock->Release();
        return 0;
    }
    if (m_hDeviceXml) {
        GlobalFree(m_hDeviceXml);
        m_hDeviceXml = nullptr;
    }
    if (m_hContentXml) {
        GlobalFree(m_hContentXml);
        m_hContentXml = nullptr;
    }
    HGLOBAL device = nullptr;
    HGLOBAL content = nullptr;
    MakeOneDeviceXML(record, &device);
    MakeContentXML(record, &content);
    IAppHandler* const handler = m_pAppHandler;
    const FilterFn filter = m_pfnFilter;

    // The filter is asked for every device, whatever follows. The blocks
    // are the call's until it returns.
    if (pin)
        pin->Suspend();
    int keep = handler ? handler->OnAddDevice(device, &content) : filter(device, &content);
    if (pin && !pin->Resume()) {
        if (device)
            GlobalFree(device);
        if (content)
            GlobalFree(content);
        lock->Release();
        return 0;
    }
    m_hDeviceXml = device;
    m_hContentXml = content;

    if (m_nDialogMode == 1) {
        const bool local = record.iotype == L"Local";
        for (const PrinterInfo& listed : m_listedPrinters) {
            bool same;
            if (local)
                same = listed.ipaddress == record.ipaddress;
            else if (!listed.macaddress.IsEmpty() && !record.macaddress.IsEmpty())
                same = listed.macaddress == record.macaddress;
            else
                same = listed.ipaddress == record.ipaddress;
            if (same) {
                keep = 0;
                break;
            }
        }
    }
    if (!keep)
        EndFilter();
    return keep;
}

void CBrisk2_SearcherDlg::SetContent(PrinterInfo& record)
{
    try {
        IXMLDOMDocumentPtr document = LoadXmlText(m_hContentXml ? static_cast<const wchar_t*>(m_hContentXml) : L"");
        CString* const columns[] = {&record.column1, &record.column2, &record.column3, &record.column4,
                                    &record.column5};
        for (int i = 0; document && i < 5; ++i) {
            CString path;
            path.Format(L"//column%d", i + 1);
            IXMLDOMNodePtr node = document->selectSingleNode(path.GetString());
            if (node)
                *columns[i] = static_cast<const wchar_t*>(node->Gettext());
        }
    } catch (const _com_error&) {
    }
    EndFilter();
}

void CBrisk2_SearcherDlg::EndFilter()
{
    m_filterLock->Release();
}
