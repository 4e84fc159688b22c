// The binary forms the layer reads: dialog templates (DLGTEMPLATEEX), menu
// templates, string blocks, DIBs and icon directories. Everything is written
// little-endian, text as UTF-16LE units.
#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "rescomp.h"

namespace rescomp {

namespace {

// Accumulates little-endian output. Every form below is built by appending through a Writer, so
// byte order is decided only here.
struct Writer {
    Bytes bytes;
    void Byte(uint8_t v) { bytes.push_back(v); }
    void Word(uint16_t v)
    {
        Byte(static_cast<uint8_t>(v));
        Byte(static_cast<uint8_t>(v >> 8));
    }
    void Dword(uint32_t v)
    {
        Word(static_cast<uint16_t>(v));
        Word(static_cast<uint16_t>(v >> 16));
    }
    // Writes the units and then a zero terminator, so an empty text is a single zero unit.
    void Text(const std::u16string& text)
    {
        for (char16_t c : text)
            Word(c);
        Word(0);
    }
    // A number as 0xFFFF and the number, a text as itself, nothing as a zero unit.
    void TextOrNumber(const Key& key)
    {
        // A key with id 0 is a text key, so an empty menu or class comes out as one zero unit.
        if (key.id) {
            Word(0xFFFF);
            Word(key.id);
        } else {
            Text(key.text);
        }
    }
    // Pads relative to the start of this Writer's buffer. Alignment therefore holds for the
    // resource only because the container also aligns each data block.
    void Align(size_t n)
    {
        while (bytes.size() % n)
            Byte(0);
    }
};

// Folds ASCII letters only; any other unit, including non-ASCII letters, compares by its raw
// value.
uint16_t Lower(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? static_cast<uint16_t>(c - u'A' + u'a') : static_cast<uint16_t>(c);
}

}  // namespace

// Named keys sort before numbered ones. Names compare case-insensitively unit by unit, and numbers
// compare numerically. Example: "abc" < "ABD" < 1 < 2.
bool KeyLess(const Key& a, const Key& b)
{
    if (a.id == 0 && b.id == 0)
        return std::lexicographical_compare(a.text.begin(), a.text.end(), b.text.begin(), b.text.end(),
                                            [](char16_t x, char16_t y) { return Lower(x) < Lower(y); });
    if (a.id == 0 || b.id == 0)
        return a.id == 0;
    return a.id < b.id;
}

// Equivalence under KeyLess, so "Icon" and "ICON" count as the same key.
bool KeySame(const Key& a, const Key& b)
{
    return !KeyLess(a, b) && !KeyLess(b, a);
}

// For messages only: a number is shown in decimal, and a name is quoted with each non-ASCII unit
// shown as "?".
std::string KeyText(const Key& key)
{
    if (key.id)
        return std::to_string(key.id);
    std::string text;
    for (char16_t c : key.text)
        text += c < 0x80 ? static_cast<char>(c) : '?';
    return "\"" + text + "\"";
}

// The lead byte picks the sequence length. Every continuation byte must be 10xxxxxx. Truncated
// sequences, surrogate code points and values above 0x10FFFF fail.
std::u16string Utf16(const std::string& utf8)
{
    std::u16string out;
    for (size_t i = 0; i < utf8.size();) {
        auto byte = static_cast<unsigned char>(utf8[i]);
        uint32_t code;
        size_t length;
        if (byte < 0x80) {
            code = byte;
            length = 1;
        } else if ((byte & 0xE0) == 0xC0) {
            code = byte & 0x1F;
            length = 2;
        } else if ((byte & 0xF0) == 0xE0) {
            code = byte & 0x0F;
            length = 3;
        } else if ((byte & 0xF8) == 0xF0) {
            code = byte & 0x07;
            length = 4;
        } else {
            throw Failure("text is not UTF-8");
        }
        if (i + length > utf8.size())
            throw Failure("text is not UTF-8");
        for (size_t k = 1; k < length; ++k) {
            auto next = static_cast<unsigned char>(utf8[i + k]);
            if ((next & 0xC0) != 0x80)
                throw Failure("text is not UTF-8");
            code = (code << 6) | (next & 0x3F);
        }
        if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            throw Failure("text is not UTF-8");
        // A code point above U+FFFF becomes a surrogate pair. Example: U+1F600 minus 0x10000 is
        // 0xF600, giving 0xD83D and 0xDE00.
        if (code >= 0x10000) {
            code -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (code >> 10));
            out += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
        } else {
            out += static_cast<char16_t>(code);
        }
        i += length;
    }
    return out;
}

// Words 1 and 0xFFFF start the extended template. They are followed by the help id, styles, item
// count, rectangle, menu, class and caption. The font fields are written only when dialog.font is
// set, which is exactly when the Compiler adds DS_SETFONT to the style.
Bytes DialogTemplate(const Dialog& dialog)
{
    Writer w;
    w.Word(1);
    w.Word(0xFFFF);
    w.Dword(dialog.help);
    w.Dword(dialog.exStyle);
    w.Dword(dialog.style);
    // The count is 16 bits; the Compiler rejects more than 65535 controls before this cast.
    w.Word(static_cast<uint16_t>(dialog.items.size()));
    // Coordinates are signed 16-bit values stored as their two's-complement words.
    for (int16_t v : {dialog.x, dialog.y, dialog.cx, dialog.cy})
        w.Word(static_cast<uint16_t>(v));
    w.TextOrNumber(dialog.menu);
    w.TextOrNumber(dialog.cls);
    w.Text(dialog.caption);
    if (dialog.font) {
        w.Word(dialog.points);
        w.Word(dialog.weight);
        w.Byte(dialog.italic);
        w.Byte(dialog.charset);
        w.Text(dialog.face);
    }
    for (const DialogItem& item : dialog.items) {
        // Each item starts on a 4-byte boundary, measured from the template's start.
        w.Align(4);
        w.Dword(item.help);
        w.Dword(item.exStyle);
        w.Dword(item.style);
        for (int16_t v : {item.x, item.y, item.cx, item.cy})
            w.Word(static_cast<uint16_t>(v));
        w.Dword(item.id);
        w.TextOrNumber(item.cls);
        w.TextOrNumber(item.title);
        w.Word(0);  // no creation data
    }
    return w.bytes;
}

namespace {

// Writes depth-first: a popup writes its flags and text, with no id, and then its children at
// once. The last item of each level gets MF_END, which marks where a level stops. The Compiler
// refuses empty menus and popups, so every level has such an item.
void WriteMenuItems(Writer& w, const std::vector<MenuItem>& items)
{
    for (size_t i = 0; i < items.size(); ++i) {
        const MenuItem& item = items[i];
        uint16_t flags = item.flags;
        if (item.popup)
            flags |= 0x0010;  // MF_POPUP
        if (i + 1 == items.size())
            flags |= 0x0080;  // MF_END
        w.Word(flags);
        if (!item.popup)
            w.Word(item.id);
        w.Text(item.text);
        if (item.popup)
            WriteMenuItems(w, item.items);
    }
}

}  // namespace

Bytes MenuTemplate(const std::vector<MenuItem>& items)
{
    Writer w;
    w.Word(0);  // version
    w.Word(0);  // header size
    WriteMenuItems(w, items);
    return w.bytes;
}

// Always writes sixteen counted strings without terminators; an unused slot is a zero count.
// Example: only "Hi" in slot 0 gives 02 00 48 00 69 00 followed by fifteen 00 00 pairs, 36 bytes
// in all.
Bytes StringBlock(const std::vector<std::u16string>& strings)
{
    Writer w;
    for (size_t i = 0; i < 16; ++i) {
        const std::u16string text = i < strings.size() ? strings[i] : std::u16string();
        w.Word(static_cast<uint16_t>(text.size()));
        for (char16_t c : text)
            w.Word(c);
    }
    return w.bytes;
}

// True when every pixel's alpha byte is 0xFF; an image with no pixels counts as opaque.
bool Image::Opaque() const
{
    return std::all_of(pixels.begin(), pixels.end(), [](uint32_t p) { return (p >> 24) == 0xFF; });
}

// Returns the whole file. It fails for folders, for files that are not regular, and for anything
// above kMaxInputBytes.
Bytes ReadFileBytes(const std::string& path)
{
    // Not blocking, so that a FIFO without a writer cannot hold the open.
    struct File {
        int fd;
        ~File()
        {
            if (fd >= 0)
                close(fd);
        }
    } file{open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
    // Reads errno when it is called, so it must run right after the call that failed.
    auto cannotRead = [&path] { return Failure("cannot read " + path + ": " + std::strerror(errno)); };
    struct stat info;
    if (file.fd < 0 || fstat(file.fd, &info) != 0)
        throw cannotRead();
    if (S_ISDIR(info.st_mode))
        throw Failure(path + " is a folder");
    if (!S_ISREG(info.st_mode))
        throw Failure(path + " is no regular file");
    // The message is built once because both the stat check and the read loop can fail with it.
    const std::string tooLarge = path + " is larger than " + std::to_string(kMaxInputBytes >> 20) + " MiB";
    // An oversized file fails here before any reading; the loop checks again in case the file
    // grows meanwhile.
    if (static_cast<unsigned long long>(info.st_size) > kMaxInputBytes)
        throw Failure(tooLarge);
    // To its end, which a file that grows meanwhile reaches at the limit.
    Bytes bytes;
    uint8_t buffer[65536];
    for (;;) {
        // EINTR retries the read; short reads just loop, and n == 0 marks the end of the file.
        const ssize_t n = read(file.fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw cannotRead();
        if (n == 0)
            return bytes;
        if (bytes.size() + static_cast<size_t>(n) > kMaxInputBytes)
            throw Failure(tooLarge);
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
}

Image ReadPng(const std::string& path)
{
    Bytes bytes = ReadFileBytes(path);
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size()))
        throw Failure(path + " is no PNG image: " + png.message);
    // Checked from the header before any pixel memory is allocated, so the resize below stays
    // within kMaxImageSide squared pixels.
    if (png.width > kMaxImageSide || png.height > kMaxImageSide) {
        png_image_free(&png);
        throw Failure(path + ": an image is at most " + std::to_string(kMaxImageSide) + " pixels wide and high");
    }
    // Setting format after begin_read selects the output layout: four bytes per pixel in B, G, R,
    // A order.
    png.format = PNG_FORMAT_BGRA;
    Image image;
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    image.pixels.resize(static_cast<size_t>(png.width) * png.height);
    // A row stride of 0 asks libpng for tightly packed rows, which matches pixels holding exactly
    // width times height words.
    if (!png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr)) {
        png_image_free(&png);
        throw Failure(path + " is a damaged PNG image: " + png.message);
    }
    // BGRA bytes are 0xAARRGGBB little-endian words already.
    return image;
}

namespace {

// A 40-byte info header: size, width, height, one plane, bit count, uncompressed, image size, then
// four zero resolution and palette fields.
void InfoHeader(Writer& w, int width, int height, int bits, uint32_t imageSize)
{
    w.Dword(40);
    w.Dword(static_cast<uint32_t>(width));
    w.Dword(static_cast<uint32_t>(height));
    w.Word(1);
    w.Word(static_cast<uint16_t>(bits));
    w.Dword(0);  // BI_RGB
    w.Dword(imageSize);
    w.Dword(0);
    w.Dword(0);
    w.Dword(0);
    w.Dword(0);
}

// The image's rows bottom first, each padded to 4 bytes.
void Rows(Writer& w, const Image& image, int bits)
{
    // Stored bottom-up: the last image row comes first, which matches the positive height in the
    // header.
    for (int y = image.height - 1; y >= 0; --y) {
        size_t start = w.bytes.size();
        for (int x = 0; x < image.width; ++x) {
            uint32_t p = image.pixels[static_cast<size_t>(y) * image.width + x];
            // Writes blue, green and red from the 0xAARRGGBB word, and alpha only at 32 bits.
            w.Byte(static_cast<uint8_t>(p));
            w.Byte(static_cast<uint8_t>(p >> 8));
            w.Byte(static_cast<uint8_t>(p >> 16));
            if (bits == 32)
                w.Byte(static_cast<uint8_t>(p >> 24));
        }
        while ((w.bytes.size() - start) % 4)
            w.Byte(0);
    }
}

// Bytes per row, rounded up to whole 32-bit words. Example: width 3 gives (72+31)/32*4 = 12 bytes
// at 24 bits, and (3+31)/32*4 = 4 bytes at 1 bit.
uint32_t RowBytes(int width, int bits)
{
    return static_cast<uint32_t>((width * bits + 31) / 32 * 4);
}

}  // namespace

// A fully opaque image drops alpha and uses 24 bits; any transparency keeps 32.
Bytes BitmapDib(const Image& image)
{
    const int bits = image.Opaque() ? 24 : 32;
    Writer w;
    InfoHeader(w, image.width, image.height, bits, RowBytes(image.width, bits) * image.height);
    Rows(w, image, bits);
    return w.bytes;
}

// The header's height is doubled because the colour rows are followed by a 1-bit mask of the same
// height. The image size counts both parts.
Bytes IconDib(const Image& image)
{
    Writer w;
    const uint32_t maskRow = RowBytes(image.width, 1);
    InfoHeader(w, image.width, image.height * 2, 32,
               (RowBytes(image.width, 32) + maskRow) * static_cast<uint32_t>(image.height));
    Rows(w, image, 32);
    for (int y = image.height - 1; y >= 0; --y) {
        Bytes row(maskRow, 0);
        for (int x = 0; x < image.width; ++x) {
            // A mask bit is set only for pixels with alpha 0, most significant bit first. Partly
            // transparent pixels leave it clear and rely on the alpha channel.
            if ((image.pixels[static_cast<size_t>(y) * image.width + x] >> 24) == 0)
                row[static_cast<size_t>(x / 8)] |= static_cast<uint8_t>(0x80 >> (x % 8));
        }
        w.bytes.insert(w.bytes.end(), row.begin(), row.end());
    }
    return w.bytes;
}

// Starts with a reserved 0, type 1 for icons or 2 for cursors, and the entry count. Icon entries
// store width and height in a byte each, with 256 written as 0. Cursor entries store them as
// words, with the height doubled for the mask. Every entry then gives the planes, the bit count,
// the byte size of the image resource and the number under which that image was added.
Bytes GroupDirectory(const std::vector<GroupEntry>& entries, bool cursors)
{
    Writer w;
    w.Word(0);
    w.Word(cursors ? 2 : 1);
    w.Word(static_cast<uint16_t>(entries.size()));
    for (const GroupEntry& entry : entries) {
        if (cursors) {
            w.Word(static_cast<uint16_t>(entry.width));
            w.Word(static_cast<uint16_t>(entry.height * 2));
        } else {
            w.Byte(static_cast<uint8_t>(entry.width >= 256 ? 0 : entry.width));
            w.Byte(static_cast<uint8_t>(entry.height >= 256 ? 0 : entry.height));
            w.Byte(0);  // colours: more than 256
            w.Byte(0);
        }
        w.Word(1);   // planes
        w.Word(32);  // bits per pixel
        w.Dword(entry.bytes);
        w.Word(entry.id);
    }
    return w.bytes;
}

}  // namespace rescomp
