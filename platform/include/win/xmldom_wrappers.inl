// The XML DOM's wrappers (see win/xmldom.h, which includes this file after
// the interfaces): each raw call made, its failure thrown, its result returned.
#pragma once

#include "win/xmldom.h"

namespace tessel::platform::comwrap {

template <class I> inline void Check(HRESULT hr, I* object)
{
    if (FAILED(hr))
        _com_issue_errorex(hr, object, __uuidof(I));
}

template <class I, class T, class Raw, class... Args> inline T Call(I* object, Raw raw, Args&&... args)
{
    T result{};
    Check(((*object).*raw)(std::forward<Args>(args)..., &result), object);
    return result;
}

// A counted result: the raw call's reference is taken over.
template <class P, class I, class Raw, class... Args> inline P Get(I* object, Raw raw, Args&&... args)
{
    typename P::Interface* result = nullptr;
    Check(((*object).*raw)(std::forward<Args>(args)..., &result), object);
    return P(result, false);
}

template <class I, class Raw, class... Args> inline _bstr_t Text(I* object, Raw raw, Args&&... args)
{
    BSTR result = nullptr;
    Check(((*object).*raw)(std::forward<Args>(args)..., &result), object);
    return _bstr_t(result, false);
}

template <class I, class Raw, class... Args> inline _variant_t Value(I* object, Raw raw, Args&&... args)
{
    _variant_t result;
    Check(((*object).*raw)(std::forward<Args>(args)..., result.GetAddress()), object);
    return result;
}

}  // namespace tessel::platform::comwrap

#define TESSEL_XMLDOM_W ::tessel::platform::comwrap

inline _bstr_t IXMLDOMNode::GetnodeName()
{
    return TESSEL_XMLDOM_W::Text(this, &IXMLDOMNode::get_nodeName);
}
inline _variant_t IXMLDOMNode::GetnodeValue()
{
    return TESSEL_XMLDOM_W::Value(this, &IXMLDOMNode::get_nodeValue);
}
inline void IXMLDOMNode::PutnodeValue(const _variant_t& value)
{
    TESSEL_XMLDOM_W::Check(put_nodeValue(value), this);
}
inline DOMNodeType IXMLDOMNode::GetnodeType()
{
    return TESSEL_XMLDOM_W::Call<IXMLDOMNode, DOMNodeType>(this, &IXMLDOMNode::get_nodeType);
}
inline IXMLDOMNodePtr IXMLDOMNode::GetparentNode()
{
    return TESSEL_XMLDOM_W::Get<IXMLDOMNodePtr>(this, &IXMLDOMNode::get_parentNode);
}
inline IXMLDOMNodeListPtr IXMLDOMNode::GetchildNodes()
{
    return TESSEL_XMLDOM_W::Get<IXMLDOMNodeListPtr>(this, &IXMLDOMNode::get_childNodes);
}
inline IXMLDOMNodePtr IXMLDOMNode::GetfirstChild()
{
    return TESSEL_XMLDOM_W::Get<IXMLDOMNodePtr>(this, &IXMLDOMNode::get_firstChild);
}
inline IXMLDOMNodePtr IXMLDOMNode::GetlastChild()
{
    return TESSEL_XMLDOM_W::Get<IXMLDOMNodePtr>(this, &IXMLDOMNode::get_lastChild);
}
inline IXMLDOMNodePtr IXMLDOMNode::GetpreviousSibling()
{
    return TESSEL_XMLDOM_W::Get<IXMLDOMNodePtr>(this, &IXMLDOMNode::get_previousSibling);
}
inline IXMLDOMNodePtr IXMLDOMNode::GetnextSibling()
{
    return TESSEL_XMLDOM_W::Get<IXMLDOMNodePtr>(this, &IXMLDOMNode::get_nextSibling);
}
inline IXMLDOMNamedNodeMapPtr IXMLDOMNode::Getattributes()
{
    return TESSEL_XMLDOM_W::Get<IXMLDOMNamedNodeMapPtr>(this, &IXMLDOMNode::get_attributes);
}
inline IXMLDOMNodePtr IXMLDOMNode::insertBefore(IXMLDOMNode* newChild, const _variant_t& refChild)
{
    HRESULT (IXMLDOMNode::*raw)(IXMLDOMNode*, VARIANT, IXMLDOMNode**) = &IXMLDOMNode::insertBefore;
    return TESSEL_XMLDOM_W::Get<IXMLDOMNodePtr>(this, raw, newChild, static_cast<const VARIANT&>(refChild));
}
inline IXMLDOMNodePtr IXMLDOMNode::replaceChild(IXMLDOMNode* newChild, IXMLDOMNode* oldChild)
{
    HRESULT (IXMLDOMNode::*raw)(IXMLDOMNode*, IXMLDOMNode*, IXMLDOMNode**) = &IXMLDOMNode::replaceChild;
    return TESSEL_XMLDOM_W::Get<IXMLDOMNodePtr>(this, raw, newChild, oldChild);
}
inline IXMLDOMNodePtr IXMLDOMNode::removeChild(IXMLDOMNode* child)
{
    HRESULT (IXMLDOMNode::*raw)(IXMLDOMNode*, IXMLDOMNode**) = &IXMLDOMNode::removeChild;
    return TESSEL_XMLDOM_W::Get<IXMLDOMNodePtr>(this, raw, child);
}
inline IXMLDOMNodePtr IXMLDOMNode::appendChild(IXMLDOMNode* newChild)
{
    HRESULT (IXMLDOMNode::*raw)(IXMLDOMNode*, IXMLDOMNode**) = &IXMLDOMNode::appendChild;
    return TESSEL_XMLDOM_W::Get<IXMLDOMNodePtr>(this, raw, newChild);
}
inline VARIANT_BOOL IXMLDOMNode::hasChildNodes()
{
    HRESULT (IXMLDOMNode::*raw)(VARIANT_BOOL*) = &IXMLDOMNode::hasChildNodes;
    return TESSEL_XMLDOM_W::Call<IXMLDOMNode, VARIANT_BOOL>(this, raw);
}
inline IXMLDOMDocumentPtr IXMLDOMNode::GetownerDocument()
{
    return TESSEL_XMLDOM_W::Get<IXMLDOMDocumentPtr>(this, &IXMLDOMNode::get_ownerDocument);
}
inline IXMLDOMNodePtr IXMLDOMNode::cloneNode(VARIANT_BOOL deep)
{
    HRESULT (IXMLDOMNode::*raw)(VARIANT_BOOL, IXMLDOMNode**) = &IXMLDOMNode::cloneNode;
    return TESSEL_XMLDOM_W::Get<IXMLDOMNodePtr>(this, raw, deep);
}
inline _bstr_t IXMLDOMNode::GetnodeTypeString()
{
    return TESSEL_XMLDOM_W::Text(this, &IXMLDOMNode::get_nodeTypeString);
}
inline _bstr_t IXMLDOMNode::Gettext()
{
    return TESSEL_XMLDOM_W::Text(this, &IXMLDOMNode::get_text);
}
inline void IXMLDOMNode::Puttext(_bstr_t text)
{
    TESSEL_XMLDOM_W::Check(put_text(text), this);
}
inline _bstr_t IXMLDOMNode::Getxml()
{
    return TESSEL_XMLDOM_W::Text(this, &IXMLDOMNode::get_xml);
}
inline IXMLDOMNodeListPtr IXMLDOMNode::selectNodes(_bstr_t expression)
{
    HRESULT (IXMLDOMNode::*raw)(BSTR, IXMLDOMNodeList**) = &IXMLDOMNode::selectNodes;
    return TESSEL_XMLDOM_W::Get<IXMLDOMNodeListPtr>(this, raw, static_cast<BSTR>(expression));
}
inline IXMLDOMNodePtr IXMLDOMNode::selectSingleNode(_bstr_t expression)
{
    HRESULT (IXMLDOMNode::*raw)(BSTR, IXMLDOMNode**) = &IXMLDOMNode::selectSingleNode;
    return TESSEL_XMLDOM_W::Get<IXMLDOMNodePtr>(this, raw, static_cast<BSTR>(expression));
}
inline _bstr_t IXMLDOMNode::GetnamespaceURI()
{
    return TESSEL_XMLDOM_W::Text(this, &IXMLDOMNode::get_namespaceURI);
}
inline _bstr_t IXMLDOMNode::Getprefix()
{
    return TESSEL_XMLDOM_W::Text(this, &IXMLDOMNode::get_prefix);
}
inline _bstr_t IXMLDOMNode::GetbaseName()
{
    return TESSEL_XMLDOM_W::Text(this, &IXMLDOMNode::get_baseName);
}

inline IXMLDOMNodePtr IXMLDOMNodeList::Getitem(LONG index)
{
    return TESSEL_XMLDOM_W::Get<IXMLDOMNodePtr>(this, &IXMLDOMNodeList::get_item, index);
}
inline LONG IXMLDOMNodeList::Getlength()
{
    return TESSEL_XMLDOM_W::Call<IXMLDOMNodeList, LONG>(this, &IXMLDOMNodeList::get_length);
}
inline IXMLDOMNodePtr IXMLDOMNodeList::nextNode()
{
    HRESULT (IXMLDOMNodeList::*raw)(IXMLDOMNode**) = &IXMLDOMNodeList::nextNode;
    return TESSEL_XMLDOM_W::Get<IXMLDOMNodePtr>(this, raw);
}

inline IXMLDOMNodePtr IXMLDOMNamedNodeMap::getNamedItem(_bstr_t name)
{
    HRESULT (IXMLDOMNamedNodeMap::*raw)(BSTR, IXMLDOMNode**) = &IXMLDOMNamedNodeMap::getNamedItem;
    return TESSEL_XMLDOM_W::Get<IXMLDOMNodePtr>(this, raw, static_cast<BSTR>(name));
}
inline IXMLDOMNodePtr IXMLDOMNamedNodeMap::setNamedItem(IXMLDOMNode* node)
{
    HRESULT (IXMLDOMNamedNodeMap::*raw)(IXMLDOMNode*, IXMLDOMNode**) = &IXMLDOMNamedNodeMap::setNamedItem;
    return TESSEL_XMLDOM_W::Get<IXMLDOMNodePtr>(this, raw, node);
}
inline IXMLDOMNodePtr IXMLDOMNamedNodeMap::removeNamedItem(_bstr_t name)
{
    HRESULT (IXMLDOMNamedNodeMap::*raw)(BSTR, IXMLDOMNode**) = &IXMLDOMNamedNodeMap::removeNamedItem;
    return TESSEL_XMLDOM_W::Get<IXMLDOMNodePtr>(this, raw, static_cast<BSTR>(name));
}
inline IXMLDOMNodePtr IXMLDOMNamedNodeMap::Getitem(LONG index)
{
    return TESSEL_XMLDOM_W::Get<IXMLDOMNodePtr>(this, &IXMLDOMNamedNodeMap::get_item, index);
}
inline LONG IXMLDOMNamedNodeMap::Getlength()
{
    return TESSEL_XMLDOM_W::Call<IXMLDOMNamedNodeMap, LONG>(this, &IXMLDOMNamedNodeMap::get_length);
}
inline IXMLDOMNodePtr IXMLDOMNamedNodeMap::nextNode()
{
    HRESULT (IXMLDOMNamedNodeMap::*raw)(IXMLDOMNode**) = &IXMLDOMNamedNodeMap::nextNode;
    return TESSEL_XMLDOM_W::Get<IXMLDOMNodePtr>(this, raw);
}

inline LONG IXMLDOMParseError::GeterrorCode()
{
    return TESSEL_XMLDOM_W::Call<IXMLDOMParseError, LONG>(this, &IXMLDOMParseError::get_errorCode);
}
inline _bstr_t IXMLDOMParseError::Geturl()
{
    return TESSEL_XMLDOM_W::Text(this, &IXMLDOMParseError::get_url);
}
inline _bstr_t IXMLDOMParseError::Getreason()
{
    return TESSEL_XMLDOM_W::Text(this, &IXMLDOMParseError::get_reason);
}
inline _bstr_t IXMLDOMParseError::GetsrcText()
{
    return TESSEL_XMLDOM_W::Text(this, &IXMLDOMParseError::get_srcText);
}
inline LONG IXMLDOMParseError::Getline()
{
    return TESSEL_XMLDOM_W::Call<IXMLDOMParseError, LONG>(this, &IXMLDOMParseError::get_line);
}
inline LONG IXMLDOMParseError::Getlinepos()
{
    return TESSEL_XMLDOM_W::Call<IXMLDOMParseError, LONG>(this, &IXMLDOMParseError::get_linepos);
}
inline LONG IXMLDOMParseError::Getfilepos()
{
    return TESSEL_XMLDOM_W::Call<IXMLDOMParseError, LONG>(this, &IXMLDOMParseError::get_filepos);
}

inline IXMLDOMElementPtr IXMLDOMDocument::GetdocumentElement()
{
    return TESSEL_XMLDOM_W::Get<IXMLDOMElementPtr>(this, &IXMLDOMDocument::get_documentElement);
}
inline void IXMLDOMDocument::PutRefdocumentElement(IXMLDOMElement* element)
{
    TESSEL_XMLDOM_W::Check(putref_documentElement(element), this);
}
inline IXMLDOMElementPtr IXMLDOMDocument::createElement(_bstr_t tagName)
{
    HRESULT (IXMLDOMDocument::*raw)(BSTR, IXMLDOMElement**) = &IXMLDOMDocument::createElement;
    return TESSEL_XMLDOM_W::Get<IXMLDOMElementPtr>(this, raw, static_cast<BSTR>(tagName));
}
inline IXMLDOMDocumentFragmentPtr IXMLDOMDocument::createDocumentFragment()
{
    HRESULT (IXMLDOMDocument::*raw)(IXMLDOMDocumentFragment**) = &IXMLDOMDocument::createDocumentFragment;
    return TESSEL_XMLDOM_W::Get<IXMLDOMDocumentFragmentPtr>(this, raw);
}
inline IXMLDOMTextPtr IXMLDOMDocument::createTextNode(_bstr_t data)
{
    HRESULT (IXMLDOMDocument::*raw)(BSTR, IXMLDOMText**) = &IXMLDOMDocument::createTextNode;
    return TESSEL_XMLDOM_W::Get<IXMLDOMTextPtr>(this, raw, static_cast<BSTR>(data));
}
inline IXMLDOMCommentPtr IXMLDOMDocument::createComment(_bstr_t data)
{
    HRESULT (IXMLDOMDocument::*raw)(BSTR, IXMLDOMComment**) = &IXMLDOMDocument::createComment;
    return TESSEL_XMLDOM_W::Get<IXMLDOMCommentPtr>(this, raw, static_cast<BSTR>(data));
}
inline IXMLDOMCDATASectionPtr IXMLDOMDocument::createCDATASection(_bstr_t data)
{
    HRESULT (IXMLDOMDocument::*raw)(BSTR, IXMLDOMCDATASection**) = &IXMLDOMDocument::createCDATASection;
    return TESSEL_XMLDOM_W::Get<IXMLDOMCDATASectionPtr>(this, raw, static_cast<BSTR>(data));
}
inline IXMLDOMProcessingInstructionPtr IXMLDOMDocument::createProcessingInstruction(_bstr_t target, _bstr_t data)
{
    HRESULT(IXMLDOMDocument::*raw)
    (BSTR, BSTR, IXMLDOMProcessingInstruction**) = &IXMLDOMDocument::createProcessingInstruction;
    return TESSEL_XMLDOM_W::Get<IXMLDOMProcessingInstructionPtr>(this, raw, static_cast<BSTR>(target),
                                                                 static_cast<BSTR>(data));
}
inline IXMLDOMAttributePtr IXMLDOMDocument::createAttribute(_bstr_t name)
{
    HRESULT (IXMLDOMDocument::*raw)(BSTR, IXMLDOMAttribute**) = &IXMLDOMDocument::createAttribute;
    return TESSEL_XMLDOM_W::Get<IXMLDOMAttributePtr>(this, raw, static_cast<BSTR>(name));
}
inline IXMLDOMNodeListPtr IXMLDOMDocument::getElementsByTagName(_bstr_t tagName)
{
    HRESULT (IXMLDOMDocument::*raw)(BSTR, IXMLDOMNodeList**) = &IXMLDOMDocument::getElementsByTagName;
    return TESSEL_XMLDOM_W::Get<IXMLDOMNodeListPtr>(this, raw, static_cast<BSTR>(tagName));
}
inline IXMLDOMNodePtr IXMLDOMDocument::createNode(const _variant_t& type, _bstr_t name, _bstr_t namespaceURI)
{
    HRESULT (IXMLDOMDocument::*raw)(VARIANT, BSTR, BSTR, IXMLDOMNode**) = &IXMLDOMDocument::createNode;
    return TESSEL_XMLDOM_W::Get<IXMLDOMNodePtr>(this, raw, static_cast<const VARIANT&>(type), static_cast<BSTR>(name),
                                                static_cast<BSTR>(namespaceURI));
}
inline VARIANT_BOOL IXMLDOMDocument::load(const _variant_t& source)
{
    HRESULT (IXMLDOMDocument::*raw)(VARIANT, VARIANT_BOOL*) = &IXMLDOMDocument::load;
    return TESSEL_XMLDOM_W::Call<IXMLDOMDocument, VARIANT_BOOL>(this, raw, static_cast<const VARIANT&>(source));
}
inline LONG IXMLDOMDocument::GetreadyState()
{
    return TESSEL_XMLDOM_W::Call<IXMLDOMDocument, LONG>(this, &IXMLDOMDocument::get_readyState);
}
inline IXMLDOMParseErrorPtr IXMLDOMDocument::GetparseError()
{
    return TESSEL_XMLDOM_W::Get<IXMLDOMParseErrorPtr>(this, &IXMLDOMDocument::get_parseError);
}
inline _bstr_t IXMLDOMDocument::Geturl()
{
    return TESSEL_XMLDOM_W::Text(this, &IXMLDOMDocument::get_url);
}
inline VARIANT_BOOL IXMLDOMDocument::Getasync()
{
    return TESSEL_XMLDOM_W::Call<IXMLDOMDocument, VARIANT_BOOL>(this, &IXMLDOMDocument::get_async);
}
inline void IXMLDOMDocument::Putasync(VARIANT_BOOL isAsync)
{
    TESSEL_XMLDOM_W::Check(put_async(isAsync), this);
}
inline VARIANT_BOOL IXMLDOMDocument::loadXML(_bstr_t xml)
{
    HRESULT (IXMLDOMDocument::*raw)(BSTR, VARIANT_BOOL*) = &IXMLDOMDocument::loadXML;
    return TESSEL_XMLDOM_W::Call<IXMLDOMDocument, VARIANT_BOOL>(this, raw, static_cast<BSTR>(xml));
}
inline HRESULT IXMLDOMDocument::save(const _variant_t& destination)
{
    HRESULT (IXMLDOMDocument::*raw)(VARIANT) = &IXMLDOMDocument::save;
    const HRESULT hr = (this->*raw)(destination);
    TESSEL_XMLDOM_W::Check(hr, this);
    return hr;
}
inline VARIANT_BOOL IXMLDOMDocument::GetvalidateOnParse()
{
    return TESSEL_XMLDOM_W::Call<IXMLDOMDocument, VARIANT_BOOL>(this, &IXMLDOMDocument::get_validateOnParse);
}
inline void IXMLDOMDocument::PutvalidateOnParse(VARIANT_BOOL validate)
{
    TESSEL_XMLDOM_W::Check(put_validateOnParse(validate), this);
}
inline VARIANT_BOOL IXMLDOMDocument::GetresolveExternals()
{
    return TESSEL_XMLDOM_W::Call<IXMLDOMDocument, VARIANT_BOOL>(this, &IXMLDOMDocument::get_resolveExternals);
}
inline void IXMLDOMDocument::PutresolveExternals(VARIANT_BOOL resolve)
{
    TESSEL_XMLDOM_W::Check(put_resolveExternals(resolve), this);
}
inline VARIANT_BOOL IXMLDOMDocument::GetpreserveWhiteSpace()
{
    return TESSEL_XMLDOM_W::Call<IXMLDOMDocument, VARIANT_BOOL>(this, &IXMLDOMDocument::get_preserveWhiteSpace);
}
inline void IXMLDOMDocument::PutpreserveWhiteSpace(VARIANT_BOOL preserve)
{
    TESSEL_XMLDOM_W::Check(put_preserveWhiteSpace(preserve), this);
}

inline HRESULT IXMLDOMDocument2::setProperty(_bstr_t name, const _variant_t& value)
{
    HRESULT (IXMLDOMDocument2::*raw)(BSTR, VARIANT) = &IXMLDOMDocument2::setProperty;
    const HRESULT hr = (this->*raw)(name, value);
    TESSEL_XMLDOM_W::Check(hr, this);
    return hr;
}
inline _variant_t IXMLDOMDocument2::getProperty(_bstr_t name)
{
    HRESULT (IXMLDOMDocument2::*raw)(BSTR, VARIANT*) = &IXMLDOMDocument2::getProperty;
    return TESSEL_XMLDOM_W::Value(this, raw, static_cast<BSTR>(name));
}

inline _bstr_t IXMLDOMElement::GettagName()
{
    return TESSEL_XMLDOM_W::Text(this, &IXMLDOMElement::get_tagName);
}
inline _variant_t IXMLDOMElement::getAttribute(_bstr_t name)
{
    HRESULT (IXMLDOMElement::*raw)(BSTR, VARIANT*) = &IXMLDOMElement::getAttribute;
    return TESSEL_XMLDOM_W::Value(this, raw, static_cast<BSTR>(name));
}
inline HRESULT IXMLDOMElement::setAttribute(_bstr_t name, const _variant_t& value)
{
    HRESULT (IXMLDOMElement::*raw)(BSTR, VARIANT) = &IXMLDOMElement::setAttribute;
    const HRESULT hr = (this->*raw)(name, value);
    TESSEL_XMLDOM_W::Check(hr, this);
    return hr;
}
inline HRESULT IXMLDOMElement::removeAttribute(_bstr_t name)
{
    HRESULT (IXMLDOMElement::*raw)(BSTR) = &IXMLDOMElement::removeAttribute;
    const HRESULT hr = (this->*raw)(name);
    TESSEL_XMLDOM_W::Check(hr, this);
    return hr;
}
inline IXMLDOMAttributePtr IXMLDOMElement::getAttributeNode(_bstr_t name)
{
    HRESULT (IXMLDOMElement::*raw)(BSTR, IXMLDOMAttribute**) = &IXMLDOMElement::getAttributeNode;
    return TESSEL_XMLDOM_W::Get<IXMLDOMAttributePtr>(this, raw, static_cast<BSTR>(name));
}
inline IXMLDOMAttributePtr IXMLDOMElement::setAttributeNode(IXMLDOMAttribute* attribute)
{
    HRESULT (IXMLDOMElement::*raw)(IXMLDOMAttribute*, IXMLDOMAttribute**) = &IXMLDOMElement::setAttributeNode;
    return TESSEL_XMLDOM_W::Get<IXMLDOMAttributePtr>(this, raw, attribute);
}
inline IXMLDOMAttributePtr IXMLDOMElement::removeAttributeNode(IXMLDOMAttribute* attribute)
{
    HRESULT (IXMLDOMElement::*raw)(IXMLDOMAttribute*, IXMLDOMAttribute**) = &IXMLDOMElement::removeAttributeNode;
    return TESSEL_XMLDOM_W::Get<IXMLDOMAttributePtr>(this, raw, attribute);
}
inline IXMLDOMNodeListPtr IXMLDOMElement::getElementsByTagName(_bstr_t tagName)
{
    HRESULT (IXMLDOMElement::*raw)(BSTR, IXMLDOMNodeList**) = &IXMLDOMElement::getElementsByTagName;
    return TESSEL_XMLDOM_W::Get<IXMLDOMNodeListPtr>(this, raw, static_cast<BSTR>(tagName));
}

inline _bstr_t IXMLDOMAttribute::Getname()
{
    return TESSEL_XMLDOM_W::Text(this, &IXMLDOMAttribute::get_name);
}
inline _variant_t IXMLDOMAttribute::Getvalue()
{
    return TESSEL_XMLDOM_W::Value(this, &IXMLDOMAttribute::get_value);
}
inline void IXMLDOMAttribute::Putvalue(const _variant_t& value)
{
    TESSEL_XMLDOM_W::Check(put_value(value), this);
}

inline _bstr_t IXMLDOMCharacterData::Getdata()
{
    return TESSEL_XMLDOM_W::Text(this, &IXMLDOMCharacterData::get_data);
}
inline void IXMLDOMCharacterData::Putdata(_bstr_t data)
{
    TESSEL_XMLDOM_W::Check(put_data(data), this);
}
inline LONG IXMLDOMCharacterData::Getlength()
{
    return TESSEL_XMLDOM_W::Call<IXMLDOMCharacterData, LONG>(this, &IXMLDOMCharacterData::get_length);
}
inline HRESULT IXMLDOMCharacterData::appendData(_bstr_t data)
{
    HRESULT (IXMLDOMCharacterData::*raw)(BSTR) = &IXMLDOMCharacterData::appendData;
    const HRESULT hr = (this->*raw)(data);
    TESSEL_XMLDOM_W::Check(hr, this);
    return hr;
}

inline _bstr_t IXMLDOMProcessingInstruction::Gettarget()
{
    return TESSEL_XMLDOM_W::Text(this, &IXMLDOMProcessingInstruction::get_target);
}
inline _bstr_t IXMLDOMProcessingInstruction::Getdata()
{
    return TESSEL_XMLDOM_W::Text(this, &IXMLDOMProcessingInstruction::get_data);
}
inline void IXMLDOMProcessingInstruction::Putdata(_bstr_t data)
{
    TESSEL_XMLDOM_W::Check(put_data(data), this);
}

#undef TESSEL_XMLDOM_W
