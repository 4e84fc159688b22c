// The files the DOM documents read and write.
#pragma once

#include <string>

#include "xmldom/dom_internal.h"

namespace tessel::platform::xmldom {

// The Windows error number of an errno value after a call on `path`.
DWORD Win32ErrorOf(int errnoValue, const std::string& path);

// Replaces the file at `path` by `bytes`: written to a new file beside it and
// renamed over it, so that a failure leaves the old file as it was. An
// existing file's permissions are kept. S_OK or the HRESULT of the error.
HRESULT WriteFileReplacing(const std::string& path, const std::string& bytes);

}  // namespace tessel::platform::xmldom
