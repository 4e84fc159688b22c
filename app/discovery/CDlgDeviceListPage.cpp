// The device-list page's part in the wizard sheet.
#include "app/discovery/CDlgDeviceList.h"
#include "app/wizard/CZELPropertySheet.h"
#include "app/wizard/WizardUi.h"

BOOL CDlgDeviceList::OnSetActive()
{
    gWelcomePageSeen = 0;
    gLicensePageSeen = 0;
    // Outside a CZELPropertySheet the buttons are left as they are, and the page still returns
    // TRUE so it shows.
    if (auto* sheet = dynamic_cast<CZELPropertySheet*>(GetParentSheet())) {
        sheet->UpdateWizardButtons(this);
        sheet->SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
    }
    return TRUE;
}
