// Parsing files and texts into libxml2 documents the way the DOM component
// presents them: the XML declaration as a processing instruction, entity
// references replaced by their text, white-space-only text dropped unless
// kept.
#pragma once

#include <string>
#include <string_view>

#include "xmldom/dom_internal.h"

namespace tessel::platform::xmldom {

struct ParseErrorInfo {
    LONG errorCode = 0;
    std::wstring url;
    std::wstring reason;
    std::wstring srcText;
    LONG line = 0;
    LONG linepos = 0;
    LONG filepos = 0;
};

struct LoadResult {
    xmlDocPtr doc = nullptr;  // null when the source did not parse
    bool utf16 = false;       // the bytes were UTF-16
    ParseErrorInfo error;
};

// The bytes of a file: the encoding comes from the byte-order mark or the
// declaration. url names the source in parse errors.
LoadResult ParseBytes(std::string_view bytes, const std::wstring& url, bool preserveWhiteSpace);
// Text: its declaration's encoding is not looked at.
LoadResult ParseText(std::wstring_view text, bool preserveWhiteSpace);

// The file-system path of a path or file: URL given to load or save (as the
// path functions read it: either separator, no drive letter).
std::string LocalPath(const wchar_t* path);
// Reads a whole file; false with the error filled in when it cannot.
bool ReadWholeFile(const std::string& path, std::string& bytes, ParseErrorInfo& error);

}  // namespace tessel::platform::xmldom
