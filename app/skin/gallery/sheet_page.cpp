// ui-gallery's skin-sheet page: a skin as the toolkit reads it. Every INI
// section that names an image or a border fill is drawn, labelled with its
// class and part, once per state its image count gives (numbered from 1),
// each at its frame's own size (12 to 32 pixels a side); the sections flow
// in rows left of the [SysMetrics] colours, shown as labelled swatches, and
// the fonts, shown as samples. The page fits a 1024 x 768 screen with its
// frame. The skin is the default one beside the program unless --skin and
// --ini name another; labels are in the test font unless --real-font asks
// for the faces the skin names.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "app/skin/core/SKSkinManager.h"
#include "app/skin/schema/SKSkinMetrics.h"
#include "app/skin/schema/SKSkinSchema.h"
#include "gallery_page.h"
#include "win/font.h"
#include "win/module.h"
#include "win/sysmetrics.h"
#include "win/userdraw.h"
#include "win/wtext.h"

namespace gallery {

namespace {

// The page is drawn at 960 x 680, which leaves room for a window frame on a 1024 x 768 screen.
constexpr int kSheetWidth = 960;
constexpr int kSheetHeight = 680;
constexpr int kSheetMargin = 8;
constexpr int kSheetColumnsLeft = 744;  // the metrics start here
// Sections must end 8 pixels short of the metrics column, at x 736.
constexpr int kSheetSectionsRight = kSheetColumnsLeft - 8;
constexpr int kSheetCellMin = 12;  // a state's cell, a side
constexpr int kSheetCellMax = 32;
// Each cell has a 1-pixel grey frame outside it, so a gap of 4 between cells leaves 2 pixels of
// page between two frames.
constexpr int kSheetCellGap = 4;         // between two cells' frames: 2 pixels of page
constexpr int kSheetHeadingHeight = 12;  // a section's name over its cells
constexpr int kSheetNumberHeight = 12;   // under each cell: its state's number
constexpr int kSheetSectionWidth = 250;  // the cells of one section wrap here
constexpr int kSheetSectionGap = 12;     // between two sections of a row
constexpr int kSheetRowGap = 5;          // between two rows of sections

// The result of parsing the page's options. `valid` turns false on any option the parser does not
// know, and `skin` stays empty when the default skin beside the program is meant.
struct SheetOptions {
    bool valid = true;
    std::wstring skin;
    std::wstring ini = L"ZIZ_popupwindow.ini";
    bool realFont = false;
};

// Reads the options left to right. "--skin" and "--ini" each take the next option as their value,
// and a repeated one keeps the last value. For example, {"--ini", "a.ini", "--real-font"} gives
// ini "a.ini" and realFont true. A trailing "--skin" with no value falls to the else branch and
// makes the options invalid.
SheetOptions ParseSheetOptions(const std::vector<std::string>& options)
{
    SheetOptions parsed;
    for (size_t i = 0; i < options.size(); ++i) {
        if (options[i] == "--real-font") {
            parsed.realFont = true;
        } else if ((options[i] == "--skin" || options[i] == "--ini") && i + 1 < options.size()) {
            (options[i] == "--skin" ? parsed.skin : parsed.ini) = tessel::platform::Utf8ToWide(options[i + 1]);
            // Skips the value just taken so it is not read as an option of its own.
            ++i;
        } else {
            parsed.valid = false;
        }
    }
    return parsed;
}

// An opaque ExtTextOutW with no text fills the rectangle with the background colour, so no brush
// has to be made. The old background colour is restored because labels are drawn on the same DC.
void SheetFill(HDC dc, const RECT& rect, COLORREF color)
{
    const COLORREF old = SetBkColor(dc, color);
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &rect, nullptr, 0, nullptr);
    SetBkColor(dc, old);
}

// Labels are 12 pixels tall and single-line. DT_NOPREFIX keeps an '&' in a skin's names from being
// drawn as an underline.
void SheetLabel(HDC dc, int x, int y, int width, const CString& text, UINT align = DT_LEFT)
{
    RECT rect{x, y, x + width, y + 12};
    DrawTextW(dc, text, -1, &rect, align | DT_SINGLELINE | DT_NOPREFIX);
}

// The LOGFONTW is taken by value, so only the face is swapped for the test face and the caller's
// height and weight are kept.
HFONT SheetFont(LOGFONTW font, bool realFont)
{
    if (!realFont)
        wcscpy(font.lfFaceName, L"Tessel Box");
    return CreateFontIndirectW(&font);
}

// The (class, part) pairs whose sections name an image or a border fill.
std::vector<std::pair<int, int>> SheetSections(const CSKSkinManagerSchema& schema)
{
    // The map removes duplicates and keeps pairs sorted by class, then by part, and that is the
    // order the sheet draws them in.
    std::map<std::pair<int, int>, bool> found;
    const CSKSchemaPropertyMap& properties = schema.GetProperties();
    for (POSITION p = properties.GetStartPosition(); p;) {
        unsigned int key = 0;
        CSKSkinManagerSchemaProperty* property = nullptr;
        properties.GetNextAssoc(p, key, property);
        // A property key packs three fields. The lowest 14 bits are the property id, the next 6
        // are the class and the 6 above those are the part. For example, key = id + 16384 * 5 +
        // 16384 * 64 * 2 gives class 5 and part 2.
        const int id = int(key % 16384);
        const int classId = int((key / 16384) % 64);
        const int part = int((key / 16384 / 64) % 64);
        // A pair qualifies through either property. A background type counts only when its value
        // is 1, and several matching properties of one pair still give a single entry.
        if (id == kSKPropImageFile || (id == kSKPropBgType && property->m_int == 1))
            found[{classId, part}] = true;
    }
    std::vector<std::pair<int, int>> sections;
    for (const auto& entry : found)
        sections.push_back(entry.first);
    return sections;
}

// One section as the sheet shows it: its name over its states' cells,
// which wrap after kSheetSectionWidth pixels. The name is "CLASS.PART", or
// ".PART" where it follows a section of the same class on its row.
struct SheetSection {
    CSKSkinManagerClass* skinClass = nullptr;
    int classId = 0;
    int part = 0;
    CString heading, partHeading;
    int count = 1;
    SIZE cell{kSheetCellMin, kSheetCellMin};
    int perRow = 1;
    int cellsWidth = 0;
    int height = 0;  // name, cells and numbers
};

int SheetTextWidth(HDC dc, const CString& text)
{
    SIZE size{0, 0};
    GetTextExtentPoint32W(dc, text, text.GetLength(), &size);
    return int(size.cx);
}

// Builds the layout of each qualifying section. Pairs whose class name the skin manager cannot
// look up in this schema are dropped.
std::vector<SheetSection> SheetSectionList(CSKSkinManagerSchema* schema)
{
    std::vector<SheetSection> list;
    for (const auto& [classId, part] : SheetSections(*schema)) {
        const CString className = CSKSkinManagerSchema::ClassNameFromId(classId);
        CSKSkinManagerClass* skinClass = SKGetSkinManager()->LookupSkinClassIn(schema, className);
        if (!skinClass)
            continue;
        SheetSection section;
        section.skinClass = skinClass;
        section.classId = classId;
        section.part = part;
        section.heading = className;
        if (part) {
            section.partHeading = L"." + CSKSkinManagerSchema::PartNameFromId(classId, part);
            section.heading += section.partHeading;
        }
        // The state count comes from the image-count property, defaulting to 1 and never below 1,
        // so every section gets at least one cell.
        section.count = std::max(1, skinClass->GetThemeInt(part, 0, kSKPropImageCount, 1));
        SIZE frame{0, 0};
        // The size of state 1's frame sets the cell size for every state. If the part has no size,
        // 0 x 0 is used and the clamp raises it to 12 x 12.
        if (!skinClass->GetThemePartSize(part, 1, nullptr, 1, &frame))
            frame = SIZE{0, 0};
        // For example, a 40 x 20 frame gives a 32 x 20 cell.
        section.cell = SIZE{std::clamp<LONG>(frame.cx, kSheetCellMin, kSheetCellMax),
                            std::clamp<LONG>(frame.cy, kSheetCellMin, kSheetCellMax)};
        const int step = int(section.cell.cx) + kSheetCellGap;
        // With a 32-wide cell the step is 36, so (250 + 4) / 36 gives 7 cells a row. The clamp
        // keeps a section with fewer states only as wide as those states.
        section.perRow = std::clamp((kSheetSectionWidth + kSheetCellGap) / step, 1, section.count);
        const int rows = (section.count + section.perRow - 1) / section.perRow;
        // With 10 states, 7 a row makes 2 rows. The cells span 7 * 36 - 4 = 248 pixels, and the
        // height is 12 + 2 * (20 + 12) = 76.
        section.cellsWidth = section.perRow * step - kSheetCellGap;
        section.height = kSheetHeadingHeight + rows * (section.cell.cy + kSheetNumberHeight);
        list.push_back(section);
    }
    return list;
}

// Draws the heading, then states 1 to count in reading order. The heading's label is made wide
// enough for its text even when the cells are narrower.
void DrawSheetSection(HDC dc, const SheetSection& section, const CString& heading, int left, int top)
{
    SheetLabel(dc, left, top, std::max(section.cellsWidth, SheetTextWidth(dc, heading)), heading);
    for (int state = 1; state <= section.count; ++state) {
        // For example, state 8 with 7 cells a row lands in column 0 of the second row.
        const int x = left + ((state - 1) % section.perRow) * int(section.cell.cx + kSheetCellGap);
        const int y =
            top + kSheetHeadingHeight + ((state - 1) / section.perRow) * (section.cell.cy + kSheetNumberHeight);
        const RECT cell{x, y, x + section.cell.cx, y + section.cell.cy};
        // Draws the grey frame first and the white cell over it. The theme background is then
        // drawn on white, so transparent parts of the image show white.
        SheetFill(dc, RECT{cell.left - 1, cell.top - 1, cell.right + 1, cell.bottom + 1}, RGB(200, 200, 200));
        SheetFill(dc, cell, RGB(255, 255, 255));
        section.skinClass->DrawThemeBackground(dc, section.part, state, &cell);
        CString number;
        number.Format(L"%d", state);
        // Centred under its cell, wider than a narrow cell.
        SheetLabel(dc, x - kSheetCellGap, y + section.cell.cy + 2, section.cell.cx + 2 * kSheetCellGap, number,
                   DT_CENTER);
    }
}

// The sections in order, flowing left to right in rows like words on a
// line; a row is as tall as its tallest section. A section that would reach
// below the page is left out and counted at the page's foot.
void DrawSheetSections(HDC dc, CSKSkinManagerSchema* schema, int top)
{
    // `left` counts the sections that did not fit. previousClass starts at -1 so the first section
    // always gets its full heading.
    int x = kSheetMargin, y = top, rowHeight = 0, left = 0, previousClass = -1;
    for (const SheetSection& section : SheetSectionList(schema)) {
        auto width = [&](const CString& heading) { return std::max(section.cellsWidth, SheetTextWidth(dc, heading)); };
        // Only a section with a part can be shortened to ".PART". A part of 0 always shows its
        // class name.
        const bool sameClass = section.part && section.classId == previousClass;
        // Moves to a new row only when the row already holds something. A section wider than the
        // whole line is still drawn, alone on its row.
        if (x > kSheetMargin && x + width(sameClass ? section.partHeading : section.heading) > kSheetSectionsRight) {
            x = kSheetMargin;
            y += rowHeight + kSheetRowGap;
            rowHeight = 0;
        }
        // A skipped section changes neither x nor previousClass, so a later, shorter section may
        // still fit below.
        if (y + section.height > kSheetHeight - kSheetMargin) {
            ++left;
            continue;
        }
        // At the start of a row the full heading is used even after the same class, so every row
        // names its classes.
        const CString& heading = sameClass && x > kSheetMargin ? section.partHeading : section.heading;
        DrawSheetSection(dc, section, heading, x, y);
        x += width(heading) + kSheetSectionGap;
        rowHeight = std::max(rowHeight, section.height);
        previousClass = section.classId;
    }
    // The count of left-out sections is drawn on the page's last 14 pixels, at y 666, and says
    // "section" when only one is left out.
    if (left > 0) {
        CString more;
        more.Format(L"%d more section%s do not fit the page", left, left == 1 ? L"" : L"s");
        SheetLabel(dc, kSheetMargin, kSheetHeight - 14, kSheetSectionsRight - kSheetMargin, more);
    }
}

// Draws the right-hand column: 31 system colours, then fonts, then sizes, each query against the
// schema's SYSMETRICS class.
void DrawSheetMetrics(HDC dc, CSKSkinManagerSchema* schema, bool realFont)
{
    const int sysMetrics = CSKSkinManagerSchema::ClassIdFromName(L"SYSMETRICS");
    const int left = kSheetColumnsLeft;
    // The column is 960 - 8 - 744 = 208 pixels wide.
    const int width = kSheetWidth - kSheetMargin - left;
    SheetLabel(dc, left, 8, width, L"[SysMetrics] colours");
    for (int index = 0; index < 31; ++index) {
        const int x = left;
        const int y = 24 + index * 14;
        COLORREF color = 0;
        // `own` is true only when the skin's SysMetrics section sets this colour itself. The
        // swatch always shows the schema's colour for the index.
        const bool own = SUCCEEDED(schema->QueryColor(sysMetrics, 0, 0, kSKPropSysColorFirst + index, &color));
        const RECT swatch{x, y, x + 20, y + 12};
        SheetFill(dc, RECT{swatch.left - 1, swatch.top - 1, swatch.right + 1, swatch.bottom + 1}, RGB(64, 64, 64));
        SheetFill(dc, swatch, schema->GetColor(index));
        int type = 0;
        CString name;
        for (const wchar_t* candidate : {L"SCROLLBAR",
                                         L"BACKGROUND",
                                         L"ACTIVECAPTION",
                                         L"INACTIVECAPTION",
                                         L"MENU",
                                         L"WINDOW",
                                         L"WINDOWFRAME",
                                         L"MENUTEXT",
                                         L"WINDOWTEXT",
                                         L"CAPTIONTEXT",
                                         L"ACTIVEBORDER",
                                         L"INACTIVEBORDER",
                                         L"APPWORKSPACE",
                                         L"HIGHLIGHT",
                                         L"HIGHLIGHTTEXT",
                                         L"BTNFACE",
                                         L"BTNSHADOW",
                                         L"GRAYTEXT",
                                         L"BTNTEXT",
                                         L"INACTIVECAPTIONTEXT",
                                         L"BTNHIGHLIGHT",
                                         L"DKSHADOW3D",
                                         L"LIGHT3D",
                                         L"INFOTEXT",
                                         L"INFOBK",
                                         L"BUTTONALTERNATEFACE",
                                         L"HOTTRACKING",
                                         L"GRADIENTACTIVECAPTION",
                                         L"GRADIENTINACTIVECAPTION",
                                         L"MENUHILIGHT",
                                         L"MENUBAR"}) {
            // The name comes from whichever candidate's property id equals this index's id. If
            // none matches, the name stays empty.
            if (CSKSkinManagerSchema::PropertyIdFromName(candidate, &type) == kSKPropSysColorFirst + index)
                name = candidate;
        }
        // A colour the skin does not set itself is marked with " *".
        SheetLabel(dc, x + 24, y, width - 24, own ? name : name + L" *");
    }
    const struct {
        int id;
        const wchar_t* name;
    } fonts[] = {{801, L"CAPTIONFONT"}, {802, L"SMALLCAPTIONFONT"}, {803, L"MENUFONT"},
                 {804, L"STATUSFONT"},  {805, L"MSGBOXFONT"},       {806, L"ICONTITLEFONT"}};
    // The fonts start below the 31 colour rows: 24 + 434 + 10 = 468.
    int y = 24 + 31 * 14 + 10;
    SheetLabel(dc, left, y, width, L"[SysMetrics] fonts and sizes");
    y += 16;
    for (const auto& font : fonts) {
        LOGFONTW logFont{};
        // A font the schema does not define gets no row, so later rows move up.
        if (FAILED(schema->QueryFont(sysMetrics, 0, 0, font.id, &logFont)))
            continue;
        HFONT sample = SheetFont(logFont, realFont);
        HGDIOBJ old = SelectObject(dc, sample);
        CString text;
        // Each sample is drawn in its own font. -lfHeight shows a negative (character-height) size
        // as a positive number.
        text.Format(L"%s: %s %d", font.name, logFont.lfFaceName, -logFont.lfHeight);
        SheetLabel(dc, left, y, width, text);
        SelectObject(dc, old);
        DeleteObject(sample);
        y += 18;
    }
    const struct {
        int id;
        const wchar_t* name;
    } sizes[] = {{1205, L"CAPTIONBARHEIGHT"},
                 {1207, L"SMCAPTIONBARHEIGHT"},
                 {1202, L"SCROLLBARWIDTH"},
                 {1203, L"SCROLLBARHEIGHT"}};
    // Each size gets a 14-pixel row under the fonts, and a size that cannot be queried gets no
    // row.
    for (const auto& size : sizes) {
        int value = 0;
        if (FAILED(schema->QueryInt(sysMetrics, 0, 0, size.id, &value)))
            continue;
        CString text;
        text.Format(L"%s = %d", size.name, value);
        SheetLabel(dc, left, y, width, text);
        y += 14;
    }
}

// The schema is opened from the chosen file and INI. If it cannot be read, the page is filled with
// the system face colour and shows one line.
void DrawSheetPage(HDC dc, const PageContext& context)
{
    const SheetOptions options = ParseSheetOptions(context.options);
    const std::wstring path =
        options.skin.empty() ? tessel::platform::ProgramFolder() + L"Application.hskin" : options.skin;
    CSKSkinManagerSchema* schema = SKGetSkinManager()->OpenSchema(path.c_str(), options.ini.c_str());
    SheetFill(dc, RECT{0, 0, kSheetWidth, kSheetHeight}, schema ? schema->FaceColor() : GetSysColor(COLOR_BTNFACE));
    LOGFONTW labelFont{};
    labelFont.lfHeight = options.realFont ? -10 : -8;
    labelFont.lfWeight = FW_NORMAL;
    wcscpy(labelFont.lfFaceName, L"Segoe UI");
    HFONT font = SheetFont(labelFont, options.realFont);
    HGDIOBJ previous = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    // The text colour follows the skin's button-text colour so labels match the skin's face.
    SetTextColor(dc, schema ? schema->GetColor(COLOR_BTNTEXT) : GetSysColor(COLOR_BTNTEXT));
    if (schema) {
        CString name;
        schema->QueryString(CSKSkinManagerSchema::ClassIdFromName(L"DOCUMENTATION"), 0, 0, 601, name);
        SheetLabel(dc, 8, 8, kSheetColumnsLeft - 16, L"Skin: " + name);
        DrawSheetSections(dc, schema, 28);
        DrawSheetMetrics(dc, schema, options.realFont);
        // The schema is released only after every drawing step that uses it has run.
        schema->InternalRelease();
    } else {
        SheetLabel(dc, 8, 8, kSheetWidth - 16, L"The skin could not be read.");
    }
    // The previous font is put back before the label font is deleted, so the DC never holds a
    // deleted font.
    SelectObject(dc, previous);
    DeleteObject(font);
}

// `takes` runs the same parser as drawing, so the page is drawn only with options the parser
// accepts.
const PageRegistrar kSkinSheetPage({
    .name = "skin-sheet",
    .about = "a skin's sheet: every section with an image or a border fill in each of its states, the "
             "[SysMetrics] colours, fonts and sizes (the default skin unless --skin and --ini name one)",
    .snapshot = {kSheetWidth, kSheetHeight},
    .draw = [](HDC dc, const PageContext& context) { DrawSheetPage(dc, context); },
    .usage = "[--skin FILE] [--ini NAME] [--real-font]",
    .takes = [](const std::vector<std::string>& options) { return ParseSheetOptions(options).valid; },
});

}  // namespace

}  // namespace gallery
