/*
 * Stores a sibling set's path and key mode, and turns keys into an element name and id. Mode 1
 * keys hold both parts joined by '.', mode 2 fixes the id, and mode 3 fixes the element name.
 * Lookups of unknown keys give empty values.
 */
#include "engine/util/XmlElementSet.h"

#include <stdexcept>

void XmlElementSet::Reset()
{
    m_path.Empty();
    m_elementName.Empty();
    m_id.Empty();
    // Reset leaves the node and attribute maps as they are.
    m_keyMode = 1;
}

void XmlElementSet::SetIdMode(const CString& id)
{
    m_id = id;
    m_elementName.Empty();
    m_keyMode = 2;
}

void XmlElementSet::SetElementNameMode(const CString& elementName)
{
    m_elementName = elementName;
    m_id.Empty();
    m_keyMode = 3;
}

IXMLDOMNodePtr XmlElementSet::GetNode(const CString& key) const
{
    const auto found = m_nodes.find(key);
    // find is used instead of operator[], so a missing key adds no entry and gives a null pointer.
    return found == m_nodes.end() ? IXMLDOMNodePtr() : found->second;
}

XmlAttributeMap XmlElementSet::GetAttributeSet(const CString& key) const
{
    const auto found = m_attributeSets.find(key);
    return found == m_attributeSets.end() ? XmlAttributeMap() : found->second;
}

CString XmlElementSet::JoinKey(const CString& elementName, const CString& id)
{
    return elementName + L"." + id;
}

void XmlElementSet::SplitKey(const CString& key, CString* elementName, CString* id) const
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
        // Splits at the first '.', so "a.b.c" gives element name "a" and id "b.c".
        const int dot = key.Find(L'.');
        if (dot < 0)
            throw std::out_of_range("XmlElementSet::SplitKey: the key has no '.'");
        *elementName = key.Left(dot);
        *id = key.Mid(dot + 1);
        break;
    }
    }
}
