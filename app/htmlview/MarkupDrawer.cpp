// The markup drawer's passes, styles and fonts, and the layout of text,
// rules, line breaks and tabs.
#include "app/htmlview/MarkupDrawer.h"

#include <algorithm>
#include <cstring>
#include <cwctype>

#include "app/htmlview/MarkupInternal.h"
#include "win/input.h"
#include "win/muldiv.h"
#include "win/sysmetrics.h"

namespace {

// Only the space counts as blank: tabs and other white space are neither trimmed at breaks nor
// counted as justification gaps.
bool DrawerIsBlank(wchar_t c)
{
    return c == L' ';
}

// A line may end just after any of these characters; BreakToFit keeps the break character in the
// placed part and trims only trailing blanks.
bool DrawerIsBreakChar(wchar_t c)
{
    switch (c) {
    case L' ':
    case L'-':
    case L'.':
    case L',':
    case L'!':
    case L':':
    case L';':
    case L')':
    case L'}':
    case L']':
    case L'?':
        return true;
    default:
        return false;
    }
}

// The count of spaces matches the break count SetTextJustification spreads extra width over, both
// for the measured line and for what is left to draw.
int DrawerCountBlanks(const std::wstring& text)
{
    return static_cast<int>(std::count(text.begin(), text.end(), L' '));
}

// Capitalize first lowercases everything, then uppercases ASCII a to z at the run's start or after
// a space: "hELLO wORLD" gives "Hello World". Each run is transformed alone, so a word split by a
// tag gets a capital after the tag too.
void DrawerTransform(std::wstring& run, MarkupTextTransform transform)
{
    switch (transform) {
    case kMarkupUppercase:
        for (wchar_t& c : run)
            c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
        break;
    case kMarkupLowercase:
    case kMarkupCapitalize:
        for (wchar_t& c : run)
            c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
        if (transform == kMarkupCapitalize)
            for (size_t i = 0; i < run.size(); ++i)
                if (run[i] >= L'a' && run[i] <= L'z' && (i == 0 || DrawerIsBlank(run[i - 1])))
                    run[i] = static_cast<wchar_t>(run[i] - L'a' + L'A');
        break;
    default:
        break;
    }
}

}  // namespace

// ResetStyle runs last, so style_ takes its face from defaultFont_ as the earlier steps left it.
// The default shadow is offset 4,4, darkness 50, with gradient and a 7 by 7 blur.
CMarkupDrawer::CMarkupDrawer()
{
    BuildTables();
    // The hand cursor is the system's; the destructor destroys linkCursor_ only when ownsCursor_
    // is set.
    linkCursor_ = LoadCursorW(nullptr, IDC_HAND);
    SetShadowParams(4, 4, 50, TRUE, 7, 7);
    SetStyleSheet(nullptr);
    greyedColor_ = GetSysColor(COLOR_BTNSHADOW);
    ResetStyle(style_);
}

CMarkupDrawer::~CMarkupDrawer()
{
    SetResourceModule(nullptr);
    if (ownsCursor_ && linkCursor_)
        DestroyCursor(linkCursor_);
    if (imageList_)
        ImageList_Destroy(imageList_);
}

void CMarkupDrawer::SetShadowParams(int dx, int dy, int darkness, BOOL gradient, int blurX, int blurY)
{
    shadowDx_ = dx;
    shadowDy_ = dy;
    // Darkness is clamped to 0..100 and each blur is at least 1. The shadow grey is 255 × (100 −
    // darkness) / 100, rounded by MulDiv: darkness 50 gives 128, 100 gives black, 0 gives white.
    darkness_ = std::clamp(darkness, 0, 100);
    shadowGradient_ = gradient;
    blurX_ = std::max(blurX, 1);
    blurY_ = std::max(blurY, 1);
    const int grey = MulDiv(255, 100 - darkness_, 100);
    shadowColor_ = RGB(grey, grey, grey);
}

const LOGFONTW* CMarkupDrawer::GetStatusLogFont()
{
    // One static LOGFONT is refilled on each successful call, so a later call overwrites what
    // earlier callers point to; on failure the result is null and the old contents stay.
    static LOGFONTW status;
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0))
        return nullptr;
    status = metrics.lfStatusFont;
    return &status;
}

void CMarkupDrawer::ResetStyle(MarkupStyle& style) const
{
    // Everything returns to MarkupStyle's defaults except width, height and the two reserved
    // fields, which survive; the face comes from defaultFont_.
    const int width = style.width, height = style.height, reserved1 = style.reserved1, reserved2 = style.reserved2;
    style = MarkupStyle{};
    style.width = width;
    style.height = height;
    style.reserved1 = reserved1;
    style.reserved2 = reserved2;
    style.fontFace = defaultFont_.lfFaceName;
}

SIZE CMarkupDrawer::MeasureMarkup(HDC dc, const std::wstring& text)
{
    // Measuring is the first pass. It keeps the prepared text in text_ and fills lineRecords_, and
    // RenderMarkup reads both, so it must come first. The cut to kMaxText is made before
    // preparation and again after it, because preparation can lengthen the text.
    dc_ = dc;
    SetTextJustification(dc, 0, 0);
    // A text is laid out up to kMaxText characters, before and after its
    // preparation (line feeds grow into tags).
    text_ = PrepareText(text.size() > markup::kMaxText ? text.substr(0, markup::kMaxText) : text);
    if (text_.size() > markup::kMaxText)
        text_.resize(markup::kMaxText);
    SIZE size{0, 0};
    if (text_.empty())
        return size;
    measuring_ = true;
    tableLayouts_.clear();
    size = LayoutDocument(RECT{0, 0, wrapWidth_, 0});
    // A text that lays out to no size is dropped, so a following RenderMarkup draws nothing.
    if (size.cx == 0 && size.cy == 0)
        text_.clear();
    // With a wrap width set, the reported width is capped at it, though a hard-cut word or a
    // percent rule can measure wider. One is then added to each side with saturation: wrap 200 and
    // measured 230 give 201.
    if (wrapWidth_ != 0 && wrapWidth_ < size.cx)
        size.cx = wrapWidth_;
    size.cx = markup::Saturate(static_cast<long long>(size.cx) + 1);
    size.cy = markup::Saturate(static_cast<long long>(size.cy) + 1);
    return size;
}

void CMarkupDrawer::RenderMarkup(HDC dc, const RECT& rect)
{
    // The drawing pass reuses the line records of the last measure; it lines up with them only
    // when rect is as wide as the measured layout.
    if (text_.empty())
        return;
    dc_ = dc;
    measuring_ = false;
    LayoutDocument(rect);
}

BOOL CMarkupDrawer::MeasureAndRender(HDC dc, const std::wstring& text, POINT topLeft)
{
    const SIZE size = MeasureMarkup(dc, text);
    // Nothing is drawn and FALSE is returned when the text measures empty; otherwise the drawing
    // rectangle is the measured size placed at topLeft.
    if (size.cx == 0 && size.cy == 0)
        return FALSE;
    RenderMarkup(dc, RECT{topLeft.x, topLeft.y, topLeft.x + size.cx, topLeft.y + size.cy});
    return TRUE;
}

SIZE CMarkupDrawer::LayoutDocument(const RECT& rect)
{
    // The measuring pass discards the old line records and animations; the drawing pass keeps
    // them, since it reads them, and only collects link areas again.
    if (measuring_) {
        linkAreas_.clear();
        lineRecords_.clear();
        animations_.clear();
    } else {
        linkAreas_.clear();
    }
    // The indices start at -1 because LayoutBlock increments blockIndex_ before use. Both passes
    // count blocks in the same order, so drawing block k reads the lines measured for block k.
    blockIndex_ = tableIndex_ = linkIndex_ = animationIndex_ = -1;
    tableDepth_ = 0;
    styleStack_.clear();
    ResetStyle(style_);
    ApplyNamedStyle(L"body", style_);

    // The DC's mode, colours and font are saved here and put back at the end, so the caller gets
    // its DC as it was.
    oldBkMode_ = GetBkMode(dc_);
    oldTextColor_ = GetTextColor(dc_);
    oldBkColor_ = GetBkColor(dc_);
    oldFont_ = GetCurrentObject(dc_, OBJ_FONT);
    font_ = nullptr;
    ApplyStyleToDc();

    SIZE size{0, 0};
    RECT area = rect;
    const size_t n = text_.size();
    size_t pos = 0;
    while (pos < n) {
        // Text before each "table" tag is laid out as an ordinary block, and the table up to its
        // end as a table. Widths combine by maximum and heights by saturating sum. Only the
        // drawing pass moves area.top down; measuring just adds up sizes.
        const size_t table = FindTag(text_, L"table", pos);
        SIZE part{0, 0};
        if (table > pos) {
            part = LayoutBlock(text_.substr(pos, table - pos), area);
            size.cx = std::max(size.cx, part.cx);
            size.cy = markup::Saturate(static_cast<long long>(size.cy) + part.cy);
            if (!measuring_)
                area.top = markup::Saturate(static_cast<long long>(area.top) + part.cy);
        }
        if (table >= n)
            break;
        const size_t end = FindTableEnd(text_, table);
        part = LayoutTable(text_.substr(table, end - table), area);
        size.cx = std::max(size.cx, part.cx);
        size.cy = markup::Saturate(static_cast<long long>(size.cy) + part.cy);
        if (!measuring_)
            area.top = markup::Saturate(static_cast<long long>(area.top) + part.cy);
        // Advancing to at least one past the table's start keeps the loop moving even when the end
        // found is the start itself.
        pos = std::max(end, table + 1);
    }

    SetTextJustification(dc_, 0, 0);
    SetBkMode(dc_, oldBkMode_);
    SetTextColor(dc_, oldTextColor_);
    SetBkColor(dc_, oldBkColor_);
    if (oldFont_)
        SelectObject(dc_, oldFont_);
    styleStack_.clear();
    // The pass's fonts are deleted only after the caller's font is selected back, so none of them
    // is still in the DC when it is deleted.
    for (const auto& [description, made] : passFonts_)
        DeleteObject(made);
    passFonts_.clear();
    font_ = nullptr;
    return size;
}

void CMarkupDrawer::SelectStyleFont()
{
    LOGFONTW font{};
    font.lfHeight = style_.fontSize;
    font.lfWeight = style_.fontWeight;
    font.lfItalic = static_cast<BYTE>(style_.italic != 0);
    font.lfUnderline = static_cast<BYTE>(style_.underline != 0);
    font.lfStrikeOut = static_cast<BYTE>(style_.strikeOut != 0);
    font.lfCharSet = DEFAULT_CHARSET;
    // The face is cut to LF_FACESIZE − 1 characters, and the zero-initialised LOGFONT keeps the
    // terminator. The zeroed bytes past the face also make equal styles give equal keys.
    const size_t length = std::min(style_.fontFace.size(), static_cast<size_t>(LF_FACESIZE - 1));
    std::copy(style_.fontFace.begin(), style_.fontFace.begin() + static_cast<std::ptrdiff_t>(length), font.lfFaceName);
    // The fonts of a pass are kept until its end: the same style comes back
    // after every closing tag. They are found by their description's bytes.
    std::string key(reinterpret_cast<const char*>(&font), sizeof(font));
    if (auto found = passFonts_.find(key); found != passFonts_.end()) {
        SelectObject(dc_, found->second);
        font_ = found->second;
        return;
    }
    HFONT created = CreateFontIndirectW(&font);
    if (!created)
        return;  // the previous font stays
    SelectObject(dc_, created);
    passFonts_.emplace(std::move(key), created);
    font_ = created;
}

void CMarkupDrawer::ApplyStyleToDc()
{
    // The font is selected before GetTextMetricsW, so metrics_, which TextTop and EndLine use,
    // describes the new font.
    SelectStyleFont();
    GetTextMetricsW(dc_, &metrics_);
    SetBkMode(dc_, style_.backMode == kMarkupBackOpaque ? OPAQUE : TRANSPARENT);
    SetTextColor(dc_, style_.textColor);
    SetBkColor(dc_, style_.backColor);
}

int CMarkupDrawer::TextWidth(const std::wstring& text) const
{
    SIZE size{0, 0};
    GetTextExtentPoint32W(dc_, text.c_str(), static_cast<int>(text.size()), &size);
    return size.cx;
}

LineMetrics& CMarkupDrawer::CurrentLine()
{
    return line_;
}

void CMarkupDrawer::StartLine(int left)
{
    linePlaced_ = false;
    const int width = drawRect_.right - drawRect_.left;
    // The measuring pass starts a fresh record that takes its alignment from the current style, at
    // the given left edge.
    if (measuring_) {
        line_ = LineMetrics{};
        line_.hAlign = style_.hAlign;
        lineLeft_ = x_ = left;
        return;
    }
    // The line measured as this one; a line the measuring pass did not
    // have (the drawing rectangle differs) lays out as an empty record.
    line_ = LineMetrics{};
    if (blockIndex_ >= 0 && blockIndex_ < static_cast<int>(lineRecords_.size())) {
        const auto& lines = lineRecords_[static_cast<size_t>(blockIndex_)];
        if (lineCursor_ < static_cast<int>(lines.size()))
            line_ = lines[static_cast<size_t>(lineCursor_)];
    }
    ++lineCursor_;
    // Measuring counts a percent rule as 1 pixel, so the rule's share of the real width is added
    // here: a 50% rule in a 300-pixel rectangle adds 150.
    if (line_.rulePercent != 0)
        line_.width = markup::Saturate(static_cast<long long>(line_.width) + MulDiv(width, line_.rulePercent, 100));
    // Only wrapped lines are justified, so a line ended by a break, a block end or the end of the
    // text keeps its natural spacing. The spare width is spread over the measured spaces.
    if (line_.hAlign == kMarkupJustify && line_.wrapped)
        SetTextJustification(dc_, width - line_.width, line_.spaceCount);
    else
        SetTextJustification(dc_, 0, 0);
    // unusedWidth_ and spacesToDraw_ count down the measured width and spaces as parts are drawn.
    // PlaceRun spreads what remains over the remaining gaps.
    unusedWidth_ = line_.width;
    spacesToDraw_ = line_.spaceCount;
    switch (line_.hAlign) {
    case kMarkupCentre:
        x_ = left + (width - line_.width) / 2;
        break;
    case kMarkupRight:
        x_ = left + width - line_.width;
        break;
    default:
        x_ = left;
        break;
    }
    lineLeft_ = x_;
}

void CMarkupDrawer::EndLine(int count, bool wrapped)
{
    if (measuring_) {
        // The measured line is at least one font height tall, its width is x_ minus the left edge,
        // and its descent is added to its height; LayoutBlock has already added the block's list
        // this is appended to.
        if (line_.height == 0)
            line_.height = metrics_.tmHeight;
        line_.width = x_ - drawRect_.left;
        line_.wrapped = wrapped ? 1 : 0;
        widest_ = std::max(widest_, line_.width);
        line_.height += line_.descent;
        if (line_.rulePercent != 0)
            blockRuleLines_.emplace_back(line_.width, line_.rulePercent);
        lineRecords_[static_cast<size_t>(blockIndex_)].push_back(line_);
    }
    y_ = markup::Saturate(y_ + static_cast<long long>(std::clamp(count, 1, markup::kMaxCount)) * line_.height);
    StartLine(drawRect_.left);
}

int CMarkupDrawer::TextTop(int y, int cy)
{
    // While measuring, the text's ascent raises the line height and its excess below the ascent
    // raises the descent; the top is returned unchanged.
    if (measuring_) {
        line_.height = std::max(line_.height, static_cast<int>(metrics_.tmAscent));
        line_.descent = std::max(line_.descent, cy - static_cast<int>(metrics_.tmAscent));
        return y;
    }
    // When drawing, the measured line height places the text: baseline alignment with height 20,
    // descent 5 and ascent 12 puts the top at y + 3.
    switch (style_.vAlign) {
    case kMarkupMiddle:
        return y + (line_.height - metrics_.tmHeight) / 2;
    case kMarkupBottom:
        return y + line_.height - metrics_.tmAscent;
    case kMarkupBaseline:
        return y + line_.height - line_.descent - metrics_.tmAscent;
    default:
        return y;
    }
}

// Objects only raise the line height while measuring, never the descent; when drawing they align
// within the line as TextTop aligns text.
int CMarkupDrawer::ObjectTop(int y, int height)
{
    if (measuring_) {
        line_.height = std::max(line_.height, height);
        return y;
    }
    switch (style_.vAlign) {
    case kMarkupMiddle:
        return y + (line_.height - height) / 2;
    case kMarkupBottom:
        return y + line_.height - height;
    case kMarkupBaseline:
        return y + line_.height - line_.descent - height;
    default:
        return y;
    }
}

// The part of the run that fits in room (its width returned); the rest stays
// in the run. A line on which nothing is placed yet takes at least one
// character, so that a word wider than the line never leaves an empty line;
// the test is what was placed, not room == limit, as a centred or
// right-aligned line starts right of the left edge when it is drawn.
//
// A prefix's width grows with its length, so the break point is the last
// break character within the longest prefix that fits; that prefix is found
// by doubling and halving, so the work follows the line, not the run.
int CMarkupDrawer::BreakToFit(std::wstring& run, std::wstring& part, int limit, int room)
{
    (void)limit;
    // The scan runs from index fit, capped to the last character, down to 1, so a break character
    // at index 0 is not used. With "one two three" and fit 6, the space at 3 wins: the part is
    // "one" and the run becomes "two three".
    const size_t fit = FitLength(run, room);
    size_t breakAt = std::wstring::npos;
    for (size_t i = std::min(fit, run.size() - 1); i >= 1 && breakAt == std::wstring::npos; --i)
        if (DrawerIsBreakChar(run[i]))
            breakAt = i;
    if (breakAt != std::wstring::npos) {
        part = run.substr(0, breakAt + 1);
        while (!part.empty() && DrawerIsBlank(part.back()))
            part.pop_back();
        size_t rest = breakAt + 1;
        while (rest < run.size() && DrawerIsBlank(run[rest]))
            ++rest;
        run.erase(0, rest);
        return TextWidth(part);
    }
    // With no break character, a line that has nothing yet is hard-cut at fit characters, at least
    // one. Otherwise an empty part and 0 are returned, so PlaceRun ends the line and retries the
    // run on the next one.
    if (!linePlaced_) {
        const size_t take = std::max<size_t>(fit, 1);
        part = run.substr(0, take);
        run.erase(0, take);
        return TextWidth(part);
    }
    part.clear();
    return 0;
}

// The longest prefix of the run (0 to its length) whose width is at most
// room.
size_t CMarkupDrawer::FitLength(const std::wstring& run, int room) const
{
    const size_t n = run.size();
    // Negative room and an empty run give 0, and so does a run whose first character is already
    // too wide.
    if (room < 0 || n == 0)
        return 0;
    auto fits = [&](size_t length) { return TextWidth(run.substr(0, length)) <= room; };
    size_t good = 0, bad = n + 1;
    // Lengths 1, 2, 4 and so on, capped at n, are tried until one fails; a binary search between
    // the last fit and the first failure follows. With n = 10 and widths fitting up to 6, 8 fails,
    // then 6 fits and 7 fails, giving 6.
    for (size_t length = 1;; length = std::min(length * 2, n)) {
        if (!fits(length)) {
            bad = length;
            break;
        }
        good = length;
        if (length == n)
            return n;
    }
    while (bad - good > 1) {
        const size_t middle = good + (bad - good) / 2;
        (fits(middle) ? good : bad) = middle;
    }
    return good;
}

void CMarkupDrawer::PlaceRun(std::wstring run)
{
    // The transform applies once to the whole run; then each loop pass places one line's part and
    // ends the line while text is left.
    DrawerTransform(run, style_.textTransform);
    while (!run.empty()) {
        // Justification is switched off so the measured widths are the natural ones.
        SetTextJustification(dc_, 0, 0);
        const int room = drawRect_.right - x_;
        // Wrapping needs both a wrap width and a block width other than zero; otherwise the whole
        // run goes on the current line however wide it is.
        const bool mayWrap = wrapWidth_ != 0 && limit_ != 0;
        // Whether a long run fits is told by its beginning, measured in
        // growing pieces, so that a long text is not measured whole on
        // every line it fills.
        SIZE extent{0, 0};
        // extent serves as the width only when the probe has grown to the whole run. A wider probe
        // sends the run to BreakToFit instead, and extent.cy gives the text height either way.
        size_t probe = mayWrap ? std::min<size_t>(run.size(), 256) : run.size();
        while (true) {
            GetTextExtentPoint32W(dc_, run.c_str(), static_cast<int>(probe), &extent);
            if (probe == run.size() || extent.cx > room)
                break;
            probe = std::min(probe * 2, run.size());
        }
        const int textTop = TextTop(y_, extent.cy);
        std::wstring part;
        int cx = extent.cx;
        if (mayWrap && extent.cx > room) {
            cx = BreakToFit(run, part, limit_, room);
        } else {
            part.swap(run);
        }
        if (measuring_) {
            line_.hAlign = style_.hAlign;
            line_.spaceCount += DrawerCountBlanks(part);
        } else if (cx != 0) {
            // When this part uses up exactly the measured width left and ends in blanks, those
            // blanks are dropped and the width and blank count left shrink to match, so no
            // justification space goes to them.
            if (unusedWidth_ == cx && !part.empty() && DrawerIsBlank(part.back())) {
                while (!part.empty() && DrawerIsBlank(part.back()))
                    part.pop_back();
                spacesToDraw_ = DrawerCountBlanks(part);
                const int trimmed = TextWidth(part);
                unusedWidth_ -= cx - trimmed;
                cx = trimmed;
            }
            // The space still to spread is the room minus the measured width left. After it is
            // set, the part is measured again so x_ moves by its justified width.
            if (line_.hAlign == kMarkupJustify && line_.wrapped)
                SetTextJustification(dc_, room - unusedWidth_, spacesToDraw_);
            unusedWidth_ -= cx;
            cx = TextWidth(part);
            if (style_.linkKind != kMarkupNoLink)
                RecordLinkArea(x_, textTop, x_ + cx, textTop + extent.cy);
            TextOutW(dc_, x_, textTop, part.c_str(), static_cast<int>(part.size()));
            if (partLog_)
                partLog_->push_back(MarkupTextPart{x_, textTop, cx, part, style_});
            spacesToDraw_ -= DrawerCountBlanks(part);
            if (style_.overline) {
                // The overline is 2 pixels thick for weights of 700 and more, else 1, and runs
                // along the text's top edge in the text colour.
                HPEN pen = CreatePen(PS_SOLID, style_.fontWeight >= 700 ? 2 : 1, style_.textColor);
                HGDIOBJ previous = SelectObject(dc_, pen);
                MoveToEx(dc_, x_, textTop, nullptr);
                LineTo(dc_, x_ + cx, textTop);
                SelectObject(dc_, previous);
                DeleteObject(pen);
            }
        }
        // linePlaced_ tells BreakToFit whether the line already holds something, and so whether a
        // word must be hard-cut.
        if (!part.empty())
            linePlaced_ = true;
        x_ = markup::Saturate(static_cast<long long>(x_) + cx);
        if (!run.empty())
            EndLine(1, true);
    }
}

void CMarkupDrawer::PushStyle(const std::wstring& label)
{
    styleStack_.push_back(style_);
    styleStack_.back().name = label;
}

// A style is restored only when its label is on top of the stack, so a closing tag whose opening
// was ignored, or whose label is not on top, changes nothing.
bool CMarkupDrawer::PopStyle(const std::wstring& label)
{
    if (styleStack_.empty() || styleStack_.back().name != label)
        return false;
    style_ = styleStack_.back();
    styleStack_.pop_back();
    return true;
}

void CMarkupDrawer::Tab(int count)
{
    // Off a tab stop, the first count moves x to the next stop and the others add one tab width
    // each: width 40, offset 50 and count 2 give 80, then 120. Division truncates toward zero, so
    // a negative offset of −50 goes to −40. A tab width of 0 moves nothing.
    int n = std::clamp(count, 1, markup::kMaxCount);
    const int before = x_;
    if (tabWidth_ > 0) {
        const int offset = x_ - drawRect_.left;
        if (offset % tabWidth_ != 0) {
            x_ = markup::Saturate(drawRect_.left + (static_cast<long long>(offset) / tabWidth_ + 1) * tabWidth_);
            if (offset < 0)
                x_ = markup::Saturate(drawRect_.left + (static_cast<long long>(offset) / tabWidth_) * tabWidth_);
            --n;
        }
        x_ = markup::Saturate(x_ + static_cast<long long>(n) * tabWidth_);
    }
    // When drawing, the width a tab takes is subtracted from what is left, so justification of
    // later parts on the line allows for it.
    if (!measuring_)
        unusedWidth_ -= x_ - before;
}

// The colour starts from the "hr" rule. Width "N%" sets a percent capped at kMaxPercent, any other
// width sets pixels and clears the percent, and with no width the rule is 100%. While measuring, a
// percent rule counts as 1 pixel and its percent adds to the line's, to be resolved against the
// real width later; when drawing, 50% of 400 pixels gives 200.
void CMarkupDrawer::Rule(const Attributes& attributes)
{
    MarkupStyle ruleStyle = style_;
    ApplyNamedStyle(L"hr", ruleStyle);
    COLORREF color = ruleStyle.textColor;
    int thickness = 1;
    int width = 0;
    int percent = 100;
    for (const auto& [name, value] : attributes) {
        if (name == L"width") {
            if (!value.empty() && value.back() == L'%') {
                percent = std::min(markup::LeadingInt(value.substr(0, value.size() - 1)), markup::kMaxPercent);
            } else if (!value.empty()) {
                width = ParseLength(value, width, false);
                percent = 0;
            }
        } else if (name == L"size") {
            thickness = ParseLength(value, thickness, false);
        } else if (name == L"color") {
            color = ParseColor(value, color);
        }
    }
    const int drawWidth = drawRect_.right - drawRect_.left;
    if (percent > 0) {
        if (measuring_)
            line_.rulePercent = std::min(line_.rulePercent + percent, markup::kMaxPercent);
        width = measuring_ ? 1 : MulDiv(drawWidth, percent, 100);
    }
    const int end = markup::Saturate(static_cast<long long>(x_) + width);
    if (measuring_) {
        // The rule's line is at least thickness + 8 tall, and the rule is drawn through its
        // vertical middle.
        line_.height = std::max(line_.height, thickness + 8);
        line_.hAlign = style_.hAlign;
    } else {
        const int middle = markup::Saturate(y_ + static_cast<long long>(line_.height) / 2);
        draw_.DrawStyledLine(dc_, x_, middle, end, middle, color, kLineSolid, std::max(thickness, 1));
        unusedWidth_ = markup::Saturate(static_cast<long long>(unusedWidth_) - (end - x_));
    }
    linePlaced_ = true;
    x_ = end;
}

void CMarkupDrawer::HandleTag(const Tag& tag)
{
    using namespace markup;
    auto found = tagTable_.find(tag.name);
    // Names missing from tagTable_ are ignored. A tag with a label pushes the current style on
    // opening and pops it on closing; one without a label changes style_ with no push.
    if (found == tagTable_.end())
        return;
    const int kind = found->second.first;
    const std::wstring& label = found->second.second;
    if (!label.empty() && tag.closing) {
        if (PopStyle(label))
            ApplyStyleToDc();
        return;
    }
    // Breaks and tabs skip attribute parsing; countOf reads the count after the first character of
    // the attribute text. "<br=3>" has attribute text "=3" and gives 3, but "<br 3>" has just "3"
    // and gives 1.
    const Attributes attributes =
        kind == kTagBreak || kind == kTagTab ? Attributes{} : ReadAttributes(tag.attributeText);
    auto countOf = [&] {
        return tag.attributeText.size() > 1 ? std::clamp(LeadingInt(tag.attributeText.substr(1)), 0, kMaxCount) : 1;
    };
    // Tags with a label nest up to kMaxStyleDepth; one opened beyond that
    // is ignored (its closing tag then finds no record of its own).
    if (!label.empty() && styleStack_.size() >= kMaxStyleDepth)
        return;
    if (!label.empty())
        PushStyle(label);
    switch (kind) {
    case kTagBold:
        // Bold doubles the weight up to 900: 400 becomes 800, and nested bold becomes 900.
        style_.fontWeight = std::min(style_.fontWeight * 2, 900);
        break;
    case kTagItalic:
        // Italic, underline and strike-out toggle, so the same tag nested inside itself switches
        // the effect back off.
        style_.italic = !style_.italic;
        break;
    case kTagUnderline:
        style_.underline = !style_.underline;
        break;
    case kTagStrike:
        style_.strikeOut = !style_.strikeOut;
        break;
    case kTagFont:
        for (const auto& [name, value] : attributes) {
            if (name == L"face") {
                style_.fontFace = value;
            } else if (name == L"size") {
                style_.fontSize = ParseLength(value, style_.fontSize, true);
            } else if (name == L"color") {
                style_.textColor = ParseColor(value, style_.textColor);
            } else if (name == L"weight") {
                style_.fontWeight = ParseWeight(value, style_.fontWeight);
            } else if (name == L"bkgnd") {
                // The background stays transparent for an empty value, for "transparent", and
                // whenever enabled_ is false.
                if (value.empty() || value == L"transparent" || !enabled_) {
                    style_.backMode = kMarkupBackTransparent;
                } else {
                    style_.backMode = kMarkupBackOpaque;
                    style_.backColor = ParseColor(value, style_.backColor);
                }
            } else if (name == L"style") {
                // '-' turns the next known letter off and '+' turns it on, and the flag resets
                // after each letter: "-bi" sets weight 400 and italic on. Unknown characters are
                // skipped and keep the flag.
                bool off = false;
                for (wchar_t c : value) {
                    switch (c) {
                    case L'-':
                        off = true;
                        continue;
                    case L'+':
                        off = false;
                        continue;
                    case L'b':
                        style_.fontWeight = off ? 400 : 700;
                        break;
                    case L'i':
                        style_.italic = !off;
                        break;
                    case L'u':
                        style_.underline = !off;
                        break;
                    case L's':
                        style_.strikeOut = !off;
                        break;
                    case L'o':
                        style_.overline = !off;
                        break;
                    default:
                        continue;
                    }
                    off = false;
                }
            }
        }
        break;
    case kTagHAlign:
        // The tag's own name picks the alignment; any other name of this kind justifies
        // horizontally or centres vertically.
        style_.hAlign = tag.name == L"left"     ? kMarkupLeft
                        : tag.name == L"center" ? kMarkupCentre
                        : tag.name == L"right"  ? kMarkupRight
                                                : kMarkupJustify;
        break;
    case kTagVAlign:
        style_.vAlign = tag.name == L"baseline" ? kMarkupBaseline
                        : tag.name == L"top"    ? kMarkupTop
                        : tag.name == L"bottom" ? kMarkupBottom
                                                : kMarkupMiddle;
        break;
    case kTagNamedStyle:
        ApplyNamedStyle(tag.name, style_);
        break;
    case kTagSpan:
        // class="x" applies the named style ".x".
        for (const auto& [name, value] : attributes)
            if (name == L"class")
                ApplyNamedStyle(L"." + value, style_);
        break;
    case kTagLink:
        OpenLinkTag(attributes);
        break;
    case kTagRule:
        Rule(attributes);
        break;
    case kTagBreak:
        EndLine(countOf(), false);
        break;
    case kTagTab:
        Tab(countOf());
        break;
    case kTagBitmap:
    case kTagIcon:
    case kTagStrip:
        ImageTag(kind, attributes);
        break;
    default:
        break;
    }
    // Style changes of a labelled tag reach the DC once, after the whole switch.
    if (!label.empty())
        ApplyStyleToDc();
}

SIZE CMarkupDrawer::LayoutBlock(const std::wstring& block, const RECT& rect)
{
    // Both passes advance the block index; only measuring adds the block's empty line list, which
    // EndLine then fills.
    ++blockIndex_;
    if (measuring_)
        lineRecords_.emplace_back();
    lineCursor_ = 0;
    // Every block begins with the "body" rule on the stack; the rules of
    // runs and tags apply to the block's own text (a trailing "<" stays).
    const std::wstring& text = block;
    drawRect_ = rect;
    // A block width of 0 turns off wrapping in PlaceRun.
    limit_ = rect.right - rect.left;
    x_ = rect.left;
    y_ = rect.top;
    widest_ = 0;
    blockRuleLines_.clear();
    StartLine(rect.left);
    HandleTag(Tag{L"body", false, std::wstring()});

    const size_t n = text.size();
    size_t pos = 0;
    size_t nextClose = 0;
    std::wstring run;
    while (pos < n) {
        const wchar_t c = text[pos];
        if (c != L'<') {
            run += c;
            ++pos;
            continue;
        }
        // "<<" stands for a literal "<", and so does a "<" that ends the block.
        if (pos + 1 < n && text[pos + 1] == L'<') {
            run += L'<';
            pos += 2;
            continue;
        }
        if (pos + 1 == n) {
            run += L'<';
            ++pos;
            continue;
        }
        // The next ">" is looked for again only once reading has passed it
        // (a text of many "<" without one is read once).
        if (nextClose != std::wstring::npos && nextClose <= pos)
            nextClose = text.find(L'>', pos + 1);
        const size_t close = nextClose;
        if (close == std::wstring::npos) {
            ++pos;  // a "<" without a ">" is dropped
            continue;
        }
        // Pending text is placed before the tag is handled, so it is drawn in the style in force
        // before that tag.
        if (!run.empty()) {
            PlaceRun(run);
            run.clear();
        }
        const std::wstring inside = text.substr(pos + 1, close - pos - 1);
        pos = close + 1;
        if (inside.empty())
            continue;
        // The name runs up to the first space or "="; the spaces after it are skipped, and a
        // leading "/" marks a closing tag. "<font color=red>" gives name "font" and attribute text
        // "color=red".
        size_t nameEnd = 0;
        while (nameEnd < inside.size() && inside[nameEnd] != L' ' && inside[nameEnd] != L'=')
            ++nameEnd;
        Tag tag;
        tag.name = inside.substr(0, nameEnd);
        size_t rest = nameEnd;
        while (rest < inside.size() && inside[rest] == L' ')
            ++rest;
        tag.attributeText = inside.substr(rest);
        if (!tag.name.empty() && tag.name[0] == L'/') {
            tag.closing = true;
            tag.name.erase(0, 1);
        }
        HandleTag(tag);
    }
    if (!run.empty())
        PlaceRun(run);
    // The closing "body" pops the style pushed by the opening one. A last line is ended only if
    // something moved x past the line's start, so no empty line is added.
    HandleTag(Tag{L"body", true, std::wstring()});
    if (x_ != lineLeft_)
        EndLine(1, false);
    SetTextJustification(dc_, 0, 0);

    int widest = widest_;
    for (const auto& [width, percent] : blockRuleLines_)
        widest = std::max(widest, markup::Saturate(static_cast<long long>(width) + MulDiv(widest, percent, 100)));
    return SIZE{widest, markup::Saturate(static_cast<long long>(y_) - rect.top)};
}
