// The DOM document object: one libxml2 document, the detached subtrees made or
// removed through it, its load and save, and its selection settings.
#pragma once

#include <atomic>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "xmldom/dom_loader.h"
#include "xmldom/dom_node.h"

namespace tessel::platform::xmldom {

class DomDocument final : public NodeBase<IXMLDOMDocument2> {
public:
    // The class factory of both document classes.
    static HRESULT Create(REFIID iid, void** object);

    DomDocument();
    DomDocument(const DomDocument&) = delete;
    DomDocument& operator=(const DomDocument&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override { return Query(iid, object); }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
    ULONG STDMETHODCALLTYPE Release() override;

    xmlNodePtr XmlNode() override { return reinterpret_cast<xmlNodePtr>(doc_); }
    DomDocument* Owner() override { return this; }
    void MoveTo(DomDocument*) override {}

    HRESULT STDMETHODCALLTYPE get_documentElement(IXMLDOMElement** element) override;
    HRESULT STDMETHODCALLTYPE putref_documentElement(IXMLDOMElement* element) override;
    HRESULT STDMETHODCALLTYPE createElement(BSTR tagName, IXMLDOMElement** element) override;
    HRESULT STDMETHODCALLTYPE createDocumentFragment(IXMLDOMDocumentFragment** fragment) override;
    HRESULT STDMETHODCALLTYPE createTextNode(BSTR data, IXMLDOMText** text) override;
    HRESULT STDMETHODCALLTYPE createComment(BSTR data, IXMLDOMComment** comment) override;
    HRESULT STDMETHODCALLTYPE createCDATASection(BSTR data, IXMLDOMCDATASection** section) override;
    HRESULT STDMETHODCALLTYPE createProcessingInstruction(BSTR target, BSTR data,
                                                          IXMLDOMProcessingInstruction** instruction) override;
    HRESULT STDMETHODCALLTYPE createAttribute(BSTR name, IXMLDOMAttribute** attribute) override;
    HRESULT STDMETHODCALLTYPE getElementsByTagName(BSTR tagName, IXMLDOMNodeList** elements) override;
    HRESULT STDMETHODCALLTYPE createNode(VARIANT type, BSTR name, BSTR namespaceURI, IXMLDOMNode** node) override;
    HRESULT STDMETHODCALLTYPE load(VARIANT source, VARIANT_BOOL* isSuccessful) override;
    HRESULT STDMETHODCALLTYPE get_readyState(LONG* state) override;
    HRESULT STDMETHODCALLTYPE get_parseError(IXMLDOMParseError** error) override;
    HRESULT STDMETHODCALLTYPE get_url(BSTR* url) override;
    HRESULT STDMETHODCALLTYPE get_async(VARIANT_BOOL* isAsync) override;
    HRESULT STDMETHODCALLTYPE put_async(VARIANT_BOOL isAsync) override;
    HRESULT STDMETHODCALLTYPE abort() override;
    HRESULT STDMETHODCALLTYPE loadXML(BSTR xml, VARIANT_BOOL* isSuccessful) override;
    HRESULT STDMETHODCALLTYPE save(VARIANT destination) override;
    HRESULT STDMETHODCALLTYPE get_validateOnParse(VARIANT_BOOL* validate) override;
    HRESULT STDMETHODCALLTYPE put_validateOnParse(VARIANT_BOOL validate) override;
    HRESULT STDMETHODCALLTYPE get_resolveExternals(VARIANT_BOOL* resolve) override;
    HRESULT STDMETHODCALLTYPE put_resolveExternals(VARIANT_BOOL resolve) override;
    HRESULT STDMETHODCALLTYPE get_preserveWhiteSpace(VARIANT_BOOL* preserve) override;
    HRESULT STDMETHODCALLTYPE put_preserveWhiteSpace(VARIANT_BOOL preserve) override;
    HRESULT STDMETHODCALLTYPE setProperty(BSTR name, VARIANT value) override;
    HRESULT STDMETHODCALLTYPE getProperty(BSTR name, VARIANT* value) override;

    // For the node objects and tree changes.
    xmlDocPtr Doc() const { return doc_; }
    void AddDetached(xmlNodePtr root) { detached_.insert(root); }
    void RemoveDetached(xmlNodePtr root) { detached_.erase(root); }
    bool IsDetached(xmlNodePtr root) const { return detached_.count(root) != 0; }
    // Keeps a namespace that a detached attribute refers to until the end.
    void KeepNamespace(xmlNsPtr ns);
    // A node object of this document is gone; frees its subtree when it was
    // the last reference into a detached one, then releases the document.
    void NodeObjectGone(xmlNodePtr node);
    // A copy of the whole document in a new document object.
    HRESULT CloneDocument(IXMLDOMNode** clone);

    bool XPathSelection() const { return xpath_; }
    const std::vector<std::pair<std::string, std::string>>& SelectionNamespaces() const { return namespaces_; }

protected:
    bool Supports(REFIID iid) const override;

private:
    ~DomDocument();
    // Replaces the content by a parsed document (an empty one on failure).
    void Replace(LoadResult result);

    std::atomic<ULONG> refs_{1};
    xmlDocPtr doc_;
    std::unordered_set<xmlNodePtr> detached_;
    xmlNsPtr keptNamespaces_ = nullptr;
    bool storedAsUtf16_ = false;  // loaded from UTF-16 bytes
    std::wstring url_;
    ParseErrorInfo parseError_;
    VARIANT_BOOL async_ = VARIANT_TRUE;
    VARIANT_BOOL validateOnParse_ = VARIANT_TRUE;
    VARIANT_BOOL resolveExternals_ = VARIANT_TRUE;
    VARIANT_BOOL preserveWhiteSpace_ = VARIANT_FALSE;
    bool xpath_ = false;  // else the XSL pattern language
    std::wstring namespacesText_;
    std::vector<std::pair<std::string, std::string>> namespaces_;  // prefix, URI
};

}  // namespace tessel::platform::xmldom
