/*
 * Creates MSXML DOM documents and loads them either from a text or from a file. Both paths pass
 * through BoundElementAttributes, so that no element reaches the parser with more than the
 * attribute bound. A file is read whole within kMaxXmlFileBytes, bounded in its own encoding, and
 * handed to the parser as raw bytes. A text is bounded and passed as a BSTR. The scanner makes one
 * forward pass over a wstring_view, passes over comments, CDATA, processing instructions and the
 * DOCTYPE, and applies the cuts it recorded once the pass is done. Smaller helpers select nodes by
 * XPath (a COM error gives an empty result), read decimal values and replace characters that XML
 * forbids.
 */
#include "scout/service/XmlDocument.h"

#include <algorithm>
#include <climits>
#include <cwchar>
#include <string>
#include <string_view>

#include "win/com.h"
#include "win/debug.h"
#include "win/file.h"
#include "win/handle.h"
#include "win/variant.h"

IXMLDOMDocumentPtr CreateXmlDocument()
{
    IXMLDOMDocumentPtr document;
    if (FAILED(document.CreateInstance(CLSID_DOMDocument, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER))) {
        // The result is not checked; only the second creation decides whether a document is
        // returned.
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        if (FAILED(document.CreateInstance(CLSID_DOMDocument, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER)))
            return nullptr;
    }
    // With synchronous loading, load and loadXML finish before they return, so their ok flag can
    // be read at once.
    if (FAILED(document->put_async(VARIANT_FALSE)))
        return nullptr;
    return document;
}

IXMLDOMDocumentPtr LoadXmlText(const wchar_t* text, bool* parsed)
{
    if (parsed)
        *parsed = false;
    IXMLDOMDocumentPtr document = CreateXmlDocument();
    // A null text returns the empty document, with *parsed left false.
    if (!document || !text)
        return document;
    const BoundedMarkup bounded = BoundElementAttributes(text);
    if (bounded.outcome != BoundedMarkup::kWhole)
        OutputDebugStringW(L"ScoutDlg: " + bounded.problem + L"\n");
    if (bounded.outcome == BoundedMarkup::kRefused)
        return document;
    // Only a cut text replaces the caller's; with kWhole the original text is parsed unchanged.
    _bstr_t markup(bounded.outcome == BoundedMarkup::kCut ? bounded.text.c_str() : text);
    VARIANT_BOOL ok = VARIANT_FALSE;
    // *parsed turns true only when the call succeeds and the parser also reports success.
    if (SUCCEEDED(document->loadXML(markup, &ok)) && ok == VARIANT_TRUE && parsed)
        *parsed = true;
    return document;
}

namespace {

// The file's bytes, unless it cannot be read or holds more than the bound
// (then *refused tells so, and why goes to the debugger output).
bool ReadBoundedFile(const wchar_t* path, std::string& bytes, bool* refused)
{
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    LARGE_INTEGER size{};
    // A failed size query or a negative size leaves the file unread and *refused untouched, so the
    // caller sees a plain read failure.
    bool read = GetFileSizeEx(file, &size) && size.QuadPart >= 0;
    // A file of exactly kMaxXmlFileBytes is still read; only a larger one is refused.
    if (read && static_cast<unsigned long long>(size.QuadPart) > kMaxXmlFileBytes) {
        CString problem;
        problem.Format(L"ScoutDlg: %s holds %lld bytes, more than the %u a list file may hold: it is not read\n", path,
                       static_cast<long long>(size.QuadPart), static_cast<unsigned>(kMaxXmlFileBytes));
        OutputDebugStringW(problem);
        if (refused)
            *refused = true;
        read = false;
    }
    if (read) {
        // Never more than the bound, should the file grow meanwhile.
        bytes.resize(static_cast<size_t>(size.QuadPart));
        size_t have = 0;
        // ReadFile may return fewer bytes than were asked for. The loop stops when the buffer is
        // full, on an error, or at end of file (got 0), and the resize below keeps only what was
        // read.
        while (have < bytes.size()) {
            DWORD got = 0;
            if (!ReadFile(file, &bytes[have], static_cast<DWORD>(bytes.size() - have), &got, nullptr) || got == 0)
                break;
            have += got;
        }
        bytes.resize(have);
    }
    CloseHandle(file);
    // A short read still returns true, and the bytes gathered so far go on to the parser.
    return read;
}

// The bytes with their elements held to kMaxElementAttributes attributes,
// in their own encoding; false when they are refused. UTF-16 with its byte
// order mark is read as such; any other encoding by its bytes, whose markup
// characters are those of ASCII.
bool BoundFileAttributes(std::string& bytes)
{
    const bool utf16 = bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
                       static_cast<unsigned char>(bytes[1]) == 0xFE;
    std::wstring text;
    if (utf16) {
        // Starts after the mark and takes two bytes per unit, little-endian; an odd last byte is
        // not scanned.
        for (size_t at = 2; at + 1 < bytes.size(); at += 2)
            text.push_back(static_cast<wchar_t>(static_cast<unsigned char>(bytes[at]) |
                                                (static_cast<unsigned char>(bytes[at + 1]) << 8)));
    } else {
        for (char byte : bytes)
            text.push_back(static_cast<wchar_t>(static_cast<unsigned char>(byte)));
    }
    const BoundedMarkup bounded = BoundElementAttributes(text.c_str());
    if (bounded.outcome != BoundedMarkup::kWhole)
        OutputDebugStringW(L"ScoutDlg: " + bounded.problem + L"\n");
    if (bounded.outcome == BoundedMarkup::kRefused)
        return false;
    if (bounded.outcome == BoundedMarkup::kCut) {
        // Re-encoding reverses the widening, with two little-endian bytes per unit after the mark,
        // or the low byte alone. The parts that were not cut therefore come back as the same
        // bytes.
        std::string cut = utf16 ? std::string("\xFF\xFE", 2) : std::string();
        for (wchar_t c : bounded.text) {
            cut.push_back(static_cast<char>(c & 0xFF));
            if (utf16)
                cut.push_back(static_cast<char>((c >> 8) & 0xFF));
        }
        bytes.swap(cut);
    }
    return true;
}

}  // namespace

IXMLDOMDocumentPtr LoadXmlFile(const wchar_t* path, bool* refused)
{
    if (refused)
        *refused = false;
    IXMLDOMDocumentPtr document = CreateXmlDocument();
    std::string bytes;
    // A null path, an unreadable file or an oversized file returns the empty document. Of these,
    // only the size bound sets *refused, inside ReadBoundedFile.
    if (!document || !path || !ReadBoundedFile(path, bytes, refused))
        return document;
    if (!BoundFileAttributes(bytes)) {
        if (refused)
            *refused = true;
        return document;
    }
    // The bytes go into a one-dimensional byte SAFEARRAY, the form in which load takes a
    // document's raw bytes.
    SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(bytes.size()));
    if (!array)
        return document;
    void* data = nullptr;
    if (SUCCEEDED(SafeArrayAccessData(array, &data))) {
        std::copy(bytes.begin(), bytes.end(), static_cast<char*>(data));
        SafeArrayUnaccessData(array);
        VARIANT source;
        VariantInit(&source);
        source.vt = VT_ARRAY | VT_UI1;
        source.parray = array;
        VARIANT_BOOL ok = VARIANT_FALSE;
        // The parse result is not passed on: a file that does not parse leaves the document empty.
        document->load(source, &ok);
    }
    // source is never given to VariantClear, so the array is freed exactly once, here.
    SafeArrayDestroy(array);
    return document;
}

std::vector<IXMLDOMNodePtr> SelectNodeList(IXMLDOMNodePtr node, const wchar_t* xpath)
{
    std::vector<IXMLDOMNodePtr> nodes;
    if (!node)
        return nodes;
    try {
        IXMLDOMNodeListPtr list = node->selectNodes(_bstr_t(xpath));
        // A null list yields no nodes, and the length is read again on each pass.
        for (LONG i = 0; list && i < list->Getlength(); ++i)
            nodes.push_back(list->Getitem(i));
    } catch (const _com_error&) {
        nodes.clear();
    }
    return nodes;
}

CString SelectNodeText(IXMLDOMNodePtr node, const wchar_t* xpath)
{
    if (!node)
        return CString();
    try {
        IXMLDOMNodePtr found = node->selectSingleNode(_bstr_t(xpath));
        return found ? CString(static_cast<const wchar_t*>(found->Gettext())) : CString();
    } catch (const _com_error&) {
        return CString();
    }
}

int DecimalValue(const CString& text)
{
    // wcstol saturates at LONG_MIN or LONG_MAX on overflow. The clamps below matter where long is
    // wider than int.
    const long value = std::wcstol(text, nullptr, 10);
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

CString XmlSafeText(const wchar_t* text)
{
    constexpr wchar_t kReplacement = 0xFFFD;
    CString safe(text ? text : L"");
    const int length = safe.GetLength();
    for (int i = 0; i < length; ++i) {
        const unsigned c = static_cast<unsigned>(safe[i]);
        // Allowed here are tab, LF, CR, U+0020 to U+D7FF and U+E000 to U+FFFD; surrogates are not
        // allowed by this test.
        bool allowed = (c >= 0x20 && c < 0xD800) || c == 0x9 || c == 0xA || c == 0xD || (c >= 0xE000 && c <= 0xFFFD);
        // A high surrogate directly followed by a low one is kept as a pair. A lone high or low
        // surrogate is replaced, so "a\x01" becomes "a\xFFFD".
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < length) {
            const unsigned next = static_cast<unsigned>(safe[i + 1]);
            if (next >= 0xDC00 && next <= 0xDFFF) {
                ++i;  // a whole pair
                continue;
            }
        }
        if (!allowed)
            safe.SetAt(i, kReplacement);
    }
    return safe;
}

namespace {

constexpr size_t kNone = std::wstring_view::npos;

// at must not pass the text's end. A what that runs past the end simply fails to match.
bool StartsAt(std::wstring_view text, size_t at, std::wstring_view what)
{
    return text.compare(at, what.size(), what) == 0;
}

// Past the end of `close` found from `from`, or the text's end.
size_t PastNext(std::wstring_view text, size_t from, std::wstring_view close)
{
    const size_t found = text.find(close, from);
    return found == kNone ? text.size() : found + close.size();
}

// Past a document type declaration that starts at `at`, with the most '='
// and character references that one of its literals holds. Quotes outside
// comments and processing instructions only delimit its literals.
size_t PastDeclarations(std::wstring_view text, size_t at, size_t* mostInLiteral)
{
    // Starts past the nine characters of "<!DOCTYPE". depth follows the brackets of the internal
    // subset, so a '>' inside them does not end the declaration.
    size_t i = at + 9;
    int depth = 0;
    while (i < text.size()) {
        const wchar_t c = text[i];
        if (c == L'"' || c == L'\'') {
            const size_t close = text.find(c, i + 1);
            const size_t end = close == kNone ? text.size() : close;
            size_t count = 0;
            for (size_t k = i + 1; k < end; ++k)
                count += text[k] == L'=' || (text[k] == L'&' && k + 1 < end && text[k + 1] == L'#') ? 1 : 0;
            *mostInLiteral = std::max(*mostInLiteral, count);
            // A quote that is never closed runs the scan to the text's end.
            i = close == kNone ? text.size() : close + 1;
        } else if (StartsAt(text, i, L"<!--")) {
            i = PastNext(text, i + 4, L"-->");
        } else if (StartsAt(text, i, L"<?")) {
            i = PastNext(text, i + 2, L"?>");
        } else if (c == L'[') {
            ++depth;
            ++i;
        } else if (c == L']') {
            // Clamped at zero, so a stray ']' cannot make the depth negative and hide the closing
            // '>'.
            depth = std::max(0, depth - 1);
            ++i;
        } else if (c == L'>' && depth == 0) {
            return i + 1;
        } else {
            ++i;
        }
    }
    return text.size();
}

int LineAt(std::wstring_view text, size_t at)
{
    // Lines are numbered from 1 by counting the '\n' characters before at.
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), L'\n'));
}

}  // namespace

BoundedMarkup BoundElementAttributes(const wchar_t* source, size_t bound)
{
    BoundedMarkup result;
    // A null source gives kWhole with an empty text and no problem.
    if (!source)
        return result;
    const std::wstring_view text(source);
    // The stretches [first, second) to leave out, in text order.
    std::vector<std::pair<size_t, size_t>> cuts;
    size_t firstAt = kNone;
    // Fills in the refusal and hands result back by value for the caller to return at once; any
    // cuts already recorded are dropped.
    auto refuse = [&](size_t at, const wchar_t* what) {
        result.outcome = BoundedMarkup::kRefused;
        result.line = LineAt(text, at);
        result.problem.Format(
            L"%s at line %d could make an element of more than %d attributes; the document is not read", what,
            result.line, static_cast<int>(bound));
        return result;
    };
    size_t i = 0;
    // Each pass starts at a '<'. Text between tags is passed over by find.
    while ((i = text.find(L'<', i)) != kNone) {
        const size_t at = i;
        if (StartsAt(text, at, L"<!--")) {
            i = PastNext(text, at + 4, L"-->");
            continue;
        }
        if (StartsAt(text, at, L"<![CDATA[")) {
            i = PastNext(text, at + 9, L"]]>");
            continue;
        }
        if (StartsAt(text, at, L"<?")) {
            i = PastNext(text, at + 2, L"?>");
            continue;
        }
        if (StartsAt(text, at, L"<!DOCTYPE")) {
            size_t most = 0;
            i = PastDeclarations(text, at, &most);
            if (most > bound)
                return refuse(at, L"A literal of the document type declaration");
            continue;
        }
        // A start tag (an end tag or anything else has no '=' outside its
        // quotes): its attributes are counted by their '='.
        size_t count = 0;
        // Just past the closing quote of the latest value: the point where a cut begins.
        size_t lastValueEnd = kNone;
        size_t cutFrom = kNone;
        bool closed = false;
        i = at + 1;
        while (i < text.size()) {
            const wchar_t c = text[i];
            if (c == L'"' || c == L'\'') {
                const size_t close = text.find(c, i + 1);
                // A value whose quote never closes runs to the end and leaves the tag unclosed.
                i = close == kNone ? text.size() : close + 1;
                lastValueEnd = i;
            } else if (c == L'=') {
                // The (bound + 1)-th '=' fixes the cut just past the bound-th value. With bound 2,
                // <e a="1" b="2" c="3"> is cut from after "2" to the '>' and becomes <e a="1"
                // b="2">.
                if (++count == bound + 1)
                    cutFrom = lastValueEnd;
                ++i;
            } else if (c == L'>') {
                closed = true;
                break;
            } else if (c == L'<') {
                break;
            } else {
                ++i;
            }
        }
        if (count > bound) {
            // A tag that never closes or whose attributes are not values
            // cannot be cut at an attribute's end.
            if (!closed || cutFrom == kNone || cutFrom > i)
                return refuse(at, L"An element that is not well formed");
            // A self-closing tag keeps its '/': the cut stops just before it, so the tag still
            // ends in "/>".
            const size_t cutTo = text[i - 1] == L'/' ? i - 1 : i;
            cuts.emplace_back(cutFrom, std::max(cutFrom, cutTo));
            if (firstAt == kNone)
                firstAt = at;
        }
        // Steps past the '>'. Otherwise i already stands at the next '<' or at the end.
        if (closed)
            ++i;
    }
    if (cuts.empty())
        return result;
    result.outcome = BoundedMarkup::kCut;
    result.elements = static_cast<int>(cuts.size());
    result.line = LineAt(text, firstAt);
    // The stretches are rebuilt in text order. Each cut lies within its own tag, so the cuts rise
    // and never overlap.
    size_t kept = 0;
    for (const auto& [from, to] : cuts) {
        result.text.append(text.substr(kept, from - kept));
        kept = to;
    }
    result.text.append(text.substr(kept));
    result.problem.Format(L"%d element(s) carry more than %d attributes, the first at line %d; the attributes "
                          L"beyond the first %d are passed over",
                          result.elements, static_cast<int>(bound), result.line, static_cast<int>(bound));
    return result;
}
