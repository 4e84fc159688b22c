// The skin that a skin page of ui-gallery shows its windows in: the file
// --skin names, or the default skin beside ui-gallery, with metrics, frames
// and colours applied.
#pragma once

#include <cstdio>
#include <string>

#include "app/skin/core/SKSkinManager.h"
#include "win/module.h"
#include "win/wtext.h"

namespace gallery {

// False, with a line on stderr, when the skin does not load.
inline bool LoadGalleryPageSkin(const std::wstring& skinOption)
{
    const std::wstring path =
        skinOption.empty() ? tessel::platform::ProgramFolder() + L"Application.hskin" : skinOption;
    CSKSkinManager* manager = SKGetSkinManager();
    if (!manager || !manager->LoadSkinFile(path.c_str(), L"ZIZ_popupwindow.ini")) {
        std::fprintf(stderr, "ui-gallery: the skin %s does not load\n", tessel::platform::WideToUtf8(path).c_str());
        return false;
    }
    manager->SetApplyFlags(SK_APPLY_METRICS | SK_APPLY_FRAME | SK_APPLY_COLORS);
    return true;
}

}  // namespace gallery
