/*
 * Splits an ini file's bytes into Line records, each holding the stored bytes, the stored line
 * break and the decoded text. Queries keep no parsed state: each one re-runs Parse over the lines,
 * so every lookup is a linear scan. Edits replace, insert or erase whole Line entries, and Bytes
 * then joins the byte-order mark, each stored line with its break, and any odd trailing byte.
 * Sections whose names compare equal (trimmed, case-folded in the user locale) count as one for
 * reads. The first line break the constructor meets becomes newline_, the break given to inserted
 * lines.
 */
#include "files/ini_document.h"

#include <set>

#include "text/utf8_sequence.h"
#include "win/wtext.h"

namespace tessel::platform {

namespace {

// Only space and tab count as blanks, so any other whitespace stays part of names and values.
bool IsBlank(wchar_t c)
{
    return c == L' ' || c == L'\t';
}

// Names compare as the user's locale folds letters, whatever the C runtime's locale.
bool SameName(std::wstring_view a, std::wstring_view b)
{
    // Both names are trimmed before comparing, so " Key " matches "key"; after trimming the
    // lengths must be equal, then each unit is lowercased before it is compared.
    a = IniDocument::Trim(a);
    b = IniDocument::Trim(b);
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (crt::towlower(CodeUnit(a[i]), CrtLocale::User) != crt::towlower(CodeUnit(b[i]), CrtLocale::User))
            return false;
    }
    return true;
}

// Calls line(content, lineBreak) for each line of text, whose elements are
// bytes (UTF-8) or code units (UTF-16). A line ends at LF, CR LF or a lone CR.
template <class Text, class OnLine> void SplitLines(const Text& text, OnLine line)
{
    // For "a\r\nb\rc\n" this yields ("a","\r\n"), ("b","\r") and ("c","\n"). No empty line follows
    // a final break, a last line without a break gets an empty break, and empty text yields no
    // lines.
    size_t start = 0;
    while (start < text.size()) {
        size_t end = start;
        while (end < text.size() && text[end] != '\n' && text[end] != '\r')
            ++end;
        size_t next = end;
        if (next < text.size())
            next += text[next] == '\r' && next + 1 < text.size() && text[next + 1] == '\n' ? 2 : 1;
        line(text.substr(start, end - start), text.substr(end, next - end));
        start = next;
    }
}

}  // namespace

IniDocument::IniDocument(std::string_view bytes)
{
    encoding_ = DetectTextEncoding(bytes);
    bool newlineSeen = false;
    // Only the first non-empty break is recorded, so a file without any break keeps the default CR
    // LF for inserted lines.
    const auto noteBreak = [&](std::wstring_view lineBreak) {
        if (!newlineSeen && !lineBreak.empty()) {
            newline_ = lineBreak;
            newlineSeen = true;
        }
    };
    if (encoding_ == TextEncoding::Utf16Le) {
        // The mark's bytes are held apart, and Bytes writes them back before the first line.
        byteOrderMark_ = bytes.substr(0, 2);
        bytes.remove_prefix(2);
        // An odd last byte cannot form a UTF-16 unit, so it goes into trailing_, and Bytes appends
        // it after the last line.
        if (bytes.size() % 2 != 0) {
            trailing_.assign(1, bytes.back());
            bytes.remove_suffix(1);
        }
        std::wstring units;
        Utf16LeToWide(bytes, units);
        // A second mark at the start of the text is text, not the mark Utf16LeToWide drops.
        if (bytes.substr(0, 2) == "\xFF\xFE")
            units.insert(units.begin(), static_cast<wchar_t>(0xFEFF));
        SplitLines(std::wstring_view(units), [&](std::wstring_view content, std::wstring_view lineBreak) {
            // For UTF-16 files the stored bytes and the break are both encoded again from the
            // decoded units, without the mark.
            lines_.push_back({WideToUtf16Le(content, false), WideToUtf16Le(lineBreak, false), std::wstring(content)});
            noteBreak(lineBreak);
        });
    } else {
        if (encoding_ == TextEncoding::Utf8Bom) {
            byteOrderMark_ = bytes.substr(0, 3);
            bytes.remove_prefix(3);
        }
        SplitLines(bytes, [&](std::string_view content, std::string_view lineBreak) {
            // UTF-8 lines keep their raw bytes as stored, so sequences that are not valid UTF-8
            // are written back unchanged; only the text is decoded.
            lines_.push_back({std::string(content), std::string(lineBreak), Utf8ToWide(content)});
            noteBreak(Utf8ToWide(lineBreak));
        });
    }
}

IniDocument::Parsed IniDocument::Parse(const std::wstring& text)
{
    // The order of the tests decides the kind: blank, then a ';' comment, then a '[' header, and
    // anything else is an entry.
    const std::wstring_view line = Trim(text);
    if (line.empty())
        return {Kind::Blank, {}, std::wstring::npos};
    if (line.front() == L';')
        return {Kind::Comment, {}, std::wstring::npos};
    if (line.front() == L'[') {
        const std::wstring_view inside = line.substr(1);
        // The name runs from '[' to the first ']', or to the end of the line when there is none;
        // for "[ Main ] x" it is "Main".
        return {Kind::Section, std::wstring(Trim(inside.substr(0, inside.find(L']')))), std::wstring::npos};
    }
    // The '=' is searched for in the untrimmed text, so valueAt indexes line.text directly, which
    // is how Value, Entries and SetValue use it.
    const size_t equals = text.find(L'=');
    if (equals == std::wstring::npos)
        return {Kind::Entry, std::wstring(line), std::wstring::npos};
    return {Kind::Entry, std::wstring(Trim(std::wstring_view(text).substr(0, equals))), equals + 1};
}

bool IniDocument::IsSection(size_t line, std::wstring_view name) const
{
    const Parsed parsed = Parse(lines_[line].text);
    return parsed.kind == Kind::Section && SameName(parsed.name, name);
}

size_t IniDocument::SectionEnd(size_t line) const
{
    size_t end = line + 1;
    while (end < lines_.size() && Parse(lines_[end].text).kind != Kind::Section)
        ++end;
    return end;
}

std::optional<std::wstring> IniDocument::Value(std::wstring_view section, std::wstring_view key) const
{
    // Every header with a matching name is searched in file order, and the first matching key wins
    // even if a later same-named section also has it.
    for (size_t header = 0; header < lines_.size(); ++header) {
        if (!IsSection(header, section))
            continue;
        const size_t end = SectionEnd(header);
        for (size_t i = header + 1; i < end; ++i) {
            const Parsed parsed = Parse(lines_[i].text);
            if (parsed.kind != Kind::Entry || !SameName(parsed.name, key))
                continue;
            // A key written without '=' reads as an empty string, not as missing.
            if (parsed.valueAt == std::wstring::npos)
                return std::wstring();
            std::wstring_view value = Trim(std::wstring_view(lines_[i].text).substr(parsed.valueAt));
            // Quotes come off only when both ends carry the same kind: "'a'" gives a, but "\"a'"
            // is kept whole.
            if (value.size() >= 2 && value.front() == value.back() && (value.front() == L'"' || value.front() == L'\''))
                value = value.substr(1, value.size() - 2);
            return std::wstring(value);
        }
    }
    return std::nullopt;
}

std::vector<std::wstring> IniDocument::SectionNames() const
{
    std::vector<std::wstring> names;
    // Each name is compared with every name already collected, so the first spelling seen is the
    // one returned.
    for (const Line& line : lines_) {
        const Parsed parsed = Parse(line.text);
        if (parsed.kind != Kind::Section)
            continue;
        bool known = false;
        for (const std::wstring& name : names)
            known = known || SameName(name, parsed.name);
        if (!known)
            names.push_back(parsed.name);
    }
    return names;
}

std::optional<std::vector<std::wstring>> IniDocument::KeyNames(std::wstring_view section) const
{
    std::optional<std::vector<std::wstring>> names;
    for (size_t header = 0; header < lines_.size(); ++header) {
        if (!IsSection(header, section))
            continue;
        // A section that exists but has no entries gives an empty list, not null; keys from all
        // same-named sections are merged.
        if (!names)
            names.emplace();
        const size_t end = SectionEnd(header);
        for (size_t i = header + 1; i < end; ++i) {
            const Parsed parsed = Parse(lines_[i].text);
            if (parsed.kind != Kind::Entry)
                continue;
            bool known = false;
            for (const std::wstring& name : *names)
                known = known || SameName(name, parsed.name);
            if (!known)
                names->push_back(parsed.name);
        }
    }
    return names;
}

std::optional<std::vector<std::pair<std::wstring, std::wstring>>> IniDocument::Entries(std::wstring_view section) const
{
    std::optional<std::vector<std::pair<std::wstring, std::wstring>>> entries;
    std::set<std::wstring> seen;  // names as they compare
    bool inSection = false;
    // One pass: inSection is set again at every header, so later sections with the same name add
    // their keys as well.
    for (const Line& line : lines_) {
        const Parsed parsed = Parse(line.text);
        if (parsed.kind == Kind::Section) {
            inSection = SameName(parsed.name, section);
            if (inSection && !entries)
                entries.emplace();
            continue;
        }
        if (!inSection || parsed.kind != Kind::Entry)
            continue;
        std::wstring folded(Trim(parsed.name));
        // The name is folded the same way SameName folds it, so membership in seen agrees with
        // SameName.
        for (wchar_t& c : folded)
            c = static_cast<wchar_t>(crt::towlower(CodeUnit(c), CrtLocale::User));
        if (!seen.insert(std::move(folded)).second)
            continue;
        std::wstring_view value;
        if (parsed.valueAt != std::wstring::npos) {
            value = Trim(std::wstring_view(line.text).substr(parsed.valueAt));
            if (value.size() >= 2 && value.front() == value.back() && (value.front() == L'"' || value.front() == L'\''))
                value = value.substr(1, value.size() - 2);
        }
        entries->emplace_back(parsed.name, std::wstring(value));
    }
    return entries;
}

void IniDocument::SetValue(std::wstring_view section, std::wstring_view key, std::wstring_view value)
{
    size_t firstSection = lines_.size();
    for (size_t header = 0; header < lines_.size(); ++header) {
        if (!IsSection(header, section))
            continue;
        // The first matching header is remembered, so that a missing key is added to that section.
        if (firstSection == lines_.size())
            firstSection = header;
        const size_t end = SectionEnd(header);
        for (size_t i = header + 1; i < end; ++i) {
            Line& line = lines_[i];
            const Parsed parsed = Parse(line.text);
            if (parsed.kind != Kind::Entry || !SameName(parsed.name, key))
                continue;
            // Keep the line's own spelling up to where the value starts; only the value changes.
            std::wstring text;
            if (parsed.valueAt == std::wstring::npos) {
                // A key without '=' becomes its trimmed text followed by '=', so "  flag" becomes
                // "flag=v".
                text = std::wstring(Trim(line.text)) + L'=';
            } else {
                // The blanks after '=' are kept, so "key = old" becomes "key = new".
                size_t start = parsed.valueAt;
                while (start < line.text.size() && IsBlank(line.text[start]))
                    ++start;
                text = line.text.substr(0, start);
            }
            text += value;
            // Only this line is encoded again; every other line keeps its stored bytes.
            line.stored = Encode(text);
            line.text = std::move(text);
            return;
        }
    }
    const std::wstring entry = std::wstring(key) + L'=' + std::wstring(value);
    if (firstSection == lines_.size()) {
        // A new section goes at the end of the file, and Insert gives the line before it a break
        // if it had none.
        Insert(lines_.size(), L'[' + std::wstring(section) + L']');
        Insert(lines_.size(), entry);
        return;
    }
    // After the section's last entry, so that blank lines and comments that
    // lead into the next section stay with it.
    size_t at = firstSection + 1;
    const size_t end = SectionEnd(firstSection);
    for (size_t i = firstSection + 1; i < end; ++i) {
        if (Parse(lines_[i].text).kind == Kind::Entry)
            at = i + 1;
    }
    Insert(at, entry);
}

bool IniDocument::DeleteKey(std::wstring_view section, std::wstring_view key)
{
    bool deleted = false;
    for (size_t header = 0; header < lines_.size(); ++header) {
        if (!IsSection(header, section))
            continue;
        // SectionEnd is worked out again on every pass, because each erase moves the later lines
        // and the section's end down by one.
        for (size_t i = header + 1; i < SectionEnd(header);) {
            const Parsed parsed = Parse(lines_[i].text);
            if (parsed.kind == Kind::Entry && SameName(parsed.name, key)) {
                // Every matching entry in every same-named section is removed, not just the first.
                lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(i));
                deleted = true;
            } else {
                ++i;
            }
        }
    }
    return deleted;
}

bool IniDocument::DeleteSection(std::wstring_view section)
{
    bool deleted = false;
    for (size_t header = 0; header < lines_.size();) {
        if (!IsSection(header, section)) {
            ++header;
            continue;
        }
        // The header and its body up to the next header are erased; header is not advanced, since
        // the line that followed now sits at the same index.
        lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(header),
                     lines_.begin() + static_cast<std::ptrdiff_t>(SectionEnd(header)));
        deleted = true;
    }
    return deleted;
}

bool IniDocument::CanHold(std::wstring_view section, const wchar_t* key, const wchar_t* value)
{
    const auto hasBreak = [](std::wstring_view text) { return text.find_first_of(L"\r\n") != text.npos; };
    if (hasBreak(section) || section.find(L']') != section.npos || (value && hasBreak(value)))
        return false;
    // A null key means the whole section is deleted, so only the section name and the value are
    // checked.
    if (!key)
        return true;
    // The key is trimmed as Parse would trim it, so " [x" is refused, because Parse would read
    // that line as a section header.
    const std::wstring_view name = Trim(key);
    return !hasBreak(name) && !name.empty() && name.front() != L'[' && name.front() != L';' &&
           name.find(L'=') == name.npos;
}

std::wstring_view IniDocument::Trim(std::wstring_view text, bool leading)
{
    // With leading false only trailing blanks go, so " a " becomes " a".
    while (leading && !text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

std::string IniDocument::Bytes() const
{
    std::string bytes = byteOrderMark_;
    for (const Line& line : lines_)
        bytes += line.stored + line.lineBreak;
    return bytes + trailing_;
}

std::string IniDocument::Encode(std::wstring_view text) const
{
    // Any encoding other than Utf16Le is written as UTF-8, with or without a mark.
    return encoding_ == TextEncoding::Utf16Le ? WideToUtf16Le(text, false) : WideToUtf8(text);
}

IniDocument::Line IniDocument::MakeLine(std::wstring_view text) const
{
    return {Encode(text), Encode(newline_), std::wstring(text)};
}

void IniDocument::Insert(size_t at, std::wstring_view text)
{
    // The line before the insertion point may have no break when it is the file's last line;
    // giving it newline_ stops the new line from joining it. Appending "b=2" to a file "a=1" with
    // no final break gives "a=1", a break, "b=2" and a break.
    if (at > 0 && lines_[at - 1].lineBreak.empty())
        lines_[at - 1].lineBreak = Encode(newline_);
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), MakeLine(text));
}

}  // namespace tessel::platform
