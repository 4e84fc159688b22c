// The DOM document object.
#include "xmldom/dom_document.h"

#include <libxml/parser.h>

#include <new>

#include "com/com_classes.h"
#include "posix/edge.h"
#include "win/wtext.h"
#include "xmldom/dom_parse_error.h"
#include "xmldom/dom_serializer.h"
#include "xmldom/dom_tree.h"

namespace tessel::platform::xmldom {
namespace {

// Both class IDs go to the same factory, so either one yields a DomDocument.
const ComClassRegistration registerDocument(CLSID_DOMDocument, DomDocument::Create);
const ComClassRegistration registerDocument30(CLSID_DOMDocument30, DomDocument::Create);

// Makes an empty version 1.0 libxml2 document whose _private points back at the owner. The cast to
// INodeInternal* matters because code that reads _private back as an INodeInternal* then gets the
// right pointer. The result is null when libxml2 cannot allocate, and every caller checks for
// that.
xmlDocPtr NewDoc(DomDocument* owner)
{
    xmlDocPtr doc = xmlNewDoc(BAD_CAST "1.0");
    if (doc)
        doc->_private = static_cast<INodeInternal*>(owner);
    return doc;
}

// Only the four XML white-space characters count; other Unicode spaces make ParseNamespaces fail.
bool IsBlank(wchar_t c)
{
    return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n';
}

// Parses xmlns:prefix='uri' declarations separated by white space.
bool ParseNamespaces(std::wstring_view text, std::vector<std::pair<std::string, std::string>>& namespaces)
{
    // Traced: L" xmlns:a='urn:x' xmlns:b=\"u\"" gives (a, urn:x), then (b, u), then true at the
    // end. Leading text other than xmlns:, an empty prefix, a missing or unclosed quote, or a
    // prefix that is not an NCName returns false and may leave namespaces partly filled.
    namespaces.clear();
    size_t pos = 0;
    while (true) {
        while (pos < text.size() && IsBlank(text[pos]))
            ++pos;
        if (pos == text.size())
            return true;
        if (text.compare(pos, 6, L"xmlns:") != 0)
            return false;
        pos += 6;
        const size_t equals = text.find(L'=', pos);
        if (equals == std::wstring_view::npos || equals == pos)
            return false;
        const std::wstring_view prefix = text.substr(pos, equals - pos);
        pos = equals + 1;
        if (pos >= text.size() || (text[pos] != L'\'' && text[pos] != L'"'))
            return false;
        // The closing quote must match the opening one, so a value may contain the other kind of
        // quote.
        const size_t close = text.find(text[pos], pos + 1);
        if (close == std::wstring_view::npos)
            return false;
        const std::string prefixText = Utf8Of(prefix);
        // The prefix is checked after conversion because libxml2 validates UTF-8.
        if (xmlValidateNCName(X(prefixText), 0) != 0)
            return false;
        namespaces.emplace_back(prefixText, Utf8Of(text.substr(pos + 1, close - pos - 1)));
        pos = close + 1;
    }
}

// Shared by the VARIANT_BOOL getters: E_POINTER for a null out pointer, otherwise the stored flag.
HRESULT GetFlag(VARIANT_BOOL value, VARIANT_BOOL* out)
{
    if (!out)
        return E_POINTER;
    *out = value;
    return S_OK;
}

// A null BSTR becomes an empty string, so the comparisons that follow never read through null.
std::wstring WideOf(const wchar_t* text)
{
    return text ? std::wstring(text) : std::wstring();
}

}  // namespace

// The object starts with one reference. A null doc_ means libxml2 could not make its document.
// QueryInterface adds the caller's reference, and the Release that follows drops the initial one.
// On success the caller holds the only reference; on failure the object is deleted.
HRESULT DomDocument::Create(REFIID iid, void** object)
{
    auto* document = new (std::nothrow) DomDocument;
    if (!document)
        return E_OUTOFMEMORY;
    if (!document->doc_) {
        document->Release();
        return E_OUTOFMEMORY;
    }
    const HRESULT hr = document->QueryInterface(iid, object);
    document->Release();
    return hr;
}

// doc_ may be null here; Create and CloneDocument check it before use.
DomDocument::DomDocument() : doc_(NewDoc(this))
{
}

// Detached subtrees go first, then the document, then the namespaces that KeepNamespace chained
// through their next fields.
DomDocument::~DomDocument()
{
    for (xmlNodePtr root : detached_)
        xmlFreeNode(root);
    if (doc_)
        xmlFreeDoc(doc_);
    if (keptNamespaces_)
        xmlFreeNsList(keptNamespaces_);
}

ULONG DomDocument::Release()
{
    // The decrement is atomic, so only one caller sees zero and deletes.
    const ULONG left = --refs_;
    if (left == 0)
        delete this;
    return left;
}

bool DomDocument::Supports(REFIID iid) const
{
    return IsEqualIID(iid, IID_IXMLDOMDocument) || IsEqualIID(iid, IID_IXMLDOMDocument2);
}

// Pushes ns onto the front of a singly linked list through ns->next, so ns must not already be
// chained elsewhere. A null ns is ignored.
void DomDocument::KeepNamespace(xmlNsPtr ns)
{
    if (ns) {
        ns->next = keptNamespaces_;
        keptNamespaces_ = ns;
    }
}

// The detached check runs before Release because Release can delete this together with detached_.
void DomDocument::NodeObjectGone(xmlNodePtr node)
{
    xmlNodePtr root = RootOf(node);
    if (IsDetached(root))
        DropIfUnreferenced(root);
    Release();
}

void DomDocument::Replace(LoadResult result)
{
    // The old content is taken out; what node objects still refer to lives
    // on as detached subtrees, moved into the new libxml2 document so that
    // the old one can go.
    xmlDocPtr fresh = result.doc ? result.doc : NewDoc(this);
    if (!fresh)
        return;  // keeps the old content when even an empty document cannot be made
    // A parsed document arrives without an owner, so _private is set for it as NewDoc does for an
    // empty one.
    fresh->_private = static_cast<INodeInternal*>(this);
    // Each top-level child is unlinked in turn and handed to DropIfUnreferenced, until the old
    // document has no children.
    while (xmlNodePtr child = doc_->children) {
        Unlink(child);
        DropIfUnreferenced(child);
    }
    // Iterates over a copy so that detached_ may change during Rehome without breaking the loop.
    // Only roots still tied to the old libxml2 document are moved.
    std::vector<xmlNodePtr> survivors(detached_.begin(), detached_.end());
    for (xmlNodePtr root : survivors) {
        if (root->doc == doc_)
            Rehome(root, fresh);
    }
    // The old document is freed only after every surviving subtree has left it.
    xmlFreeDoc(doc_);
    doc_ = fresh;
    // An empty fallback document resets the UTF-16 flag. A failed parse still records its error.
    storedAsUtf16_ = result.doc && result.utf16;
    parseError_ = result.error;
}

// A fresh DomDocument's empty libxml2 document is swapped for a recursive copy of doc_, and then
// the settings are copied. Only the tree reachable from the document is copied, so the copy's
// detached_ starts empty. Each failure path releases the half-made copy.
HRESULT DomDocument::CloneDocument(IXMLDOMNode** clone)
{
    auto* copy = new (std::nothrow) DomDocument;
    if (!copy || !copy->doc_) {
        if (copy)
            copy->Release();
        return E_OUTOFMEMORY;
    }
    xmlDocPtr duplicate = xmlCopyDoc(doc_, 1);
    if (!duplicate) {
        copy->Release();
        return E_OUTOFMEMORY;
    }
    xmlFreeDoc(copy->doc_);
    duplicate->_private = static_cast<INodeInternal*>(copy);
    copy->doc_ = duplicate;
    copy->storedAsUtf16_ = storedAsUtf16_;
    copy->url_ = url_;
    copy->async_ = async_;
    copy->validateOnParse_ = validateOnParse_;
    copy->resolveExternals_ = resolveExternals_;
    copy->preserveWhiteSpace_ = preserveWhiteSpace_;
    copy->xpath_ = xpath_;
    copy->namespacesText_ = namespacesText_;
    copy->namespaces_ = namespaces_;
    const HRESULT hr = copy->QueryInterface(IID_IXMLDOMNode, reinterpret_cast<void**>(clone));
    copy->Release();
    return hr;
}

HRESULT DomDocument::get_documentElement(IXMLDOMElement** element)
{
    if (!element)
        return E_POINTER;
    // Without a root element, Wrap of null gives S_FALSE and a null element.
    return Wrap(xmlDocGetRootElement(doc_), element);
}

// An existing root element is replaced in place by replaceChild; without one the element is
// appended. A root that cannot be wrapped is treated as absent.
HRESULT DomDocument::putref_documentElement(IXMLDOMElement* element)
{
    if (!element)
        return E_INVALIDARG;
    xmlNodePtr root = xmlDocGetRootElement(doc_);
    IXMLDOMNode* old = nullptr;
    if (root && SUCCEEDED(Wrap(root, &old))) {
        const HRESULT hr = replaceChild(element, old, nullptr);
        old->Release();
        return hr;
    }
    return appendChild(element, nullptr);
}

HRESULT DomDocument::createElement(BSTR tagName, IXMLDOMElement** element)
{
    if (!element)
        return E_POINTER;
    *element = nullptr;
    const std::string name = Utf8Of(tagName);
    // The name must be a non-empty QName. A name such as a:b is stored whole with no namespace;
    // createNode splits it when a URI is given.
    if (name.empty() || xmlValidateQName(X(name), 0) != 0)
        return E_FAIL;
    xmlNodePtr node = Adopt(xmlNewDocNode(doc_, nullptr, X(name), nullptr));
    // A null from Adopt is reported as E_OUTOFMEMORY, the same way in every create method.
    return node ? Wrap(node, element) : E_OUTOFMEMORY;
}

HRESULT DomDocument::createDocumentFragment(IXMLDOMDocumentFragment** fragment)
{
    if (!fragment)
        return E_POINTER;
    *fragment = nullptr;
    xmlNodePtr node = Adopt(xmlNewDocFragment(doc_));
    return node ? Wrap(node, fragment) : E_OUTOFMEMORY;
}

HRESULT DomDocument::createTextNode(BSTR data, IXMLDOMText** text)
{
    if (!text)
        return E_POINTER;
    *text = nullptr;
    xmlNodePtr node = Adopt(xmlNewDocText(doc_, X(Utf8Of(data))));
    return node ? Wrap(node, text) : E_OUTOFMEMORY;
}

HRESULT DomDocument::createComment(BSTR data, IXMLDOMComment** comment)
{
    if (!comment)
        return E_POINTER;
    *comment = nullptr;
    xmlNodePtr node = Adopt(xmlNewDocComment(doc_, X(Utf8Of(data))));
    return node ? Wrap(node, comment) : E_OUTOFMEMORY;
}

HRESULT DomDocument::createCDATASection(BSTR data, IXMLDOMCDATASection** section)
{
    if (!section)
        return E_POINTER;
    *section = nullptr;
    const std::string text = Utf8Of(data);
    // The length is passed explicitly from the UTF-8 string, so the whole converted text is used.
    xmlNodePtr node = Adopt(xmlNewCDataBlock(doc_, X(text), static_cast<int>(text.size())));
    return node ? Wrap(node, section) : E_OUTOFMEMORY;
}

HRESULT DomDocument::createProcessingInstruction(BSTR target, BSTR data, IXMLDOMProcessingInstruction** instruction)
{
    if (!instruction)
        return E_POINTER;
    *instruction = nullptr;
    const std::string name = Utf8Of(target);
    // The target is checked as a Name, not a QName, so colons are allowed.
    if (name.empty() || xmlValidateName(X(name), 0) != 0)
        return E_FAIL;
    xmlNodePtr node = Adopt(xmlNewDocPI(doc_, X(name), X(Utf8Of(data))));
    return node ? Wrap(node, instruction) : E_OUTOFMEMORY;
}

HRESULT DomDocument::createAttribute(BSTR name, IXMLDOMAttribute** attribute)
{
    if (!attribute)
        return E_POINTER;
    *attribute = nullptr;
    const std::string text = Utf8Of(name);
    if (text.empty() || xmlValidateQName(X(text), 0) != 0)
        return E_FAIL;
    // The attribute is handled as a node so that it goes through the same Adopt and Wrap path as
    // the other kinds.
    xmlNodePtr node = Adopt(reinterpret_cast<xmlNodePtr>(xmlNewDocProp(doc_, X(text), nullptr)));
    return node ? Wrap(node, attribute) : E_OUTOFMEMORY;
}

HRESULT DomDocument::getElementsByTagName(BSTR tagName, IXMLDOMNodeList** elements)
{
    return ops::GetElementsByTagName(this, tagName, elements);
}

HRESULT DomDocument::createNode(VARIANT type, BSTR name, BSTR namespaceURI, IXMLDOMNode** node)
{
    if (!node)
        return E_POINTER;
    *node = nullptr;
    // A string type is matched exactly, lowercase, against the table, where the position is the
    // DOMNodeType value. For example, L"comment" gives 8, NODE_COMMENT. An unknown string leaves
    // 0, which ends in E_INVALIDARG. Other variants are converted to a number.
    LONG kind = 0;
    if (type.vt == VT_BSTR) {
        static const wchar_t* const names[] = {L"",
                                               L"element",
                                               L"attribute",
                                               L"text",
                                               L"cdatasection",
                                               L"entityreference",
                                               L"entity",
                                               L"processinginstruction",
                                               L"comment",
                                               L"document",
                                               L"documenttype",
                                               L"documentfragment",
                                               L"notation"};
        const std::wstring wanted = WideOf(type.bstrVal);
        for (LONG i = 1; i <= 12 && kind == 0; ++i) {
            if (wanted == names[i])
                kind = i;
        }
    } else {
        VARIANT number;
        VariantInit(&number);
        if (FAILED(VariantChangeType(&number, &type, 0, VT_I4)))
            return E_INVALIDARG;
        kind = number.lVal;
    }
    const std::string qualifiedName = Utf8Of(name);
    const std::string uri = Utf8Of(namespaceURI);
    std::string prefix;
    std::string local = qualifiedName;
    // Splits at the first colon: "x:item" gives prefix "x" and local "item". Without a colon,
    // prefix stays empty and local is the whole name.
    if (const size_t colon = qualifiedName.find(':'); colon != std::string::npos) {
        prefix = qualifiedName.substr(0, colon);
        local = qualifiedName.substr(colon + 1);
    }
    HRESULT hr;
    switch (kind) {
    case NODE_ELEMENT: {
        IXMLDOMElement* element = nullptr;
        hr = createElement(name, &element);
        if (FAILED(hr))
            return hr;
        xmlNodePtr made = InternalOf(element)->XmlNode();
        // With a URI, the namespace is declared on the element itself and the name is cut to its
        // local part. Without one, the name stays whole and unbound.
        if (!uri.empty()) {
            xmlNsPtr ns = xmlNewNs(made, X(uri), prefix.empty() ? nullptr : X(prefix));
            xmlNodeSetName(made, X(local));
            made->ns = ns;
        }
        *node = element;
        return S_OK;
    }
    case NODE_ATTRIBUTE: {
        IXMLDOMAttribute* attribute = nullptr;
        hr = createAttribute(name, &attribute);
        if (FAILED(hr))
            return hr;
        if (!uri.empty()) {
            xmlNodePtr made = InternalOf(attribute)->XmlNode();
            // This namespace belongs to no node, so KeepNamespace holds it until the document
            // object is destroyed.
            xmlNsPtr ns = xmlNewNs(nullptr, X(uri), prefix.empty() ? nullptr : X(prefix));
            KeepNamespace(ns);
            xmlNodeSetName(made, X(local));
            made->ns = ns;
        }
        *node = attribute;
        return S_OK;
    }
    // Text, CDATA and comment nodes get empty content. A processing instruction uses name as its
    // target with empty data. Entity reference, entity, document, document type and notation kinds
    // fall to E_INVALIDARG.
    case NODE_TEXT:
        return createTextNode(nullptr, reinterpret_cast<IXMLDOMText**>(node));
    case NODE_CDATA_SECTION:
        return createCDATASection(nullptr, reinterpret_cast<IXMLDOMCDATASection**>(node));
    case NODE_COMMENT:
        return createComment(nullptr, reinterpret_cast<IXMLDOMComment**>(node));
    case NODE_PROCESSING_INSTRUCTION:
        return createProcessingInstruction(name, nullptr, reinterpret_cast<IXMLDOMProcessingInstruction**>(node));
    case NODE_DOCUMENT_FRAGMENT:
        return createDocumentFragment(reinterpret_cast<IXMLDOMDocumentFragment**>(node));
    default:
        return E_INVALIDARG;
    }
}

HRESULT DomDocument::load(VARIANT source, VARIANT_BOOL* isSuccessful)
{
    // Set to false first, so every early return leaves the caller's flag false.
    if (isSuccessful)
        *isSuccessful = VARIANT_FALSE;
    const VARIANT* value = &source;
    // Follows nested by-reference variants down to the actual value.
    while (value->vt == (VT_BYREF | VT_VARIANT) && value->pvarVal)
        value = value->pvarVal;
    std::string bytes;
    std::wstring url;
    if (value->vt == VT_BSTR || value->vt == (VT_BYREF | VT_BSTR)) {
        const wchar_t* path = value->vt == VT_BSTR ? value->bstrVal : (value->pbstrVal ? *value->pbstrVal : nullptr);
        url = WideOf(path);
        ParseErrorInfo error;
        error.url = url;
        // A file that cannot be read still replaces the content, with an empty document carrying
        // the read error. url_ keeps the path and the result is S_FALSE.
        if (!ReadWholeFile(LocalPath(path), bytes, error)) {
            LoadResult failed;
            failed.error = error;
            Replace(std::move(failed));
            url_ = url;
            return S_FALSE;
        }
    } else if (value->vt == (VT_ARRAY | VT_UI1)) {
        SAFEARRAY* array = value->parray;
        void* data = nullptr;
        // Only a one-dimensional byte array is accepted.
        if (!array || array->cDims != 1 || FAILED(SafeArrayAccessData(array, &data)))
            return E_INVALIDARG;
        // The bytes are copied out before SafeArrayUnaccessData, so parsing does not hold the
        // array's lock. Loading from bytes leaves url_ empty.
        bytes.assign(static_cast<const char*>(data), array->rgsabound[0].cElements);
        SafeArrayUnaccessData(array);
    } else {
        return E_INVALIDARG;
    }
    LoadResult result = ParseBytes(bytes, url, preserveWhiteSpace_ != VARIANT_FALSE);
    const bool loaded = result.doc != nullptr;
    // Replace runs even when parsing failed, so a failed load leaves an empty document with the
    // parse error.
    Replace(std::move(result));
    url_ = url;
    if (isSuccessful)
        *isSuccessful = loaded ? VARIANT_TRUE : VARIANT_FALSE;
    return loaded ? S_OK : S_FALSE;
}

HRESULT DomDocument::get_readyState(LONG* state)
{
    if (!state)
        return E_POINTER;
    *state = 4;  // loading is synchronous: always complete
    return S_OK;
}

HRESULT DomDocument::get_parseError(IXMLDOMParseError** error)
{
    return CreateParseError(parseError_, error);
}

HRESULT DomDocument::get_url(BSTR* url)
{
    if (!url)
        return E_POINTER;
    *url = nullptr;
    // An empty url gives S_FALSE with a null BSTR.
    if (url_.empty())
        return S_FALSE;
    return ReturnWide(url_, url);
}

HRESULT DomDocument::get_async(VARIANT_BOOL* isAsync)
{
    return GetFlag(async_, isAsync);
}

HRESULT DomDocument::put_async(VARIANT_BOOL isAsync)
{
    // Any nonzero value is stored as VARIANT_TRUE; the other flag setters do the same.
    async_ = isAsync ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT DomDocument::abort()
{
    return S_OK;  // nothing is ever loading in the background
}

HRESULT DomDocument::loadXML(BSTR xml, VARIANT_BOOL* isSuccessful)
{
    // A null BSTR is read as empty text of length zero. The explicit length keeps any embedded
    // nulls.
    LoadResult result =
        ParseText(std::wstring_view(xml ? xml : L"", SysStringLen(xml)), preserveWhiteSpace_ != VARIANT_FALSE);
    const bool loaded = result.doc != nullptr;
    Replace(std::move(result));
    url_.clear();
    if (isSuccessful)
        *isSuccessful = loaded ? VARIANT_TRUE : VARIANT_FALSE;
    return loaded ? S_OK : S_FALSE;
}

// Only a path string, possibly by reference, is accepted as a destination. A path that LocalPath
// maps to empty is rejected.
HRESULT DomDocument::save(VARIANT destination)
{
    const VARIANT* value = &destination;
    while (value->vt == (VT_BYREF | VT_VARIANT) && value->pvarVal)
        value = value->pvarVal;
    const wchar_t* path = nullptr;
    if (value->vt == VT_BSTR)
        path = value->bstrVal;
    else if (value->vt == (VT_BYREF | VT_BSTR) && value->pbstrVal)
        path = *value->pbstrVal;
    else
        return E_INVALIDARG;
    const std::string local = LocalPath(path);
    if (local.empty())
        return E_INVALIDARG;
    std::string bytes;
    // The output encoding follows how the document was loaded.
    const HRESULT hr = EncodeDocument(doc_, storedAsUtf16_, bytes);
    if (FAILED(hr))
        return hr;
    // A zero Win32 code becomes S_OK.
    return HRESULT_FROM_WIN32(ReplaceFileWhole(local, bytes));
}

HRESULT DomDocument::get_validateOnParse(VARIANT_BOOL* validate)
{
    return GetFlag(validateOnParse_, validate);
}

HRESULT DomDocument::put_validateOnParse(VARIANT_BOOL validate)
{
    validateOnParse_ = validate ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT DomDocument::get_resolveExternals(VARIANT_BOOL* resolve)
{
    return GetFlag(resolveExternals_, resolve);
}

HRESULT DomDocument::put_resolveExternals(VARIANT_BOOL resolve)
{
    resolveExternals_ = resolve ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT DomDocument::get_preserveWhiteSpace(VARIANT_BOOL* preserve)
{
    return GetFlag(preserveWhiteSpace_, preserve);
}

HRESULT DomDocument::put_preserveWhiteSpace(VARIANT_BOOL preserve)
{
    preserveWhiteSpace_ = preserve ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT DomDocument::setProperty(BSTR name, VARIANT value)
{
    const std::wstring property = WideOf(name);
    VARIANT text;
    VariantInit(&text);
    // The value is converted to a string first, so numbers are accepted as text. A failed
    // conversion gives E_FAIL.
    if (FAILED(VariantChangeType(&text, &value, 0, VT_BSTR)))
        return E_FAIL;
    const std::wstring setting = WideOf(text.bstrVal);
    VariantClear(&text);
    // Property names and settings are matched exactly and case-sensitively. Unknown names give
    // E_FAIL.
    if (property == L"SelectionLanguage") {
        if (setting == L"XPath")
            xpath_ = true;
        else if (setting == L"XSLPattern")
            xpath_ = false;
        else
            return E_FAIL;
        return S_OK;
    }
    if (property == L"SelectionNamespaces") {
        std::vector<std::pair<std::string, std::string>> parsed;
        // Parsed into a local vector and stored only on success, so bad text keeps the previous
        // namespaces. The text is kept verbatim for getProperty.
        if (!ParseNamespaces(setting, parsed))
            return E_FAIL;
        namespaces_ = std::move(parsed);
        namespacesText_ = setting;
        return S_OK;
    }
    return E_FAIL;
}

HRESULT DomDocument::getProperty(BSTR name, VARIANT* value)
{
    if (!value)
        return E_POINTER;
    // The variant is emptied first, so a caller sees VT_EMPTY on E_FAIL.
    VariantInit(value);
    const std::wstring property = WideOf(name);
    std::wstring setting;
    if (property == L"SelectionLanguage")
        setting = xpath_ ? L"XPath" : L"XSLPattern";
    else if (property == L"SelectionNamespaces")
        setting = namespacesText_;
    else
        return E_FAIL;
    value->vt = VT_BSTR;
    return ReturnWide(setting, &value->bstrVal);
}

}  // namespace tessel::platform::xmldom
