/*
 * Sets up and tears down the markup drawer fixture, renders markup and joins the drawn text parts.
 * Also opens the gallery picture data module for the object's lifetime.
 */
#include "support/markup_fixture.h"

#include "win/module.h"
#include "win/wtext.h"

void MarkupTest::SetUp()
{
    WindowTest::SetUp();
    canvas = std::make_unique<Canvas>(400, 300, 0xFFFFFFFF);
    drawer = std::make_unique<CMarkupDrawer>();
    drawer->SetStyleSheet(kSheet);
    // Every drawn text part is appended to parts.
    drawer->SetTextPartLog(&parts);
}

void MarkupTest::TearDown()
{
    // The drawer is released before the canvas it drew on.
    drawer.reset();
    canvas.reset();
    WindowTest::TearDown();
}

SIZE MarkupTest::Render(const std::wstring& text, int wrapWidth, int width)
{
    // Clears earlier parts so Texts reports only this render.
    parts.clear();
    drawer->SetWrapWidth(wrapWidth);
    const SIZE size = drawer->MeasureMarkup(canvas->dc(), text);
    // A width of 0 uses the measured width.
    drawer->RenderMarkup(canvas->dc(), RECT{0, 0, width ? width : size.cx, size.cy});
    return size;
}

int MarkupTest::Width(const std::wstring& text)
{
    int width = 0;
    for (wchar_t c : text)
        width += c == L' ' ? 4 : 8;
    return width;
}

std::string MarkupTest::Texts() const
{
    std::string texts;
    for (const MarkupTextPart& part : parts)
        texts += (texts.empty() ? "" : "|") + tessel::platform::WideToUtf8(part.text);
    return texts;
}

// Loaded only as a data file; module_ is null if loading fails, and the destructor frees only a
// non-null handle.
GalleryPictures::GalleryPictures()
    : module_(LoadLibraryExW((tessel::platform::ProgramFolder() + L"htmlview_gallery.tres").c_str(), nullptr,
                             LOAD_LIBRARY_AS_DATAFILE))
{
}

GalleryPictures::~GalleryPictures()
{
    if (module_)
        FreeLibrary(module_);
}
