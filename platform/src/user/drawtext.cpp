// DrawTextW: lines, word breaks, prefixes and ellipses over the DC's font.
#include <algorithm>
#include <cwchar>
#include <string>
#include <vector>

#include "win/error.h"
#include "win/font.h"
#include "win/userdraw.h"

namespace {

// One line as drawn, with the positions of its underlined characters.
struct Line {
    // The characters as drawn, with every prefix mark taken out.
    std::wstring text;
    // Indices into text of the characters to underline, in ascending order as WithoutPrefixes and
    // Break build them.
    std::vector<size_t> underlined;
};

// Takes out the prefix marks: "&x" underlines x, "&&" is one "&".
Line WithoutPrefixes(const std::wstring& text, UINT format)
{
    Line line;
    // With DT_NOPREFIX every ampersand is drawn as it stands and nothing is underlined.
    if (format & DT_NOPREFIX) {
        line.text = text;
        return line;
    }
    for (size_t i = 0; i < text.size(); ++i) {
        // A mark skips itself and keeps the character after it; "a&&b&c" becomes "a&bc" with index
        // 3 underlined, since the second "&" of the pair is kept but not marked.
        if (text[i] == L'&' && i + 1 < text.size()) {
            ++i;
            // DT_HIDEPREFIX still removes the marks but records no underline.
            if (text[i] != L'&' && !(format & DT_HIDEPREFIX))
                line.underlined.push_back(line.text.size());
        } else if (text[i] == L'&') {
            continue;  // a lone mark at the end
        }
        line.text += text[i];
    }
    return line;
}

class Measure {
public:
    explicit Measure(HDC dc) : dc_(dc) {}
    // The pixel width of text[from, to) in the DC's selected font; an empty or reversed range
    // gives 0 without asking the DC.
    int Width(const std::wstring& text, size_t from, size_t to) const
    {
        SIZE size{0, 0};
        if (to > from)
            GetTextExtentPoint32W(dc_, text.c_str() + from, static_cast<int>(to - from), &size);
        return size.cx;
    }
    int Width(const std::wstring& text) const { return Width(text, 0, text.size()); }

private:
    HDC dc_;
};

// Lines of a paragraph broken at blanks to fit width; a word longer than a
// line stays whole, or with DT_EDITCONTROL breaks where the line is full.
std::vector<Line> Break(const Line& paragraph, int width, UINT format, const Measure& measure)
{
    std::vector<Line> lines;
    const std::wstring& text = paragraph.text;
    size_t start = 0;
    auto emit = [&](size_t from, size_t to) {
        Line line;
        line.text = text.substr(from, to - from);
        for (size_t u : paragraph.underlined)
            if (u >= from && u < to)
                line.underlined.push_back(u - from);
        lines.push_back(std::move(line));
    };
    while (true) {
        // The rest of the paragraph fits, so it is the last line.
        if (measure.Width(text, start, text.size()) <= width) {
            emit(start, text.size());
            break;
        }
        // The last blank whose text before it fits.
        size_t end = std::wstring::npos;
        // The scan keeps going past blanks even after the text before them overflows, and stops at
        // the first non-blank character that no longer fits.
        for (size_t i = start; i < text.size(); ++i) {
            if (text[i] == L' ' && measure.Width(text, start, i) <= width)
                end = i;
            else if (measure.Width(text, start, i + 1) > width && text[i] != L' ')
                break;
        }
        size_t next;
        // A blank at start would give an empty line, so it does not count as a break point.
        if (end != std::wstring::npos && end > start) {
            next = end;
        } else if (format & DT_EDITCONTROL) {
            // DT_EDITCONTROL takes at least one character so the loop always advances, then as
            // many more as fit; with room for three characters of "abcdefg" the line is "abc" and
            // the next starts at "d".
            next = start + 1;
            while (next < text.size() && measure.Width(text, start, next + 1) <= width)
                ++next;
            end = next;
        } else {
            // Without DT_EDITCONTROL the overlong word runs on to its first blank and is drawn
            // past the width.
            end = text.find(L' ', start);
            if (end == std::wstring::npos) {
                emit(start, text.size());
                break;
            }
            next = end;
        }
        // Blanks before the break are not drawn at the end of the line.
        size_t trimmed = end;
        while (trimmed > start && text[trimmed - 1] == L' ')
            --trimmed;
        emit(start, trimmed);
        // Blanks after the break are skipped too, so a paragraph ending in blanks yields no
        // further line.
        while (next < text.size() && text[next] == L' ')
            ++next;
        if (next >= text.size())
            break;
        start = next;
    }
    return lines;
}

// Cuts a line that does not fit to what fits before "...".
void Ellipsis(Line& line, int width, const Measure& measure)
{
    if (measure.Width(line.text) <= width)
        return;
    const std::wstring dots = L"...";
    // When the dots alone are wider than width, room is negative and the loop cuts to nothing,
    // leaving only "...".
    int room = width - measure.Width(dots);
    size_t keep = line.text.size();
    while (keep > 0 && measure.Width(line.text, 0, keep) > room)
        --keep;
    line.text = line.text.substr(0, keep) + dots;
    // Underlines past the cut go with the characters they marked, so none falls on the dots.
    line.underlined.erase(
        std::remove_if(line.underlined.begin(), line.underlined.end(), [&](size_t u) { return u >= keep; }),
        line.underlined.end());
}

}  // namespace

int DrawTextW(HDC dc, LPCWSTR text, int count, LPRECT rect, UINT format)
{
    TEXTMETRICW metrics;
    // A count of -1 means the text runs to its terminating zero; any other negative count fails
    // with ERROR_INVALID_PARAMETER.
    if (!text || !rect || count < -1) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (!GetTextMetricsW(dc, &metrics))
        return 0;
    std::wstring all = count == -1 ? std::wstring(text) : std::wstring(text, static_cast<size_t>(count));
    Measure measure(dc);
    const int width = rect->right - rect->left;
    const int lineHeight = metrics.tmHeight;

    // Paragraphs end at line breaks, except on a single line, where breaks are left out.
    std::vector<std::wstring> paragraphs;
    if (format & DT_SINGLELINE) {
        std::wstring joined;
        for (wchar_t c : all)
            if (c != L'\r' && c != L'\n')
                joined += c;
        paragraphs.push_back(joined);
    } else {
        std::wstring current;
        for (size_t i = 0; i < all.size(); ++i) {
            if (all[i] == L'\r' || all[i] == L'\n') {
                // A CR LF pair is one break while a lone CR or LF each makes one, so "a\n\nb"
                // gives three paragraphs, the middle one empty.
                if (all[i] == L'\r' && i + 1 < all.size() && all[i + 1] == L'\n')
                    ++i;
                paragraphs.push_back(current);
                current.clear();
            } else {
                current += all[i];
            }
        }
        // The last paragraph is always added, so empty text still gives one empty line of full
        // height.
        paragraphs.push_back(current);
    }
    std::vector<Line> lines;
    for (const std::wstring& paragraph : paragraphs) {
        Line line = WithoutPrefixes(paragraph, format);
        // Word breaking has no effect on a single line.
        if ((format & DT_WORDBREAK) && !(format & DT_SINGLELINE)) {
            for (Line& broken : Break(line, width, format, measure))
                lines.push_back(std::move(broken));
        } else {
            lines.push_back(std::move(line));
        }
    }
    // Ellipses apply to each line after breaking, never across lines.
    if (format & DT_END_ELLIPSIS)
        for (Line& line : lines)
            Ellipsis(line, width, measure);

    const int height = lineHeight * static_cast<int>(lines.size());
    // DT_CALCRECT only sets rect to the widest line and the total height and draws nothing.
    if (format & DT_CALCRECT) {
        int widest = 0;
        for (const Line& line : lines)
            widest = std::max(widest, measure.Width(line.text));
        rect->right = rect->left + widest;
        rect->bottom = rect->top + height;
        return height;
    }

    int top = rect->top;
    // Vertical centring and bottom alignment apply only to a single line; several lines always
    // start at the top.
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER)
            top = rect->top + (rect->bottom - rect->top - lineHeight) / 2;
        else if (format & DT_BOTTOM)
            top = rect->bottom - lineHeight;
    }
    // With top-left alignment x and y are each line's corner; the DC's own alignment is put back
    // after the loop.
    UINT align = SetTextAlign(dc, TA_LEFT | TA_TOP);
    const UINT clip = (format & DT_NOCLIP) ? 0 : ETO_CLIPPED;
    int y = top;
    for (const Line& line : lines) {
        // An edit control shows no line that the rectangle cuts.
        if ((format & DT_EDITCONTROL) && y + lineHeight > rect->bottom && y != top)
            break;
        int lineWidth = measure.Width(line.text);
        int x = rect->left;
        if (format & DT_CENTER)
            x = rect->left + (width - lineWidth) / 2;
        else if (format & DT_RIGHT)
            x = rect->right - lineWidth;
        ExtTextOutW(dc, x, y, clip, rect, line.text.c_str(), static_cast<UINT>(line.text.size()), nullptr);
        for (size_t u : line.underlined) {
            // The underline spans the character's advance, from the width of the text before it to
            // the width through it.
            int from = x + measure.Width(line.text, 0, u);
            int to = x + measure.Width(line.text, 0, u + 1);
            // A one-pixel row just below the baseline; with tmAscent 12 it covers row y + 13.
            RECT mark{from, y + metrics.tmAscent + 1, to, y + metrics.tmAscent + 2};
            if (!(format & DT_NOCLIP))
                IntersectRect(&mark, &mark, rect);
            // ETO_OPAQUE fills with the background colour, so that is set to the text colour for
            // the fill and restored after.
            COLORREF back = SetBkColor(dc, GetTextColor(dc));
            ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &mark, nullptr, 0, nullptr);
            SetBkColor(dc, back);
        }
        y += lineHeight;
    }
    SetTextAlign(dc, align);
    // A single line moved down returns its distance from the rectangle's top plus its height, so
    // the value measures to the line's bottom.
    if (format & DT_SINGLELINE && format & (DT_VCENTER | DT_BOTTOM))
        return top - rect->top + height;
    return height;
}
