// A group of sibling elements under one parent path, each known by a key:
// in key mode 1 the key is "<element name>.<id>", in mode 2 (fixed id) the
// element name, in mode 3 (fixed element name) the id.
#pragma once

#include <map>

#include "win/cstring.h"
#include "win/xmldom.h"

typedef std::map<CString, CString> XmlAttributeMap;

class XmlElementSet {
public:
    typedef std::map<CString, XmlAttributeMap> AttributeSets;
    typedef std::map<CString, IXMLDOMNodePtr> Nodes;

    XmlElementSet() = default;
    XmlElementSet(const XmlElementSet& other) = default;
    XmlElementSet& operator=(const XmlElementSet& other) = default;
    ~XmlElementSet() = default;

    void Reset();
    void SetPath(const CString& path) { m_path = path; }
    const CString& GetPath() const { return m_path; }
    const CString& GetElementName() const { return m_elementName; }
    const CString& GetId() const { return m_id; }
    int GetKeyMode() const { return m_keyMode; }
    void SetIdMode(const CString& id);
    void SetElementNameMode(const CString& elementName);

    IXMLDOMNodePtr GetNode(const CString& key) const;
    void SetNode(const CString& key, IXMLDOMNodePtr node) { m_nodes[key] = node; }
    const Nodes& GetNodes() const { return m_nodes; }
    void SetNodes(const Nodes& nodes) { m_nodes = nodes; }
    XmlAttributeMap GetAttributeSet(const CString& key) const;
    void SetAttributeSet(const CString& key, const XmlAttributeMap& attributes) { m_attributeSets[key] = attributes; }
    const AttributeSets& GetAttributeSets() const { return m_attributeSets; }
    void SetAttributeSets(const AttributeSets& sets) { m_attributeSets = sets; }

    static CString JoinKey(const CString& elementName, const CString& id);
    // The element name and id a key stands for. In mode 1 a key without a
    // '.' throws std::out_of_range.
    void SplitKey(const CString& key, CString* elementName, CString* id) const;

private:
    CString m_path;
    CString m_elementName;
    CString m_id;
    int m_keyMode = 1;
    AttributeSets m_attributeSets;
    Nodes m_nodes;
};
