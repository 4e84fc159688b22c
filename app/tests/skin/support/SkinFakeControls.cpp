/*
 * A window procedure registered under real control class names answers each query from the
 * FakeControl handed over at creation and stored in GWLP_USERDATA. It also records a chosen set of
 * messages into that control's told list and passes everything else to the skin manager's
 * default-procedure routing, then to DefWindowProcW. CreateFakeControl registers each class name
 * once per process and creates a child window with the data as its creation parameter. It then
 * attaches a skin object unless the manager already has one for the window. Told filters the
 * record by message number.
 */
#include "support/SkinFakeControls.h"

#include <algorithm>
#include <set>
#include <string>

#include "app/skin/core/SKSkinManager.h"
#include "app/skin/core/SKSkinObject.h"
#include "win/datetime.h"
#include "win/module.h"
#include "win/sysmetrics.h"
#include "win/toolbar.h"
#include "win/trackbar.h"
#include "win/updown.h"
#include "win/window.h"
#include "win/winmsg.h"

namespace skintest {

namespace {

LRESULT CALLBACK FakeSystemDefault(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(window, message, wParam, lParam);
}

// When the skin manager's routing reports the message handled, its result is returned; only
// otherwise does DefWindowProcW see it.
LRESULT FakeDefault(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    if (SKSkinRouteDefaultProc(window, reinterpret_cast<void*>(&FakeSystemDefault), 2, nullptr, message, wParam, lParam,
                               result))
        return result;
    return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT CALLBACK FakeControlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // WM_NCCREATE is the first message that carries lpCreateParams, so the data pointer is stored
    // here; any message arriving before it finds data null, which is why every branch below checks
    // data.
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* data = reinterpret_cast<FakeControl*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // Recording comes before the switch, so every arrange is recorded, the nested one too: with
    // nestArrange set, one WM_MDITILE leaves two WM_MDITILE entries in told.
    if (data && (message >= WM_USER || message == WM_WININICHANGE || message == WM_SYSKEYDOWN || message == WM_SIZE ||
                 message == WM_MDITILE || message == WM_MDICASCADE || message == WM_MDIICONARRANGE))
        data->told.push_back(FakeMessage{message, wParam, lParam});
    switch (message) {
    case UDM_GETBUDDY:
        return reinterpret_cast<LRESULT>(data ? data->buddy : nullptr);
    // Either out pointer may be zero; each filled only when given.
    case UDM_GETRANGE32:
        if (data && wParam)
            *reinterpret_cast<int*>(wParam) = data->low;
        if (data && lParam)
            *reinterpret_cast<int*>(lParam) = data->high;
        return 0;
    case WM_MDIGETACTIVE:
        return reinterpret_cast<LRESULT>(data ? data->active : nullptr);
    case WM_MDITILE:
    case WM_MDICASCADE:
    case WM_MDIICONARRANGE:
        // nestArrange is cleared before the re-entrant SendMessageW, so the inner call records and
        // returns TRUE without nesting again.
        if (data && data->nestArrange) {
            data->nestArrange = false;
            SendMessageW(window, message, wParam, lParam);
        }
        return TRUE;
    case TBM_GETRANGEMIN:
        return data ? data->rangeMin : 0;
    case TBM_GETRANGEMAX:
        return data ? data->rangeMax : 0;
    case TBM_GETPTICS:
        return reinterpret_cast<LRESULT>(data ? data->tics : nullptr);
    case TBM_GETSELSTART:
        return data ? data->selStart : 0;
    case TBM_GETSELEND:
        return data ? data->selEnd : 0;
    case TBM_GETTHUMBLENGTH:
        return data ? data->thumbLength : 0;
    case TBM_GETTHUMBRECT:
    case TBM_GETCHANNELRECT:
        if (data && lParam)
            *reinterpret_cast<RECT*>(lParam) = message == TBM_GETTHUMBRECT ? data->thumb : data->channel;
        return 0;
    case DTM_GETSYSTEMTIME:
        return data ? data->systemTime : 0;
    case TB_BUTTONCOUNT:
        return data ? LRESULT(data->buttons.size()) : 0;
    case TB_GETBUTTON:
    case TB_GETITEMRECT:
        // An index past the buttons or a null buffer answers FALSE; a rectangle also needs its own
        // entry, so with three buttons and two rectangles TB_GETITEMRECT 2 fails while
        // TB_GETBUTTON 2 succeeds.
        if (!data || wParam >= data->buttons.size() || !lParam)
            return FALSE;
        if (message == TB_GETBUTTON)
            *reinterpret_cast<TBBUTTON*>(lParam) = data->buttons[wParam];
        else if (wParam < data->buttonRects.size())
            *reinterpret_cast<RECT*>(lParam) = data->buttonRects[wParam];
        else
            return FALSE;
        return TRUE;
    case TB_GETBUTTONTEXTW:
    case TB_GETBUTTONTEXTA:
        // By command id: the length, and the whole caption when asked.
        for (size_t i = 0; data && i < data->buttons.size() && i < data->buttonTexts.size(); ++i) {
            if (data->buttons[i].idCommand != int(wParam))
                continue;
            const std::wstring& text = data->buttonTexts[i];
            // The wrong form for ansi, or an empty caption, answers -1. Otherwise the caption and
            // its terminator are copied, narrowing each wide unit to a char in the A form. The
            // length without the terminator is returned, e.g. "Open" writes five units and returns
            // 4.
            if ((message == TB_GETBUTTONTEXTA) != data->ansi || text.empty())
                return -1;
            if (lParam && message == TB_GETBUTTONTEXTW)
                std::copy(text.c_str(), text.c_str() + text.size() + 1, reinterpret_cast<wchar_t*>(lParam));
            else if (lParam)
                for (size_t c = 0; c <= text.size(); ++c)
                    reinterpret_cast<char*>(lParam)[c] = char(text.c_str()[c]);
            return LRESULT(text.size());
        }
        return -1;
    case WM_NOTIFYFORMAT:
        // The format is only claimed when buttons exist; a control without buttons leaves
        // WM_NOTIFYFORMAT to the default path.
        if (data && !data->buttons.empty())
            return data->ansi ? NFR_ANSI : NFR_UNICODE;
        return FakeDefault(window, message, wParam, lParam);
    case TB_GETHOTITEM:
        return data ? data->hotItem : -1;
    case TB_GETIMAGELIST:
        return reinterpret_cast<LRESULT>(data ? data->images : nullptr);
    case TB_GETHOTIMAGELIST:
        return reinterpret_cast<LRESULT>(data ? data->hotImages : nullptr);
    case TB_GETDISABLEDIMAGELIST:
        return reinterpret_cast<LRESULT>(data ? data->disabledImages : nullptr);
    case TB_GETPADDING:
        // The low word holds cx and the high word cy, so the default {7, 6} answers 0x00060007.
        return data ? MAKELONG(data->padding.cx, data->padding.cy) : 0;
    case TB_GETTEXTROWS:
        return data ? data->textRows : 0;
    case TB_GETTOOLTIPS:
        return reinterpret_cast<LRESULT>(data ? data->toolTips : nullptr);
    case TB_GETEXTENDEDSTYLE:
        return data ? LRESULT(data->toolExStyle) : 0;
    default:
        return FakeDefault(window, message, wParam, lParam);
    }
}

}  // namespace

// Entries keep the order in which they were recorded.
std::vector<FakeMessage> FakeControl::Told(UINT message) const
{
    std::vector<FakeMessage> found;
    for (const FakeMessage& entry : told)
        if (entry.message == message)
            found.push_back(entry);
    return found;
}

HWND CreateFakeControl(const wchar_t* className, FakeControl* data, DWORD style, const RECT& place, HWND parent)
{
    // The tests run on one thread: the classes registered so far.
    static std::set<std::wstring> registered;
    // A failed registration returns null without being remembered, so the next call tries again.
    if (!registered.count(className)) {
        WNDCLASSW fake{};
        fake.lpfnWndProc = &FakeControlProc;
        fake.hInstance = GetModuleHandleW(nullptr);
        fake.lpszClassName = className;
        // The toolbar erases with the face's system colour, as the control's class does.
        if (std::wstring(className) == TOOLBARCLASSNAMEW)
            fake.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
        if (!RegisterClassW(&fake))
            return nullptr;
        registered.insert(className);
    }
    // WS_CHILD and WS_VISIBLE are always added to style. The data travels as lpParam and arrives
    // in WM_NCCREATE as lpCreateParams. The size comes from place, e.g. {10, 20, 110, 45} gives
    // 100 × 25.
    HWND window = CreateWindowExW(0, className, L"", WS_CHILD | WS_VISIBLE | style, place.left, place.top,
                                  place.right - place.left, place.bottom - place.top, parent, nullptr, nullptr, data);
    // If the window already has a skin object, it is kept, and no second one is attached.
    if (window && !SKGetSkinManager()->FindSkinObject(window))
        SKGetSkinManager()->AttachSkinObject(window, className, nullptr, FALSE);
    return window;
}

HWND CreateFakeUpDown(FakeUpDown* data, DWORD style, const RECT& place, HWND parent)
{
    return CreateFakeControl(UPDOWN_CLASSW, data, style, place, parent);
}

}  // namespace skintest
