// The program's folder, through which every file beside the program is found.
#pragma once

#include "win/cstring.h"

// The full path of the program file cut after its last backslash (so it
// ends with one); empty when the path cannot be read.
CString GetModuleDirectory();
