// The hub and printer device paths: CreateFileW, the hub and printing-class
// I/O controls, and overlapped reads and writes with cancel.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <thread>

#include "tessel/clock.h"
#include "tessel/handle.h"
#include "tessel/usbbus.h"
#include "tessel/usbsimdevice.h"
#include "win/clock.h"
#include "win/event.h"
#include "win/file.h"
#include "win/handle.h"
#include "win/setupapi.h"
#include "win/usbioctl.h"
#include "win/usbprint.h"
#include "win/wait.h"

using namespace tessel::platform::usb;

namespace {

// A small printing-class device: a fixed device ID, vendor answers from a
// map, bulk OUT collected, bulk IN answered from a queue.
class TestPrinter : public SimDevice {
public:
    // The vendor and product ids come back as idVendor in the hub's connection information. The
    // strings are read back through the hub, where string 3 is the serial "TP0001".
    explicit TestPrinter(std::string id) : m_id(std::move(id))
    {
        SetIds(0x3A5C, 0x0042);
        SetStrings(L"Halvern", L"LX-4200", L"TP0001");
    }

    // Every bulk OUT payload is appended here in the order it arrives.
    std::vector<BYTE> received;
    // Bulk IN payloads waiting for a read, used first in, first out by HandleBulkIn.
    std::deque<std::vector<BYTE>> answers;
    // When set, a cancel completes the read with three bytes instead of aborting it, as if the
    // answer crossed the cancel.
    bool answerOnCancel = false;

    // If a read is already held, it completes at once with these bytes. Otherwise the bytes wait
    // in answers for the next read.
    void Answer(std::vector<BYTE> bytes)
    {
        if (auto read = Take(TransferType::BulkIn))
            read->Complete(0, std::move(bytes));
        else
            answers.push_back(std::move(bytes));
    }

protected:
    void HandleControl(const std::shared_ptr<Transfer>& t) override
    {
        const SetupPacket& s = t->Setup();
        if (s.requestType == 0xA1 && s.request == 0) {
            // The answer starts with a two-byte big-endian length that counts itself. For the
            // fixture's 24-character id this is 26, so the bytes are 0 and 26.
            size_t length = m_id.size() + 2;
            std::vector<BYTE> answer{static_cast<BYTE>(length >> 8), static_cast<BYTE>(length)};
            answer.insert(answer.end(), m_id.begin(), m_id.end());
            t->Complete(0, answer);
        } else if (s.requestType == 0xC1 && s.request == 0x42) {
            // Echoes the setup packet's value and the low byte of its index. The test's vendor
            // bytes 0x42, 0x12, 0x34, 0x00, 0x07 come back as 0x12, 0x34, 0x07.
            t->Complete(0, {static_cast<BYTE>(s.value >> 8), static_cast<BYTE>(s.value), static_cast<BYTE>(s.index)});
        } else if (s.requestType == 0xC1 && s.request == 0x44) {
            t->Complete(0, {});  // a request the printer accepts without answer bytes
        } else {
            // Any other request fails, and the caller sees ERROR_GEN_FAILURE as the call's error.
            t->Complete(ERROR_GEN_FAILURE);
        }
    }
    void HandleBulkOut(const std::shared_ptr<Transfer>& t) override
    {
        received.insert(received.end(), t->OutData().begin(), t->OutData().end());
        // Writes complete at once, so a write never pends on this device.
        t->Complete(0);
    }
    void HandleBulkIn(const std::shared_ptr<Transfer>& t) override
    {
        // With nothing queued, the read is held: it stays pending until Answer, a cancel, closing
        // the handle or an unplug ends it.
        if (answers.empty()) {
            Hold(t);
            return;
        }
        std::vector<BYTE> answer = std::move(answers.front());
        answers.pop_front();
        t->Complete(0, std::move(answer));
    }
    void HandleCancel(const std::shared_ptr<Transfer>& t) override
    {
        if (answerOnCancel)
            t->Complete(0, {9, 9, 9});
        else
            t->Complete(ERROR_OPERATION_ABORTED);
    }

private:
    std::string m_id;
};

// Each test gets a fresh bus: a 4-port root hub, the printer on port 1, port 2 empty, and a 2-port
// hub on port 3.
class UsbDeviceFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Installing the bus makes the file and device calls below reach its nodes. TearDown
        // removes it again.
        InstallBus(bus);
        root = bus->AddRootHub(4);
        printerNode = bus->Plug(root, 1, printer);
        externalHub = bus->AddHub(root, 3, 2);
    }
    void TearDown() override
    {
        InstallBus(nullptr);
        // The count taken when the fixture was built must match, so every handle a test opens must
        // be closed.
        EXPECT_EQ(tessel::platform::OpenHandleCount(), handles);
    }

    HANDLE Open(const std::wstring& path, DWORD access, DWORD share, DWORD flags = 0)
    {
        return CreateFileW(path.c_str(), access, share, nullptr, OPEN_EXISTING, flags, nullptr);
    }
    HANDLE OpenPrinter(DWORD flags = 0)
    {
        // Read and write with no sharing, so a second open of the printer meets a sharing
        // violation.
        return Open(bus->InterfacePath(printerNode), GENERIC_READ | GENERIC_WRITE, 0, flags);
    }

    size_t handles = tessel::platform::OpenHandleCount();
    std::shared_ptr<Bus> bus = std::make_shared<Bus>();
    std::shared_ptr<TestPrinter> printer = std::make_shared<TestPrinter>("MFG:Halvern;MDL:LX-4200;");
    NodeId root = 0;
    NodeId printerNode = 0;
    NodeId externalHub = 0;
};

TEST_F(UsbDeviceFileTest, HubAnswersNodeAndConnectionQueries)
{
    HANDLE hub = Open(bus->InterfacePath(root), GENERIC_WRITE, FILE_SHARE_WRITE);
    ASSERT_NE(hub, INVALID_HANDLE_VALUE);
    HANDLE again = Open(bus->InterfacePath(root), GENERIC_WRITE, FILE_SHARE_WRITE);
    EXPECT_NE(again, INVALID_HANDLE_VALUE) << "hubs are shared for writing";
    CloseHandle(again);

    USB_NODE_INFORMATION node{};
    DWORD returned = 0;
    // Node information comes back whole, with the number of ports of the root hub.
    ASSERT_TRUE(DeviceIoControl(hub, IOCTL_USB_GET_NODE_INFORMATION, &node, sizeof node, &node, sizeof node, &returned,
                                nullptr));
    EXPECT_EQ(returned, sizeof node);
    EXPECT_EQ(node.u.HubInformation.HubDescriptor.bNumberOfPorts, 4);

    struct {
        ULONG port;
        int status;
        bool isHub;
    } cases[] = {{1, DeviceConnected, false}, {2, NoDeviceConnected, false}, {3, DeviceConnected, true}};
    // Both connection controls are read through the EX layout here. The port number goes in the
    // first ULONG, and the same buffer receives the answer.
    for (DWORD code : {IOCTL_USB_GET_NODE_CONNECTION_INFORMATION_EX, IOCTL_USB_GET_NODE_CONNECTION_INFORMATION}) {
        for (const auto& c : cases) {
            BYTE buffer[365] = {};
            std::memcpy(buffer, &c.port, sizeof c.port);
            ASSERT_TRUE(DeviceIoControl(hub, code, buffer, sizeof buffer, buffer, sizeof buffer, &returned, nullptr));
            // Packed fields are read by value.
            auto* info = reinterpret_cast<USB_NODE_CONNECTION_INFORMATION_EX*>(buffer);
            ULONG index = info->ConnectionIndex;
            int status = info->ConnectionStatus;
            EXPECT_EQ(index, c.port);
            EXPECT_EQ(status, c.status) << c.port;
            EXPECT_EQ(info->DeviceIsHub != 0, c.isHub) << c.port;
            if (c.port == 1) {
                USHORT vendor = info->DeviceDescriptor.idVendor;
                ULONG pipes = info->NumberOfOpenPipes;
                EXPECT_EQ(vendor, 0x3A5C);
                EXPECT_EQ(pipes, 2u);
                // A fixed 35 bytes plus 11 for each of the printer's two open pipes, 57 in all.
                EXPECT_EQ(returned, 35u + 2 * 11);
            }
        }
    }
    // The root hub has only four ports, so port 5 is refused as a bad parameter.
    ULONG bad = 5;
    BYTE buffer[365] = {};
    std::memcpy(buffer, &bad, sizeof bad);
    EXPECT_FALSE(DeviceIoControl(hub, IOCTL_USB_GET_NODE_CONNECTION_INFORMATION_EX, buffer, sizeof buffer, buffer,
                                 sizeof buffer, &returned, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    // A printing-class control sent to a hub is not a function the hub has.
    EXPECT_FALSE(DeviceIoControl(hub, IOCTL_USBPRINT_GET_1284_ID, nullptr, 0, buffer, 16, &returned, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FUNCTION));

    // This makes the root's node-information control fail with the given error.
    bus->FailIoControl(root, IOCTL_USB_GET_NODE_INFORMATION, ERROR_GEN_FAILURE);
    EXPECT_FALSE(DeviceIoControl(hub, IOCTL_USB_GET_NODE_INFORMATION, &node, sizeof node, &node, sizeof node, &returned,
                                 nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_GEN_FAILURE));
    CloseHandle(hub);
}

TEST_F(UsbDeviceFileTest, HubReadsStringsAndDriverKeysOfItsPorts)
{
    HANDLE hub = Open(bus->InterfacePath(root), GENERIC_WRITE, FILE_SHARE_WRITE);
    BYTE request[1040] = {};
    auto* r = reinterpret_cast<USB_DESCRIPTOR_REQUEST*>(request);
    r->ConnectionIndex = 1;
    r->SetupPacket.wValue = 0x0303;  // string 3: the serial number
    // wLength asks for more than the string holds. Only the descriptor's real length comes back.
    r->SetupPacket.wLength = 1028;
    DWORD returned = 0;
    ASSERT_TRUE(DeviceIoControl(hub, IOCTL_USB_GET_DESCRIPTOR_FROM_NODE_CONNECTION, request, sizeof request, request,
                                sizeof request, &returned, nullptr));
    // The request header of 12 bytes (connection index and setup packet), then the descriptor: a
    // 2-byte header and "TP0001" as six UTF-16 characters, 26 in all.
    EXPECT_EQ(returned, 12u + 2 + 12);
    // bLength 14 is the 2-byte header plus the 12 bytes of text.
    EXPECT_EQ(r->Data[0], 14);
    EXPECT_EQ(r->Data[1], USB_STRING_DESCRIPTOR_TYPE);
    // The first character in UTF-16 little-endian: 'T' and then a zero high byte.
    EXPECT_EQ(r->Data[2], 'T');
    EXPECT_EQ(r->Data[3], 0);

    r->SetupPacket.wValue = 0x0309;  // no such string: the device stalls
    EXPECT_FALSE(DeviceIoControl(hub, IOCTL_USB_GET_DESCRIPTOR_FROM_NODE_CONNECTION, request, sizeof request, request,
                                 sizeof request, &returned, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_GEN_FAILURE));

    BYTE names[8192] = {};
    // The first ULONG names port 1, and the buffer is large enough for the whole name.
    ULONG header[2] = {1, sizeof names};
    std::memcpy(names, header, sizeof header);
    ASSERT_TRUE(DeviceIoControl(hub, IOCTL_USB_GET_NODE_CONNECTION_DRIVERKEY_NAME, names, sizeof names, names,
                                sizeof names, &returned, nullptr));
    auto* key = reinterpret_cast<USB_NODE_CONNECTION_DRIVERKEY_NAME*>(names);
    EXPECT_EQ(std::wstring(key->DriverKeyName), bus->DriverKey(printerNode));
    // With room for the name, the bytes returned equal ActualLength.
    EXPECT_EQ(returned, ULONG(key->ActualLength));

    // Too small for the name: only the size needed comes back.
    USB_NODE_CONNECTION_DRIVERKEY_NAME small{1, 0, {0}};
    ASSERT_TRUE(DeviceIoControl(hub, IOCTL_USB_GET_NODE_CONNECTION_DRIVERKEY_NAME, &small, sizeof small, &small,
                                sizeof small, &returned, nullptr));
    ULONG smallLength = small.ActualLength;
    ULONG keyLength = key->ActualLength;
    EXPECT_EQ(smallLength, keyLength);
    // Only the fixed structure comes back, carrying the length a second call would need.
    EXPECT_EQ(returned, sizeof small);
    CloseHandle(hub);
}

TEST_F(UsbDeviceFileTest, PrinterOpensFollowShareModesAndFaults)
{
    std::wstring path = bus->InterfacePath(printerNode);
    HANDLE first = OpenPrinter();
    ASSERT_NE(first, INVALID_HANDLE_VALUE);
    // The first handle was opened without sharing, so the second open is refused.
    EXPECT_EQ(OpenPrinter(), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    CloseHandle(first);

    // The same path in another case and with the "\\.\" prefix.
    std::wstring other = path;
    other[2] = L'.';
    for (auto& c : other)
        c = static_cast<wchar_t>(towupper(c));
    // The first handle is closed, so this open succeeds. This shows that the path matches
    // regardless of case and prefix.
    HANDLE shared = Open(other, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE);
    EXPECT_NE(shared, INVALID_HANDLE_VALUE);
    CloseHandle(shared);

    // While held, the printer counts as in use, and opens fail as a sharing violation.
    bus->Hold(printerNode);
    EXPECT_EQ(OpenPrinter(), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    bus->Release(printerNode);
    bus->FailOpen(printerNode, ERROR_ACCESS_DENIED);
    EXPECT_EQ(OpenPrinter(), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    // An error of 0 clears the injected failure, so the next open fails only because of the
    // changed path.
    bus->FailOpen(printerNode, 0);
    EXPECT_EQ(Open(path + L"x", GENERIC_READ, 0), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST_F(UsbDeviceFileTest, PrintingClassControls)
{
    HANDLE device = OpenPrinter();
    ASSERT_NE(device, INVALID_HANDLE_VALUE);
    BYTE buffer[256] = {};
    DWORD returned = 0;
    const std::string id = "MFG:Halvern;MDL:LX-4200;";

    ASSERT_TRUE(
        DeviceIoControl(device, IOCTL_USBPRINT_GET_1284_ID, nullptr, 0, buffer, sizeof buffer, &returned, nullptr));
    // The raw id with its two-byte length in front: 24 + 2 = 26 bytes.
    EXPECT_EQ(returned, id.size() + 2);
    EXPECT_EQ(buffer[0], 0);
    EXPECT_EQ(buffer[1], id.size() + 2);

    PAR_DEVICE_ID_SIZE_INFORMATION size{};
    ASSERT_TRUE(
        DeviceIoControl(device, IOCTL_PAR_QUERY_DEVICE_ID_SIZE, nullptr, 0, &size, sizeof size, &returned, nullptr));
    // The parallel-port form is the id with a terminating zero: 24 + 1 = 25.
    EXPECT_EQ(size.DeviceIdSize, id.size() + 1);
    // The 0xEE fill means the string comparison stops only at a zero the call wrote.
    std::memset(buffer, 0xEE, sizeof buffer);
    ASSERT_TRUE(
        DeviceIoControl(device, IOCTL_PAR_QUERY_DEVICE_ID, nullptr, 0, buffer, sizeof buffer, &returned, nullptr));
    EXPECT_EQ(returned, id.size() + 1);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer)), id);
    // A 5-byte buffer is too small: the call fails with ERROR_MORE_DATA but still fills all 5
    // bytes.
    EXPECT_FALSE(DeviceIoControl(device, IOCTL_PAR_QUERY_DEVICE_ID, nullptr, 0, buffer, 5, &returned, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MORE_DATA));
    EXPECT_EQ(returned, 5u);

    BYTE vendor[5] = {0x42, 0x12, 0x34, 0x00, 0x07};
    ASSERT_TRUE(DeviceIoControl(device, IOCTL_USBPRINT_VENDOR_GET_COMMAND, vendor, sizeof vendor, buffer, 16, &returned,
                                nullptr));
    EXPECT_EQ(returned, 3u);
    EXPECT_EQ(buffer[0], 0x12);
    EXPECT_EQ(buffer[1], 0x34);
    EXPECT_EQ(buffer[2], 0x07);
    vendor[0] = 0x44;
    // Starting from 99 shows that a command answered with no bytes really writes 0.
    returned = 99;
    EXPECT_TRUE(DeviceIoControl(device, IOCTL_USBPRINT_VENDOR_GET_COMMAND, vendor, sizeof vendor, buffer, 16, &returned,
                                nullptr));
    EXPECT_EQ(returned, 0u);
    // Request 0x43 is not handled by HandleControl, so the device fails it.
    vendor[0] = 0x43;
    EXPECT_FALSE(DeviceIoControl(device, IOCTL_USBPRINT_VENDOR_GET_COMMAND, vendor, sizeof vendor, buffer, 16,
                                 &returned, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_GEN_FAILURE));
    // A hub control sent to the printer is not one of its functions.
    EXPECT_FALSE(DeviceIoControl(device, IOCTL_USB_GET_NODE_INFORMATION, nullptr, 0, buffer, 76, &returned, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FUNCTION));
    bus->FailIoControl(printerNode, IOCTL_USBPRINT_GET_1284_ID, ERROR_CRC);
    EXPECT_FALSE(DeviceIoControl(device, IOCTL_USBPRINT_GET_1284_ID, nullptr, 0, buffer, 64, &returned, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CRC));
    CloseHandle(device);
}

class Overlapped {
public:
    // A manual-reset event that starts signalled, so a test can see a request reset it when it
    // starts.
    Overlapped() { ov.hEvent = CreateEventW(nullptr, TRUE, TRUE, nullptr); }
    ~Overlapped() { CloseHandle(ov.hEvent); }
    bool Signalled() const { return WaitForSingleObject(ov.hEvent, 0) == WAIT_OBJECT_0; }
    OVERLAPPED ov{};
};

TEST_F(UsbDeviceFileTest, OverlappedReadPendsUntilTheDeviceAnswers)
{
    HANDLE device = OpenPrinter(FILE_FLAG_OVERLAPPED);
    Overlapped o;
    BYTE data[64] = {};
    // Done starts at 77 so the later checks show what the calls wrote.
    DWORD done = 77;
    EXPECT_FALSE(ReadFile(device, data, sizeof data, &done, &o.ov));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_IO_PENDING));
    EXPECT_FALSE(o.Signalled()) << "the event is reset when the request starts";
    // Without waiting, an unfinished request reports ERROR_IO_INCOMPLETE.
    EXPECT_FALSE(GetOverlappedResult(device, &o.ov, &done, FALSE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_IO_INCOMPLETE));

    // The answer comes from another thread while GetOverlappedResult waits, and completes the held
    // read.
    std::thread answer([this] { printer->Answer({1, 2, 3}); });
    ASSERT_TRUE(GetOverlappedResult(device, &o.ov, &done, TRUE));
    answer.join();
    EXPECT_TRUE(o.Signalled());
    EXPECT_EQ(done, 3u);
    EXPECT_EQ(data[2], 3);

    // Answered at once: the call succeeds and the event is set too.
    printer->answers.push_back({4});
    EXPECT_TRUE(ReadFile(device, data, sizeof data, &done, &o.ov));
    EXPECT_EQ(done, 1u);
    EXPECT_TRUE(o.Signalled());

    // HandleBulkOut completes at once, so even an overlapped write of 10000 bytes succeeds in the
    // call itself.
    BYTE out[10000];
    EXPECT_TRUE(WriteFile(device, out, sizeof out, &done, &o.ov));
    EXPECT_EQ(done, sizeof out);
    EXPECT_EQ(printer->received.size(), sizeof out);
    CloseHandle(device);
}

TEST_F(UsbDeviceFileTest, CancelEndsPendingRequestsUnlessTheyCompleted)
{
    HANDLE device = OpenPrinter(FILE_FLAG_OVERLAPPED);
    BYTE data[64];
    DWORD done = 0;
    // First the cancel wins and the read aborts. Then the device answers as the cancel arrives,
    // and the read succeeds with 3 bytes.
    for (bool crossed : {false, true}) {
        printer->answerOnCancel = crossed;
        Overlapped o;
        ASSERT_FALSE(ReadFile(device, data, sizeof data, &done, &o.ov));
        ASSERT_TRUE(CancelIo(device));
        EXPECT_EQ(WaitForSingleObject(o.ov.hEvent, INFINITE), WAIT_OBJECT_0);
        EXPECT_EQ(GetOverlappedResult(device, &o.ov, &done, FALSE), crossed ? TRUE : FALSE);
        EXPECT_EQ(GetLastError(), crossed ? 0u : static_cast<DWORD>(ERROR_OPERATION_ABORTED));
        EXPECT_EQ(done, crossed ? 3u : 0u);
    }
    // Closing the handle ends what is still pending.
    printer->answerOnCancel = false;
    Overlapped o;
    ASSERT_FALSE(ReadFile(device, data, sizeof data, &done, &o.ov));
    // Closing the handle ends the read that is still pending, so its event is set and Internal no
    // longer holds STATUS_PENDING.
    CloseHandle(device);
    EXPECT_TRUE(o.Signalled());
    EXPECT_EQ(o.ov.Internal != STATUS_PENDING, true);
}

TEST_F(UsbDeviceFileTest, UnplugLeavesHandlesDeadEvenWhenTheDeviceComesBack)
{
    std::wstring path = bus->InterfacePath(printerNode);
    HANDLE device = OpenPrinter(FILE_FLAG_OVERLAPPED);
    Overlapped o;
    BYTE data[64];
    DWORD done = 0;
    ASSERT_FALSE(ReadFile(device, data, sizeof data, &done, &o.ov));
    // Unplugging ends the pending read with ERROR_DEVICE_NOT_CONNECTED.
    ASSERT_TRUE(bus->Unplug(printerNode));
    EXPECT_FALSE(GetOverlappedResult(device, &o.ov, &done, TRUE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DEVICE_NOT_CONNECTED));
    EXPECT_FALSE(WriteFile(device, data, 4, &done, &o.ov));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DEVICE_NOT_CONNECTED));
    // The path is gone while the device is away, so a new open finds nothing.
    EXPECT_EQ(Open(path, GENERIC_READ, 0), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

    // Back on its port under the same path: only a new handle reaches it.
    printerNode = bus->Plug(root, 1, printer);
    ASSERT_EQ(bus->InterfacePath(printerNode), path);
    // The old handle stays dead even though the same path exists again.
    EXPECT_FALSE(WriteFile(device, data, 4, &done, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DEVICE_NOT_CONNECTED));
    DWORD returned = 0;
    EXPECT_FALSE(
        DeviceIoControl(device, IOCTL_USBPRINT_GET_1284_ID, nullptr, 0, data, sizeof data, &returned, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DEVICE_NOT_CONNECTED));
    CloseHandle(device);
    // The old handle is closed, so an open without sharing succeeds and reaches the device again.
    HANDLE again = Open(path, GENERIC_READ | GENERIC_WRITE, 0);
    ASSERT_NE(again, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(WriteFile(again, data, 4, &done, nullptr));
    CloseHandle(again);
}

TEST_F(UsbDeviceFileTest, SynchronousRequestsTimeOutOnTheLayersClock)
{
    tessel::platform::VirtualClock clock;
    // With the virtual clock installed, the timeout of a synchronous read runs on time the test
    // controls.
    clock.Install();
    HANDLE device = OpenPrinter();
    BYTE data[64];
    DWORD done = 0;
    BOOL result = TRUE;
    DWORD error = 0;
    std::thread reader([&] {
        result = ReadFile(device, data, sizeof data, &done, nullptr);
        error = GetLastError();
    });
    // Waiting until the reader is in its timed wait means the advance cannot come before the wait
    // starts.
    ASSERT_TRUE(clock.AwaitTimedWaiters(1));
    // Advancing 60000 ms ends the read with ERROR_SEM_TIMEOUT, since no answer is queued.
    clock.Advance(60000);
    reader.join();
    EXPECT_FALSE(result);
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_SEM_TIMEOUT));
    // The timed-out read no longer waits at the device.
    EXPECT_EQ(printer->PendingCount(), 0u);
    CloseHandle(device);
    clock.Uninstall();
}

}  // namespace
