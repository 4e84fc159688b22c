// TesselApp's entry point: the application object's start sequence, then its
// exit code.
#include "app/wizard/CZELClientMainApp.h"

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
    theApp.m_lpCmdLine = commandLine;
    theApp.InitInstance();
    return theApp.ExitInstance();
}
