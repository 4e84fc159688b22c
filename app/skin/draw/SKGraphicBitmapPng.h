// A PNG image (a module's resource, a file, or any class-library file) as a
// 32-bit top-down section: blue, green, red, then the image's straight alpha
// for images with an alpha channel and 0 for the others. The alpha flag says
// which of the two the last load gave.
#pragma once

#include "win/classlib/classlib.h"
#include "win/classlib/file.h"

class CSKGraphicBitmapPng : public CBitmap {
public:
    CSKGraphicBitmapPng() = default;

    // Every load first drops the bitmap held and clears the alpha flag; a
    // failed load leaves neither. A resource of 9 bytes or fewer fails; the
    // resource's bytes are read where they are.
    BOOL LoadFromResource(HMODULE module, HRSRC resource);
    BOOL LoadFromFile(LPCWSTR path);
    BOOL LoadFromStream(CFile* file);

    // 1 when the last load gave an image with an alpha channel.
    DWORD m_bAlpha = 0;
};
