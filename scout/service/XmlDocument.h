// The XML DOM documents of the device-list service.
#pragma once

#include <vector>

#include "win/cstring.h"
#include "win/xmldom.h"

// A new document with asynchronous loading off. When the creation fails
// (a thread that has not initialised COM), COM is initialised on the thread
// as a single-threaded apartment and the creation is tried once more; that
// initialisation stays with the thread. Null when no document can be had.
IXMLDOMDocumentPtr CreateXmlDocument();

// A document holding the text, or null when none can be created. A text
// that does not parse leaves the document empty; *parsed tells which.
IXMLDOMDocumentPtr LoadXmlText(const wchar_t* text, bool* parsed = nullptr);

// A document holding the file's content; empty when the file does not load,
// null when no document can be created.
IXMLDOMDocumentPtr LoadXmlFile(const wchar_t* path);

// The nodes that xpath selects below node, in document order; none when
// nothing matches or the expression is not valid.
std::vector<IXMLDOMNodePtr> SelectNodeList(IXMLDOMNodePtr node, const wchar_t* xpath);

// The text of the first node that xpath selects below node; empty when
// nothing matches or the expression is not valid.
CString SelectNodeText(IXMLDOMNodePtr node, const wchar_t* xpath);

// The leading decimal number of a document's text, as the C runtime reads
// it (sign allowed); no digits give 0, values beyond int are clamped.
int DecimalValue(const CString& text);

// The text with every character that XML 1.0 does not allow (controls other
// than tab, CR and LF, U+FFFE, U+FFFF, a surrogate without its pair)
// replaced by U+FFFD, so that a document holding it parses again.
CString XmlSafeText(const wchar_t* text);
