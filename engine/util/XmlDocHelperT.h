// One XML document of the DOM component: loaded from a file or parsed from
// markup, read and edited node by node, saved. The object initialises COM on
// the thread that builds it and balances that in its destructor, so it lives
// and dies on one thread.
//
// Node operations answer 0, or ERROR_NOT_FOUND (1168) for a node, list or
// attribute that is not there (a null node stands for one that was not
// found).
//
// The engine and TesselApp share this one implementation; Rules gives each
// side its names and the rules in which the two differ:
//   kEngineNames       the engine's names (..At, CollectAttributes, element
//                      sets) or TesselApp's (..ByPath, GetAttributes, bindings)
//   kComErrorsPass     a DOM call that fails throws _com_error to the caller
//                      (engine); otherwise it ends the operation with 1168,
//                      or false, and nothing leaves the helper (TesselApp)
//   kFileFallsBackToMarkup  a file that does not load is parsed as markup
//   kKeyNeedsDot       element-set keys of mode 1 must hold a '.'
//   kFindAnswersMatch  a child search with a name answers 1168 when nothing
//                      matched (engine); TesselApp's answers 0 whenever the
//                      parent exists
#pragma once

#include <map>

#include "engine/util/XmlElementSet.h"
#include "win/cstring.h"
#include "win/types.h"
#include "win/xmldom.h"

template <class Rules> class XmlDocHelperT {
public:
    typedef XmlElementSetT<Rules> ElementSet;

    // isFile: source is a path.
    XmlDocHelperT(const CString& source, bool isFile);
    ~XmlDocHelperT();
    XmlDocHelperT(const XmlDocHelperT&) = delete;
    XmlDocHelperT& operator=(const XmlDocHelperT&) = delete;

    bool IsLoaded() const { return m_loaded; }
    IXMLDOMDocumentPtr GetDocument() const { return m_document; }

    DWORD GetNodeText(IXMLDOMNodePtr node, CString& text);
    // Attribute names compare exactly.
    DWORD GetAttribute(IXMLDOMNodePtr node, const CString& name, CString& value);
    // An empty path saves a file-mode document to its source; a text-mode
    // document needs a path. True when the save succeeded.
    bool Save(CString path);
    DWORD RemoveNode(IXMLDOMNodePtr node);
    bool HasNodes(const CString& xpath);
    DWORD SetNodeText(IXMLDOMNodePtr node, const CString& text);
    // Appends each child's markup; 1168 without children.
    DWORD GetInnerXml(IXMLDOMNodePtr node, CString& xml);
    // Adds the attributes the node lacks, replaces existing ones when overwrite.
    DWORD SetAttributes(IXMLDOMNodePtr node, const XmlAttributeMap& attributes, bool overwrite);
    DWORD SetAttribute(IXMLDOMNodePtr node, const CString& name, const CString& value);
    // Changes only attributes the node already has.
    DWORD UpdateAttributes(IXMLDOMNodePtr node, const XmlAttributeMap& attributes);
    DWORD UpdateAttribute(IXMLDOMNodePtr node, const CString& name, const CString& value);
    HRESULT SetProperty(const CString& name, const CString& value);

    // The engine's names.
    // Adds the node's attributes to the map (same names overwritten); 1168
    // when it has none.
    DWORD CollectAttributes(IXMLDOMNodePtr node, XmlAttributeMap& attributes) requires Rules::kEngineNames
    {
        return NodeAttributes(node, attributes);
    }
    DWORD RemoveNodeAt(const CString& xpath) requires Rules::kEngineNames { return RemoveByPath(xpath); }
    DWORD GetNodeTextAt(const CString& xpath, CString& text) requires Rules::kEngineNames
    {
        return TextByPath(xpath, text);
    }
    DWORD SetNodeTextAt(const CString& xpath, const CString& text) requires Rules::kEngineNames
    {
        return SetTextByPath(xpath, text);
    }
    DWORD SetAttributesAt(const CString& xpath, const XmlAttributeMap& attributes,
                          bool overwrite) requires Rules::kEngineNames
    {
        return SetAttributesByPathImpl(xpath, attributes, overwrite);
    }
    DWORD SetAttributeAt(const CString& xpath, const CString& name, const CString& value) requires Rules::kEngineNames
    {
        return SetAttributesByPathImpl(xpath, {{name, value}}, true);
    }
    DWORD UpdateAttributesAt(const CString& xpath, const XmlAttributeMap& attributes) requires Rules::kEngineNames
    {
        return UpdateAttributesByPathImpl(xpath, attributes);
    }
    DWORD UpdateAttributeAt(const CString& xpath, const CString& name,
                            const CString& value) requires Rules::kEngineNames
    {
        return UpdateAttributesByPathImpl(xpath, {{name, value}});
    }
    DWORD CollectAttributesAt(const CString& xpath, XmlAttributeMap& attributes) requires Rules::kEngineNames
    {
        return AttributesByPath(xpath, attributes);
    }
    DWORD GetAttributeAt(const CString& xpath, const CString& name, CString& value) requires Rules::kEngineNames
    {
        return AttributeByPath(xpath, name, value);
    }
    DWORD AppendChildElement(IXMLDOMNodePtr parent, const CString& name, const CString& text,
                             IXMLDOMNodePtr& child) requires Rules::kEngineNames
    {
        return AppendToNode(parent, name, text, child);
    }
    DWORD AppendChildElementAt(const CString& xpath, const CString& name, const CString& text,
                               IXMLDOMNodePtr& child) requires Rules::kEngineNames
    {
        return AppendByPath(xpath, name, text, child);
    }
    // The first child when the element name is empty, else the first child
    // element of that name (with attribute = value when both are given).
    DWORD FindChildElement(IXMLDOMNodePtr node, const CString& elementName, const CString& attributeName,
                           const CString& attributeValue, IXMLDOMNodePtr& found) requires Rules::kEngineNames
    {
        return FindChildImpl(node, elementName, attributeName, attributeValue, found);
    }
    DWORD FindChildElementAt(const CString& xpath, const CString& elementName, const CString& attributeName,
                             const CString& attributeValue, IXMLDOMNodePtr& found) requires Rules::kEngineNames
    {
        return FindChildByPath(xpath, elementName, attributeName, attributeValue, found);
    }
    // Puts the element of the node's name parsed from the markup in the node's place.
    DWORD ReplaceNodeXml(IXMLDOMNodePtr& node, const CString& xml) requires Rules::kEngineNames
    {
        return ReplaceNodeImpl(node, xml);
    }
    // Puts a node of the same name and attributes with the given inner markup in the node's place.
    DWORD ReplaceNodeContent(IXMLDOMNodePtr& node, const CString& innerXml) requires Rules::kEngineNames
    {
        return ReplaceContentImpl(node, innerXml);
    }
    // Removes every complete "<!--" ... "-->".
    static void StripComments(CString& text) requires Rules::kEngineNames { StripCommentsImpl(text); }
    DWORD CreateElements(const ElementSet& set) requires Rules::kEngineNames { return CreateSetElements(set); }
    DWORD WriteElementValues(const ElementSet& set, const CString& childName,
                             const std::map<CString, CString>& values) requires Rules::kEngineNames
    {
        return WriteSetValues(set, childName, values);
    }
    DWORD BindElements(ElementSet& set) requires Rules::kEngineNames { return BindSet(set); }
    DWORD ReadElementValues(ElementSet& set, const CString& relativeXPath,
                            std::map<CString, CString>& values) requires Rules::kEngineNames
    {
        return ReadSetValues(set, relativeXPath, values);
    }

    // TesselApp's names.
    DWORD GetAttributes(IXMLDOMNodePtr node, XmlAttributeMap& attributes) requires(!Rules::kEngineNames)
    {
        return NodeAttributes(node, attributes);
    }
    DWORD RemoveNodeByPath(const CString& xpath) requires(!Rules::kEngineNames) { return RemoveByPath(xpath); }
    DWORD GetNodeTextByPath(const CString& xpath, CString& text) requires(!Rules::kEngineNames)
    {
        return TextByPath(xpath, text);
    }
    DWORD SetNodeTextByPath(const CString& xpath, const CString& text) requires(!Rules::kEngineNames)
    {
        return SetTextByPath(xpath, text);
    }
    DWORD SetAttributesByPath(const CString& xpath, const XmlAttributeMap& attributes,
                              bool overwrite) requires(!Rules::kEngineNames)
    {
        return SetAttributesByPathImpl(xpath, attributes, overwrite);
    }
    DWORD SetAttributeByPath(const CString& xpath, const CString& name,
                             const CString& value) requires(!Rules::kEngineNames)
    {
        return SetAttributesByPathImpl(xpath, {{name, value}}, true);
    }
    DWORD UpdateAttributesByPath(const CString& xpath, const XmlAttributeMap& attributes) requires(!Rules::kEngineNames)
    {
        return UpdateAttributesByPathImpl(xpath, attributes);
    }
    DWORD UpdateAttributeByPath(const CString& xpath, const CString& name,
                                const CString& value) requires(!Rules::kEngineNames)
    {
        return UpdateAttributesByPathImpl(xpath, {{name, value}});
    }
    DWORD GetAttributesByPath(const CString& xpath, XmlAttributeMap& attributes) requires(!Rules::kEngineNames)
    {
        return AttributesByPath(xpath, attributes);
    }
    DWORD GetAttributeByPath(const CString& xpath, const CString& name, CString& value) requires(!Rules::kEngineNames)
    {
        return AttributeByPath(xpath, name, value);
    }
    DWORD AppendElement(IXMLDOMNodePtr parent, const CString& name, const CString& text,
                        IXMLDOMNodePtr& child) requires(!Rules::kEngineNames)
    {
        return AppendToNode(parent, name, text, child);
    }
    DWORD AppendElementByPath(const CString& xpath, const CString& name, const CString& text,
                              IXMLDOMNodePtr& child) requires(!Rules::kEngineNames)
    {
        return AppendByPath(xpath, name, text, child);
    }
    // The parent's first child when the child name is empty, else its first
    // child element of that name (with attribute = value when both are
    // given), which may be null: 0 whenever the parent exists.
    DWORD FindChildNode(IXMLDOMNodePtr parent, const CString& childName, const CString& attributeName,
                        const CString& attributeValue, IXMLDOMNodePtr& child) requires(!Rules::kEngineNames)
    {
        return FindChildImpl(parent, childName, attributeName, attributeValue, child);
    }
    DWORD FindChildNodeByPath(const CString& xpath, const CString& childName, const CString& attributeName,
                              const CString& attributeValue, IXMLDOMNodePtr& child) requires(!Rules::kEngineNames)
    {
        return FindChildByPath(xpath, childName, attributeName, attributeValue, child);
    }
    DWORD ReplaceNode(IXMLDOMNodePtr& node, const CString& xml) requires(!Rules::kEngineNames)
    {
        return ReplaceNodeImpl(node, xml);
    }
    DWORD ReplaceContent(IXMLDOMNodePtr& node, const CString& innerXml) requires(!Rules::kEngineNames)
    {
        return ReplaceContentImpl(node, innerXml);
    }
    static void StripXmlComments(CString& text) requires(!Rules::kEngineNames) { StripCommentsImpl(text); }
    DWORD CreateBoundElements(const ElementSet& binding) requires(!Rules::kEngineNames)
    {
        return CreateSetElements(binding);
    }
    DWORD LoadBoundElements(ElementSet& binding) requires(!Rules::kEngineNames) { return BindSet(binding); }
    DWORD CreateBoundChildren(const ElementSet& binding, const CString& childName,
                              const XmlAttributeMap& texts) requires(!Rules::kEngineNames)
    {
        return WriteSetValues(binding, childName, texts);
    }
    DWORD ReadBoundChildren(ElementSet& binding, const CString& childName,
                            XmlAttributeMap& texts) requires(!Rules::kEngineNames)
    {
        return ReadSetValues(binding, childName, texts);
    }

private:
    // The operations, named once for both sides; each guards its own DOM calls.
    DWORD RemoveByPath(const CString& xpath);
    DWORD TextByPath(const CString& xpath, CString& text);
    DWORD SetTextByPath(const CString& xpath, const CString& text);
    DWORD SetAttributesByPathImpl(const CString& xpath, const XmlAttributeMap& attributes, bool overwrite);
    DWORD UpdateAttributesByPathImpl(const CString& xpath, const XmlAttributeMap& attributes);
    DWORD AttributesByPath(const CString& xpath, XmlAttributeMap& attributes);
    DWORD AttributeByPath(const CString& xpath, const CString& name, CString& value);
    DWORD AppendByPath(const CString& xpath, const CString& name, const CString& text, IXMLDOMNodePtr& child);
    DWORD FindChildImpl(IXMLDOMNodePtr node, const CString& elementName, const CString& attributeName,
                        const CString& attributeValue, IXMLDOMNodePtr& found);
    DWORD FindChildByPath(const CString& xpath, const CString& elementName, const CString& attributeName,
                          const CString& attributeValue, IXMLDOMNodePtr& found);
    DWORD ReplaceNodeImpl(IXMLDOMNodePtr& node, const CString& xml);
    DWORD ReplaceContentImpl(IXMLDOMNodePtr& node, const CString& innerXml);
    static void StripCommentsImpl(CString& text);
    DWORD CreateSetElements(const ElementSet& set);
    DWORD WriteSetValues(const ElementSet& set, const CString& childName, const std::map<CString, CString>& values);
    DWORD BindSet(ElementSet& set);
    DWORD ReadSetValues(ElementSet& set, const CString& relativeXPath, std::map<CString, CString>& values);

    DWORD NodeAttributes(IXMLDOMNodePtr node, XmlAttributeMap& attributes);
    DWORD AppendToNode(IXMLDOMNodePtr parent, const CString& name, const CString& text, IXMLDOMNodePtr& child);

    // Runs a step whose DOM calls may throw _com_error: on the engine's side
    // the exception passes, on TesselApp's the step answers `failure`.
    template <class Result, class Step> static Result Guarded(Result failure, Step step);
    // Steps that may throw; the operations above guard them.
    DWORD Attributes(IXMLDOMNodePtr node, XmlAttributeMap& attributes);
    DWORD Append(IXMLDOMNodePtr parent, const CString& name, const CString& text, IXMLDOMNodePtr& child);
    DWORD SetAttributesOf(IXMLDOMNodePtr node, const XmlAttributeMap& attributes, bool overwrite);
    DWORD UpdateAttributesOf(IXMLDOMNodePtr node, const XmlAttributeMap& attributes);
    DWORD FindChildOf(IXMLDOMNodePtr node, const CString& elementName, const CString& attributeName,
                      const CString& attributeValue, IXMLDOMNodePtr& found);
    IXMLDOMNodePtr SelectSingle(const CString& xpath);
    IXMLDOMNodePtr SelectFirst(const CString& xpath);

    IXMLDOMDocumentPtr m_document;
    bool m_uninitialize = true;
    bool m_fileMode = false;
    bool m_loaded = false;
    CString m_source;
};
