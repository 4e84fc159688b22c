/*
 * Keeps settings in an INI file through the Windows profile functions, naming each nested section
 * by its path joined with backslashes. A root exchange with no assigned or loaded file makes a
 * temporary file on first use and deletes it when destroyed. LoadFromFile copies a file into that
 * working file, and SaveToFile copies the working file out. Child sections share the root's path
 * and ownership flag but never delete the file. When storing, a value equal to its default is
 * removed rather than written, unless the section is known to be empty.
 */
#include "app/skin/settings/SKPropExchangeIniFile.h"

#include <vector>

#include "win/file.h"
#include "win/path.h"
#include "win/profile.h"

CSKPropExchangeIniFile::CSKPropExchangeIniFile(BOOL loading, LPCWSTR parentSection, LPCWSTR sectionName)
{
    m_bLoading = loading;
    // A new exchange assumes the file holds no earlier values, so storing a default needs no
    // deletion. InheritFrom, AssignFile and LoadFromFile change this.
    m_bEmptied = TRUE;
    // For example, parent "Skin" and name "Bar" give "Skin\Bar"; a null name gives "Skin\".
    if (parentSection) {
        m_strSectionPath = parentSection;
        m_strSectionPath += L"\\";
        m_strSectionPath += sectionName ? sectionName : L"";
    } else {
        m_strSectionPath = sectionName ? sectionName : L"";
    }
}

CSKPropExchangeIniFile::~CSKPropExchangeIniFile()
{
    // Only the root deletes a temporary file it made; children share its path.
    if (!m_bChild && m_bOwnsFile && !m_strFilePath.IsEmpty())
        DeleteFileW(m_strFilePath);
}

BOOL CSKPropExchangeIniFile::Prepare()
{
    // GetTempFileNameW with 0 creates the empty file. A result above MAX_PATH means the buffer was
    // too small.
    if (!m_bPrepared && m_strFilePath.IsEmpty()) {
        wchar_t folder[MAX_PATH + 1] = {};
        const DWORD length = GetTempPathW(MAX_PATH, folder);
        if (length == 0 || length > MAX_PATH)
            return FALSE;
        wchar_t path[MAX_PATH + 1] = {};
        if (GetTempFileNameW(folder, L"skt", 0, path) == 0)
            return FALSE;
        m_strFilePath = path;
        m_bOwnsFile = TRUE;
    }
    m_bPrepared = TRUE;
    // An assigned path makes Prepare succeed without making a temporary file.
    return !m_strFilePath.IsEmpty();
}

void CSKPropExchangeIniFile::AssignFile(LPCWSTR path)
{
    if (!m_bChild && m_bOwnsFile && !m_strFilePath.IsEmpty())
        DeleteFileW(m_strFilePath);  // a temporary file made before would stay behind
    m_strFilePath = path ? path : L"";
    m_bOwnsFile = FALSE;
    // An assigned file may hold earlier values, so defaults must delete keys.
    m_bEmptied = FALSE;
}

BOOL CSKPropExchangeIniFile::LoadFromFile(LPCWSTR path)
{
    const DWORD attributes = path ? GetFileAttributesW(path) : INVALID_FILE_ATTRIBUTES;
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return FALSE;
    if (!Prepare() || !CopyFileW(path, m_strFilePath, FALSE))
        return FALSE;
    m_bEmptied = FALSE;  // the file holds earlier values now
    return TRUE;
}

BOOL CSKPropExchangeIniFile::SaveToFile(LPCWSTR path)
{
    if (!path || m_strFilePath.IsEmpty())
        return FALSE;
    // Saving onto the working file itself has nothing to copy.
    if (m_strFilePath == path)
        return TRUE;
    DeleteFileW(path);
    return CopyFileW(m_strFilePath, path, FALSE);
}

BOOL CSKPropExchangeIniFile::ExchangeValue(LPCWSTR name, int type, void* value, const void* defaultValue)
{
    const void* fallback = EffectiveDefault(defaultValue);
    if (!m_bLoading) {
        if (!Prepare())
            return FALSE;
        // A value equal to its default deletes its key instead. For example, storing 0 with
        // default 0 removes the key, so loading falls back to the default.
        if (IsSameValue(type, value, fallback)) {
            if (!m_bEmptied)
                WritePrivateProfileStringW(m_strSectionPath, name, nullptr, m_strFilePath);
            return TRUE;
        }
        CString text;
        if (!ConvertText(text, type, value, fallback))
            return FALSE;
        return WritePrivateProfileStringW(m_strSectionPath, name, text, m_strFilePath);
    }
    if (!Prepare())
        return CopyDefaultValue(type, value, fallback);
    // The buffer grows until the value fits: a long value is never cut. One
    // that does not fit in the longest buffer is reported as not read.
    std::vector<wchar_t> buffer(256);
    DWORD length = 0;
    for (;;) {
        const DWORD size = static_cast<DWORD>(buffer.size());
        length = GetPrivateProfileStringW(m_strSectionPath, name, L"", buffer.data(), size, m_strFilePath);
        // The profile function returns size - 1 when it cuts the value. With 256 characters, a
        // result of 255 doubles the buffer to 512, until kLongestValue is reached.
        if (length + 1 < size)
            break;
        if (size >= kLongestValue) {
            CopyDefaultValue(type, value, fallback);
            return FALSE;
        }
        buffer.assign(size * 2, L'\0');
    }
    // A missing or empty key loads as the default.
    if (length == 0)
        return CopyDefaultValue(type, value, fallback);
    CString text(buffer.data(), static_cast<int>(length));
    return ConvertText(text, type, value, fallback);
}

CSKPropExchange* CSKPropExchangeIniFile::OpenSection(LPCWSTR name)
{
    // Preparing first makes the child share this file instead of making its own.
    Prepare();
    auto* section = new CSKPropExchangeIniFile(m_bLoading, m_strSectionPath, name);
    section->InheritFrom(this);
    section->m_strFilePath = m_strFilePath;
    section->m_bOwnsFile = m_bOwnsFile;
    section->m_bPrepared = m_bPrepared;
    return section;
}

namespace {

// The file's section names, a list of strings ended by an empty one; the
// buffer grows up to the longest value.
std::vector<wchar_t> IniSectionNames(const CString& file)
{
    std::vector<wchar_t> names(8000);
    for (;;) {
        const DWORD size = static_cast<DWORD>(names.size());
        const DWORD length = GetPrivateProfileSectionNamesW(names.data(), size, file);
        // The call returns size - 2 when the list was cut.
        if (length != size - 2 || size >= CSKPropExchangeIniFile::kLongestValue)
            break;
        names.assign(size * 2, L'\0');
    }
    return names;
}

}  // namespace

BOOL CSKPropExchangeIniFile::ListSections(std::vector<CString>* names)
{
    if (!names || !Prepare())
        return FALSE;
    // The root lists top-level sections. Otherwise only names below "path\" count.
    const CString nested = m_strSectionPath.IsEmpty() ? CString() : m_strSectionPath + L"\\";
    const std::vector<wchar_t> list = IniSectionNames(m_strFilePath);
    for (const wchar_t* section = list.data(); *section; section += wcslen(section) + 1) {
        const CString name(section);
        // Only the first part after the prefix is kept. For example, under "Skin",
        // "Skin\Bar\Item0" gives "Bar"; deeper sections can add the same name again.
        if (name.GetLength() <= nested.GetLength() || name.Left(nested.GetLength()).CompareNoCase(nested) != 0)
            continue;
        const CString rest = name.Mid(nested.GetLength());
        const int end = rest.Find(L'\\');
        names->push_back(end < 0 ? rest : rest.Left(end));
    }
    return TRUE;
}

void CSKPropExchangeIniFile::ClearSection()
{
    // The root is never cleared, and an emptied section needs no second pass.
    if (m_bEmptied || m_strSectionPath.IsEmpty())
        return;
    // The flag is set before Prepare, so a section is marked emptied even when there is no file.
    m_bEmptied = TRUE;
    if (!Prepare())
        return;
    const std::vector<wchar_t> names = IniSectionNames(m_strFilePath);
    const CString nested = m_strSectionPath + L"\\";
    std::vector<CString> doomed;
    for (const wchar_t* name = names.data(); *name; name += wcslen(name) + 1) {
        const CString section(name);
        // This section and every section below it are collected, then deleted.
        if (section == m_strSectionPath || section.Left(nested.GetLength()) == nested)
            doomed.push_back(section);
    }
    // A null key deletes the whole INI section.
    for (const CString& section : doomed)
        WritePrivateProfileStringW(section, nullptr, nullptr, m_strFilePath);
}
