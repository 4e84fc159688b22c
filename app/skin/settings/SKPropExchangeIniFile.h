// The settings exchange over a private profile (INI) file: a section per
// section, nested sections named parent "\" child, values as text. Without a
// file of its own the top exchange works on a temporary file ("skt…" in the
// system's temporary folder), which it deletes at its end; LoadFromFile and
// SaveToFile copy a real file into it and back.
#pragma once

#include "app/skin/settings/SKPropExchange.h"

class CSKPropExchangeIniFile : public CSKPropExchange {
public:
    CSKPropExchangeIniFile(BOOL loading, LPCWSTR parentSection, LPCWSTR sectionName);
    ~CSKPropExchangeIniFile() override;

    BOOL ExchangeValue(LPCWSTR name, int type, void* value, const void* defaultValue) override;
    CSKPropExchange* OpenSection(LPCWSTR name) override;
    BOOL ListSections(std::vector<CString>* names) override;
    // Removes the section and every section nested in it.
    void ClearSection() override;
    // Makes the temporary file when there is no file yet; whether there is one.
    BOOL Prepare() override;

    // Works on that file, which stays (the exchange does not own it).
    void AssignFile(LPCWSTR path);
    // Copies the file over the exchange's own; FALSE for a missing file or a folder.
    BOOL LoadFromFile(LPCWSTR path);
    // Copies the exchange's file to the path (replacing it).
    BOOL SaveToFile(LPCWSTR path);

    CString m_strSectionPath;
    CString m_strFilePath;
    BOOL m_bOwnsFile = TRUE;

    // The longest value read: the buffer doubles from 256 characters until
    // the value fits, up to this many. A longer value is not cut: its read
    // fails (FALSE) and gives the default. The same bound holds for the
    // list of section names read when a section is cleared or looked for.
    static constexpr DWORD kLongestValue = 1u << 20;
};
