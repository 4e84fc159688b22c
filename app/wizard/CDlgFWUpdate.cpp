#include "app/wizard/CDlgFWUpdate.h"

#include "app/wizard/CZELPropertySheet.h"
#include "app/wizard/WizardResources.h"

CDlgFWUpdate::CDlgFWUpdate() : CPropertyPage(kIddUpdate)
{
    m_psp.dwFlags &= ~PSP_HASHELP;
}

BOOL CDlgFWUpdate::OnSetActive()
{
    if (auto* sheet = dynamic_cast<CZELPropertySheet*>(GetParentSheet()))
        sheet->UpdateWizardButtons(this);
    return TRUE;
}
