// Reading dialog templates, extended (DLGTEMPLATEEX) and classic
// (DLGTEMPLATE), with every read checked against the template's end.
#include "dialog_internal.h"
#include "template_reader.h"
#include "tessel/rescontainer.h"
#include "win/globalmem.h"

namespace tessel::platform::user {

size_t TemplateReader::BoundOf(const void* data)
{
    // The bound is the size of the resource that holds the pointer, else the size of the global
    // block that contains it, else kUnknownBound.
    size_t size = 0;
    if (!data)
        return 0;
    if (ResourceSpan(data, &size))
        return size;
    // The error left by the failed ResourceSpan lookup is saved and restored, so a failing
    // GlobalHandle or GlobalSize does not replace it.
    DWORD error = GetLastError();
    if (HGLOBAL block = GlobalHandle(data)) {
        if (SIZE_T blockSize = GlobalSize(block))
            return blockSize;
    }
    SetLastError(error);
    return kUnknownBound;
}

namespace {

bool ReadItem(TemplateReader& reader, bool extended, DialogItemTemplate* item)
{
    // Each item template begins on a 4-byte boundary.
    if (!reader.Align(4))
        return false;
    if (extended) {
        // Extended items put the help id first and exStyle before style; classic items store style
        // and then exStyle.
        if (!reader.Dword(&item->help) || !reader.Dword(&item->exStyle) || !reader.Dword(&item->style))
            return false;
    } else if (!reader.Dword(&item->style) || !reader.Dword(&item->exStyle)) {
        return false;
    }
    if (!reader.Short(&item->x) || !reader.Short(&item->y) || !reader.Short(&item->cx) || !reader.Short(&item->cy))
        return false;
    if (extended) {
        if (!reader.Dword(&item->id))
            return false;
    } else {
        // A classic item's id is 16 bits wide and is widened into the 32-bit field.
        WORD id;
        if (!reader.Word(&id))
            return false;
        item->id = id;
    }
    WORD extra = 0;
    if (!reader.TextOrNumber(&item->cls, &item->clsNumber) || !reader.TextOrNumber(&item->title, &item->titleNumber) ||
        !reader.Word(&extra))
        return false;
    if (item->cls.empty() && !item->clsNumber)
        return false;  // a control needs a class
    if (extra) {
        // The start is taken before Skip, which both bounds-checks the data and moves past it.
        const BYTE* start = reader.Here();
        if (!reader.Skip(extra))
            return false;
        // creationData holds the 16-bit size followed by that many bytes; for example, extra 6
        // gives 8 bytes.
        item->creationData.resize(2 + size_t{extra});
        std::memcpy(item->creationData.data(), &extra, 2);
        std::memcpy(item->creationData.data() + 2, start, extra);
    }
    return true;
}

}  // namespace

bool ReadDialogTemplate(const BYTE* data, size_t size, DialogTemplateData* out)
{
    if (!data)
        return false;
    TemplateReader reader(data, size);
    WORD version = 0, signature = 0;
    if (!reader.Word(&version) || !reader.Word(&signature))
        return false;
    // The template is extended only when the first two words are 1 and 0xFFFF. Otherwise those
    // words were the two halves of a classic style.
    out->extended = version == 1 && signature == 0xFFFF;
    WORD count = 0;
    if (out->extended) {
        if (!reader.Dword(&out->help) || !reader.Dword(&out->exStyle) || !reader.Dword(&out->style))
            return false;
    } else {
        // Reading restarts at offset 0 so the classic style is read as one DWORD.
        reader = TemplateReader(data, size);
        if (!reader.Dword(&out->style) || !reader.Dword(&out->exStyle))
            return false;
    }
    // A negative width or height rejects the template.
    if (!reader.Word(&count) || !reader.Short(&out->x) || !reader.Short(&out->y) || !reader.Short(&out->cx) ||
        !reader.Short(&out->cy) || out->cx < 0 || out->cy < 0)
        return false;
    if (!reader.TextOrNumber(&out->menu, &out->menuNumber) || !reader.TextOrNumber(&out->cls, &out->clsNumber) ||
        !reader.Text(&out->title))
        return false;
    // The font block is present only with DS_SETFONT; weight, italic and charset exist only in
    // extended templates.
    if (out->style & DS_SETFONT) {
        if (!reader.Word(&out->points))
            return false;
        if (out->extended && (!reader.Word(&out->weight) || !reader.Byte(&out->italic) || !reader.Byte(&out->charset)))
            return false;
        if (!reader.Text(&out->face))
            return false;
    }
    // count comes from the header, and a count of 0 leaves the item list empty. Bytes after the
    // last item are not checked.
    out->items.resize(count);
    for (DialogItemTemplate& item : out->items) {
        if (!ReadItem(reader, out->extended, &item))
            return false;
    }
    return true;
}

}  // namespace tessel::platform::user
