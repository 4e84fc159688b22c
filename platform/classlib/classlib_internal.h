// What the class library's files share inside the library.
#pragma once

namespace tessel::classlib {

// The wait cursor counted in the current module state: 1 shows it, -1 ends
// one, 0 shows it again while counted.
void CountWaitCursor(int code);

}  // namespace tessel::classlib
