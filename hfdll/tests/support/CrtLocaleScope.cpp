/*
 * Applies the chosen CRT locale on construction; destruction always sets C, not whatever locale
 * came before.
 */
#include "support/CrtLocaleScope.h"

#include "win/codepage.h"

CrtLocaleScope::CrtLocaleScope(Locale locale)
{
    tessel::platform::SetCrtLocale(locale == User ? tessel::platform::CrtLocale::User : tessel::platform::CrtLocale::C);
}

CrtLocaleScope::~CrtLocaleScope()
{
    tessel::platform::SetCrtLocale(tessel::platform::CrtLocale::C);
}
