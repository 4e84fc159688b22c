// The rewriting loop of an import patcher, for tests of the import tables.
#pragma once

#include "win/types.h"

// The module's descriptor of the system module by name (without case),
// then the first slot holding the old value gets the new one, through
// VirtualQuery and VirtualProtect. False when no slot holds the old value.
bool RewriteImport(HMODULE module, const char* systemModule, void* oldValue, void* newValue);
