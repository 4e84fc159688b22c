/*
 * Turns a skin's INI text into a table of typed properties and answers typed lookups on it. The
 * static name tables give numbers to classes, parts, states, properties and enum values, and
 * SectionKeyFromName with MakePropertyKey packs class, part and state into one key to which a
 * property id is added. ParseIniText pulls lines from the reader, keeps the key of the current
 * section header and stores one property made by FromText for each known NAME = value line, a
 * later duplicate replacing the earlier. The Query methods go through FindProperty, which falls
 * back from the state to the part, the class and the GLOBALS class, and then check the type. The
 * schema holds a reference on its reader and owns its properties, skin classes and metrics.
 */
#include "app/skin/schema/SKSkinSchema.h"

#include <algorithm>
#include <cwchar>
#include <cwctype>

#include "app/skin/draw/SKSkinBounds.h"
#include "app/skin/schema/SKSkinMetrics.h"
#include "app/skin/schema/SKSkinResourceFile.h"
#include "win/codepage.h"
#include "win/gdi.h"
#include "win/muldiv.h"

namespace {

// Classes by number from 1.
const wchar_t* const kSchemaClassNames[] = {
    L"GLOBALS",    L"DOCUMENTATION", L"SYSMETRICS", L"LISTBOX",    L"DIALOG",      L"WINDOW",
    L"BUTTON",     L"REBAR",         L"TOOLBAR",    L"STATUS",     L"MENU",        L"LISTVIEW",
    L"HEADER",     L"PROGRESS",      L"TAB",        L"TRACKBAR",   L"TOOLTIP",     L"TREEVIEW",
    L"SPIN",       L"PAGE",          L"SCROLLBAR",  L"EDIT",       L"COMBOBOX",    L"CLOCK",
    L"TRAYNOTIFY", L"TASKBAR",       L"TASKBAND",   L"STARTPANEL", L"EXPLORERBAR", L"MENUBAND",
};

// The parts of a class, numbered from 1 in list order.
struct SchemaNameList {
    // Several owners share one list: SPIN and PAGE both number UP as 1 and DOWNHORZ as 4.
    const wchar_t* owners;  // one or more names, separated by blanks
    const wchar_t* names;   // separated by blanks
};

// For example BUTTON's CHECKBOX is part 3 and WINDOW's VERTTHUMB part 28; part numbers stay below
// 64, the room MakePropertyKey gives them.
const SchemaNameList kSchemaPartLists[] = {
    {L"WINDOW",
     L"CAPTION SMALLCAPTION MINCAPTION SMALLMINCAPTION MAXCAPTION SMALLMAXCAPTION FRAMELEFT FRAMERIGHT FRAMEBOTTOM "
     L"SMALLFRAMELEFT SMALLFRAMERIGHT SMALLFRAMEBOTTOM SYSBUTTON MDISYSBUTTON MINBUTTON MDIMINBUTTON MAXBUTTON "
     L"CLOSEBUTTON SMALLCLOSEBUTTON MDICLOSEBUTTON RESTOREBUTTON MDIRESTOREBUTTON HELPBUTTON MDIHELPBUTTON "
     L"HORZSCROLL HORZTHUMB VERTSCROLL VERTTHUMB DIALOG CAPTIONSIZINGTEMPLATE SMALLCAPTIONSIZINGTEMPLATE "
     L"FRAMELEFTSIZINGTEMPLATE SMALLFRAMELEFTSIZINGTEMPLATE FRAMERIGHTSIZINGTEMPLATE SMALLFRAMERIGHTSIZINGTEMPLATE "
     L"FRAMEBOTTOMSIZINGTEMPLATE SMALLFRAMEBOTTOMSIZINGTEMPLATE"},
    {L"BUTTON", L"PUSHBUTTON RADIOBUTTON CHECKBOX GROUPBOX USERBUTTON"},
    {L"REBAR", L"GRIPPER GRIPPERVERT BAND CHEVRON CHEVRONVERT"},
    {L"TOOLBAR", L"BUTTON DROPDOWNBUTTON SPLITBUTTON SPLITBUTTONDROPDOWN SEPARATOR SEPARATORVERT"},
    {L"STATUS", L"PANE GRIPPERPANE GRIPPER"},
    {L"MENU",
     L"MENUITEM MENUDROPDOWN MENUBARITEM MENUBARDROPDOWN CHEVRON SEPARATOR BARBACKGROUND BARITEM POPUPBACKGROUND "
     L"POPUPBORDERS POPUPCHECK POPUPCHECKBACKGROUND POPUPGUTTER POPUPITEM POPUPSEPARATOR POPUPSUBMENU SYSTEMCLOSE "
     L"SYSTEMMAXIMIZE SYSTEMMINIMIZE SYSTEMRESTORE"},
    {L"LISTVIEW", L"LISTITEM LISTGROUP LISTDETAIL LISTSORTEDDETAIL EMPTYTEXT"},
    {L"HEADER", L"HEADERITEM HEADERITEMLEFT HEADERITEMRIGHT HEADERSORTARROW"},
    {L"PROGRESS", L"BAR BARVERT CHUNK CHUNKVERT"},
    {L"TAB",
     L"TABITEM TABITEMLEFTEDGE TABITEMRIGHTEDGE TABITEMBOTHEDGE TOPTABITEM TOPTABITEMLEFTEDGE TOPTABITEMRIGHTEDGE "
     L"TOPTABITEMBOTHEDGE PANE BODY"},
    {L"TRACKBAR", L"TRACK TRACKVERT THUMB THUMBBOTTOM THUMBTOP THUMBVERT THUMBLEFT THUMBRIGHT TICS TICSVERT"},
    {L"TOOLTIP", L"STANDARD STANDARDTITLE BALLOON BALLOONTITLE CLOSE"},
    {L"TREEVIEW", L"TREEITEM GLYPH BRANCH"},
    {L"SPIN PAGE", L"UP DOWN UPHORZ DOWNHORZ"},
    {L"SCROLLBAR",
     L"ARROWBTN THUMBBTNHORZ THUMBBTNVERT LOWERTRACKHORZ UPPERTRACKHORZ LOWERTRACKVERT UPPERTRACKVERT GRIPPERHORZ "
     L"GRIPPERVERT SIZEBOX"},
    {L"EDIT", L"EDITTEXT CARET"},
    {L"COMBOBOX", L"DROPDOWNBUTTON"},
    {L"CLOCK", L"TIME"},
    {L"TRAYNOTIFY", L"BACKGROUND ANIMBACKGROUND"},
    {L"TASKBAR",
     L"BACKGROUNDBOTTOM BACKGROUNDRIGHT BACKGROUNDTOP BACKGROUNDLEFT SIZINGBARBOTTOM SIZINGBARRIGHT SIZINGBARTOP "
     L"SIZINGBARLEFT"},
    {L"TASKBAND", L"GROUPCOUNT FLASHBUTTON FLASHBUTTONGROUPMENU"},
    {L"STARTPANEL",
     L"USERPANE MOREPROGRAMS MOREPROGRAMSARROW PROGLIST PROGLISTSEPARATOR PLACESLIST PLACESLISTSEPARATOR LOGOFF "
     L"LOGOFFBUTTONS USERPICTURE PREVIEW"},
    {L"EXPLORERBAR",
     L"HEADERBACKGROUND HEADERCLOSE HEADERPIN IEBARMENU NORMALGROUPBACKGROUND NORMALGROUPCOLLAPSE NORMALGROUPEXPAND "
     L"NORMALGROUPHEAD SPECIALGROUPBACKGROUND SPECIALGROUPCOLLAPSE SPECIALGROUPEXPAND SPECIALGROUPHEAD"},
    {L"MENUBAND", L"NEWAPPBUTTON SEPERATOR"},
};

// The states of a state set (named by a part or a class).
const SchemaNameList kSchemaStateLists[] = {
    {L"FRAME BARBACKGROUND", L"ACTIVE INACTIVE"},
    {L"CAPTION MAXCAPTION MINCAPTION", L"ACTIVE INACTIVE DISABLED"},
    {L"HORZSCROLL HORZTHUMB VERTSCROLL VERTTHUMB SYSBUTTON MINBUTTON MAXBUTTON RESTOREBUTTON HELPBUTTON CLOSEBUTTON",
     L"NORMAL HOT PUSHED DISABLED"},
    {L"PUSHBUTTON", L"NORMAL HOT PRESSED DISABLED DEFAULTED"},
    {L"RADIOBUTTON",
     L"UNCHECKEDNORMAL UNCHECKEDHOT UNCHECKEDPRESSED UNCHECKEDDISABLED CHECKEDNORMAL CHECKEDHOT CHECKEDPRESSED "
     L"CHECKEDDISABLED"},
    {L"CHECKBOX",
     L"UNCHECKEDNORMAL UNCHECKEDHOT UNCHECKEDPRESSED UNCHECKEDDISABLED CHECKEDNORMAL CHECKEDHOT CHECKEDPRESSED "
     L"CHECKEDDISABLED MIXEDNORMAL MIXEDHOT MIXEDPRESSED MIXEDDISABLED"},
    {L"GROUPBOX", L"NORMAL DISABLED"},
    {L"CHEVRON CLOSE MOREPROGRAMSARROW LOGOFFBUTTONS HEADERCLOSE IEBARMENU NORMALGROUPCOLLAPSE NORMALGROUPEXPAND "
     L"SPECIALGROUPCOLLAPSE SPECIALGROUPEXPAND",
     L"NORMAL HOT PRESSED"},
    {L"TOOLBAR MENUBAND", L"NORMAL HOT PRESSED DISABLED CHECKED HOTCHECKED"},
    {L"MENU", L"NORMAL SELECTED DEMOTED"},
    {L"POPUPCHECK", L"CHECKMARKNORMAL CHECKMARKDISABLED BULLETNORMAL BULLETDISABLED"},
    {L"POPUPCHECKBACKGROUND", L"DISABLED NORMAL BITMAP"},
    {L"POPUPITEM", L"NORMAL HOT DISABLED DISABLEDHOT"},
    {L"POPUPSUBMENU", L"NORMAL DISABLED"},
    {L"LISTITEM TREEITEM", L"NORMAL HOT SELECTED DISABLED SELECTEDNOTFOCUS"},
    {L"HEADERITEM HEADERITEMLEFT HEADERITEMRIGHT", L"NORMAL HOT PRESSED"},
    {L"HEADERSORTARROW", L"SORTEDUP SORTEDDOWN"},
    {L"TABITEM TABITEMLEFTEDGE TABITEMRIGHTEDGE TABITEMBOTHEDGES TOPTABITEM TOPTABITEMLEFTEDGE TOPTABITEMRIGHTEDGE "
     L"TOPTABITEMBOTHEDGES",
     L"NORMAL HOT SELECTED DISABLED FOCUSED"},
    {L"TRACKBAR TRACK TRACKVERT TICS TICSVERT CLOCK", L"NORMAL"},
    {L"THUMB THUMBBOTTOM THUMBTOP THUMBVERT THUMBLEFT THUMBRIGHT", L"NORMAL HOT PRESSED FOCUSED DISABLED"},
    {L"STANDARD BALLOON", L"NORMAL LINK"},
    {L"GLYPH", L"CLOSED OPENED"},
    {L"UP DOWN UPHORZ DOWNHORZ COMBOBOX", L"NORMAL HOT PRESSED DISABLED"},
    {L"ARROWBTN",
     L"UPNORMAL UPHOT UPPRESSED UPDISABLED DOWNNORMAL DOWNHOT DOWNPRESSED DOWNDISABLED LEFTNORMAL LEFTHOT LEFTPRESSED "
     L"LEFTDISABLED RIGHTNORMAL RIGHTHOT RIGHTPRESSED RIGHTDISABLED"},
    {L"SCROLLBAR", L"NORMAL HOT PRESSED DISABLED ACTIVE"},
    {L"SIZEBOX", L"RIGHTALIGN LEFTALIGN"},
    {L"EDITTEXT", L"NORMAL HOT SELECTED DISABLED FOCUSED READONLY ASSIST"},
    {L"HEADERPIN", L"NORMAL HOT PRESSED SELECTEDNORMAL SELECTEDHOT SELECTEDPRESSED"},
};

// The property runs: the first identifier, the type of the run (0: each
// name carries ":type"), the names; "NAME#" stands for NAME1 ... NAME5.
struct SchemaPropertyRun {
    // Each name of the run takes the next id, a NAME# name five in a row.
    int first;
    int type;
    const wchar_t* names;
};

// Ids follow list order from first: in the 2401 run IMAGECOUNT is 2401, ALPHALEVEL 2402,
// GRADIENTRATIO1 to GRADIENTRATIO5 are 2406 to 2410 and PROGRESSCHUNKSIZE 2411. Every id stays
// below 16384, the room MakePropertyKey leaves for the property.
const SchemaPropertyRun kSchemaPropertyRuns[] = {
    {201, 0, L"STRING:1 INT:2 BOOL:3 COLOR:4 MARGINS:5 FILENAME:1 SIZE:2 POSITION:9 RECT:5 FONT:6 INTLIST:7"},
    {401, 0, L"COLORSCHEMES:1 SIZES:1 CHARSET:2"},
    {601, kSKTypeString, L"DISPLAYNAME TOOLTIP COMPANY AUTHOR COPYRIGHT URL VERSION DESCRIPTION"},
    {801, kSKTypeFont, L"CAPTIONFONT SMALLCAPTIONFONT MENUFONT STATUSFONT MSGBOXFONT ICONTITLEFONT"},
    {1001, kSKTypeBool, L"FLATMENUS"},
    {1201, kSKTypeInt,
     L"SIZINGBORDERWIDTH SCROLLBARWIDTH SCROLLBARHEIGHT CAPTIONBARWIDTH CAPTIONBARHEIGHT SMCAPTIONBARWIDTH "
     L"SMCAPTIONBARHEIGHT MENUBARWIDTH MENUBARHEIGHT"},
    {1301, kSKTypeInt, L"MINCOLORDEPTH"},
    {1401, kSKTypeString, L"CSSNAME XMLNAME"},
    {1601, kSKTypeColor,
     L"SCROLLBAR BACKGROUND ACTIVECAPTION INACTIVECAPTION MENU WINDOW WINDOWFRAME MENUTEXT WINDOWTEXT CAPTIONTEXT "
     L"ACTIVEBORDER INACTIVEBORDER APPWORKSPACE HIGHLIGHT HIGHLIGHTTEXT BTNFACE BTNSHADOW GRAYTEXT BTNTEXT "
     L"INACTIVECAPTIONTEXT BTNHIGHLIGHT DKSHADOW3D LIGHT3D INFOTEXT INFOBK BUTTONALTERNATEFACE HOTTRACKING "
     L"GRADIENTACTIVECAPTION GRADIENTINACTIVECAPTION MENUHILIGHT MENUBAR"},
    {1801, kSKTypeInt, L"FROMHUE# TOHUE#"},
    {2001, kSKTypeColor, L"FROMCOLOR# TOCOLOR#"},
    {2201, kSKTypeBool,
     L"TRANSPARENT AUTOSIZE BORDERONLY COMPOSITED BGFILL GLYPHTRANSPARENT GLYPHONLY ALWAYSSHOWSIZINGBAR MIRRORIMAGE "
     L"UNIFORMSIZING INTEGRALSIZING SOURCEGROW SOURCESHRINK"},
    {2401, kSKTypeInt,
     L"IMAGECOUNT ALPHALEVEL BORDERSIZE ROUNDCORNERWIDTH ROUNDCORNERHEIGHT GRADIENTRATIO# PROGRESSCHUNKSIZE "
     L"PROGRESSSPACESIZE SATURATION TEXTBORDERSIZE ALPHATHRESHOLD WIDTH HEIGHT GLYPHINDEX TRUESIZESTRETCHMARK "
     L"MINDPI#"},
    {2601, kSKTypeFont, L"GLYPHFONT"},
    {3001, kSKTypeString, L"IMAGEFILE IMAGEFILE# STOCKIMAGEFILE GLYPHIMAGEFILE"},
    {3201, kSKTypeString, L"TEXT"},
    {3401, kSKTypePosition, L"OFFSET TEXTSHADOWOFFSET MINSIZE MINSIZE# NORMALSIZE"},
    {3601, kSKTypeRect, L"SIZINGMARGINS CONTENTMARGINS CAPTIONMARGINS"},
    {3801, kSKTypeColor,
     L"BORDERCOLOR FILLCOLOR TEXTCOLOR EDGELIGHTCOLOR EDGEHIGHLIGHTCOLOR EDGESHADOWCOLOR EDGEDKSHADOWCOLOR "
     L"EDGEFILLCOLOR TRANSPARENTCOLOR GRADIENTCOLOR# SHADOWCOLOR GLOWCOLOR TEXTBORDERCOLOR TEXTSHADOWCOLOR "
     L"GLYPHTEXTCOLOR GLYPHTRANSPARENTCOLOR FILLCOLORHINT BORDERCOLORHINT ACCENTCOLORHINT"},
    {4001, kSKTypeEnum,
     L"BGTYPE BORDERTYPE FILLTYPE SIZINGTYPE HALIGN CONTENTALIGNMENT VALIGN OFFSETTYPE ICONEFFECT TEXTSHADOWTYPE "
     L"IMAGELAYOUT GLYPHTYPE IMAGESELECTTYPE GLYPHFONTSIZINGTYPE TRUESIZESCALINGTYPE"},
    {5001, 0, L"USERPICTURE:3 DEFAULTPANESIZE:5 BLENDCOLOR:4"},
};

// EnumValueFromName gives the position less one, so SIZINGTYPE TILE is 2 and an unknown value -1.
const SchemaNameList kSchemaEnumLists[] = {
    {L"BGTYPE", L"IMAGEFILE BORDERFILL NONE"},
    {L"IMAGELAYOUT", L"VERTICAL HORIZONTAL"},
    {L"BORDERTYPE", L"RECT ROUNDRECT ELLIPSE"},
    {L"FILLTYPE", L"SOLID VERTGRADIENT HORZGRADIENT RADIALGRADIENT TILEIMAGE"},
    {L"SIZINGTYPE", L"TRUESIZE STRETCH TILE"},
    {L"HALIGN CONTENTALIGNMENT", L"LEFT CENTER RIGHT"},
    {L"VALIGN", L"TOP CENTER BOTTOM"},
    {L"OFFSETTYPE",
     L"TOPLEFT TOPRIGHT TOPMIDDLE BOTTOMLEFT BOTTOMRIGHT BOTTOMMIDDLE MIDDLELEFT MIDDLERIGHT LEFTOFCAPTION "
     L"RIGHTOFCAPTION LEFTOFLASTBUTTON RIGHTOFLASTBUTTON ABOVELASTBUTTON BELOWLASTBUTTON"},
    {L"ICONEFFECT", L"NONE GLOW SHADOW PULSE ALPHA"},
    {L"TEXTSHADOWTYPE", L"NONE SINGLE CONTINUOUS"},
    {L"GLYPHTYPE", L"NONE IMAGEGLYPH FONTGLYPH"},
    {L"IMAGESELECTTYPE TRUESIZESCALINGTYPE GLYPHFONTSIZINGTYPE", L"NONE SIZE DPI"},
};

// The position (from 1) of the word in a blank-separated list, compared
// without case; 0 when absent.
int SchemaWordIndex(const wchar_t* list, const wchar_t* word)
{
    // An empty word never matches, even against an empty list.
    const size_t length = wcslen(word);
    if (length == 0)
        return 0;
    int index = 0;
    for (const wchar_t* p = list; *p;) {
        // Runs of blanks are skipped, so doubled spaces create no empty words and do not shift the
        // positions.
        while (*p == L' ')
            ++p;
        if (!*p)
            break;
        const wchar_t* end = p;
        while (*end && *end != L' ')
            ++end;
        ++index;
        // The whole word must match, so CHECK does not find CHECKBOX.
        if (size_t(end - p) == length && _wcsnicmp(p, word, length) == 0)
            return index;
        p = end;
    }
    return 0;
}

// The word at position index (from 1) of a blank-separated list.
CString SchemaWordAt(const wchar_t* list, int index)
{
    int at = 0;
    for (const wchar_t* p = list; *p;) {
        while (*p == L' ')
            ++p;
        if (!*p)
            break;
        const wchar_t* end = p;
        while (*end && *end != L' ')
            ++end;
        // An index of 0 or less, or past the last word, gives an empty string.
        if (++at == index)
            return CString(p, int(end - p));
        p = end;
    }
    return CString();
}

int SchemaListLookup(const SchemaNameList* lists, size_t count, const wchar_t* owner, const wchar_t* name)
{
    for (size_t i = 0; i < count; ++i) {
        // The first list whose owners include the name decides; a name missing from that list
        // gives 0 even if a later list holds it.
        if (SchemaWordIndex(lists[i].owners, owner))
            return SchemaWordIndex(lists[i].names, name);
    }
    return 0;
}

bool SchemaIsBlank(wchar_t c)
{
    return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n' || c == L'\v' || c == L'\f';
}

// A %i number (sign, 0x, leading 0 for octal) at p, p moved past it;
// false when there is none.
bool SchemaScanNumber(const wchar_t*& p, int base, long* value)
{
    wchar_t* end = nullptr;
    // wcstol skips leading white space and takes a sign; base 0 also takes 0x for hexadecimal and
    // a leading 0 for octal, so 010 reads as 8, and an out-of-range number is held at LONG_MIN or
    // LONG_MAX. On failure value and p are left untouched.
    const long number = wcstol(p, &end, base);
    if (end == p)
        return false;
    *value = number;
    p = end;
    return true;
}

// Numbers separated as in a scanf format whose separators are sep (a blank
// matches any white space or none; another character must follow the
// number at once); stops at the first that does not match.
int SchemaScanNumbers(const wchar_t* text, wchar_t separator, int base, long* values, int count)
{
    const wchar_t* p = text;
    int read = 0;
    while (read < count) {
        if (!SchemaScanNumber(p, base, &values[read]))
            break;
        ++read;
        if (read == count)
            break;
        // With a blank separator nothing is consumed here, as wcstol skips the white space itself.
        // With a comma, 1, 2 reads both numbers but 1 ,2 stops after the first, since the comma
        // must follow the digits at once.
        if (separator != L' ') {
            if (*p != separator)
                break;
            ++p;
        }
    }
    return read;
}

void SchemaParseFont(const wchar_t* text, LOGFONTW* font)
{
    *font = LOGFONTW{};
    // Zeroing first leaves face, italic and the rest empty when the text gives nothing, normal
    // weight being the only non-zero default.
    font->lfWeight = FW_NORMAL;
    const wchar_t* comma = wcschr(text, L',');
    const size_t faceLength = comma ? size_t(comma - text) : wcslen(text);
    long points = 0;
    // A face of 1 to 31 characters fits lfFaceName with its terminator; an empty or longer face
    // leaves the face empty, the size 0 and the weight normal.
    if (faceLength > 0 && faceLength <= 31) {
        wmemcpy(font->lfFaceName, text, faceLength);
        font->lfFaceName[faceLength] = 0;
        if (comma) {
            const wchar_t* p = comma + 1;
            if (SchemaScanNumber(p, 10, &points)) {
                while (SchemaIsBlank(*p))
                    ++p;
                if (*p == L',') {
                    ++p;
                    while (SchemaIsBlank(*p))
                        ++p;
                    const wchar_t* end = p;
                    while (*end && !SchemaIsBlank(*end))
                        ++end;
                    // Only the exact word BOLD after a second comma changes the weight: TAHOMA, 8,
                    // BOLD is bold, TAHOMA, 8, BOLDER is not.
                    if (end - p == 4 && _wcsnicmp(p, L"BOLD", 4) == 0)
                        font->lfWeight = FW_BOLD;
                }
            }
        }
    }
    HDC screen = GetDC(nullptr);
    // The size is in points, clamped to ±kMaxFontPoints, then made a negative character height for
    // the screen's vertical DPI: 8 points at 96 DPI gives -MulDiv(8, 96, 72) = -11, rounded from
    // 10.67.
    const int bounded = skinbounds::Clamp(points, -skinbounds::kMaxFontPoints, skinbounds::kMaxFontPoints);
    font->lfHeight = -MulDiv(bounded, GetDeviceCaps(screen, LOGPIXELSY), 72);
    // GetTextCharsetInfo reports the character set of the font selected into the screen DC.
    font->lfCharSet = BYTE(GetTextCharsetInfo(screen, nullptr, 0));
    ReleaseDC(nullptr, screen);
}

// The range every number of the property is brought into where it is
// parsed: margins and image counts from 0 to the longest image side, the
// system sizes from 0 to kMaxMetric, sizes and lengths of the drawing from 0,
// alpha values within a byte, any other number within ±kMaxCoordinate.
struct SchemaRange {
    int low;
    int high;
};

SchemaRange SchemaValueRange(LPCWSTR propertyName)
{
    using namespace skinbounds;
    const wchar_t* name = propertyName ? propertyName : L"";
    // Names are compared without case; a null or unlisted name gets the widest range.
    if (SchemaWordIndex(L"SIZINGMARGINS CONTENTMARGINS CAPTIONMARGINS IMAGECOUNT", name))
        return {0, kMaxImageSide};
    if (SchemaWordIndex(L"SIZINGBORDERWIDTH SCROLLBARWIDTH SCROLLBARHEIGHT CAPTIONBARWIDTH CAPTIONBARHEIGHT "
                        L"SMCAPTIONBARWIDTH SMCAPTIONBARHEIGHT MENUBARWIDTH MENUBARHEIGHT",
                        name))
        return {0, kMaxMetric};
    if (SchemaWordIndex(L"BORDERSIZE TEXTBORDERSIZE ROUNDCORNERWIDTH ROUNDCORNERHEIGHT PROGRESSCHUNKSIZE "
                        L"PROGRESSSPACESIZE WIDTH HEIGHT",
                        name))
        return {0, kMaxCoordinate};
    if (SchemaWordIndex(L"ALPHALEVEL ALPHATHRESHOLD", name))
        return {0, 255};
    return {-kMaxCoordinate, kMaxCoordinate};
}

int SchemaBounded(long value, const SchemaRange& range)
{
    return skinbounds::Clamp(value, range.low, range.high);
}

}  // namespace

CSKSkinManagerSchemaProperty* CSKSkinManagerSchemaProperty::FromText(LPCWSTR propertyName, int type, LPCWSTR text)
{
    // Types outside the parsed set, and kSKTypeIntList inside it, give no property, so
    // ParseIniText stores nothing for such a line.
    if (type < kSKTypeString || type > kSKTypePosition || type == kSKTypeIntList)
        return nullptr;
    auto* property = new CSKSkinManagerSchemaProperty;
    property->m_type = type;
    // Numbers the text does not supply stay 0 before being bounded.
    long numbers[4] = {};
    const SchemaRange range = SchemaValueRange(propertyName);
    switch (type) {
    case kSKTypeString:
        property->m_string = text;
        break;
    case kSKTypeInt:
        SchemaScanNumbers(text, L' ', 10, numbers, 1);
        // Only the first number is read; SCROLLBARWIDTH, say, is brought into 0 to kMaxMetric.
        property->m_int = SchemaBounded(numbers[0], range);
        break;
    case kSKTypeBool:
        // Only TRUE, in any case, gives 1; 1, YES or an empty value give 0.
        property->m_int = _wcsicmp(text, L"TRUE") == 0 ? 1 : 0;
        break;
    case kSKTypeColor:
        SchemaScanNumbers(text, L' ', 0, numbers, 3);
        // Each component keeps its low byte: 300 becomes 44 and -1 becomes 255, while 255 128 0
        // gives RGB(255, 128, 0).
        property->m_int = int(RGB(numbers[0] & 0xFF, numbers[1] & 0xFF, numbers[2] & 0xFF));
        break;
    case kSKTypeRect:
        // Written left, right, top, bottom.
        SchemaScanNumbers(text, L',', 10, numbers, 4);
        property->m_rect = RECT{SchemaBounded(numbers[0], range), SchemaBounded(numbers[2], range),
                                SchemaBounded(numbers[1], range), SchemaBounded(numbers[3], range)};
        break;
    case kSKTypeFont:
        SchemaParseFont(text, &property->m_font);
        break;
    case kSKTypeEnum:
        // An unknown value name gives -1.
        property->m_int = CSKSkinManagerSchema::EnumValueFromName(propertyName, text);
        break;
    case kSKTypePosition:
        // Base 0 lets positions be written in hexadecimal or octal too.
        SchemaScanNumbers(text, L',', 0, numbers, 2);
        property->m_position = POINT{SchemaBounded(numbers[0], range), SchemaBounded(numbers[1], range)};
        break;
    }
    return property;
}

BOOL CSKSkinManagerSchemaProperty::IsEqual(const CSKSkinManagerSchemaProperty* other) const
{
    if (other == this)
        return TRUE;
    if (!other || other->m_type != m_type)
        return FALSE;
    switch (m_type) {
    case kSKTypeString:
        // Strings compare without case.
        return m_string.CompareNoCase(other->m_string) == 0;
    case kSKTypeInt:
    case kSKTypeBool:
    case kSKTypeColor:
    case kSKTypeEnum:
        return m_int == other->m_int;
    case kSKTypeRect:
        return EqualRect(&m_rect, &other->m_rect);
    case kSKTypeFont:
        // The whole LOGFONTW is compared bytewise, including the face name past its terminator;
        // SchemaParseFont zeroes it first, so parsed fonts with equal fields compare equal.
        return memcmp(&m_font, &other->m_font, sizeof(m_font)) == 0;
    case kSKTypePosition:
        return m_position.x == other->m_position.x && m_position.y == other->m_position.y;
    default:
        return FALSE;
    }
}

CSKSkinManagerSchema::CSKSkinManagerSchema(CSKSkinManagerResourceFile* reader) : m_reader(reader)
{
    m_properties.InitHashTable(199);
    if (m_reader) {
        // The schema keeps the reader alive until its destructor releases it, and takes the
        // reader's host as its own.
        m_reader->InternalAddRef();
        m_manager = m_reader->GetManager();
    }
    // Names match without case, giving 1 for GLOBALS and 6 for WINDOW; FindProperty's last
    // fallback uses the GLOBALS id.
    m_globalsClassId = ClassIdFromName(L"Globals");
    m_windowClassId = ClassIdFromName(L"WINDOW");
    // The metrics object is owned here and deleted in the destructor.
    m_metrics = new CSKSkinManagerMetrics(this);
}

CSKSkinManagerSchema::~CSKSkinManagerSchema()
{
    // Everything that may use the schema is freed before the reader reference is dropped last.
    FreeFrameRegions();
    DeleteAllProperties();
    for (POSITION p = m_skinClasses.GetStartPosition(); p;) {
        CString name;
        void* skinClass = nullptr;
        m_skinClasses.GetNextAssoc(p, name, skinClass);
        // The map stores the classes as untyped pointers; the schema owns and deletes each one.
        delete static_cast<CSKSkinManagerClass*>(skinClass);
    }
    m_skinClasses.RemoveAll();
    delete m_metrics;
    if (m_reader)
        m_reader->InternalRelease();
}

int CSKSkinManagerSchema::ClassIdFromName(LPCWSTR className)
{
    if (!className)
        return 0;
    // Ids count from 1 in table order, 0 meaning unknown, and ClassNameFromId maps them back.
    for (size_t i = 0; i < sizeof(kSchemaClassNames) / sizeof(kSchemaClassNames[0]); ++i) {
        if (_wcsicmp(kSchemaClassNames[i], className) == 0)
            return int(i + 1);
    }
    return 0;
}

int CSKSkinManagerSchema::PartIdFromName(LPCWSTR className, LPCWSTR partName)
{
    if (!className || !partName)
        return 0;
    return SchemaListLookup(kSchemaPartLists, sizeof(kSchemaPartLists) / sizeof(kSchemaPartLists[0]), className,
                            partName);
}

int CSKSkinManagerSchema::StateIdFromName(LPCWSTR stateSetName, LPCWSTR stateName)
{
    if (!stateSetName || !stateName)
        return 0;
    return SchemaListLookup(kSchemaStateLists, sizeof(kSchemaStateLists) / sizeof(kSchemaStateLists[0]), stateSetName,
                            stateName);
}

int CSKSkinManagerSchema::PropertyIdFromName(LPCWSTR propertyName, int* type)
{
    if (type)
        *type = 0;
    if (!propertyName || !*propertyName)
        return 0;
    for (const SchemaPropertyRun& run : kSchemaPropertyRuns) {
        int id = run.first;
        for (const wchar_t* p = run.names; *p;) {
            while (*p == L' ')
                ++p;
            if (!*p)
                break;
            const wchar_t* end = p;
            while (*end && *end != L' ')
                ++end;
            int wordType = run.type;
            const wchar_t* nameEnd = end;
            if (const wchar_t* colon = std::wmemchr(p, L':', size_t(end - p))) {
                nameEnd = colon;
                // A NAME:n word carries its own type, the digit after the colon; CHARSET:2 in the
                // 401 run is id 403 with type 2.
                wordType = int(colon[1] - L'0');
            }
            // NAME# matches NAME followed by exactly one digit 1 to 5: FROMHUE3 is 1803, while
            // neither FROMHUE nor FROMHUE6 is found.
            const bool numbered = nameEnd[-1] == L'#';
            const size_t stem = size_t(nameEnd - p) - (numbered ? 1 : 0);
            // The id advances once per word, or five times for a numbered word, whether or not it
            // matches, so each name keeps its place.
            for (int digit = numbered ? 1 : 0; digit <= (numbered ? 5 : 0); ++digit, ++id) {
                const size_t length = wcslen(propertyName);
                const bool match = numbered ? (length == stem + 1 && _wcsnicmp(propertyName, p, stem) == 0 &&
                                               propertyName[stem] == wchar_t(L'0' + digit))
                                            : (length == stem && _wcsnicmp(propertyName, p, stem) == 0);
                if (match) {
                    if (type)
                        *type = wordType;
                    return id;
                }
            }
            p = end;
        }
    }
    return 0;
}

int CSKSkinManagerSchema::EnumValueFromName(LPCWSTR propertyName, LPCWSTR valueName)
{
    if (!propertyName || !valueName)
        return -1;
    return SchemaListLookup(kSchemaEnumLists, sizeof(kSchemaEnumLists) / sizeof(kSchemaEnumLists[0]), propertyName,
                            valueName) -
           1;
}

CString CSKSkinManagerSchema::ClassNameFromId(int classId)
{
    const int count = int(sizeof(kSchemaClassNames) / sizeof(kSchemaClassNames[0]));
    // Ids outside 1 to the table size give an empty name.
    return classId >= 1 && classId <= count ? CString(kSchemaClassNames[classId - 1]) : CString();
}

CString CSKSkinManagerSchema::PartNameFromId(int classId, int partId)
{
    const CString className = ClassNameFromId(classId);
    for (const SchemaNameList& list : kSchemaPartLists) {
        // The part names come from the first list owning the class name; an unknown class or part
        // id gives an empty name.
        if (!className.IsEmpty() && SchemaWordIndex(list.owners, className))
            return SchemaWordAt(list.names, partId);
    }
    return CString();
}

CString CSKSkinManagerSchema::StateNameFromId(LPCWSTR stateSetName, int stateId)
{
    for (const SchemaNameList& list : kSchemaStateLists) {
        if (stateSetName && SchemaWordIndex(list.owners, stateSetName))
            return SchemaWordAt(list.names, stateId);
    }
    return CString();
}

unsigned int CSKSkinManagerSchema::MakePropertyKey(int classId, int partId, int stateId, int propertyId)
{
    // State, part and class each get six bits above a 14-bit property id: BUTTON (7), PUSHBUTTON
    // (1), HOT (2) and property 3801 give ((2*64+1)*64+7)*16384+3801 = 135384793. A section key is
    // made with property 0, so adding an id gives the full key.
    return ((unsigned(stateId) * 64u + unsigned(partId)) * 64u + unsigned(classId)) * 16384u + unsigned(propertyId);
}

unsigned int CSKSkinManagerSchema::SectionKeyFromName(LPCWSTR sectionName)
{
    CString name = sectionName ? sectionName : L"";
    // A name with a colon gives 0, so its section is ignored.
    if (!name.IsEmpty() && name.Find(L':') >= 0)
        return 0;
    // Blanks are removed first, so BUTTON . PUSHBUTTON ( HOT ) reads like BUTTON.PUSHBUTTON(HOT).
    name.Remove(L' ');
    CString stateText;
    const int open = name.Find(L'(');
    if (open >= 0) {
        // The state text runs from after the parenthesis to the last character but one, the last
        // being taken as the closing parenthesis: PUSHBUTTON(HOT) gives HOT.
        stateText = name.Mid(open + 1, std::max(0, name.GetLength() - open - 2));
        name = name.Left(open);
    }
    CString classText = name;
    CString partText;
    const int dot = name.Find(L'.');
    if (dot >= 0) {
        classText = name.Left(dot);
        partText = name.Mid(dot + 1);
    }
    int partId = 0;
    if (!partText.IsEmpty()) {
        // A named part must exist in the class's list, else the whole section is dropped.
        partId = PartIdFromName(classText, partText);
        if (partId == 0)
            return 0;
    }
    int stateId = 0;
    if (!stateText.IsEmpty()) {
        // The state set is named by the part when there is one, else by the class, so TOOLBAR(HOT)
        // uses TOOLBAR's states and gives state 2.
        stateId = StateIdFromName(partText.IsEmpty() ? classText : partText, stateText);
        if (stateId == 0)
            return 0;
    }
    const int classId = ClassIdFromName(classText);
    if (classId == 0)
        return 0;
    // For BUTTON.PUSHBUTTON(HOT) this is MakePropertyKey(7, 1, 2, 0).
    return MakePropertyKey(classId, partId, stateId, 0);
}

HRESULT CSKSkinManagerSchema::ParseIniText()
{
    // Reparsing starts from an empty table and zeroed counts of ignored sections and lines.
    DeleteAllProperties();
    m_ignoredSections = 0;
    m_ignoredLines = 0;
    unsigned int section = 0;
    CString line;
    while (m_reader && m_reader->ReadString(line)) {
        line.TrimLeft();
        if (!line.IsEmpty()) {
            // A semicolon anywhere ends the line's content, inside a value too; a line starting
            // with one is a comment.
            const int comment = line.Find(L';');
            if (comment == 0)
                continue;
            if (comment > 0)
                line = line.Left(comment);
        }
        if (line.IsEmpty())
            continue;
        // Upper-casing makes every name and value upper case, strings and file names included.
        line.MakeUpper();
        if (line[0] == L'[') {
            // The first and last characters are dropped as the brackets, and an unknown or
            // rejected section leaves key 0 until the next header.
            section = SectionKeyFromName(line.Mid(1, line.GetLength() - 2));
            if (section == 0)
                ++m_ignoredSections;
            continue;
        }
        // Lines before the first known section, or inside a rejected one, are skipped without
        // being counted.
        if (section == 0)
            continue;
        const int equals = line.Find(L'=');
        // A line with no = or starting with it counts as ignored unless it holds only blanks.
        if (equals < 1) {
            if (!line.Trim().IsEmpty())
                ++m_ignoredLines;
            continue;
        }
        // The name loses trailing blanks; leading ones went with the line's TrimLeft.
        CString name = line.Left(equals);
        name.TrimRight();
        int type = 0;
        const int id = PropertyIdFromName(name, &type);
        if (id == 0) {
            ++m_ignoredLines;
            continue;
        }
        CString value = line.Mid(equals + 1);
        value.Trim();
        // Section keys carry property 0 and ids stay below 16384, so the sum equals
        // MakePropertyKey with that id.
        const unsigned int key = section + unsigned(id);
        CSKSkinManagerSchemaProperty* old = nullptr;
        // A repeated name in the same section replaces the earlier entry; the earlier one is
        // removed before parsing, so a later line of a type that gives no property leaves the key
        // empty.
        if (m_properties.Lookup(key, old)) {
            m_properties.RemoveKey(key);
            delete old;
        }
        if (CSKSkinManagerSchemaProperty* property = CSKSkinManagerSchemaProperty::FromText(name, type, value)) {
            // FromText does not set the id, so it is set here.
            property->m_propertyId = id;
            m_properties.SetAt(key, property);
        }
    }
    int alphaLevel = 0;
    // An ALPHALEVEL of exactly 255 found for DOCUMENTATION, or through the fallback in GLOBALS,
    // clears m_premultiply.
    if (SUCCEEDED(QueryInt(ClassIdFromName(L"DOCUMENTATION"), 0, 0, kSKPropAlphaLevel, &alphaLevel)) &&
        alphaLevel == 255)
        m_premultiply = FALSE;
    // Parsing itself always succeeds; ignored sections and lines are only counted.
    return S_OK;
}

void CSKSkinManagerSchema::DeleteAllProperties()
{
    for (POSITION p = m_properties.GetStartPosition(); p;) {
        unsigned int key = 0;
        CSKSkinManagerSchemaProperty* property = nullptr;
        m_properties.GetNextAssoc(p, key, property);
        delete property;
    }
    m_properties.RemoveAll();
}

CSKSkinManagerSchemaProperty* CSKSkinManagerSchema::FindProperty(int classId, int partId, int stateId,
                                                                 int propertyId) const
{
    CSKSkinManagerSchemaProperty* property = nullptr;
    // The state probe is skipped for state 0, where it would equal the part probe.
    if (stateId != 0 && m_properties.Lookup(MakePropertyKey(classId, partId, stateId, propertyId), property))
        return property;
    // Lookup falls back from state to part to class, and last to the GLOBALS class: TEXTCOLOR for
    // BUTTON.PUSHBUTTON(HOT) comes from [BUTTON.PUSHBUTTON(HOT)], else [BUTTON.PUSHBUTTON],
    // [BUTTON], then [GLOBALS].
    if (m_properties.Lookup(MakePropertyKey(classId, partId, 0, propertyId), property))
        return property;
    if (m_properties.Lookup(MakePropertyKey(classId, 0, 0, propertyId), property))
        return property;
    if (m_properties.Lookup(MakePropertyKey(m_globalsClassId, 0, 0, propertyId), property))
        return property;
    return nullptr;
}

namespace {

template <class Read>
HRESULT SchemaQuery(const CSKSkinManagerSchema* schema, int classId, int partId, int stateId, int propertyId, int type,
                    Read read)
{
    // The first entry found in the fallback chain decides; if it has another type the query fails
    // with E_INVALIDARG rather than trying a broader section.
    const CSKSkinManagerSchemaProperty* property = schema->FindProperty(classId, partId, stateId, propertyId);
    // E_FAIL when no section in the chain has the property; the output is then left unchanged.
    if (!property)
        return E_FAIL;
    if (property->m_type != type)
        return E_INVALIDARG;
    read(*property);
    return S_OK;
}

}  // namespace

HRESULT CSKSkinManagerSchema::QueryRect(int classId, int partId, int stateId, int propertyId, RECT* value) const
{
    return SchemaQuery(this, classId, partId, stateId, propertyId, kSKTypeRect,
                       [&](const CSKSkinManagerSchemaProperty& p) { *value = p.m_rect; });
}

HRESULT CSKSkinManagerSchema::QueryInt(int classId, int partId, int stateId, int propertyId, int* value) const
{
    return SchemaQuery(this, classId, partId, stateId, propertyId, kSKTypeInt,
                       [&](const CSKSkinManagerSchemaProperty& p) { *value = p.m_int; });
}

HRESULT CSKSkinManagerSchema::QueryBool(int classId, int partId, int stateId, int propertyId, BOOL* value) const
{
    // A bool is stored in m_int by FromText, so the value read is 0 or 1.
    return SchemaQuery(this, classId, partId, stateId, propertyId, kSKTypeBool,
                       [&](const CSKSkinManagerSchemaProperty& p) { *value = p.m_int; });
}

HRESULT CSKSkinManagerSchema::QueryColor(int classId, int partId, int stateId, int propertyId, COLORREF* value) const
{
    return SchemaQuery(this, classId, partId, stateId, propertyId, kSKTypeColor,
                       [&](const CSKSkinManagerSchemaProperty& p) {
                           *value = COLORREF(p.m_int);
                           // The stored colour is passed through the host's filters on every
                           // query, so a change of filters shows without reparsing.
                           if (m_manager)
                               m_manager->ApplyColorFilters(*value);
                       });
}

HRESULT CSKSkinManagerSchema::QueryEnum(int classId, int partId, int stateId, int propertyId, int* value) const
{
    return SchemaQuery(this, classId, partId, stateId, propertyId, kSKTypeEnum,
                       [&](const CSKSkinManagerSchemaProperty& p) { *value = p.m_int; });
}

HRESULT CSKSkinManagerSchema::QueryFont(int classId, int partId, int stateId, int propertyId, LOGFONTW* value) const
{
    return SchemaQuery(this, classId, partId, stateId, propertyId, kSKTypeFont,
                       [&](const CSKSkinManagerSchemaProperty& p) { *value = p.m_font; });
}

HRESULT CSKSkinManagerSchema::QueryPosition(int classId, int partId, int stateId, int propertyId, POINT* value) const
{
    return SchemaQuery(this, classId, partId, stateId, propertyId, kSKTypePosition,
                       [&](const CSKSkinManagerSchemaProperty& p) { *value = p.m_position; });
}

HRESULT CSKSkinManagerSchema::QueryString(int classId, int partId, int stateId, int propertyId, CString& value) const
{
    // The string is the value as parsed, upper case and with surrounding blanks trimmed.
    return SchemaQuery(this, classId, partId, stateId, propertyId, kSKTypeString,
                       [&](const CSKSkinManagerSchemaProperty& p) { value = p.m_string; });
}

COLORREF CSKSkinManagerSchema::GetColor(int index) const
{
    // Indexes outside 0 to 30, or a schema without metrics, give 0.
    return index >= 0 && index < 31 && m_metrics ? m_metrics->GetColor(index) : 0;
}

void CSKSkinManagerSchema::RecomputeMetrics()
{
    FreeFrameRegions();
    if (m_metrics)
        m_metrics->RefreshMetrics();
}

BOOL CSKSkinManagerSchema::OwnsSkinClass(const void* candidate) const
{
    // The candidate is only compared with the stored pointers, never dereferenced, so any value
    // may be passed.
    if (!candidate)
        return FALSE;
    for (POSITION p = m_skinClasses.GetStartPosition(); p;) {
        CString name;
        void* skinClass = nullptr;
        m_skinClasses.GetNextAssoc(p, name, skinClass);
        if (skinClass == candidate)
            return TRUE;
    }
    return FALSE;
}
