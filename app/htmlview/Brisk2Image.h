// A PNG picture of the program's resources as an image of the GDI+ subset:
// the pages build one per picture with the resource type "PNG" and the
// picture's name, read its size and draw it with Graphics::DrawImage.
#pragma once

#include "win/gdiplus.h"

class CBrisk2_Image : public Gdiplus::Image {
public:
    // The resource of that type and name in the current resource module. A
    // resource that is missing, empty or no picture leaves an empty image
    // whose status is not Ok (and that draws nothing).
    CBrisk2_Image(LPCWSTR type, LPCWSTR name);
    // The stream goes before the image.
    ~CBrisk2_Image() override;

private:
    IStream* stream_ = nullptr;  // over a copy of the bytes; frees it when released
    HMODULE module_ = nullptr;
};
