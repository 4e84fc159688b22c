// UTF-16LE bytes of wide text, for files and wires.
#include "text/utf8_sequence.h"
#include "win/codepage.h"

namespace tessel::platform {

// Each element contributes its low 16 bits as two bytes, low byte first; for example 0x20AC
// becomes 0xAC then 0x20. The optional BOM is the pair 0xFF 0xFE.
std::string WideToUtf16Le(std::wstring_view text, bool withBom)
{
    std::string bytes;
    // Two bytes per element plus two for the BOM, so the appends below do not reallocate.
    bytes.reserve(2 * text.size() + 2);
    if (withBom)
        bytes += "\xFF\xFE";
    for (wchar_t c : text) {
        const char16_t unit = CodeUnit(c);
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

bool Utf16LeToWide(std::string_view bytes, std::wstring& text)
{
    // An odd count cannot be whole code units, so the input is refused and text is left unchanged.
    if (bytes.size() % 2 != 0)
        return false;
    // A leading BOM is dropped. With fewer than two bytes, substr just yields a shorter view, so
    // empty input gives empty text.
    if (bytes.substr(0, 2) == "\xFF\xFE")
        bytes.remove_prefix(2);
    std::wstring result(bytes.size() / 2, L'\0');
    for (size_t i = 0; i < result.size(); ++i) {
        const auto low = static_cast<unsigned char>(bytes[2 * i]);
        const auto high = static_cast<unsigned char>(bytes[2 * i + 1]);
        result[i] = static_cast<wchar_t>(low | (high << 8));
    }
    text = std::move(result);
    return true;
}

TextEncoding DetectTextEncoding(std::string_view bytes)
{
    // The UTF-16LE BOM is checked first. Anything without a known BOM is taken as plain UTF-8.
    if (bytes.substr(0, 2) == "\xFF\xFE")
        return TextEncoding::Utf16Le;
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF")
        return TextEncoding::Utf8Bom;
    return TextEncoding::Utf8;
}

}  // namespace tessel::platform
