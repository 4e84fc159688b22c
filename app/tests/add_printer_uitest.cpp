// "Add Printer"'s parts that need no network: the option document it hands
// ScoutDlg's search dialog and the call-back object that takes the dialog's
// events, with a registry of the test's own, the shipped English texts and
// message boxes recorded.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/program/AppSettings.h"
#include "app/wizard/CDlgDeviceList.h"
#include "app/wizard/MyAppHandler.h"
#include "app/wizard/WizardUi.h"
#include "sim/harness/TempRegistry.h"
#include "support/CStringPrinter.h"
#include "support/WizardTestEnvironment.h"
#include "tessel/ui.h"
#include "testing/temp_folder.h"
#include "win/globalmem.h"
#include "win/wtext.h"

namespace {

namespace tp = tessel::platform;

std::wstring OptionText(int mode)
{
    HGLOBAL block = nullptr;
    CDlgDeviceList::BuildOptionXml(&block, mode);
    if (!block)
        return L"(none)";
    const size_t chars = GlobalSize(block) / sizeof(wchar_t);
    const auto* text = static_cast<const wchar_t*>(GlobalLock(block));
    std::wstring result(text, chars);
    GlobalUnlock(block);
    GlobalFree(block);
    return result;
}

// A global block holding the text, freed with the object.
class TextBlock {
public:
    explicit TextBlock(const std::wstring& text)
    {
        m_block = GlobalAlloc(GPTR, (text.size() + 1) * sizeof(wchar_t));
        std::copy(text.begin(), text.end(), static_cast<wchar_t*>(m_block));
    }
    ~TextBlock() { GlobalFree(m_block); }
    TextBlock(const TextBlock&) = delete;
    TextBlock& operator=(const TextBlock&) = delete;
    HGLOBAL get() const { return m_block; }

private:
    HGLOBAL m_block;
};

std::wstring FoundDevice(const std::wstring& address, const std::wstring& deviceId, const std::wstring& ext)
{
    return L"<device><devicename>P</devicename><modelname>M</modelname><ipaddress>" + address +
           L"</ipaddress><deviceid>" + deviceId + L"</deviceid><ext>" + ext + L"</ext></device>";
}

// The option document and the call-back object need no network: a
// registry of the test's own, the shipped English texts, message boxes
// recorded.
class AddPrinterDocumentAndHandler : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::copy_file(std::filesystem::path(TESSEL_APP_PACKAGE_SOURCE) / "TesselApp_STR_EN.DAT",
                                   folder.Native() + "/TesselApp_STR_EN.DAT");
        wizard_.UseTexts(folder.Path(L"TesselApp_STR_EN.DAT"), std::wstring());
        wizard_.AnswerMessageBoxesOk();
    }
    void TearDown() override
    {
        wizard_.Leave();
        currentModelId.Empty();
    }

    WizardTestEnvironment wizard_;
    tessel::harness::TempRegistry registry;
    TempFolder folder;
};

}  // namespace

// The option document: the declaration, the root "option" and its thirteen
// children in order, as UTF-16 without a byte-order mark and with its
// terminator in a block of exactly that size; the community the engine
// uses ("public" with none configured); the basic columns by mode.
TEST_F(AddPrinterDocumentAndHandler, OptionDocument)
{
    const auto document = [](const std::wstring& columns, const std::wstring& mode, const std::wstring& community) {
        return L"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n<option><basiccolumn>" + columns +
               L"</basiccolumn><dialogmode>" + mode + L"</dialogmode><snmp_community_key>" + community +
               L"</snmp_community_key><appname>TESSELAPP</appname><iotype>Network</iotype>"
               L"<updateonselect>0</updateonselect><searchusbscanner>1</searchusbscanner>"
               L"<dialogcaption>TESSELAPP</dialogcaption><mui_filename>vorMUIdll.dll</mui_filename>"
               L"<showstatusicon>0</showstatusicon><vendor>Halvern</vendor><xmldevicepath>TESSELAPP</xmldevicepath>"
               L"<iprangepath>TESSELAPP</iprangepath></option>\r\n" +
               std::wstring(1, L'\0');
    };
    const struct {
        int mode;
        const wchar_t* columns;
        const wchar_t* modeText;
    } modes[] = {{1, L"3", L"1"}, {2, L"3", L"2"}, {5, L"3", L"5"}, {3, L"2", L"3"}, {12, L"2", L"12"}};
    for (const auto& m : modes) {
        SCOPED_TRACE(m.mode);
        EXPECT_EQ(OptionText(m.mode), document(m.columns, m.modeText, L"public"));
    }
    ASSERT_TRUE(tessel::harness::TempRegistry::SetText(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Halvern", L"SNMP Community",
                                                       L"private"));
    EXPECT_EQ(OptionText(1), document(L"3", L"1", L"private"));
}

// Which found printers the handler offers: the package's model in the
// device ID or the ext (as written: case counts; an empty model offers
// every printer), none at an address of the page's map, none whose text
// does not parse. An empty map leaves the handler's map as it was.
TEST_F(AddPrinterDocumentAndHandler, HandlerOffersNewPrintersOfTheModel)
{
    const struct {
        const wchar_t* model;
        std::wstring device;
        int kept;
    } cases[] = {
        {L"LX-4200", FoundDevice(L"10.0.0.9", L"MFG:Halvern;MDL:LX-4200;", L""), 1},
        {L"LX-4200", FoundDevice(L"10.0.0.9", L"MFG:Halvern;MDL:XP;", L"LX-4200 ext"), 1},
        {L"LX-4200", FoundDevice(L"10.0.0.9", L"MFG:Halvern;MDL:lx-4200;", L""), 0},
        {L"LX-4200", FoundDevice(L"10.0.0.9", L"MFG:Halvern;MDL:XP;", L""), 0},
        {L"", FoundDevice(L"10.0.0.9", L"MFG:Other;", L""), 1},
        {L"LX-4200", FoundDevice(L"10.0.0.7", L"MFG:Halvern;MDL:LX-4200;", L""), 0},  // already listed
        {L"LX-4200", L"<device><deviceid>LX-4200", 0},
        {L"", L"", 0},
    };
    MyAppHandler handler(20);
    EXPECT_EQ(handler.Count(), 20);
    AppDeviceInfoRecord listed;
    listed.ipAddress = L"10.0.0.7";
    handler.SetDeviceMap({{L"10.0.0.7-LX", listed}});
    handler.SetDeviceMap({});
    EXPECT_EQ(handler.DeviceMap().size(), 1u) << "an empty map changes nothing";
    for (const auto& c : cases) {
        SCOPED_TRACE(tp::WideToUtf8(c.device));
        currentModelId = c.model;
        TextBlock block(c.device);
        HGLOBAL content = nullptr;
        EXPECT_EQ(handler.OnAddDevice(block.get(), &content), c.kept);
        EXPECT_EQ(content, nullptr);
    }
}

// The dialog's events: Add confirmed without a box, an empty address with
// TesselApp's own box owned by the dialog's window (right-to-left reading
// in such a language), anything else left to the dialog.
TEST_F(AddPrinterDocumentAndHandler, HandlerAnswersTheDialogsEvents)
{
    HWND owner = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(owner, nullptr);
    MyAppHandler handler(20);
    handler.SetParentWindow(owner);
    handler.SetParentWindow(nullptr);
    EXPECT_EQ(handler.SetOwnerWindow(nullptr), 0);
    EXPECT_EQ(handler.Window(), owner);
    const struct {
        const wchar_t* event;
        bool rightToLeft;
        int result;
        int handled;
        UINT boxType;  // 0: no box
    } cases[] = {
        {L"addbtn.onclick", false, IDYES, 1, 0},
        {L"ADDBTN.ONCLICK", false, IDYES, 1, 0},
        {L"settings.onok", false, 2, 7, 0},
        {L"iptext1.onempty", false, IDOK, 1, 0x40},
        {L"IPText1.OnEmpty", true, IDOK, 1, 0x100040},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(tp::WideToUtf8(c.event));
        gAppSettings.rightToLeft = c.rightToLeft;
        tp::ClearMessageBoxes();
        int handled = 7;
        EXPECT_EQ(handler.OnControlEvent(c.event, nullptr, L"", &handled), c.result);
        EXPECT_EQ(handled, c.handled);
        const auto boxes = tp::MessageBoxes();
        if (!c.boxType) {
            EXPECT_TRUE(boxes.empty());
            continue;
        }
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].owner, owner);
        EXPECT_EQ(boxes[0].type, c.boxType);
        EXPECT_EQ(boxes[0].caption, L"Halvern Printer Firmware Update");
        EXPECT_EQ(boxes[0].text, L"Please enter a valid ip address.");
    }
    DestroyWindow(owner);
}
