// An ini file in memory for the profile functions (win/profile.h).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "win/codepage.h"

namespace tessel::platform {

// The file's lines are kept as their stored bytes beside their text, so that
// a change re-encodes only the lines it touches and every other byte of the
// file (comments, blank lines, line breaks, text that is not even valid in
// the file's encoding) stays as it was.
class IniDocument {
public:
    // An empty file: UTF-8 without a byte-order mark, CR LF lines.
    IniDocument() = default;
    // A file's bytes; the encoding comes from its byte-order mark.
    explicit IniDocument(std::string_view bytes);

    // The value of the key, blanks and enclosing quotes removed; sections of
    // the same name count as one.
    std::optional<std::wstring> Value(std::wstring_view section, std::wstring_view key) const;
    // Names as the file spells them, each once, in file order.
    std::vector<std::wstring> SectionNames() const;
    // Null when there is no such section.
    std::optional<std::vector<std::wstring>> KeyNames(std::wstring_view section) const;
    // Every key of the section with its value as Value gives it, each key
    // once (its first entry), in file order; null when there is no such
    // section. One pass over the file.
    std::optional<std::vector<std::pair<std::wstring, std::wstring>>> Entries(std::wstring_view section) const;

    // Replaces the value where the key is, else adds the key at the end of
    // the section, else adds the section at the end of the file.
    void SetValue(std::wstring_view section, std::wstring_view key, std::wstring_view value);
    // Both return false when there was nothing to delete.
    bool DeleteKey(std::wstring_view section, std::wstring_view key);
    bool DeleteSection(std::wstring_view section);

    std::string Bytes() const;

    // Whether the names and value can be written without breaking the file's
    // structure: no line break anywhere, no ']' in the section name, a key
    // name that is not empty, holds no '=' and does not start as a section
    // header or comment would. key and value may be null.
    static bool CanHold(std::wstring_view section, const wchar_t* key, const wchar_t* value);
    // Without leading (when leading is set) and trailing blanks.
    static std::wstring_view Trim(std::wstring_view text, bool leading = true);

private:
    struct Line {
        std::string stored;     // the line's bytes without its line break
        std::string lineBreak;  // the stored line break; empty at the end of the file
        std::wstring text;      // the decoded line, without its line break
    };
    enum class Kind { Blank, Comment, Section, Entry };
    struct Parsed {
        Kind kind;
        std::wstring name;  // section or key name, trimmed
        size_t valueAt;     // Entry: where the value starts in the text (after '='), or npos
    };

    static Parsed Parse(const std::wstring& text);
    bool IsSection(size_t line, std::wstring_view name) const;
    // End of the section whose header is at line: the next header or the end.
    size_t SectionEnd(size_t line) const;
    Line MakeLine(std::wstring_view text) const;
    std::string Encode(std::wstring_view text) const;
    // Inserts a line at index at, giving the line before it a line break.
    void Insert(size_t at, std::wstring_view text);

    TextEncoding encoding_ = TextEncoding::Utf8;
    std::string byteOrderMark_;
    std::string trailing_;  // an odd last byte of a UTF-16 file, kept as it was
    std::wstring newline_ = L"\r\n";
    std::vector<Line> lines_;
};

}  // namespace tessel::platform
