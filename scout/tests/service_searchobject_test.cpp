// The search object of the language-code constructor without a window: its
// language, its texts, the mutexes named after the host program, and its
// message routine's path to the caller's handler.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <thread>

#include "scout/dialog/Brisk2_SearcherDlg.h"
#include "scout/dialog/DialogResources.h"
#include "support/ScoutDlgHost.h"
#include "tessel/ui.h"
#include "win/error.h"
#include "win/handle.h"
#include "win/module.h"
#include "win/mutex.h"
#include "win/path.h"

namespace scout_test {
namespace {

// Each Searcher call builds a language-code object, without a window, whose output variable is the
// fixture's out.
class SearchObject : public ScoutDlgHost {
protected:
    // Named mutexes are lock files in the runtime folder, and ctest runs this
    // program's tests as parallel processes that share its name: each process
    // gets a runtime folder of its own.
    void SetUp() override
    {
        // mkdtemp replaces the X's and creates the folder; null means it failed.
        char pattern[] = "/tmp/scout-runtime-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        runtime_ = pattern;
        // Set before the base SetUp so whatever that creates already sees the private folder;
        // widening char by char is enough for this ASCII path.
        SetEnvironmentVariableW(L"XDG_RUNTIME_DIR", std::wstring(runtime_.begin(), runtime_.end()).c_str());
        ScoutDlgHost::SetUp();
    }
    void TearDown() override
    {
        // The base is torn down while the variable still names the folder; only then is the
        // variable cleared and the folder deleted.
        ScoutDlgHost::TearDown();
        SetEnvironmentVariableW(L"XDG_RUNTIME_DIR", nullptr);
        std::filesystem::remove_all(runtime_);
    }

    std::unique_ptr<CBrisk2_SearcherDlg> Searcher(const char* code, IAppHandler* handler = nullptr,
                                                  const wchar_t* option = nullptr)
    {
        return std::make_unique<CBrisk2_SearcherDlg>(nullptr, code, &out, nullptr, option, nullptr, handler);
    }
    // The program's path in lower case, each separator an underscore.
    static std::wstring HostName()
    {
        // E.g. "/Tests/Scout" becomes "_tests_scout"; only ASCII upper case is lowered.
        std::wstring name = tessel::platform::ProgramPath();
        for (wchar_t& c : name) {
            if (c == L'/' || c == L'\\')
                c = L'_';
            else if (c >= L'A' && c <= L'Z')
                c = c - L'A' + L'a';
        }
        return name;
    }
    static bool MutexExists(const std::wstring& name)
    {
        // Null when no mutex of that name exists.
        HANDLE mutex = OpenMutexW(SYNCHRONIZE, FALSE, name.c_str());
        if (!mutex)
            return false;
        // Closed at once, since an open handle would itself keep the mutex alive for the later
        // checks that it is gone.
        CloseHandle(mutex);
        return true;
    }

    HGLOBAL out = nullptr;
    std::string runtime_;
};

// Only upper-case two-letter codes are recognised: "KR" gives 1042 but "kr" the default 1033;
// "en", unknown, three-letter, empty and null codes all come out as 1033.
TEST_F(SearchObject, LanguageCodesAreMatchedExactly)
{
    struct Case {
        const char* code;
        WORD langId;
    };
    const Case cases[] = {{"EN", 1033}, {"en", 1033}, {"KR", 1042}, {"kr", 1033},  {"AB", 1025}, {"HB", 1037},
                          {"CT", 3076}, {"UK", 1058}, {"XX", 1033}, {"ENG", 1033}, {"", 1033},   {nullptr, 1033}};
    for (const Case& c : cases)
        EXPECT_EQ(Searcher(c.code)->m_wLangId, c.langId) << (c.code ? c.code : "NULL");
}

// The text comes in English whatever language ID is asked for, 1042 and 0 included; ids without a
// text give an empty string.
TEST_F(SearchObject, TextsComeInEnglishWhateverTheLanguage)
{
    struct Case {
        UINT id;
        WORD langId;
        const wchar_t* text;
    };
    const Case cases[] = {
        {9030, 1033, L"Printer is not operating \r\nCheck printer connection status."},
        {9031, 1042, L"Printer value was changed \r\nCheck printer connection status."},
        {9061, 0, L"Authentication failed."},
        {9163, 1033, L"The \"%s\" device cannot be identified."},
        {9005, 1033, L""},
        {9087, 1049, L""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CBrisk2_SearcherDlg::GetMUIString(ScoutResourceModule(), c.id, c.langId), c.text) << c.id;
}

TEST_F(SearchObject, TheOptionDocumentIsReadAndTheDefaultFilterKeepsEverything)
{
    const wchar_t option[] = L"<option><appname>ORRIN</appname><dialogmode>5</dialogmode></option>";
    auto searcher = Searcher("EN", nullptr, option);
    EXPECT_EQ(searcher->m_strAppName, L"ORRIN");
    EXPECT_EQ(searcher->m_nDialogMode, 5);
    // The vendor name is not in the document; it is the object's own default.
    EXPECT_EQ(searcher->m_strVendor, L"Halvern");
    // With no filter argument, the default callback is set.
    EXPECT_EQ(searcher->m_pfnFilter, &CBrisk2_SearcherDlg::DefaultFilterCallback);
    // The object keeps the caller's variable itself for its output document.
    EXPECT_EQ(searcher->m_phOutXml, &out);
    // Without a document the dialog's defaults stay.
    EXPECT_EQ(Searcher("EN")->m_nDialogMode, 1);
}

// Objects with different application names and languages share the two mutexes named after the
// program path, and both mutexes are gone once both objects are destroyed.
TEST_F(SearchObject, EveryObjectOfTheHostProgramSharesTwoMutexesNamedAfterIt)
{
    const std::wstring name = HostName();
    EXPECT_FALSE(MutexExists(name));
    {
        auto first = Searcher("EN", nullptr, L"<option><appname>ONE</appname></option>");
        auto second = Searcher("KR", nullptr, L"<option><appname>TWO</appname></option>");
        ASSERT_NE(first->m_pAppMutex, nullptr);
        ASSERT_NE(first->m_pFindPrinterMutex, nullptr);
        EXPECT_TRUE(MutexExists(name));
        EXPECT_TRUE(MutexExists(name + L"_FindPrinter"));
        // One object's hold keeps the other out.
        ASSERT_EQ(WaitForSingleObject(first->m_pAppMutex, 0), WAIT_OBJECT_0);
        // Asked from another thread because a mutex is owned per thread and the owning thread
        // would get it again; the timeout shows the second object's handle refers to the same
        // mutex.
        std::thread other([&] { EXPECT_EQ(WaitForSingleObject(second->m_pAppMutex, 0), WAIT_TIMEOUT); });
        other.join();
        // Released before the objects close their handles.
        ReleaseMutex(first->m_pAppMutex);
    }
    // The objects close what they opened.
    EXPECT_FALSE(MutexExists(name));
    EXPECT_FALSE(MutexExists(name + L"_FindPrinter"));
}

// A handler that sets handled to 1 answers in place of the box; one that leaves it 0 is still told
// of the event, but the box is shown and the box's answer returned.
TEST_F(SearchObject, MessagesGoToTheCallersHandlerFirst)
{
    class Handler : public IAppHandler {
    public:
        int OnAddDevice(HGLOBAL, HGLOBAL*) override { return 1; }
        int OnControlEvent(const wchar_t* eventName, HGLOBAL document, const wchar_t* text, int* handled) override
        {
            events.push_back(eventName);
            documents.push_back(document);
            texts.push_back(text);
            // handled arrives as 0 on each call.
            EXPECT_EQ(*handled, 0);
            *handled = take ? 1 : 0;
            return answer;
        }
        bool take = true;
        int answer = 6;
        std::vector<std::wstring> events;
        std::vector<HGLOBAL> documents;
        std::vector<std::wstring> texts;
    } handler;
    // A box the handler leaves to the dialog is shown (and answered here).
    tessel::platform::ClearMessageBoxes();
    tessel::platform::SetMessageBoxResponder([](const tessel::platform::MessageBoxRecord&) { return IDRETRY; });
    auto searcher = Searcher("EN", &handler);
    // Handled: the handler's 6 is returned and no box is recorded.
    EXPECT_EQ(searcher->ShowMessageBox(L"addbtn.onclick", L"Do you want to add selected device(s)?", 4), 6);
    EXPECT_TRUE(tessel::platform::MessageBoxes().empty());
    out = reinterpret_cast<HGLOBAL>(0x5678);  // the current document, handed on as it is
    handler.take = false;
    handler.answer = 2;
    // Not handled: the handler's 2 is ignored and the responder's IDRETRY returned.
    EXPECT_EQ(searcher->ShowMessageBox(L"checkbox.onempty", L"Please check device.", 0), IDRETRY);
    out = nullptr;
    EXPECT_EQ(handler.events, (std::vector<std::wstring>{L"addbtn.onclick", L"checkbox.onempty"}));
    // The handler receives the output variable's current value each time, 0x5678 on the second
    // call.
    EXPECT_EQ(handler.documents, (std::vector<HGLOBAL>{nullptr, reinterpret_cast<HGLOBAL>(0x5678)}));
    // The message text is not passed on; the handler gets an empty text.
    EXPECT_EQ(handler.texts, (std::vector<std::wstring>{L"", L""}));
    // Without a handler the box answers; without a text there is none, and No.
    EXPECT_EQ(Searcher("EN")->ShowMessageBox(L"addbtn.onclick", L"text", 4), IDRETRY);
    // An empty text shows no box and gives 7, IDNO.
    EXPECT_EQ(Searcher("EN")->ShowMessageBox(L"addbtn.onclick", L"", 4), 7);
    const std::vector<tessel::platform::MessageBoxRecord> boxes = tessel::platform::MessageBoxes();
    // Two boxes: the unhandled one and the handler-less one with text; the empty-text call
    // recorded none.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, L"Please check device.");
    EXPECT_EQ(boxes[0].caption, L"Add Device");
    // The box keeps the type argument, 4, as given.
    EXPECT_EQ(boxes[1].type, 4u);
    // The responder and records are cleared so later tests start without them.
    tessel::platform::SetMessageBoxResponder({});
    tessel::platform::ClearMessageBoxes();
}

// Rows are copied onto the held records by position: held records past the rows stay, and rows
// past the held count are dropped.
TEST_F(SearchObject, TheRowsOverwriteTheHeldRecordsPositionByPosition)
{
    auto searcher = Searcher("EN");
    auto named = [](const wchar_t* name) {
        PrinterInfo record;
        record.devicename = name;
        return record;
    };
    searcher->m_printerList = {named(L"held 1"), named(L"held 2"), named(L"held 3")};
    *searcher->m_pListItems = {named(L"row 1"), named(L"row 2")};
    // Two rows over three held records: positions 0 and 1 are replaced and "held 3" is kept.
    searcher->UpdateInitPrinterInfoFromBuffer();
    ASSERT_EQ(searcher->m_printerList.size(), 3u);
    EXPECT_EQ(searcher->m_printerList[0].devicename, L"row 1");
    EXPECT_EQ(searcher->m_printerList[1].devicename, L"row 2");
    EXPECT_EQ(searcher->m_printerList[2].devicename, L"held 3");
    searcher->m_pListItems->push_back(named(L"row 3"));
    searcher->m_pListItems->push_back(named(L"row 4"));
    // Four rows over three held records: position 2 becomes "row 3", "row 4" is not added and the
    // size stays 3.
    searcher->UpdateInitPrinterInfoFromBuffer();
    EXPECT_EQ(searcher->m_printerList.size(), 3u);
    EXPECT_EQ(searcher->m_printerList[2].devicename, L"row 3");

    // Only a network device is asked for its MAC address.
    PrinterInfo local = named(L"USB");
    local.iotype = L"Local";
    local.ipaddress = L"USB001";
    EXPECT_TRUE(searcher->GetMacAddress(local).IsEmpty());
    local.iotype = L"network";
    // Still empty with the type in lower case and a USB port as the address.
    EXPECT_TRUE(searcher->GetMacAddress(local).IsEmpty());
}

// The command set counts as extended only when the CMD field's list, ended by ";", holds EXT;
// field names match in upper case only; the model is MDL's value up to its ";", empty when that
// ";" or the field is missing.
TEST(DeviceIdTexts, TheCommandSetAndTheModelAreFieldsEndedByASemicolon)
{
    const struct {
        const wchar_t* deviceId;
        int extended;
        const wchar_t* model;
    } cases[] = {
        {L"MFG:Halvern;CMD:PJL,EXT,PCL;MDL:LX-4200;", 1, L"LX-4200"},
        {L"MFG:Halvern;EXT:1;CMD:PJL;MDL:LX-4200", 0, L""},  // no ";" after the model
        {L"MFG:Halvern;MDL:LX-4200;CMD:PJL,EXT", 0, L"LX-4200"},
        {L"CMD:;EXT;", 0, L""},
        {L"cmd:EXT;mdl:x;", 0, L""},
        {L"MFG:Halvern;CMD:EXT;", 1, L""},  // no model field: no text from elsewhere
        {L"", 0, L""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CBrisk2_SearcherDlg::GetCommandSet(c.deviceId), c.extended) << Narrow(c.deviceId);
        EXPECT_EQ(CBrisk2_SearcherDlg::GetModelFromDeviceID(c.deviceId), c.model) << Narrow(c.deviceId);
    }
}

TEST(DeviceIdTexts, Base64OfRfc4648WithoutATerminator)
{
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {std::string("\xFF\xFE\0", 3), "//4A"},
    };
    for (const auto& [input, encoded] : cases) {
        // One byte longer than the encoding and filled with '#', so an untouched last '#' shows no
        // terminator was written.
        std::string buffer(encoded.size() + 1, '#');
        CBrisk2_SearcherDlg::Base64Encode(reinterpret_cast<const unsigned char*>(input.data()), buffer.data(),
                                          static_cast<int>(input.size()));
        // Standard alphabet with "=" padding: the single byte "f" gives "Zg==", and the bytes FF
        // FE 00 give "//4A".
        EXPECT_EQ(buffer, encoded + "#") << encoded;
    }
}

}  // namespace
}  // namespace scout_test
