/*
 * Instantiates XmlDocHelperT with the engine's rules, matching the header's extern declaration.
 */
#include "engine/util/XmlDocHelper.h"

#include "engine/util/XmlDocHelperImpl.h"

template class XmlDocHelperT<EngineXmlRules>;
