// One XML document of the DOM component: loaded from a file or parsed from
// markup, read and edited node by node, saved. The object initialises COM on
// the thread that builds it and balances that in its destructor, so it lives
// and dies on one thread.
//
// Node operations answer 0, or ERROR_NOT_FOUND (1168) for a node, list or
// attribute that is not there (a null node stands for one that was not
// found). A DOM call that fails throws _com_error, which passes to the caller.
#pragma once

#include <map>

#include "engine/util/XmlElementSet.h"
#include "win/cstring.h"
#include "win/types.h"
#include "win/xmldom.h"

class XmlDocHelper {
public:
    // isFile: source is a path; a file that does not load is tried as markup.
    XmlDocHelper(const CString& source, bool isFile);
    ~XmlDocHelper();
    XmlDocHelper(const XmlDocHelper&) = delete;
    XmlDocHelper& operator=(const XmlDocHelper&) = delete;

    bool IsLoaded() const { return m_loaded; }
    IXMLDOMDocumentPtr GetDocument() const { return m_document; }

    DWORD GetNodeText(IXMLDOMNodePtr node, CString& text);
    // Attribute names compare exactly.
    DWORD GetAttribute(IXMLDOMNodePtr node, const CString& name, CString& value);
    // Adds the node's attributes to the map (same names overwritten); 1168
    // when it has none.
    DWORD CollectAttributes(IXMLDOMNodePtr node, XmlAttributeMap& attributes);
    // An empty path saves a file-mode document to its source; a text-mode
    // document needs a path. True when the save succeeded.
    bool Save(CString path);

    DWORD RemoveNode(IXMLDOMNodePtr node);
    DWORD RemoveNodeAt(const CString& xpath);
    bool HasNodes(const CString& xpath);
    DWORD GetNodeTextAt(const CString& xpath, CString& text);
    DWORD SetNodeText(IXMLDOMNodePtr node, const CString& text);
    DWORD SetNodeTextAt(const CString& xpath, const CString& text);
    // Appends each child's markup; 1168 without children.
    DWORD GetInnerXml(IXMLDOMNodePtr node, CString& xml);
    // Adds the attributes the node lacks, replaces existing ones when overwrite.
    DWORD SetAttributes(IXMLDOMNodePtr node, const XmlAttributeMap& attributes, bool overwrite);
    DWORD SetAttributesAt(const CString& xpath, const XmlAttributeMap& attributes, bool overwrite);
    DWORD SetAttribute(IXMLDOMNodePtr node, const CString& name, const CString& value);
    DWORD SetAttributeAt(const CString& xpath, const CString& name, const CString& value);
    // Changes only attributes the node already has.
    DWORD UpdateAttributes(IXMLDOMNodePtr node, const XmlAttributeMap& attributes);
    DWORD UpdateAttributesAt(const CString& xpath, const XmlAttributeMap& attributes);
    DWORD UpdateAttribute(IXMLDOMNodePtr node, const CString& name, const CString& value);
    DWORD UpdateAttributeAt(const CString& xpath, const CString& name, const CString& value);
    DWORD CollectAttributesAt(const CString& xpath, XmlAttributeMap& attributes);
    DWORD GetAttributeAt(const CString& xpath, const CString& name, CString& value);
    DWORD AppendChildElement(IXMLDOMNodePtr parent, const CString& name, const CString& text,
                             IXMLDOMNodePtr& child);
    DWORD AppendChildElementAt(const CString& xpath, const CString& name, const CString& text,
                               IXMLDOMNodePtr& child);
    // The first child when the element name is empty, else the first child
    // element of that name (with attribute = value when both are given).
    DWORD FindChildElement(IXMLDOMNodePtr node, const CString& elementName, const CString& attributeName,
                           const CString& attributeValue, IXMLDOMNodePtr& found);
    DWORD FindChildElementAt(const CString& xpath, const CString& elementName, const CString& attributeName,
                             const CString& attributeValue, IXMLDOMNodePtr& found);
    // Puts the element of the node's name parsed from the markup in the node's place.
    DWORD ReplaceNodeXml(IXMLDOMNodePtr& node, const CString& xml);
    // Puts a node of the same name and attributes with the given inner markup in the node's place.
    DWORD ReplaceNodeContent(IXMLDOMNodePtr& node, const CString& innerXml);
    HRESULT SetProperty(const CString& name, const CString& value);
    // Removes every complete "<!--" ... "-->".
    static void StripComments(CString& text);

    DWORD CreateElements(const XmlElementSet& set);
    DWORD WriteElementValues(const XmlElementSet& set, const CString& childName,
                             const std::map<CString, CString>& values);
    DWORD BindElements(XmlElementSet& set);
    DWORD ReadElementValues(XmlElementSet& set, const CString& relativeXPath, std::map<CString, CString>& values);

private:
    IXMLDOMNodePtr SelectSingle(const CString& xpath);
    IXMLDOMNodePtr SelectFirst(const CString& xpath);

    IXMLDOMDocumentPtr m_document;
    bool m_uninitialize = true;
    bool m_fileMode = false;
    bool m_loaded = false;
    CString m_source;
};
