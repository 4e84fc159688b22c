/*
 * Tests DeviceListUtil's singleton and MergeDeviceList, which keeps one record per printer key,
 * chooses between duplicates by a flag and an installed value, and returns the result sorted by
 * key.
 */
#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

#include "engine/util/DeviceListUtil.h"

namespace {

// A record with connectionKind 1 and a port name, used for the USB cases; Net leaves
// connectionKind at its default and sets an IP address instead.
DeviceInfoRecord Usb(const wchar_t* port, const wchar_t* name, bool flag = false)
{
    DeviceInfoRecord record;
    record.connectionKind = 1;
    record.portName = port;
    record.deviceName = name;
    record.spareFlag1 = flag;
    return record;
}

DeviceInfoRecord Net(const wchar_t* address, const wchar_t* name, int installed, bool flag = false)
{
    DeviceInfoRecord record;
    record.ipAddress = address;
    record.deviceName = name;
    // spareValue4 carries the installed state that the network cases choose by.
    record.spareValue4 = installed;
    record.spareFlag1 = flag;
    return record;
}

std::vector<CString> Names(const std::vector<DeviceInfoRecord>& records)
{
    std::vector<CString> names;
    for (const auto& r : records)
        names.push_back(r.deviceName);
    return names;
}

}  // namespace

TEST(DeviceListUtil, OneEntryPerPrinterInKeyOrder)
{
    struct Case {
        const char* what;
        std::vector<DeviceInfoRecord> in;
        std::vector<CString> names;
    } cases[] = {
        {"USB: a kept record with the flag stays", {Usb(L"USB001", L"a", true), Usb(L"USB001", L"b")}, {L"a"}},
        {"USB: otherwise the later one wins", {Usb(L"USB001", L"a"), Usb(L"USB001", L"b")}, {L"b"}},
        {"network: an uninstalled kept record yields", {Net(L"10.0.0.1", L"a", 0), Net(L"10.0.0.1", L"b", 0)}, {L"b"}},
        {"network: an installed kept record stays", {Net(L"10.0.0.1", L"a", 1), Net(L"10.0.0.1", L"b", 0)}, {L"a"}},
        {"network: a flagged later record wins", {Net(L"10.0.0.1", L"a", 1), Net(L"10.0.0.1", L"b", 0, true)}, {L"b"}},
        {"ordered by key",
         {Usb(L"USB002", L"u2"), Net(L"10.0.0.9", L"n9", 1), Usb(L"USB001", L"u1"), Net(L"10.0.0.1", L"n1", 1)},
         {L"n1", L"n9", L"u1", L"u2"}},
    };
    for (const Case& c : cases) {
        // out starts with a stale record, so the second check shows that the merge replaces the
        // list's contents instead of appending to them.
        std::vector<DeviceInfoRecord> out = {Usb(L"OLD", L"stale")};
        EXPECT_EQ(Names(DeviceListUtil::GetInstance()->MergeDeviceList(out, c.in)), c.names) << c.what;
        EXPECT_EQ(Names(out), c.names) << c.what;
    }
    // Releases the instance that GetInstance created.
    DeviceListUtil::ReleaseInstance();
}

TEST(DeviceListUtil, OneInstanceAcrossThreadsAndAfterRelease)
{
    std::vector<DeviceListUtil*> seen(8);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&, i] { seen[i] = DeviceListUtil::GetInstance(); });
    for (auto& t : threads)
        t.join();
    // Eight threads racing on the first GetInstance must all see one pointer.
    EXPECT_EQ(std::set<DeviceListUtil*>(seen.begin(), seen.end()).size(), 1u);
    DeviceListUtil::ReleaseInstance();
    DeviceListUtil::ReleaseInstance();  // nothing left to release
    // After release, GetInstance builds a new instance instead of returning null.
    EXPECT_NE(DeviceListUtil::GetInstance(), nullptr);
    DeviceListUtil::ReleaseInstance();
}
