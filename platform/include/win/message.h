// Message texts of error numbers (FormatMessage): declared with the system's
// table in win/errortext.h.
#pragma once

#include "win/errortext.h"
