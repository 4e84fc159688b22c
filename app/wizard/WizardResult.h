// The wizard's overall result code, one value for the process: the sheet
// sets it (6 when the engine library does not load), the result page and
// the connection checks read it; 2 tells a retry loop to give up.
#pragma once

int GetWizardResultCode();
void SetWizardResultCode(int code);
