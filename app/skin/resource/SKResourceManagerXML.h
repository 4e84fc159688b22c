// The resource manager over an XML resource document: strings, menus and
// dialogs come from the elements of its root section "resource" (selected by
// "string[@id = "n"]", "menu[@id = "n"]" and "dialog[@id = "n"]"), menus and
// dialogs as templates built in memory (SKXMLResourceTemplates.h). Every item
// the document lacks, and every other kind of resource, comes from the plain
// manager. The document's "LANGID" (1033 without one) is its language.
//
// COM must be initialised on the threads that make and use the manager.
#pragma once

#include <mutex>
#include <unordered_map>

#include "app/skin/resource/SKResourceManager.h"
#include "app/skin/settings/SKPropExchangeXMLNode.h"

class CSKResourceManagerXML : public CSKResourceManager {
public:
    // Loads the document of the path; valid when it loads and has its root
    // section "resource".
    explicit CSKResourceManagerXML(LPCWSTR path);
    // Takes over the caller's reference to the section (released when the
    // manager closes); valid when the section is ready.
    explicit CSKResourceManagerXML(CSKPropExchangeXMLNode* section);
    ~CSKResourceManagerXML() override;
    CSKResourceManagerXML(const CSKResourceManagerXML&) = delete;
    CSKResourceManagerXML& operator=(const CSKResourceManagerXML&) = delete;

    using CSKResourceManager::FetchString;
    BOOL FetchString(CString& text, UINT id) override;
    BOOL FetchMenu(CMenu& menu, UINT id) override;
    // Built at the first request and kept (in a global block, which bounds
    // the dialog manager's reading) until the manager closes.
    LPCDLGTEMPLATEW FetchDialogTemplate(UINT id) override;
    // The plain manager's close, the section released, the templates freed;
    // the manager is no longer valid.
    void CloseResources() override;
    // "LANGID" of the root section (1033 without one), selected and returned.
    WORD DetectResourceLanguage() override;

    CSKPropExchangeXMLNode* GetRootSection() const { return m_pRoot; }

private:
    // The section at the path formatted with the identifier, or null (the
    // caller releases it).
    CSKPropExchangeXMLNode* FindSection(LPCWSTR format, UINT id);

    CSKPropExchangeXMLNode* m_pRoot = nullptr;
    // Dialog identifier to its template (a fixed global block).
    std::unordered_map<UINT, HGLOBAL> m_dialogs;
    // Guards the section and the templates: the manager is the process's.
    std::recursive_mutex m_lock;
};
