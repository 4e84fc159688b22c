// The settings exchange over registry keys: a key per section, below the
// application's registry key (CWinApp::GetAppRegistryKey) or a given parent;
// integers as REG_DWORD, floats and doubles as REG_BINARY of 4 and 8 bytes,
// strings, rectangles and sizes as REG_SZ, binary data as REG_BINARY.
#pragma once

#include "app/skin/settings/SKPropExchange.h"
#include "win/registry.h"

class CSKPropExchangeRegistry : public CSKPropExchange {
public:
    // Without a parent key the application's key is opened and owned.
    CSKPropExchangeRegistry(BOOL loading, HKEY parentKey, LPCWSTR sectionName);
    ~CSKPropExchangeRegistry() override;

    BOOL ExchangeValue(LPCWSTR name, int type, void* value, const void* defaultValue) override;
    BOOL ExchangeBinary(LPCWSTR name, BYTE** buffer, DWORD* count) override;
    CSKPropExchange* OpenSection(LPCWSTR name) override;
    // Deletes the section's key with everything below it; the next
    // operation makes it again.
    void ClearSection() override;
    BOOL StoresBinaryNatively() override;
    // Creates or opens the section's key once (read access when loading,
    // write access when storing); whether it is open.
    BOOL Prepare() override;

    BOOL ValueExists(LPCWSTR name);
    BOOL SectionExists(LPCWSTR name);
    BOOL ListSections(std::vector<CString>* names) override;

    HKEY m_hSectionKey = nullptr;
    HKEY m_hParentKey = nullptr;
    CString m_strSectionName;
    BOOL m_bOwnsParent = FALSE;

protected:
    REGSAM Access() const { return m_bLoading ? KEY_READ : KEY_WRITE; }
};
