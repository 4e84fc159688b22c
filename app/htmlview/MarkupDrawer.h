// The markup drawer: short texts in a small HTML-like language (fonts,
// colours, entities, rules, tabs, images, links and tables) with a CSS-like
// style sheet, laid out and drawn on a device context in two passes. The
// measuring pass (MeasureMarkup) computes the size and records what the
// drawing pass (RenderMarkup) needs: line metrics per block and line, table
// layouts, link areas and strip animations. Every change of text, wrap
// width or style sheet needs a new measuring pass.
//
// The language: MarkupLanguage.cpp (tags, entities, values, style sheet);
// the passes and text layout: MarkupDrawer.cpp; images, links and resource
// loading: MarkupImages.cpp; tables: MarkupTables.cpp.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "app/htmlview/DrawManager.h"
#include "win/font.h"
#include "win/imagelist.h"
#include "win/window.h"

// The codes of a style record.
enum MarkupBackMode : int {
    kMarkupBackTransparent = 1,
    kMarkupBackOpaque = 2,
};
enum MarkupHAlign : int {
    kMarkupLeft = 0,
    kMarkupCentre = 1,
    kMarkupRight = 2,
    kMarkupJustify = 3,
};
enum MarkupVAlign : int {
    kMarkupTop = 0,
    kMarkupMiddle = 1,
    kMarkupBottom = 2,
    kMarkupBaseline = 3,
};
enum MarkupTextTransform : int {
    kMarkupNoTransform = 0,
    kMarkupUppercase = 1,
    kMarkupLowercase = 2,
    kMarkupCapitalize = 3,
};
enum MarkupLinkKind : int {
    kMarkupNoLink = 0,
    kMarkupHref = 1,  // "href": opened with the shell
    kMarkupMsg = 2,   // "msg": sent to the link message's target
};

// One style record: the current style, each entry of the style stack and
// the temporary copies of rules, tables, rows and cells. Copied whole.
struct MarkupStyle {
    std::wstring name;  // the label of the tag that pushed it
    int fontSize = 16;  // > 0 cell height, < 0 character height
    int fontWeight = 400;
    int italic = 0;
    int underline = 0;
    int strikeOut = 0;
    int overline = 0;
    std::wstring fontFace;
    COLORREF textColor = 0;
    COLORREF backColor = 0xFFFFFF;
    COLORREF borderLight = 0;  // top and left border lines
    COLORREF borderDark = 0;   // bottom and right border lines
    COLORREF backMidColor = 0xFFFFFF;
    COLORREF backEndColor = 0xFFFFFF;
    MarkupBackMode backMode = kMarkupBackTransparent;
    FillStyle fillEffect = kFillTransparent;  // none
    std::wstring backImage;
    MarkupHAlign hAlign = kMarkupLeft;
    MarkupVAlign vAlign = kMarkupBaseline;
    LineStyle borderStyle = kLineNone;
    int borderWidth = 0;
    int width = 0;  // of a table cell
    int height = 0;
    int reserved1 = 0;  // cleared with width and height in each cell
    int reserved2 = 0;
    MarkupTextTransform textTransform = kMarkupNoTransform;
    int cellPadding = 2;
    int cellSpacing = 0;
    MarkupLinkKind linkKind = kMarkupNoLink;
    std::wstring linkText;
};

// Title point mode: one flag for the whole process, raised by the markup
// static control around the measuring of a title text; while it is up,
// point sizes and plain numeric sizes mean 18 points.
void SetTitlePointMode(bool on);
bool TitlePointMode();

// One line of a block, from the measuring pass.
struct LineMetrics {
    int width = 0;        // from the rectangle's left edge to the content's end
    int height = 0;       // largest ascent while measuring; ascent + descent once ended
    int descent = 0;      // largest descent
    int rulePercent = 0;  // sum of the percentages of the line's percentage rules
    MarkupHAlign hAlign = kMarkupLeft;
    int spaceCount = 0;  // blanks of the line's text
    int wrapped = 0;     // ended because it was full
};

// A piece of a link as drawn (device coordinates, edges inside).
struct LinkArea {
    int left = 0, top = 0, right = 0, bottom = 0;
    MarkupLinkKind kind = kMarkupNoLink;
    int index = 0;  // the link's number in document order, from 0
    std::wstring text;
};

// An animated strip ("ilst" with a speed).
struct StripAnimation {
    int frame = 0;
    int frameCount = 0;
    int tick = 0;
    int speed = 0;  // ticks per frame
};

// The attributes of an image tag.
struct ImageAttrs {
    int index = 0;
    int resourceId = 0;        // "idres"
    int moduleResourceId = 0;  // "iddll"
    std::wstring moduleFile;   // "srcdll"
    HANDLE handle = nullptr;   // "handle", not released
    std::wstring file;
    COLORREF maskColor = 0xFF00FF;
    int masked = 0;
    DWORD style = 0;
    DWORD hotStyle = 0;
    int frameWidth = 0, frameHeight = 0;  // "cx", "cy"
    int width = 100, height = 100;
    int widthPercent = 1, heightPercent = 1;
    int speed = 0;
};

// One cell's place in a table's grid; colSpan and rowSpan are -1 where
// another cell's span covers the position.
struct CellLayout {
    int colSpan = 0, rowSpan = 0;
    int contentWidth = 0, contentHeight = 0;
    int width = 0, height = 0;  // content + padding and border on both sides
    int fixed = 0;
};

struct TableLayout {
    int rows = 0, columns = 0;
    std::vector<CellLayout> cells;  // rows x columns, row after row
    std::vector<int> columnWidths;
    std::vector<int> fixedColumns;
    std::vector<int> rowHeights;
    CellLayout& Cell(int row, int column) { return cells[static_cast<size_t>(row) * columns + column]; }
};

// A text part as the drawing pass drew it: where, what, and in which style.
struct MarkupTextPart {
    int x = 0, y = 0, width = 0;
    std::wstring text;
    MarkupStyle style;
};

class CMarkupDrawer {
public:
    CMarkupDrawer();
    virtual ~CMarkupDrawer();
    CMarkupDrawer(const CMarkupDrawer&) = delete;
    CMarkupDrawer& operator=(const CMarkupDrawer&) = delete;

    // The passes. MeasureMarkup returns the size plus one in each direction
    // (0 x 0 for an empty text); RenderMarkup draws the last measured text.
    SIZE MeasureMarkup(HDC dc, const std::wstring& text);
    void RenderMarkup(HDC dc, const RECT& rect);
    // Measures, then draws at the point with the measured size; false when
    // the size is 0 x 0.
    BOOL MeasureAndRender(HDC dc, const std::wstring& text, POINT topLeft);

    void SetWrapWidth(int width) { wrapWidth_ = width; }
    int GetWrapWidth() const { return wrapWidth_; }
    void SetTabWidth(int width) { tabWidth_ = width; }
    void SetNewlineTags(bool on) { newlineTags_ = on; }
    void SetEnabled(bool enabled) { enabled_ = enabled; }
    bool IsEnabled() const { return enabled_; }
    void SetGreyedColor(COLORREF color) { greyedColor_ = color; }
    // Darkness 0 to 100 (capped); blur sizes at least 1.
    void SetShadowParams(int dx, int dy, int darkness, BOOL gradient, int blurX, int blurY);
    COLORREF ShadowColor() const { return shadowColor_; }
    void SetDefaultLogFont(const LOGFONTW& font) { defaultFont_ = font; }
    // The system's status-bar font, in one buffer for the process; null when
    // it cannot be read.
    static const LOGFONTW* GetStatusLogFont();
    CDrawManager& GetDrawManager() { return draw_; }
    void SetOwnerValue(int value) { ownerValue_ = value; }
    int GetOwnerValue() const { return ownerValue_; }

    // The style sheet: rules "selector {body}"; null loads the default one.
    void SetStyleSheet(const wchar_t* text);
    void SetStyleSheetFromResource(UINT id, const wchar_t* moduleFile = nullptr);
    const std::wstring& GetStyleSheet() const { return styleSheetText_; }
    static const wchar_t* DefaultStyleSheet();
    void SetNamedStyle(const std::wstring& selector, const std::wstring& body);
    // The rule's body, or null.
    const wchar_t* GetNamedStyle(const std::wstring& selector) const;
    void RemoveNamedStyle(const std::wstring& selector);
    void ApplyNamedStyle(const std::wstring& selector, MarkupStyle& style);
    // A rule's body applied to the style.
    void ApplyStyleText(const std::wstring& body, MarkupStyle& style);
    // The width of "width=..." in an attribute text, never below reference.
    int WidthFromStyleText(const std::wstring& text, int current, int reference, bool scale);

    // Values of the language. Each returns the new value, or current when
    // the text cannot be read; colours to draw (drawn) are the greyed colour
    // while disabled.
    COLORREF ParseColor(const std::wstring& value, COLORREF current, bool drawn = true) const;
    int ParseLength(const std::wstring& value, int current, bool fontSize) const;
    // The text as the drawer reads it: entities replaced, carriage returns
    // removed, line feeds and tabs as tags (or removed).
    std::wstring PrepareText(const std::wstring& text) const;

    // While set, the drawing passes append every text part they draw to the
    // log (null stops it); for inspecting a layout.
    void SetTextPartLog(std::vector<MarkupTextPart>* log) { partLog_ = log; }

    // Links and interaction.
    int LinkAtPoint(POINT point) const;
    void ActivateLink(int area);
    void HandleClick(POINT point);
    // True when it set the cursor.
    bool HandleMouseMove(POINT point);
    // True when a frame changed.
    bool AdvanceAnimations();
    void SetLinkCursor(HCURSOR cursor);
    HCURSOR GetLinkCursor() const { return linkCursor_; }
    void SetHotLinkNotify(HWND window, UINT message, LPARAM lParam);
    void SetLinkMessageTarget(HWND window, UINT message, LPARAM lParam);
    int HotLink() const { return hotLink_; }
    const std::vector<LinkArea>& LinkAreas() const { return linkAreas_; }
    const std::vector<StripAnimation>& Animations() const { return animations_; }
    const std::vector<TableLayout>& TableLayouts() const { return tableLayouts_; }
    // The measured lines of each block.
    const std::vector<std::vector<LineMetrics>>& LineRecords() const { return lineRecords_; }
    // Opens the text with the shell; the launch result.
    static INT_PTR OpenLink(const std::wstring& text, int show);

    // Images and resources.
    void SetImageList(HBITMAP bitmap, int frameWidth, int frameHeight, int initial, COLORREF mask);
    void SetImageListFromResource(UINT id, int frameWidth, int frameHeight, int initial, COLORREF mask);
    void SetResourceModule(HMODULE module);
    void LoadResourceModule(const wchar_t* name, DWORD flags);
    HMODULE GetResourceModule() const { return resourceModule_; }
    static HICON LoadIconRes(UINT id, int width, int height);
    static HICON LoadIconFile(const std::wstring& name, int width, int height);
    HICON LoadIconFromModule(UINT id, int width, int height, const std::wstring& file) const;
    static HBITMAP LoadBitmapRes(UINT id);
    static HBITMAP LoadBitmapFile(const std::wstring& name);
    HBITMAP LoadBitmapFromModule(UINT id, const std::wstring& file) const;
    static std::wstring LoadStringRes(UINT id);
    std::wstring LoadStringFromModule(UINT id, const std::wstring& file) const;
    // Line number (from 0) of the string resource, cut at line feeds.
    static std::wstring LoadStringLine(UINT id, int line);

    // Tables, inside the passes.
    struct GridSize {
        int columns = 0, rows = 0;
    };
    static GridSize CountTableGrid(const std::wstring& table);
    // Searches for "<" + tag from from; only a match that starts before
    // limit counts. The text's length when there is none.
    static size_t FindTag(const std::wstring& text, const wchar_t* tag, size_t from, size_t limit = std::wstring::npos);
    static size_t FindTableEnd(const std::wstring& text, size_t start);
    static size_t FindRowEnd(const std::wstring& text, size_t start);
    // The cell's "</td" when it starts before limit, else the text's length.
    static size_t FindCellEnd(const std::wstring& text, size_t start, size_t limit = std::wstring::npos);

private:
    using Attributes = std::vector<std::pair<std::wstring, std::wstring>>;
    struct Tag {
        std::wstring name;
        bool closing = false;
        std::wstring attributeText;
    };

    void BuildTables();
    static Attributes ReadAttributes(const std::wstring& text);

    // Passes and text layout.
    SIZE LayoutDocument(const RECT& rect);
    SIZE LayoutBlock(const std::wstring& text, const RECT& rect);
    void ResetStyle(MarkupStyle& style) const;
    void ApplyStyleToDc();
    void SelectStyleFont();
    void StartLine(int left);
    void EndLine(int count, bool wrapped);
    int TextTop(int y, int cy);
    int ObjectTop(int y, int height);
    int BreakToFit(std::wstring& run, std::wstring& part, int limit, int room);
    size_t FitLength(const std::wstring& run, int room) const;
    void PlaceRun(std::wstring run);
    void HandleTag(const Tag& tag);
    void PushStyle(const std::wstring& label);
    bool PopStyle(const std::wstring& label);
    void Rule(const Attributes& attributes);
    void Tab(int count);
    LineMetrics& CurrentLine();
    int TextWidth(const std::wstring& text) const;

    // Images and links.
    void OpenLinkTag(const Attributes& attributes);
    void ImageTag(int kind, const Attributes& attributes);
    ImageAttrs ReadImageAttrs(const Attributes& attributes, bool strip) const;
    DWORD StyleBits(const std::wstring& letters) const;
    bool PlaceImageBox(int boxWidth, int boxHeight, int* top);
    void RecordLinkArea(int left, int top, int right, int bottom);
    HBITMAP LoadImageBitmap(const ImageAttrs& attrs, bool* owned) const;

    // Tables.
    SIZE LayoutTable(const std::wstring& text, const RECT& rect);
    void LayoutRow(const std::wstring& text, const RECT& inner, TableLayout& layout, int row,
                   const std::vector<long long>& columnStarts, const std::vector<long long>& rowStarts);
    void LayoutCell(const std::wstring& text, const RECT& rect, TableLayout& layout, int row, int column);
    GridSize ReadTableAttributes(const std::wstring& attributeText, MarkupStyle& style, bool isTable);
    void PaintTableBackImage(HDC dc, const RECT& rect, const std::wstring& background);
    void PaintFill(const RECT& rect);

    std::vector<TableLayout> tableLayouts_;
    int tableIndex_ = -1;
    int tableDepth_ = 0;  // tables being laid out inside each other
    HWND hotWindow_ = nullptr;
    UINT hotMessage_ = 0;
    LPARAM hotLParam_ = 0;
    HWND linkWindow_ = nullptr;
    UINT linkMessage_ = 0;
    LPARAM linkLParam_ = 0;
    MarkupStyle style_;
    CDrawManager draw_;
    HIMAGELIST imageList_ = nullptr;
    int imageWidth_ = 0, imageHeight_ = 0;
    HMODULE resourceModule_ = nullptr;
    bool ownsModule_ = false;
    HCURSOR linkCursor_ = nullptr;
    bool ownsCursor_ = false;

    HDC dc_ = nullptr;
    HGDIOBJ oldFont_ = nullptr;
    int oldBkMode_ = 0;
    COLORREF oldTextColor_ = 0, oldBkColor_ = 0;
    HFONT font_ = nullptr;
    std::map<std::string, HFONT> passFonts_;  // the fonts a pass made by their description, deleted at its end
    bool enabled_ = true;
    COLORREF greyedColor_ = 0;
    RECT drawRect_{};
    int wrapWidth_ = 0;
    int tabWidth_ = 32;
    bool measuring_ = true;
    int blockIndex_ = -1;
    int lineCursor_ = 0;
    int hotLink_ = -2;
    int linkIndex_ = -1;
    int animationIndex_ = -1;
    bool newlineTags_ = true;
    BOOL shadowGradient_ = TRUE;
    int shadowDx_ = 4, shadowDy_ = 4, blurX_ = 7, blurY_ = 7, darkness_ = 50;
    COLORREF shadowColor_ = 0;
    TEXTMETRICW metrics_{};
    LOGFONTW defaultFont_{};
    std::wstring text_;
    std::wstring styleSheetText_;
    int ownerValue_ = 0;
    std::vector<MarkupTextPart>* partLog_ = nullptr;

    // Layout state of the block being laid out.
    std::vector<std::vector<LineMetrics>> lineRecords_;
    LineMetrics line_;         // the current line
    int lineLeft_ = 0;         // where the line's content starts (drawing: after alignment)
    bool linePlaced_ = false;  // something was placed on the line
    int unusedWidth_ = 0;      // drawing: the line's content still to come
    int spacesToDraw_ = 0;
    int x_ = 0, y_ = 0;
    int limit_ = 0;
    int widest_ = 0;
    std::vector<std::pair<int, int>> blockRuleLines_;  // measuring: (width, rulePercent) of lines with rules

    std::vector<MarkupStyle> styleStack_;
    std::vector<LinkArea> linkAreas_;
    std::vector<StripAnimation> animations_;
    std::map<std::wstring, COLORREF> colorTable_;
    std::map<std::wstring, std::wstring> styleRules_;
    std::vector<std::pair<std::wstring, std::wstring>> entityTable_;
    std::map<std::wstring, std::pair<int, std::wstring>> tagTable_;
};
