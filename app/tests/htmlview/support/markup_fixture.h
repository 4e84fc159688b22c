// The markup drawer's tests: a drawer on a canvas with the test font for
// every face, in a headless window test, with a style sheet whose body text
// is 20 pixels high (test font: characters 8 pixels wide, blanks 4, ascent
// 16, descent 4).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/htmlview/MarkupDrawer.h"
#include "testing/canvas.h"
#include "testing/window_log.h"

class MarkupTest : public WindowTest {
protected:
    static constexpr const wchar_t* kSheet = L"body {font-size: 20px; color:black; font-family:Tessel Box}\r\n"
                                             L"a:link {text-decoration:none; color:blue}\r\n"
                                             L"a:hover {text-decoration:underline; color:blue}\r\n"
                                             L"sub {font-size:65%; vertical-align:bottom}\r\n";

    void SetUp() override;
    void TearDown() override;

    // Measures the text (with the wrap width) and draws it at (0, 0) into
    // the measured size, or into width x the measured height when width is
    // given; the drawn parts are in parts.
    SIZE Render(const std::wstring& text, int wrapWidth = 0, int width = 0);
    // The text's width in the body font.
    static int Width(const std::wstring& text);
    // The texts of the drawn parts, joined by "|".
    std::string Texts() const;

    std::unique_ptr<CMarkupDrawer> drawer;
    std::unique_ptr<Canvas> canvas;
    std::vector<MarkupTextPart> parts;
};

// The data module of the markup gallery page's pictures (beside the test
// program): bitmap 1 a 64 x 16 strip of four frames, bitmap 2 and 101 a
// 48 x 48 picture on magenta, icon 4 a 32 x 32 icon; freed with the object.
class GalleryPictures {
public:
    GalleryPictures();
    ~GalleryPictures();
    GalleryPictures(const GalleryPictures&) = delete;
    GalleryPictures& operator=(const GalleryPictures&) = delete;
    HMODULE module() const { return module_; }

private:
    HMODULE module_;
};
