// The two-letter language codes of TesselApp's language files and of the
// device search dialog, from a Windows language id.
#pragma once

#include "win/cstring.h"
#include "win/locale.h"

// The font character sets the wizard's pages use for some languages.
constexpr int kDefaultCharset = 1;

// The language files' table: Canadian French is "FC", Ukrainian "UK", and
// Japanese has no file of its own ("EN"). The character set goes to charset.
CString WizardLanguageCode(LANGID language, int* charset);
// The helpers' table: Japanese is "JP", French is "FN" whatever its country,
// and Ukrainian (like every language from 32 on) "EN".
CString HelperLanguageCode(LANGID language);

// The user's language through the helpers' table ("EN" when the locale
// cannot be read).
CString GetUserLanguageCode();

// Whether pages and dialogs read right to left for the code ("AB", "HB", any case).
bool IsRightToLeftCode(const CString& code);
