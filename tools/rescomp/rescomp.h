// rescomp: compiles a module's resources/resources.txt into the resource
// container of tessel/rescontainer.h. The parts: the manifest reader
// (manifest.cpp), the binary forms of templates, string blocks and images
// (forms.cpp), the container and its embedding source (container.cpp) and
// the table of constant names (constants.cpp).
#pragma once

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace rescomp {

using Bytes = std::vector<uint8_t>;

// A failure of the manifest, reported as "file:line: message".
struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A type or name: a number from 1 to 0xFFFF, or a text.
struct Key {
    uint16_t id = 0;
    std::u16string text;
    static Key Number(uint16_t value) { return Key{value, {}}; }
    static Key Text(const std::u16string& value) { return Key{0, value}; }
};
// Texts before numbers; texts without case.
bool KeyLess(const Key& a, const Key& b);
bool KeySame(const Key& a, const Key& b);
std::string KeyText(const Key& key);

struct Resource {
    Key type;
    Key name;
    uint16_t language = 0;
    Bytes data;
    std::string where;  // file:line of its definition
};

// UTF-8 text to UTF-16 units; Failure for bad UTF-8.
std::u16string Utf16(const std::string& utf8);

// The value of a constant of the layer's headers; false when unknown.
bool LookupConstant(const std::string& name, uint32_t* value);

// The binary forms.
struct DialogItem {
    uint32_t help = 0;
    uint32_t exStyle = 0;
    uint32_t style = 0;
    int16_t x = 0, y = 0, cx = 0, cy = 0;
    uint32_t id = 0;
    Key cls;    // a predefined class is stored as its number (0x80 Button ... 0x85 ComboBox)
    Key title;  // a number: the title is a resource number
};
struct Dialog {
    uint32_t help = 0;
    uint32_t exStyle = 0;
    uint32_t style = 0;
    int16_t x = 0, y = 0, cx = 0, cy = 0;
    Key menu;  // none when 0 and empty
    Key cls;
    std::u16string caption;
    bool font = false;
    uint16_t points = 0;
    uint16_t weight = 0;
    uint8_t italic = 0;
    uint8_t charset = 1;
    std::u16string face;
    std::vector<DialogItem> items;
};
Bytes DialogTemplate(const Dialog& dialog);

struct MenuItem {
    uint16_t flags = 0;  // MF_GRAYED, MF_DISABLED, MF_CHECKED, MF_SEPARATOR; MF_POPUP and MF_END are set here
    uint16_t id = 0;
    std::u16string text;
    std::vector<MenuItem> items;  // a pop-up's
    bool popup = false;
};
Bytes MenuTemplate(const std::vector<MenuItem>& items);

// 16 counted strings.
Bytes StringBlock(const std::vector<std::u16string>& strings);

// A PNG file as 32-bit BGRA, top row first.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;  // 0xAARRGGBB
    bool Opaque() const;
};
// The limits of what a manifest names (and of the manifest): a regular file
// of at most 16 MiB, an image at most 4096 pixels wide and high.
constexpr size_t kMaxInputBytes = size_t{16} << 20;
constexpr unsigned kMaxImageSide = 4096;
Image ReadPng(const std::string& path);  // Failure when unreadable
// A file's bytes; Failure for one that cannot be read, a folder, a FIFO, a
// device or anything else that is no regular file, and one over the limit.
Bytes ReadFileBytes(const std::string& path);
// A DIB without file header: 24 bits for an opaque image, else 32 with alpha.
Bytes BitmapDib(const Image& image);
// An icon or cursor image: a 32-bit DIB whose height counts the image and
// its AND mask (set where alpha is 0).
Bytes IconDib(const Image& image);
// A group directory of icons (14-byte entries) or cursors.
struct GroupEntry {
    int width = 0;
    int height = 0;
    uint32_t bytes = 0;
    uint16_t id = 0;
};
Bytes GroupDirectory(const std::vector<GroupEntry>& entries, bool cursors);

// The manifest's resources, in definition order; Failure with file and line.
// The files it names are looked for in its folder, then in artFolder (when
// given): the folder of the pictures that tools/skinart draws for it.
std::vector<Resource> ReadManifest(const std::string& path, std::vector<std::string>* inputs,
                                   const std::string& artFolder = std::string());

// The container of the resources, and the C++ source that embeds it.
Bytes Container(std::vector<Resource> resources);
std::string EmbeddingSource(const Bytes& container);

}  // namespace rescomp
