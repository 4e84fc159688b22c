/*
 * Each USB ask opens the job's device through a JobDevice and closes it on return. It either reads
 * the IEEE-1284 ID and the version reply, or sends the vendor state request and decodes its
 * big-endian answer. Network asks go through a JobSnmpReader, which keeps the SNMP library started
 * from its construction to its destruction. UpdateReportOfValue turns the status object's octet
 * string into the same UpdateReport that the USB request fills. The remaining helpers set a job's
 * wait progress and its final success or timeout status.
 */
#include "engine/core/UpdateProbes.h"

#include <algorithm>
#include <cstdlib>
#include <cwchar>
#include <string>

#include "VorSNMP.h"
#include "engine/core/GetSNMPCommunity.h"
#include "engine/core/UpdateStatusRecord.h"
#include "engine/util/StringUtil.h"
#include "engine/util/UsbPrinterPorts.h"
#include "win/codepage.h"
#include "win/file.h"
#include "win/handle.h"
#include "win/usbprint.h"

namespace UpdateOid {
const char UpdateStatus[] = "1.3.6.1.4.1.32473.11.5.11.53.31.1.9.0";
const char UpdateVersion[] = "1.3.6.1.4.1.32473.11.5.11.53.31.1.7.0";
const char Version[] = "1.3.6.1.4.1.32473.11.5.1.1.1.2.0";
const char Model[] = "1.3.6.1.4.1.32473.11.5.1.1.1.1.0";
const char IpAddress[] = "1.3.6.1.4.1.32473.11.5.1.12.2.5.0";
const char DeviceId[] = "1.3.6.1.4.1.32473.11.5.1.1.1.26.0";
const char SysName[] = "1.3.6.1.2.1.1.5.0";
const char SysUpTime[] = "1.3.6.1.2.1.1.3.0";
}  // namespace UpdateOid

namespace {

// The first byte of every request that RequestUsbUpdateState sends.
constexpr BYTE kUpdateStateRequest = 0x33;

// The job's device opened for one ask, closed when the ask is done.
class JobDevice {
public:
    // The device is opened for reading and writing with shared access. A failed open leaves
    // INVALID_HANDLE_VALUE, which IsOpen rejects.
    explicit JobDevice(const UpgradeJob& job)
        : m_handle(CreateFileW(job.usbDevicePath, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr))
    {
    }
    ~JobDevice()
    {
        if (IsOpen())
            CloseHandle(m_handle);
    }
    JobDevice(const JobDevice&) = delete;
    JobDevice& operator=(const JobDevice&) = delete;

    // Both INVALID_HANDLE_VALUE and null count as closed, so the destructor never closes either of
    // them.
    bool IsOpen() const { return m_handle != INVALID_HANDLE_VALUE && m_handle != nullptr; }
    HANDLE Handle() const { return m_handle; }

private:
    HANDLE m_handle;
};

// The most significant byte comes first, so {0x00, 0x00, 0x03, 0x84} gives 900.
uint32_t BigEndian32(const BYTE* bytes)
{
    return (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) | (uint32_t{bytes[2]} << 8) | bytes[3];
}

// The leading digits of text in the base, 0 when there are none.
uint32_t LeadingNumber(const std::string& text, int base)
{
    return static_cast<uint32_t>(strtoul(text.c_str(), nullptr, base));
}

std::string Narrow(const CString& text)
{
    // Converts through the ANSI code page because the SNMP calls below take narrow C strings.
    return WideToMultiByte(std::wstring(text.GetString(), text.GetLength()), CP_ACP);
}

}  // namespace

// The version is asked for with whatever ID was read, so a failed ID read passes an empty ID on to
// the version call.
UsbVersionRead ReadUsbVersion(const UpgradeJob& job)
{
    UsbVersionRead read;
    JobDevice device(job);
    if (!device.IsOpen())
        return read;
    // Set before either read, so callers can tell a device that would not open from one that gave
    // no answers.
    read.opened = true;
    if (!GetDeviceID(device.Handle(), &read.deviceId))
        read.deviceId.Empty();
    if (!GetFWVersionFromDeviceID(device.Handle(), read.deviceId, &read.reply))
        read.reply.Empty();
    return read;
}

// Uses the ID already stored in job.deviceIdText instead of reading it again. It returns true once
// the device opens, even when the reply is empty.
bool ReadUsbVersionWithStoredId(const UpgradeJob& job, CString* reply)
{
    reply->Empty();
    JobDevice device(job);
    if (!device.IsOpen())
        return false;
    if (!GetFWVersionFromDeviceID(device.Handle(), job.deviceIdText, reply))
        reply->Empty();
    return true;
}

bool RequestUsbUpdateState(const UpgradeJob& job, size_t answerSize, UpdateReport* report)
{
    JobDevice device(job);
    if (!device.IsOpen())
        return false;
    // A 16-bit value, sent high byte first in bytes 1 and 2. For example, 0x1234 gives the request
    // {0x33, 0x12, 0x34, 0x00}.
    const unsigned value = static_cast<unsigned>(rand() | rand()) & 0xFFFF;
    BYTE request[4] = {kUpdateStateRequest, static_cast<BYTE>(value >> 8), static_cast<BYTE>(value), 0x00};
    // The buffer is at least 8 bytes so that the reads at offsets 0 and 4 stay inside it even when
    // answerSize is smaller. The driver is only offered answerSize bytes.
    std::vector<BYTE> answer(std::max<size_t>(answerSize, 8), 0);
    DWORD returned = 0;
    if (!DeviceIoControl(device.Handle(), IOCTL_USBPRINT_VENDOR_GET_COMMAND, request, sizeof request, answer.data(),
                         static_cast<DWORD>(answerSize), &returned, nullptr))
        return false;
    report->state = static_cast<int>(BigEndian32(answer.data()));
    // The duration is read only for an accepted state. For example, the answer 00 00 00 01 00 00
    // 03 84 gives state 1 and duration 900.
    report->duration = report->state == kUpdateAccepted ? BigEndian32(answer.data() + 4) : 0;
    return true;
}

UpdateReport UpdateReportOfValue(const SNMPDataType& value)
{
    UpdateReport report;
    // Any other data type keeps the default state of no verdict and a duration of 0.
    if (value.getDataType() != SNMP_SYNTAX_OCTET_STRING)
        return report;
    OctetString bytes;
    bytes = value;
    const std::string hex = bytes.toHexString();
    // The first eight hex digits are read as decimal, so a hex digit from a to f stops the number
    // early. For example, "0000000300000384" gives state 3 and duration 0x384, which is 900.
    report.state = static_cast<int>(LeadingNumber(hex.substr(0, 8), 10));
    // With eight digits or fewer the duration stays 0.
    if (hex.size() > 8)
        report.duration = LeadingNumber(hex.substr(8, 8), 16);
    return report;
}

// The job's ConnectionPort is the agent address.
JobSnmpReader::JobSnmpReader(const UpgradeJob& job) : JobSnmpReader(job.ConnectionPort)
{
}

// The community is read once for each reader. SNMPStartup here pairs with SNMPCleanup in the
// destructor, and the deleted copy operations keep those pairs one to one.
JobSnmpReader::JobSnmpReader(const CString& address) : m_address(Narrow(address))
{
    CString community;
    GetSNMPCommunity(&community);
    m_community = Narrow(community);
    SNMPStartup();
}

JobSnmpReader::~JobSnmpReader()
{
    SNMPCleanup();
}

// Each call builds its own manager and target and puts every OID into a single GET.
bool JobSnmpReader::Get(std::initializer_list<const char*> oids, std::vector<SNMPDataType>* values)
{
    SNMPManager manager;
    Target target;
    target.setAgentAddress(m_address.c_str());
    target.setReadCommunity(m_community.c_str());
    std::vector<VarBind> bindings(oids.size());
    size_t i = 0;
    for (const char* oid : oids)
        bindings[i++].setOID(OID(oid));
    ReqRespPDU pdu;
    pdu.setVarBindList(bindings.data(), static_cast<int>(bindings.size()));
    // On a failed request, values is left as the caller passed it.
    if (manager.get(pdu, target) != SNMP_RESULT_SUCCESS)
        return false;
    // A false return from the loop below can leave in values the objects read before the missing
    // one.
    values->clear();
    for (int n = 0; n < pdu.getVarBindCount(); ++n) {
        const SNMPDataType& value = pdu.getVarBind(n).getValue();
        // A v2c agent names a missing object in its answer; v1 fails the request.
        if (value.getDataType() >= SNMP_SYNTAX_NO_SUCH_OBJECT)
            return false;
        values->push_back(value);
    }
    return true;
}

bool JobSnmpReader::GetTexts(std::initializer_list<const char*> oids, std::vector<CString>* texts)
{
    std::vector<SNMPDataType> values;
    if (!Get(oids, &values))
        return false;
    texts->clear();
    for (const SNMPDataType& value : values)
        texts->push_back(CString(MultiByteToWide(value.toString(), CP_ACP).c_str()));
    return true;
}

int64_t LeadingDecimal(const CString& text)
{
    // wcstoll skips leading white space and accepts a sign, so "12345 ticks" gives 12345.
    return wcstoll(text.GetString(), nullptr, 10);
}

void ShowWaitProgress(UpgradeJob& job, float main, float sub)
{
    // Values below 99 pass unchanged, so 104.5 shows as 99 and 42 shows as 42.
    job.mainProgress = std::min(main, 99.0f);
    job.subProgress = std::min(sub, 99.0f);
}

void ReportUpdateSucceeded(UpgradeJob& job)
{
    job.mainProgress = 100;
    job.subProgress = 100;
    // The status is set before the registry record is marked, and a failed registry write does not
    // change the status.
    job.SetStatus(kStatusSucceeded, StatusText::Succeeded);
    MarkUpdateStatusDone(job.ConnectionPort);
}

void ReportUpdateTimedOut(UpgradeJob& job)
{
    // Progress is left where the wait reached.
    job.SetStatus(kStatusTimeout, StatusText::Timeout);
}
