// The markup of nodes and documents as the DOM component writes it: no
// indentation, CR LF after each top-level node of a document, <name/> for an
// element without children.
#pragma once

#include <string>

#include "xmldom/dom_internal.h"

namespace tessel::platform::xmldom {

// Both keep a declaration as the document holds it: the xml property's text
// begins as the document's file does.
enum class Markup {
    Unicode,  // the xml property, and a file in a Unicode encoding
    Ascii,    // a file in another encoding: characters above 0x7F as references
};

// The UTF-8 markup of a node and its subtree.
std::string Serialize(xmlNodePtr node, Markup kind);

// The encoding a document is saved in: its declaration's, else UTF-16 for a
// document read from UTF-16, else UTF-8.
std::string SaveEncoding(xmlDocPtr doc, bool storedAsUtf16);
// The bytes of a document file in that encoding (UTF-16 as UTF-16LE with a
// byte-order mark). E_FAIL for an encoding the system cannot write or text
// it cannot represent.
HRESULT EncodeDocument(xmlDocPtr doc, bool storedAsUtf16, std::string& bytes);

// The value of a pseudo-attribute (encoding="...") in declaration data.
std::string PseudoAttribute(std::string_view data, std::string_view name);

}  // namespace tessel::platform::xmldom
