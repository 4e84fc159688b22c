// skinart: draws the pictures that the modules' resources name, so that no
// hand-made binary art is checked in. Each module's art lives in a file of
// its own here (art_<module>.cpp) and registers itself with a static
// Registrar: a table of pictures, each with the set it belongs to (the
// folder below the build's art/ that its module's resources.txt is
// compiled with), its file name, size, alpha and draw function.
//
//     const skinart::Registrar kScoutArt({
//         {.set = "scout", .name = "tick.png", .size = {16, 16}, .draw = DrawTick},
//     });
//
// The build runs `skinart --set SET --out FOLDER` before it compiles the
// resources that name the set (tessel_art, cmake/TesselTargets.cmake), and
// rescomp looks for a manifest's files in that folder after the manifest's
// own (tools/skinart/README.md).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "win/bitmap.h"
#include "win/gdi.h"

namespace skinart {

// What a picture is drawn on: a memory DC over a 32-bit top-down DIB section
// whose pixels start as 0 (transparent black) and can be read and written
// directly (0xAARRGGBB, straight alpha). GDI's fills and lines write alpha 0.
class Canvas {
public:
    Canvas(int width, int height);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    HDC dc() const { return dc_; }
    HBITMAP bitmap() const { return bitmap_; }
    int width() const { return width_; }
    int height() const { return height_; }
    uint32_t& at(int x, int y) { return bits_[static_cast<size_t>(y) * width_ + x]; }

    // GDI's drawing in one colour, without a pen's outline where it fills.
    void Fill(const RECT& rect, COLORREF color);
    void Ellipse(const RECT& box, COLORREF color);
    void RoundRect(const RECT& box, int corner, COLORREF color);
    void Polygon(const std::vector<POINT>& points, COLORREF color);
    // A frame of width 1 just inside the rounded box (corner 0: a rectangle).
    void Frame(const RECT& box, int corner, COLORREF color);
    void Line(POINT from, POINT to, COLORREF color);  // the end point left out

    // Every pixel's alpha 255, its colour kept.
    void MakeOpaque();
    // Pixels of the key colour become 0 (transparent), the others opaque.
    void KeyToTransparent(COLORREF key);

private:
    void FillRegion(HRGN region, COLORREF color);

    int width_;
    int height_;
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ previous_ = nullptr;
    uint32_t* bits_ = nullptr;
};

enum class Alpha {
    Opaque,    // the file's alpha is 255 everywhere, whatever the drawing left
    Straight,  // the canvas's alpha bytes as the draw function left them
};

struct Art {
    // Every member has an initializer, so that an entry names what it has.
    std::string set{};   // a word: the folder <build>/art/<set>
    std::string name{};  // the file's name, ending in ".png"
    SIZE size{0, 0};     // 1 to 4096 pixels a side
    Alpha alpha = Alpha::Opaque;
    std::function<void(Canvas& canvas)> draw{};
};

// Registers a file's pictures while the program starts.
class Registrar {
public:
    explicit Registrar(std::vector<Art> art);
};

// The registered pictures, by set, then name.
std::vector<const Art*> RegisteredArt();
// What is wrong with the registered pictures (a set that is no word, a
// name without ".png" or with a folder, a size out of range, no draw
// function, two of one name in a set), one fault a line; empty when nothing.
std::string ArtFaults();

// The picture drawn into a PNG file (straight alpha); false when it
// cannot be written.
bool WriteArt(const Art& art, const std::string& path);

}  // namespace skinart
