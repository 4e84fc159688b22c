// The settings exchange over an XML document of the layer's DOM component:
// a section is an element, a value an attribute of it (compact mode, which
// the top exchange records as CompactMode="1") or a child element whose text
// is the value. Sections are found by selection pattern (an element name,
// or a name with a condition) and made when missing. The document loads
// from a file, text, a resource or a string, and saves with its declaration
// and, when asked, one element a line indented by tabs.
//
// COM must be initialised on the calling thread.
#pragma once

#include "app/skin/settings/SKPropExchange.h"
#include "win/xmldom.h"

class CSKPropExchangeXMLNode : public CSKPropExchange {
public:
    // Repeated child elements of one name, by position (counted from 0).
    class CXMLEnumerator : public CSKPropExchangeEnumerator {
    public:
        CXMLEnumerator(CSKPropExchangeXMLNode* exchange, LPCWSTR prefix);
        int Begin(int count, BOOL useContainerCount = FALSE) override;
        CSKPropExchange* Next(int& position) override;

    protected:
        IXMLDOMNodePtr m_pNext;
    };

    // With a parent node the document is the parent's (or the parent, when
    // it is the document); a top exchange makes its document at first use.
    CSKPropExchangeXMLNode(BOOL loading, IXMLDOMNode* parentNode, LPCWSTR sectionName);
    ~CSKPropExchangeXMLNode() override = default;

    BOOL ExchangeValue(LPCWSTR name, int type, void* value, const void* defaultValue) override;
    CSKPropExchange* OpenSection(LPCWSTR name) override;
    // Removes the section's element; the next operation makes a new one.
    void ClearSection() override;
    CSKPropExchangeEnumerator* CreateEnumerator(LPCWSTR prefix) override;
    // Document, parent node and section element, found or made once.
    BOOL Prepare() override;

    void SetCompactMode(BOOL compact) { m_bCompact = compact; }
    void SetEncoding(LPCWSTR encoding) { m_strEncoding = encoding ? encoding : L""; }

    BOOL LoadFromFile(LPCWSTR path);
    // Narrow text parsed as a file's bytes (its declaration or byte-order
    // mark says the encoding).
    BOOL LoadFromText(LPCSTR text);
    BOOL LoadFromResource(HMODULE module, LPCWSTR name, LPCWSTR type);
    BOOL LoadXML(LPCWSTR text);
    // Saves with the declaration (added when the document has none); with
    // format, an element a line, indented by one tab a level, CR LF lines.
    // The file is written beside the path and renamed over it once whole;
    // a failure leaves the earlier file as it was, and nothing is thrown.
    HRESULT SaveToFile(LPCWSTR path, BOOL format = TRUE);
    // The document's text (top exchange) or the section's.
    CString GetXML(BOOL format = FALSE);
    BOOL AppendSection(CSKPropExchangeXMLNode* other);
    BOOL SectionExists(LPCWSTR name);
    BOOL ListSections(std::vector<CString>* names) override;
    BOOL PropertyExists(LPCWSTR name);
    CString GetSectionName();
    static BOOL IsXMLSupported();

    IXMLDOMDocumentPtr m_pDocument;
    IXMLDOMNodePtr m_pParentNode;
    IXMLDOMNodePtr m_pSectionNode;
    CString m_strSectionName;
    CString m_strEncoding = L"UTF-8";
    BOOL m_bCompact = TRUE;

protected:
    BOOL EnsureDocument();
    HRESULT SaveToFileReplacing(LPCWSTR path, BOOL format);
    // After a load: the document is the parent, the section is found afresh.
    BOOL AdoptLoadedDocument(HRESULT hr, VARIANT_BOOL ok);
    // The node that holds a value (the section itself for an empty name).
    IXMLDOMNodePtr FindValueNode(LPCWSTR name, BOOL create);
    static IXMLDOMDocumentPtr CreateDocument();
};
