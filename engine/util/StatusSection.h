// The status texts of a language file: its "[STATUS]" section.
#pragma once

#include <map>

#include "win/cstring.h"

// Every line after the one that is "[STATUS]" (trimmed; in any case when
// sectionInAnyCase) that holds a "=": the text before the first "=",
// trimmed, without '.', '\'' and ':' and upper-cased, is the key of the text
// after it (a later line overwrites an earlier one). The map is emptied
// first; false when the file does not open.
bool ReadStatusTexts(const CString& path, std::map<CString, CString>* values, bool sectionInAnyCase);
