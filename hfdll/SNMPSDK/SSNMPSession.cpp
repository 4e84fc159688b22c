/*
 * Opens one net-snmp single session to a host and turns its answers into SSNMPHost values for a
 * functor. init resolves the host only to pick the protocol: an IPv6 address gets SNMPv2c and a
 * "udp6:[...]" peer name, anything else SNMPv1 and the host text itself. It opens the session
 * under the application lock, then the session lock, while net-snmp's client-address default
 * briefly holds the local name. An answer travels through SessionCallback, then handleAnswer,
 * where a sender already heard for the current request is dropped. Each variable is decoded by its
 * descriptor, or by its tag when none matches, through the static getOid*Value decoders that
 * SSNMPRequest also uses.
 */
#include "hfdll/SNMPSDK/SSNMPSession.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>

#include "hfdll/Common/SReport.h"
#include "hfdll/HFStringConversion.h"
#include "hfdll/NetSDK/SEndpoint.h"
#include "hfdll/NetSDK/SIPAddress.h"
#include "hfdll/NetSDK/SResolver.h"
#include "hfdll/SNMPSDK/SSNMPApp.h"
#include "hfdll/SNMPSDK/SSNMPOid.h"

namespace HalvernFramework::SNMPSDK {

namespace {

// The session lock: taken after the application lock around opening and
// closing sessions. Exists from library load to unload.
struct SessionLockHolder {
    SessionLockHolder() : section(new CriticalSection()) {}
    ~SessionLockHolder() { delete section; }
    CriticalSection* section;
};
const SessionLockHolder g_sessionLock;

// An empty wide string gives an empty result without calling the converter.
Inner::THFString<char> ToAnsi(const Inner::THFString<wchar_t>& text)
{
    Inner::THFString<char> out;
    if (!text.isEmpty())
        HFStringConversion::Wide2AString(out, &text[0]);
    return out;
}

// Gives a literal "" instead of indexing an empty string, so logging and string concatenation
// always get a pointer.
const char* TextOrEmpty(const Inner::THFString<char>& text)
{
    return text.isEmpty() ? "" : &text[0];
}

// Printable text as net-snmp would show it unquoted: every character
// printable or white space, a final NUL allowed; here in UTF-8.
bool IsPrintableUtf8(const unsigned char* bytes, size_t length)
{
    Inner::THFString<wchar_t> probe;
    // The conversion only rejects bytes that are not valid UTF-8; probe itself is thrown away.
    if (!HFStringConversion::Utf82WString(probe, reinterpret_cast<const char*>(bytes), static_cast<unsigned>(length)))
        return false;
    // Bytes of 0x80 and above pass this check, since the UTF-8 test above has already accepted
    // them.
    for (size_t i = 0; i < length; ++i) {
        const unsigned char c = bytes[i];
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r')
            return false;
        if (c == 0x7F)
            return false;
    }
    return true;
}

}  // namespace

// m_callback is true only for a non-null callback, and m_countsAnswers stays false, so
// executeAsync restarts its silence after every read on such a session.
SSNMPSession::SSNMPSession(const SSNMPHost& host, Callback callback, void* magic,
                           const std::vector<SSNMPOidDesc>& descs, const Inner::THFString<wchar_t>& community,
                           unsigned long timeout)
    : m_session(nullptr), m_host(host), m_callback(callback != nullptr), m_abort(false), m_descs(descs),
      m_community(community)
{
    init(callback, magic, timeout);
}

// Routes answers through SessionCallback with the functor as magic, and counts answers so
// executeAsync can tell a new answer from silence.
SSNMPSession::SSNMPSession(const SSNMPHost& host, ISSNMPFunctor& functor, const std::vector<SSNMPOidDesc>& descs,
                           const Inner::THFString<wchar_t>& community, unsigned long timeout)
    : m_session(nullptr), m_host(host), m_callback(true), m_abort(false), m_countsAnswers(true), m_descs(descs),
      m_community(community)
{
    init(SessionCallback, &functor, timeout);
}

// A session without a call-back is the only kind SSNMPRequest accepts for REQUEST_SYNC.
SSNMPSession::SSNMPSession(const SSNMPHost& host, const std::vector<SSNMPOidDesc>& descs,
                           const Inner::THFString<wchar_t>& community, unsigned long timeout)
    : m_session(nullptr), m_host(host), m_callback(false), m_abort(false), m_descs(descs), m_community(community)
{
    init(nullptr, nullptr, timeout);
}

SSNMPSession::~SSNMPSession()
{
    if (!m_session)
        return;
    int closed;
    {
        // Same lock order as init, application lock first, so the two never take them in opposite
        // order.
        SSNMPAppLock lock;
        CriticalSectionLock sessionLock(g_sessionLock.section);
        closed = snmp_sess_close(m_session);
    }
    // snmp_sess_close returns 0 on failure; it is only reported here, because a destructor must
    // not throw.
    if (closed == 0)
        Inner::Report(kSnmpReportModule, L"ERROR: SSNMPSession ::snmp_close() failed");
    else
        Inner::Report(kSnmpReportModule, L"SSNMPSession closed");
}

void SSNMPSession::init(Callback callback, void* magic, unsigned long timeout)
{
    snmp_session record;
    snmp_sess_init(&record);

    NetSDK::SResolver resolver;
    NetSDK::SHostEntry entry;
    // Failure to resolve ends construction with CreateFailedException, so no half-open session is
    // left behind.
    if (resolver.resolveHostSingle(m_host.getIpAddress(), entry) != NetSDK::SNetRes::SUCCESS) {
        Inner::Report(kSnmpReportModule, L"ERROR: SSNMPSession::init: Cannot convert dns (%ts) to ip address",
                      m_host.getIpAddress().isEmpty() ? L"" : &m_host.getIpAddress()[0]);
        throw CreateFailedException();
    }
    NetSDK::SIPAddress address = entry.endpoint().address();
    if (address.family() == NetSDK::SNet::IPv6) {
        record.version = SNMP_VERSION_2c;
        Inner::THFString<char> text = ToAnsi(address.toString(false));
        std::string peer = std::string("udp6:[") + TextOrEmpty(text) + "]";
        m_peerName.assign(peer.c_str());
    } else {
        record.version = SNMP_VERSION_1;
        // For IPv4 the host text is passed as given, not the resolved address, and net-snmp
        // resolves it itself.
        m_peerName = ToAnsi(m_host.getIpAddress());
    }
    // The record points into m_peerName, m_communityName and m_localName, which are members so the
    // text lives as long as this object.
    record.peername = m_peerName.isEmpty() ? nullptr : &m_peerName[0];

    m_communityName = ToAnsi(m_community);
    record.community =
        reinterpret_cast<u_char*>(m_communityName.isEmpty() ? const_cast<char*>("") : &m_communityName[0]);
    record.community_len = m_communityName.length();
    // One retry means two tries per request, and exchangeBound multiplies by that count.
    record.retries = 1;
    // net-snmp takes microseconds: a timeout of 3000 ms becomes 3,000,000, and exchangeBound turns
    // that back into 3000 × 2 tries = 6000 ms.
    record.timeout = static_cast<long>(timeout) * 1000;
    record.callback = callback;
    record.callback_magic = magic;
    // handleAnswer reads this pointer back from the session net-snmp passes it, to reach
    // m_senders, m_descs and the counters.
    record.myvoid = this;

    m_localName = ToAnsi(m_host.getLocalIpAddress());
    record.localname = m_localName.isEmpty() ? nullptr : &m_localName[0];

    Inner::Report(kSnmpReportModule,
                  L"SNMP Session: version %d\n  Number of retries: %d\n  Timeout:  %d\n  Flags:    %d\n"
                  L"  Peer name: %s\n  Port num:  %d\n  Local Name: %s\n  Local Port: %d\n  Community:  %s",
                  static_cast<int>(record.version), record.retries, static_cast<int>(record.timeout),
                  static_cast<int>(record.flags), TextOrEmpty(m_peerName), SNMP_PORT, TextOrEmpty(m_localName),
                  static_cast<int>(record.local_port), TextOrEmpty(m_communityName));

    const wchar_t* localText = m_host.getLocalIpAddress().isEmpty() ? L"" : &m_host.getLocalIpAddress()[0];
    const wchar_t* hostText = m_host.getIpAddress().isEmpty() ? L"" : &m_host.getIpAddress()[0];
    {
        SSNMPAppLock lock;
        // Other opens through this code take the same locks, so none of them sees this session's
        // local address as its client default.
        CriticalSectionLock sessionLock(g_sessionLock.section);
        // net-snmp binds a client socket to its client address; the local
        // name of the session is that address for this one open.
        const char* previous = netsnmp_ds_get_string(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_CLIENT_ADDR);
        // The old default is copied before the set replaces it, so it can be put back afterwards.
        std::string saved = previous ? previous : "";
        const bool hadPrevious = previous != nullptr;
        netsnmp_ds_set_string(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_CLIENT_ADDR, record.localname);
        m_session = snmp_sess_open(&record);
        // The default is restored, or cleared when there was none, before the failure check, so a
        // failed open leaves it as it was too.
        netsnmp_ds_set_string(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_CLIENT_ADDR, hadPrevious ? saved.c_str() : nullptr);
        if (!m_session) {
            Inner::Report(kSnmpReportModule,
                          L"ERROR: SSNMPSession::init: ::snmp_sess_open() failed for address [%ts]/[%ts]", localText,
                          hostText);
            int systemError = 0;
            int snmpError = 0;
            char* text = nullptr;
            // snmp_error allocates text, which is freed with free once it has been reported.
            snmp_error(&record, &systemError, &snmpError, &text);
            Inner::Report(kSnmpReportModule, L"ERROR: SSNMPSession::init: ::snmp_sess_open(), error %d/%d '%s'",
                          systemError, snmpError, text ? text : "");
            std::free(text);
            throw CreateFailedException();
        }
    }
    Inner::Report(kSnmpReportModule, L"SSNMPSession opened for address [%ts]/[%ts]", localText, hostText);
}

// magic is the functor that the functor constructor registered. Operations other than a received
// message return 1 without reaching the functor.
int SSNMPSession::SessionCallback(int operation, snmp_session* session, int, snmp_pdu* pdu, void* magic)
{
    Inner::Report(kSnmpReportModule, L"SSNMPSession::SessionCallback: operation = %d", operation);
    if (operation != NETSNMP_CALLBACK_OP_RECEIVED_MESSAGE) {
        Inner::Report(kSnmpReportModule,
                      L"SSNMPSession::SessionCallback: operation != NETSNMP_CALLBACK_OP_RECEIVED_MESSAGE");
        return 1;
    }
    // No exception may cross net-snmp's C code: the answer is dropped instead.
    try {
        return handleAnswer(session, pdu, *static_cast<ISSNMPFunctor*>(magic));
    } catch (...) {
        Inner::Report(kSnmpReportModule, L"[ERROR] SSNMPSession::SessionCallback: answer dropped after an exception");
        return 0;
    }
}

int SSNMPSession::handleAnswer(snmp_session* session, snmp_pdu* pdu, ISSNMPFunctor& functor)
{
    Inner::Report(kSnmpReportModule, L"SSNMPSession::SessionCallback: pdu->errstat = %d",
                  static_cast<int>(pdu->errstat));
    // Answers with an error status return before the count rises, so in executeAsync they count as
    // silence.
    if (pdu->errstat != 0)
        return 0;
    SSNMPSession* self = static_cast<SSNMPSession*>(session->myvoid);
    netsnmp_transport* transport = self ? snmp_sess_transport(self->m_session) : nullptr;
    // Without a transport there is no source address to read, and the call-back returns 1 without
    // decoding anything.
    if (!transport) {
        Inner::Report(kSnmpReportModule,
                      L"SSNMPSession::SessionCallback: Stop receive answers from our request (transport == NULL)");
        return 1;
    }
    // The transport's own formatting is for the log only; its text is freed straight away.
    if (transport->f_fmtaddr) {
        char* formatted = transport->f_fmtaddr(transport, pdu->transport_data, pdu->transport_data_length);
        Inner::Report(kSnmpReportModule, L"SSNMPSession::SessionCallback: formatted address: %s",
                      formatted ? formatted : "");
        std::free(formatted);
    }
    Inner::THFString<wchar_t> address;
    if (!formatAddress(transport, pdu->transport_data, static_cast<int>(pdu->transport_data_length), address)) {
        Inner::Report(kSnmpReportModule, L"[ERROR] SSNMPSession::SessionCallback: no source address, answer dropped");
        return 0;
    }
    Inner::Report(kSnmpReportModule, L"SSNMPSession::SessionCallback: ipaddress = %ts", &address[0]);
    // An agent that repeats its answer is heard once.
    if (!self->m_senders.insert(address).second) {
        Inner::Report(kSnmpReportModule, L"SSNMPSession::SessionCallback: answer repeated, dropped");
        return 0;
    }
    // The count rises before decoding, so a sender still counts when none of its variables
    // decodes.
    ++self->m_answerCount;

    SSNMPHost host(address, self->m_host.getLocalIpAddress());
    for (const variable_list* var = pdu->variables; var; var = var->next_variable) {
        SSNMPOid oid(var->name, static_cast<unsigned>(var->name_length));
        const SSNMPOidDesc* desc = nullptr;
        // A linear search by OID text; the first matching descriptor wins.
        for (const SSNMPOidDesc& candidate : self->m_descs) {
            if (candidate.getName().compare(oid.getName()) == 0) {
                desc = &candidate;
                break;
            }
        }
        SSNMPOidValue value(desc ? *desc : SSNMPOidDesc(oid.getName(), typeOfTag(var, oid.getName())));
        // Variables that fail to decode are left out, and for a repeated OID emplace keeps the
        // first value.
        if (getOidValue(var, value))
            host.getOidValues().emplace(oid.getName(), value);
    }
    // A true result from do_work sets the abort flag, which executeAsync checks after each read to
    // end the exchange.
    if (functor.do_work(host)) {
        self->setAbort(true);
        Inner::Report(kSnmpReportModule, L"SSNMPSession::SessionCallback: abort by user");
        return 1;
    }
    return 0;
}

bool SSNMPSession::formatAddress(netsnmp_transport_s*, const void* data, int length, Inner::THFString<wchar_t>& out)
{
    // The transport data of a received UDP packet starts with its source address.
    if (!data || length < static_cast<int>(sizeof(sockaddr_in)))
        return false;
    const sockaddr* source = static_cast<const sockaddr*>(data);
    NetSDK::SEndpoint endpoint;
    if (source->sa_family == AF_INET6) {
        if (length < static_cast<int>(sizeof(sockaddr_in6)) ||
            !NetSDK::SEndpoint::FromRaw(source, sizeof(sockaddr_in6), endpoint))
            return false;
    } else if (source->sa_family == AF_INET) {
        if (!NetSDK::SEndpoint::FromRaw(source, sizeof(sockaddr_in), endpoint))
            return false;
    } else {
        return false;
    }
    out = endpoint.address().toString(true);
    // An empty address text counts as failure, so handleAnswer drops the answer.
    return !out.isEmpty();
}

SSNMPOidDesc::OidValueType SSNMPSession::typeOfTag(const variable_list* var, const Inner::THFString<wchar_t>& oid)
{
    // Counters, gauges and time-ticks have no case of their own, so without a descriptor they fall
    // to the default and keep their raw bytes.
    switch (var->type) {
    case ASN_INTEGER:
        return SSNMPOidDesc::OID_VALUE_INTEGER;
    case ASN_BIT_STR:
        return SSNMPOidDesc::OID_VALUE_BYTE_BUFFER;
    case ASN_OCTET_STR:
        return SSNMPOidDesc::OID_VALUE_STRING;
    default:
        Inner::Report(kSnmpReportModule,
                      L"[WARNING] SSNMPSession::SessionCallback: unsupported value type '%d' for oid '%ts'",
                      static_cast<int>(var->type), oid.isEmpty() ? L"" : &oid[0]);
        return SSNMPOidDesc::OID_VALUE_BYTE_BUFFER;
    }
}

bool SSNMPSession::getOidValue(const variable_list* var, SSNMPOidValue& value)
{
    if (!var)
        return false;
    // An SNMPv2 exception in place of a value: the agent has no such object.
    if (var->type == SNMP_NOSUCHOBJECT || var->type == SNMP_NOSUCHINSTANCE || var->type == SNMP_ENDOFMIBVIEW)
        return false;
    switch (value.getType()) {
    case SSNMPOidDesc::OID_VALUE_STRING: {
        Inner::THFString<wchar_t> text;
        if (!getOidStringValue(value.getName(), var, text))
            return false;
        value.setStringValue(text);
        return true;
    }
    case SSNMPOidDesc::OID_VALUE_BYTE_BUFFER: {
        Common::SDynamicBuffer<unsigned char> bytes;
        if (!getOidByteBufferValue(var, bytes))
            return false;
        value.setByteBufferValue(bytes);
        return true;
    }
    case SSNMPOidDesc::OID_VALUE_INTEGER: {
        long number = 0;
        if (!getOidIntegerValue(var, number))
            return false;
        value.setIntegerValue(number);
        return true;
    }
    default:
        return false;
    }
}

bool SSNMPSession::getOidStringValue(const Inner::THFString<wchar_t>& oidText, const variable_list* var,
                                     Inner::THFString<wchar_t>& out)
{
    SSNMPOid oid(oidText);
    out.clear();
    // An empty value decodes to an empty string and succeeds.
    if (var->val_len == 0)
        return true;
    if (!var->val.string)
        return false;
    const unsigned char* bytes = var->val.string;
    if (var->type == ASN_OCTET_STR) {
        // A string with a 0xFF byte is the filler of a value never set.
        for (size_t i = 0; i < var->val_len; ++i)
            if (bytes[i] == 0xFF)
                return false;
        // Octet strings come from their bytes: UTF-8 text as text, anything
        // else as hexadecimal pairs, as net-snmp shows binary strings.
        size_t length = var->val_len;
        // A trailing NUL is dropped when the text before it is printable: "abc\0" (4 bytes)
        // becomes "abc".
        if (length > 0 && bytes[length - 1] == 0 && IsPrintableUtf8(bytes, length - 1))
            --length;
        if (IsPrintableUtf8(bytes, length))
            return HFStringConversion::Utf82WString(out, reinterpret_cast<const char*>(bytes),
                                                    static_cast<unsigned>(length));
        // The hex form covers all val_len bytes, trailing NUL included: {0x01, 0xAB} gives "01
        // AB".
        std::wstring hex;
        static const wchar_t digits[] = L"0123456789ABCDEF";
        for (size_t i = 0; i < var->val_len; ++i) {
            if (i)
                hex += L' ';
            hex += digits[bytes[i] >> 4];
            hex += digits[bytes[i] & 0xF];
        }
        out.assign(hex.c_str());
        return true;
    }

    // Other types are printed by net-snmp from the OID rebuilt from its text. With allow_realloc 1
    // it grows buffer itself, used counts the printed characters, and buffer is freed with free.
    u_char* buffer = nullptr;
    size_t size = 0;
    size_t used = 0;
    int printed;
    {
        SSNMPAppLock lock;
        printed = sprint_realloc_value(&buffer, &size, &used, 1, oid.getConstOid(), oid.getSize(), var);
    }
    if (!printed || !buffer) {
        std::free(buffer);
        return false;
    }
    const bool converted =
        HFStringConversion::Utf82WString(out, reinterpret_cast<const char*>(buffer), static_cast<unsigned>(used));
    std::free(buffer);
    return converted;
}

bool SSNMPSession::getOidByteBufferValue(const variable_list* var, Common::SDynamicBuffer<unsigned char>& out)
{
    // Always succeeds; a zero-length value gives an empty buffer.
    out.resize(static_cast<unsigned>(var->val_len));
    if (var->val_len && var->val.string)
        std::memcpy(out.data(), var->val.string, var->val_len);
    return true;
}

bool SSNMPSession::getOidIntegerValue(const variable_list* var, long& out)
{
    out = 0;
    if (var->val_len == 0 || !var->val.integer)
        return false;
    // Only integer-typed values hold a number; reading another type's bytes
    // as one would read past them.
    switch (var->type) {
    case ASN_INTEGER:
    case ASN_COUNTER:
    case ASN_GAUGE:
    case ASN_TIMETICKS:
    case ASN_UINTEGER:
        // val.integer points to a long, narrowed here to the 32 bits of SNMP's integer types.
        out = static_cast<int32_t>(*var->val.integer);
        return true;
    default:
        return false;
    }
}

}  // namespace HalvernFramework::SNMPSDK
