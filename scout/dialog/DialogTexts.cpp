// The dialog's texts, its language and its message routine. The library
// carries its English texts here; the other languages come with the
// dialog's string tables.
#include <cstring>

#include "scout/dialog/Brisk2_SearcherDlg.h"

namespace {

constexpr WORD kEnglish = 1033;
constexpr int kIdNo = 7;

struct CodeRow {
    const char* code;
    WORD langId;
};

// Searched in this order, exactly and case-sensitively.
const CodeRow kLanguageCodes[] = {
    {"KR", 1042}, {"EN", 1033}, {"AB", 1025}, {"HB", 1037}, {"FI", 1035}, {"EL", 1032}, {"CP", 2052},
    {"CT", 3076}, {"CZ", 1029}, {"DN", 1030}, {"DT", 1043}, {"FC", 3084}, {"FN", 1036}, {"GR", 1031},
    {"HU", 1038}, {"IT", 1040}, {"NR", 1044}, {"PO", 1045}, {"BP", 1046}, {"PT", 2070}, {"RU", 1049},
    {"SP", 1034}, {"SW", 1053}, {"TK", 1055}, {"UK", 1058},
};

struct TextRow {
    UINT id;
    const wchar_t* text;
};

const TextRow kEnglishTexts[] = {
    {9006, L"Add"},
    {9007, L"Search"},
    {9008, L"Searching..."},
    {9009, L"Stop Searching..."},
    {9010, L"Input IP address."},
    {9011, L"Do you want to add selected device(s)?"},
    {9012, L"Please check device."},
    {9013, L"Do you want to update selected printer?"},
    {9014, L"Add Device"},
    {9015, L"Device Name"},
    {9016, L"Model Name"},
    {9017, L"Location"},
    {9018, L"Address"},
    {9019, L"Search Now"},
    {9020, L"This list of devices available on the network appears automatically."},
    {9021, L"Search by IP address"},
    {9022, L"To add a printer to a network\r\nEnter the address for the address."},
    {9023, L"Search by IP range"},
    {9024, L"To add a printer to a network\r\nEnter the IP range for the address."},
    {9025, L"Type in the address of the device or Host name."},
    {9026, L"Type in the address of the device."},
    {9027, L"OK"},
    {9028, L"Cancel"},
    {9029, L"Stop"},
    {9030, L"Printer is not operating \r\nCheck printer connection status."},
    {9031, L"Printer value was changed \r\nCheck printer connection status."},
    {9032, L"Profile update failed."},
    {9033, L"Profile update failed. This is not a valid printer."},
    {9034, L"Because the connection has been changed to another printer, this printer is not being used."},
    {9035, L"This printer is not being used. Please check the connection between the computer and printer."},
    {9036, L"Delete Device"},
    {9037, L"Search is completed. (Search is done.)"},
    {9038, L"Advance"},
    {9039, L"Initialize printer profile"},
    {9040, L"The default printer color profile will be restored."},
    {9041, L"Update printer profile"},
    {9042, L"The current profile will be saved to the printing device."},
    {9043, L"Save"},
    {9044, L"Log-in"},
    {9045, L"ID"},
    {9046, L"Password"},
    {9047, L"Save ID"},
    {9048, L"Cannot access printer with the ID and Password."},
    {9049, L"In order to apply the new color profile, admin confirmation is required. Please input log-in ID and "
           L"password for certification."},
    {9050, L"Please select devices."},
    {9051, L"Please input IP address."},
    {9052, L"Do you want to delete selected device(s)?"},
    {9053, L"Selected"},
    {9054, L"Total"},
    {9055, L"IPV4 Only"},
    {9056, L"Delete"},
    {9057, L"Save profile to printer"},
    {9058, L"Close"},
    {9059, L"Default Profile"},
    {9060, L"User Profile"},
    {9061, L"Authentication failed."},
    {9062, L"Previously added/installed device does not show up in the search result."},
    {9063, L"Device Not Found."},
    {9064, L"Settings"},
    {9065, L"SNMP Community Name"},
    {9066, L"Note: If the community name is entered incorrectly, bi-directional communication may be impossible. "
           L"Contact your administrator for the correct Read community name to enter in this dialog box. SNMP "
           L"community name is case-sensitive. Default name is \"public\". Empty text field indicates that default "
           L"name will be applied."},
    {9067, L"The List of devices available appears automatically."},
    {9068, L"Select Device"},
    {9069, L"Checking device status..."},
    {9070, L"Please select device."},
    {9071, L"Select"},
    {9072, L"Select Fax"},
    {9073, L"Select Scanner"},
    {9074, L"Select Printer"},
    {9075, L"Available Fax"},
    {9076, L"Available Scanner"},
    {9077, L"Available Printer"},
    {9078, L"Updating..."},
    {9079, L"SNMP settings"},
    {9080, L"Automatic Search"},
    {9081, L"Select the device you want to use."},
    {9082, L"Devices can be added or deleted."},
    {9083, L"Refresh"},
    {9084, L"Yes"},
    {9085, L"No"},
    {9086, L"ex:"},
    {9162, L"Please enter valid IP Range i.e. end IP Range should be greater than start IP Range."},
    {9163, L"The \"%s\" device cannot be identified."},
};

// The text of a language's table: English only here, under 1033 and its
// primary language.
CString TableText(UINT id, WORD langId)
{
    constexpr WORD kPrimaryMask = 0x3FF;
    if (langId != kEnglish && langId != (kEnglish & kPrimaryMask))
        return CString();
    for (const TextRow& row : kEnglishTexts) {
        if (row.id == id)
            return row.text;
    }
    return CString();
}

}  // namespace

WORD CBrisk2_SearcherDlg::LangCodeToLangID(const char* code)
{
    if (!code)
        return kEnglish;
    for (const CodeRow& row : kLanguageCodes) {
        if (std::strcmp(row.code, code) == 0)
            return row.langId;
    }
    return kEnglish;
}

CString CBrisk2_SearcherDlg::GetMUIString(HINSTANCE instance, UINT id, WORD langId)
{
    (void)instance;
    CString text = TableText(id, langId);
    if (text.IsEmpty())
        text = TableText(id, kEnglish);
    return text;
}

WORD CBrisk2_SearcherDlg::GetDefaultLangID()
{
    // The user's preferred UI language comes from the UI-language helper,
    // which the dialog brings; without it the default is English.
    return kEnglish;
}

void CBrisk2_SearcherDlg::InitLanguage()
{
    if (m_wLangId == 0)
        m_wLangId = GetDefaultLangID();
}

int CBrisk2_SearcherDlg::ShowMessageBox(const wchar_t* eventName, CString text, UINT type)
{
    (void)type;
    int answer = kIdNo;
    int handled = 0;
    if (m_pAppHandler) {
        HGLOBAL document = m_phOutXml ? *m_phOutXml : nullptr;
        answer = m_pAppHandler->OnControlEvent(eventName, document, L"", &handled);
    }
    // The box itself belongs to the dialog's window; without one the
    // handler's answer (or No) stands.
    (void)text;
    return answer;
}
