// What user's other calls need of icons.
#pragma once

#include "win/icon.h"

namespace tessel::platform::user {

// The icon's size in pixels; false for a stale handle.
bool IconSize(HICON icon, SIZE* size);

// The icon's shape into a monochrome bitmap selected into dc: 0 where the
// icon shows, 1 where it is clear.
BOOL DrawIconMask(HDC dc, HICON icon, int width, int height);

// One of the system's shared cursors (an IDC_ number), made on first use.
HCURSOR SystemCursor(int id);
// One of the system's shared icons (IDI_), drawn by the layer on first use;
// null with ERROR_RESOURCE_NAME_NOT_FOUND for another name.
HICON SystemIcon(LPCWSTR name);
// Makes an icon shared: DestroyIcon leaves it.
void ShareIcon(HICON icon);
// Copies a bitmap stretched (nearest neighbour) over the whole of another.
void StretchBitmap(HBITMAP source, int sourceWidth, int sourceHeight, HBITMAP target, int width, int height);

}  // namespace tessel::platform::user
