// A group of sibling elements under one parent path, each known by a key:
// in key mode 1 the key is "<element name>.<id>", in mode 2 (fixed id) the
// element name, in mode 3 (fixed element name) the id.
//
// One implementation for the engine and TesselApp; Rules (XmlDocHelperT.h)
// chooses each side's names and the few rules in which they differ.
#pragma once

#include <map>
#include <stdexcept>

#include "win/cstring.h"
#include "win/xmldom.h"

typedef std::map<CString, CString> XmlAttributeMap;

template <class Rules> class XmlElementSetT {
public:
    typedef std::map<CString, XmlAttributeMap> AttributeSets;
    typedef std::map<CString, IXMLDOMNodePtr> Nodes;

    XmlElementSetT() = default;
    XmlElementSetT(const XmlElementSetT& other) = default;
    XmlElementSetT& operator=(const XmlElementSetT& other) = default;
    ~XmlElementSetT() = default;

    void Reset()
    {
        m_path.Empty();
        m_elementName.Empty();
        m_id.Empty();
        m_keyMode = 1;
    }
    void SetPath(const CString& path) { m_path = path; }
    const CString& GetPath() const { return m_path; }
    const CString& GetElementName() const { return m_elementName; }
    const CString& GetId() const { return m_id; }
    int GetKeyMode() const { return m_keyMode; }
    void SetIdMode(const CString& id)
    {
        m_id = id;
        m_elementName.Empty();
        m_keyMode = 2;
    }
    void SetElementNameMode(const CString& elementName)
    {
        m_elementName = elementName;
        m_id.Empty();
        m_keyMode = 3;
    }

    // The engine's getters give an empty result for a missing key;
    // TesselApp's also say whether the key is there.
    IXMLDOMNodePtr GetNode(const CString& key) const requires Rules::kEngineNames
    {
        const auto found = m_nodes.find(key);
        return found == m_nodes.end() ? IXMLDOMNodePtr() : found->second;
    }
    bool GetNode(const CString& key, IXMLDOMNodePtr& node) const requires(!Rules::kEngineNames)
    {
        const auto found = m_nodes.find(key);
        node = found == m_nodes.end() ? IXMLDOMNodePtr() : found->second;
        return found != m_nodes.end();
    }
    void SetNode(const CString& key, IXMLDOMNodePtr node) { m_nodes[key] = node; }
    const Nodes& GetNodes() const { return m_nodes; }
    void SetNodes(const Nodes& nodes) { m_nodes = nodes; }
    XmlAttributeMap GetAttributeSet(const CString& key) const requires Rules::kEngineNames
    {
        const auto found = m_attributeSets.find(key);
        return found == m_attributeSets.end() ? XmlAttributeMap() : found->second;
    }
    bool GetAttributeSet(const CString& key, XmlAttributeMap* attributes) const requires(!Rules::kEngineNames)
    {
        const auto found = m_attributeSets.find(key);
        *attributes = found == m_attributeSets.end() ? XmlAttributeMap() : found->second;
        return found != m_attributeSets.end();
    }
    void SetAttributeSet(const CString& key, const XmlAttributeMap& attributes) { m_attributeSets[key] = attributes; }
    const AttributeSets& GetAttributeSets() const { return m_attributeSets; }
    void SetAttributeSets(const AttributeSets& sets) { m_attributeSets = sets; }

    static CString JoinKey(const CString& elementName, const CString& id) { return elementName + L"." + id; }
    // The element name and id a key stands for. In mode 1 the key is split
    // at its first '.'; a key without one throws std::out_of_range on the
    // engine's side and is the element name with an empty id on TesselApp's.
    void SplitKey(const CString& key, CString* elementName, CString* id) const
    {
        switch (m_keyMode) {
        case 2:
            *elementName = key;
            *id = m_id;
            break;
        case 3:
            *elementName = m_elementName;
            *id = key;
            break;
        default: {
            const int dot = key.Find(L'.');
            if (dot < 0) {
                if constexpr (Rules::kKeyNeedsDot)
                    throw std::out_of_range("XmlElementSet::SplitKey: the key has no '.'");
                *elementName = key;
                id->Empty();
                break;
            }
            *elementName = key.Left(dot);
            *id = key.Mid(dot + 1);
            break;
        }
        }
    }

private:
    CString m_path;
    CString m_elementName;
    CString m_id;
    int m_keyMode = 1;
    AttributeSets m_attributeSets;
    Nodes m_nodes;
};
