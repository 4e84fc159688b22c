// What the skin file reader, the schema and its metrics ask of the skin
// manager (core/), which implements this: the apply flags, the current
// schema and, as the owner of the skin's images, the colour filters.
#pragma once

#include "app/skin/image/SKSkinImage.h"
#include "win/types.h"

class CSKSkinManagerSchema;

// The apply flags.
enum SKApplyFlags : DWORD {
    SK_APPLY_METRICS = 1,
    SK_APPLY_FRAME = 2,
    SK_APPLY_COLORS = 4,
    SK_APPLY_MENUS = 8,
    SK_APPLY_ALL = 15,
};

class ISKSkinHost : public ISKSkinImageOwner {
public:
    virtual DWORD GetApplyFlags() const = 0;
    virtual CSKSkinManagerSchema* GetCurrentSchema() const = 0;

protected:
    ~ISKSkinHost() = default;
};

// The host of readers made without one: the process's skin manager (made on
// first request), once core/ has registered it as the source; else null.
ISKSkinHost* SKDefaultSkinHost();
void SKSetDefaultSkinHost(ISKSkinHost* (*source)());
