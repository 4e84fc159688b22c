// The XML DOM component: documents, nodes, node lists, attribute maps and
// parse errors, created through CoCreateInstance with CLSID_DOMDocument or
// CLSID_DOMDocument30 (both the same class here).
//
// Every interface has the raw operations (HRESULT results; S_FALSE and a null
// out value when a node asked for does not exist) and, for smart-pointer
// code, wrappers in the style of the original's generated headers:
// properties as Get<name>/Put<name>, methods by their names with results
// returned; a wrapper throws _com_error when the raw call fails. Where a raw
// operation and its wrapper take the same arguments, a BSTR or VARIANT
// argument selects the raw one and _bstr_t, _variant_t or a literal the
// wrapper.
//
// Behaviour worth knowing:
// - Loading (load from a path or a byte array, loadXML from text) is always
//   synchronous. A file or text that does not parse gives S_FALSE and
//   VARIANT_FALSE, leaves an empty document and fills parseError. Files may be
//   UTF-8 or UTF-16 with a byte-order mark, or any encoding they declare.
// - The XML declaration is a processing instruction named "xml", the first
//   child of the document, as in the original component.
// - Without preserveWhiteSpace, text nodes of white space only are dropped
//   while loading (except under xml:space="preserve").
// - Entity references of the internal DTD subset are replaced by their text
//   while loading; external entities are never fetched (they read as empty).
// - The text property joins the character data as it stands (no trimming).
// - save writes in the encoding the declaration names (UTF-8 without one; a
//   document loaded from UTF-16 without a declaration stays UTF-16); UTF-16 is
//   written little-endian with a byte-order mark, UTF-8 without one. In an
//   encoding other than UTF-*, characters above 0x7F in text and attribute
//   values are written as character references. The file is replaced whole:
//   a failed save leaves the old file as it was. Paths are read as the path
//   functions read them (win/path.h); a file: URL is accepted too.
// - The xml property serialises without indentation; every top-level node of
//   a document is followed by CR LF; an element without children is written
//   <name/>; the declaration loses its encoding, the text being UTF-16.
// - Selection language: the original's default for these document classes is
//   the XSL pattern language, whose positions count from 0. The supported
//   subset is XPath 1.0 syntax in which a predicate that is a plain number,
//   [n], selects position n + 1. setProperty("SelectionLanguage", "XPath")
//   switches to XPath 1.0, where [1] is the first. "SelectionNamespaces"
//   takes xmlns:prefix='uri' declarations for prefixed names in expressions.
// - Namespace declarations are not listed among an element's attributes.
// - validateOnParse and resolveExternals are kept but have no effect: no DTD
//   is validated and nothing outside the document is fetched.
#pragma once

#include "win/comutil.h"

typedef enum tagDOMNodeType {
    NODE_INVALID = 0,
    NODE_ELEMENT = 1,
    NODE_ATTRIBUTE = 2,
    NODE_TEXT = 3,
    NODE_CDATA_SECTION = 4,
    NODE_ENTITY_REFERENCE = 5,
    NODE_ENTITY = 6,
    NODE_PROCESSING_INSTRUCTION = 7,
    NODE_COMMENT = 8,
    NODE_DOCUMENT = 9,
    NODE_DOCUMENT_TYPE = 10,
    NODE_DOCUMENT_FRAGMENT = 11,
    NODE_NOTATION = 12,
} DOMNodeType;

struct IXMLDOMNode;
struct IXMLDOMNodeList;
struct IXMLDOMNamedNodeMap;
struct IXMLDOMDocument;
struct IXMLDOMDocument2;
struct IXMLDOMElement;
struct IXMLDOMAttribute;
struct IXMLDOMCharacterData;
struct IXMLDOMText;
struct IXMLDOMComment;
struct IXMLDOMCDATASection;
struct IXMLDOMProcessingInstruction;
struct IXMLDOMDocumentFragment;
struct IXMLDOMParseError;

_COM_SMARTPTR_TYPEDEF(IXMLDOMNode, __uuidof(IXMLDOMNode));
_COM_SMARTPTR_TYPEDEF(IXMLDOMNodeList, __uuidof(IXMLDOMNodeList));
_COM_SMARTPTR_TYPEDEF(IXMLDOMNamedNodeMap, __uuidof(IXMLDOMNamedNodeMap));
_COM_SMARTPTR_TYPEDEF(IXMLDOMDocument, __uuidof(IXMLDOMDocument));
_COM_SMARTPTR_TYPEDEF(IXMLDOMDocument2, __uuidof(IXMLDOMDocument2));
_COM_SMARTPTR_TYPEDEF(IXMLDOMElement, __uuidof(IXMLDOMElement));
_COM_SMARTPTR_TYPEDEF(IXMLDOMAttribute, __uuidof(IXMLDOMAttribute));
_COM_SMARTPTR_TYPEDEF(IXMLDOMCharacterData, __uuidof(IXMLDOMCharacterData));
_COM_SMARTPTR_TYPEDEF(IXMLDOMText, __uuidof(IXMLDOMText));
_COM_SMARTPTR_TYPEDEF(IXMLDOMComment, __uuidof(IXMLDOMComment));
_COM_SMARTPTR_TYPEDEF(IXMLDOMCDATASection, __uuidof(IXMLDOMCDATASection));
_COM_SMARTPTR_TYPEDEF(IXMLDOMProcessingInstruction, __uuidof(IXMLDOMProcessingInstruction));
_COM_SMARTPTR_TYPEDEF(IXMLDOMDocumentFragment, __uuidof(IXMLDOMDocumentFragment));
_COM_SMARTPTR_TYPEDEF(IXMLDOMParseError, __uuidof(IXMLDOMParseError));

struct IXMLDOMNode : IDispatch {
    virtual HRESULT STDMETHODCALLTYPE get_nodeName(BSTR* name) = 0;
    // VT_BSTR for attributes, text, CDATA, comments and processing
    // instructions; VT_NULL for the other kinds.
    virtual HRESULT STDMETHODCALLTYPE get_nodeValue(VARIANT* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_nodeValue(VARIANT value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_nodeType(DOMNodeType* type) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_parentNode(IXMLDOMNode** parent) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_childNodes(IXMLDOMNodeList** children) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_firstChild(IXMLDOMNode** child) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_lastChild(IXMLDOMNode** child) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_previousSibling(IXMLDOMNode** sibling) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_nextSibling(IXMLDOMNode** sibling) = 0;
    // Null (S_FALSE) for every kind but elements.
    virtual HRESULT STDMETHODCALLTYPE get_attributes(IXMLDOMNamedNodeMap** attributes) = 0;
    // refChild VT_EMPTY or VT_NULL appends; otherwise it holds a child of
    // this node (VT_DISPATCH or VT_UNKNOWN). A node that is in a tree is
    // moved; a fragment gives its children. E_FAIL for an insertion the
    // document structure forbids.
    virtual HRESULT STDMETHODCALLTYPE insertBefore(IXMLDOMNode* newChild, VARIANT refChild,
                                                   IXMLDOMNode** outNewChild) = 0;
    virtual HRESULT STDMETHODCALLTYPE replaceChild(IXMLDOMNode* newChild, IXMLDOMNode* oldChild,
                                                   IXMLDOMNode** outOldChild) = 0;
    virtual HRESULT STDMETHODCALLTYPE removeChild(IXMLDOMNode* child, IXMLDOMNode** outOldChild) = 0;
    virtual HRESULT STDMETHODCALLTYPE appendChild(IXMLDOMNode* newChild, IXMLDOMNode** outNewChild) = 0;
    virtual HRESULT STDMETHODCALLTYPE hasChildNodes(VARIANT_BOOL* has) = 0;
    // Null (S_FALSE) for a document.
    virtual HRESULT STDMETHODCALLTYPE get_ownerDocument(IXMLDOMDocument** document) = 0;
    virtual HRESULT STDMETHODCALLTYPE cloneNode(VARIANT_BOOL deep, IXMLDOMNode** clone) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_nodeTypeString(BSTR* type) = 0;
    // The character data of the node and its descendants, joined.
    virtual HRESULT STDMETHODCALLTYPE get_text(BSTR* text) = 0;
    // An element or fragment gets one text node in place of its children.
    virtual HRESULT STDMETHODCALLTYPE put_text(BSTR text) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_xml(BSTR* xml) = 0;
    // An empty list when nothing matches; E_FAIL for an invalid expression or
    // one that gives no node set.
    virtual HRESULT STDMETHODCALLTYPE selectNodes(BSTR expression, IXMLDOMNodeList** nodes) = 0;
    // S_FALSE and null when nothing matches.
    virtual HRESULT STDMETHODCALLTYPE selectSingleNode(BSTR expression, IXMLDOMNode** node) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_namespaceURI(BSTR* uri) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_prefix(BSTR* prefix) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_baseName(BSTR* name) = 0;

    _bstr_t GetnodeName();
    _variant_t GetnodeValue();
    void PutnodeValue(const _variant_t& value);
    DOMNodeType GetnodeType();
    IXMLDOMNodePtr GetparentNode();
    IXMLDOMNodeListPtr GetchildNodes();
    IXMLDOMNodePtr GetfirstChild();
    IXMLDOMNodePtr GetlastChild();
    IXMLDOMNodePtr GetpreviousSibling();
    IXMLDOMNodePtr GetnextSibling();
    IXMLDOMNamedNodeMapPtr Getattributes();
    IXMLDOMNodePtr insertBefore(IXMLDOMNode* newChild, const _variant_t& refChild);
    IXMLDOMNodePtr replaceChild(IXMLDOMNode* newChild, IXMLDOMNode* oldChild);
    IXMLDOMNodePtr removeChild(IXMLDOMNode* child);
    IXMLDOMNodePtr appendChild(IXMLDOMNode* newChild);
    VARIANT_BOOL hasChildNodes();
    IXMLDOMDocumentPtr GetownerDocument();
    IXMLDOMNodePtr cloneNode(VARIANT_BOOL deep);
    _bstr_t GetnodeTypeString();
    _bstr_t Gettext();
    void Puttext(_bstr_t text);
    _bstr_t Getxml();
    IXMLDOMNodeListPtr selectNodes(_bstr_t expression);
    IXMLDOMNodePtr selectSingleNode(_bstr_t expression);
    _bstr_t GetnamespaceURI();
    _bstr_t Getprefix();
    _bstr_t GetbaseName();
};

struct IXMLDOMNodeList : IDispatch {
    // S_FALSE and null for an index out of range.
    virtual HRESULT STDMETHODCALLTYPE get_item(LONG index, IXMLDOMNode** node) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_length(LONG* length) = 0;
    // The list's own cursor: the next node, S_FALSE and null after the last.
    virtual HRESULT STDMETHODCALLTYPE nextNode(IXMLDOMNode** node) = 0;
    virtual HRESULT STDMETHODCALLTYPE reset() = 0;

    IXMLDOMNodePtr Getitem(LONG index);
    LONG Getlength();
    IXMLDOMNodePtr nextNode();
};

struct IXMLDOMNamedNodeMap : IDispatch {
    virtual HRESULT STDMETHODCALLTYPE getNamedItem(BSTR name, IXMLDOMNode** node) = 0;
    // Adds an attribute node, replacing one of the same name.
    virtual HRESULT STDMETHODCALLTYPE setNamedItem(IXMLDOMNode* node, IXMLDOMNode** added) = 0;
    virtual HRESULT STDMETHODCALLTYPE removeNamedItem(BSTR name, IXMLDOMNode** removed) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_item(LONG index, IXMLDOMNode** node) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_length(LONG* length) = 0;
    virtual HRESULT STDMETHODCALLTYPE nextNode(IXMLDOMNode** node) = 0;
    virtual HRESULT STDMETHODCALLTYPE reset() = 0;

    IXMLDOMNodePtr getNamedItem(_bstr_t name);
    IXMLDOMNodePtr setNamedItem(IXMLDOMNode* node);
    IXMLDOMNodePtr removeNamedItem(_bstr_t name);
    IXMLDOMNodePtr Getitem(LONG index);
    LONG Getlength();
    IXMLDOMNodePtr nextNode();
};

struct IXMLDOMParseError : IDispatch {
    // 0 after a successful load.
    virtual HRESULT STDMETHODCALLTYPE get_errorCode(LONG* code) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_url(BSTR* url) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_reason(BSTR* reason) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_srcText(BSTR* text) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_line(LONG* line) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_linepos(LONG* position) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_filepos(LONG* position) = 0;

    LONG GeterrorCode();
    _bstr_t Geturl();
    _bstr_t Getreason();
    _bstr_t GetsrcText();
    LONG Getline();
    LONG Getlinepos();
    LONG Getfilepos();
};

struct IXMLDOMDocument : IXMLDOMNode {
    virtual HRESULT STDMETHODCALLTYPE get_documentElement(IXMLDOMElement** element) = 0;
    virtual HRESULT STDMETHODCALLTYPE putref_documentElement(IXMLDOMElement* element) = 0;
    // Names are checked: E_FAIL for a name that is no XML name.
    virtual HRESULT STDMETHODCALLTYPE createElement(BSTR tagName, IXMLDOMElement** element) = 0;
    virtual HRESULT STDMETHODCALLTYPE createDocumentFragment(IXMLDOMDocumentFragment** fragment) = 0;
    virtual HRESULT STDMETHODCALLTYPE createTextNode(BSTR data, IXMLDOMText** text) = 0;
    virtual HRESULT STDMETHODCALLTYPE createComment(BSTR data, IXMLDOMComment** comment) = 0;
    virtual HRESULT STDMETHODCALLTYPE createCDATASection(BSTR data, IXMLDOMCDATASection** section) = 0;
    virtual HRESULT STDMETHODCALLTYPE createProcessingInstruction(BSTR target, BSTR data,
                                                                  IXMLDOMProcessingInstruction** instruction) = 0;
    virtual HRESULT STDMETHODCALLTYPE createAttribute(BSTR name, IXMLDOMAttribute** attribute) = 0;
    // The elements of that name ("*": all) below the document, in document order.
    virtual HRESULT STDMETHODCALLTYPE getElementsByTagName(BSTR tagName, IXMLDOMNodeList** elements) = 0;
    // type: a DOMNodeType number (any integer variant) or its name
    // ("element", "attribute", "text", ...). A non-empty namespaceURI puts an
    // element or attribute in that namespace.
    virtual HRESULT STDMETHODCALLTYPE createNode(VARIANT type, BSTR name, BSTR namespaceURI, IXMLDOMNode** node) = 0;
    // source: a path (VT_BSTR, '\' taken as '/', a file: URL accepted) or the
    // bytes of a file (VT_ARRAY | VT_UI1).
    virtual HRESULT STDMETHODCALLTYPE load(VARIANT source, VARIANT_BOOL* isSuccessful) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_readyState(LONG* state) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_parseError(IXMLDOMParseError** error) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_url(BSTR* url) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_async(VARIANT_BOOL* isAsync) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_async(VARIANT_BOOL isAsync) = 0;
    virtual HRESULT STDMETHODCALLTYPE abort() = 0;
    virtual HRESULT STDMETHODCALLTYPE loadXML(BSTR xml, VARIANT_BOOL* isSuccessful) = 0;
    // destination: a path (VT_BSTR). Failures of the file system come back as
    // HRESULTs of the Windows error (E_ACCESSDENIED, ...); the old file stays.
    virtual HRESULT STDMETHODCALLTYPE save(VARIANT destination) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_validateOnParse(VARIANT_BOOL* validate) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_validateOnParse(VARIANT_BOOL validate) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_resolveExternals(VARIANT_BOOL* resolve) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_resolveExternals(VARIANT_BOOL resolve) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_preserveWhiteSpace(VARIANT_BOOL* preserve) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_preserveWhiteSpace(VARIANT_BOOL preserve) = 0;

    IXMLDOMElementPtr GetdocumentElement();
    void PutRefdocumentElement(IXMLDOMElement* element);
    IXMLDOMElementPtr createElement(_bstr_t tagName);
    IXMLDOMDocumentFragmentPtr createDocumentFragment();
    IXMLDOMTextPtr createTextNode(_bstr_t data);
    IXMLDOMCommentPtr createComment(_bstr_t data);
    IXMLDOMCDATASectionPtr createCDATASection(_bstr_t data);
    IXMLDOMProcessingInstructionPtr createProcessingInstruction(_bstr_t target, _bstr_t data);
    IXMLDOMAttributePtr createAttribute(_bstr_t name);
    IXMLDOMNodeListPtr getElementsByTagName(_bstr_t tagName);
    IXMLDOMNodePtr createNode(const _variant_t& type, _bstr_t name, _bstr_t namespaceURI);
    VARIANT_BOOL load(const _variant_t& source);
    LONG GetreadyState();
    IXMLDOMParseErrorPtr GetparseError();
    _bstr_t Geturl();
    VARIANT_BOOL Getasync();
    void Putasync(VARIANT_BOOL isAsync);
    VARIANT_BOOL loadXML(_bstr_t xml);
    // Throws on failure; returns the call's result (S_OK) otherwise.
    HRESULT save(const _variant_t& destination);
    VARIANT_BOOL GetvalidateOnParse();
    void PutvalidateOnParse(VARIANT_BOOL validate);
    VARIANT_BOOL GetresolveExternals();
    void PutresolveExternals(VARIANT_BOOL resolve);
    VARIANT_BOOL GetpreserveWhiteSpace();
    void PutpreserveWhiteSpace(VARIANT_BOOL preserve);
};

struct IXMLDOMDocument2 : IXMLDOMDocument {
    // "SelectionLanguage" ("XSLPattern" or "XPath") and "SelectionNamespaces";
    // E_FAIL for other names and values.
    virtual HRESULT STDMETHODCALLTYPE setProperty(BSTR name, VARIANT value) = 0;
    virtual HRESULT STDMETHODCALLTYPE getProperty(BSTR name, VARIANT* value) = 0;

    HRESULT setProperty(_bstr_t name, const _variant_t& value);
    HRESULT setProperty(const wchar_t* name, const _variant_t& value) { return setProperty(_bstr_t(name), value); }
    _variant_t getProperty(_bstr_t name);
};

struct IXMLDOMElement : IXMLDOMNode {
    virtual HRESULT STDMETHODCALLTYPE get_tagName(BSTR* name) = 0;
    // VT_BSTR, or VT_NULL and S_FALSE when the element has no such attribute.
    virtual HRESULT STDMETHODCALLTYPE getAttribute(BSTR name, VARIANT* value) = 0;
    // The value is converted to text.
    virtual HRESULT STDMETHODCALLTYPE setAttribute(BSTR name, VARIANT value) = 0;
    // S_FALSE when there was no such attribute.
    virtual HRESULT STDMETHODCALLTYPE removeAttribute(BSTR name) = 0;
    virtual HRESULT STDMETHODCALLTYPE getAttributeNode(BSTR name, IXMLDOMAttribute** attribute) = 0;
    // The replaced attribute of the same name goes to *replaced (null without one).
    virtual HRESULT STDMETHODCALLTYPE setAttributeNode(IXMLDOMAttribute* attribute, IXMLDOMAttribute** replaced) = 0;
    virtual HRESULT STDMETHODCALLTYPE removeAttributeNode(IXMLDOMAttribute* attribute, IXMLDOMAttribute** removed) = 0;
    virtual HRESULT STDMETHODCALLTYPE getElementsByTagName(BSTR tagName, IXMLDOMNodeList** elements) = 0;
    virtual HRESULT STDMETHODCALLTYPE normalize() = 0;

    _bstr_t GettagName();
    _variant_t getAttribute(_bstr_t name);
    HRESULT setAttribute(_bstr_t name, const _variant_t& value);
    HRESULT setAttribute(const wchar_t* name, const _variant_t& value) { return setAttribute(_bstr_t(name), value); }
    HRESULT removeAttribute(_bstr_t name);
    HRESULT removeAttribute(const wchar_t* name) { return removeAttribute(_bstr_t(name)); }
    IXMLDOMAttributePtr getAttributeNode(_bstr_t name);
    IXMLDOMAttributePtr setAttributeNode(IXMLDOMAttribute* attribute);
    IXMLDOMAttributePtr removeAttributeNode(IXMLDOMAttribute* attribute);
    IXMLDOMNodeListPtr getElementsByTagName(_bstr_t tagName);
};

struct IXMLDOMAttribute : IXMLDOMNode {
    virtual HRESULT STDMETHODCALLTYPE get_name(BSTR* name) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_value(VARIANT* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_value(VARIANT value) = 0;

    _bstr_t Getname();
    _variant_t Getvalue();
    void Putvalue(const _variant_t& value);
};

struct IXMLDOMCharacterData : IXMLDOMNode {
    virtual HRESULT STDMETHODCALLTYPE get_data(BSTR* data) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_data(BSTR data) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_length(LONG* length) = 0;
    virtual HRESULT STDMETHODCALLTYPE appendData(BSTR data) = 0;

    _bstr_t Getdata();
    void Putdata(_bstr_t data);
    LONG Getlength();
    HRESULT appendData(_bstr_t data);
    HRESULT appendData(const wchar_t* data) { return appendData(_bstr_t(data)); }
};

struct IXMLDOMText : IXMLDOMCharacterData {};
struct IXMLDOMComment : IXMLDOMCharacterData {};
struct IXMLDOMCDATASection : IXMLDOMText {};
struct IXMLDOMDocumentFragment : IXMLDOMNode {};

struct IXMLDOMProcessingInstruction : IXMLDOMNode {
    virtual HRESULT STDMETHODCALLTYPE get_target(BSTR* target) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_data(BSTR* data) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_data(BSTR data) = 0;

    _bstr_t Gettarget();
    _bstr_t Getdata();
    void Putdata(_bstr_t data);
};

// {2933BF80-7B36-11D2-B20E-00C04F983E60} and the interfaces numbered after it.
#define TESSEL_XMLDOM_IID(last)                                                                                        \
    {                                                                                                                  \
        0x2933BF00 + (last), 0x7B36, 0x11D2,                                                                           \
        {                                                                                                              \
            0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60                                                             \
        }                                                                                                              \
    }
inline constexpr IID IID_IXMLDOMNode = TESSEL_XMLDOM_IID(0x80);
inline constexpr IID IID_IXMLDOMDocument = TESSEL_XMLDOM_IID(0x81);
inline constexpr IID IID_IXMLDOMNodeList = TESSEL_XMLDOM_IID(0x82);
inline constexpr IID IID_IXMLDOMNamedNodeMap = TESSEL_XMLDOM_IID(0x83);
inline constexpr IID IID_IXMLDOMCharacterData = TESSEL_XMLDOM_IID(0x84);
inline constexpr IID IID_IXMLDOMAttribute = TESSEL_XMLDOM_IID(0x85);
inline constexpr IID IID_IXMLDOMElement = TESSEL_XMLDOM_IID(0x86);
inline constexpr IID IID_IXMLDOMText = TESSEL_XMLDOM_IID(0x87);
inline constexpr IID IID_IXMLDOMComment = TESSEL_XMLDOM_IID(0x88);
inline constexpr IID IID_IXMLDOMProcessingInstruction = TESSEL_XMLDOM_IID(0x89);
inline constexpr IID IID_IXMLDOMCDATASection = TESSEL_XMLDOM_IID(0x8A);
inline constexpr IID IID_IXMLDOMDocument2 = TESSEL_XMLDOM_IID(0x95);
#undef TESSEL_XMLDOM_IID
// {3EFAA413-272F-11D2-836F-0000F87A7782}
inline constexpr IID IID_IXMLDOMDocumentFragment = {
    0x3EFAA413, 0x272F, 0x11D2, {0x83, 0x6F, 0x00, 0x00, 0xF8, 0x7A, 0x77, 0x82}};
// {3EFAA426-272F-11D2-836F-0000F87A7782}
inline constexpr IID IID_IXMLDOMParseError = {
    0x3EFAA426, 0x272F, 0x11D2, {0x83, 0x6F, 0x00, 0x00, 0xF8, 0x7A, 0x77, 0x82}};

// The document classes: {2933BF90-7B36-11D2-B20E-00C04F983E60} and the
// version-3 document {F5078F32-C551-11D3-89B9-0000F81FE221}.
inline constexpr CLSID CLSID_DOMDocument = {
    0x2933BF90, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};
inline constexpr CLSID CLSID_DOMDocument30 = {
    0xF5078F32, 0xC551, 0x11D3, {0x89, 0xB9, 0x00, 0x00, 0xF8, 0x1F, 0xE2, 0x21}};
struct DOMDocument;
struct DOMDocument30;

TESSEL_DECLARE_UUID(IXMLDOMNode, IID_IXMLDOMNode);
TESSEL_DECLARE_UUID(IXMLDOMDocument, IID_IXMLDOMDocument);
TESSEL_DECLARE_UUID(IXMLDOMDocument2, IID_IXMLDOMDocument2);
TESSEL_DECLARE_UUID(IXMLDOMNodeList, IID_IXMLDOMNodeList);
TESSEL_DECLARE_UUID(IXMLDOMNamedNodeMap, IID_IXMLDOMNamedNodeMap);
TESSEL_DECLARE_UUID(IXMLDOMCharacterData, IID_IXMLDOMCharacterData);
TESSEL_DECLARE_UUID(IXMLDOMAttribute, IID_IXMLDOMAttribute);
TESSEL_DECLARE_UUID(IXMLDOMElement, IID_IXMLDOMElement);
TESSEL_DECLARE_UUID(IXMLDOMText, IID_IXMLDOMText);
TESSEL_DECLARE_UUID(IXMLDOMComment, IID_IXMLDOMComment);
TESSEL_DECLARE_UUID(IXMLDOMProcessingInstruction, IID_IXMLDOMProcessingInstruction);
TESSEL_DECLARE_UUID(IXMLDOMCDATASection, IID_IXMLDOMCDATASection);
TESSEL_DECLARE_UUID(IXMLDOMDocumentFragment, IID_IXMLDOMDocumentFragment);
TESSEL_DECLARE_UUID(IXMLDOMParseError, IID_IXMLDOMParseError);
TESSEL_DECLARE_UUID(DOMDocument, CLSID_DOMDocument);
TESSEL_DECLARE_UUID(DOMDocument30, CLSID_DOMDocument30);

// The wrappers' bodies.
#include "win/xmldom_wrappers.inl"
