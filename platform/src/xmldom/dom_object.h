// The COM plumbing of the DOM's helper objects (lists, maps, parse errors):
// the layer's simple component object.
#pragma once

#include "com/com_object.h"
#include "xmldom/dom_internal.h"

namespace tessel::platform::xmldom {

template <class I> using SimpleObject = ComObject<I>;

}  // namespace tessel::platform::xmldom
