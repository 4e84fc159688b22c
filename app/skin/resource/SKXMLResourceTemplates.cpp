/*
 * Turns the "menu" and "dialog" sections of an XML resource document into the binary templates
 * Windows loads from memory. Menu building is two steps: SKCollectMenuItems walks the "menuitem"
 * elements depth-first into flat records with their popup, separator and end flags, and
 * SKBuildMenuTemplate serialises those records. SKBuildDialogTemplate reads the dialog's own
 * attributes and its "control" children, sizes the whole extended template in 64 bits, zero-fills
 * a buffer of that size and writes each field at its computed offset. Texts are written by
 * TemplateAppendText as terminated 16-bit units.
 */
#include "app/skin/resource/SKXMLResourceTemplates.h"

#include <cstring>
#include <memory>

namespace {

// Appends the text as 16-bit units with a terminating zero.
void TemplateAppendText(std::vector<BYTE>& bytes, const CString& text)
{
    // Units are written low byte first, the order the template readers expect; the terminator is
    // always added, so an empty text still takes 2 bytes.
    for (int i = 0; i < text.GetLength(); ++i) {
        const WORD unit = static_cast<WORD>(text[i]);
        bytes.push_back(static_cast<BYTE>(unit));
        bytes.push_back(static_cast<BYTE>(unit >> 8));
    }
    bytes.push_back(0);
    bytes.push_back(0);
}

void TemplatePut(std::vector<BYTE>& bytes, size_t offset, const void* value, size_t size)
{
    // Writes in place: the caller must have sized bytes to cover offset + size.
    std::memcpy(bytes.data() + offset, value, size);
}

void CollectMenuLevel(CSKPropExchangeXMLNode* parent, std::vector<SKMenuItemTemplateInfo>& items)
{
    std::unique_ptr<CSKPropExchangeEnumerator> children(
        new CSKPropExchangeXMLNode::CXMLEnumerator(parent, L"menuitem"));
    // Begin gives a nonzero position while children remain and Next advances it, leaving 0 after
    // the last child; that is why a 0 position right after Next marks the item as the last of its
    // level.
    int position = children->Begin(0);
    while (position) {
        auto* child = static_cast<CSKPropExchangeXMLNode*>(children->Next(position));
        SKMenuItemTemplateInfo item;
        LONG id = 0;
        ExchangeLong(child, L"id", id, 0);
        item.id = static_cast<WORD>(id);
        ExchangeString(child, L"caption", item.caption, L"");
        // Any "menuitem" child makes the item a popup; only a childless item with identifier 0
        // becomes a separator.
        const bool popup = child->SectionExists(L"menuitem") != FALSE;
        if (popup)
            item.options |= 0x10;
        else if (id == 0)
            item.options |= 0x800;
        if (position == 0)
            item.options |= 0x80;
        items.push_back(item);
        // The children follow their popup at once, depth-first, the nesting order of the classic
        // template; the last child carries 0x80, which closes the popup's level.
        if (popup)
            CollectMenuLevel(child, items);
        child->InternalRelease();
    }
}

}  // namespace

std::vector<SKMenuItemTemplateInfo> SKCollectMenuItems(CSKPropExchangeXMLNode* menu)
{
    std::vector<SKMenuItemTemplateInfo> items;
    // A section that cannot be prepared yields no items, which SKBuildMenuTemplate then reports as
    // FALSE.
    if (menu && menu->Prepare())
        CollectMenuLevel(menu, items);
    return items;
}

BOOL SKBuildMenuTemplate(const std::vector<SKMenuItemTemplateInfo>& items, std::vector<BYTE>& bytes)
{
    // The 4-byte zero header (version 0, no extra header bytes) is written even for an empty list,
    // so bytes never keeps an older template.
    bytes.assign(4, 0);
    if (items.empty())
        return FALSE;
    for (const SKMenuItemTemplateInfo& item : items) {
        bytes.push_back(static_cast<BYTE>(item.options));
        bytes.push_back(static_cast<BYTE>(item.options >> 8));
        // Popup records carry no identifier: their options are followed straight by the caption.
        if (!(item.options & 0x10)) {
            bytes.push_back(static_cast<BYTE>(item.id));
            bytes.push_back(static_cast<BYTE>(item.id >> 8));
        }
        TemplateAppendText(bytes, item.caption);
    }
    return TRUE;
}

BOOL SKBuildDialogTemplate(CSKPropExchangeXMLNode* dialog, DWORD helpId, std::vector<BYTE>& bytes)
{
    bytes.clear();
    if (!dialog || !dialog->Prepare())
        return FALSE;
    ULONG style = 0, exStyle = 0;
    RECT position = {};
    CString face, caption;
    LONG fontSize = 8;
    ExchangeULong(dialog, L"style", style, 0);
    ExchangeULong(dialog, L"styleex", exStyle, 0);
    ExchangeRect(dialog, L"position", position, RECT{});
    ExchangeString(dialog, L"fontface", face, L"MS Sans Serif");
    ExchangeLong(dialog, L"fontsize", fontSize, 8);
    ExchangeString(dialog, L"caption", caption, L"");

    // Counted first: the enumeration selects each control by position.
    IXMLDOMNodeList* list = nullptr;
    _bstr_t pattern(L"control");
    LONG listed = 0;
    // Counting goes through the DOM directly, so a dialog with too many controls is refused before
    // any control is read.
    if (SUCCEEDED(dialog->m_pSectionNode->selectNodes(pattern.GetBSTR(), &list)) && list) {
        list->get_length(&listed);
        list->Release();
    }
    if (static_cast<unsigned long>(listed) > kSKMostDialogControls)
        return FALSE;

    std::vector<SKDlgItemTemplateInfo> controls;
    std::unique_ptr<CSKPropExchangeEnumerator> children(new CSKPropExchangeXMLNode::CXMLEnumerator(dialog, L"control"));
    int index = children->Begin(0);
    while (index) {
        if (controls.size() >= kSKMostDialogControls)
            return FALSE;  // more than a template's 16-bit count
        CSKPropExchange* child = children->Next(index);
        SKDlgItemTemplateInfo item;
        ULONG itemStyle = 0, itemExStyle = 0, id = 0, resource = 0;
        RECT rect = {};
        ExchangeULong(child, L"style", itemStyle, 0x50020000);
        ExchangeULong(child, L"styleex", itemExStyle, 0);
        ExchangeRect(child, L"position", rect, RECT{});
        ExchangeString(child, L"caption", item.caption, L"");
        ExchangeString(child, L"class", item.className, L"STATIC");
        ExchangeULong(child, L"id", id, 0xFFFFFFFF);
        ExchangeULong(child, L"resource", resource, 0);
        item.style = itemStyle;
        item.exStyle = itemExStyle;
        // The position's right and bottom are taken as width and height, not as corners, and every
        // value is narrowed to short.
        item.x = static_cast<short>(rect.left);
        item.y = static_cast<short>(rect.top);
        item.cx = static_cast<short>(rect.right);
        item.cy = static_cast<short>(rect.bottom);
        item.id = id;
        item.resource = resource;
        controls.push_back(item);
        child->InternalRelease();
    }

    // Sizes in 64 bits first: a template that does not fit 32 is refused.
    const auto aligned = [](unsigned long long size) { return size & ~3ull; };
    // Header: 26 fixed bytes, zero words for no menu and the default class, the caption and its
    // terminator, 6 bytes of font fields, then the face and its terminator, 2c + 2f + 40 bytes,
    // rounded up to 4 by adding 3 before masking. Caption "Hi" and face "MS Sans Serif": 4 + 26 +
    // 40 = 70, rounded to 72.
    const unsigned long long headerSize = aligned(2ull * caption.GetLength() + 2ull * face.GetLength() + 43);
    unsigned long long total = headerSize;
    for (const SKDlgItemTemplateInfo& item : controls) {
        const unsigned long long titleLength = item.resource ? 1 : item.caption.GetLength();
        // Item: 24 fixed bytes, the class with its terminator, the title (a 4-byte ordinal,
        // counted as length 1, or the caption with its terminator) and a 2-byte extra count,
        // rounded up to 4. Class "STATIC" with caption "OK": 24 + 14 + 6 + 2 = 46, rounded to 48.
        total += aligned(2ull * item.className.GetLength() + 2ull * titleLength + 33);
    }
    if (total > 0xFFFFFFFFull)
        return FALSE;

    // The buffer is zero-filled, so the menu and class words, the font weight, italic and
    // character set, each item's extra count and all alignment padding need no writes.
    bytes.assign(static_cast<size_t>(total), 0);
    const WORD version = 1, signature = 0xFFFF;
    const DWORD fullStyle = style | 0x40;  // DS_SETFONT
    const WORD count = static_cast<WORD>(controls.size());
    const short frame[4] = {static_cast<short>(position.left), static_cast<short>(position.top),
                            static_cast<short>(position.right), static_cast<short>(position.bottom)};
    TemplatePut(bytes, 0, &version, 2);
    TemplatePut(bytes, 2, &signature, 2);
    // The helpId argument fills the header's help identifier; the XML manager passes the dialog
    // identifier here.
    TemplatePut(bytes, 4, &helpId, 4);
    TemplatePut(bytes, 8, &exStyle, 4);
    TemplatePut(bytes, 12, &fullStyle, 4);
    TemplatePut(bytes, 16, &count, 2);
    TemplatePut(bytes, 18, frame, 8);
    std::vector<BYTE> text;
    TemplateAppendText(text, caption);
    TemplatePut(bytes, 30, text.data(), text.size());
    // The caption starts at 30, after the zero menu and class words at 26 and 28.
    size_t offset = 30 + text.size();
    const WORD pointSize = static_cast<WORD>(fontSize);
    TemplatePut(bytes, offset, &pointSize, 2);
    offset += 6;  // weight 0, italic 0, character set 0
    text.clear();
    TemplateAppendText(text, face);
    TemplatePut(bytes, offset, text.data(), text.size());

    // Items begin at the rounded header size and advance by the same rounded sizes the total was
    // summed from, so every write stays inside bytes.
    size_t item = static_cast<size_t>(headerSize);
    for (const SKDlgItemTemplateInfo& control : controls) {
        TemplatePut(bytes, item, &control.helpId, 4);
        TemplatePut(bytes, item + 4, &control.exStyle, 4);
        TemplatePut(bytes, item + 8, &control.style, 4);
        const short place[4] = {control.x, control.y, control.cx, control.cy};
        TemplatePut(bytes, item + 12, place, 8);
        TemplatePut(bytes, item + 20, &control.id, 4);
        text.clear();
        TemplateAppendText(text, control.className);
        TemplatePut(bytes, item + 24, text.data(), text.size());
        size_t at = item + 24 + text.size();
        if (control.resource) {
            // 0xFFFF followed by the number marks an ordinal title; the resource number is
            // narrowed to 16 bits.
            const WORD title[2] = {0xFFFF, static_cast<WORD>(control.resource)};
            TemplatePut(bytes, at, title, 4);
            at += 4;
        } else {
            text.clear();
            TemplateAppendText(text, control.caption);
            TemplatePut(bytes, at, text.data(), text.size());
            at += text.size();
        }
        at += 2;  // no extra data
        const unsigned long long titleLength = control.resource ? 1 : control.caption.GetLength();
        item += static_cast<size_t>(aligned(2ull * control.className.GetLength() + 2ull * titleLength + 33));
        (void)at;
    }
    return TRUE;
}
