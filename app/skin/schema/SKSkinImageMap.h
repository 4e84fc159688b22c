// The image cache of a skin class, keyed by the image's name: each image
// loaded once through the skin file reader.
#pragma once

#include "app/skin/image/SKSkinImage.h"
#include "win/classlib/classlib.h"

class CSKSkinManagerResourceFile;
class CSKSkinManagerSchema;

class CSKSkinImageMap {
public:
    CSKSkinImageMap() = default;
    ~CSKSkinImageMap() { DeleteAll(); }
    CSKSkinImageMap(const CSKSkinImageMap&) = delete;
    CSKSkinImageMap& operator=(const CSKSkinImageMap&) = delete;

    // The cached image, else one loaded through the reader (for the schema
    // given) and kept; null when it cannot be loaded. An image the skin
    // does not hold is tried again next time; one it holds that cannot be
    // loaded (damaged, or beyond the image bounds) is not.
    CSKSkinImage* GetImage(CSKSkinManagerResourceFile* reader, LPCWSTR fileName,
                           const CSKSkinManagerSchema* schema = nullptr);
    SIZE GetImageSize(CSKSkinManagerResourceFile* reader, LPCWSTR fileName,
                      const CSKSkinManagerSchema* schema = nullptr);
    void DeleteAll();
    INT_PTR GetCount() const { return m_images.GetCount(); }

private:
    CMapStringToPtr m_images;
    CMapStringToPtr m_unusable;  // names only
};
