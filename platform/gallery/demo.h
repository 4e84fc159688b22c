// The gallery's demo: a dialog from ui-gallery's resources (template 400)
// with a tab control of two tabs; on the first a report-view list view with
// a header, check boxes, a small image list and ten rows, and an edit; on
// the second a note; below them a progress bar that a timer advances to its
// end, then OK and Cancel.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "win/window.h"

namespace gallery {

constexpr const wchar_t* kDemoTitle = L"Tessel demo";
constexpr int kDemoTemplate = 400;
constexpr int kDemoTabs = 1001;
constexpr int kDemoList = 1002;
constexpr int kDemoEdit = 1003;
constexpr int kDemoProgress = 1004;
constexpr int kDemoNote = 1005;
constexpr int kDemoRows = 10;
// The progress bar takes ten steps, one every 100 ms.
constexpr int kDemoSteps = 10;
constexpr unsigned kDemoStepMs = 100;

// How the dialog ended.
struct DemoResult {
    long long button = -1;     // IDOK, IDCANCEL; -1 when the dialog could not be made
    std::vector<int> checked;  // the rows whose box is ticked
    int selected = -1;         // the selected row, -1 for none
    std::wstring text;         // the edit's text
    int tab = -1;              // the tab shown
};

// Runs the dialog modally with instance's resources. settled runs once,
// when the progress bar is full and everything is painted.
DemoResult RunDemo(HINSTANCE instance, const std::function<void(HWND)>& settled = nullptr);

// "button 1 checked 3 selected 5 tab 1 text hello", as ui-gallery prints it.
std::string Describe(const DemoResult& result);

}  // namespace gallery
