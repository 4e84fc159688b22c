// ui-gallery's skin-sheet page: a skin as the toolkit reads it. Every INI
// section that names an image or a border fill is drawn, labelled with its
// class and part, once per state its image count gives (numbered from 1),
// each at twice its frame's size (24 to 64 pixels a side);
// beside them the [SysMetrics] colours as labelled swatches and the fonts
// as samples. The skin is the default one beside the program unless
// --skin and --ini name another; labels are in the test font unless
// --real-font asks for the faces the skin names.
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

constexpr int kSheetWidth = 780;
constexpr int kSheetHeight = 520;
constexpr int kSheetColumnsLeft = 425;  // the metrics start here

struct SheetOptions {
    bool valid = true;
    std::wstring skin;
    std::wstring ini = L"ZIZ_popupwindow.ini";
    bool realFont = false;
};

SheetOptions ParseSheetOptions(const std::vector<std::string>& options)
{
    SheetOptions parsed;
    for (size_t i = 0; i < options.size(); ++i) {
        if (options[i] == "--real-font") {
            parsed.realFont = true;
        } else if ((options[i] == "--skin" || options[i] == "--ini") && i + 1 < options.size()) {
            (options[i] == "--skin" ? parsed.skin : parsed.ini) = tessel::platform::Utf8ToWide(options[i + 1]);
            ++i;
        } else {
            parsed.valid = false;
        }
    }
    return parsed;
}

void SheetFill(HDC dc, const RECT& rect, COLORREF color)
{
    const COLORREF old = SetBkColor(dc, color);
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &rect, nullptr, 0, nullptr);
    SetBkColor(dc, old);
}

void SheetLabel(HDC dc, int x, int y, int width, const CString& text, UINT align = DT_LEFT)
{
    RECT rect{x, y, x + width, y + 12};
    DrawTextW(dc, text, -1, &rect, align | DT_SINGLELINE | DT_NOPREFIX);
}

HFONT SheetFont(LOGFONTW font, bool realFont)
{
    if (!realFont)
        wcscpy(font.lfFaceName, L"Tessel Box");
    return CreateFontIndirectW(&font);
}

// The (class, part) pairs whose sections name an image or a border fill.
std::vector<std::pair<int, int>> SheetSections(const CSKSkinManagerSchema& schema)
{
    std::map<std::pair<int, int>, bool> found;
    const CSKSchemaPropertyMap& properties = schema.GetProperties();
    for (POSITION p = properties.GetStartPosition(); p;) {
        unsigned int key = 0;
        CSKSkinManagerSchemaProperty* property = nullptr;
        properties.GetNextAssoc(p, key, property);
        const int id = int(key % 16384);
        const int classId = int((key / 16384) % 64);
        const int part = int((key / 16384 / 64) % 64);
        if (id == kSKPropImageFile || (id == kSKPropBgType && property->m_int == 1))
            found[{classId, part}] = true;
    }
    std::vector<std::pair<int, int>> sections;
    for (const auto& entry : found)
        sections.push_back(entry.first);
    return sections;
}

void DrawSheetSections(HDC dc, CSKSkinManagerSchema* schema, int top)
{
    int y = top;
    for (const auto& [classId, part] : SheetSections(*schema)) {
        const CString className = CSKSkinManagerSchema::ClassNameFromId(classId);
        CSKSkinManagerClass* skinClass = SKGetSkinManager()->LookupSkinClassIn(schema, className);
        if (!skinClass)
            continue;
        CString title = className;
        if (part)
            title += L"." + CSKSkinManagerSchema::PartNameFromId(classId, part);
        const int count = std::max(1, skinClass->GetThemeInt(part, 0, kSKPropImageCount, 1));
        SIZE frame{24, 24};
        if (skinClass->GetThemePartSize(part, 1, nullptr, 1, &frame)) {
            // Twice the frame, so that its margins and corners show.
            frame.cx = std::clamp<int>(frame.cx * 2, 24, 64);
            frame.cy = std::clamp<int>(frame.cy * 2, 24, 64);
        } else {
            frame = SIZE{24, 24};
        }
        CString heading;
        heading.Format(L"%s, %d state%s", title.GetString(), count, count == 1 ? L"" : L"s");
        SheetLabel(dc, 8, y, kSheetColumnsLeft - 16, heading);
        y += 14;
        int x = 8;
        for (int state = 1; state <= count; ++state) {
            if (x + frame.cx > kSheetColumnsLeft - 8) {
                x = 8;
                y += frame.cy + 16;
            }
            const RECT cell{x, y, x + frame.cx, y + frame.cy};
            SheetFill(dc, RECT{cell.left - 1, cell.top - 1, cell.right + 1, cell.bottom + 1}, RGB(200, 200, 200));
            SheetFill(dc, cell, RGB(255, 255, 255));
            skinClass->DrawThemeBackground(dc, part, state, &cell);
            CString number;
            number.Format(L"%d", state);
            SheetLabel(dc, x, y + frame.cy + 2, frame.cx, number, DT_CENTER);
            x += frame.cx + 6;
        }
        y += frame.cy + 20;
    }
}

void DrawSheetMetrics(HDC dc, CSKSkinManagerSchema* schema, bool realFont)
{
    const int sysMetrics = CSKSkinManagerSchema::ClassIdFromName(L"SYSMETRICS");
    const int left = kSheetColumnsLeft;
    SheetLabel(dc, left, 8, 260, L"[SysMetrics] colours");
    for (int index = 0; index < 31; ++index) {
        const int column = index / 16;
        const int row = index % 16;
        const int x = left + column * 170;
        const int y = 24 + row * 16;
        COLORREF color = 0;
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
            if (CSKSkinManagerSchema::PropertyIdFromName(candidate, &type) == kSKPropSysColorFirst + index)
                name = candidate;
        }
        SheetLabel(dc, x + 24, y, 160, own ? name : name + L" *");
    }
    const struct {
        int id;
        const wchar_t* name;
    } fonts[] = {{801, L"CAPTIONFONT"}, {802, L"SMALLCAPTIONFONT"}, {803, L"MENUFONT"},
                 {804, L"STATUSFONT"},  {805, L"MSGBOXFONT"},       {806, L"ICONTITLEFONT"}};
    int y = 24 + 16 * 16 + 12;
    SheetLabel(dc, left, y, 260, L"[SysMetrics] fonts and sizes");
    y += 16;
    for (const auto& font : fonts) {
        LOGFONTW logFont{};
        if (FAILED(schema->QueryFont(sysMetrics, 0, 0, font.id, &logFont)))
            continue;
        HFONT sample = SheetFont(logFont, realFont);
        HGDIOBJ old = SelectObject(dc, sample);
        CString text;
        text.Format(L"%s: %s %d", font.name, logFont.lfFaceName, -logFont.lfHeight);
        SheetLabel(dc, left, y, 270, text);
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
    for (const auto& size : sizes) {
        int value = 0;
        if (FAILED(schema->QueryInt(sysMetrics, 0, 0, size.id, &value)))
            continue;
        CString text;
        text.Format(L"%s = %d", size.name, value);
        SheetLabel(dc, left, y, 270, text);
        y += 14;
    }
}

void DrawSheetPage(HDC dc, const PageContext& context)
{
    const SheetOptions options = ParseSheetOptions(context.options);
    const std::wstring path =
        options.skin.empty() ? tessel::platform::ProgramFolder() + L"Application.hskin" : options.skin;
    CSKSkinManagerSchema* schema = SKGetSkinManager()->OpenSchema(path.c_str(), options.ini.c_str());
    SheetFill(dc, RECT{0, 0, kSheetWidth, kSheetHeight}, schema ? schema->FaceColor() : GetSysColor(COLOR_BTNFACE));
    LOGFONTW labelFont{};
    labelFont.lfHeight = options.realFont ? -11 : -8;
    labelFont.lfWeight = FW_NORMAL;
    wcscpy(labelFont.lfFaceName, L"Segoe UI");
    HFONT font = SheetFont(labelFont, options.realFont);
    HGDIOBJ previous = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, schema ? schema->GetColor(COLOR_BTNTEXT) : GetSysColor(COLOR_BTNTEXT));
    if (schema) {
        CString name;
        schema->QueryString(CSKSkinManagerSchema::ClassIdFromName(L"DOCUMENTATION"), 0, 0, 601, name);
        SheetLabel(dc, 8, 8, kSheetColumnsLeft - 16, L"Skin: " + name);
        DrawSheetSections(dc, schema, 28);
        DrawSheetMetrics(dc, schema, options.realFont);
        schema->InternalRelease();
    } else {
        SheetLabel(dc, 8, 8, kSheetWidth - 16, L"The skin could not be read.");
    }
    SelectObject(dc, previous);
    DeleteObject(font);
}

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
