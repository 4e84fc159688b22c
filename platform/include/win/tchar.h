// Generic text: the system is built for wide text, so TCHAR is wchar_t.
#pragma once

#include "win/types.h"

typedef wchar_t TCHAR;
typedef wchar_t _TCHAR;
typedef TCHAR* LPTSTR;
typedef TCHAR* PTSTR;
typedef const TCHAR* LPCTSTR;
typedef const TCHAR* PCTSTR;

#define __T(x) L##x
#define _T(x) __T(x)
#define _TEXT(x) __T(x)
#define TEXT(x) __T(x)
