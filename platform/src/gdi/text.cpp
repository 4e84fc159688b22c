// Font objects and text output.
#include <algorithm>
#include <cstring>
#include <cwchar>
#include <utility>
#include <vector>

#include "paint.h"
#include "win/error.h"
#include "win/font.h"

namespace tessel::platform::gdi {

FontFace& Font::Face()
{
    // The face is resolved from logFont on first use only; call_once makes concurrent first
    // callers wait for that single resolution.
    std::call_once(resolved_, [this] { face_ = ResolveFace(logFont); });
    return *face_;
}

}  // namespace tessel::platform::gdi

using namespace tessel::platform::gdi;

namespace {

// One character of a text: its code point and the UTF-16 units it takes.
struct Character {
    uint32_t codePoint;
    UINT first;  // index of its first unit
    UINT units;
};

// Joins a high surrogate with a following low surrogate into one code point. An unpaired
// surrogate, or a high one in the last position, becomes its own one-unit character.
std::vector<Character> Characters(LPCWSTR text, UINT count)
{
    std::vector<Character> characters;
    for (UINT i = 0; i < count;) {
        uint32_t unit = static_cast<uint16_t>(text[i]);
        if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < count) {
            uint32_t low = static_cast<uint16_t>(text[i + 1]);
            if (low >= 0xDC00 && low < 0xE000) {
                // For example, D83D followed by DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
                // 0x1F600.
                characters.push_back({0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00), i, 2});
                i += 2;
                continue;
            }
        }
        characters.push_back({unit, i, 1});
        ++i;
    }
    return characters;
}

// Where each character starts along a line of text, and the line's width,
// with the DC's pending justification; consume uses up the blanks it spreads over.
struct Layout {
    std::vector<Character> characters;
    std::vector<int> offsets;
    int width = 0;
};

// Offsets accumulate advances: either the caller's per-unit advances summed over a character's
// units, or the face's advance for the code point. Only spaces take justification, and only while
// breaks remain.
Layout LayOut(DeviceContext& dc, FontFace& face, LPCWSTR text, UINT count, const INT* advances, bool consume)
{
    Layout layout;
    layout.characters = Characters(text, count);
    int extra = dc.state.justifyExtra;
    int breaks = dc.state.justifyCount;
    int pen = 0;
    for (const Character& c : layout.characters) {
        layout.offsets.push_back(pen);
        int advance = 0;
        if (advances) {
            for (UINT u = 0; u < c.units; ++u)
                advance += advances[c.first + u];
        } else {
            advance = face.Advance(c.codePoint);
        }
        if (c.codePoint == ' ' && breaks > 0) {
            // The blanks still to come share what is left; earlier ones get the odd pixels.
            int share = extra >= 0 ? (extra + breaks - 1) / breaks : extra / breaks;
            advance += share;
            extra -= share;
            --breaks;
        }
        pen += advance;
    }
    layout.width = pen;
    // Only drawing consumes the justification, so what is left carries over to the next output
    // call; measuring leaves it untouched.
    if (consume) {
        dc.state.justifyExtra = extra;
        dc.state.justifyCount = breaks;
    }
    return layout;
}

// Converts the logical rectangle to device space and clips it to limit before the solid fill.
void FillLogical(DeviceContext& dc, const RECT& logical, const RegionSet& limit, COLORREF color)
{
    RegionSet area(dc.ToDevice(logical));
    area.Intersect(limit);
    FillSolid(dc, area, color);
}

}  // namespace

HFONT CreateFontIndirectW(const LOGFONTW* logFont)
{
    if (!logFont) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto font = std::make_shared<Font>();
    font->logFont = *logFont;
    // Forces termination even when the caller's face name fills the whole array.
    font->logFont.lfFaceName[LF_FACESIZE - 1] = 0;
    return static_cast<HFONT>(AddObject(font));
}

HFONT CreateFontW(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                  DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                  DWORD pitchAndFamily, LPCWSTR face)
{
    LOGFONTW font{};
    font.lfHeight = height;
    font.lfWidth = width;
    font.lfEscapement = escapement;
    font.lfOrientation = orientation;
    font.lfWeight = weight;
    font.lfItalic = italic ? 1 : 0;
    font.lfUnderline = underline ? 1 : 0;
    font.lfStrikeOut = strikeOut ? 1 : 0;
    font.lfCharSet = static_cast<BYTE>(charSet);
    font.lfOutPrecision = static_cast<BYTE>(outPrecision);
    font.lfClipPrecision = static_cast<BYTE>(clipPrecision);
    font.lfQuality = static_cast<BYTE>(quality);
    font.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
    if (face)
        std::wcsncpy(font.lfFaceName, face, LF_FACESIZE - 1);
    return CreateFontIndirectW(&font);
}

namespace {

void FillMetrics(Font& font, TEXTMETRICW* tm)
{
    const FaceMetrics& m = font.Face().Metrics();
    const LOGFONTW& lf = font.logFont;
    *tm = TEXTMETRICW{};
    tm->tmHeight = m.height;
    tm->tmAscent = m.ascent;
    tm->tmDescent = m.descent;
    tm->tmInternalLeading = m.internalLeading;
    tm->tmExternalLeading = m.externalLeading;
    tm->tmAveCharWidth = m.aveCharWidth;
    tm->tmMaxCharWidth = m.maxCharWidth;
    tm->tmWeight = lf.lfWeight ? lf.lfWeight : FW_NORMAL;
    tm->tmDigitizedAspectX = 96;
    tm->tmDigitizedAspectY = 96;
    tm->tmFirstChar = 0x20;
    tm->tmLastChar = 0xFFFC;
    tm->tmDefaultChar = 0x1F;
    tm->tmBreakChar = 0x20;
    tm->tmItalic = lf.lfItalic;
    tm->tmUnderlined = lf.lfUnderline;
    tm->tmStruckOut = lf.lfStrikeOut;
    // The pitch bits are fixed for every face; only the TrueType bit depends on the face.
    tm->tmPitchAndFamily = TMPF_FIXED_PITCH | TMPF_VECTOR | (m.truetype ? TMPF_TRUETYPE : 0) | FF_SWISS;
    // DEFAULT_CHARSET is reported as ANSI_CHARSET.
    tm->tmCharSet = lf.lfCharSet == DEFAULT_CHARSET ? ANSI_CHARSET : lf.lfCharSet;
}

}  // namespace

BOOL GetTextMetricsW(HDC handle, LPTEXTMETRICW metrics)
{
    std::shared_ptr<DeviceContext> dc = FindDc(handle);
    if (!dc)
        return FALSE;
    if (!metrics) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    FillMetrics(*dc->CurrentFont(), metrics);
    return TRUE;
}

BOOL GetTextExtentPoint32W(HDC handle, LPCWSTR text, int count, LPSIZE size)
{
    std::shared_ptr<DeviceContext> dc = FindDc(handle);
    if (!dc)
        return FALSE;
    if (!size || count < 0 || (count > 0 && !text)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    FontFace& face = dc->CurrentFont()->Face();
    // Passes false, so measuring does not use up the pending justification, although it still
    // includes it in the width.
    Layout layout = LayOut(*dc, face, text, static_cast<UINT>(count), nullptr, false);
    size->cx = layout.width;
    size->cy = face.Metrics().height;
    return TRUE;
}

BOOL SetTextJustification(HDC handle, int extra, int count)
{
    std::shared_ptr<DeviceContext> dc = FindDc(handle);
    if (!dc)
        return FALSE;
    // A count of zero or less clears both values, so later layouts add nothing.
    dc->state.justifyExtra = count > 0 ? extra : 0;
    dc->state.justifyCount = count > 0 ? count : 0;
    return TRUE;
}

UINT SetTextAlign(HDC handle, UINT align)
{
    std::shared_ptr<DeviceContext> dc = FindDc(handle);
    if (!dc)
        return GDI_ERROR;
    // Returns the previous alignment.
    return std::exchange(dc->state.textAlign, align);
}

UINT GetTextAlign(HDC handle)
{
    std::shared_ptr<DeviceContext> dc = FindDc(handle);
    return dc ? dc->state.textAlign : GDI_ERROR;
}

BOOL TextOutW(HDC dc, int x, int y, LPCWSTR text, int count)
{
    if (count < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return ExtTextOutW(dc, x, y, 0, nullptr, text, static_cast<UINT>(count), nullptr);
}

BOOL ExtTextOutW(HDC handle, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count,
                 const INT* advances)
{
    std::shared_ptr<DeviceContext> dc = FindDc(handle);
    if (!dc)
        return FALSE;
    if (count > 0 && !text) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    RegionSet drawable = dc->Drawable();
    // The opaque rectangle is filled even when there is no text.
    if (rect && (options & ETO_OPAQUE))
        FillLogical(*dc, *rect, drawable, dc->state.bkColor);
    if (count == 0)
        return TRUE;
    RegionSet limit = drawable;
    // ETO_CLIPPED clips only the glyphs, underline and background box, not the ETO_OPAQUE fill
    // above.
    if (rect && (options & ETO_CLIPPED))
        limit.Intersect(RegionSet(dc->ToDevice(*rect)));

    FontFace& face = dc->CurrentFont()->Face();
    const FaceMetrics& metrics = face.Metrics();
    const LOGFONTW& font = dc->CurrentFont()->logFont;
    Layout layout = LayOut(*dc, face, text, count, advances, true);
    UINT align = dc->state.textAlign;
    // With TA_UPDATECP the current position replaces x and y.
    if (align & TA_UPDATECP) {
        x = dc->state.position.x;
        y = dc->state.position.y;
    }
    int left = x;
    // TA_CENTER contains the TA_RIGHT bit, and TA_BASELINE contains the TA_BOTTOM bit, so each
    // combined value is tested first.
    if ((align & TA_CENTER) == TA_CENTER)
        left = x - layout.width / 2;
    else if (align & TA_RIGHT)
        left = x - layout.width;
    int baseline = y + metrics.ascent;
    if ((align & TA_BASELINE) == TA_BASELINE)
        baseline = y;
    else if (align & TA_BOTTOM)
        baseline = y - metrics.descent;
    if (align & TA_UPDATECP)
        dc->state.position.x = (align & TA_RIGHT) && (align & TA_CENTER) != TA_CENTER ? left : left + layout.width;

    // The logical box spans from ascent above the baseline to descent below it, across the
    // laid-out width.
    RECT box{left, baseline - metrics.ascent, left + layout.width, baseline + metrics.descent};
    if (dc->state.bkMode == OPAQUE)
        FillLogical(*dc, box, limit, dc->state.bkColor);

    // The glyphs keep their shapes in a mirrored DC: only the box moves. A
    // glyph may ink a column or so past its advance; the last one's ink past
    // the box mirrors too, onto the box's device left, so that a mirrored
    // run clipped at its start edge keeps every column a left-to-right run
    // clipped at its own start keeps.
    std::vector<Glyph> glyphs;
    glyphs.reserve(layout.characters.size());
    for (const Character& c : layout.characters)
        glyphs.push_back(face.GlyphOf(c.codePoint));
    RECT deviceBox = dc->ToDevice(box);
    if (dc->Mirrored()) {
        // For example, width 100 with the last glyph inking to 102 shifts the device box 2 pixels
        // left.
        int inkRight = layout.width;
        for (size_t i = 0; i < glyphs.size(); ++i)
            if (glyphs[i].width > 0)
                inkRight = std::max(inkRight, layout.offsets[i] + glyphs[i].left + glyphs[i].width);
        deviceBox.left -= inkRight - layout.width;
        deviceBox.right -= inkRight - layout.width;
    }
    // The baseline is taken from the device box's top, so it follows the box after any mirroring
    // shift.
    int deviceBaseline = deviceBox.top + metrics.ascent;
    Surface surface = dc->View();
    uint32_t color = PixelOf(dc->state.textColor);
    std::vector<RECT> clip = limit.Rects();
    // A pixel is drawn once, within the first clip rectangle that holds it. Each channel is mixed
    // by coverage and rounded, so text 255 over background 0 at coverage 128 gives (32640 + 127) /
    // 255 = 128.
    auto put = [&](int px, int py, uint8_t coverage) {
        for (const RECT& r : clip) {
            if (px >= r.left && px < r.right && py >= r.top && py < r.bottom) {
                uint32_t d = surface.Read(px, py);
                uint32_t blended = 0;
                for (int c = 0; c < 3; ++c) {
                    uint32_t t = (color >> (8 * c)) & 0xFF, b = (d >> (8 * c)) & 0xFF;
                    blended |= ((t * coverage + b * (255 - coverage) + 127) / 255) << (8 * c);
                }
                surface.Write(px, py, blended);  // alpha 0
                return;
            }
        }
    };
    for (size_t i = 0; i < layout.characters.size(); ++i) {
        const Glyph& glyph = glyphs[i];
        int originX = deviceBox.left + layout.offsets[i] + glyph.left;
        int originY = deviceBaseline - glyph.top;
        for (int gy = 0; gy < glyph.rows; ++gy)
            for (int gx = 0; gx < glyph.width; ++gx)
                if (uint8_t coverage = glyph.coverage[static_cast<size_t>(gy * glyph.width + gx)])
                    put(originX + gx, originY + gy, coverage);
    }
    // Draws rows at full coverage across the device box's width, ignoring where the glyphs
    // themselves ink.
    auto line = [&](int top, int thickness) {
        for (int py = top; py < top + thickness; ++py)
            for (int px = deviceBox.left; px < deviceBox.right; ++px)
                put(px, py, 255);
    };
    if (font.lfUnderline)
        line(deviceBaseline + metrics.underlineOffset, metrics.underlineThickness);
    if (font.lfStrikeOut)
        line(deviceBaseline - metrics.strikeOffset, metrics.strikeThickness);
    return TRUE;
}

int GetTextCharsetInfo(HDC handle, LPFONTSIGNATURE signature, DWORD)
{
    std::shared_ptr<DeviceContext> dc = FindDc(handle);
    if (!dc)
        return DEFAULT_CHARSET;
    BYTE charSet = dc->CurrentFont()->logFont.lfCharSet;
    if (charSet == DEFAULT_CHARSET)
        charSet = ANSI_CHARSET;
    if (signature) {
        *signature = FONTSIGNATURE{};
        signature->fsUsb[0] = 0x00000007;  // Basic Latin, Latin-1 and Latin Extended-A
        signature->fsCsb[0] = 0x00000001;  // Latin 1
    }
    return charSet;
}

int EnumFontFamiliesExW(HDC handle, LPLOGFONTW request, FONTENUMPROCW procedure, LPARAM lParam, DWORD)
{
    // A null handle is accepted, but a non-null one must name a DC.
    if (handle && !FindDc(handle))
        return 0;
    if (!request || !procedure) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Stays 1 when no face matches; otherwise the result is the last value the callback returned.
    int answer = 1;
    for (const std::wstring& name : AliasFaces()) {
        // One unit longer than lfFaceName, so the copy is always terminated even when the request
        // fills the whole field.
        wchar_t wanted[LF_FACESIZE + 1] = {};
        std::copy(request->lfFaceName, request->lfFaceName + LF_FACESIZE, wanted);
        // An empty requested name lists every alias face.
        if (wanted[0] && !SameFaceName(wanted, name.c_str()))
            continue;
        ENUMLOGFONTEXW entry{};
        entry.elfLogFont.lfHeight = 16;
        entry.elfLogFont.lfWeight = FW_NORMAL;
        entry.elfLogFont.lfCharSet = ANSI_CHARSET;
        entry.elfLogFont.lfOutPrecision = 3;  // OUT_STROKE_PRECIS, as outline fonts report
        entry.elfLogFont.lfClipPrecision = 2;
        entry.elfLogFont.lfQuality = 1;
        entry.elfLogFont.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
        std::wcsncpy(entry.elfLogFont.lfFaceName, name.c_str(), LF_FACESIZE - 1);
        std::wcsncpy(entry.elfFullName, name.c_str(), LF_FULLFACESIZE - 1);
        std::wcsncpy(entry.elfStyle, L"Regular", LF_FACESIZE - 1);
        std::wcsncpy(entry.elfScript, L"Western", LF_FACESIZE - 1);
        // A temporary Font built from the entry lets FillMetrics resolve that face's metrics.
        Font font;
        font.logFont = entry.elfLogFont;
        NEWTEXTMETRICEXW metrics{};
        FillMetrics(font, &metrics.ntmTm);
        metrics.ntmTm.ntmSizeEM = 2048;
        metrics.ntmTm.ntmCellHeight = static_cast<UINT>(metrics.ntmTm.tmHeight);
        metrics.ntmTm.ntmAvgWidth = static_cast<UINT>(metrics.ntmTm.tmAveCharWidth);
        answer = procedure(&entry.elfLogFont, &metrics.ntmTm, TRUETYPE_FONTTYPE, lParam);
        // A zero from the callback stops the enumeration.
        if (answer == 0)
            break;
    }
    return answer;
}
