// The message that a second start of TesselApp shows, in the languages of
// the second-instance table.
#pragma once

#include "win/cstring.h"

// The message and caption for the language code (any case); English for a
// code the table lacks.
void GetSecondInstanceText(const CString& code, CString* message, CString* caption);
