// The markup language: its tables (tags, entities, colour names), the
// preparation of a text, attributes, values, and the style sheet.
#include <algorithm>
#include <atomic>
#include <cwchar>
#include <cwctype>

#include "app/htmlview/MarkupDrawer.h"
#include "app/htmlview/MarkupInternal.h"
#include "win/muldiv.h"
#include "win/sysmetrics.h"

namespace {

// Process-wide switch read by every ParseLength call through TitlePointMode(). While it is on,
// "pt" lengths and plain numbers come back as a fixed negative title height instead of their own
// value. It is atomic so that one thread may set it while another reads it.
std::atomic<bool> gMarkupTitlePointMode{false};

// One entry of the CSS colour table; BuildTables unpacks rgb into a COLORREF.
struct MarkupNamedColor {
    const wchar_t* name;
    unsigned rgb;  // 0xRRGGBB
};

// The named colours of the CSS colour table.
constexpr MarkupNamedColor kMarkupCssColors[] = {
    {L"aqua", 0x00FFFF},
    {L"black", 0x000000},
    {L"blue", 0x0000FF},
    {L"brown", 0xA52A2A},
    {L"cyan", 0x00FFFF},
    {L"gold", 0xFFD700},
    {L"gray", 0x808080},
    {L"green", 0x008000},
    {L"magenta", 0xFF00FF},
    {L"maroon", 0x800000},
    {L"navy", 0x000080},
    {L"olive", 0x808000},
    {L"orange", 0xFFA500},
    {L"pink", 0xFFC0CB},
    {L"purple", 0x800080},
    {L"red", 0xFF0000},
    {L"silver", 0xC0C0C0},
    {L"snow", 0xFFFAFA},
    {L"violet", 0xEE82EE},
    {L"white", 0xFFFFFF},
    {L"yellow", 0xFFFF00},
    {L"aliceblue", 0xF0F8FF},
    {L"antiquewhite", 0xFAEBD7},
    {L"aquamarine", 0x7FFFD4},
    {L"azure", 0xF0FFFF},
    {L"beige", 0xF5F5DC},
    {L"bisque", 0xFFE4C4},
    {L"blanchedalmond", 0xFFEBCD},
    {L"blueviolet", 0x8A2BE2},
    {L"burlywood", 0xDEB887},
    {L"cadetblue", 0x5F9EA0},
    {L"chartreuse", 0x7FFF00},
    {L"chocolate", 0xD2691E},
    {L"coral", 0xFF7F50},
    {L"cornflowerblue", 0x6495ED},
    {L"cornsilk", 0xFFF8DC},
    {L"crimson", 0xDC143C},
    {L"darkblue", 0x00008B},
    {L"darkcyan", 0x008B8B},
    {L"darkgoldenrod", 0xB8860B},
    {L"darkgray", 0xA9A9A9},
    {L"darkgreen", 0x006400},
    {L"darkkhaki", 0xBDB76B},
    {L"darkmagenta", 0x8B008B},
    {L"darkolivegreen", 0x556B2F},
    {L"darkorange", 0xFF8C00},
    {L"darkorchid", 0x9932CC},
    {L"darkred", 0x8B0000},
    {L"darksalmon", 0xE9967A},
    {L"darkseagreen", 0x8FBC8F},
    {L"darkslateblue", 0x483D8B},
    {L"darkslategray", 0x2F4F4F},
    {L"darkturquoise", 0x00CED1},
    {L"darkviolet", 0x9400D3},
    {L"deeppink", 0xFF1493},
    {L"deepskyblue", 0x00BFFF},
    {L"dimgray", 0x696969},
    {L"dodgerblue", 0x1E90FF},
    {L"firebrick", 0xB22222},
    {L"floralwhite", 0xFFFAF0},
    {L"forestgreen", 0x228B22},
    {L"fuchsia", 0xFF00FF},
    {L"gainsboro", 0xDCDCDC},
    {L"ghostwhite", 0xF8F8FF},
    {L"goldenrod", 0xDAA520},
    {L"greenyellow", 0xADFF2F},
    {L"honeydew", 0xF0FFF0},
    {L"hotpink", 0xFF69B4},
    {L"indianred", 0xCD5C5C},
    {L"indigo", 0x4B0082},
    {L"ivory", 0xFFFFF0},
    {L"khaki", 0xF0E68C},
    {L"lavender", 0xE6E6FA},
    {L"lavenderblush", 0xFFF0F5},
    {L"lawngreen", 0x7CFC00},
    {L"lemonchiffon", 0xFFFACD},
    {L"lightblue", 0xADD8E6},
    {L"lightcoral", 0xF08080},
    {L"lightcyan", 0xE0FFFF},
    {L"lightgoldenrodyellow", 0xFAFAD2},
    {L"lightgreen", 0x90EE90},
    {L"lightgrey", 0xD3D3D3},
    {L"lightpink", 0xFFB6C1},
    {L"lightsalmon", 0xFFA07A},
    {L"lightseagreen", 0x20B2AA},
    {L"lightskyblue", 0x87CEFA},
    {L"lightslategray", 0x778899},
    {L"lightsteelblue", 0xB0C4DE},
    {L"lightyellow", 0xFFFFE0},
    {L"lime", 0x00FF00},
    {L"limegreen", 0x32CD32},
    {L"linen", 0xFAF0E6},
    {L"mediumaquamarine", 0x66CDAA},
    {L"mediumblue", 0x0000CD},
    {L"mediumorchid", 0xBA55D3},
    {L"mediumpurple", 0x9370DB},
    {L"mediumseagreen", 0x3CB371},
    {L"mediumslateblue", 0x7B68EE},
    {L"mediumspringgreen", 0x00FA9A},
    {L"mediumturquoise", 0x48D1CC},
    {L"mediumvioletred", 0xC71585},
    {L"midnightblue", 0x191970},
    {L"mintcream", 0xF5FFFA},
    {L"mistyrose", 0xFFE4E1},
    {L"moccasin", 0xFFE4B5},
    {L"navajowhite", 0xFFDEAD},
    {L"oldlace", 0xFDF5E6},
    {L"olivedrab", 0x6B8E23},
    {L"orangered", 0xFF4500},
    {L"orchid", 0xDA70D6},
    {L"palegoldenrod", 0xEEE8AA},
    {L"palegreen", 0x98FB98},
    {L"paleturquoise", 0xAFEEEE},
    {L"palevioletred", 0xDB7093},
    {L"papayawhip", 0xFFEFD5},
    {L"peachpuff", 0xFFDAB9},
    {L"peru", 0xCD853F},
    {L"plum", 0xDDA0DD},
    {L"powderblue", 0xB0E0E6},
    {L"rosybrown", 0xBC8F8F},
    {L"royalblue", 0x4169E1},
    {L"saddlebrown", 0x8B4513},
    {L"salmon", 0xFA8072},
    {L"sandybrown", 0xF4A460},
    {L"seagreen", 0x2E8B57},
    {L"seashell", 0xFFF5EE},
    {L"sienna", 0xA0522D},
    {L"skyblue", 0x87CEEB},
    {L"slateblue", 0x6A5ACD},
    {L"slategray", 0x708090},
    {L"springgreen", 0x00FF7F},
    {L"steelblue", 0x4682B4},
    {L"tan", 0xD2B48C},
    {L"teal", 0x008080},
    {L"thistle", 0xD8BFD8},
    {L"tomato", 0xFF6347},
    {L"turquoise", 0x40E0D0},
    {L"wheat", 0xF5DEB3},
    {L"whitesmoke", 0xF5F5F5},
    {L"yellowgreen", 0x9ACD32},
};

// Maps a system colour keyword to the GetSysColor index whose value it takes.
struct MarkupSystemColor {
    const wchar_t* name;
    int index;
};

// BuildTables reads these through GetSysColor once, so colorTable_ keeps the colours as they were
// then; a later change to the system colours shows only after BuildTables runs again.
constexpr MarkupSystemColor kMarkupSystemColors[] = {
    {L"activeborder", COLOR_ACTIVEBORDER},
    {L"activecaption", COLOR_ACTIVECAPTION},
    {L"appworkspace", COLOR_APPWORKSPACE},
    {L"background", COLOR_BACKGROUND},
    {L"buttonface", COLOR_BTNFACE},
    {L"buttonhighlight", COLOR_BTNHIGHLIGHT},
    {L"buttonshadow", COLOR_BTNSHADOW},
    {L"buttontext", COLOR_BTNTEXT},
    {L"captiontext", COLOR_CAPTIONTEXT},
    {L"graytext", COLOR_GRAYTEXT},
    {L"highlight", COLOR_HIGHLIGHT},
    {L"highlighttext", COLOR_HIGHLIGHTTEXT},
    {L"inactiveborder", COLOR_INACTIVEBORDER},
    {L"inactivecaption", COLOR_INACTIVECAPTION},
    {L"inactivecaptiontext", COLOR_INACTIVECAPTIONTEXT},
    {L"infobackground", COLOR_INFOBK},
    {L"infotext", COLOR_INFOTEXT},
    {L"menu", COLOR_MENU},
    {L"menutext", COLOR_MENUTEXT},
    {L"scrollbar", COLOR_SCROLLBAR},
    {L"threeddarkshadow", COLOR_3DDKSHADOW},
    {L"threedface", COLOR_BTNFACE},
    {L"threedhighlight", COLOR_BTNHIGHLIGHT},
    {L"threedlightshadow", COLOR_3DLIGHT},
    {L"threedshadow", COLOR_BTNSHADOW},
    {L"window", COLOR_WINDOW},
    {L"windowframe", COLOR_WINDOWFRAME},
    {L"windowtext", COLOR_WINDOWTEXT},
};

// In ascending order of the entity's name: a replacement may form an
// entity that a later one replaces.
const std::pair<const wchar_t*, const wchar_t*> kMarkupEntities[] = {
    {L"&amp;", L"&"},        {L"&bull;", L"\u2022"},   {L"&copy;", L"\u00A9"}, {L"&euro;", L"\u20AC"},
    {L"&gt;", L">"},         {L"&iquest;", L"\u00BF"}, {L"&lt;", L"<<"},       {L"&nbsp;", L" "},
    {L"&para;", L"\u00B6"},  {L"&pound;", L"\u00A3"},  {L"&quot;", L"\""},     {L"&reg;", L"\u00AE"},
    {L"&trade;", L"\u2122"},
};

// The sheet SetStyleSheet parses when it is given a null text. It is stored as a static array, so
// the pointer DefaultStyleSheet returns stays valid for the whole run. Each rule is a selector, a
// space, then a body in braces; "a:link" keeps its colon because only a blank or "{" ends a
// selector.
const wchar_t kMarkupDefaultSheet[] =
    L"body {font-size: 10pt; color:black; font-family:Segoe UI}\r\n"
    L"p {font-size: 10pt; color:black; font-family:Segoe UI; font-weight:bold}\r\n"
    L"h1 {font-size: 14pt; color:black; font-family:Segoe UI; font-weight:bold}\r\n"
    L"h2 {font-size: 13pt; color:#ff9900; font-family:Segoe UI; font-weight:bold}\r\n"
    L"h3 {font-size: 12pt; color:#ff9900; font-family:Segoe UI; font-weight:bold}\r\n"
    L"h4 {font-size: 10pt; color:black; font-family:Segoe UI; font-weight:bold}\r\n"
    L"h5 {font-size: 9pt; color:#ff9900; font-family:Segoe UI; font-weight:bold}\r\n"
    L"h6 {font-size: 65%; color:#626262; font-family:Segoe UI; font-weight:normal}\r\n"
    L"pre {font-size: 9pt; font-family:\"Segoe UI\"; background-color:#fbedbb}\r\n"
    L"code {color:#990000; font-family:Segoe UI}\r\n"
    L"a:link {text-decoration:none; color:blue}\r\n"
    L"a:hover {text-decoration:underline; color:blue}\r\n"
    L"sub {font-size:65%; vertical-align:bottom}\r\n"
    L"sup {font-size:65%; vertical-align:top}\r\n"
    L"big {font-size:125%}\r\n"
    L"small {font-size:75%}\r\n"
    L".cpp-comment {color:green; font-style:italic}\r\n";

// Every occurrence replaced in one pass over the text (replacing in place
// would move the rest of the text once per occurrence).
void MarkupReplaceAll(std::wstring& text, const std::wstring& from, const std::wstring& to)
{
    // A text without any occurrence returns at once and is not copied. Example: "a&amp;b&amp;"
    // with from "&amp;" and to "&" appends "a", "&", "b", "&" and then the empty tail.
    size_t at = text.find(from);
    if (at == std::wstring::npos)
        return;
    std::wstring result;
    result.reserve(text.size());
    size_t done = 0;
    while (at != std::wstring::npos) {
        result.append(text, done, at - done);
        result += to;
        done = at + from.size();
        at = text.find(from, done);
    }
    result.append(text, done, std::wstring::npos);
    // The scan reads from text while result is built, so text can only be replaced once the scan
    // is done.
    text.swap(result);
}

// Only the space character counts as blank. Tabs, carriage returns and line feeds do not, so the
// readers below treat them as ordinary characters.
bool MarkupIsBlank(wchar_t c)
{
    return c == L' ';
}

// The style sheet readers skip to the next character of this kind. A selector written as "#id" or
// ":x" therefore loses its first character.
bool MarkupIsWordStart(wchar_t c)
{
    return std::iswalnum(static_cast<wint_t>(c)) || c == L'.';
}

// The unsigned number with automatic base (decimal, "0x" hexadecimal,
// leading "0" octal); false when the text does not start with one.
bool MarkupReadUnsigned(const std::wstring& value, unsigned long* number)
{
    // The first character must be a digit, so " 5", "+5" and "-5" are refused. wcstoul with base 0
    // reads "0x1F" as 31 and "017" as 15. It stops at the first digit that does not fit the base,
    // so "08" gives 0.
    if (value.empty() || !std::iswdigit(static_cast<wint_t>(value[0])))
        return false;
    *number = std::wcstoul(value.c_str(), nullptr, 0);
    return true;
}

// The result is -1 for anything but 0-9, a-f or A-F; ParseColor rejects the whole value on that
// result.
int MarkupHexDigit(wchar_t c)
{
    if (c >= L'0' && c <= L'9')
        return c - L'0';
    if (c >= L'a' && c <= L'f')
        return c - L'a' + 10;
    if (c >= L'A' && c <= L'F')
        return c - L'A' + 10;
    return -1;
}

}  // namespace

void SetTitlePointMode(bool on)
{
    gMarkupTitlePointMode = on;
}

bool TitlePointMode()
{
    return gMarkupTitlePointMode;
}

namespace markup {

// The text is taken by value and each character goes through towlower, so the caller's string
// stays as it was.
std::wstring Lower(std::wstring text)
{
    for (wchar_t& c : text)
        c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return text;
}

bool EndsWith(const std::wstring& value, const wchar_t* suffix)
{
    // A suffix longer than the value is false instead of an out-of-range compare; an empty suffix
    // is always true.
    const size_t n = std::wcslen(suffix);
    return value.size() >= n && value.compare(value.size() - n, n, suffix) == 0;
}

int LeadingInt(const std::wstring& value)
{
    // Only spaces are skipped, and a sign is not read: "-5" and "+5" both give 0, and "12px" gives
    // 12.
    size_t i = 0;
    while (i < value.size() && MarkupIsBlank(value[i]))
        ++i;
    long long number = 0;
    // Digits stop being read once the number reaches 100000000. The largest result is 999999999,
    // which fits an int, so no text can overflow the cast.
    while (i < value.size() && std::iswdigit(static_cast<wint_t>(value[i])) && number < 100000000)
        number = number * 10 + (value[i++] - L'0');
    return static_cast<int>(number);
}

// "bolder" and "lighter" give fixed weights, not ones relative to current.
int ParseWeight(const std::wstring& value, int current)
{
    if (value.empty() || value == L"normal")
        return 400;
    if (value == L"bold")
        return 700;
    if (value == L"bolder")
        return 900;
    if (value == L"lighter")
        return 100;
    // A value starting with a digit is numeric: "600" gives 600, "1200" is cut to kMaxWeight and
    // "600x" gives 600. A word not named above keeps current.
    if (!std::iswdigit(static_cast<wint_t>(value[0])))
        return current;
    return std::min(LeadingInt(value), kMaxWeight);
}

// The result is 1 for italic or oblique and 0 for normal or empty; any other word keeps current.
int ParseFontStyle(const std::wstring& value, int current)
{
    if (value.empty() || value == L"normal")
        return 0;
    if (value == L"italic" || value == L"oblique")
        return 1;
    return current;
}

MarkupHAlign ParseHAlign(const std::wstring& value, MarkupHAlign current)
{
    if (value.empty() || value == L"left")
        return kMarkupLeft;
    if (value == L"center")
        return kMarkupCentre;
    if (value == L"right")
        return kMarkupRight;
    return current;
}

MarkupVAlign ParseVAlign(const std::wstring& value, MarkupVAlign current)
{
    if (value.empty() || value == L"baseline")
        return kMarkupBaseline;
    if (value == L"middle" || value == L"vcenter")
        return kMarkupMiddle;
    if (value == L"top")
        return kMarkupTop;
    if (value == L"bottom")
        return kMarkupBottom;
    return current;
}

MarkupTextTransform ParseTextTransform(const std::wstring& value, MarkupTextTransform current)
{
    if (value.empty() || value == L"none")
        return kMarkupNoTransform;
    if (value == L"uppercase")
        return kMarkupUppercase;
    if (value == L"lowercase")
        return kMarkupLowercase;
    if (value == L"capitalize")
        return kMarkupCapitalize;
    return current;
}

LineStyle ParseBorderStyle(const std::wstring& value, LineStyle current)
{
    if (value.empty() || value == L"none")
        return kLineNone;
    if (value == L"solid")
        return kLineSolid;
    if (value == L"dashed")
        return kLineDash;
    if (value == L"dotted")
        return kLineDot;
    if (value == L"double")
        return kLineDouble;
    return current;
}

// The result is the position in kNames minus one: "transparent" gives -1, "solid" gives 0, "metal"
// gives 15. Names are matched exactly, case included.
int FillStyleByName(const std::wstring& value)
{
    static const wchar_t* const kNames[] = {L"transparent", L"solid",      L"hgradient",  L"vgradient", L"hcgradient",
                                            L"vcgradient",  L"3hgradient", L"3vgradient", L"noise",     L"diagshade",
                                            L"hshade",      L"vshade",     L"hbump",      L"vbump",     L"softbump",
                                            L"hardbump",    L"metal"};
    // The count comes from the array size, so a name added to kNames gets the next number without
    // further change.
    for (int i = 0; i < static_cast<int>(sizeof(kNames) / sizeof(kNames[0])); ++i)
        if (value == kNames[i])
            return i - 1;
    return -2;
}

}  // namespace markup

void CMarkupDrawer::BuildTables()
{
    using namespace markup;
    // Each row gives a tag name, its kind and a label. Several names may share a kind, as "i" and
    // "em" do, and several kinds of row may share a label.
    const struct {
        const wchar_t* name;
        int kind;
        const wchar_t* label;
    } tags[] = {
        {L"b", kTagBold, L"bold"},
        {L"i", kTagItalic, L"italic"},
        {L"em", kTagItalic, L"italic"},
        {L"u", kTagUnderline, L"underline"},
        {L"s", kTagStrike, L"strikeout"},
        {L"strike", kTagStrike, L"strikeout"},
        {L"font", kTagFont, L"font"},
        {L"hr", kTagRule, L""},
        {L"br", kTagBreak, L""},
        {L"t", kTagTab, L""},
        {L"left", kTagHAlign, L"left"},
        {L"center", kTagHAlign, L"center"},
        {L"right", kTagHAlign, L"right"},
        {L"justify", kTagHAlign, L"justify"},
        {L"baseline", kTagVAlign, L"baseline"},
        {L"top", kTagVAlign, L"top"},
        {L"vcenter", kTagVAlign, L"vcenter"},
        {L"middle", kTagVAlign, L"vcenter"},
        {L"bottom", kTagVAlign, L"vcenter"},  // labelled so, as written
        {L"bmp", kTagBitmap, L""},
        {L"icon", kTagIcon, L""},
        {L"ilst", kTagStrip, L""},
        {L"string", kTagString, L""},
        {L"span", kTagSpan, L"span"},
        {L"a", kTagLink, L"link"},
    };
    // Assigning by name means a name appearing twice would keep only its last row.
    for (const auto& tag : tags)
        tagTable_[tag.name] = {tag.kind, tag.label};
    // For named styles the label is the tag's own name, so "h1" is filed under kTagNamedStyle with
    // the label "h1".
    for (const wchar_t* named :
         {L"body", L"h1", L"h2", L"h3", L"h4", L"h5", L"h6", L"code", L"pre", L"big", L"small", L"sub", L"sup"})
        tagTable_[named] = {kTagNamedStyle, named};

    // The order of kMarkupEntities is kept here, because PrepareText replaces the entities one
    // after another in this order.
    for (const auto& entity : kMarkupEntities)
        entityTable_.emplace_back(entity.first, entity.second);
    // The packed 0xRRGGBB value is split into bytes and rebuilt with RGB, whose COLORREF holds red
    // in its low byte; copying the packed number as it is would swap red and blue.
    for (const MarkupNamedColor& color : kMarkupCssColors)
        colorTable_[color.name] = RGB((color.rgb >> 16) & 0xFF, (color.rgb >> 8) & 0xFF, color.rgb & 0xFF);
    for (const MarkupSystemColor& color : kMarkupSystemColors)
        colorTable_[color.name] = GetSysColor(color.index);
}

const wchar_t* CMarkupDrawer::DefaultStyleSheet()
{
    return kMarkupDefaultSheet;
}

// Returns a copy of source that is ready for layout: entities are replaced first, then carriage
// returns are dropped, and line feeds and tabs become tags or are dropped.
std::wstring CMarkupDrawer::PrepareText(const std::wstring& source) const
{
    std::wstring text = source;
    // Entities are replaced one at a time over the whole text. "&amp;gt;" first becomes "&gt;" and
    // then, when the "&gt;" row comes, ">".
    for (const auto& [entity, replacement] : entityTable_)
        MarkupReplaceAll(text, entity, replacement);
    std::wstring prepared;
    prepared.reserve(text.size());
    for (wchar_t c : text) {
        if (c == L'\r')
            continue;
        // With newlineTags_ set, "a\r\nb" becomes "a<br>b". Without it the line break is removed,
        // so the text reads "ab".
        if (c == L'\n' || c == L'\t') {
            if (newlineTags_)
                prepared += c == L'\n' ? L"<br>" : L"<t>";
            continue;
        }
        prepared += c;
    }
    return prepared;
}

// Splits name=value pairs. Blanks may stand around "=", and a value may be quoted with either
// quote sign. Example: "a = 'x y' b=c d" gives (a, "x y"), (b, "c") and (d, "").
CMarkupDrawer::Attributes CMarkupDrawer::ReadAttributes(const std::wstring& text)
{
    Attributes attributes;
    size_t i = 0;
    const size_t n = text.size();
    while (i < n) {
        while (i < n && MarkupIsBlank(text[i]))
            ++i;
        if (i >= n)
            break;
        const size_t nameStart = i;
        while (i < n && !MarkupIsBlank(text[i]) && text[i] != L'=')
            ++i;
        std::wstring name = text.substr(nameStart, i - nameStart);
        size_t look = i;
        while (look < n && MarkupIsBlank(text[look]))
            ++look;
        std::wstring value;
        // The lookahead lets "name =value" bind its value. When no "=" follows, i stays after the
        // name, so the next name is read from there.
        if (look < n && text[look] == L'=') {
            i = look;
            // A run of "=" and blanks is skipped together, so "a==b" reads as a=b.
            while (i < n && (MarkupIsBlank(text[i]) || text[i] == L'='))
                ++i;
            if (i < n && (text[i] == L'\'' || text[i] == L'"')) {
                const wchar_t quote = text[i++];
                const size_t end = text.find(quote, i);
                // A quote that is never closed takes the rest of the text as the value and ends
                // the scan.
                const size_t stop = end == std::wstring::npos ? n : end;
                value = text.substr(i, stop - i);
                i = end == std::wstring::npos ? n : end + 1;
            } else {
                const size_t start = i;
                while (i < n && !MarkupIsBlank(text[i]))
                    ++i;
                value = text.substr(start, i - start);
            }
        }
        // A pair with an empty name is dropped. When nothing at all was read, i is stepped on so
        // that the loop cannot stay on the same character forever.
        if (!name.empty())
            attributes.emplace_back(std::move(name), std::move(value));
        else if (i == nameStart)
            ++i;  // a lone "=" without a name
    }
    return attributes;
}

// Reads "#rrggbb", an unsigned number or a colour name. When drawn is set and the drawer is
// disabled, every value, empty ones included, yields greyedColor_.
COLORREF CMarkupDrawer::ParseColor(const std::wstring& value, COLORREF current, bool drawn) const
{
    const bool greyed = drawn && !enabled_;
    if (value.empty())
        return greyed ? greyedColor_ : current;
    if (greyed)
        return greyedColor_;
    // Only the full seven-character form is read: "#102030" gives RGB(16, 32, 48), while "#fff" or
    // "#10203g" keep current.
    if (value[0] == L'#') {
        if (value.size() != 7)
            return current;
        int digits[6];
        for (int i = 0; i < 6; ++i)
            if ((digits[i] = MarkupHexDigit(value[1 + i])) < 0)
                return current;
        return RGB(digits[0] * 16 + digits[1], digits[2] * 16 + digits[3], digits[4] * 16 + digits[5]);
    }
    unsigned long number = 0;
    // The number is used as a COLORREF without reordering its bytes, and it may hold bits above
    // the low 24.
    if (MarkupReadUnsigned(value, &number))
        return static_cast<COLORREF>(number);
    // Names are matched exactly as given. ApplyStyleText lowercases its whole body first, so names
    // that come through it always match the lowercase tables.
    auto found = colorTable_.find(value);
    return found == colorTable_.end() ? current : found->second;
}

// Every result is brought into +-kMaxLength; the number and the products
// are taken in 64 bits.
int CMarkupDrawer::ParseLength(const std::wstring& source, int current, bool fontSize) const
{
    // An empty value keeps current. That is how ApplyStyleText leaves a property written without a
    // value unchanged.
    if (source.empty())
        return current;
    if (source.back() == L'%') {
        // MulDiv's rounding (halves away from zero), in 64 bits.
        const long long percent =
            std::min(markup::LeadingInt(source.substr(0, source.size() - 1)), markup::kMaxPercent);
        // A percentage scales current, and the percentage is capped at kMaxPercent before the
        // product is taken.
        const long long product = static_cast<long long>(current) * percent;
        // Example: current 16 and "150%" give 2400 + 50 = 2450, then 24. Current -13 and "50%"
        // give -650 - 50 = -700, then -7.
        const long long rounded = (product < 0 ? product - 50 : product + 50) / 100;
        return markup::ClampLength(rounded);
    }
    std::wstring value = source;
    // The sign is removed and not applied again, so "-5px" and "+5px" both give 5.
    if (value[0] == L'+' || value[0] == L'-')
        value.erase(0, 1);
    using markup::ClampLength;
    const long long number = markup::LeadingInt(value);
    // Without a device context the lengths are worked out at 96 dots per inch.
    const int dpi = dc_ ? GetDeviceCaps(dc_, LOGPIXELSY) : 96;
    // At 96 dpi this is -MulDiv(18, 96, 72) = -24, and at 120 dpi it is -30. The value is returned
    // without clamping.
    const int titleSize = -MulDiv(18, dpi, 72);
    // The unit is the last two characters, so "10 px" also reads as 10 pixels, and "1.5em" reads
    // as 1 em because LeadingInt stops at the dot.
    const std::wstring unit = value.size() >= 2 ? value.substr(value.size() - 2) : std::wstring();
    if (unit == L"px")
        return ClampLength(number);
    if (unit == L"ex" || unit == L"em") {
        // Without a device context "ex" is measured like "em", by the height in metrics_. With
        // one, it is the height of "x" in the font currently selected into dc_.
        if (!dc_)
            return ClampLength(number * metrics_.tmHeight);
        if (unit == L"em")
            return ClampLength(number * metrics_.tmHeight);
        SIZE x{};
        GetTextExtentPoint32W(dc_, L"x", 1, &x);
        return ClampLength(number * x.cy);
    }
    // The physical units all start from number x dpi. At 96 dpi, "12pt" gives 1152 / 72 = 16,
    // "2cm" gives 192 / 2.54, cut to 75, "2mm" gives 7, and "12pc" gives 192.
    const long long inches = number * dpi;
    if (unit == L"in")
        return ClampLength(inches);
    if (unit == L"cm")
        return ClampLength(static_cast<long long>(static_cast<double>(inches) / 2.54));
    if (unit == L"mm")
        return ClampLength(static_cast<long long>(static_cast<double>(inches) / 25.4));
    if (unit == L"pt")
        return TitlePointMode() ? titleSize : ClampLength(inches / 72);
    if (unit == L"pc")
        return ClampLength(inches / 6);
    // A value with no known unit must start with a digit, or current is kept. "12zz" gives 12 and
    // "auto" keeps current.
    unsigned long plain = 0;
    if (!MarkupReadUnsigned(value, &plain))
        return current;
    // For font sizes, plain 1 to 7 index the fixed table, so "3" gives 12 even in title point mode
    // and at any dpi.
    if (fontSize && plain >= 1 && plain <= 7) {
        static const int kHtmlSizes[] = {8, 10, 12, 14, 18, 24, 36};
        return kHtmlSizes[plain - 1];
    }
    if (TitlePointMode())
        return titleSize;
    // plain is capped at kMaxLength before the conversion, so a huge number cannot wrap when it is
    // cast to long long.
    return ClampLength(static_cast<long long>(std::min<unsigned long>(plain, markup::kMaxLength)));
}

void CMarkupDrawer::SetStyleSheet(const wchar_t* text)
{
    // The old rules are always dropped, even when the new sheet has none.
    styleRules_.clear();
    // Only a null pointer selects the default sheet; an empty text leaves no rules at all.
    styleSheetText_ = text ? text : kMarkupDefaultSheet;
    const std::wstring& sheet = styleSheetText_;
    size_t i = 0;
    const size_t n = sheet.size();
    while (i < n) {
        // Skipping to a letter, digit or "." also steps over the line breaks and the "}" between
        // rules.
        while (i < n && !MarkupIsWordStart(sheet[i]))
            ++i;
        const size_t start = i;
        while (i < n && !MarkupIsBlank(sheet[i]) && sheet[i] != L'{')
            ++i;
        const std::wstring selector = sheet.substr(start, i - start);
        size_t open = i;
        while (open < n && MarkupIsBlank(sheet[open]))
            ++open;
        // The scan ends when a selector reaches the end of the sheet. An empty selector can only
        // occur there.
        if (selector.empty() || open >= n)
            break;
        // The body runs to the first "}", so a body cannot itself contain one, and a rule without
        // its "}" ends the scan.
        const size_t close = sheet.find(L'}', open + 1);
        if (close == std::wstring::npos)
            break;
        if (sheet[open] != L'{') {
            // A selector without its "{": the rule is dropped, not joined
            // to the next rule's body.
            i = close + 1;
            continue;
        }
        // Selectors are stored lowercased. A selector given twice keeps the body of its last rule.
        styleRules_[markup::Lower(selector)] = sheet.substr(open + 1, close - open - 1);
        i = close + 1;
    }
}

void CMarkupDrawer::SetStyleSheetFromResource(UINT id, const wchar_t* moduleFile)
{
    // Whatever the loader returns is parsed, so an empty string clears the rules instead of
    // falling back to the default sheet.
    const std::wstring text = moduleFile ? LoadStringFromModule(id, moduleFile) : LoadStringRes(id);
    SetStyleSheet(text.c_str());
}

// Replaces any rule with the same selector, ignoring case, and leaves the others alone.
void CMarkupDrawer::SetNamedStyle(const std::wstring& selector, const std::wstring& body)
{
    styleRules_[markup::Lower(selector)] = body;
}

const wchar_t* CMarkupDrawer::GetNamedStyle(const std::wstring& selector) const
{
    auto found = styleRules_.find(markup::Lower(selector));
    // The pointer refers to the stored body. SetStyleSheet, or SetNamedStyle or RemoveNamedStyle
    // on this selector, can leave it dangling.
    return found == styleRules_.end() ? nullptr : found->second.c_str();
}

void CMarkupDrawer::RemoveNamedStyle(const std::wstring& selector)
{
    styleRules_.erase(markup::Lower(selector));
}

// An unknown selector leaves style unchanged.
void CMarkupDrawer::ApplyNamedStyle(const std::wstring& selector, MarkupStyle& style)
{
    auto found = styleRules_.find(markup::Lower(selector));
    if (found != styleRules_.end())
        ApplyStyleText(found->second, style);
}

// Reads "property: value" pairs separated by ";" and applies the ones it knows to style, in order,
// so a later property overrides an earlier one. Unknown properties are skipped.
void CMarkupDrawer::ApplyStyleText(const std::wstring& source, MarkupStyle& style)
{
    using namespace markup;
    // The whole body is lowercased, values included, so a font family such as "Segoe UI" is stored
    // as "segoe ui".
    const std::wstring body = Lower(source);
    size_t i = 0;
    const size_t n = body.size();
    while (i < n) {
        while (i < n && !MarkupIsWordStart(body[i]))
            ++i;
        if (i >= n)
            break;
        const size_t start = i;
        while (i < n && !MarkupIsBlank(body[i]) && body[i] != L':')
            ++i;
        const std::wstring property = body.substr(start, i - start);
        while (i < n && MarkupIsBlank(body[i]))
            ++i;
        std::wstring value;
        // A property without ":" gets an empty value. For most properties that selects the
        // default: a bare "font-weight" gives 400, and "text-align" gives left.
        if (i < n && body[i] == L':') {
            ++i;
            while (i < n && (MarkupIsBlank(body[i]) || body[i] == L';'))
                ++i;
            // A quote that is never closed leaves the value empty and ends the scan.
            if (i < n && body[i] == L'"') {
                const size_t close = body.find(L'"', i + 1);
                if (close != std::wstring::npos)
                    value = body.substr(i + 1, close - i - 1);
                i = close == std::wstring::npos ? n : close + 1;
            } else {
                // An unquoted value runs to the next ";" or the end, with trailing spaces removed:
                // "font-size: 10pt ;" gives "10pt".
                const size_t end = std::min(body.find(L';', i), n);
                value = body.substr(i, end - i);
                while (!value.empty() && MarkupIsBlank(value.back()))
                    value.pop_back();
                i = end;
            }
        }
        if (property == L"font-size") {
            style.fontSize = ParseLength(value, style.fontSize, true);
        } else if (property == L"font-family") {
            // An empty family keeps the previous face.
            if (!value.empty())
                style.fontFace = value;
        } else if (property == L"font-style") {
            style.italic = ParseFontStyle(value, style.italic);
        } else if (property == L"font-weight") {
            style.fontWeight = ParseWeight(value, style.fontWeight);
        } else if (property == L"text-align") {
            style.hAlign = ParseHAlign(value, style.hAlign);
        } else if (property == L"text-transform") {
            style.textTransform = ParseTextTransform(value, style.textTransform);
        } else if (property == L"color") {
            style.textColor = ParseColor(value, style.textColor);
        } else if (property == L"background-color") {
            // While the drawer is disabled, every background is transparent, and backColor keeps
            // its previous value.
            if (value.empty() || value == L"transparent" || !enabled_) {
                style.backMode = kMarkupBackTransparent;
            } else {
                style.backMode = kMarkupBackOpaque;
                style.backColor = ParseColor(value, style.backColor);
            }
        } else if (property == L"text-decoration") {
            // The words are split at blanks and commas. "none" clears all three flags, and each
            // other word only sets its own flag, so "none underline" leaves only the underline.
            std::wstring list = value.empty() ? L"none" : value;
            size_t at = 0;
            while (at < list.size()) {
                while (at < list.size() && (MarkupIsBlank(list[at]) || list[at] == L','))
                    ++at;
                const size_t wordStart = at;
                while (at < list.size() && !MarkupIsBlank(list[at]) && list[at] != L',')
                    ++at;
                const std::wstring word = list.substr(wordStart, at - wordStart);
                if (word == L"none")
                    style.underline = style.strikeOut = style.overline = 0;
                else if (word == L"underline")
                    style.underline = 1;
                else if (word == L"line-through")
                    style.strikeOut = 1;
                else if (word == L"overline")
                    style.overline = 1;
            }
        } else if (property == L"vertical-align") {
            style.vAlign = ParseVAlign(value, style.vAlign);
        } else if (property == L"border-color") {
            // Both border colours get the same value, parsed against the light one.
            style.borderLight = style.borderDark = ParseColor(value, style.borderLight);
        } else if (property == L"border-width" || property == L"size") {
            // "thin" and "thick" scale the current width: 4 becomes 3 or 5. "medium" keeps it.
            if (value == L"thin")
                style.borderWidth = MulDiv(style.borderWidth, 75, 100);
            else if (value == L"thick")
                style.borderWidth = MulDiv(style.borderWidth, 125, 100);
            else if (value != L"medium")
                style.borderWidth = ParseLength(value, style.borderWidth, false);
            // Width and style are kept in step: a width of 0 switches the border off, and any
            // other width turns a missing border into a solid one.
            if (style.borderWidth == 0)
                style.borderStyle = kLineNone;
            else if (style.borderStyle == kLineNone)
                style.borderStyle = kLineSolid;
        } else if (property == L"border-style") {
            style.borderStyle = ParseBorderStyle(value, style.borderStyle);
            // In the same way, a visible border style never keeps a width of 0.
            if (style.borderStyle != kLineNone && style.borderWidth == 0)
                style.borderWidth = 1;
        } else if (property == L"margin") {
            style.cellPadding = ParseLength(value, style.cellPadding, false);
        } else if (property == L"padding") {
            style.cellSpacing = ParseLength(value, style.cellSpacing, false);
        }
    }
}

// Finds the first "width" attribute in text and works out a width from it. The result is never
// below reference.
int CMarkupDrawer::WidthFromStyleText(const std::wstring& text, int current, int reference, bool scale)
{
    size_t i = 0;
    const size_t n = text.size();
    int result = current;
    while (i < n) {
        while (i < n && MarkupIsBlank(text[i]))
            ++i;
        if (i >= n)
            break;
        const size_t start = i;
        while (i < n && !MarkupIsBlank(text[i]) && text[i] != L'=')
            ++i;
        const std::wstring name = markup::Lower(text.substr(start, i - start));
        std::wstring value;
        // The value must follow "=" at once: "width = 50" reads as the name "width" with an empty
        // value, which gives reference.
        if (i < n && text[i] == L'=') {
            ++i;
            if (i < n && text[i] == L'"') {
                const size_t close = text.find(L'"', i + 1);
                const size_t stop = close == std::wstring::npos ? n : close;
                value = text.substr(i + 1, stop - i - 1);
                i = close == std::wstring::npos ? n : close + 1;
            } else {
                const size_t valueStart = i;
                while (i < n && !MarkupIsBlank(text[i]))
                    ++i;
                value = text.substr(valueStart, i - valueStart);
            }
        } else if (i == start) {
            ++i;
        }
        // Attributes other than width are read and then skipped. Only the first width counts,
        // because the loop ends after it.
        if (name != L"width")
            continue;
        // The percentage is capped at kMaxPercent, as in ParseLength.
        if (!value.empty() && value.back() == L'%') {
            const int percent = std::min(markup::LeadingInt(value.substr(0, value.size() - 1)), markup::kMaxPercent);
            // With scale set, more than 100% multiplies reference and 1% to 100% divides it. With
            // reference 200, "150%" gives 300 and "50%" gives 400. "0%" keeps current.
            if (scale) {
                if (percent > 100)
                    result = MulDiv(reference, percent, 100);
                else if (percent > 0)
                    result = MulDiv(reference, 100, percent);
            } else if (percent < 100) {
                // Without scale, only a percentage below 100 changes the width, and it scales
                // current: 300 at "50%" gives 150, which the final max then raises to a reference
                // of 200.
                result = MulDiv(current, percent, 100);
            }
        } else {
            // A length without "%" is parsed against reference, so an empty or unreadable value
            // returns reference.
            result = ParseLength(value, reference, false);
        }
        break;
    }
    // Taking the maximum keeps every result, whether parsed, scaled or current, at reference or
    // above.
    return std::max(result, reference);
}
