// skinart's table of pictures, filled by the art files' registrars.
#include <algorithm>
#include <map>
#include <tuple>

#include "skinart.h"
#include "tessel/png.h"
#include "win/wtext.h"

namespace skinart {

namespace {

// Built on first use, whichever registrar runs first; only read once main() runs.
std::vector<Art>& Table()
{
    static std::vector<Art> art;
    return art;
}

// A word is non-empty and made only of ASCII letters, digits, '_' and '-', so it can hold no '/',
// '.' or space: "tick" passes, "a/b" and "a.b" fail.
bool IsWord(const std::string& text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    });
}

}  // namespace

Registrar::Registrar(std::vector<Art> art)
{
    // Each entry is moved out of the by-value vector and appended in the registrar's own order.
    for (Art& one : art)
        Table().push_back(std::move(one));
}

std::vector<const Art*> RegisteredArt()
{
    std::vector<const Art*> art;
    for (const Art& one : Table())
        art.push_back(&one);
    // Sorting by set, then name, gives --list and the writing a fixed order, whatever order the
    // registrars ran in; the pointers point into the table and stay valid only while it does not
    // grow.
    std::stable_sort(art.begin(), art.end(),
                     [](const Art* a, const Art* b) { return std::tie(a->set, a->name) < std::tie(b->set, b->name); });
    return art;
}

std::string ArtFaults()
{
    constexpr int kMaxSide = 4096;  // what rescomp takes
    std::string faults;
    std::map<std::pair<std::string, std::string>, int> named;
    for (const Art& art : Table()) {
        const std::string what = art.set + "/" + art.name;
        if (!IsWord(art.set))
            faults += what + ": the set is no word of letters, digits, '_' and '-'\n";
        // The stem is all but the last four characters: "tick.png" gives "tick" and ".png"; a name
        // of four characters or fewer, such as ".png", gives an empty stem and a fault.
        const std::string stem = art.name.size() > 4 ? art.name.substr(0, art.name.size() - 4) : std::string();
        if (stem.empty() || art.name.substr(stem.size()) != ".png" || !IsWord(stem))
            faults += what + ": the name is no word followed by \".png\"\n";
        if (art.size.cx < 1 || art.size.cy < 1 || art.size.cx > kMaxSide || art.size.cy > kMaxSide)
            faults += what + ": the size is not 1 to 4096 pixels a side\n";
        if (!art.draw)
            faults += what + ": no draw function\n";
        // A duplicate is reported once, at its second entry; a third copy only raises the count.
        if (++named[{art.set, art.name}] == 2)
            faults += what + ": drawn twice\n";
    }
    return faults;
}

bool WriteArt(const Art& art, const std::string& path)
{
    Canvas canvas(art.size.cx, art.size.cy);
    // The draw function changes the canvas's pixels in place; they are encoded before the canvas
    // is destroyed at the end of this function.
    art.draw(canvas);
    return tessel::platform::WritePng(canvas.bitmap(), tessel::platform::Utf8ToWide(path),
                                      art.alpha == Alpha::Opaque ? tessel::platform::PngAlpha::Opaque
                                                                 : tessel::platform::PngAlpha::Straight);
}

}  // namespace skinart
