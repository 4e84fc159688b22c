// The library's application object: one, made when the library is loaded.
#pragma once

#include "win/classlib/classlib.h"

class CConfigDeckDlgApp : public CWinApp {
public:
    CConfigDeckDlgApp() = default;

    BOOL InitInstance() override;

    DECLARE_MESSAGE_MAP()
};
