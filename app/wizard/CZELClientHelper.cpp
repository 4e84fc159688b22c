/*
 * Does CZELClientHelper's file and registry work. WriteConfigXML loads the Tesselconfig.xml
 * template into an MSXML 3 DOM and fills its Tessel elements from the device record and the ini
 * values. It saves the result as TesselInput.xml in a new temporary folder for each call, and
 * RemoveConfigXML later deletes the file and that folder. GetWorkFileName, PrepareWorkFolder and
 * RemoveWorkFolder share the process-wide work folder through WorkFolder and SetWorkFolder; naming
 * falls back to the program folder when none was chosen. The remaining statics pass straight on to
 * free functions of the same names.
 */
#include "app/wizard/CZELClientHelper.h"

#include <atomic>
#include <mutex>
#include <vector>

#include "app/discovery/SNMPDeviceQueries.h"
#include "app/program/AppSettings.h"
#include "app/program/CFwUpdateImpl.h"
#include "app/program/ModuleDirectory.h"
#include "app/program/WorkFolder.h"
#include "engine/util/DeviceFiles.h"
#include "engine/util/StatusMonitorBytes.h"
#include "win/com.h"
#include "win/debug.h"
#include "win/file.h"
#include "win/handle.h"
#include "win/path.h"
#include "win/process.h"
#include "win/registry.h"
#include "win/shellapi.h"
#include "win/xmldom.h"

namespace {

// FindFirstFileW accepts wildcards and resolves a relative name against the current directory, so
// "Tesselconfig.xml" is looked for there.
bool FileFound(const wchar_t* path)
{
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW(path, &found);
    if (search == INVALID_HANDLE_VALUE)
        return false;
    FindClose(search);
    return true;
}

// COM for the document's lifetime on this thread.
class ComScope {
public:
    // RPC_E_CHANGED_MODE means this call did not start COM, so no CoUninitialize is owed; every
    // other result is balanced.
    ComScope() : m_balance(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED) != RPC_E_CHANGED_MODE) {}
    ~ComScope()
    {
        if (m_balance)
            CoUninitialize();
    }
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;

private:
    bool m_balance;
};

// Sets the text of "//Tessel/<name>"; false when the template lacks it.
bool SetElement(IXMLDOMDocument* document, const wchar_t* name, const CString& text)
{
    IXMLDOMNode* node = nullptr;
    // "//Tessel/" finds the first Tessel child of that name anywhere in the document, for example
    // //Tessel/ModelID.
    const _bstr_t path((CString(L"//Tessel/") + name).GetString());
    if (FAILED(document->selectSingleNode(path, &node)) || !node)
        return false;
    // The node is released whatever put_text returned.
    const HRESULT set = node->put_text(_bstr_t(text.GetString()));
    node->Release();
    return SUCCEEDED(set);
}

// The engine input file keeps its name (work file 8's) in its own folder.
constexpr wchar_t kInputFileName[] = L"TesselInput.xml";
// Names tried for a new input folder before the writer gives up.
constexpr int kInputFolderTries = 100;

// A new folder of this job's own in the user's temporary folder
// ("TesselApp-<process>-<number>"), so that no other run or job of the
// package shares its input file and a read-only package folder does no
// harm; empty when none can be made.
CString MakeInputFolder()
{
    // The counter is atomic and shared by all calls in the process, so concurrent writers never
    // try the same name.
    static std::atomic<unsigned> next{0};
    WCHAR temp[MAX_PATH + 1] = {};
    // GetTempPathW returns the length without the terminator. Zero means failure, and MAX_PATH or
    // more would not fit the buffer, so both give up.
    const DWORD length = GetTempPathW(MAX_PATH, temp);
    if (length == 0 || length >= MAX_PATH)
        return CString();
    for (int attempt = 0; attempt < kInputFolderTries; ++attempt) {
        CString name;
        // Example: process 4321 with counter 7 gives "TesselApp-4321-7"; if that folder exists,
        // the next try uses 8.
        name.Format(L"TesselApp-%lu-%u", static_cast<unsigned long>(GetCurrentProcessId()), next++);
        const CString folder(tessel::platform::JoinPath(temp, name.GetString()).c_str());
        if (CreateDirectoryW(folder, nullptr))
            return folder;
        // Any error other than an existing name ends the search at once.
        if (GetLastError() != ERROR_ALREADY_EXISTS)
            return CString();
    }
    return CString();
}

}  // namespace

// Hold the element names "Status" and "Mask" and the two bracket marks, set once for each object.
CZELClientHelper::CZELClientHelper()
    : m_statusName(L"Status"), m_maskName(L"Mask"), m_openBracket(L"["), m_closeBracket(L"]")
{
}

CString CZELClientHelper::ModelCodeFromVersion(const CString& version)
{
    // Example: "AB12_V1.03" gives "AB12", and "AB12-1.03" has no "_V" and gives an empty string.
    const int at = version.Find(L"_V");
    return at < 0 ? CString() : version.Left(at);
}

bool CZELClientHelper::WriteConfigXML(AppDeviceInfoRecord* record, CString* outPath)
{
    if (!record || !FileFound(L"Tesselconfig.xml"))
        return false;
    ComScope com;
    IXMLDOMDocumentPtr document;
    // The smart pointer is declared after ComScope, so it is released before COM is stopped.
    if (FAILED(document.CreateInstance(CLSID_DOMDocument30, nullptr, CLSCTX_ALL)))
        return false;
    // Synchronous loading: load returns only after parsing has finished.
    document->Putasync(VARIANT_FALSE);
    if (document->load(_variant_t(L"Tesselconfig.xml")) != VARIANT_TRUE)
        return false;

    // A nonzero connectionKind means USB and uses the port name. A network printer uses the IPv6
    // address when spareValue2 is set, else the IPv4 address.
    const bool usb = record->connectionKind != 0;
    const CString port = usb ? record->portName : record->spareValue2 ? record->ipv6Address : record->ipAddress;
    // The template's VendorID stays; a USB printer keeps the template's login texts.
    bool complete =
        SetElement(document, L"ConnectionType", usb ? L"USB" : L"NW") && SetElement(document, L"ConnectionPort", port);
    // Only network printers get the record's login written; for USB those elements stay untouched.
    if (complete && !usb)
        complete = SetElement(document, L"Username", record->login.userName) &&
                   SetElement(document, L"Password", record->login.password);
    // && stops at the first element the template lacks. Missing ini values fall back to empty,
    // "15" and "20".
    complete = complete && SetElement(document, L"ModelID", record->modelName) &&
               SetElement(document, L"ModelName", record->modelName) &&
               SetElement(document, L"ModelCode", ModelCodeFromVersion(record->firmwareVersion)) &&
               SetElement(document, L"NewFWVersion", ReadIniString(L"FW_VERSION", L"")) &&
               SetElement(document, L"FWFilePath", ReadIniString(L"FW_FilePath", L"")) &&
               SetElement(document, L"FWUpdateTime", ReadIniString(L"FWUpdateTime", L"15")) &&
               SetElement(document, L"Timeout", ReadIniString(L"Timeout", L"20"));
    if (!complete)
        return false;

    // The folder is made only once the document is complete, so an earlier failure leaves nothing
    // on disk.
    const CString folder = MakeInputFolder();
    if (folder.IsEmpty())
        return false;
    const CString output(tessel::platform::JoinPath(folder.GetString(), kInputFileName).c_str());
    if (FAILED(document->save(_variant_t(output.GetString())))) {
        // A failed save removes whatever it left behind, and the new folder with it.
        RemoveConfigXML(output);
        return false;
    }
    if (outPath)
        *outPath = output;
    return true;
}

void CZELClientHelper::RemoveConfigXML(const CString& path)
{
    // An empty path means nothing was written, so there is nothing to delete.
    if (path.IsEmpty())
        return;
    DeleteFileW(path);
    // RemoveDirectoryW removes only an empty folder, so any other file in it keeps the folder.
    RemoveDirectoryW(tessel::platform::PathFolder(path.GetString()).c_str());
}

bool CZELClientHelper::SaveLanguageId(const CString& code)
{
    constexpr wchar_t kKey[] = L"SOFTWARE\\Halvern\\TESSELAPP";
    HKEY key = nullptr;
    // An existing key is opened with full access in the 64-bit view; if that fails, the key is
    // created for writing.
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kKey, 0, KEY_ALL_ACCESS | KEY_WOW64_64KEY, &key) != ERROR_SUCCESS &&
        RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return false;
    // The byte count includes the terminator: "en" is 3 characters, which is 6 bytes.
    const DWORD bytes = static_cast<DWORD>((code.GetLength() + 1) * sizeof(wchar_t));
    const bool written = RegSetValueExW(key, L"LANGID", 0, REG_SZ, reinterpret_cast<const BYTE*>(code.GetString()),
                                        bytes) == ERROR_SUCCESS;
    RegCloseKey(key);
    return written;
}

void CZELClientHelper::TraceText(const CString& text)
{
    OutputDebugStringW(text);
}

CString CZELClientHelper::GetWorkFileName(const AppDeviceInfoRecord& record, int type)
{
    const CString program = GetModuleDirectory();
    // Types 2 and 7 return the file beside the program when it exists. Otherwise they go on
    // through the work-folder fallback and still end up with the program-folder name below.
    if (type == 2 || type == 7) {
        const CString beside = program + (type == 2 ? L"hostinfo.xml" : L"Tesselconfig.xml");
        if (FileFound(beside))
            return beside;
    }
    CString work = WorkFolder();
    // With no work folder yet, the program folder is recorded and used.
    if (work.IsEmpty()) {
        SetWorkFolder(program);
        work = program;
    }
    const CString where = record.connectionKind != 0 ? record.portName : record.ipAddress;
    auto inWork = [&](const CString& name) {
        return CString(tessel::platform::JoinPath(work.GetString(), name.GetString()).c_str());
    };
    switch (type) {
    case 0:
        return inWork(record.modelName + L"_" + where + L"_ZEL.xml");
    case 1:
        return inWork(L"hostinfo.xml");
    case 2:
        return program + L"hostinfo.xml";
    case 3:
        return inWork(record.modelName + L"_Diagnosis.XML");
    case 4:
        return inWork(record.modelName + L"_" + where + L"_GB.xml");
    case 5:
        return inWork(record.modelName + L"_Request.txt");
    case 6:
        return inWork(record.modelName + L"_FW.hd");
    case 7:
        return program + L"Tesselconfig.xml";
    case 8:
        return work + L"TesselInput.xml";
    // Types outside 0 to 8 give an empty path.
    default:
        return CString();
    }
}

namespace {

// The folder takes a file: one is made and deleted again.
bool TakesFiles(const CString& folder)
{
    const CString test(tessel::platform::JoinPath(folder.GetString(), L"test.txt").c_str());
    // CREATE_ALWAYS with no sharing replaces any test.txt already there.
    HANDLE file = CreateFileW(test, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    CloseHandle(file);
    // The folder counts as usable only when the test file can also be deleted.
    return DeleteFileW(test) != FALSE;
}

// The folder (one level made when missing) when it takes files.
bool UsableFolder(const CString& folder)
{
    // An existing folder is accepted. A missing parent makes CreateDirectoryW fail, so only one
    // level is made.
    if (!CreateDirectoryW(folder, nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
        return false;
    return TakesFiles(folder);
}

}  // namespace

bool CZELClientHelper::PrepareWorkFolder()
{
    // Once chosen, the folder is kept for the process and is not tested again.
    if (!WorkFolder().IsEmpty())
        return true;
    WCHAR temp[MAX_PATH + 1] = {};
    const DWORD length = GetTempPathW(MAX_PATH, temp);
    // GetTempPathW's result ends in a separator, so appending "ZEL" gives a subfolder.
    CString candidate = length > 0 && length < MAX_PATH ? CString(temp) + L"ZEL" : CString();
    if (candidate.IsEmpty() || !UsableFolder(candidate)) {
        WCHAR appData[251] = {};
        // The return counts the terminator; a value over 250 means the buffer was too small, and
        // that candidate is dropped.
        const DWORD size = ExpandEnvironmentStringsW(L"%appdata%", appData, 250);
        candidate = size > 0 && size <= 250 ? CString(appData) : CString();
        if (!candidate.IsEmpty()) {
            candidate = tessel::platform::JoinPath(candidate.GetString(), L"Halvern").c_str();
            candidate = tessel::platform::JoinPath(candidate.GetString(), L"ZEL").c_str();
        }
        if (candidate.IsEmpty() || !UsableFolder(candidate))
            candidate.Empty();
    }
    // An empty candidate is recorded too, with the flag false.
    SetWorkFolder(candidate, !candidate.IsEmpty());
    return !candidate.IsEmpty();
}

bool CZELClientHelper::RemoveWorkFolder()
{
    // Not the program's folder, which stands in for a work folder never prepared.
    const CString work = PreparedWorkFolder();
    // Deleted permanently, not to the recycle bin; the deletion's result is ignored.
    if (!work.IsEmpty())
        DeleteFolderTree(work, true);
    return true;
}

bool DeleteFolderTree(const CString& folder, bool permanent)
{
    // The list of paths ends with a second zero.
    std::vector<wchar_t> from(folder.GetString(), folder.GetString() + folder.GetLength());
    // pFrom is a list of paths ended by a double null. The vector copy has no terminator, so both
    // zeros are added here.
    from.push_back(L'\0');
    from.push_back(L'\0');
    SHFILEOPSTRUCTW operation{};
    operation.wFunc = FO_DELETE;
    operation.pFrom = from.data();
    // Runs silently and without confirmation; FOF_ALLOWUNDO is added only when permanent is false.
    operation.fFlags = FOF_SILENT | FOF_NOCONFIRMATION | (permanent ? 0 : FOF_ALLOWUNDO);
    // SHFileOperationW returns zero on success.
    return SHFileOperationW(&operation) == 0;
}

CString CZELClientHelper::FolderOfPath(const CString& path)
{
    const size_t separator = tessel::platform::FindLastPathSeparator(std::wstring_view(path.GetString()));
    // Example: "C:\w\a.xml" gives "C:\w\", and a path without any separator gives an empty string.
    return separator == std::wstring::npos ? CString() : path.Left(static_cast<int>(separator) + 1);
}

bool CZELClientHelper::IsUsableWorkFile(const CString& path)
{
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    LARGE_INTEGER size{};
    // A file under 30 bytes, or one whose size cannot be read, counts as not usable.
    const bool large = GetFileSizeEx(file, &size) && size.QuadPart >= 30;
    CloseHandle(file);
    return large;
}

bool CZELClientHelper::CreateEmptyFile(const CString& path)
{
    // The :: prefix calls the free function of the same name, not this member.
    return ::CreateEmptyFile(path);
}

void CZELClientHelper::FormatLevels(const BYTE levels[4], CString* first, CString* second, CString* third,
                                    CString* fourth)
{
    ::FormatLevels(levels, first, second, third, fourth);
}

bool CZELClientHelper::IsIpAddressText(const CString& text)
{
    return IsIPAddressText(text);
}

bool CZELClientHelper::MaskedBytesEqual(int count, const BYTE* status, const BYTE* pattern, const BYTE* mask)
{
    return ::MaskedBytesEqual(count, status, pattern, mask);
}

int CZELClientHelper::ParseBracketHex(const CString& text, BYTE* bytes, int maxCount)
{
    return ::ParseBracketHex(text, bytes, maxCount);
}

bool CZELClientHelper::WriteInputAndBind(HMODULE engine, AppDeviceInfoRecord* record)
{
    CString path;
    const bool written = WriteConfigXML(record, &path);
    // The binding is made on the engine module after the file exists. The file and its folder are
    // then deleted while the binding is still alive, and the binding goes at return.
    CFwUpdateImpl binding(engine);
    if (written)
        RemoveConfigXML(path);
    return written;
}
