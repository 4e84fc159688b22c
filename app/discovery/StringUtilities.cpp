/*
 * Instantiates the app's StringBuilder once and writes its upper-case hex dump.
 */
#include "app/discovery/StringUtilities.h"

#include "engine/util/WideTextImpl.h"

template class WideTextT<AppTextRules>;

std::wstring TesselApp::HexDump(const BYTE* bytes, size_t length)
{
    return ::HexDump(bytes, length, true);
}
