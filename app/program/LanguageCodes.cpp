/*
 * Maps a Windows language id to a two-letter code and a font character set. The
 * sublanguage-dependent cases are tested first, then the primary id is looked up in one shared
 * table, and unknown languages give "EN".
 */
#include "app/program/LanguageCodes.h"

#include <cwchar>

namespace {

// One primary language id, its code and the character set the wizard uses with it.
struct LanguageRow {
    WORD primary;
    const wchar_t* code;
    int charset;
};

// Chinese, French and Portuguese are told apart by sublanguage below.
constexpr LanguageRow kLanguages[] = {
    {0x01, L"AB", 178}, {0x05, L"CZ", 1}, {0x06, L"DN", 1},   {0x07, L"GR", 1},   {0x08, L"EL", 161},
    {0x0A, L"SP", 1},   {0x0B, L"FI", 1}, {0x0C, L"FN", 1},   {0x0D, L"HB", 177}, {0x0E, L"HU", 1},
    {0x10, L"IT", 1},   {0x12, L"KR", 1}, {0x13, L"DT", 1},   {0x14, L"NR", 1},   {0x15, L"PO", 1},
    {0x19, L"RU", 204}, {0x1D, L"SW", 1}, {0x1F, L"TK", 162}, {0x22, L"UK", 1},
};

constexpr WORD kChinese = 0x04;
constexpr WORD kFrench = 0x0C;
constexpr WORD kJapanese = 0x11;
constexpr WORD kPortuguese = 0x16;

const wchar_t* CommonCode(LANGID language, int* charset)
{
    const WORD primary = PRIMARYLANGID(language);
    const WORD sub = SUBLANGID(language);
    *charset = kDefaultCharset;
    if (primary == kChinese)
        return sub == 2 ? L"CP" : L"CT";
    if (primary == kPortuguese)
        return sub == 2 ? L"PT" : L"BP";
    for (const LanguageRow& row : kLanguages) {
        if (row.primary == primary) {
            *charset = row.charset;
            return row.code;
        }
    }
    return L"EN";
}

}  // namespace

CString WizardLanguageCode(LANGID language, int* charset)
{
    if (PRIMARYLANGID(language) == kFrench && SUBLANGID(language) == 3) {
        *charset = kDefaultCharset;
        return L"FC";
    }
    return CommonCode(language, charset);
}

CString HelperLanguageCode(LANGID language)
{
    const WORD primary = PRIMARYLANGID(language);
    if (primary == kJapanese)
        return L"JP";
    // The cut at 32 comes before the table, so the row with id 0x22 (34) is never reached here.
    if (primary >= 32)
        return L"EN";
    int charset = 0;
    return CommonCode(language, &charset);
}

CString GetUserLanguageCode()
{
    wchar_t text[32] = {};
    if (!GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_IDEFAULTLANGUAGE, text, 32))
        return L"EN";
    // The locale gives the language id as hexadecimal text, hence base 16.
    return HelperLanguageCode(static_cast<LANGID>(wcstoul(text, nullptr, 16)));
}

bool IsRightToLeftCode(const CString& code)
{
    return code.CompareNoCase(L"AB") == 0 || code.CompareNoCase(L"HB") == 0;
}
