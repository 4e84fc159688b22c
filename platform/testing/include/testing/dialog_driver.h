// Driving a dialog as a person does, from the test's thread: its texts read,
// clicks given as the mouse gives them, and steps queued for the moments its
// modal loop is idle.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "win/window.h"

// The window's whole text.
std::wstring WindowText(HWND window);
// The whole text of the dialog's control.
std::wstring ItemText(HWND dialog, int id);

// A click in the middle of the window, injected as the mouse gives it (it is
// taken when the messages are next processed).
void ClickWindow(HWND window);
// The same on the dialog's control.
void ClickItem(HWND dialog, int id);

// Runs the steps one per idle moment of the running modal loop, in order.
void QueueSteps(std::vector<std::function<void()>> steps);
