// The devices the option document lists, as the dialog starts: mode 1's
// listed devices (which its search does not offer again), the list of
// modes 2 to 4 with mode 2's status and the login of modes 3 and 4; and
// the computer's own address, which the address hints are made of.
#include <optional>

#include "scout/dialog/Brisk2_SearcherDlg.h"
#include "scout/dialog/LoginDlg.h"
#include "scout/dialog/StatusQuestions.h"
#include "scout/service/DeviceListXml.h"
#include "scout/service/XmlDocument.h"
#include "win/winsock.h"

int CBrisk2_SearcherDlg::InitDeviceList()
{
    if (m_listCtrl.m_hWnd)
        m_listCtrl.DeleteAllItems();
    m_pListItems->clear();
    int result = 1;
    switch (m_nDialogMode) {
    case 1:
        LoadListedDevices();
        break;
    case 2:
        LoadDeviceListFromOption(1, 0);
        break;
    case 3:
    case 4:
        LoadDeviceListFromOption(0, 0);
        result = LoginTopDevice();
        break;
    case 5:
        InitUpdateMode();
        break;
    default:
        break;
    }
    AdjustListLayout();
    return result;
}

int CBrisk2_SearcherDlg::LoginTopDevice()
{
    // Without an option device there is nothing to log in to: the dialog
    // opens with its empty list.
    if (m_pListItems->empty())
        return 1;
    PrinterInfo& top = m_pListItems->front();
    const int useSolutionPath = GetPrinterDeviceID(top).Find(L"CM3E00") >= 0 ? 1 : 0;
    if (IsLoginRequired(top.ipaddress, useSolutionPath) == 1) {
        CBrisk2_LoginDlg login(&m_strLoginId, &m_strLoginPassword, &m_nLoginIsSavedId, m_wLangId);
        if (login.DoModal() != IDOK)
            return 0;
        if (CheckLoginState(&top) != 1) {
            m_nResultCode = 1323;
            return 0;
        }
    }
    top.loggedin = 1;
    if (m_listCtrl.m_hWnd && m_listCtrl.GetItemCount() > 0)
        m_listCtrl.SetItemCheck(0, true);
    return 1;
}

void CBrisk2_SearcherDlg::LoadDeviceListFromOption(int checkLogin, int keepList)
{
    if (keepList == 0)
        m_printerList.clear();
    if (!m_pszOptionXml)
        return;
    const std::vector<IXMLDOMNodePtr> devices = SelectNodeList(OptionDocument(), L"/option/devicelist/device");
    std::optional<IntakeBatch> batch(std::in_place, *this);
    for (const IXMLDOMNodePtr& node : devices) {
        // The mapping of the device's elements; its list texts are the
        // mode-5 ones unless the list is a new one.
        PrinterInfo record = ReadDeviceEntry(node);
        if (keepList == 0) {
            CString* columns[5] = {&record.column1, &record.column2, &record.column3, &record.column4, &record.column5};
            for (int i = 0; i < 5; ++i) {
                CString name;
                name.Format(L"column%d", i + 1);
                *columns[i] = GetNodeText(node, name);
            }
        }
        if (record.iotype.IsEmpty() && !record.ipaddress.IsEmpty())
            record.iotype = record.ipaddress.Find(L"USB") >= 0 ? L"Local" : L"Network";
        int index = -1;
        if (m_nDialogMode == 5) {
            record.statuscode = 4;
            index = IsPrinterAlreadyInList(record);
        }
        const bool newRow = index == -1;
        InputPrinterInfo(&record, &index, checkLogin, 0, 1);
        if (newRow)
            m_printerList.push_back(record);
    }
    batch.reset();
    // Mode 2's statuses come as the devices answer, once the rows are in.
    if (m_nDialogMode == 2)
        AskOptionStatuses(m_printerList);
    if (m_nDialogMode == 5 && !devices.empty())
        ChooseTopUpdateRow();
}

namespace {

// Whether a row's record is the option device a status question was about.
bool SameOptionDevice(const PrinterInfo& a, const PrinterInfo& b)
{
    return a.ipaddress == b.ipaddress && a.devicename == b.devicename && a.macaddress == b.macaddress &&
           a.devicepath == b.devicepath && a.column1 == b.column1 && a.column2 == b.column2 && a.column3 == b.column3 &&
           a.column4 == b.column4 && a.column5 == b.column5;
}

}  // namespace

void CBrisk2_SearcherDlg::AskOptionStatuses(const PrinterInfoList& devices)
{
    StopOptionStatuses();
    if (devices.empty() || !m_hWnd)
        return;
    m_pOptionStatus = std::make_unique<StatusQuestions>(
        m_hWnd, WM_OPTION_STATUS, [this](StatusAsking::Question& question, const std::atomic<bool>&) {
            CString message;
            const int code = GetPrinterStatus(question.record, &message);
            return StatusAsking::Answer{question.serial, code, message};
        });
    // Device i of the document is held at i and listed at row n - 1 - i
    // (each went on top).
    m_nOptionStatusRows = static_cast<int>(devices.size());
    for (size_t i = 0; i < devices.size(); ++i)
        m_pOptionStatus->Put({static_cast<int>(i), devices[i]});
}

void CBrisk2_SearcherDlg::StopOptionStatuses()
{
    if (m_pOptionStatus)
        m_pOptionStatus->Stop();
    m_pOptionStatus.reset();
}

int CBrisk2_SearcherDlg::OptionStatusesPending() const
{
    return m_pOptionStatus ? m_pOptionStatus->Pending() : 0;
}

LRESULT CBrisk2_SearcherDlg::OnOptionStatus(WPARAM, LPARAM)
{
    if (!m_pOptionStatus)
        return 0;
    PrinterInfoList& rows = *m_pListItems;
    for (const StatusQuestions::Answer& answer : m_pOptionStatus->Take()) {
        // As the device was asked: a problem with a text is shown, else the
        // device keeps its empty status.
        if (answer.code == 0 || answer.message.IsEmpty())
            continue;
        if (answer.serial < 0 || static_cast<size_t>(answer.serial) >= m_printerList.size())
            continue;
        PrinterInfo& held = m_printerList[static_cast<size_t>(answer.serial)];
        const PrinterInfo asked = held;
        held.statuscode = answer.code;
        held.statusmessage = answer.message;
        // Its row where it was listed, unless the rows were sorted since.
        int row = m_nOptionStatusRows - 1 - answer.serial;
        if (row < 0 || static_cast<size_t>(row) >= rows.size() ||
            !SameOptionDevice(rows[static_cast<size_t>(row)], asked)) {
            row = -1;
            for (size_t i = 0; i < rows.size() && row < 0; ++i)
                if (rows[i].statuscode == 0 && SameOptionDevice(rows[i], asked))
                    row = static_cast<int>(i);
        }
        if (row < 0)
            continue;
        rows[static_cast<size_t>(row)].statuscode = answer.code;
        rows[static_cast<size_t>(row)].statusmessage = answer.message;
        if (m_listCtrl.m_hWnd)
            m_listCtrl.RedrawItems(row, row);
    }
    return 0;
}

void CBrisk2_SearcherDlg::LoadListedDevices()
{
    m_listedPrinters.clear();
    if (!m_pszOptionXml)
        return;
    const std::vector<IXMLDOMNodePtr> devices = SelectNodeList(OptionDocument(), L"/option/devicelist/device");
    for (const IXMLDOMNodePtr& node : devices) {
        PrinterInfo record;
        const CString address = GetNodeText(node, L"ipaddress");
        // A USB printer or scanner is known by its port, a network device by
        // its MAC address.
        if (address.Find(L"USB") >= 0 || address.Find(L"usb") >= 0 || address.Find(L"Usbscan") >= 0)
            record.ipaddress = address;
        else
            record.macaddress = GetNodeText(node, L"macaddress");
        m_listedPrinters.push_back(record);
    }
}

CString CBrisk2_SearcherDlg::GetLocalIPAddress()
{
    WSADATA data{};
    if (WSAStartup(MAKEWORD(2, 0), &data) != 0)
        return CString();
    CString address;
    char name[256] = {};
    if (gethostname(name, sizeof(name)) == 0) {
        const hostent* host = gethostbyname(name);
        if (host && host->h_addr_list && host->h_addr_list[0] && host->h_length == 4) {
            const auto* bytes = reinterpret_cast<const unsigned char*>(host->h_addr_list[0]);
            address.Format(L"%u.%u.%u.%u", bytes[0], bytes[1], bytes[2], bytes[3]);
        }
    }
    WSACleanup();
    return address;
}
