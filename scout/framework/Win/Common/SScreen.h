#pragma once

#include <string>

namespace HalvernFramework {

// Whether anybody sees the windows this process shows: a display, or a
// headless screen that something drives on purpose (the process's window
// station is visible). A dialog that nobody sees would wait for a person who
// is not there. When the window station cannot be asked, the screen counts
// as seen.
bool IsScreenSeen();

// Why nobody does, for the person who reads it: the display named that
// cannot be opened, or that DISPLAY is not set.
std::wstring WhyScreenUnseen();

// One line on the standard error stream for a dialog export that shows
// nothing because nobody would see it: the library, the export, the dialog
// ("the device search dialog"), why, and that it ends as the dialog's Cancel
// does.
void ReportDialogUnseen(const wchar_t* library, const wchar_t* exportName, const wchar_t* dialog);

}  // namespace HalvernFramework
