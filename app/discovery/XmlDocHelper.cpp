/*
 * Compiles XmlDocHelperT for AppXmlRules once, here, so the header's extern template declaration
 * keeps every other file from instantiating it again.
 */
#include "app/discovery/XmlDocHelper.h"

#include "engine/util/XmlDocHelperImpl.h"

template class XmlDocHelperT<AppXmlRules>;
