/*
 * Test helpers that read the text of dialog controls, click a control at its centre through
 * injected clicks, and queue steps to run one at a time when the UI is idle.
 */
#include "testing/dialog_driver.h"

#include "tessel/ui.h"
#include "win/dialog.h"

namespace tp = tessel::platform;

std::wstring WindowText(HWND window)
{
    // The buffer has one more place for the terminator, and the string is cut to the count
    // actually copied.
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

std::wstring ItemText(HWND dialog, int id)
{
    return WindowText(GetDlgItem(dialog, id));
}

void ClickWindow(HWND window)
{
    RECT rect{};
    GetWindowRect(window, &rect);
    tp::InjectClick((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
}

void ClickItem(HWND dialog, int id)
{
    ClickWindow(GetDlgItem(dialog, id));
}

void QueueSteps(std::vector<std::function<void()>> steps)
{
    for (auto& step : steps)
        tp::RunWhenIdle(std::move(step));
}
