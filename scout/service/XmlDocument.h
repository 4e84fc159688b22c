// The XML DOM documents of the device-list service.
#pragma once

#include <string>
#include <vector>

#include "win/cstring.h"
#include "win/xmldom.h"

// A new document with asynchronous loading off. When the creation fails
// (a thread that has not initialised COM), COM is initialised on the thread
// as a single-threaded apartment and the creation is tried once more; that
// initialisation stays with the thread. Null when no document can be had.
IXMLDOMDocumentPtr CreateXmlDocument();

// A document holding the text, or null when none can be created. A text
// that does not parse leaves the document empty; *parsed tells which. The
// text's elements are held to kMaxElementAttributes attributes first
// (BoundElementAttributes), and what was passed over or refused is said on
// the debugger output.
IXMLDOMDocumentPtr LoadXmlText(const wchar_t* text, bool* parsed = nullptr);

// The most attributes an element of the service's documents keeps. The
// service reads no attribute of its documents' elements; the bound keeps
// their reading linear in the text (the parser checks each attribute of an
// element against every earlier one of it) and lies far above what any
// document that the hosts write carries.
constexpr size_t kMaxElementAttributes = 256;

// A document's text with its elements held to a bound of attributes, found
// in one pass over the text without parsing it.
struct BoundedMarkup {
    enum Outcome {
        kWhole,    // no element carries more: the text as it is
        kCut,      // text: the attributes of an element beyond the bound left out
        kRefused,  // a declaration may expand into an element of more: not to be read
    };
    Outcome outcome = kWhole;
    std::wstring text;  // with kCut
    // The line of the first element (or of the declaration) beyond the
    // bound, how many such elements were cut, and what was done, in words.
    int line = 0;
    int elements = 0;
    CString problem;
};

// Holds every start tag of the text to `bound` attributes: those beyond it
// (from the first white space after the bound-th value to the tag's end)
// are left out. A document type declaration with a literal that holds more
// than `bound` '=' or character references (which could make an element of
// more attributes where its entity is used) refuses the text. Comments,
// CDATA sections, processing instructions, end tags and text are passed as
// they are.
BoundedMarkup BoundElementAttributes(const wchar_t* text, size_t bound = kMaxElementAttributes);

// The most bytes a list file read by LoadXmlFile may hold: far above the
// stored list of any site (a device's entry takes about a kilobyte).
constexpr unsigned kMaxXmlFileBytes = 64u << 20;

// A document holding the file's content; empty when the file does not load,
// null when no document can be created. A file of more than
// kMaxXmlFileBytes is not read, and its elements are held to
// kMaxElementAttributes attributes as a text's are; *refused tells when the
// file was not read for either bound (said on the debugger output), so that
// a caller does not write over what it could not read.
IXMLDOMDocumentPtr LoadXmlFile(const wchar_t* path, bool* refused = nullptr);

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
