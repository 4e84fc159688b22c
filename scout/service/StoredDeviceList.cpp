// The stored device list of an application: "devices.xml" below the user's
// application-data folder, in the vendor's NOLT folder, in a folder named
// after the stored-list folder or the application.
#include <algorithm>
#include <cstdint>
#include <cwchar>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "scout/dialog/Brisk2_SearcherDlg.h"
#include "scout/service/DeviceListXml.h"
#include "scout/service/XmlDocument.h"
#include "win/com.h"
#include "win/error.h"
#include "win/file.h"
#include "win/handle.h"
#include "win/mutex.h"
#include "win/path.h"
#include "win/shellapi.h"
#include "win/thread.h"
#include "win/wait.h"

namespace {

// One element of the store's path, as the vendor, application name and
// xmldevicepath give it: a name that could lead outside the store (a
// separator, a drive, "." or "..") is refused.
bool IsPlainFolderName(const CString& name)
{
    if (name == L"." || name == L"..")
        return false;
    return name.FindOneOf(L"\\/:") < 0;
}

const wchar_t kDeclaration[] = L"<?xml version=\"1.0\" encoding=\"UTF-16\" ?>";

// The name of a stored list's mutex: a 64-bit FNV-1a hash of its path, so
// that any path gives a short name of plain characters.
std::wstring StoredListLockName(const wchar_t* path)
{
    std::uint64_t hash = 0xCBF29CE484222325ull;
    for (const wchar_t* c = path; *c; ++c) {
        hash ^= static_cast<std::uint32_t>(*c);
        hash *= 0x100000001B3ull;
    }
    wchar_t name[64];
    swprintf(name, 64, L"ScoutDlg.devicelist.%016llx", static_cast<unsigned long long>(hash));
    return name;
}

}  // namespace

StoredListLock::StoredListLock(const wchar_t* path)
{
    m_mutex = CreateMutexW(nullptr, FALSE, StoredListLockName(path).c_str());
    if (!m_mutex) {
        m_error = GetLastError();
        return;
    }
    const DWORD waited = WaitForSingleObject(m_mutex, kStoredListLockWaitMs);
    m_held = waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED_0;
    if (!m_held)
        m_error = waited == WAIT_TIMEOUT ? ERROR_TIMEOUT : GetLastError();
}

StoredListLock::~StoredListLock()
{
    if (m_held)
        ReleaseMutex(m_mutex);
    if (m_mutex)
        CloseHandle(m_mutex);
}

bool CBrisk2_SearcherDlg::StoredListFolders(std::wstring& noltFolder, std::wstring& listFolder)
{
    if (m_strAppName.IsEmpty() && m_strXmlDevicePath.IsEmpty())
        return false;
    const CString& folderName = m_strXmlDevicePath.IsEmpty() ? m_strAppName : m_strXmlDevicePath;
    if (!IsPlainFolderName(m_strVendor) || !IsPlainFolderName(folderName))
        return false;
    WCHAR appData[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_APPDATA | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, appData)))
        return false;
    using tessel::platform::JoinPath;
    noltFolder = JoinPath(JoinPath(appData, m_strVendor.GetString()), L"NOLT");
    listFolder = JoinPath(noltFolder, folderName.GetString());
    return true;
}

CString CBrisk2_SearcherDlg::GetStoredListPath()
{
    std::wstring nolt;
    std::wstring folder;
    if (!StoredListFolders(nolt, folder))
        return CString();
    const int made = SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
    if (made != ERROR_SUCCESS && made != ERROR_FILE_EXISTS && made != ERROR_ALREADY_EXISTS)
        return CString();
    return tessel::platform::JoinPath(folder, L"devices.xml").c_str();
}

void CBrisk2_SearcherDlg::WriteDeviceListText(const CString& entries)
{
    WriteOutput(CString(kDeclaration) + L"<devicelist>" + entries + L"</devicelist>");
}

void CBrisk2_SearcherDlg::GetPrinterListText()
{
    const CString path = GetStoredListPath();
    if (path.IsEmpty())
        return;
    try {
        ClearOutput();
        CString entries;
        for (IXMLDOMNodePtr node : SelectNodeList(LoadXmlFile(path), L"/devicelist/device"))
            entries += static_cast<const wchar_t*>(node->Getxml());
        WriteDeviceListText(entries);
    } catch (const _com_error&) {
    }
}

void CBrisk2_SearcherDlg::GetSelectedDeviceText()
{
    const CString path = GetStoredListPath();
    if (path.IsEmpty())
        return;
    try {
        ClearOutput();
        IXMLDOMDocumentPtr document = LoadXmlFile(path);
        IXMLDOMNodePtr selected = document ? document->selectSingleNode(L"/devicelist/selecteddevice") : nullptr;
        if (!selected)
            return;
        CString entry(static_cast<const wchar_t*>(selected->Getxml()));
        entry.Replace(L"selecteddevice>", L"device>");
        WriteDeviceListText(entry);
    } catch (const _com_error&) {
    }
}

void CBrisk2_SearcherDlg::RemoveStoredList()
{
    std::wstring nolt;
    std::wstring folder;
    if (!StoredListFolders(nolt, folder))
        return;
    // Not while another merges into the list.
    StoredListLock lock(tessel::platform::JoinPath(folder, L"devices.xml").c_str());
    // The source list ends with a second terminator.
    std::wstring source = folder;
    source.push_back(L'\0');
    source.push_back(L'\0');
    SHFILEOPSTRUCTW operation = {};
    operation.wFunc = FO_DELETE;
    operation.pFrom = source.c_str();
    operation.fFlags = FOF_SILENT | FOF_NOCONFIRMATION;
    SHFileOperationW(&operation);
    // Only an empty NOLT folder goes: other applications may keep theirs there.
    RemoveDirectoryW(nolt.c_str());
}

PrinterInfo CBrisk2_SearcherDlg::AddPrintersToPrinterList(CString source, bool fromFile, bool firstOnly,
                                                          bool clearStoredFirst, bool* usbAdded,
                                                          std::function<void(bool)> then)
{
    // A list read before is taken in whole first.
    SettleStoredMacs();
    if (!firstOnly && clearStoredFirst)
        m_printerList.clear();
    if (source.IsEmpty()) {
        if (!firstOnly && then)
            then(false);
        return PrinterInfo();
    }
    IXMLDOMDocumentPtr document;
    if (fromFile)
        document = LoadXmlFile(source, &m_bStoredListUnread);
    else
        document = LoadXmlText(source);

    auto intake = std::make_unique<StoredIntake>();
    try {
        for (IXMLDOMNodePtr node : SelectNodeList(document, L"/devicelist/device")) {
            PrinterInfo record = ReadDeviceEntry(node);
            const CString& marker = record.ipaddress;
            if (m_nDialogMode == 5)
                record.mode = 5;
            record.statuscode = fromFile ? 4 : 0;
            record.statusmessage.Empty();
            // Only a network device is asked for its MAC address.
            const bool macDue = m_bAskStoredMacs && record.macaddress.IsEmpty() && record.iotype == L"Network";
            // The first entry is given as it is stored: its caller asks its
            // MAC address beside the dialog's thread.
            if (firstOnly)
                return record;
            const bool usb = marker.Find(L"USB") >= 0 || marker.Find(L"usb") >= 0 || marker.Find(L"Usbscan") >= 0;
            intake->read.push_back({record, usb, !fromFile && m_nDialogMode != 5, macDue});
        }
    } catch (const _com_error&) {
    }
    if (firstOnly)
        return PrinterInfo();
    try {
        IXMLDOMNodePtr selected = document ? document->selectSingleNode(L"/devicelist/selecteddevice") : nullptr;
        intake->selectedAddress = selected ? SelectNodeText(selected, L"ipaddress") : CString();
    } catch (const _com_error&) {
        intake->selectedAddress.Empty();
    }
    intake->then = std::move(then);
    m_pStoredIntake = std::move(intake);

    // The devices without a MAC address are asked side by side: a silent
    // one costs its own time-out, beside the others'.
    const bool windowed = m_hWnd && !m_bHeadless;
    const bool asked = AskStoredMacs(windowed);
    if (asked && windowed) {
        // The window goes on meanwhile, as during a status refresh: the
        // list's edit buttons stay off and no refresh starts.
        m_pStoredIntake->holdsRefresh = m_bStatusThreadRunning == 0;
        if (m_pStoredIntake->holdsRefresh)
            m_bStatusThreadRunning = 1;
        TakeStoredEntries();
        return PrinterInfo();
    }
    DrainStoredMacs();
    const bool usb = TakeStoredEntries();
    if (usbAdded && usb)
        *usbAdded = true;
    return PrinterInfo();
}

bool CBrisk2_SearcherDlg::TakeStoredEntries()
{
    TakeStoredMacAnswers();
    StoredIntake& pending = *m_pStoredIntake;

    // Without the dialog's list every record goes to the held devices in
    // document order; the dialog lists network records first and puts the
    // USB records at the top after them. A device the list holds already
    // replaces its row and is not held twice. The network records join in
    // the list's order, each once its own and every earlier answer is in,
    // so that each is compared with the same rows as when all were known.
    auto intake = [this](StoredEntry& entry, int atTop) {
        int index = IsPrinterAlreadyInList(entry.record);
        const bool known = index != -1;
        InputPrinterInfo(&entry.record, &index, 1, entry.selected ? 1 : 0, atTop);
        if (!known)
            m_printerList.push_back(entry.record);
    };
    std::optional<IntakeBatch> batch;
    while (pending.taken < pending.read.size()) {
        StoredEntry& entry = pending.read[pending.taken];
        if (entry.macDue)
            return false;
        if (!m_bHeadless && !entry.usbMarker) {
            if (!batch)
                batch.emplace(*this);
            intake(entry, 0);
        }
        ++pending.taken;
    }

    // Every answer is in: the list's read ends.
    std::unique_ptr<StoredIntake> whole = std::move(m_pStoredIntake);
    EndStoredMacs();
    if (whole->holdsRefresh)
        m_bStatusThreadRunning = 0;
    bool usbAdded = false;
    if (!batch)
        batch.emplace(*this);
    for (StoredEntry& entry : whole->read) {
        if (m_bHeadless) {
            m_printerList.push_back(entry.record);
        } else if (entry.usbMarker) {
            intake(entry, 1);
            usbAdded = true;
        }
    }
    batch.reset();
    m_strSelectedAddress = whole->selectedAddress;
    if (!m_bHeadless && !m_strSelectedAddress.IsEmpty())
        RestoreStoredSelection();
    if (whole->then)
        whole->then(usbAdded);
    return usbAdded;
}

void CBrisk2_SearcherDlg::RestoreStoredSelection()
{
    // The stored selected device becomes the top row, selected.
    for (const PrinterInfo& held : m_printerList) {
        if (held.ipaddress.CompareNoCase(m_strSelectedAddress) != 0)
            continue;
        PrinterInfo record = held;
        int index = IsPrinterAlreadyInList(record);
        InputPrinterInfo(&record, &index, 0, 1, 1);
        break;
    }
    if (m_nDialogMode != 5 || !m_listCtrl.m_hWnd)
        return;
    const int rows = std::min(m_listCtrl.GetItemCount(), static_cast<int>(m_printerList.size()));
    for (int row = 0; row < rows; ++row) {
        m_listCtrl.SetItemCheck(row, false);
        m_listCtrl.SelectItem(row, false);
    }
    m_listCtrl.m_selectedRows.clear();
    m_listCtrl.SetSelectedItem(0);
    m_listCtrl.SetFocusItem(0);
    m_listCtrl.SetCurSel(0);
    m_listCtrl.m_nCheckedCount = 1;
    CheckbtnEnableState();
}

void CBrisk2_SearcherDlg::GeneratePrinterInfo(bool selectedOnly, bool store)
{
    PrinterInfoList list;
    if (!selectedOnly) {
        for (const PrinterInfo& record : *m_pListItems) {
            if (!record.ipaddress.IsEmpty() && !record.devicename.IsEmpty())
                list.push_back(record);
        }
    } else if (m_listCtrl.m_hWnd && m_listCtrl.GetSelectedIndex() != -1) {
        // Without the dialog's list control there is no selection: the
        // selected-only list is empty then.
        const CString address = m_listCtrl.GetSelectedAddress(-1);
        const CString name = m_listCtrl.GetSelectedName(-1);
        for (const PrinterInfo& record : *m_pListItems) {
            if (record.ipaddress == address && (record.devicename == name || record.ipaddress.Find(L"USB") >= 0)) {
                list.push_back(record);
                break;
            }
        }
    }
    MakeDeviceListXML(list, store);
}

void CBrisk2_SearcherDlg::RefreshStoredList()
{
    const bool comInitialized = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    m_bHeadless = true;
    const CString path = GetStoredListPath();
    if (!path.IsEmpty())
        AddPrintersToPrinterList(path, true, false, true, nullptr);
    if (m_bStoredListUnread) {
        // A list that could not be read is neither refreshed nor written over.
        m_nResultCode = ERROR_INVALID_DATA;
    } else if (!path.IsEmpty()) {
        m_bStatusThreadRunning = 1;
        HANDLE thread = CreateThread(
            nullptr, 0,
            [](LPVOID dialog) -> DWORD { return CBrisk2_SearcherDlg::ThreadSetStatusOfAllPrinters(dialog); }, this, 0,
            nullptr);
        if (thread) {
            // No window waits for messages here: the thread's end is waited
            // for, so that it never outlives the object.
            WaitForSingleObject(thread, INFINITE);
            CloseHandle(thread);
        } else {
            m_bStatusThreadRunning = 0;
        }
        AppendRefreshedRecords();
        GeneratePrinterInfo(false, true);
    }
    if (comInitialized)
        CoUninitialize();
}
