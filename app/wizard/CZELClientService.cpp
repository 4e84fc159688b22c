// CZELClientHelper's side of the maker's ZEL web service: the host
// information, the three requests and their workers, the diagnosis URL, the
// client identifier and the version check.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/discovery/XmlDocHelper.h"
#include "app/program/AppSettings.h"
#include "app/program/ServiceClient.h"
#include "app/program/WorkFolder.h"
#include "app/wizard/CZELClientHelper.h"
#include "engine/util/DeviceFiles.h"
#include "engine/util/StringUtil.h"
#include "win/clock.h"
#include "win/codepage.h"
#include "win/file.h"
#include "win/handle.h"
#include "win/registry.h"
#include "win/sysinfo.h"
#include "win/thread.h"

namespace {

// The polling step of RunAndWait, which also sets how finely its time-out is kept.
constexpr int kWaitStepMs = 100;
// Kept under HKEY_CURRENT_USER, so each user has their own client identifier.
const wchar_t kClientIdKey[] = L"SOFTWARE\\Halvern\\PrinterZEL";

// The workers still running; the program waits for them before it ends.
class RequestWorkers {
public:
    // Runs at static destruction, so workers still running hold up the end of the process until
    // they return.
    ~RequestWorkers() { JoinAll(); }

    // A heap copy of the body is handed to the thread, which frees it in Run; if the thread is not
    // created, the copy is deleted here and false is returned.
    bool Start(std::function<void()> body)
    {
        auto* owned = new std::function<void()>(std::move(body));
        HANDLE thread = CreateThread(nullptr, 0, Run, owned, 0, nullptr);
        if (!thread) {
            delete owned;
            return false;
        }
        // Handles of ended threads are closed while the new one is added, so the list holds only
        // workers that were still running.
        std::lock_guard<std::mutex> held(m_lock);
        // Workers that have ended are let go.
        std::vector<HANDLE> running;
        for (HANDLE old : m_threads) {
            if (WaitForSingleObject(old, 0) == WAIT_OBJECT_0)
                CloseHandle(old);
            else
                running.push_back(old);
        }
        running.push_back(thread);
        m_threads.swap(running);
        return true;
    }

    void JoinAll()
    {
        // The list is taken under the lock and waited on outside it, so Start is not blocked
        // meanwhile; workers started after the swap are not waited on by this call.
        std::vector<HANDLE> threads;
        {
            std::lock_guard<std::mutex> held(m_lock);
            threads.swap(m_threads);
        }
        for (HANDLE thread : threads) {
            WaitForSingleObject(thread, INFINITE);
            CloseHandle(thread);
        }
    }

private:
    static DWORD WINAPI Run(LPVOID parameter)
    {
        // Takes ownership of the heap body and frees it once the body returns.
        std::unique_ptr<std::function<void()>> body(static_cast<std::function<void()>*>(parameter));
        (*body)();
        return 0;
    }

    std::mutex m_lock;
    std::vector<HANDLE> m_threads;
};

RequestWorkers& Workers()
{
    // Created on first use; C++ makes this initialisation thread-safe, and its destructor joins
    // the remaining workers.
    static RequestWorkers workers;
    return workers;
}

// One request: what its worker was given and what it found. The worker
// writes only here; the caller reads the results only once `finished` is set
// and drops them when its wait ended first.
template <class Data> struct Request {
    // Set by the worker once it has a usable answer; the caller reads it only together with
    // finished.
    std::atomic<bool> done{false};      // the request-done flag of this request
    std::atomic<bool> finished{false};  // the worker has stored all it will
    Data data;
};

// Starts the worker and waits for it in 100 ms steps up to the time-out;
// the request-done flag as it is then. The results stay with the request
// unless the worker finished in time.
template <class Data, class Worker>
bool RunAndWait(const std::shared_ptr<Request<Data>>& request, int timeoutMs, Worker worker)
{
    // The lambda holds its own shared_ptr, so the request outlives a caller that gave up waiting.
    if (!Workers().Start([request, worker] {
            worker(*request);
            request->finished = true;
        }))
        return false;
    // The bound is inclusive: for 300 ms the loop sleeps at 0, 100, 200 and 300, so it waits up to
    // 400 ms; a negative time-out gives no wait at all.
    for (int waited = 0; !request->finished && waited <= timeoutMs; waited += kWaitStepMs)
        Sleep(kWaitStepMs);
    // False when the thread did not start, when the worker did not finish in time, or when it
    // finished without setting done.
    return request->finished && request->done;
}

// A work file's text (UTF-8), empty when it does not open.
CString ReadUtf8File(const CString& path)
{
    std::string bytes;
    // The read result is not checked; on failure bytes stays empty and so does the text.
    ReadFileBytes(path, &bytes);
    return MultiByteToWide(bytes, CP_UTF8).c_str();
}

CString NodeText(XmlDocHelper& document, const wchar_t* path)
{
    CString text;
    // The text is whatever GetNodeTextByPath leaves in it, and empty if it writes nothing.
    document.GetNodeTextByPath(path, text);
    return text;
}

// The text of the node's first child; false without node or child.
bool FirstChildText(XmlDocHelper& document, const wchar_t* path, CString* text)
{
    IXMLDOMNodePtr first;
    IXMLDOMNodePtr node;
    try {
        // selectSingleNode throws _com_error on a bad path or a DOM failure, and that is taken as
        // no node.
        node = document.GetDocument()->selectSingleNode(path);
    } catch (const _com_error&) {
        return false;
    }
    // FindChildNode with empty filters gives the first child; any nonzero return counts as not
    // found.
    if (!node || document.FindChildNode(node, L"", L"", L"", first) != 0 || !first)
        return false;
    return document.GetNodeText(first, *text) == 0;
}

// Sets the value of every attribute of the node.
void SetEveryAttribute(XmlDocHelper& document, const wchar_t* path, const CString& value)
{
    XmlAttributeMap attributes;
    // Nothing is changed when the attributes cannot be read.
    if (document.GetAttributesByPath(path, attributes) != 0)
        return;
    for (auto& entry : attributes)
        entry.second = value;
    document.UpdateAttributesByPath(path, attributes);
}

CString ProcessorIdentifier()
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0", 0, KEY_READ, &key) !=
        ERROR_SUCCESS)
        return CString();
    WCHAR text[256] = {};
    // One WCHAR is held back from the size, so the zeroed buffer keeps a terminator even for a
    // 255-character value.
    DWORD size = sizeof text - sizeof(WCHAR);
    DWORD type = 0;
    const LONG read = RegQueryValueExW(key, L"Identifier", nullptr, &type, reinterpret_cast<BYTE*>(text), &size);
    RegCloseKey(key);
    // Only a REG_SZ value is accepted; any other type or a failed read gives empty text.
    return read == ERROR_SUCCESS && type == REG_SZ ? CString(text) : CString();
}

CString Decimal(long long value)
{
    CString text;
    text.Format(L"%lld", value);
    return text;
}

}  // namespace

// False when the template is missing or does not load; otherwise the result of saving the filled
// document.
bool CZELClientHelper::GetHostInfoXML(const AppDeviceInfoRecord& record, int clientId)
{
    TraceText(L" TesselApp GetHostInfoXML()\n");
    // Work file 2 is the template read here; the filled document is saved as work file 1, which
    // RequestDiagnosisURL uploads.
    const CString templatePath = GetWorkFileName(record, 2);
    if (GetFileAttributesW(templatePath) == INVALID_FILE_ATTRIBUTES)
        return false;
    XmlDocHelper hostInfo(templatePath, true);
    if (!hostInfo.IsLoaded())
        return false;
    hostInfo.SetNodeTextByPath(L"//HostInfo/ClientVersion", ReadIniString(L"Util_Version", L""));
    hostInfo.SetNodeTextByPath(L"//HostInfo/CustomerID", Decimal(clientId));

    // The system's version by attribute position: its name, major and minor.
    OSVERSIONINFOW version{};
    version.dwOSVersionInfoSize = sizeof version;
    // The result of GetVersionExW is not checked.
    GetVersionExW(&version);
    XmlAttributeMap os;
    if (hostInfo.GetAttributesByPath(L"//HostInfo/CustomerEnvironment/OSInfo", os) == 0) {
        try {
            IXMLDOMNodePtr node = hostInfo.GetDocument()->selectSingleNode(L"//HostInfo/CustomerEnvironment/OSInfo");
            IXMLDOMNamedNodeMapPtr attributes = node->Getattributes();
            const CString values[] = {L"Windows", Decimal(version.dwMajorVersion), Decimal(version.dwMinorVersion)};
            // Attributes are written by position, at most three and no more than the node has: a
            // node with two attributes gets only Windows and the major version.
            for (LONG i = 0; i < 3 && i < attributes->Getlength(); ++i)
                attributes->Getitem(i)->Puttext(_bstr_t(values[i].GetString()));
        } catch (const _com_error&) {
            // An attribute the DOM does not give stays as the template has it.
        }
    }
    // These paths end in blanks, as the service's template reader has them.
    SetEveryAttribute(hostInfo, L"//HostInfo/CustomerEnvironment/ProcessorArchetecture ", ProcessorIdentifier());
    SetEveryAttribute(hostInfo, L"//HostInfo/CustomerEnvironment/Langauge  ", gAppSettings.languageCode);

    // Any nonzero connection kind counts as USB; USB printers report their port name and network
    // printers their IP address.
    const bool usb = record.connectionKind != 0;
    hostInfo.SetNodeTextByPath(L"//HostInfo/PrinterDriver/PrinterName", record.serialNumber);
    SetEveryAttribute(hostInfo, L"//HostInfo/PrinterDriver/PortName", usb ? L"USB" : L"NW");
    hostInfo.SetNodeTextByPath(L"//HostInfo/PrinterDriver/PortName", usb ? record.portName : record.ipAddress);
    // Status 4 maps to ERROR, 3 to WARNING and every other value to INFORMATION.
    hostInfo.SetNodeTextByPath(L"//HostInfo/GlanceBoard/StatusType", record.status == 4   ? L"ERROR"
                                                                     : record.status == 3 ? L"WARNING"
                                                                                          : L"INFORMATION");
    // statusText stands in when statusMessage is empty.
    hostInfo.SetNodeTextByPath(L"//HostInfo/GlanceBoard/StatusMessage",
                               record.statusMessage.IsEmpty() ? record.statusText : record.statusMessage);
    hostInfo.SetNodeTextByPath(L"//HostInfo/GlanceBoard/StatusElement", record.statusElement);
    return hostInfo.Save(GetWorkFileName(record, 1));
}

bool CZELClientHelper::RequestClientId(int* clientId, int timeoutMs)
{
    struct Data {
        CString host;
        CString path;
        int clientId = 0;
    };
    auto request = std::make_shared<Request<Data>>();
    request->data.host = ReadIniString(L"WEBSERVER", L"");
    // The caller's identifier is appended as decimal text, for example 1234 appends 1234 and 0
    // appends 0.
    request->data.path = ReadIniString(L"CLIENTID_REQ", L"") + Decimal(*clientId);
    // Seeded with the caller's value, so a reply without a usable identifier returns it unchanged.
    request->data.clientId = *clientId;
    TraceText(L" TesselApp RequestClientId() \n");
    const bool done = RunAndWait(request, timeoutMs, [](Request<Data>& r) {
        CString reply;
        if (!ServiceClient().GetText(r.data.host, r.data.path, &reply))
            return;
        // Set as soon as the service answers and before the reply is parsed, so an answer without
        // CustomerID still counts as done and keeps the seeded identifier.
        r.done = true;
        XmlDocHelper answer(reply, false);
        IXMLDOMElementPtr root;
        try {
            root = answer.IsLoaded() ? answer.GetDocument()->GetdocumentElement() : nullptr;
            if (!root || CString(static_cast<const wchar_t*>(root->GetnodeName())) != L"CustomerID")
                return;
            IXMLDOMNodePtr last = root->GetlastChild();
            CString text;
            // The last child of CustomerID holds the number; wcstol stops at the first non-digit,
            // so 42abc gives 42 and text without leading digits gives 0.
            if (last && answer.GetNodeText(last, text) == 0 && !text.IsEmpty())
                r.data.clientId = static_cast<int>(wcstol(text.GetString(), nullptr, 10));
        } catch (const _com_error&) {
            // No identifier in a reply the DOM cannot read.
        }
    });
    TraceText(L" TesselApp End RequestClientId() \n");
    if (done)
        *clientId = request->data.clientId;
    return done;
}

bool CZELClientHelper::RequestVersionInfo(VersionRecord* version, int timeoutMs)
{
    struct Data {
        CString host;
        CString path;
        VersionRecord version;
    };
    auto request = std::make_shared<Request<Data>>();
    request->data.host = ReadIniString(L"WEBSERVER", L"");
    request->data.path = ReadIniString(L"VERSION_REQ", L"");
    // Starts from the caller's record, so fields the reply lacks keep their old values;
    // currentVersion always comes from the ini file.
    request->data.version = *version;
    request->data.version.currentVersion = ReadIniString(L"Util_Version", L"");
    const bool done = RunAndWait(request, timeoutMs, [](Request<Data>& r) {
        CString reply;
        if (!ServiceClient().GetText(r.data.host, r.data.path, &reply))
            return;
        XmlDocHelper answer(reply, false);
        if (!answer.IsLoaded())
            return;
        const std::pair<const wchar_t*, CString*> fields[] = {
            {L"//ZELClient/LastestVersion", &r.data.version.latestVersion},
            {L"//ZELClient/UpdateDate", &r.data.version.updateDate},
            {L"//ZELClient/ZELHomeURL", &r.data.version.homeUrl},
            {L"//ZELClient/ZELClientDownloadURL", &r.data.version.downloadUrl},
            {L"//ZELClient/MinimumCompatibleVersion", &r.data.version.minimumCompatibleVersion},
        };
        // A path missing from the reply leaves its field as it was.
        for (const auto& [path, field] : fields)
            if (answer.HasNodes(path))
                *field = NodeText(answer, path);
        // Set only after a reply that parses as XML, unlike the client identifier request.
        r.done = true;
    });
    if (done)
        *version = request->data.version;
    return done;
}

bool CZELClientHelper::RequestDiagnosisURL(const AppDeviceInfoRecord& record, int timeoutMs)
{
    struct Data {
        CString host;
        CString path;
        CString zelFile;
        CString hostInfoFile;
        CString replyFile;
        CString dumpFile;
    };
    auto request = std::make_shared<Request<Data>>();
    request->data.host = ReadIniString(L"WEBSERVER", L"");
    request->data.path = ReadIniString(L"DIGNOSIS_REQ", L"");
    // Work files 0 and 1 are sent as UTF-8 text; work file 3 is passed as the reply file and is
    // the one LaunchDiagnosisURL reads, and work file 5 is passed as the dump file.
    request->data.zelFile = GetWorkFileName(record, 0);
    request->data.hostInfoFile = GetWorkFileName(record, 1);
    request->data.replyFile = GetWorkFileName(record, 3);
    request->data.dumpFile = GetWorkFileName(record, 5);
    TraceText(L" TesselApp RequestDiagnosisURL()\n");
    const bool done = RunAndWait(request, timeoutMs, [](Request<Data>& r) {
        TraceText(L" TesselApp Thread RequestDiagnosisURL()\n");
        ServiceClient().UploadDiagnosis(r.data.host, r.data.path, INTERNET_DEFAULT_HTTP_PORT,
                                        ReadUtf8File(r.data.zelFile), ReadUtf8File(r.data.hostInfoFile),
                                        r.data.replyFile, r.data.dumpFile);
        // Set once the upload call returns; its return value is not looked at.
        r.done = true;
        TraceText(L" TesselApp End Thread RequestDiagnosisURL()\n");
    });
    TraceText(L" TesselApp END RequestDiagnosisURL()\n");
    return done;
}

bool CZELClientHelper::LaunchDiagnosisURL(const AppDeviceInfoRecord& record)
{
    TraceText(L" TesselApp LaunchDiagnosisURL()\n");
    // Needs the reply file that RequestDiagnosisURL passed to the upload.
    const CString path = GetWorkFileName(record, 3);
    if (GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES)
        return false;
    XmlDocHelper reply(path, true);
    if (!reply.IsLoaded())
        return false;
    TraceText(L" TesselApp END LaunchDiagnosisURL()\n");
    CString status;
    CString url;
    // The first child text of ZEL must be SUCCESS, and the URL child must have text; for example,
    // a ZEL holding SUCCESS and then a URL stores that URL, and any other status stores nothing.
    if (!FirstChildText(reply, L"//ZEL", &status) || status != L"SUCCESS" || !FirstChildText(reply, L"//ZEL/URL", &url))
        return false;
    // Read back later through GetDiagnosisUrl.
    StoreDiagnosisUrl(url);
    return true;
}

CString CZELClientHelper::GetDiagnosisUrl()
{
    return StoredDiagnosisUrl();
}

void CZELClientHelper::JoinRequestWorkers()
{
    // Waits for every worker started so far, including those whose callers timed out.
    Workers().JoinAll();
}

int CZELClientHelper::GetClientId()
{
    DWORD value = 0;
    DWORD size = sizeof value;
    DWORD type = 0;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kClientIdKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return 0;
    const LONG read = RegQueryValueExW(key, L"ClientID", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(key);
    // A missing key, a failed read or a value that is not four bytes long gives 0.
    return read == ERROR_SUCCESS && size == sizeof value ? static_cast<int>(value) : 0;
}

bool CZELClientHelper::SetClientId(int clientId)
{
    HKEY key = nullptr;
    // The key is created when it is absent.
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kClientIdKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return false;
    // A negative identifier is stored as its DWORD bit pattern, and the cast in GetClientId turns
    // it back into the same int.
    const DWORD value = static_cast<DWORD>(clientId);
    const bool written = RegSetValueExW(key, L"ClientID", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                                        sizeof value) == ERROR_SUCCESS;
    RegCloseKey(key);
    return written;
}

int CZELClientHelper::CompareVersions(const VersionRecord& version)
{
    // Plain text comparison, character by character and case-sensitive: 2.1 against 2.3 is less.
    // Being below the minimum gives 1 and is checked first, being below the latest gives 2, and
    // anything else gives 0.
    if (version.currentVersion.Compare(version.minimumCompatibleVersion) < 0)
        return 1;
    if (version.currentVersion.Compare(version.latestVersion) < 0)
        return 2;
    return 0;
}
