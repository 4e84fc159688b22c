#include "font_engine.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <map>
#include <mutex>
#include <tuple>
#include <unordered_map>

#include "win/debug.h"

namespace tessel::platform::gdi {

namespace {

std::atomic<bool> allFacesTest{false};
std::atomic<size_t> renderedGlyphs{0};

// No screen shows a taller character cell than a 4K screen's 2160 pixels: a
// face is never sized beyond it, so that a huge request (a template's 32768
// points, a height of INT_MIN) costs what the largest face costs.
constexpr LONG kMaxCell = 2160;

// The logical height a face is made for: a cell (positive) or an em
// (negative) whose cell, cellPerEm times the em, is at most kMaxCell; a
// taller request gives the kMaxCell cell.
LONG FaceHeight(LONG height, double cellPerEm)
{
    if (height > kMaxCell)
        return kMaxCell;
    // A pixel short of the bound, as the cell's parts are rounded each.
    if (height < 0 && (height < -kMaxCell || -height * cellPerEm > kMaxCell - 1))
        return kMaxCell;
    return height;
}

// The families a face name is drawn with, nearest first: the installed
// Debian families whose widths come closest to the face's, so that texts fit
// the boxes the dialogs were laid out for (measured with the dialogs' own
// texts: tools/packages.txt names the packages). A face without families of
// its own, and a face none of whose families is installed, is DejaVu Sans.
struct FaceFamilies {
    const wchar_t* face;
    std::vector<const char*> families;
};

constexpr const char* kFallbackFamily = "DejaVu Sans";

const std::vector<FaceFamilies>& FamilyTable()
{
    static const std::vector<FaceFamilies> table = {
        {L"Segoe UI", {"Liberation Sans", "DejaVu Sans Condensed"}},
        {L"MS Shell Dlg", {"Liberation Sans", "DejaVu Sans Condensed"}},
        {L"MS Sans Serif", {"Liberation Sans", "DejaVu Sans Condensed"}},
        {L"Tahoma", {"Liberation Sans", "DejaVu Sans Condensed"}},
        {L"Arial", {"Liberation Sans"}},
        {L"", {}},  // every other name
    };
    return table;
}

// FreeType and fontconfig, started on first use and released when the
// library leaves the process, so that nothing of theirs outlives it.
class Engine {
public:
    ~Engine()
    {
        std::lock_guard<std::mutex> guard(lock);
        alive = false;
        if (library)
            FT_Done_FreeType(library);  // with every face still open
        if (fontconfigStarted)
            FcFini();
    }

    // Under lock: the library, started on first use; null when FreeType fails.
    FT_Library Library()
    {
        if (!library && !failed && FT_Init_FreeType(&library) != 0) {
            library = nullptr;
            failed = true;
        }
        return library;
    }

    // Under lock: the file of the face's family in that weight: the first of
    // its families that fontconfig has, else DejaVu Sans; empty when there is
    // none of them.
    const std::string& File(const FaceFamilies& families, bool bold)
    {
        auto key = std::make_pair(&families, bold);
        auto found = files.find(key);
        if (found != files.end())
            return found->second;
        std::string file;
        for (const char* family : families.families) {
            file = Find(family, bold);
            if (!file.empty())
                break;
        }
        if (file.empty())
            file = Find(kFallbackFamily, bold);
        if (file.empty())
            OutputDebugStringA("gdi: DejaVu Sans not found; text uses the test font\n");
        return files.emplace(key, file).first->second;
    }

    std::mutex lock;
    bool alive = true;
    std::map<std::tuple<int, LONG, bool>, std::weak_ptr<FontFace>> faces;  // kind or family, height, italic

private:
    // The file fontconfig matches to the family in that weight, when the
    // match is that family (fontconfig answers every request with some font).
    std::string Find(const char* family, bool bold)
    {
        if (!fontconfigStarted) {
            if (!FcInit())
                return std::string();
            fontconfigStarted = true;
        }
        FcPattern* pattern = FcPatternCreate();
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
        FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
        FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcPattern* match = FcFontMatch(nullptr, pattern, &result);
        std::string file;
        FcChar8* path = nullptr;
        if (match && IsFamily(match, family) && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch)
            file = reinterpret_cast<char*>(path);
        if (match)
            FcPatternDestroy(match);
        FcPatternDestroy(pattern);
        return file;
    }

    // Whether one of the font's family names is the family (a condensed
    // cut is listed under its own name and its family's).
    static bool IsFamily(FcPattern* font, const char* family)
    {
        FcChar8* name = nullptr;
        for (int i = 0; FcPatternGetString(font, FC_FAMILY, i, &name) == FcResultMatch; ++i)
            if (FcStrCmpIgnoreCase(name, reinterpret_cast<const FcChar8*>(family)) == 0)
                return true;
        return false;
    }

    FT_Library library = nullptr;
    bool failed = false;
    bool fontconfigStarted = false;
    std::map<std::pair<const FaceFamilies*, bool>, std::string> files;
};

Engine& TheEngine()
{
    static Engine engine;
    return engine;
}

// The character height of a logical height in the test font's terms.
int TestEm(LONG height)
{
    if (height == 0)
        height = 16;
    return std::max(1, height < 0 ? static_cast<int>(-height) : static_cast<int>(height) * 4 / 5);
}

class TestFace : public FontFace {
public:
    explicit TestFace(LONG height) : em_(TestEm(height))
    {
        int cell = height > 0 ? static_cast<int>(height) : em_ + em_ / 4;
        metrics_.height = cell;
        metrics_.ascent = cell - cell / 5;
        metrics_.descent = cell / 5;
        metrics_.internalLeading = cell - em_;
        metrics_.aveCharWidth = std::max(1, em_ / 2);
        metrics_.maxCharWidth = std::max(1, em_ / 2);
        metrics_.underlineOffset = std::min(1, metrics_.descent);
        metrics_.strikeOffset = em_ / 3;
        metrics_.truetype = false;
    }

    const FaceMetrics& Metrics() const override { return metrics_; }

    int Advance(uint32_t codePoint) override { return codePoint == ' ' ? std::max(1, em_ / 4) : std::max(1, em_ / 2); }

    Glyph GlyphOf(uint32_t codePoint) override
    {
        ++renderedGlyphs;
        Glyph glyph;
        glyph.advance = Advance(codePoint);
        if (codePoint == ' ')
            return glyph;
        glyph.width = std::max(0, glyph.advance - 1);
        glyph.rows = std::max(1, 3 * em_ / 4);
        glyph.top = glyph.rows;
        glyph.coverage.assign(static_cast<size_t>(glyph.width * glyph.rows), 255);
        return glyph;
    }

private:
    int em_;
    FaceMetrics metrics_;
};

// The symbols of the layer's "Marlett": caption-button, arrow, check, radio
// and grip glyphs, each in a square one em wide, drawn bilevel.
class SymbolFace : public FontFace {
public:
    explicit SymbolFace(LONG height) : em_(height == 0 ? 13 : std::max(1, static_cast<int>(std::abs(height))))
    {
        metrics_.height = em_;
        metrics_.ascent = em_;
        metrics_.aveCharWidth = em_;
        metrics_.maxCharWidth = em_;
        metrics_.truetype = false;
    }

    const FaceMetrics& Metrics() const override { return metrics_; }
    int Advance(uint32_t) override { return em_; }

    Glyph GlyphOf(uint32_t codePoint) override
    {
        ++renderedGlyphs;
        Glyph glyph;
        glyph.advance = em_;
        glyph.width = em_;
        glyph.rows = em_;
        glyph.top = em_;
        glyph.coverage.assign(static_cast<size_t>(em_ * em_), 0);
        for (int y = 0; y < em_; ++y)
            for (int x = 0; x < em_; ++x)
                if (Inside(codePoint, x, y))
                    glyph.coverage[static_cast<size_t>(y * em_ + x)] = 255;
        return glyph;
    }

private:
    bool Inside(uint32_t symbol, int x, int y) const
    {
        const double e = em_;
        const double u = (x + 0.5) / e, v = (y + 0.5) / e;
        const double line = std::max(1.0, std::round(e / 9.0)) / e;  // one stroke
        auto box = [&](double l, double t, double r, double b) { return u >= l && u < r && v >= t && v < b; };
        auto frame = [&](double l, double t, double r, double b, double top) {
            return box(l, t, r, b) && !box(l + line, t + top, r - line, b - line);
        };
        // Distance from the centre, in pixels, for the round glyphs.
        const double dx = x + 0.5 - e / 2, dy = y + 0.5 - e / 2;
        const double distance = std::sqrt(dx * dx + dy * dy);
        const double radius = e / 2;
        const bool upperLeft = x + y < em_ - 1;
        switch (symbol) {
        case '0':  // minimise
            return box(0.2, 0.68, 0.62, 0.68 + 2 * line);
        case '1':  // maximise
            return frame(0.15, 0.15, 0.85, 0.8, 2 * line);
        case '2':  // restore
            return frame(0.35, 0.12, 0.85, 0.55, 2 * line) || frame(0.15, 0.38, 0.65, 0.82, 2 * line);
        case 'r': {  // close
            if (!box(0.2, 0.2, 0.8, 0.8))
                return false;
            double reach = line * 0.75;
            return std::abs(u - v) <= reach || std::abs(u + v - 1) <= reach;
        }
        case '3':  // arrow left
            return Triangle(x, y, -1, 0);
        case '4':  // arrow right
        case '8':  // menu arrow
            return Triangle(x, y, 1, 0);
        case '5':  // arrow up
            return Triangle(x, y, 0, -1);
        case '6':  // arrow down
            return Triangle(x, y, 0, 1);
        case 'a': {  // check mark: down from the left, then up to the right
            double width = 2.5 * line;
            double down = std::abs((v - 0.45) - (u - 0.2)), up = std::abs((v - 0.75) + (u - 0.45));
            return (u >= 0.2 && u < 0.45 && down < width / 1.4) || (u >= 0.45 && u < 0.82 && up < width / 1.4);
        }
        case 'h':  // bullet
            return distance < radius / 3;
        case 'i':  // radio dot
            return distance < radius / 2.6;
        case 'j':  // radio: outer ring, upper left
            return distance < radius && distance >= radius - 1 && upperLeft;
        case 'k':  // outer ring, lower right
            return distance < radius && distance >= radius - 1 && !upperLeft;
        case 'l':  // inner ring, upper left
            return distance < radius - 1 && distance >= radius - 2 && upperLeft;
        case 'm':  // inner ring, lower right
            return distance < radius - 1 && distance >= radius - 2 && !upperLeft;
        case 'n':  // radio face
            return distance < radius - 2;
        case 'o':  // size grip, light lines
            return x + y >= em_ && (x + y - em_) % 4 == 0;
        case 'p':  // size grip, dark lines
            return x + y >= em_ && (x + y - em_) % 4 != 0 && (x + y - em_) % 4 != 3;
        default:
            return false;
        }
    }

    // A solid triangle pointing in direction (dx, dy), centred in the square:
    // (em + 2) / 4 rows from its base to its tip.
    bool Triangle(int x, int y, int dx, int dy) const
    {
        int height = std::max(1, (em_ + 2) / 4);
        int centre = (em_ - 1) / 2;
        int start = (em_ - height) / 2;
        int along = dx ? x : y;
        int across = dx ? y : x;
        int fromBase = dx + dy > 0 ? along - start : start + height - 1 - along;
        if (fromBase < 0 || fromBase >= height)
            return false;
        int half = height - 1 - fromBase;
        return across >= centre - half && across <= centre + half;
    }

    int em_;
    FaceMetrics metrics_;
};

class FreeTypeFace : public FontFace {
public:
    static std::shared_ptr<FontFace> Open(Engine& engine, const std::string& file, LONG height, bool italic)
    {
        FT_Library library = engine.Library();
        FT_Face face = nullptr;
        if (!library || file.empty() || FT_New_Face(library, file.c_str(), 0, &face) != 0)
            return nullptr;
        auto opened = std::shared_ptr<FreeTypeFace>(new FreeTypeFace(face));
        if (!opened->Size(height, italic)) {
            FT_Done_Face(face);
            opened->face_ = nullptr;  // the caller holds the engine's lock
            return nullptr;
        }
        return opened;
    }

    ~FreeTypeFace() override
    {
        if (!face_)
            return;
        Engine& engine = TheEngine();
        std::lock_guard<std::mutex> guard(engine.lock);
        if (engine.alive)
            FT_Done_Face(face_);
    }

    const FaceMetrics& Metrics() const override { return metrics_; }

    // From the outline's metrics: measuring renders nothing, whatever the size.
    int Advance(uint32_t codePoint) override
    {
        Engine& engine = TheEngine();
        std::lock_guard<std::mutex> guard(engine.lock);
        auto rendered = glyphs_.find(codePoint);
        if (rendered != glyphs_.end())
            return rendered->second.advance;
        auto found = advances_.find(codePoint);
        if (found != advances_.end())
            return found->second;
        int advance = 0;
        if (engine.alive && FT_Load_Char(face_, codePoint, FT_LOAD_DEFAULT) == 0)
            advance = static_cast<int>((face_->glyph->advance.x + 32) >> 6);
        return advances_.emplace(codePoint, advance).first->second;
    }

    Glyph GlyphOf(uint32_t codePoint) override { return Cached(codePoint); }

private:
    explicit FreeTypeFace(FT_Face face) : face_(face) {}

    bool Size(LONG height, bool italic)
    {
        const TT_OS2* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face_, FT_SFNT_OS2));
        const TT_HoriHeader* hhea = static_cast<TT_HoriHeader*>(FT_Get_Sfnt_Table(face_, FT_SFNT_HHEA));
        if (!os2 || !hhea || os2->usWinAscent + os2->usWinDescent == 0)
            return false;
        const double units = face_->units_per_EM;
        const double cellUnits = os2->usWinAscent + os2->usWinDescent;
        if (height == 0)
            height = 16;
        height = FaceHeight(height, cellUnits / units);
        // A positive height is the cell (ascent and descent), a negative one the em.
        double em = height > 0 ? height * units / cellUnits : -static_cast<double>(height);
        if (FT_Set_Char_Size(face_, 0, static_cast<FT_F26Dot6>(std::lround(em * 64)), 72, 72) != 0)
            return false;
        double scale = em / units;
        metrics_.ascent = static_cast<int>(std::lround(os2->usWinAscent * scale));
        metrics_.descent = height > 0 ? static_cast<int>(height) - metrics_.ascent
                                      : static_cast<int>(std::lround(os2->usWinDescent * scale));
        metrics_.height = metrics_.ascent + metrics_.descent;
        metrics_.internalLeading = std::max(0, metrics_.height - static_cast<int>(std::lround(em)));
        double lineUnits = hhea->Ascender - hhea->Descender + hhea->Line_Gap;
        metrics_.externalLeading = std::max(0, static_cast<int>(std::lround((lineUnits - cellUnits) * scale)));
        metrics_.aveCharWidth = std::max(1, static_cast<int>(std::lround(os2->xAvgCharWidth * scale)));
        metrics_.maxCharWidth =
            std::max(1, static_cast<int>(std::lround((face_->bbox.xMax - face_->bbox.xMin) * scale)));
        metrics_.underlineOffset = std::max(1, static_cast<int>(std::lround(-face_->underline_position * scale)));
        metrics_.underlineThickness = std::max(1, static_cast<int>(std::lround(face_->underline_thickness * scale)));
        metrics_.strikeOffset = static_cast<int>(std::lround(os2->yStrikeoutPosition * scale));
        metrics_.strikeThickness = std::max(1, static_cast<int>(std::lround(os2->yStrikeoutSize * scale)));
        if (italic) {
            FT_Matrix slant = {0x10000, 0x0366A, 0, 0x10000};  // about 12 degrees
            FT_Set_Transform(face_, &slant, nullptr);
        }
        return true;
    }

    const Glyph& Cached(uint32_t codePoint)
    {
        Engine& engine = TheEngine();
        std::lock_guard<std::mutex> guard(engine.lock);
        auto found = glyphs_.find(codePoint);
        if (found != glyphs_.end())
            return found->second;
        Glyph glyph;
        ++renderedGlyphs;
        if (engine.alive && FT_Load_Char(face_, codePoint, FT_LOAD_DEFAULT) == 0 &&
            FT_Render_Glyph(face_->glyph, FT_RENDER_MODE_NORMAL) == 0) {
            FT_GlyphSlot slot = face_->glyph;
            glyph.advance = static_cast<int>((slot->advance.x + 32) >> 6);
            glyph.left = slot->bitmap_left;
            glyph.top = slot->bitmap_top;
            glyph.width = static_cast<int>(slot->bitmap.width);
            glyph.rows = static_cast<int>(slot->bitmap.rows);
            glyph.coverage.resize(static_cast<size_t>(glyph.width) * glyph.rows);
            for (int y = 0; y < glyph.rows; ++y)
                for (int x = 0; x < glyph.width; ++x)
                    glyph.coverage[static_cast<size_t>(y * glyph.width + x)] =
                        slot->bitmap.buffer[y * slot->bitmap.pitch + x];
        }
        return glyphs_.emplace(codePoint, std::move(glyph)).first->second;
    }

    FT_Face face_;
    FaceMetrics metrics_;
    std::unordered_map<uint32_t, Glyph> glyphs_;
    std::unordered_map<uint32_t, int> advances_;
};

enum FaceKind { kTest, kSymbol, kFamilies };  // kFamilies + 2 * row + bold

wchar_t Lower(wchar_t c)
{
    return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c;
}

}  // namespace

bool SameFaceName(const wchar_t* a, const wchar_t* b)
{
    for (; *a && *b; ++a, ++b)
        if (Lower(*a) != Lower(*b))
            return false;
    return *a == *b;
}

std::shared_ptr<FontFace> ResolveFace(const LOGFONTW& font)
{
    wchar_t face[LF_FACESIZE + 1] = {};
    std::copy(font.lfFaceName, font.lfFaceName + LF_FACESIZE, face);
    const std::vector<FaceFamilies>& table = FamilyTable();
    size_t row = 0;
    while (row + 1 < table.size() && !SameFaceName(face, table[row].face))
        ++row;
    const bool bold = font.lfWeight >= FW_SEMIBOLD;
    int kind = allFacesTest                        ? kTest
               : SameFaceName(face, L"Tessel Box") ? kTest
               : SameFaceName(face, L"Marlett")    ? kSymbol
                                                   : kFamilies + 2 * static_cast<int>(row) + (bold ? 1 : 0);
    bool italic = font.lfItalic && kind >= kFamilies;
    Engine& engine = TheEngine();
    std::lock_guard<std::mutex> guard(engine.lock);
    auto key = std::make_tuple(kind, font.lfHeight, italic);
    if (std::shared_ptr<FontFace> cached = engine.faces[key].lock())
        return cached;
    std::shared_ptr<FontFace> made;
    if (kind == kSymbol)
        made = std::make_shared<SymbolFace>(FaceHeight(font.lfHeight, 1.0));
    else if (kind != kTest)
        made = FreeTypeFace::Open(engine, engine.File(table[row], bold), font.lfHeight, italic);
    if (!made)
        made = std::make_shared<TestFace>(FaceHeight(font.lfHeight, 1.25));  // a cell of em + em / 4
    engine.faces[key] = made;
    return made;
}

const std::vector<std::wstring>& AliasFaces()
{
    static const std::vector<std::wstring> faces = {L"Segoe UI", L"MS Shell Dlg", L"MS Sans Serif",
                                                    L"Tahoma",   L"Arial",        L"Marlett"};
    return faces;
}

void SetAllFacesTestFont(bool on)
{
    allFacesTest = on;
}

size_t RenderedGlyphs()
{
    return renderedGlyphs;
}

}  // namespace tessel::platform::gdi
