// TesselApp's language files: "TesselApp_STR_<code>.DAT" beside the program,
// ini text with every user-visible text under its key in the section
// "UISTRINGS". The code comes from the maker's UI-language helper
// (vorMUIDLL) when it is there, else from the user's locale; English is the
// fallback.
#pragma once

#include "app/program/AppSettings.h"
#include "win/cstring.h"

// The pattern handed to the language helper; "$$" marks the code.
extern const wchar_t kLanguageFilePattern[];

// The helper in folder chooses a file and a code; false when the helper, its
// function or a choice is missing.
bool CallLanguageHelper(const CString& folder, const wchar_t* pattern, CString* path, CString* code);
// The code of the user's locale in the language files' table and its font
// character set; false when the locale cannot be read.
bool GetLocaleLanguageCode(CString* code, int* charset);
// The helper's choice, else the locale's (Canadian French reads as English),
// with the file of that code in folder: true when the file exists; otherwise
// the code is "EN". charset gets the locale path's character set (else 1).
bool FindLanguageFile(const CString& folder, CString* code, CString* path, int* charset);
// Fills languageCode, languageFile (the English file when the chosen one is
// missing), fontCharset and rightToLeft; true when there is a file path.
bool ChooseLanguageFile(AppSettings& settings, const CString& folder);
// The code for the second-instance message: the helper's, else the locale's
// ("FC" as "EN"), whether or not a file exists.
bool ChooseMessageLanguage(const CString& folder, CString* code);

// The wizard sheet's chooser by the installation language: the helper's
// choice, else the code of HKEY_LOCAL_MACHINE's
// "SYSTEM\CurrentControlSet\Control\Nls\Language" value "InstallLanguage"
// (GetInstallLanguageCode), with the file of that code in folder: true when
// the file exists; otherwise the code is "EN".
bool FindInstallLanguageFile(const CString& folder, CString* code, CString* path);
// "InstallLanguage" read as text and taken as a decimal number: 412 gives
// "KR", 409 and anything else (or no value) "EN".
CString GetInstallLanguageCode();

// The text under key in the language file of gAppSettings, or the default
// when the file or the key is missing.
CString LoadUiString(const wchar_t* key, const wchar_t* defaultValue = L"");
