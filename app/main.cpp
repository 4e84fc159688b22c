// TesselApp's entry point: the class library's start with the one
// application object, whose start sequence does the work; its exit code.
#include <string>

#include "app/wizard/CZELClientMainApp.h"
#include "win/module.h"

// The program's one application object; its construction installs the
// crash-dump filter before anything else runs.
static CZELClientMainApp theApp;

int main(int argc, char** argv)
{
    // The text after the program's name, as the original receives it.
    CString commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            commandLine += L" ";
        commandLine += CString(argv[i]);
    }
    std::wstring text(commandLine.GetString());
    return AfxWinMain(GetModuleHandleW(nullptr), text.data(), SW_SHOWNORMAL);
}
