// The message tables FormatMessage reads: the system's own and the internet
// module's.
#pragma once

#include "win/types.h"

namespace tessel::platform {

// The system table's text of a number, or null.
const wchar_t* SystemMessageText(DWORD messageId);

// The message of an internet error number (12xxx), or null for other numbers.
// FormatMessage takes these texts from the module "wininet.dll".
const wchar_t* InternetErrorText(DWORD code);

}  // namespace tessel::platform
