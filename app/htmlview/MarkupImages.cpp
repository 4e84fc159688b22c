// The markup drawer's images ("bmp", "icon", "ilst" with animated strips),
// links ("a") with their hot state and activation, the link cursor, and the
// loading of pictures and strings from resources, modules and files.
#include <algorithm>
#include <cwchar>

#include "app/htmlview/MarkupDrawer.h"
#include "app/htmlview/MarkupInternal.h"
#include "win/classlib/state.h"
#include "win/input.h"
#include "win/module.h"
#include "win/muldiv.h"
#include "win/resource.h"
#include "win/shellapi.h"
#include "win/sysmetrics.h"
#include "win/winmsg.h"

namespace {

// A module named by a file, opened for its resources only: a library's
// code never runs for a picture or a string. Freed with the object.
class MarkupDataModule {
public:
    // An empty file name gives a null module without calling the loader. The loaders therefore
    // choose between this and resourceModule_ by testing the name, not the handle.
    explicit MarkupDataModule(const std::wstring& file)
        : module_(file.empty() ? nullptr : LoadLibraryExW(file.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE))
    {
    }
    ~MarkupDataModule()
    {
        // Only a load that succeeded is released, so a failed or empty name costs nothing on
        // destruction.
        if (module_)
            FreeLibrary(module_);
    }
    // Copying is forbidden so that each successful load is released exactly once.
    MarkupDataModule(const MarkupDataModule&) = delete;
    MarkupDataModule& operator=(const MarkupDataModule&) = delete;
    HMODULE get() const { return module_; }

private:
    HMODULE module_;
};

bool MarkupIsBitmap(HANDLE handle)
{
    // A null handle short-circuits before GetObjectType; any other handle counts only when GDI
    // reports it as a bitmap object.
    return handle && GetObjectType(static_cast<HGDIOBJ>(handle)) == OBJ_BITMAP;
}

bool MarkupIsIcon(HANDLE handle)
{
    if (!handle)
        return false;
    // A handle is taken as an icon only when the draw manager reports both sides above zero.
    const SIZE size = CDrawManager::GetIconSize(static_cast<HICON>(handle));
    return size.cx > 0 && size.cy > 0;
}

// A picture's drawn side: at most kMaxImageSide pixels (its effects and
// shadows work on a copy of that size), never below 0.
int MarkupScaled(int size, int value, int percent)
{
    // With percent set, value is a percentage of size: size 32 and value 50 give MulDiv(32, 50,
    // 100) = 16, and the defaults (100, percent 1) give the natural size. With percent 0, value is
    // taken as pixels.
    const int scaled = percent ? MulDiv(size, value, 100) : value;
    return std::clamp(scaled, 0, markup::kMaxImageSide);
}

}  // namespace

// Links.

void CMarkupDrawer::OpenLinkTag(const Attributes& attributes)
{
    // A tag with neither "href" nor "msg" is still a link, of kind msg with empty text, which
    // ActivateLink ignores. When both are present, the last one written wins.
    style_.linkKind = kMarkupMsg;
    style_.linkText.clear();
    for (const auto& [name, value] : attributes) {
        if (name == L"href") {
            style_.linkKind = kMarkupHref;
            style_.linkText = value;
        } else if (name == L"msg") {
            style_.linkKind = kMarkupMsg;
            style_.linkText = value;
        }
    }
    // Each "a" tag advances the counter, so a link gets the same number in the measuring and
    // drawing passes as long as the text is unchanged. The hot link takes the "a:hover" rule,
    // every other one "a:link".
    ++linkIndex_;
    ApplyNamedStyle(linkIndex_ == hotLink_ ? L"a:hover" : L"a:link", style_);
}

void CMarkupDrawer::RecordLinkArea(int left, int top, int right, int bottom)
{
    // A link broken over lines or made of several parts records several areas. All of them carry
    // the same link number and text.
    linkAreas_.push_back(LinkArea{left, top, right, bottom, style_.linkKind, linkIndex_, style_.linkText});
}

int CMarkupDrawer::LinkAtPoint(POINT point) const
{
    // Areas are searched in the order they were recorded and the first hit wins. The edges are
    // inclusive, and the result is an area index, not a link number.
    for (size_t i = 0; i < linkAreas_.size(); ++i) {
        const LinkArea& area = linkAreas_[i];
        if (point.x >= area.left && point.x <= area.right && point.y >= area.top && point.y <= area.bottom)
            return static_cast<int>(i);
    }
    return -1;
}

void CMarkupDrawer::ActivateLink(int index)
{
    if (index < 0 || index >= static_cast<int>(linkAreas_.size()))
        return;
    // The area is copied so its text stays alive for the whole SendMessageW call, even if the
    // receiver causes the areas to be rebuilt.
    const LinkArea area = linkAreas_[static_cast<size_t>(index)];
    if (area.text.empty())
        return;
    // "href" goes to the shell. "msg" sends a pointer to the text as wParam, valid only during the
    // call, and is dropped when no target window and message are set.
    if (area.kind == kMarkupHref)
        OpenLink(area.text, SW_SHOW);
    else if (area.kind == kMarkupMsg && linkWindow_ && linkMessage_)
        SendMessageW(linkWindow_, linkMessage_, reinterpret_cast<WPARAM>(area.text.c_str()), linkLParam_);
}

void CMarkupDrawer::HandleClick(POINT point)
{
    const int area = LinkAtPoint(point);
    if (area >= 0)
        ActivateLink(area);
}

bool CMarkupDrawer::HandleMouseMove(POINT point)
{
    const int area = LinkAtPoint(point);
    if (area >= 0) {
        const LinkArea& link = linkAreas_[static_cast<size_t>(area)];
        const bool hasText = !link.text.empty();
        // Hot state follows the link number, not the area, so moving between pieces of the same
        // link sends no notification. The new hot link is used by the next passes for "a:hover"
        // and hot image styles.
        if (link.index != hotLink_) {
            hotLink_ = link.index;
            if (hotWindow_ && hotMessage_)
                SendMessageW(hotWindow_, hotMessage_, static_cast<WPARAM>(hotLink_), hotLParam_);
        }
        // Returning false for a link without text, or without a link cursor, leaves the cursor to
        // the caller.
        if (hasText && linkCursor_) {
            SetCursor(linkCursor_);
            return true;
        }
        return false;
    }
    // -2 stands for "no hot link" here, the same as hotLink_'s initial value, so leaving all links
    // notifies once with -2.
    if (hotLink_ != -2) {
        hotLink_ = -2;
        if (hotWindow_ && hotMessage_)
            SendMessageW(hotWindow_, hotMessage_, static_cast<WPARAM>(-2), hotLParam_);
    }
    return false;
}

void CMarkupDrawer::SetHotLinkNotify(HWND window, UINT message, LPARAM lParam)
{
    hotWindow_ = window;
    // With a null window, the message and lParam are cleared too, which makes the "window &&
    // message" tests elsewhere fail.
    hotMessage_ = window ? message : 0;
    hotLParam_ = window ? lParam : 0;
}

void CMarkupDrawer::SetLinkMessageTarget(HWND window, UINT message, LPARAM lParam)
{
    linkWindow_ = window;
    linkMessage_ = window ? message : 0;
    linkLParam_ = window ? lParam : 0;
}

// No command line is ever built from the text: the shell's open gets it as
// its one argument.
INT_PTR CMarkupDrawer::OpenLink(const std::wstring& text, int show)
{
    // The shell returns an HINSTANCE-typed code; values above 32 mean success.
    return reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, L"open", text.c_str(), nullptr, nullptr, show));
}

void CMarkupDrawer::SetLinkCursor(HCURSOR cursor)
{
    // Passing the current cursor again is ignored, so an owned cursor is not destroyed while still
    // in use.
    if (cursor && cursor == linkCursor_)
        return;
    if (ownsCursor_ && linkCursor_)
        DestroyCursor(linkCursor_);
    // A cursor passed in becomes owned and is destroyed when it is replaced later; null selects
    // the system hand cursor.
    if (cursor) {
        linkCursor_ = cursor;
        ownsCursor_ = true;
    } else {
        linkCursor_ = LoadCursorW(nullptr, IDC_HAND);  // shared: never destroyed
        ownsCursor_ = false;
    }
}

// Animation.

bool CMarkupDrawer::AdvanceAnimations()
{
    bool changed = false;
    for (StripAnimation& animation : animations_) {
        if (animation.frameCount <= 0)
            continue;
        // Each call is one tick, and a strip moves one frame after speed ticks and wraps around.
        // With speed 3 and 4 frames, the frame changes on every third call: 0, 1, 2, 3, 0. Strips
        // with no frames are skipped, which also avoids a modulo by zero.
        if (++animation.tick >= animation.speed) {
            animation.tick = 0;
            animation.frame = (animation.frame + 1) % animation.frameCount;
            changed = true;
        }
    }
    return changed;
}

// Image lists and modules.

void CMarkupDrawer::SetImageList(HBITMAP bitmap, int frameWidth, int frameHeight, int initial, COLORREF mask)
{
    // The old list is destroyed first. The frame size is stored even when no bitmap is given, so a
    // null bitmap leaves no list but updated sizes.
    if (imageList_)
        ImageList_Destroy(imageList_);
    imageList_ = nullptr;
    imageWidth_ = frameWidth;
    imageHeight_ = frameHeight;
    if (!bitmap)
        return;
    // The list starts with room for initial images and grows one at a time.
    imageList_ = ImageList_Create(frameWidth, frameHeight, ILC_COLOR32 | ILC_MASK, initial, 1);
    if (imageList_)
        ImageList_AddMasked(imageList_, bitmap, mask);
}

void CMarkupDrawer::SetImageListFromResource(UINT id, int frameWidth, int frameHeight, int initial, COLORREF mask)
{
    HBITMAP bitmap = LoadBitmapRes(id);
    SetImageList(bitmap, frameWidth, frameHeight, initial, mask);
    // The list keeps its own copy of the frames, so the loaded bitmap is deleted right away.
    if (bitmap)
        DeleteObject(bitmap);
}

void CMarkupDrawer::SetResourceModule(HMODULE module)
{
    // A module is freed only when the drawer loaded it itself; a module handed in by the caller is
    // never freed here.
    if (ownsModule_ && resourceModule_)
        FreeLibrary(resourceModule_);
    resourceModule_ = module;
    ownsModule_ = false;
}

void CMarkupDrawer::LoadResourceModule(const wchar_t* name, DWORD flags)
{
    HMODULE module = name ? LoadLibraryExW(name, nullptr, flags) : nullptr;
    if (!module) {
        // On a failed load, a module the drawer owns is released and cleared, while one supplied
        // by the caller is kept.
        if (ownsModule_)
            SetResourceModule(nullptr);
        return;
    }
    SetResourceModule(module);
    // The ownership flag is set after SetResourceModule, because that call always clears it.
    ownsModule_ = true;
}

// Loaders.

HICON CMarkupDrawer::LoadIconRes(UINT id, int width, int height)
{
    // Id 0 gives null instead of a lookup. Pictures come from the application's resource handle,
    // not from resourceModule_.
    if (id == 0)
        return nullptr;
    return static_cast<HICON>(
        LoadImageW(AfxGetResourceHandle(), MAKEINTRESOURCEW(id), IMAGE_ICON, width, height, LR_DEFAULTCOLOR));
}

HICON CMarkupDrawer::LoadIconFile(const std::wstring& name, int width, int height)
{
    return static_cast<HICON>(LoadImageW(nullptr, name.c_str(), IMAGE_ICON, width, height, LR_LOADFROMFILE));
}

HICON CMarkupDrawer::LoadIconFromModule(UINT id, int width, int height, const std::wstring& file) const
{
    const MarkupDataModule named(file);
    // The data module from a named file is released when the function returns. The icon from
    // LoadImageW (without LR_SHARED) is a separate object and outlives it.
    HMODULE module = file.empty() ? resourceModule_ : named.get();
    if (!module || id == 0)
        return nullptr;
    return static_cast<HICON>(LoadImageW(module, MAKEINTRESOURCEW(id), IMAGE_ICON, width, height, LR_DEFAULTCOLOR));
}

HBITMAP CMarkupDrawer::LoadBitmapRes(UINT id)
{
    if (id == 0)
        return nullptr;
    return static_cast<HBITMAP>(
        LoadImageW(AfxGetResourceHandle(), MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR));
}

HBITMAP CMarkupDrawer::LoadBitmapFile(const std::wstring& name)
{
    return static_cast<HBITMAP>(
        LoadImageW(nullptr, name.c_str(), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION | LR_DEFAULTSIZE | LR_LOADFROMFILE));
}

HBITMAP CMarkupDrawer::LoadBitmapFromModule(UINT id, const std::wstring& file) const
{
    const MarkupDataModule named(file);
    HMODULE module = file.empty() ? resourceModule_ : named.get();
    if (!module || id == 0)
        return nullptr;
    return static_cast<HBITMAP>(
        LoadImageW(module, MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION | LR_DEFAULTSIZE));
}

namespace {

// A string resource of any length: the buffer grows by 256 characters until
// the string fits with room to spare.
std::wstring MarkupLoadString(HINSTANCE module, UINT id)
{
    if (!module || id == 0)
        return std::wstring();
    // LoadStringW returns the number of characters copied. A result of size - 1 means the text may
    // have been cut, which is what the loop tests.
    std::wstring buffer(1024, L'\0');
    int got = LoadStringW(module, id, buffer.data(), static_cast<int>(buffer.size()));
    // Sizes up to the current 1024 are skipped, so the first retry uses 1280. A 1500-character
    // string reads 1023, then 1279, then 1500 from a 1536 buffer and stops. Growth stops at about
    // a million characters.
    for (size_t size = 512; got >= static_cast<int>(buffer.size()) - 1 && size <= (1u << 20); size += 256) {
        if (size <= buffer.size())
            continue;
        buffer.assign(size, L'\0');
        got = LoadStringW(module, id, buffer.data(), static_cast<int>(buffer.size()));
    }
    // A negative count, from a failed load, is treated as 0 and gives an empty string.
    return buffer.substr(0, static_cast<size_t>(std::max(got, 0)));
}

}  // namespace

std::wstring CMarkupDrawer::LoadStringRes(UINT id)
{
    return MarkupLoadString(AfxGetResourceHandle(), id);
}

std::wstring CMarkupDrawer::LoadStringFromModule(UINT id, const std::wstring& file) const
{
    const MarkupDataModule named(file);
    return MarkupLoadString(file.empty() ? resourceModule_ : named.get(), id);
}

std::wstring CMarkupDrawer::LoadStringLine(UINT id, int line)
{
    const std::wstring text = LoadStringRes(id);
    size_t start = 0;
    for (int i = 0; i < line; ++i) {
        const size_t feed = text.find(L'\n', start);
        if (feed == std::wstring::npos)
            return std::wstring();
        start = feed + 1;
    }
    // A negative line skips the loop and returns empty here.
    if (line < 0)
        return std::wstring();
    const size_t end = text.find(L'\n', start);
    return text.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
}

// Images.

DWORD CMarkupDrawer::StyleBits(const std::wstring& letters) const
{
    DWORD bits = 0;
    // The letters combine and unknown ones are ignored. "s" counts only when a shadow offset is
    // nonzero, and becomes the soft shadow when the gradient is on: "gs" gives grey plus soft
    // shadow.
    for (wchar_t c : letters) {
        if (c == L'g')
            bits |= kEffectGrey;
        else if (c == L'd')
            bits |= kEffectDarken;
        else if (c == L'l')
            bits |= kEffectLighten;
        else if (c == L's' && (shadowDx_ != 0 || shadowDy_ != 0))
            bits |= shadowGradient_ ? kEffectSoftShadow : kEffectShadow;
    }
    return bits;
}

ImageAttrs CMarkupDrawer::ReadImageAttrs(const Attributes& attributes, bool strip) const
{
    ImageAttrs attrs;
    (void)strip;
    // Base 0 makes wcstol accept "0x" hexadecimal and leading-zero octal as well as decimal. Text
    // that does not start with a number reads as 0.
    auto number = [](const std::wstring& value) { return static_cast<int>(std::wcstol(value.c_str(), nullptr, 0)); };
    for (const auto& [name, value] : attributes) {
        if (name == L"index") {
            attrs.index = number(value);
        } else if (name == L"idres") {
            attrs.resourceId = number(value);
        } else if (name == L"iddll") {
            attrs.moduleResourceId = number(value);
        } else if (name == L"srcdll") {
            attrs.moduleFile = value;
        } else if (name == L"handle") {
            // The handle is a number in the text, taken as a raw handle value. Only the type
            // checks in the loaders guard against a wrong one.
            attrs.handle = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(std::wcstoull(value.c_str(), nullptr, 0)));
        } else if (name == L"file") {
            attrs.file = value;
        } else if (name == L"mask") {
            // The key colour of the picture's pixels, not a colour drawn:
            // read as written while the drawer is disabled too, so that a
            // greyed picture keeps its shape.
            attrs.maskColor = ParseColor(value, attrs.maskColor, false);
            attrs.masked = 1;
        } else if (name == L"style") {
            // "style" sets the hot style too, so "hotstyle" has effect only when it comes after
            // "style".
            attrs.style = attrs.hotStyle = StyleBits(value);
        } else if (name == L"hotstyle") {
            attrs.hotStyle = StyleBits(value);
        } else if (name == L"cx") {
            attrs.frameWidth = number(value);
        } else if (name == L"cy") {
            attrs.frameHeight = number(value);
        } else if (name == L"width" || name == L"height") {
            // "50%" gives a percentage, capped at kMaxPercent, with the flag set. Other non-empty
            // text is read as a length in pixels with the flag cleared. Without the attribute, the
            // default of 100 percent, the natural size, stays.
            const bool percent = !value.empty() && value.back() == L'%';
            int& field = name == L"width" ? attrs.width : attrs.height;
            int& flag = name == L"width" ? attrs.widthPercent : attrs.heightPercent;
            if (percent) {
                field = std::min(markup::LeadingInt(value.substr(0, value.size() - 1)), markup::kMaxPercent);
                flag = 1;
            } else if (!value.empty()) {
                field = ParseLength(value, field, false);
                flag = 0;
            }
        } else if (name == L"speed") {
            attrs.speed = number(value);
        }
    }
    return attrs;
}

// The bitmap an image tag names: idres, file, iddll, then a handle that
// the layer accepts as a live bitmap. owned: the tag loaded it.
HBITMAP CMarkupDrawer::LoadImageBitmap(const ImageAttrs& attrs, bool* owned) const
{
    *owned = true;
    // Owned stays true for anything loaded here, so the caller deletes it. A handle from the tag
    // is never deleted, and one that is not a bitmap gives null.
    if (attrs.resourceId)
        return LoadBitmapRes(static_cast<UINT>(attrs.resourceId));
    if (!attrs.file.empty())
        return LoadBitmapFile(attrs.file);
    if (attrs.moduleResourceId)
        return LoadBitmapFromModule(static_cast<UINT>(attrs.moduleResourceId), attrs.moduleFile);
    *owned = false;
    return MarkupIsBitmap(attrs.handle) ? static_cast<HBITMAP>(attrs.handle) : nullptr;
}

// Wraps when the box does not fit the rest of a line that holds something,
// takes the box's width off the line and places it vertically.
bool CMarkupDrawer::PlaceImageBox(int boxWidth, int boxHeight, int* top)
{
    // The line is wrapped only when wrapping is on, the box is wider than the room left and the
    // line already holds something. An oversized box on an empty line is placed anyway, so it
    // cannot wrap forever.
    if (wrapWidth_ != 0 && boxWidth > drawRect_.right - x_ && limit_ != 0 && linePlaced_)
        EndLine(1, true);
    // Measuring takes the line's alignment from the current style. Drawing takes the box off the
    // content still to come on the line.
    if (measuring_)
        line_.hAlign = style_.hAlign;
    else
        unusedWidth_ -= boxWidth;
    *top = ObjectTop(y_, boxHeight);
    return true;
}

void CMarkupDrawer::ImageTag(int kind, const Attributes& attributes)
{
    const ImageAttrs attrs = ReadImageAttrs(attributes, kind == markup::kTagStrip);
    // Shadow room is reserved when either the normal or the hot style has a shadow. The box
    // therefore keeps its size when the link becomes hot, and the layout does not shift.
    const bool shadowRoom = ((attrs.style | attrs.hotStyle) & (kEffectShadow | kEffectSoftShadow)) != 0;
    const bool hot = style_.linkKind != kMarkupNoLink && linkIndex_ == hotLink_;
    DWORD style = hot ? attrs.hotStyle : attrs.style;
    COLORREF color = shadowColor_;
    // While disabled, only the shadow bits survive, plus kEffectColor with the greyed colour in
    // place of the shadow colour.
    if (!enabled_) {
        style = (style & (kEffectShadow | kEffectSoftShadow)) | kEffectColor;
        color = greyedColor_;
    }
    const int roomX = shadowRoom ? shadowDx_ : 0, roomY = shadowRoom ? shadowDy_ : 0;

    // Both passes run the same placement. Only the drawing pass records link areas, which include
    // the shadow room, and paints.
    auto place = [&](int width, int height, auto&& drawAt) {
        int top = 0;
        PlaceImageBox(width + roomX, height + roomY, &top);
        // A zero side paints nothing, but the line is still marked as holding something.
        if (!measuring_ && width != 0 && height != 0) {
            if (style_.linkKind != kMarkupNoLink)
                RecordLinkArea(x_, top, x_ + width + roomX, top + height + roomY);
            drawAt(x_, top);
        }
        linePlaced_ = true;
        // The sum is computed in long long and saturated, so a huge width cannot wrap x_ around.
        x_ = markup::Saturate(static_cast<long long>(x_) + width + roomX);
    };

    if (kind == markup::kTagIcon) {
        // The requested size is the system icon size, scaled: with a 32-pixel icon metric, width
        // "50%" asks for 16. The box then uses the size the loaded icon actually has.
        const int requestX = MarkupScaled(GetSystemMetrics(SM_CXICON), attrs.width, attrs.widthPercent);
        const int requestY = MarkupScaled(GetSystemMetrics(SM_CYICON), attrs.height, attrs.heightPercent);
        HICON icon = nullptr;
        bool owned = true;
        if (attrs.resourceId)
            icon = LoadIconRes(static_cast<UINT>(attrs.resourceId), requestX, requestY);
        else if (!attrs.file.empty())
            icon = LoadIconFile(attrs.file, requestX, requestY);
        else if (attrs.moduleResourceId)
            icon = LoadIconFromModule(static_cast<UINT>(attrs.moduleResourceId), requestX, requestY, attrs.moduleFile);
        else if (MarkupIsIcon(attrs.handle)) {
            icon = static_cast<HICON>(attrs.handle);
            owned = false;
        }
        if (!icon)
            return;
        const SIZE size = CDrawManager::GetIconSize(icon);
        place(size.cx, size.cy, [&](int x, int y) {
            draw_.DrawIconWithEffects(dc_, x, y, size.cx, size.cy, icon, style, shadowRoom, shadowDx_, shadowDy_,
                                      blurX_, blurY_, color);
        });
        // Icons loaded here are destroyed after each use, so every pass loads them again. A handle
        // from the tag is left alone.
        if (owned)
            DestroyIcon(icon);
        return;
    }

    // Without a source of its own, an "ilst" tag draws a frame from the drawer's image list. Such
    // a strip never animates.
    const bool hasSource = attrs.resourceId || !attrs.file.empty() || attrs.moduleResourceId || attrs.handle;
    if (kind == markup::kTagStrip && !hasSource) {
        if (!imageList_ || attrs.index < 0 || attrs.index >= ImageList_GetImageCount(imageList_))
            return;
        // ImageList_GetIcon makes a new icon on each call, which is why it is destroyed after
        // placing.
        HICON icon = ImageList_GetIcon(imageList_, attrs.index, ILD_NORMAL);
        if (!icon)
            return;
        const int width = MarkupScaled(imageWidth_, attrs.width, attrs.widthPercent);
        const int height = MarkupScaled(imageHeight_, attrs.height, attrs.heightPercent);
        place(width, height, [&](int x, int y) {
            draw_.DrawIconWithEffects(dc_, x, y, width, height, icon, style, shadowRoom, shadowDx_, shadowDy_, blurX_,
                                      blurY_, color);
        });
        DestroyIcon(icon);
        return;
    }

    bool owned = false;
    HBITMAP bitmap = LoadImageBitmap(attrs, &owned);
    if (!bitmap)
        return;
    const SIZE bitmapSize = CDrawManager::GetBitmapSize(bitmap);
    if (kind == markup::kTagBitmap) {
        const int width = MarkupScaled(bitmapSize.cx, attrs.width, attrs.widthPercent);
        const int height = MarkupScaled(bitmapSize.cy, attrs.height, attrs.heightPercent);
        place(width, height, [&](int x, int y) {
            draw_.DrawBitmapWithEffects(dc_, x, y, width, height, bitmap, attrs.masked, attrs.maskColor, style,
                                        shadowRoom, shadowDx_, shadowDy_, blurX_, blurY_, color);
        });
    } else {
        int frameWidth = attrs.frameWidth, frameHeight = attrs.frameHeight;
        // Without "cx" and "cy", frames are squares of the shorter side: a 96 x 32 bitmap gives 32
        // x 32 frames, 3 columns and 1 row. A single given side is used for both.
        if (frameWidth == 0 && frameHeight == 0)
            frameWidth = frameHeight = std::min(bitmapSize.cx, bitmapSize.cy);
        else if (frameWidth == 0)
            frameWidth = frameHeight;
        else if (frameHeight == 0)
            frameHeight = frameWidth;
        // A frame side of zero or below gives no columns or rows, so nothing is drawn and no room
        // is taken.
        const int columns = frameWidth > 0 ? bitmapSize.cx / frameWidth : 0;
        const int rows = frameHeight > 0 ? bitmapSize.cy / frameHeight : 0;
        int index = attrs.index;
        if (attrs.speed > 0) {
            // Measuring appends one record per animated strip, starting at the tag's index.
            // Drawing takes the records in the same order, so both passes must meet the same
            // strips in the same order.
            if (measuring_) {
                animations_.push_back(StripAnimation{attrs.index, columns * rows, 0, attrs.speed});
            } else {
                ++animationIndex_;
                if (animationIndex_ < static_cast<int>(animations_.size()))
                    index = animations_[static_cast<size_t>(animationIndex_)].frame;
            }
        }
        // An index outside the frames draws nothing and takes no room on the line.
        if (columns > 0 && rows > 0 && index >= 0 && index < columns * rows) {
            const int width = MarkupScaled(frameWidth, attrs.width, attrs.widthPercent);
            const int height = MarkupScaled(frameHeight, attrs.height, attrs.heightPercent);
            place(width, height, [&](int x, int y) {
                draw_.DrawStripFrame(dc_, x, y, width, height, bitmap, index, frameWidth, frameHeight, attrs.masked,
                                     attrs.maskColor, style, shadowRoom, shadowDx_, shadowDy_, blurX_, blurY_, color);
            });
        }
    }
    // Only a bitmap this tag loaded is deleted; a handle given in the tag stays with its owner.
    if (owned)
        DeleteObject(bitmap);
}
