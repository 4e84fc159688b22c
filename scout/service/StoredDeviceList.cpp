// Where the stored device list of an application lives.
#include "scout/dialog/Brisk2_SearcherDlg.h"
#include "win/error.h"
#include "win/path.h"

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

}  // namespace

CString CBrisk2_SearcherDlg::GetStoredListPath()
{
    if (m_strAppName.IsEmpty() && m_strXmlDevicePath.IsEmpty())
        return CString();
    const CString& folderName = m_strXmlDevicePath.IsEmpty() ? m_strAppName : m_strXmlDevicePath;
    if (!IsPlainFolderName(m_strVendor) || !IsPlainFolderName(folderName))
        return CString();
    WCHAR appData[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_APPDATA | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, appData)))
        return CString();
    using tessel::platform::JoinPath;
    const std::wstring folder = JoinPath(JoinPath(JoinPath(appData, m_strVendor.GetString()), L"NOLT"),
                                         folderName.GetString());
    const int made = SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
    if (made != ERROR_SUCCESS && made != ERROR_FILE_EXISTS && made != ERROR_ALREADY_EXISTS)
        return CString();
    return JoinPath(folder, L"devices.xml").c_str();
}
