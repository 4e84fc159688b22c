// The caret: one per thread, blinking in its window, hidden while the
// window paints.
#include "win/clock.h"
#include "win/error.h"
#include "win/sysmetrics.h"
#include "win/thread.h"
#include "window_manager.h"

namespace tessel::platform::user {

namespace {

// The blink time, the same for every thread; under the window manager's lock.
UINT& BlinkTime()
{
    // There is one static value for all threads, 530 ms at start. Every read and write here
    // happens under WmLock.
    static UINT time = 530;
    return time;
}

// The caret's pixels, inverted or put back.
void InvertCaret(const Caret& caret)
{
    // DSTINVERT applied twice restores the original pixels, so drawing and erasing the caret are
    // the same call.
    HDC dc = GetDC(caret.window);
    if (!dc)
        return;
    PatBlt(dc, caret.pos.x, caret.pos.y, caret.width, caret.height, DSTINVERT);
    ReleaseDC(caret.window, dc);
}

// Shows or hides the caret's pixels; with the lock held.
void SetCaretDrawn(Caret& caret, bool drawn)
{
    // The early return keeps the screen in step with the drawn flag. A second hide does not invert
    // again, which would draw the caret back.
    if (caret.drawn == drawn || !caret.window)
        return;
    InvertCaret(caret);
    caret.drawn = drawn;
}

}  // namespace

void BlinkCaret(ThreadQueue& queue)
{
    WmGuard guard(WmLock());
    Caret& caret = queue.caret;
    // Blinking stops while any hide is outstanding or when the blink time is INFINITE.
    if (!caret.window || caret.hideCount > 0 || BlinkTime() == INFINITE)
        return;
    ULONGLONG now = GetTickCount64();
    // With a blink time of 530 and the last toggle at tick 1000, nextBlink is 1530, so calls
    // before then change nothing.
    if (now < caret.nextBlink)
        return;
    SetCaretDrawn(caret, !caret.drawn);
    caret.nextBlink = now + BlinkTime();
}

void HideCaretForPaint(HWND window)
{
    // The queue is fetched before the lock is taken, and the lock is then held for every caret
    // change.
    std::shared_ptr<ThreadQueue> queue = CurrentQueue();
    WmGuard guard(WmLock());
    // This acts only when the caret belongs to the window being painted. The hide is counted so
    // ShowCaretAfterPaint can undo exactly this one.
    if (queue->caret.window == window) {
        ++queue->caret.hideCount;
        SetCaretDrawn(queue->caret, false);
    }
}

void ShowCaretAfterPaint(HWND window)
{
    std::shared_ptr<ThreadQueue> queue = CurrentQueue();
    WmGuard guard(WmLock());
    Caret& caret = queue->caret;
    // The caret is redrawn only when the count reaches zero, so a HideCaret made by the
    // application keeps it hidden after the paint.
    if (caret.window == window && caret.hideCount > 0 && --caret.hideCount == 0)
        SetCaretDrawn(caret, true);
}

}  // namespace tessel::platform::user

using namespace tessel::platform::user;

BOOL CreateCaret(HWND window, HBITMAP, int width, int height)
{
    std::shared_ptr<Window> w = FindWindowObject(window);
    if (!w)
        return FALSE;
    // A caret can be created only for a window of the calling thread.
    if (w->threadId != GetCurrentThreadId()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    std::shared_ptr<ThreadQueue> queue = CurrentQueue();
    WmGuard guard(WmLock());
    // The old caret is erased before its state is replaced, so its pixels are restored in the
    // window that held it.
    SetCaretDrawn(queue->caret, false);
    queue->caret = Caret{};
    queue->caret.window = window;
    // A zero or negative width or height takes the border metric instead.
    queue->caret.width = width > 0 ? width : GetSystemMetrics(SM_CXBORDER);
    queue->caret.height = height > 0 ? height : GetSystemMetrics(SM_CYBORDER);
    return TRUE;
}

BOOL DestroyCaret()
{
    std::shared_ptr<ThreadQueue> queue = CurrentQueue();
    WmGuard guard(WmLock());
    if (!queue->caret.window)
        return FALSE;
    SetCaretDrawn(queue->caret, false);
    queue->caret = Caret{};
    return TRUE;
}

BOOL ShowCaret(HWND window)
{
    std::shared_ptr<ThreadQueue> queue = CurrentQueue();
    WmGuard guard(WmLock());
    Caret& caret = queue->caret;
    // A null window matches the caret's own window. With a hide count of 0 the caret is already
    // shown, so the call fails.
    if (!caret.window || (window && window != caret.window) || caret.hideCount == 0)
        return FALSE;
    // Hides nest: each HideCaret needs its own ShowCaret. The blink timer restarts so the caret
    // stays visible for a full period.
    if (--caret.hideCount == 0) {
        SetCaretDrawn(caret, true);
        caret.nextBlink = GetTickCount64() + BlinkTime();
    }
    return TRUE;
}

BOOL HideCaret(HWND window)
{
    std::shared_ptr<ThreadQueue> queue = CurrentQueue();
    WmGuard guard(WmLock());
    Caret& caret = queue->caret;
    if (!caret.window || (window && window != caret.window))
        return FALSE;
    ++caret.hideCount;
    SetCaretDrawn(caret, false);
    return TRUE;
}

BOOL SetCaretPos(int x, int y)
{
    std::shared_ptr<ThreadQueue> queue = CurrentQueue();
    WmGuard guard(WmLock());
    Caret& caret = queue->caret;
    if (!caret.window)
        return FALSE;
    // The caret is erased at the old position first, then drawn at the new one when it was showing
    // or is not hidden. The blink timer restarts after the move.
    bool drawn = caret.drawn;
    SetCaretDrawn(caret, false);
    caret.pos = POINT{x, y};
    if (drawn || caret.hideCount == 0) {
        SetCaretDrawn(caret, true);
        caret.nextBlink = GetTickCount64() + BlinkTime();
    }
    return TRUE;
}

BOOL GetCaretPos(LPPOINT point)
{
    std::shared_ptr<ThreadQueue> queue = CurrentQueue();
    WmGuard guard(WmLock());
    // This fails on a null point or when the thread has no caret.
    if (!point || !queue->caret.window)
        return FALSE;
    *point = queue->caret.pos;
    return TRUE;
}

UINT GetCaretBlinkTime()
{
    WmGuard guard(WmLock());
    return BlinkTime();
}

BOOL SetCaretBlinkTime(UINT milliseconds)
{
    // Zero is rejected. INFINITE is accepted and stops blinking in BlinkCaret.
    if (milliseconds == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    WmGuard guard(WmLock());
    BlinkTime() = milliseconds;
    return TRUE;
}
