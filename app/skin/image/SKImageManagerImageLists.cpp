// The image manager's image lists: a system image list shown under a range
// of command identifiers.
#include "app/skin/image/SKImageManager.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <new>

#include "app/skin/draw/SKColorManager.h"
#include "app/skin/draw/SKDrawHelpers.h"
#include "app/skin/draw/SKSkinBounds.h"
#include "app/skin/image/SKImageBitmaps.h"
#include "app/skin/settings/SKPropExchange.h"
#include "app/skin/settings/SKPropExchangeArchive.h"
#include "win/clipboard.h"
#include "win/gdi.h"
#include "win/globalmem.h"
#include "win/resource.h"
#include "win/userdraw.h"

// ---------------------------------------------------------------------------
// CSKImageManagerImageList

CSKImageManagerImageList::CSKImageManagerImageList(HIMAGELIST list, UINT first, BOOL owns, CSKImageManager* manager)
    : m_hList(list), m_bOwns(owns), m_nFirst(first), m_pManager(manager)
{
}

// The icons in m_icons were created with this list as their owner, so they are released first,
// while the list they draw from still exists; the image list itself is destroyed only when this
// object owns it.
CSKImageManagerImageList::~CSKImageManagerImageList()
{
    ReleaseIcons();
    if (m_bOwns && m_hList)
        ::ImageList_Destroy(m_hList);
}

BOOL CSKImageManagerImageList::HoldsId(UINT id) const
{
    // The id is accepted when it lies in [m_nFirst, m_nFirst + image count). The lower-bound test
    // comes first so the unsigned subtraction cannot wrap, and a negative count is clamped to 0.
    // For example, with first 100 and 3 images, ids 100..102 pass and 103 gives 3, which is not
    // below 3.
    return id >= m_nFirst && id - m_nFirst < UINT(std::max(0, ::ImageList_GetImageCount(m_hList)));
}

CSize CSKImageManagerImageList::IconSize() const
{
    int cx = 0, cy = 0;
    ::ImageList_GetIconSize(m_hList, &cx, &cy);
    return CSize(cx, cy);
}

CSKImageManagerIcon* CSKImageManagerImageList::IconForId(UINT id)
{
    if (!HoldsId(id))
        return nullptr;
    // There is one icon object per id. It is created on first request and reused until
    // ReleaseIcons empties the map.
    auto found = m_icons.find(id);
    if (found != m_icons.end())
        return found->second;
    // The new icon takes the list's icon size as it is at creation time.
    const CSize size = IconSize();
    auto* icon = new CSKImageManagerIcon(id, size.cx, size.cy, this);
    m_icons[id] = icon;
    return icon;
}

void CSKImageManagerImageList::DrawIcon(CDC* dc, UINT id, int x, int y, int width, int height) const
{
    if (!dc || !HoldsId(id))
        return;
    IMAGELISTDRAWPARAMS params{};
    params.cbSize = sizeof(params);
    params.himl = m_hList;
    // The image index is the id's offset from the first id, which HoldsId has already checked.
    params.i = int(id - m_nFirst);
    params.hdcDst = dc->m_hDC;
    params.x = x;
    params.y = y;
    params.cx = width;
    params.cy = height;
    // With no background or foreground colour and ILD_TRANSPARENT, the image is drawn through its
    // mask and nothing is filled behind it.
    params.rgbBk = CLR_NONE;
    params.rgbFg = CLR_NONE;
    params.fStyle = ILD_TRANSPARENT;
    ::ImageList_DrawIndirect(&params);
}

void CSKImageManagerImageList::ReleaseIcons()
{
    // The map is moved into a local first, so m_icons is already empty while each InternalRelease
    // runs. The loop walks a map that those calls cannot reach.
    std::map<UINT, CSKImageManagerIcon*> icons;
    icons.swap(m_icons);
    for (const auto& [key, icon] : icons)
        icon->InternalRelease();
}
