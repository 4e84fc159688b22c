// What the property sheet's files share: the pages, the sheet and the
// dialog templates' headers.
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "control.h"
#include "win/prsht.h"

namespace tessel::platform::comctl::propsheet {

// The tab control's id in the sheet's template.
constexpr int kTabId = 0x3020;

// A page, behind its HPROPSHEETPAGE.
struct Page {
    std::vector<BYTE> record;  // the sheet's copy of the PROPSHEETPAGEW
    HWND window = nullptr;
    bool owned = false;  // a sheet holds it

    PROPSHEETPAGEW* Psp() { return reinterpret_cast<PROPSHEETPAGEW*>(record.data()); }
};

// The page of a handle (propsheet.cpp's table of pages); null for none.
std::shared_ptr<Page> FindPage(HPROPSHEETPAGE handle);

// A dialog template's header, read within its bounds.
struct TemplateInfo {
    bool extended = false;
    short cx = 0;
    short cy = 0;
    std::wstring caption;
    bool hasFont = false;
    WORD pointSize = 8;
    WORD weight = FW_NORMAL;
    BYTE italic = 0;
    BYTE charset = DEFAULT_CHARSET;
    std::wstring face = L"MS Shell Dlg";
};

// A running sheet.
struct Sheet : std::enable_shared_from_this<Sheet> {
    PropertySheetRecord record{};
    HWND window = nullptr;
    DWORD flags = 0;
    HINSTANCE instance = nullptr;
    std::wstring caption;
    std::vector<HPROPSHEETPAGE> pages;
    int start = 0;
    int current = -1;
    bool ended = false;
    INT_PTR result = -1;
    HWND tab = nullptr;
    RECT area{};       // where the pages lie, in client coordinates
    int lineTop = -1;  // a wizard's line over the buttons
    short pageCx = 212;
    short pageCy = 114;
    TemplateInfo font;

    bool Wizard() const { return flags & PSH_WIZARD; }
    int Count() const { return static_cast<int>(pages.size()); }
    int IndexOf(HPROPSHEETPAGE page) const
    {
        auto at = std::find(pages.begin(), pages.end(), page);
        return at == pages.end() ? -1 : static_cast<int>(at - pages.begin());
    }
    HWND WindowAt(int index) const
    {
        if (index < 0 || index >= Count())
            return nullptr;
        std::shared_ptr<Page> page = FindPage(pages[static_cast<size_t>(index)]);
        return page ? page->window : nullptr;
    }
};

// Templates (propsheet_template.cpp). A template's header, false for one
// that does not hold it; where its style and extended style lie.
bool ReadTemplate(const BYTE* data, size_t size, TemplateInfo* info);
size_t StyleOffset(bool extended);
size_t ExStyleOffset(bool extended);
// A page's template: a dialog resource of its module, or one in memory that
// lies in a resource or starts a global memory block.
bool PageTemplate(const PROPSHEETPAGEW& psp, const BYTE** data, size_t* size);
// A text, or the string of a resource id.
std::wstring TextOrString(HINSTANCE instance, LPCWSTR text);
// A tab's caption: the page's title, or its template's caption.
std::wstring PageCaption(PROPSHEETPAGEW& psp);
// The sheet's template, in a global memory block: its frame, caption and
// font, the buttons and the tab control.
HGLOBAL SheetTemplate(const Sheet& sheet);
// The size of the largest page and the first page's font.
void MeasurePages(Sheet& sheet);

}  // namespace tessel::platform::comctl::propsheet
