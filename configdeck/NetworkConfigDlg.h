// The "Network Settings" sheet that GetConfigurationUI runs. The caller's
// two-letter language code picks the language of every text (English where
// a text is missing) and the reading direction; the caller's option
// document names the vendor whose SNMP settings are edited, a default
// community and the dialog mode, which picks the pages: 6 the SNMP page
// alone, 7 the SNMP and the discovery page (SNMP shown), 8 both (discovery
// shown), anything else none. The pages bring their own OK and Cancel; the
// sheet's are hidden.
#pragma once

#include <map>
#include <string>

#include "configdeck/DiscoveryConfigDlg.h"
#include "configdeck/SNMPConfigDlg.h"
#include "win/classlib/classlib.h"
#include "win/classlib/propsheet.h"

constexpr WORD kLangEnglishUS = 1033;

// The language of a code of the table (compared exactly, upper case); 1033
// for anything else.
WORD LanguageCodeToLangId(const wchar_t* code);

// Text id of the current resources in that language; 1033's text when it is
// missing or empty there.
CString LoadLocalizedString(UINT id, WORD languageId);

// The text of the first node that xpath selects in the option document (ANSI
// code page text); empty when there is no document, it does not parse,
// xpath is empty or nothing matches. Each call uses a document of its own.
CString SelectXmlNodeText(const char* document, const wchar_t* xpath);

class CNetworkConfigDlg : public CPropertySheet {
public:
    CNetworkConfigDlg(UINT captionId, CWnd* parent, UINT selectPage, const char* languageCode, const char* optionXml);
    ~CNetworkConfigDlg() override = default;

    BOOL OnInitDialog() override;

    // What the pages read.
    WORD languageId = kLangEnglishUS;
    BOOL rightToLeft = FALSE;
    std::map<std::wstring, int> authAlgorithms;
    CString communityOption;
    int dialogMode = 0;
    CString vendor;

    // The page's language, and the tab caption of a page index.
    CString Text(UINT id) const { return LoadLocalizedString(id, languageId); }
    void SetTabCaption(int index, const CString& caption);
    // The SNMP tab's caption: text 9201 and 21 TAB characters.
    CString SnmpTabCaption() const;

private:
    void ReadOptions();

    CSNMPConfigDlg snmpPage;
    CSNMPConfigDlg snmpPageLead;
    CDiscoveryConfigDlg discoveryPage;
    const char* optionXml;
    bool singlePage = false;
};
