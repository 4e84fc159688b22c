/*
 * Serves strings, menus and dialog templates from the elements of an XML resource document, and
 * falls back to the plain manager for any item the document lacks or that cannot be built. Each
 * fetch holds the recursive lock, finds the element by identifier under the root section through
 * FindSection, and releases the section it opened. Menus become a template loaded by
 * LoadMenuIndirectW; dialogs become a template in a fixed global block cached per identifier.
 * CloseResources frees those blocks, releases the root section and marks the manager invalid,
 * after which every lookup falls back to the plain manager.
 */
#include "app/skin/resource/SKResourceManagerXML.h"

#include <cstring>
#include <vector>

#include "app/skin/resource/SKXMLResourceTemplates.h"
#include "win/globalmem.h"
#include "win/menu.h"

namespace {

constexpr WORD kSKXmlDefaultLanguage = 1033;

}  // namespace

CSKResourceManagerXML::CSKResourceManagerXML(LPCWSTR path)
{
    // The manager owns this reference: CloseResources releases it, also when the document fails to
    // load.
    m_pRoot = new CSKPropExchangeXMLNode(TRUE, nullptr, L"resource");
    // The root element must be the document's: preparing the section would
    // otherwise try to make one.
    BOOL present = FALSE;
    if (m_pRoot->LoadFromFile(path) && m_pRoot->m_pDocument) {
        _bstr_t root(L"/resource");
        IXMLDOMNode* node = nullptr;
        // S_OK alone is not enough: selectSingleNode returns S_FALSE with no node when nothing
        // matches, and a returned node is released at once because only its presence matters.
        present = m_pRoot->m_pDocument->selectSingleNode(root.GetBSTR(), &node) == S_OK && node;
        if (node)
            node->Release();
    }
    m_bValid = present && m_pRoot->Prepare();
}

CSKResourceManagerXML::CSKResourceManagerXML(CSKPropExchangeXMLNode* section) : m_pRoot(section)
{
    m_bValid = m_pRoot && m_pRoot->Prepare();
}

CSKResourceManagerXML::~CSKResourceManagerXML()
{
    CloseResources();
}

CSKPropExchangeXMLNode* CSKResourceManagerXML::FindSection(LPCWSTR format, UINT id)
{
    // An invalid or closed manager finds nothing, so every fetch goes to the plain manager.
    if (!m_bValid || !m_pRoot)
        return nullptr;
    CString path;
    // The identifier is formatted as a signed int: 5 gives the path string[@id = "5"].
    path.Format(format, static_cast<int>(id));
    if (!m_pRoot->SectionExists(path))
        return nullptr;
    return static_cast<CSKPropExchangeXMLNode*>(m_pRoot->OpenSection(path));
}

BOOL CSKResourceManagerXML::FetchString(CString& text, UINT id)
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    CSKPropExchangeXMLNode* section = FindSection(L"string[@id = \"%i\"]", id);
    if (!section)
        return CSKResourceManager::FetchString(text, id);
    // An element without a value yields an empty string and still reports TRUE, so the plain
    // manager is not asked.
    ExchangeString(section, L"value", text, L"");
    section->InternalRelease();
    return TRUE;
}

BOOL CSKResourceManagerXML::FetchMenu(CMenu& menu, UINT id)
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    CSKPropExchangeXMLNode* section = FindSection(L"menu[@id = \"%i\"]", id);
    if (!section)
        return CSKResourceManager::FetchMenu(menu, id);
    std::vector<BYTE> bytes;
    const BOOL built = SKBuildMenuTemplate(SKCollectMenuItems(section), bytes);
    section->InternalRelease();
    if (built) {
        // The template exists only in bytes, so the menu is loaded while the vector lives; when
        // Attach fails the loaded handle is destroyed so it is not leaked.
        if (HMENU loaded = ::LoadMenuIndirectW(reinterpret_cast<LPCMENUTEMPLATEW>(bytes.data()))) {
            if (menu.Attach(loaded))
                return TRUE;
            ::DestroyMenu(loaded);
        }
    }
    return CSKResourceManager::FetchMenu(menu, id);
}

LPCDLGTEMPLATEW CSKResourceManagerXML::FetchDialogTemplate(UINT id)
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    // A cached template is locked again on each request; the block was allocated GMEM_FIXED, so
    // the pointer is the block's own address.
    const auto cached = m_dialogs.find(id);
    if (cached != m_dialogs.end())
        return static_cast<LPCDLGTEMPLATEW>(::GlobalLock(cached->second));
    CSKPropExchangeXMLNode* section = FindSection(L"dialog[@id = \"%i\"]", id);
    if (!section)
        return CSKResourceManager::FetchDialogTemplate(id);
    std::vector<BYTE> bytes;
    const BOOL built = SKBuildDialogTemplate(section, id, bytes);
    section->InternalRelease();
    // A failed build and a failed allocation both fall back to the plain manager's template, and
    // neither is cached.
    HGLOBAL block = built ? ::GlobalAlloc(GMEM_FIXED, bytes.size()) : nullptr;
    if (!block)
        return CSKResourceManager::FetchDialogTemplate(id);
    std::memcpy(::GlobalLock(block), bytes.data(), bytes.size());
    m_dialogs.emplace(id, block);
    return static_cast<LPCDLGTEMPLATEW>(::GlobalLock(block));
}

void CSKResourceManagerXML::CloseResources()
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    CSKResourceManager::CloseResources();
    if (m_pRoot) {
        m_pRoot->InternalRelease();
        m_pRoot = nullptr;
    }
    for (const auto& entry : m_dialogs)
        ::GlobalFree(entry.second);
    m_dialogs.clear();
    m_bValid = FALSE;
}

WORD CSKResourceManagerXML::DetectResourceLanguage()
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    // Starting at 1033 means a document without LANGID, or a manager whose root was released,
    // selects English (United States).
    LONG language = kSKXmlDefaultLanguage;
    if (m_pRoot)
        ExchangeLong(m_pRoot, L"LANGID", language, kSKXmlDefaultLanguage);
    SetLanguageById(static_cast<WORD>(language));
    return LanguageId();
}
