// Property sheets' dialog templates: the pages' read within their bounds,
// the sheet's own written.
#include <algorithm>
#include <cstring>
#include <tuple>

#include "propsheet_internal.h"
#include "template_reader.h"
#include "tessel/rescontainer.h"
#include "win/globalmem.h"
#include "win/resource.h"

namespace tessel::platform::comctl::propsheet {

namespace {

// Fails when the page's template cannot be found or its header runs past the template's bounds.
bool PageTemplateInfo(const PROPSHEETPAGEW& psp, TemplateInfo* info)
{
    const BYTE* data = nullptr;
    size_t size = 0;
    return PageTemplate(psp, &data, &size) && ReadTemplate(data, size, info);
}

// A DLGTEMPLATEEX written in 16-bit units.
class TemplateWriter {
public:
    // Values are appended in the host's byte order.
    void Word(WORD value) { Put(&value, 2); }
    void Dword(DWORD value) { Put(&value, 4); }
    void Short(short value) { Put(&value, 2); }
    void Byte(BYTE value) { bytes_.push_back(value); }
    // The text is written as one 16-bit unit per character, followed by a terminating 0.
    void Text(const std::wstring& text)
    {
        for (wchar_t c : text)
            Word(static_cast<WORD>(c));
        Word(0);
    }
    void Align()
    {
        // Each DLGITEMTEMPLATEEX must start on a 4-byte boundary.
        while (bytes_.size() % 4)
            bytes_.push_back(0);
    }
    // A DLGITEMTEMPLATEEX is written with help id 0, extended style 0, and a 10-by-10 placeholder
    // at the origin that Lay later moves. The class is given by name, and the final 0 means no
    // creation data.
    void Item(DWORD style, int id, const wchar_t* className, const std::wstring& title)
    {
        Align();
        Dword(0);
        Dword(0);
        Dword(style);
        Short(0);
        Short(0);
        Short(10);
        Short(10);
        Dword(static_cast<DWORD>(id));
        Text(className);
        Text(title);
        Word(0);
    }
    // The bytes in a global memory block, where the dialog manager reads
    // them within the block.
    HGLOBAL Block() const
    {
        HGLOBAL block = GlobalAlloc(GMEM_FIXED, bytes_.size());
        if (block)
            std::memcpy(block, bytes_.data(), bytes_.size());
        return block;
    }

private:
    void Put(const void* value, size_t size)
    {
        auto* p = static_cast<const BYTE*>(value);
        bytes_.insert(bytes_.end(), p, p + size);
    }
    std::vector<BYTE> bytes_;
};

}  // namespace

bool ReadTemplate(const BYTE* data, size_t size, TemplateInfo* info)
{
    user::TemplateReader reader(data, size);
    WORD version = 0, signature = 0;
    if (!reader.Word(&version) || !reader.Word(&signature))
        return false;
    // An extended template starts with version 1 followed by 0xFFFF; any other start is read as a
    // classic DLGTEMPLATE.
    info->extended = version == 1 && signature == 0xFFFF;
    user::TemplateReader header(data, size);
    DWORD style = 0;
    std::wstring ignored;
    WORD number = 0;
    if (info->extended) {
        // In an extended template, the version, signature and help id (12 bytes) come before the
        // style, then the extended style, item count and x, y. A classic template starts with the
        // style, then the extended style, item count and x, y.
        if (!header.Skip(12) || !header.Dword(&style) || !header.Skip(2 + 4) || !header.Short(&info->cx) ||
            !header.Short(&info->cy))
            return false;
    } else if (!header.Dword(&style) || !header.Skip(4 + 2 + 4) || !header.Short(&info->cx) ||
               !header.Short(&info->cy)) {
        return false;
    }
    // The menu and the window class, each a string or a number, are skipped to reach the caption.
    if (!header.TextOrNumber(&ignored, &number) || !header.TextOrNumber(&ignored, &number) ||
        !header.Text(&info->caption))
        return false;
    // Font fields exist only with DS_SETFONT; without it, info keeps its default font. A classic
    // template has only a point size before the face, while an extended one adds weight, italic
    // and charset.
    info->hasFont = style & DS_SETFONT;
    if (!info->hasFont)
        return true;
    if (!header.Word(&info->pointSize))
        return false;
    if (info->extended && (!header.Word(&info->weight) || !header.Byte(&info->italic) || !header.Byte(&info->charset)))
        return false;
    return header.Text(&info->face);
}

// Where the template's style and extended style lie.
size_t StyleOffset(bool extended)
{
    return extended ? 12 : 0;
}

size_t ExStyleOffset(bool extended)
{
    return extended ? 8 : 4;
}

// A page's template: a dialog resource of its module, or one in memory that
// lies in a resource or starts a global memory block.
bool PageTemplate(const PROPSHEETPAGEW& psp, const BYTE** data, size_t* size)
{
    // The size comes from the resource that holds the template, or else from the size of the
    // global block containing it, which ReadTemplate then stays within.
    if (psp.dwFlags & PSP_DLGINDIRECT) {
        *data = reinterpret_cast<const BYTE*>(psp.pResource);
        if (!*data)
            return false;
        if (ResourceSpan(*data, size))
            return true;
        HGLOBAL block = GlobalHandle(*data);
        *size = block ? GlobalSize(block) : 0;
        return *size > 0;
    }
    HRSRC resource = FindResourceW(psp.hInstance, psp.pszTemplate, RT_DIALOG);
    HGLOBAL loaded = resource ? LoadResource(psp.hInstance, resource) : nullptr;
    *data = loaded ? static_cast<const BYTE*>(LockResource(loaded)) : nullptr;
    *size = resource ? SizeofResource(psp.hInstance, resource) : 0;
    return *data && *size > 0;
}

std::wstring TextOrString(HINSTANCE instance, LPCWSTR text)
{
    if (!text)
        return std::wstring();
    if (!IS_INTRESOURCE(text))
        return text;
    const WCHAR* found = nullptr;
    // With a buffer length of 0, LoadStringW stores a pointer to the read-only resource string and
    // returns its length. The copy is bounded by that length because resource strings are not
    // null-terminated.
    int length = LoadStringW(instance, static_cast<UINT>(reinterpret_cast<ULONG_PTR>(text)),
                             reinterpret_cast<LPWSTR>(&found), 0);
    return length > 0 && found ? std::wstring(found, static_cast<size_t>(length)) : std::wstring();
}

// A tab's caption: the page's title, or its template's caption.
std::wstring PageCaption(PROPSHEETPAGEW& psp)
{
    if (psp.dwFlags & PSP_USETITLE)
        return TextOrString(psp.hInstance, psp.pszTitle);
    TemplateInfo info;
    return PageTemplateInfo(psp, &info) ? info.caption : std::wstring();
}

// The sheet's template: its frame, caption and font, the buttons and the
// tab control; the layout comes with WM_INITDIALOG.
HGLOBAL SheetTemplate(const Sheet& sheet)
{
    const bool wizard = sheet.Wizard();
    std::vector<std::tuple<DWORD, int, std::wstring>> buttons;
    const DWORD push = WS_CHILD | WS_TABSTOP | BS_PUSHBUTTON;
    if (wizard) {
        // Finish starts hidden and Apply starts disabled. SetWizardButtons shows Finish later.
        buttons = {{push | WS_VISIBLE | WS_GROUP, ID_WIZBACK, L"< &Back"},
                   {push | WS_VISIBLE | BS_DEFPUSHBUTTON, ID_WIZNEXT, L"&Next >"},
                   {push, ID_WIZFINISH, L"Finish"},
                   {push | WS_VISIBLE, IDCANCEL, L"Cancel"}};
    } else {
        buttons = {{push | WS_VISIBLE | WS_GROUP | BS_DEFPUSHBUTTON, IDOK, L"OK"},
                   {push | WS_VISIBLE, IDCANCEL, L"Cancel"}};
        if (!(sheet.flags & PSH_NOAPPLYNOW))
            buttons.emplace_back(push | WS_VISIBLE | WS_DISABLED, ID_APPLY_NOW, L"&Apply");
    }
    TemplateWriter out;
    // The DLGTEMPLATEEX header: version, signature, help id, extended style, then style.
    out.Word(1);
    out.Word(0xFFFF);
    out.Dword(0);
    out.Dword(WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT);
    out.Dword(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | WS_CLIPSIBLINGS);
    // The item count is the buttons plus the tab control.
    out.Word(static_cast<WORD>(buttons.size() + 1));
    out.Short(0);
    out.Short(0);
    // The size is only a starting point: 7 units of margin on each side and room for the buttons.
    // Lay sets the real size in pixels.
    out.Short(static_cast<short>(sheet.pageCx + 14));
    out.Short(static_cast<short>(sheet.pageCy + 40));
    // No menu and the default dialog class.
    out.Word(0);
    out.Word(0);
    out.Text(sheet.caption);
    // DS_SETFONT is always set, so the font fields are always written, from the first page or from
    // TemplateInfo's default of 8-point "MS Shell Dlg".
    out.Word(sheet.font.pointSize);
    out.Word(sheet.font.weight);
    out.Byte(sheet.font.italic);
    out.Byte(sheet.font.charset);
    out.Text(sheet.font.face);
    for (const auto& [style, id, title] : buttons)
        out.Item(style, id, WC_BUTTONW, title);
    out.Item(WS_CHILD | WS_CLIPSIBLINGS | WS_TABSTOP | (wizard ? 0 : WS_VISIBLE), kTabId, WC_TABCONTROLW, L"");
    return out.Block();
}

// The size of the largest page and the first page's font.
void MeasurePages(Sheet& sheet)
{
    // Pages whose templates cannot be read are skipped. If none can be read, the sheet keeps 212
    // by 114. The first readable page replaces those defaults even when it is smaller. For
    // example, pages of 200×100 and 250×90 give 250×100.
    bool first = true;
    for (HPROPSHEETPAGE handle : sheet.pages) {
        std::shared_ptr<Page> page = FindPage(handle);
        TemplateInfo info;
        if (!page || !PageTemplateInfo(*page->Psp(), &info))
            continue;
        if (first) {
            sheet.pageCx = info.cx;
            sheet.pageCy = info.cy;
            if (info.hasFont)
                sheet.font = info;
            first = false;
        }
        sheet.pageCx = std::max(sheet.pageCx, info.cx);
        sheet.pageCy = std::max(sheet.pageCy, info.cy);
    }
}

}  // namespace tessel::platform::comctl::propsheet
