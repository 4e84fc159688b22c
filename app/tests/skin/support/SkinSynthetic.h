// Synthetic skins for the tests: an INI text and images whose every frame
// (or nine-grid piece) is one flat, distinct colour, so that one pixel of a
// drawing names the frame, state and piece drawn. They are written in the
// folder form, or compiled by rescomp into the module form.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "testing/temp_folder.h"
#include "win/rect.h"
#include "win/types.h"

namespace skintest {

struct SyntheticImage {
    std::string name;  // as the INI names it ("PARTS\\BUTTON.PNG")
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;  // 0xAARRGGBB, top row first
    bool alpha = false;            // straight alpha written (else opaque)

    void Fill(const RECT& rect, uint32_t pixel);
    uint32_t at(int x, int y) const { return pixels[size_t(y) * width + x]; }
};

// count frames of frameWidth × frameHeight, side by side (horizontal) or
// stacked, frame i all colours[i] (0xRRGGBB, opaque).
SyntheticImage FlatFrames(const std::string& name, int frameWidth, int frameHeight,
                          const std::vector<uint32_t>& colours, bool horizontal);
// Frames stacked vertically, each a nine-grid of the margins (left, top,
// right, bottom) in nine colours: top-left, top, top-right, left, centre,
// right, bottom-left, bottom, bottom-right.
SyntheticImage NineGridFrames(const std::string& name, int frameWidth, int frameHeight, RECT margins,
                              const std::vector<std::array<uint32_t, 9>>& frames);

struct SyntheticSkin {
    std::string ini;  // the INI text, lines ended by "\n"
    std::string iniName = "SYNTH.INI";
    std::vector<SyntheticImage> images;

    // The folder form, folder/<skinName>; its path.
    std::wstring WriteFolder(const TempFolder& folder, const std::string& skinName = "synth.skin") const;
    // The module form compiled by rescomp into folder/<fileName>: the INI
    // in UTF-16LE with CR LF lines, the images as PNG resources, and an
    // index "THEMES_INI" when themes is not empty. Empty when rescomp fails
    // (its output in error).
    std::wstring WriteModule(const TempFolder& folder, const std::string& fileName = "synth.hskin",
                             const std::string& themes = std::string(), std::string* error = nullptr) const;
};

// Compiles a manifest's text (files in folder) into folder/<fileName>;
// the container's path, or empty with rescomp's output in error.
std::wstring CompileContainer(const TempFolder& folder, const std::string& manifest, const std::string& fileName,
                              std::string* error = nullptr);
// Every "." and "\" of a name as "_" (the module form's resource names).
std::string ResourceNameOf(const std::string& name);

}  // namespace skintest
