// The standard controls' classes, registered when the module loads.
#include "control.h"
#include "win/commctrl.h"

namespace tessel::platform::comctl {

// Registers each standard control class with its procedure, class style and cursor. The edit and
// IP address controls get the I-beam cursor.
void RegisterStandardClasses()
{
    RegisterControlClass(WC_STATICW, StaticProc, CS_DBLCLKS, 0, IDC_ARROW);
    RegisterControlClass(WC_BUTTONW, ButtonProc, CS_DBLCLKS, 0, IDC_ARROW);
    RegisterControlClass(WC_EDITW, EditProc, CS_DBLCLKS, 0, IDC_IBEAM);
    RegisterControlClass(WC_SCROLLBARW, ScrollBarProc, CS_DBLCLKS, 0, IDC_ARROW);
    // Progress, header and tooltip windows lack CS_DBLCLKS, so for them a double click arrives as
    // two button-downs.
    RegisterControlClass(PROGRESS_CLASSW, ProgressProc, 0, 0, IDC_ARROW);
    RegisterControlClass(WC_LISTBOXW, ListBoxProc, CS_DBLCLKS, 0, IDC_ARROW);
    // The combo box's pop-up list class runs the same procedure as the list box.
    RegisterControlClass(kComboListClass, ListBoxProc, CS_DBLCLKS, 0, IDC_ARROW);
    RegisterControlClass(WC_COMBOBOXW, ComboBoxProc, CS_DBLCLKS, 0, IDC_ARROW);
    RegisterControlClass(WC_TABCONTROLW, TabProc, CS_DBLCLKS, 0, IDC_ARROW);
    RegisterControlClass(WC_IPADDRESSW, IpAddressProc, CS_DBLCLKS, 0, IDC_IBEAM);
    RegisterControlClass(WC_HEADERW, HeaderProc, 0, 0, IDC_ARROW);
    RegisterControlClass(WC_LISTVIEWW, ListViewProc, CS_DBLCLKS, 0, IDC_ARROW);
    RegisterControlClass(TOOLTIPS_CLASSW, ToolTipProc, 0, 0, IDC_ARROW);
}

}  // namespace tessel::platform::comctl
