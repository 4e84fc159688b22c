// CDlgFontScaler: reading the template's font and items, the font at the
// resolution, the dialog units and the new layout.
#include "app/htmlview/DlgFontScaler.h"

#include <cstring>
#include <string>

#include "win/dialog.h"
#include "win/font.h"
#include "win/resource.h"
#include "win/winmsg.h"

namespace {

// One value for the whole process, used by every font Apply makes.
BYTE g_uiCharset = DEFAULT_CHARSET;

// Little-endian reads that fail past the end instead of reading on.
class ScalerTemplateReader {
public:
    // size is the resource's byte count, and every read below is checked against it.
    ScalerTemplateReader(const unsigned char* bytes, size_t size) : bytes_(bytes), size_(size) {}

    bool Word(size_t at, WORD& value) const
    {
        // A word needs both of its bytes inside the data: with size 10, at 8 reads and at 9 fails.
        if (at + 2 > size_)
            return false;
        value = static_cast<WORD>(bytes_[at] | (bytes_[at + 1] << 8));
        return true;
    }
    bool Dword(size_t at, DWORD& value) const
    {
        WORD low, high;
        if (!Word(at, low) || !Word(at + 2, high))
            return false;
        value = low | (static_cast<DWORD>(high) << 16);
        return true;
    }
    bool Short(size_t at, int& value) const
    {
        WORD word;
        if (!Word(at, word))
            return false;
        // The value is sign-extended, so 0xFFF6 reads as -10.
        value = static_cast<short>(word);
        return true;
    }
    // A text ending in 0, from at; at moves past it.
    bool Text(size_t& at, std::wstring* text) const
    {
        for (;;) {
            WORD unit;
            if (!Word(at, unit))
                return false;
            at += 2;
            if (unit == 0)
                return true;
            if (text)
                text->push_back(static_cast<wchar_t>(unit));
        }
    }
    // None (0), an ordinal (0xFFFF and a number) or a text; at moves past it.
    bool TextOrOrdinal(size_t& at, bool* present) const
    {
        WORD first;
        if (!Word(at, first))
            return false;
        if (present)
            *present = first != 0;
        if (first == 0) {
            at += 2;
            return true;
        }
        // An ordinal is 0xFFFF followed by a 16-bit number, 4 bytes in all. Only its end is
        // checked, because the number itself is not kept.
        if (first == 0xFFFF) {
            at += 4;
            return at <= size_;
        }
        return Text(at, nullptr);
    }

private:
    const unsigned char* bytes_;
    size_t size_;
};

struct ScalerTemplate {
    bool extended = false;
    DWORD style = 0, exStyle = 0;
    int cx = 0, cy = 0;
    bool menu = false;
    int points = 8;
    int weight = FW_NORMAL;
    BYTE italic = 0;
    std::wstring face = L"Segoe UI";
};

int ScalerRound(double value)
{
    return static_cast<int>(value + 0.5);
}

}  // namespace

BYTE GetUiCharset()
{
    return g_uiCharset;
}

void SetUiCharset(BYTE charset)
{
    g_uiCharset = charset;
}

CDlgFontScaler::~CDlgFontScaler()
{
    Restore();
}

BOOL CDlgFontScaler::Apply(HINSTANCE instance, HWND dialog, UINT dialogId, double pixelsPerInch)
{
    if (dialog_)
        Restore();
    HRSRC found = FindResourceW(instance, MAKEINTRESOURCEW(dialogId), RT_DIALOG);
    HGLOBAL loaded = found ? LoadResource(instance, found) : nullptr;
    const auto* bytes = loaded ? static_cast<const unsigned char*>(LockResource(loaded)) : nullptr;
    const size_t size = found ? SizeofResource(instance, found) : 0;
    if (!bytes || !dialog)
        return FALSE;
    const ScalerTemplateReader read(bytes, size);

    // The header and the font.
    ScalerTemplate t;
    DWORD signature = 0;
    if (!read.Dword(0, signature))
        return FALSE;
    // An extended template starts with version 1 and then 0xFFFF, which read together as one
    // little-endian DWORD give 0xFFFF0001.
    t.extended = signature == 0xFFFF0001u;
    WORD count = 0;
    size_t at;
    bool ok;
    if (t.extended) {
        // In DLGTEMPLATEEX the help id is at 4, exStyle at 8, style at 12, the item count at 16
        // and x, y, cx, cy at 18 to 24.
        ok = read.Dword(8, t.exStyle) && read.Dword(12, t.style) && read.Word(16, count) && read.Short(22, t.cx) &&
             read.Short(24, t.cy);
        at = 26;
    } else {
        // In DLGTEMPLATE style and exStyle come first, then the item count, then x, y, cx, cy as
        // shorts from offset 10.
        ok = read.Dword(0, t.style) && read.Dword(4, t.exStyle) && read.Word(8, count) && read.Short(14, t.cx) &&
             read.Short(16, t.cy);
        at = 18;
    }
    // Menu, window class and title follow in that order. Only whether a menu is present is kept,
    // for AdjustWindowRectEx below.
    ok = ok && read.TextOrOrdinal(at, &t.menu) && read.TextOrOrdinal(at, nullptr) && read.Text(at, nullptr);
    if (!ok)
        return FALSE;
    // The font block exists only with DS_SETFONT; without it the defaults in ScalerTemplate stay.
    if (t.style & DS_SETFONT) {
        int points = 0;
        if (!read.Short(at, points))
            return FALSE;
        at += 2;
        // The extended form adds a weight word, then an italic byte with the charset byte in its
        // high half, which is dropped here.
        if (t.extended) {
            WORD weight = 0, italic = 0;
            if (!read.Word(at, weight) || !read.Word(at + 2, italic))
                return FALSE;
            t.weight = weight;
            t.italic = static_cast<BYTE>(italic & 0xFF);
            at += 4;
        } else {
            // A weight of 0 leaves the choice of weight to CreateFontIndirectW.
            t.weight = 0;
            t.italic = 0;
        }
        t.face.clear();
        if (!read.Text(at, &t.face))
            return FALSE;
        // A negative size is taken as its magnitude, kept within 16 bits.
        t.points = points < 0 ? (-points) & 0xFFFF : points;
    }

    // The items, read whole before anything changes.
    std::vector<Item> items;
    for (WORD i = 0; i < count; ++i) {
        // Each item starts on a 4-byte boundary, so an offset of 57 moves to 60.
        at = (at + 3) & ~static_cast<size_t>(3);
        Item item{};
        DWORD id = 0;
        WORD shortId = 0, extra = 0;
        // The coordinates follow help id, exStyle and style (12 bytes) in an extended item, or
        // style and exStyle (8 bytes) in a classic one. The id is a DWORD at 20 in the first and a
        // WORD at 16 in the second.
        const size_t place = t.extended ? 12 : 8;
        ok = read.Short(at + place, item.x) && read.Short(at + place + 2, item.y) &&
             read.Short(at + place + 4, item.cx) && read.Short(at + place + 6, item.cy) &&
             (t.extended ? read.Dword(at + 20, id) : read.Word(at + 16, shortId));
        if (!ok)
            return FALSE;
        item.id = t.extended ? id : shortId;
        at += t.extended ? 24 : 18;
        // Class and title are skipped, then the creation data: a count word followed by that many
        // bytes.
        if (!read.TextOrOrdinal(at, nullptr) || !read.TextOrOrdinal(at, nullptr) || !read.Word(at, extra))
            return FALSE;
        at += 2 + extra;
        // The skip over the creation data reads nothing, so its end is checked here; a count
        // running past the resource fails the whole template.
        if (at > size)
            return FALSE;
        items.push_back(item);
    }

    // The font.
    LOGFONTW font{};
    // Points become pixels, rounded, and negative to ask for a character height: 9 points at 96
    // per inch give 12 + 0.5, so -12.
    font.lfHeight = -static_cast<int>(t.points * pixelsPerInch / 72 + 0.5);
    font.lfWeight = t.weight;
    font.lfItalic = t.italic;
    font.lfCharSet = GetUiCharset();
    font.lfOutPrecision = OUT_DEFAULT_PRECIS;
    font.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    font.lfQuality = DEFAULT_QUALITY;
    font.lfPitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
    // At most LF_FACESIZE - 1 characters are copied, so the zeroed last character still ends the
    // name.
    wcsncpy(font.lfFaceName, t.face.c_str(), LF_FACESIZE - 1);
    HFONT made = CreateFontIndirectW(&font);
    if (!made)
        return FALSE;
    // State is stored only once the font exists, so every earlier FALSE leaves the dialog as it
    // was, apart from the Restore at the top.
    instance_ = instance;
    dialogId_ = dialogId;
    dialog_ = dialog;
    classic_ = !t.extended;
    items_ = std::move(items);
    newFont_ = made;
    // The previous font is kept for Restore; this object deletes only newFont_.
    oldFont_ = reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0));
    SendMessageW(dialog, WM_SETFONT, reinterpret_cast<WPARAM>(newFont_), TRUE);

    // Dialog units of the new font.
    HDC dc = GetDC(dialog);
    HGDIOBJ previous = SelectObject(dc, newFont_);
    static const wchar_t kLetters[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    SIZE letters{};
    GetTextExtentPoint32W(dc, kLetters, 52, &letters);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, previous);
    ReleaseDC(dialog, dc);
    // The average letter width, halved with rounding: 52 letters 338 pixels wide give (338 / 26 +
    // 1) / 2 = 7.
    const int baseWidth = (letters.cx / 26 + 1) / 2;
    const int baseHeight = metrics.tmHeight;

    // The dialog's size.
    RECT rect;
    GetClientRect(dialog, &rect);
    // A dialog unit is a quarter of the base width across and an eighth of the base height down,
    // so cx 200 with base width 7 gives 350 pixels.
    rect.right = rect.left + ScalerRound(t.cx * baseWidth / 4.0);
    rect.bottom = rect.top + ScalerRound(t.cy * baseHeight / 8.0);
    // The client rectangle is taken to screen coordinates and grown to a window rectangle. For a
    // child dialog it is then mapped back into the parent, since MoveWindow expects parent
    // coordinates.
    MapWindowPoints(dialog, nullptr, reinterpret_cast<POINT*>(&rect), 2);
    AdjustWindowRectEx(&rect, t.style, t.menu, t.exStyle);
    if (HWND parent = GetParent(dialog); parent && (GetWindowLongW(dialog, GWL_STYLE) & WS_CHILD))
        MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
    MoveWindow(dialog, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, TRUE);

    // The controls, in template order.
    const std::vector<HWND> children = MatchedChildren();
    // Only matched controls move. Matches come in template order, so items_[i] belongs to
    // children[i].
    for (size_t i = 0; i < children.size(); ++i) {
        const Item& item = items_[i];
        MoveWindow(children[i], ScalerRound(item.x * baseWidth / 4.0), ScalerRound(item.y * baseHeight / 8.0),
                   ScalerRound(baseWidth * item.cx / 4.0), ScalerRound(baseHeight * item.cy / 8.0), TRUE);
        SendMessageW(children[i], WM_SETFONT, reinterpret_cast<WPARAM>(newFont_), TRUE);
    }
    return TRUE;
}

std::vector<HWND> CDlgFontScaler::MatchedChildren() const
{
    std::vector<HWND> matched;
    HWND from = GetWindow(dialog_, GW_CHILD);
    for (const Item& item : items_) {
        HWND child = from;
        for (; child; child = GetWindow(child, GW_HWNDNEXT)) {
            const auto id = static_cast<UINT>(GetDlgCtrlID(child));
            // A classic template stores 16-bit ids, so only the low word of the window's id is
            // compared.
            if ((classic_ ? (id & 0xFFFF) : id) == item.id)
                break;
        }
        if (!child)
            break;
        matched.push_back(child);
        // The next search starts after this match, so items are matched only while the controls'
        // z-order follows the template; the first item not found ends the list.
        from = GetWindow(child, GW_HWNDNEXT);
    }
    return matched;
}

void CDlgFontScaler::Restore()
{
    if (!dialog_)
        return;
    // The window may already be destroyed; the font is deleted either way.
    if (IsWindow(dialog_)) {
        SendMessageW(dialog_, WM_SETFONT, reinterpret_cast<WPARAM>(oldFont_), TRUE);
        for (HWND child : MatchedChildren())
            SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(oldFont_), TRUE);
    }
    if (newFont_)
        DeleteObject(newFont_);
    dialog_ = nullptr;
    newFont_ = nullptr;
    oldFont_ = nullptr;
    items_.clear();
}
