// The standard controls' classes, registered when the module loads.
#include "comctl/control.h"
#include "win/commctrl.h"

namespace tessel::platform::comctl {

void RegisterStandardClasses()
{
    RegisterControlClass(WC_STATICW, StaticProc, CS_DBLCLKS, 0, IDC_ARROW);
    RegisterControlClass(WC_BUTTONW, ButtonProc, CS_DBLCLKS, 0, IDC_ARROW);
    RegisterControlClass(WC_EDITW, EditProc, CS_DBLCLKS, 0, IDC_IBEAM);
    RegisterControlClass(WC_SCROLLBARW, ScrollBarProc, CS_DBLCLKS, 0, IDC_ARROW);
    RegisterControlClass(PROGRESS_CLASSW, ProgressProc, 0, 0, IDC_ARROW);
}

}  // namespace tessel::platform::comctl
