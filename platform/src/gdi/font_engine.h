// The faces behind font objects: the installed families that stand for the
// faces asked for, through FreeType (found with fontconfig; DejaVu Sans when
// a family is missing), the built-in test font and the layer's "Marlett"
// symbols.
// Faces are shared between font objects of the same face, size and style.
// No face has a cell taller than 2160 pixels (a 4K screen): a font asked for
// more is made at that cell, whatever its logical height says.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "win/font.h"

namespace tessel::platform::gdi {

struct FaceMetrics {
    int height = 0;  // ascent + descent
    int ascent = 0;
    int descent = 0;
    int internalLeading = 0;
    int externalLeading = 0;
    int aveCharWidth = 0;
    int maxCharWidth = 0;
    int underlineOffset = 0;  // below the baseline
    int underlineThickness = 1;
    int strikeOffset = 0;  // above the baseline
    int strikeThickness = 1;
    bool truetype = true;
};

// One glyph: its advance and its coverage (0 to 255), whose top-left pixel
// lies left pixels right of the pen and top pixels above the baseline.
struct Glyph {
    int advance = 0;
    int left = 0;
    int top = 0;
    int width = 0;
    int rows = 0;
    std::vector<uint8_t> coverage;
};

class FontFace {
public:
    virtual ~FontFace() = default;
    virtual const FaceMetrics& Metrics() const = 0;
    // The glyph of a code point (a replacement box for one the face lacks).
    virtual Glyph GlyphOf(uint32_t codePoint) = 0;
    // The glyph's advance, from the face's metrics without an image.
    virtual int Advance(uint32_t codePoint) = 0;
};

// The face a logical font resolves to.
std::shared_ptr<FontFace> ResolveFace(const LOGFONTW& font);

// Face names compare without case (ASCII letters).
bool SameFaceName(const wchar_t* a, const wchar_t* b);

// The faces EnumFontFamiliesExW lists.
const std::vector<std::wstring>& AliasFaces();

// Every face resolves to the test font while set (tessel/gdi.h).
void SetAllFacesTestFont(bool on);

// The glyph images made so far (tessel/gdi.h).
size_t RenderedGlyphs();

}  // namespace tessel::platform::gdi
