// The image manager: for every command identifier an icon set with one icon
// per pixel width, each icon holding its state pictures and the pictures
// derived from the normal one; image lists shown under identifier ranges;
// and the shared bitmaps that pack the small icons of one size side by side.
// Everything read from data (streams, the clipboard, ".ico" files and icon
// resources) is checked against its header before a byte is copied.
// SKImageManager.cpp holds the pictures and the manager, SKImageManagerIcons.cpp
// the icons and icon sets, SKImageManagerSharedBitmaps.cpp the shared bitmaps
// and SKImageManagerImageLists.cpp the image lists.
#pragma once

#include <map>
#include <vector>

#include "win/bitmap.h"
#include "win/classlib/classlib.h"
#include "win/icon.h"
#include "win/imagelist.h"
#include "win/sync.h"

class CSKImageManager;
class CSKImageManagerResource;
class CSKImageManagerIconSet;
class CSKImageManagerImageList;
class CSKPropExchange;

// Largest side of a picture read from data (streams, the clipboard, icon
// files and resources): icons are far smaller.
constexpr LONG kSKMaxStreamSide = 1024;

enum SKImageStateKind {
    SKImageStateNormal = 0,
    SKImageStateDisabled = 1,
    SKImageStateHot = 2,
    SKImageStateChecked = 3,
    SKImageStatePressed = 4,
};

// A column of a shared bitmap.
struct SK_IMAGERESOURCE_INFO {
    BOOL bAlpha = FALSE;  // premultiplied alpha pixels, else masked
    RECT rect{};          // (x, 0, x + icon width, icon height)
    CSKImageManagerResource* pResource = nullptr;
};

// A picture: a system icon, a 32-bit bitmap with alpha, or a shared-bitmap slot.
class CSKIconPicture {
public:
    CSKIconPicture() = default;
    // The handle stays the caller's.
    CSKIconPicture(HICON icon, BOOL shared);
    explicit CSKIconPicture(HBITMAP bitmap);
    ~CSKIconPicture() { Clear(); }
    CSKIconPicture(const CSKIconPicture&) = delete;
    CSKIconPicture& operator=(const CSKIconPicture&) = delete;

    void TakeIcon(HICON icon);
    void TakeBitmap(HBITMAP bitmap);
    void TakeBitmapCopy(HBITMAP bitmap);
    // Into the manager's shared bitmap when this picture has a manager that
    // shares and the source may be shared; else a plain owned copy.
    void CopyFrom(const CSKIconPicture& source);
    void Clear();
    // The alpha bitmap's pixels, premultiplied (made on first request).
    void* PremultipliedBits();
    // From a group icon (an entry of exactly width × height, searched from
    // the last) or a single icon resource.
    BOOL LoadFromIconResource(HMODULE module, LPCWSTR name, int width, int height, BOOL asGroup);
    BOOL LoadFromIconResource(UINT id, int width, int height);
    // One image of an icon resource or ".ico" entry: 32-bit images become
    // alpha bitmaps, others system icons; FALSE for bytes shorter than
    // their header says.
    BOOL LoadFromIconImage(const BYTE* bytes, DWORD size, int width, int height);
    void Draw(CDC* dc, int x, int y, int width, int height, BOOL composited);

    BOOL IsEmpty() const;
    BOOL IsAlpha() const { return m_hBitmap || (m_pSlot && m_pSlot->bAlpha); }
    HBITMAP Bitmap() const;
    CSize Size() const { return m_size; }
    void RefreshSize();

    HICON m_hIcon = nullptr;
    HBITMAP m_hBitmap = nullptr;
    void* m_pBits = nullptr;  // premultiplied pixels of m_hBitmap, bottom-up
    BOOL m_bOwns = FALSE;
    CSKImageManager* m_pManager = nullptr;
    SK_IMAGERESOURCE_INFO* m_pSlot = nullptr;
    CSize m_size{0, 0};
    BOOL m_bShared = TRUE;
};

// One wide 32-bit bitmap and its mask holding the pictures of one size.
class CSKImageManagerResource {
public:
    class CBitmapDC : public CDC {
    public:
        CBitmapDC();
        ~CBitmapDC() override;
        // Null puts the displaced bitmap back.
        void SelectBitmap(HBITMAP bitmap);

    private:
        HGDIOBJ m_hDisplaced = nullptr;
    };

    CSKImageManagerResource(CSKImageManager* manager, int iconWidth, int iconHeight);
    ~CSKImageManagerResource();
    CSKImageManagerResource(const CSKImageManagerResource&) = delete;
    CSKImageManagerResource& operator=(const CSKImageManagerResource&) = delete;

    SK_IMAGERESOURCE_INFO* AllocateSlot();
    SK_IMAGERESOURCE_INFO* AddPicture(CSKIconPicture& picture);
    void ReleaseSlot(SK_IMAGERESOURCE_INFO* slot);
    void ExtractPicture(SK_IMAGERESOURCE_INFO* slot, CSKIconPicture& target);
    void DrawSlot(CDC* dc, SK_IMAGERESOURCE_INFO* slot, int x, int y, int width, int height, BOOL composited);
    CSize IconSize() const { return CSize(m_nIconWidth, m_nIconHeight); }

    // For tests and the gallery: the bitmaps and the allocation.
    HBITMAP ImageBitmap() const { return m_hImage; }
    HBITMAP MaskBitmap() const { return m_hMask; }
    int AllocatedWidth() const { return m_nAllocatedWidth; }
    int UsedSlots() const { return int(m_used.size()); }

private:
    SK_IMAGERESOURCE_INFO* AllocateSlotLocked();
    void CopyRowsIn(const SK_IMAGERESOURCE_INFO* slot, const BYTE* bottomUpPixels);

    HBITMAP m_hImage = nullptr;
    HBITMAP m_hMask = nullptr;
    CBitmapDC m_dc;
    BYTE* m_pBits = nullptr;
    CSKImageManager* m_pManager;
    int m_nIconWidth, m_nIconHeight;
    int m_nAllocatedWidth = 0;
    std::vector<SK_IMAGERESOURCE_INFO*> m_used;
    std::vector<SK_IMAGERESOURCE_INFO*> m_free;
    CRITICAL_SECTION m_lock;
};

// The pictures of one command at one width.
class CSKImageManagerIcon : public CCmdTarget {
public:
    enum Slot { Normal, Faded, Shadow, Hot, Checked, Pressed, Disabled, AutoDisabled, SlotCount };
    static constexpr int kStreamVersion = 34;

    CSKImageManagerIcon(UINT id, int width, int height, CSKImageManagerIconSet* set);
    CSKImageManagerIcon(UINT id, int width, int height, CSKImageManagerImageList* list);
    ~CSKImageManagerIcon() override;

    void SetImageNormal(const CSKIconPicture& picture);
    void SetImageNormalOnly(const CSKIconPicture& picture) { SetSlot(Normal, picture); }
    void SetImageHot(const CSKIconPicture& picture) { SetSlot(Hot, picture); }
    void SetImageChecked(const CSKIconPicture& picture) { SetSlot(Checked, picture); }
    void SetImagePressed(const CSKIconPicture& picture) { SetSlot(Pressed, picture); }
    void SetImageDisabled(const CSKIconPicture& picture) { SetSlot(Disabled, picture); }
    BOOL SetImageForState(const CSKIconPicture& picture, int state);
    BOOL LoadNormalFromResource(UINT id, int width, int height);

    CSKIconPicture& Picture(Slot slot) { return m_pictures[slot]; }
    CSKIconPicture& ImageNormal() { return m_pictures[Normal]; }
    CSKIconPicture& ImageForState(int state);
    CSKIconPicture& ImageHot();
    CSKIconPicture& ImageChecked();
    CSKIconPicture& ImagePressed();
    CSKIconPicture& FadedImage();
    CSKIconPicture& ShadowImage();
    CSKIconPicture& DisabledImage(BOOL make = TRUE);
    BOOL HasDisabledImage() const;
    BOOL HasAlphaImage() const { return m_pictures[Normal].IsAlpha(); }
    CSize ImageSize() const { return m_pictures[Normal].Size(); }
    UINT Id() const { return m_nId; }
    int Width() const { return m_nWidth; }
    int Height() const { return m_nHeight; }
    CSKImageManager* Manager() const;

    void CopyImagesFrom(CSKImageManagerIcon& other);
    void DropDerivedImages();
    void DropAllImages();
    void MakeDisabledImage(COLORREF light = 0xFFFFFFFF, COLORREF dark = 0xFFFFFFFF);
    void MakeFadedImage();
    void MakeShadowImage();

    void Draw(CDC* dc, POINT point, CSKIconPicture& picture, int width = 0, int height = 0);
    void DrawNormal(CDC* dc, POINT point, int width = 0, int height = 0)
    {
        Draw(dc, point, m_pictures[Normal], width, height);
    }
    void DrawSilhouette(CDC* dc, POINT point, CSKIconPicture& picture, int width, int height, COLORREF color);

    // The stream of height, version and pictures; loading throws the class
    // library's archive exceptions for short or crafted data.
    void Serialize(CArchive& ar) override;

    BOOL m_bDrawComposited = FALSE;

private:
    void SetSlot(Slot slot, const CSKIconPicture& picture);
    void ResolveDefaultSize(int& width, int& height) const;

    UINT m_nId;
    int m_nWidth, m_nHeight;
    CSKIconPicture m_pictures[SlotCount];
    CSKImageManagerIconSet* m_pSet = nullptr;
    CSKImageManagerImageList* m_pList = nullptr;
};

class CSKImageManagerIconSet : public CCmdTarget {
public:
    CSKImageManagerIconSet(UINT id, CSKImageManager* manager) : m_nId(id), m_pManager(manager) {}
    ~CSKImageManagerIconSet() override { ReleaseIcons(); }

    // 0: the narrowest, 1: the widest; else exactly that width, or with
    // nearest the closest (the first met on a tie).
    CSKImageManagerIcon* IconForWidth(int width, BOOL nearest);
    CSKImageManagerIcon* MakeIcon(int width, int height = 15);
    void PutNormal(const CSKIconPicture& picture, int width) { MakeIcon(width)->SetImageNormal(picture); }
    void PutDisabled(const CSKIconPicture& picture, int width) { MakeIcon(width)->SetImageDisabled(picture); }
    void PutHot(const CSKIconPicture& picture, int width) { MakeIcon(width)->SetImageHot(picture); }
    void PutChecked(const CSKIconPicture& picture, int width) { MakeIcon(width)->SetImageChecked(picture); }
    void PutPressed(const CSKIconPicture& picture, int width) { MakeIcon(width)->SetImagePressed(picture); }
    // Takes the reference of a made icon.
    void EnterIcon(int width, CSKImageManagerIcon* icon);
    void DropDerivedImages();
    void ReleaseIcons();
    UINT Id() const { return m_nId; }
    CSKImageManager* Manager() const { return m_pManager; }
    const std::map<UINT, CSKImageManagerIcon*>& Icons() const { return m_icons; }

private:
    std::map<UINT, CSKImageManagerIcon*> m_icons;
    UINT m_nId;
    CSKImageManager* m_pManager;
};

// A system image list shown under the identifiers first, first + 1, …
class CSKImageManagerImageList {
public:
    CSKImageManagerImageList(HIMAGELIST list, UINT first, BOOL owns, CSKImageManager* manager);
    ~CSKImageManagerImageList();
    CSKImageManagerImageList(const CSKImageManagerImageList&) = delete;
    CSKImageManagerImageList& operator=(const CSKImageManagerImageList&) = delete;

    BOOL HoldsId(UINT id) const;
    CSKImageManagerIcon* IconForId(UINT id);
    CSize IconSize() const;
    void DrawIcon(CDC* dc, UINT id, int x, int y, int width, int height) const;
    void ReleaseIcons();
    HIMAGELIST Handle() const { return m_hList; }

private:
    HIMAGELIST m_hList;
    BOOL m_bOwns;
    UINT m_nFirst;
    CSKImageManager* m_pManager;
    std::map<UINT, CSKImageManagerIcon*> m_icons;
};

class CSKImageManager : public CCmdTarget {
public:
    static constexpr int kFirstCustomId = 0x10AAA;

    CSKImageManager();
    ~CSKImageManager() override;

    COLORREF ChangeMaskColor(COLORREF color);
    COLORREF GetMaskColor() const { return m_crMask; }
    BOOL IsMirroredFor(CDC* dc) const;
    CSKImageManagerResource* GetSharedBitmap(int width, int height);
    std::map<UINT, CSKImageManagerIconSet*>& IconSets() { return m_sets; }

    BOOL PutImage(const CSKIconPicture& picture, UINT id, int width, int height, int state);
    UINT AddImageWithNewId(const CSKIconPicture& picture);
    void CopyIconSet(CSKImageManagerIconSet* other);
    void CopyAllIconSets(CSKImageManager* other);
    BOOL AttachImageList(HIMAGELIST list, UINT first, BOOL owns);

    CSKImageManagerIcon* FindImage(UINT id, int width);
    BOOL HasImage(UINT id);
    BOOL HasImageAtWidth(UINT id, int width);
    CSKImageManagerIconSet* FindIconSet(UINT id);
    CSKImageManagerImageList* FindImageList(UINT id);
    BOOL RemoveIconSet(UINT id);
    void RemoveEverything();
    void ResetDerivedImages();

    // Loading throws the class library's archive exceptions (a foreign
    // "CheckSum" is badClass); Serialize and the paste catch them.
    void ExchangeIconSet(UINT id, CSKPropExchange* px);
    void ExchangeAllIconSets(CSKPropExchange* px);
    void Serialize(CArchive& ar) override;
    void ExchangeIconSetThroughArchive(UINT id, CArchive& ar);
    // The clipboard is the caller's to open and empty.
    BOOL CopyIconSetToClipboard(UINT id);
    UINT PasteIconSetFromClipboard(COleDataObject* data);
    static UINT ClipboardFormat();
    static UINT AlphaBitmapClipboardFormat();

    // Loaders.
    BOOL PutImagesFromGroupIcon(HMODULE module, LPCWSTR name, UINT id, int width, int height, int state);
    BOOL PutImageFromIconResource(LPCWSTR name, UINT id, int width, int height, int state);
    BOOL PutImageFromIconResource(UINT resourceId, UINT id, int width, int height, int state);
    BOOL PutImagesFromIconFile(LPCWSTR path, UINT id, SIZE size, int state);
    BOOL PutImagesFromImageList(HIMAGELIST list, const UINT* ids, int count, int width, int height, int state);
    BOOL PutImagesFromBitmap(HBITMAP bitmap, const UINT* ids, int count, int width, int height, int state, BOOL alpha);
    BOOL PutImagesFromBitmapResource(LPCWSTR name, const UINT* ids, int count, int width, int height, int state);
    BOOL PutImagesFromBitmapResource(UINT resourceId, const UINT* ids, int count, int width, int height, int state);
    BOOL PutImagesFromToolbarResource(UINT toolbarId, HIMAGELIST list, int state);
    BOOL PutImagesFromToolbarResource(UINT toolbarId, HBITMAP bitmap, int state);
    BOOL PutImagesFromToolbarResource(UINT toolbarId, UINT bitmapId, int state);
    BOOL PutImagesFromToolbarResource(UINT toolbarId) { return PutImagesFromToolbarResource(toolbarId, toolbarId, 0); }
    BOOL AddImageListFromBitmap(UINT bitmapId, int imageWidth, UINT first, COLORREF mask);

    // Premultiplied source over the target: the system's AlphaBlend, or by
    // hand (mirrored positions read for contexts with a layout).
    static BOOL BlendImage(CDC* target, const CRect& targetRect, CDC* source, const CRect& sourceRect);
    static BOOL BlendImageConstant(CDC* target, const CRect& targetRect, CDC* source, const CRect& sourceRect,
                                   BYTE alpha);
    static BOOL BlitTransparent(CDC* target, const CRect& targetRect, CDC* source, const CRect& sourceRect,
                                COLORREF transparent);
    // Source width and height 0 mean the target's.
    static BOOL BlendBitmapArea(CDC* target, HBITMAP bitmap, int x, int y, int width, int height, int sourceX,
                                int sourceY, int sourceWidth = 0, int sourceHeight = 0);
    static BOOL DrawIconComposited(CDC* target, int x, int y, int width, int height, HICON icon);
    // Luminance maps dark to light.
    static BOOL TintDcArea(CDC* dc, const CRect& rect, COLORREF light, COLORREF dark);
    // Grey: with gamma for contrast 0xFFFFFFFF, else the luminance pushed
    // toward white by contrast / 255.
    static BOOL GreyDcArea(CDC* dc, const CRect& rect, DWORD contrast = 0xFFFFFFFF);

    // For tests: the hand blend even where the system's could run.
    static void ForceManualBlendForTest(BOOL force);

    static double m_dDisabledGamma;         // 0.5
    static double m_dDisabledAlphaDivisor;  // 1.0

    BOOL m_bUseSharedBitmaps = TRUE;
    int m_nNextCustomId = kFirstCustomId;
    int m_nMirrorMode = 2;  // 0 never, 1 always, 2 by the context's layout

private:
    COLORREF m_crMask = 0xFFFFFFFF;
    std::map<UINT, CSKImageManagerIconSet*> m_sets;
    std::vector<CSKImageManagerImageList*> m_lists;
    std::map<DWORD, CSKImageManagerResource*> m_shared;
};

// The process-wide manager, made on first use.
CSKImageManager* SKImageManagerInstance();
