// The update page (template 225). So far a page of the sheet that sets the
// wizard buttons when it shows and carries the "start needed" flag that a
// command-line target sets; its list, timers and the update worker's use of
// it come with the page's contents.
#pragma once

#include "win/classlib/classlib.h"

class CDlgFWUpdate : public CPropertyPage {
public:
    CDlgFWUpdate();

    BOOL OnSetActive() override;

    void SetStartNeeded(bool value) { m_startNeeded = value; }
    bool StartNeeded() const { return m_startNeeded; }

private:
    bool m_startNeeded = false;
};
