// The export table as a host binds it: argument checks, result codes, the
// block free, and the answers of the dialog exports, whose work comes with
// the dialog.
#include <gtest/gtest.h>

#include "support/ScoutDlgHost.h"
#include "tessel/debug.h"
#include "win/error.h"
#include "win/globalmem.h"

namespace scout_test {
namespace {

using Exports = ScoutDlgExports;

class ExportTable : public ScoutDlgHost {};

// One debugger line that names the export.
int LinesNaming(const tessel::platform::DebugOutputCapture& capture, const std::wstring& name)
{
    int count = 0;
    for (const std::wstring& line : capture.Messages())
        count += line.find(L"ScoutDlg::" + name + L":") != std::wstring::npos ? 1 : 0;
    return count;
}

TEST_F(ExportTable, DialogExportsAnswerNotImplementedAndTouchNoOutput)
{
    tessel::platform::DebugOutputCapture capture;
    // A handle value the exports must leave alone (never dereferenced).
    HGLOBAL const untouched = reinterpret_cast<HGLOBAL>(0x1234);
    HGLOBAL out = untouched;
    int modal = 7;
    EXPECT_EQ(Call(&Exports::GetDeviceList, nullptr, WORD(0), nullptr, L"<option/>", &modal, &out, nullptr), 120);
    EXPECT_EQ(modal, 2);
    EXPECT_EQ(out, untouched);
    modal = 7;
    EXPECT_EQ(Call(&Exports::GetDeviceList2, nullptr, WORD(1033), nullptr, &modal, &out, nullptr), 120);
    EXPECT_EQ(modal, 2);
    modal = 7;
    EXPECT_EQ(Call(&Exports::GetDeviceList_LCode, nullptr, "EN", nullptr, &modal, &out, nullptr), 120);
    EXPECT_EQ(modal, 2);
    EXPECT_EQ(out, untouched);
    wchar_t buffer[4] = {L'a', L'b', L'c', 0};
    modal = 7;
    EXPECT_EQ(Call(&Exports::GetDeviceList3, nullptr, nullptr, WORD(0), nullptr, nullptr, &modal, buffer, 4, nullptr),
              120);
    EXPECT_EQ(modal, 2);
    EXPECT_STREQ(buffer, L"abc");
    // Without a modal result the answer is the same.
    EXPECT_EQ(Call(&Exports::GetDeviceList, nullptr, WORD(0), nullptr, nullptr, nullptr, nullptr, nullptr), 120);
    for (const wchar_t* name : {L"GetDeviceList2", L"GetDeviceList_LCode", L"GetDeviceList3"})
        EXPECT_EQ(LinesNaming(capture, name), 1) << Narrow(name);
    EXPECT_EQ(LinesNaming(capture, L"GetDeviceList"), 2);
}

TEST_F(ExportTable, StoredListExportsCheckTheirArgumentsFirst)
{
    tessel::platform::DebugOutputCapture capture;
    HGLOBAL out = nullptr;
    EXPECT_EQ(Call(&Exports::GetPrinterList, L"", &out), 6);
    EXPECT_EQ(Call(&Exports::GetPrinterList, nullptr, &out), 6);
    EXPECT_EQ(Call(&Exports::GetSelectedDevice, L"", &out), 6);
    EXPECT_EQ(Call(&Exports::RemoveDeviceList, nullptr), 6);
    EXPECT_EQ(Call(&Exports::RefreshDeviceList, L"", L"<option/>"), 6);
    EXPECT_EQ(Call(&Exports::MergeDevicelistXML, nullptr), 0);
    EXPECT_EQ(out, nullptr);
    for (const wchar_t* name :
         {L"GetPrinterList", L"GetSelectedDevice", L"RemoveDeviceList", L"RefreshDeviceList", L"MergeDevicelistXML"})
        EXPECT_EQ(LinesNaming(capture, name), 0) << Narrow(name);
}

TEST_F(ExportTable, QueryExportsRefuseAMissingInput)
{
    HGLOBAL out = nullptr;
    int online = 5;
    EXPECT_EQ(Call(&Exports::GetDeviceInformation, L"", &out, L"ORRIN"), 6);
    EXPECT_EQ(Call(&Exports::GetDeviceInformation, nullptr, &out, nullptr), 6);
    EXPECT_EQ(Call(&Exports::IsOnlineDevice, L"", L"ORRIN", &online), 6);
    EXPECT_EQ(online, 5);
    EXPECT_EQ(Call(&Exports::GetLocalDeviceInformation, nullptr, nullptr, &out), 6);
    EXPECT_EQ(Call(&Exports::GetMultiDeviceInformation, nullptr, L"ORRIN", &out, nullptr, 0), 6);
    // An empty ports document passes the check and finds nothing.
    EXPECT_EQ(Call(&Exports::GetMultiDeviceInformation, L"", L"ORRIN", &out, nullptr, 0), 0);
    EXPECT_EQ(out, nullptr);
    // Output pointers the caller leaves out are not written.
    EXPECT_EQ(Call(&Exports::IsOnlineDevice, L"USB001", nullptr, nullptr), 0);
    EXPECT_EQ(Call(&Exports::GetConnectedUSBDevices, nullptr), 0);
    EXPECT_EQ(Call(&Exports::GetDeviceInformation, L"host.invalid", nullptr, nullptr), 0);
}

TEST_F(ExportTable, FreeDeviceListFreesOnceAndClearsTheHandleWhateverHappens)
{
    HGLOBAL block = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, 8);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(Call(&Exports::FreeDeviceList, &block), 0);
    EXPECT_EQ(block, nullptr);
    EXPECT_EQ(Call(&Exports::FreeDeviceList, &block), 6);
    EXPECT_EQ(Call(&Exports::FreeDeviceList, nullptr), 6);
    // A handle the system refuses: its error, and the handle cleared anyway.
    HGLOBAL stale = GlobalAlloc(GMEM_MOVEABLE, 8);
    ASSERT_EQ(GlobalFree(stale), nullptr);
    HGLOBAL again = stale;
    EXPECT_EQ(Call(&Exports::FreeDeviceList, &again), ERROR_INVALID_HANDLE);
    EXPECT_EQ(again, nullptr);
}

TEST_F(ExportTable, SelfRegistrationHasNothingToRegister)
{
    void* object = reinterpret_cast<void*>(1);
    const CLSID anyClass = {0x12345678, 0x1234, 0x1234, {1, 2, 3, 4, 5, 6, 7, 8}};
    EXPECT_EQ(Call(&Exports::DllGetClassObject, anyClass, IID_IUnknown, &object), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(Call(&Exports::DllCanUnloadNow), S_OK);
    EXPECT_EQ(Call(&Exports::DllRegisterServer), S_OK);
    EXPECT_EQ(Call(&Exports::DllUnregisterServer), S_OK);
}

}  // namespace
}  // namespace scout_test
