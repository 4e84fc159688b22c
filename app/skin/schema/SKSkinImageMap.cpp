/*
 * Caches skin images by file name, matching case-insensitively by upper-casing the key. Each image
 * is loaded through the reader on first request and owned until DeleteAll.
 */
#include "app/skin/schema/SKSkinImageMap.h"

#include "app/skin/schema/SKSkinResourceFile.h"

CSKSkinImage* CSKSkinImageMap::GetImage(CSKSkinManagerResourceFile* reader, LPCWSTR fileName,
                                        const CSKSkinManagerSchema* schema)
{
    if (!reader || !fileName || !*fileName)
        return nullptr;
    CString key = fileName;
    key.MakeUpper();
    void* found = nullptr;
    if (m_images.Lookup(key, found))
        return static_cast<CSKSkinImage*>(found);
    // A name in m_unusable was present in the skin but failed to load, so it returns null until
    // DeleteAll clears the list.
    if (m_unusable.Lookup(key, found))
        return nullptr;
    CSKSkinImage* image = reader->LoadImage(fileName, schema);
    if (image)
        m_images.SetAt(key, image);
    else if (reader->HasImage(fileName))
        m_unusable.SetAt(key, nullptr);  // there but unusable: not decoded again at every paint
    return image;
}

SIZE CSKSkinImageMap::GetImageSize(CSKSkinManagerResourceFile* reader, LPCWSTR fileName,
                                   const CSKSkinManagerSchema* schema)
{
    CSKSkinImage* image = GetImage(reader, fileName, schema);
    return image ? image->GetExtent() : SIZE{0, 0};
}

void CSKSkinImageMap::DeleteAll()
{
    for (POSITION p = m_images.GetStartPosition(); p;) {
        CString key;
        void* image = nullptr;
        m_images.GetNextAssoc(p, key, image);
        // The map stores untyped pointers, so each is cast back before delete to run the image's
        // destructor.
        delete static_cast<CSKSkinImage*>(image);
    }
    m_images.RemoveAll();
    m_unusable.RemoveAll();
}
