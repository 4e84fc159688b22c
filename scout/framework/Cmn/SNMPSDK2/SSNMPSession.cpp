// net-snmp first: its descriptor sets are the C library's, which the layer's
// socket header renames to the Winsock set from there on.
#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>

#include "scout/framework/Cmn/SNMPSDK2/SSNMPSession.h"

#include <cstring>

#include "scout/framework/Cmn/Common/SLogger.h"
#include "scout/framework/Cmn/Common/SStringConverters.h"
#include "scout/framework/Cmn/NetSDK/SDatagramSocket.h"
#include "scout/framework/Cmn/SNMPSDK2/SNetSnmpLibrary.h"
#include "scout/framework/Cmn/SNMPSDK2/SSNMPConfigStorage.h"
#include "scout/framework/Cmn/SNMPSDK2/SSNMPReactor.h"
#include "win/winsock.h"

namespace HalvernFramework::SNMPSDK2 {

using NetSDK::SDatagramSocket;
using NetSDK::SEndpoint;
using NetSDK::SIPAddress;
using NetSDK::SNet;
using NetSDK::SNetRes;

// Every message goes out at trace level, so each one carries its own [ERROR] or [SUCCESS] tag in
// its text.
#define SNMP_LOG(...) HF_LOG(L"HF_SNMP_SDK2", Logger::LEVEL_TRACE, __VA_ARGS__)

namespace {

// Counted in wide characters, before narrowing; checked only for passphrase keys.
const unsigned kMinPassphrase = 8;
// The most bytes of a master or localized key that SetSessionKey copies into the record's key
// buffer.
const unsigned kMaxKey = 32;

HFNarrowString Narrow(const HFString& text)
{
    HFNarrowString narrow;
    HalvernFramework::Inner::WideToNarrow(text.c_str(), narrow);
    return narrow;
}

// The texts that the session record points at until snmp_sess_open copies them.
struct SRecordTexts {
    // Every open keeps one on its stack for the whole call and fills only the fields it uses.
    // Unused fields stay empty, and the record keeps its defaults for them.
    HFNarrowString community, securityEngineId, contextEngineId, contextName, securityName;
    HFNarrowString peerName, localName;
};

bool OpenIsConsistent(const SEndpoint& remote, const SIPAddress& local, bool broadcast)
{
    if (remote.family() == SNet::IPv4) {
        if (!local.isIPv6())
            return true;
        SNMP_LOG(L"[ERROR] SSNMPSession::openIsConsistent: local address must be of IPv4 type for IPv4 type remote "
                 L"endpoint");
        return false;
    }
    if (broadcast) {
        SNMP_LOG(L"[ERROR] SSNMPSession::openIsConsistent: IPv6 doesn't support broadcast");
        return false;
    }
    if (local.isUnspecified() || local.isIPv6())
        return true;
    SNMP_LOG(L"[ERROR] SSNMPSession::openIsConsistent: local address must be of IPv6 type for IPv6 type remote "
             L"endpoint");
    return false;
}

// Passphrase, master key or localized key into the record's key buffer.
// auth selects the messages and the fields.
SSNMPRes::E SetSessionKey(snmp_session& record, bool auth, int32_t kind, const HFString& passphrase,
                          const std::vector<unsigned char>& key)
{
    // One code path serves both keys: auth picks the buffer, the length and the word used in the
    // log.
    const wchar_t* which = auth ? L"auth" : L"priv";
    u_char* buffer = auth ? record.securityAuthKey : record.securityPrivKey;
    size_t& length = auth ? record.securityAuthKeyLen : record.securityPrivKeyLen;
    switch (kind) {
    case SUSMSecurityParams::PASSPHRASE: {
        if (passphrase.empty()) {
            SNMP_LOG(L"[ERROR] SessionOpen: security %ls passphrase must be specified", which);
            return SSNMPRes::MISUSE;
        }
        if (passphrase.length() < kMinPassphrase) {
            SNMP_LOG(L"[ERROR] SessionOpen: security %ls passphrase must be at least %d characters long", which,
                     static_cast<int>(kMinPassphrase));
            return SSNMPRes::SECURITY_ERROR;
        }
        HFNarrowString narrow = Narrow(passphrase);
        // The length goes in as the buffer's capacity, and generate_Ku sets it to the bytes it
        // wrote.
        length = auth ? sizeof(record.securityAuthKey) : sizeof(record.securityPrivKey);
        SMutexLocker locker(s_snmp_mutex);
        EnsureNetSnmpStarted();
        // The priv passphrase is hashed with the auth protocol too, so SetAuthProtocol must have
        // run before either key is set.
        const int code = generate_Ku(record.securityAuthProto, static_cast<u_int>(record.securityAuthProtoLen),
                                     reinterpret_cast<const u_char*>(narrow.c_str()), narrow.length(), buffer, &length);
        if (code != SNMPERR_SUCCESS) {
            SNMP_LOG(L"[ERROR] SessionOpen %ls generate_Ku error: %d, '%s'", which, code, snmp_api_errstring(code));
            return SSNMPRes::SECURITY_ERROR;
        }
        return SSNMPRes::SUCCESS;
    }
    case SUSMSecurityParams::MASTER_KEY:
    case SUSMSecurityParams::LOCALIZED_KEY: {
        const wchar_t* form = kind == SUSMSecurityParams::MASTER_KEY ? L"master" : L"localized";
        if (key.empty()) {
            SNMP_LOG(L"[ERROR] SessionOpen: security %ls %ls key must be specified", which, form);
            return SSNMPRes::MISUSE;
        }
        // The emptiness and size checks come before the copy, so at most kMaxKey bytes reach the
        // buffer.
        if (key.size() > kMaxKey) {
            SNMP_LOG(L"[ERROR] SessionOpen: security %ls %ls key cannot exceed %d bytes", which, form,
                     static_cast<int>(kMaxKey));
            return SSNMPRes::SECURITY_ERROR;
        }
        std::memcpy(buffer, key.data(), key.size());
        // A master key is marked only by the key length. A localized key leaves that length alone,
        // and its local-key pointer points at the same buffer.
        if (kind == SUSMSecurityParams::MASTER_KEY) {
            length = key.size();
        } else if (auth) {
            record.securityAuthLocalKey = buffer;
            record.securityAuthLocalKeyLen = key.size();
        } else {
            record.securityPrivLocalKey = buffer;
            record.securityPrivLocalKeyLen = key.size();
        }
        return SSNMPRes::SUCCESS;
    }
    default:
        // Any other key kind leaves the record untouched and fails the open.
        return SSNMPRes::UNKNOWN;
    }
}

bool SetAuthProtocol(snmp_session& record, int32_t protocol)
{
    if (protocol == SUSMSecurityParams::HMAC_MD5_96)
        record.securityAuthProto = usmHMACMD5AuthProtocol;
    else if (protocol == SUSMSecurityParams::HMAC_SHA_96)
        record.securityAuthProto = usmHMACSHA1AuthProtocol;
    else
        return false;
    // One length constant is set for both protocols' OIDs.
    record.securityAuthProtoLen = USM_AUTH_PROTO_MD5_LEN;
    return true;
}

SSNMPRes::E setSessionAuthKey(snmp_session& record, const SUSMSecurityParams& usm)
{
    // The auth key from the USM settings: the passphrase or the raw key, as authKeyKind says.
    return SetSessionKey(record, true, usm.authKeyKind, usm.authPassphrase, usm.authKey);
}

SSNMPRes::E setSessionPrivacyKey(snmp_session& record, const SUSMSecurityParams& usm)
{
    // DES and AES-128 are the only privacy protocols taken; any other fails before a key is set.
    switch (usm.privProtocol) {
    case SUSMSecurityParams::CBC_DES:
        record.securityPrivProto = usmDESPrivProtocol;
        break;
    case SUSMSecurityParams::CFB128_AES_128:
        record.securityPrivProto = usmAESPrivProtocol;
        break;
    default:
        return SSNMPRes::UNKNOWN;
    }
    // One length constant serves both privacy protocols' OIDs.
    record.securityPrivProtoLen = USM_PRIV_PROTO_AES_LEN;
    return SetSessionKey(record, false, usm.privKeyKind, usm.privPassphrase, usm.privKey);
}

// Binds net-snmp's socket to the unspecified address, unless net-snmp bound it already.
SSNMPRes::E BindInPlace(netsnmp_transport* transport, const SEndpoint& local)
{
    SDatagramSocket socket;
    // attach and detach bracket the borrowing of net-snmp's descriptor, which stays with the
    // transport afterwards.
    socket.attach(transport->sock);
    SEndpoint bound;
    SNetRes::E result = SNetRes::SUCCESS;
    // It binds only when the local endpoint cannot be read or has port 0, that is, when net-snmp
    // has not bound the socket.
    if (socket.getLocalEndpoint(bound) != SNetRes::SUCCESS || bound.port() == 0)
        result = socket.bind(local, false);
    socket.detach();
    if (result == SNetRes::SUCCESS)
        return SSNMPRes::SUCCESS;
    // Any bind failure is reported as ADDRESS_ERROR, and SessionOpen then closes the session.
    SNMP_LOG(L"[ERROR] SessionBind error '%ts", SNetRes::ToString(result));
    return SSNMPRes::ADDRESS_ERROR;
}

// Replaces net-snmp's socket by one bound to the local endpoint, with the
// options net-snmp set that its sending and receiving rely on.
SSNMPRes::E ReplaceSocket(netsnmp_transport* transport, const SEndpoint& local)
{
    SDatagramSocket old;
    old.attach(transport->sock);
    // The transport holds -1 from here on. If any later step fails, it keeps -1, and SessionOpen
    // closes the session.
    transport->sock = -1;
    bool broadcast = false;
    bool reuse = false;
    // The getters' results are not checked: a failed read leaves false or 0 and the option is not
    // carried over.
    old.getBroadcast(broadcast);
    old.getReuseAddress(reuse);
    const int level = local.family() == SNet::IPv4 ? IPPROTO_IP : IPPROTO_IPV6;
    const int packetInfoOption = local.family() == SNet::IPv4 ? IP_PKTINFO : IPV6_RECVPKTINFO;
    int packetInfo = 0;
    old.getSockOpt(level, packetInfoOption, packetInfo);
    old.close();

    SDatagramSocket replacement;
    SNetRes::E result = replacement.open(local.family());
    if (result != SNetRes::SUCCESS) {
        SNMP_LOG(L"[ERROR] SDatagramSocket.open error: %d, '%ls'", static_cast<int>(result), SNetRes::ToString(result));
        return SSNMPRes::IO_ERROR;
    }
    // The replacement is bound with the old socket's reuse setting, at the caller's local port and
    // address.
    result = replacement.bind(local, reuse);
    if (result != SNetRes::SUCCESS) {
        SNMP_LOG(L"[ERROR] SDatagramSocket.bind error: %d, '%ls'", static_cast<int>(result), SNetRes::ToString(result));
        return SSNMPRes::IO_ERROR;
    }
    result = replacement.setBroadcast(broadcast);
    if (result != SNetRes::SUCCESS) {
        SNMP_LOG(L"[ERROR] SDatagramSocket.setBroadcast error: %d, '%ls'", static_cast<int>(result),
                 SNetRes::ToString(result));
        return SSNMPRes::IO_ERROR;
    }
    // The packet-info option is set only when the old socket had it on; a failure to set it is
    // ignored.
    if (packetInfo)
        replacement.setSockOpt(level, packetInfoOption, packetInfo);
    // detach hands the new descriptor over to the transport.
    transport->sock = replacement.detach();
    return SSNMPRes::SUCCESS;
}

SSNMPRes::E SessionOpen(snmp_session& record, SRecordTexts& texts, const SEndpoint& remote, const SEndpoint& local,
                        bool broadcast, void*& handle)
{
    handle = nullptr;
    HFString peer;
    // The peer text is the transport prefix plus the remote's text, e.g. "udp:" followed by
    // remote.toString(). Any other family fails before the library is touched.
    if (remote.family() == SNet::IPv4)
        peer = L"udp:";
    else if (remote.family() == SNet::IPv6)
        peer = L"udp6:";
    else
        return SSNMPRes::UNKNOWN;
    peer += remote.toString();
    texts.peerName = Narrow(peer);
    record.peername = const_cast<char*>(texts.peerName.c_str());

    const SIPAddress localAddress = local.address();
    // Only an IPv4 session with a specific address names a local address to net-snmp. IPv6 local
    // addresses are applied after the open, on the socket itself.
    if (!localAddress.isUnspecified() && remote.family() == SNet::IPv4) {
        texts.localName = Narrow(localAddress.toString());
        record.localname = const_cast<char*>(texts.localName.c_str());
    }
    if (broadcast)
        record.flags |= SNMP_FLAGS_UDP_BROADCAST;

    // The lock is held from here to the end, across the open and the socket work.
    SMutexLocker locker(s_snmp_mutex);
    EnsureNetSnmpStarted();
    // The client address of net-snmp's configuration would bind every session.
    const char* configured = netsnmp_ds_get_string(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_CLIENT_ADDR);
    // The text is copied before it is cleared, so the restore does not rely on the string the
    // clear gave up.
    const HFNarrowString clientAddress(configured ? configured : "");
    const bool hadClientAddress = configured != nullptr;
    netsnmp_ds_set_string(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_CLIENT_ADDR, nullptr);
    // net-snmp would ask an SNMPv3 agent for its engine id here, or, with the
    // flag, on the first send, either way waiting for the answer on the
    // caller's thread under the library lock. The session asks for it through
    // the reactor instead (SSNMPSession::send), so the flag stays set: net-snmp
    // clears it once the session is open.
    record.flags |= SNMP_FLAGS_DONT_PROBE;
    void* opened = snmp_sess_open(&record);
    // The configured client address comes back whether or not the open succeeded.
    netsnmp_ds_set_string(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_CLIENT_ADDR,
                          hadClientAddress ? clientAddress.c_str() : nullptr);
    if (!opened) {
        // A failed open leaves its cause in the record's s_snmp_errno.
        const int code = record.s_snmp_errno;
        SNMP_LOG(L"[ERROR] SessionOpen error: %d, '%s'", code, snmp_api_errstring(code));
        return SSNMPRes::FromNetSnmpError(code);
    }
    // Set on the opened session's own record, which is the one net-snmp consults from now on.
    snmp_sess_session(opened)->flags |= SNMP_FLAGS_DONT_PROBE;

    // A fixed local port needs a socket of its own, and so does an IPv6
    // session from an interface's address (a link-local one with its scope),
    // since net-snmp binds its IPv6 socket to the unspecified address.
    const bool ownSocket = local.port() != 0 || (local.family() == SNet::IPv6 && !localAddress.isUnspecified());
    // An IPv6 session without a socket of its own still goes through BindInPlace, which binds it
    // only if net-snmp has not.
    if (ownSocket || local.family() == SNet::IPv6) {
        netsnmp_transport* transport = snmp_sess_transport(opened);
        SSNMPRes::E bound = SSNMPRes::UNKNOWN;
        // A session without a transport stays UNKNOWN, which closes it.
        if (transport)
            bound = ownSocket ? ReplaceSocket(transport, local) : BindInPlace(transport, local);
        if (bound != SSNMPRes::SUCCESS) {
            // On a bind failure the session is closed here, so no handle escapes and handle stays
            // null.
            snmp_sess_close(opened);
            return bound;
        }
    }
    handle = opened;
    return SSNMPRes::SUCCESS;
}

// The record every open starts from.
void InitRecord(snmp_session& record, long version, const SSNMPSessionSettings& settings, SSNMPSession* owner)
{
    // snmp_sess_init runs under the lock, after the library is started.
    SMutexLocker locker(s_snmp_mutex);
    EnsureNetSnmpStarted();
    snmp_sess_init(&record);
    record.version = version;
    // Settings give milliseconds and net-snmp counts microseconds, e.g. 2000 becomes 2,000,000.
    record.timeout = static_cast<long>(settings.timeout) * 1000;
    record.retries = static_cast<int>(settings.retries);
    // The owner travels in myvoid, so call-backs find their SSNMPSession. The destructor clears it
    // to stop them.
    record.myvoid = owner;
}

bool SetEngineId(const HFString& id, HFNarrowString& narrow, u_char*& field, size_t& length, const wchar_t* which)
{
    // An empty id leaves the record's field as snmp_sess_init set it.
    if (id.empty())
        return true;
    // Length is checked in wide characters; the narrowed text then lives in the record texts for
    // the open.
    if (id.length() < 5 || id.length() > 32) {
        SNMP_LOG(L"[ERROR] SSNMPSession::open: %ls engine id must be between 5 and 32 characters long", which);
        return false;
    }
    narrow = Narrow(id);
    field = reinterpret_cast<u_char*>(const_cast<char*>(narrow.c_str()));
    length = narrow.length();
    return true;
}

// MISUSE unless the request is one an agent answers.
SSNMPRes::E CheckRequest(const SSNMPPDU& request, const wchar_t* operation)
{
    // An invalid PDU is refused without a log.
    if (!request.isValid())
        return SSNMPRes::MISUSE;
    const SSNMPPDU::Type type = request.getType();
    // Only GET, GETNEXT, SET and GETBULK go out; responses, traps and reports are refused.
    if (type != SSNMPPDU::GET && type != SSNMPPDU::GETNEXT && type != SSNMPPDU::SET && type != SSNMPPDU::GETBULK) {
        SNMP_LOG(L"[ERROR] SSNMPSession::%ls: PDU passed is not a request-PDU", operation);
        return SSNMPRes::MISUSE;
    }
    return SSNMPRes::SUCCESS;
}

// The operation with which a request that waited for the engine id ends when
// the engine id could not be learnt for a reason other than a time-out; the
// net-snmp error is the session's s_snmp_errno. Outside net-snmp's operations.
const int kOperationDiscoveryFailed = 0x100;

// The request for an agent's engine id, as net-snmp's own probe builds it: a
// Get without bindings from the user without name, unauthenticated and
// reportable, which the agent answers with a report that carries its engine
// id, boots and time.
snmp_pdu* EngineIdRequest()
{
    snmp_pdu* pdu = snmp_pdu_create(SNMP_MSG_GET);
    if (!pdu)
        return nullptr;
    pdu->version = SNMP_VERSION_3;
    // The empty name is allocated, so the PDU frees it like any other. If the allocation fails,
    // the PDU is freed and null returned.
    pdu->securityName = strdup("");
    if (!pdu->securityName) {
        snmp_free_pdu(pdu);
        return nullptr;
    }
    pdu->securityNameLen = 0;
    pdu->securityModel = SNMP_SEC_MODEL_USM;
    pdu->securityLevel = SNMP_SEC_LEVEL_NOAUTH;
    return pdu;
}

// What the call-back of a synchronous request found.
struct SSyncState {
    // Set by every call-back that ends the request. It stays false if net-snmp drops the request
    // without calling.
    bool done = false;
    int error = SNMPERR_SUCCESS;
    // A clone owned here until sendSync adopts it into the caller's response.
    snmp_pdu* response = nullptr;
};

int SyncCallback(int operation, snmp_session* session, int, snmp_pdu* pdu, void* userData)
{
    auto* state = static_cast<SSyncState*>(userData);
    if (operation == kOperationDiscoveryFailed) {
        state->error = session->s_snmp_errno;
        state->done = true;
    } else if (operation == NETSNMP_CALLBACK_OP_RECEIVED_MESSAGE) {
        // A received message without a PDU is ignored, and the wait goes on.
        if (!pdu)
            return 1;
        // A report ends the request with the report's error and no response. Any other PDU is
        // cloned, since the call-back's PDU belongs to net-snmp.
        if (pdu->command == SNMP_MSG_REPORT)
            state->error = snmpv3_get_report_type(pdu);
        else
            state->response = snmp_clone_pdu(pdu);
        state->done = true;
    } else if (operation == NETSNMP_CALLBACK_OP_TIMED_OUT) {
        state->error = SNMPERR_TIMEOUT;
        state->done = true;
    }
    // Operations other than the three handled leave the state as it was.
    return 1;
}

// Opens the session to the device with the stored settings of one version.
template <class Settings>
SSNMPRes::E CreateSessionT(SSNMPSession& session, const SIPAddress& device, SSNMPConfigStorage& storage,
                           uint32_t timeout, uint32_t retries)
{
    Settings settings;
    // Any read failure is returned as is, before a session is tried.
    const SSNMPRes::E read = storage.getSNMPSettings(settings);
    if (read != SSNMPRes::SUCCESS) {
        HF_LOG(L"HF_SNMP_SDK2", Logger::LEVEL_ERROR, L"SSNMPSession::Create: cannot read session settings!");
        return read;
    }
    // The caller's time-out and retry count replace the stored ones.
    settings.timeout = timeout;
    settings.retries = retries;
    // It opens from the unspecified IPv4 address, with broadcast only when the device is the
    // broadcast address.
    return session.open(settings, SEndpoint(device, 0), SIPAddress(SNet::IPv4), device == SIPAddress::Broadcast());
}

}  // namespace

SSNMPCallback::~SSNMPCallback() = default;

// Closed: no handle, an IPv4 remote of 0, no broadcast, no engine discovery.
SSNMPSession::SSNMPSession() : m_handle(nullptr), m_remote(0, SNet::IPv4), m_broadcast(false), m_discovering(false)
{
}

SSNMPSession::~SSNMPSession()
{
    if (!m_handle)
        return;
    {
        SMutexLocker locker(s_snmp_mutex);
        // net-snmp ends the requests still open with a time-out; their
        // call-backs are not called from a session that is going.
        snmp_sess_session(m_handle)->myvoid = nullptr;
        snmp_sess_close(m_handle);
        // Requests waiting for the engine id are freed without their call-backs being called.
        for (const SWaitingRequest& request : m_waiting)
            snmp_free_pdu(request.pdu);
        m_waiting.clear();
    }
    m_handle = nullptr;
    m_remote = SEndpoint(0, SNet::IPv4);
    m_broadcast = false;
    m_discovering = false;
    // Paired with NoteSessionOpened in keep, so it runs only for a session that did open.
    NoteSessionClosed();
}

SSNMPRes::E SSNMPSession::keep(SSNMPRes::E opened, void* handle, const SEndpoint& remote, bool broadcast)
{
    // Only a successful open changes the session's state; a failure leaves it closed.
    if (opened == SSNMPRes::SUCCESS) {
        m_handle = handle;
        m_remote = remote;
        m_broadcast = broadcast;
        NoteSessionOpened();
    }
    return opened;
}

template <class Settings>
SSNMPRes::E SSNMPSession::openCommunity(const Settings& settings, long version, const SEndpoint& remote,
                                        const SEndpoint& local, bool broadcast)
{
    // An open session must be destroyed before it is opened again.
    if (m_handle)
        return SSNMPRes::MISUSE;
    if (settings.community.empty()) {
        HF_LOG(L"HF_SNMP_SDK2", Logger::LEVEL_WARN, L"Community is empty");
        return SSNMPRes::MISUSE;
    }
    if (!OpenIsConsistent(remote, local.address(), broadcast))
        return SSNMPRes::MISUSE;
    snmp_session record;
    InitRecord(record, version, settings, this);
    SRecordTexts texts;
    texts.community = Narrow(settings.community);
    // The community is checked again after narrowing, so text that narrows to nothing is refused.
    if (texts.community.empty())
        return SSNMPRes::MISUSE;  // not convertible: net-snmp would put its default in its place
    record.community = reinterpret_cast<u_char*>(const_cast<char*>(texts.community.c_str()));
    // The length comes from the narrowed bytes, not the wide text.
    record.community_len = texts.community.length();
    void* handle = nullptr;
    const SSNMPRes::E opened = SessionOpen(record, texts, remote, local, broadcast, handle);
    return keep(opened, handle, remote, broadcast);
}

SSNMPRes::E SSNMPSession::open(const SSNMPv1SessionSettings& settings, const SEndpoint& remote, const SEndpoint& local,
                               bool broadcast)
{
    return openCommunity(settings, SNMP_VERSION_1, remote, local, broadcast);
}

SSNMPRes::E SSNMPSession::open(const SSNMPv2cSessionSettings& settings, const SEndpoint& remote, const SEndpoint& local,
                               bool broadcast)
{
    return openCommunity(settings, SNMP_VERSION_2c, remote, local, broadcast);
}

SSNMPRes::E SSNMPSession::open(const SSNMPv3USMSessionSettings& settings, const SEndpoint& remote,
                               const SEndpoint& local, bool broadcast)
{
    if (m_handle)
        return SSNMPRes::MISUSE;
    if (!OpenIsConsistent(remote, local.address(), broadcast))
        return SSNMPRes::MISUSE;
    snmp_session record;
    InitRecord(record, SNMP_VERSION_3, settings, this);
    // Configured boots and time go to the record, and DiscoveryCallback later hands them to
    // net-snmp's engine table.
    record.engineBoots = settings.engineBoots;
    record.engineTime = settings.engineTime;
    SRecordTexts texts;
    // Either engine id of the wrong length fails the open as MISUSE.
    if (!SetEngineId(settings.securityEngineId, texts.securityEngineId, record.securityEngineID,
                     record.securityEngineIDLen, L"security") ||
        !SetEngineId(settings.contextEngineId, texts.contextEngineId, record.contextEngineID, record.contextEngineIDLen,
                     L"context"))
        return SSNMPRes::MISUSE;
    if (!settings.contextName.empty()) {
        texts.contextName = Narrow(settings.contextName);
        record.contextName = const_cast<char*>(texts.contextName.c_str());
        record.contextNameLen = texts.contextName.length();
    }
    const SUSMSecurityParams& usm = settings.usm;
    if (!usm.userName.empty()) {
        texts.securityName = Narrow(usm.userName);
        record.securityName = const_cast<char*>(texts.securityName.c_str());
        record.securityNameLen = texts.securityName.length();
    }
    switch (usm.securityLevel) {
    case SUSMSecurityParams::NO_AUTH_NO_PRIV:
        record.securityLevel = SNMP_SEC_LEVEL_NOAUTH;
        break;
    case SUSMSecurityParams::AUTH_NO_PRIV:
        record.securityLevel = SNMP_SEC_LEVEL_AUTHNOPRIV;
        break;
    case SUSMSecurityParams::AUTH_PRIV:
        record.securityLevel = SNMP_SEC_LEVEL_AUTHPRIV;
        break;
    default:
        return SSNMPRes::UNKNOWN;
    }
    // Auth and priv keys both need the auth protocol, so it is set before either key.
    if (usm.securityLevel != SUSMSecurityParams::NO_AUTH_NO_PRIV && !SetAuthProtocol(record, usm.authProtocol))
        return SSNMPRes::UNKNOWN;
    SSNMPRes::E result = SSNMPRes::SUCCESS;
    if (usm.securityLevel == SUSMSecurityParams::AUTH_NO_PRIV) {
        // AUTH_PRIV sets the privacy key first and then the auth key; a failure stops at the
        // first.
        result = setSessionAuthKey(record, usm);
    } else if (usm.securityLevel == SUSMSecurityParams::AUTH_PRIV) {
        result = setSessionPrivacyKey(record, usm);
        if (result == SSNMPRes::SUCCESS)
            result = setSessionAuthKey(record, usm);
    }
    if (result != SSNMPRes::SUCCESS)
        return result;
    void* handle = nullptr;
    const SSNMPRes::E opened = SessionOpen(record, texts, remote, local, broadcast, handle);
    return keep(opened, handle, remote, broadcast);
}

SSNMPRes::E SSNMPSession::open(const SSNMPv1SessionSettings& settings, const SEndpoint& remote, const SIPAddress& local,
                               bool broadcast)
{
    // The address overloads open from port 0, letting the system pick the port.
    return open(settings, remote, SEndpoint(local, 0), broadcast);
}

SSNMPRes::E SSNMPSession::open(const SSNMPv2cSessionSettings& settings, const SEndpoint& remote,
                               const SIPAddress& local, bool broadcast)
{
    return open(settings, remote, SEndpoint(local, 0), broadcast);
}

SSNMPRes::E SSNMPSession::open(const SSNMPv3USMSessionSettings& settings, const SEndpoint& remote,
                               const SIPAddress& local, bool broadcast)
{
    return open(settings, remote, SEndpoint(local, 0), broadcast);
}

// Turns passphrases into master keys in the settings, so later opens copy keys instead of hashing
// again. Keys already given as master or localized stay as they are. The settings change only
// after every derivation has succeeded.
bool SSNMPSession::DeriveMasterKeys(SSNMPv3USMSessionSettings& settings)
{
    SUSMSecurityParams& usm = settings.usm;
    if (usm.securityLevel == SUSMSecurityParams::NO_AUTH_NO_PRIV)
        return true;
    snmp_session record;
    // A zeroed scratch record holds only the auth protocol and the derived keys; it is never
    // opened.
    std::memset(&record, 0, sizeof(record));
    if (!SetAuthProtocol(record, usm.authProtocol))
        return false;
    const std::vector<unsigned char> noKey;
    std::vector<unsigned char> authKey;
    std::vector<unsigned char> privKey;
    if (usm.authKeyKind == SUSMSecurityParams::PASSPHRASE) {
        if (SetSessionKey(record, true, SUSMSecurityParams::PASSPHRASE, usm.authPassphrase, noKey) != SSNMPRes::SUCCESS)
            return false;
        // Copies exactly the bytes generate_Ku reported writing.
        authKey.assign(record.securityAuthKey, record.securityAuthKey + record.securityAuthKeyLen);
    }
    if (usm.securityLevel == SUSMSecurityParams::AUTH_PRIV && usm.privKeyKind == SUSMSecurityParams::PASSPHRASE) {
        if (SetSessionKey(record, false, SUSMSecurityParams::PASSPHRASE, usm.privPassphrase, noKey) !=
            SSNMPRes::SUCCESS)
            return false;
        privKey.assign(record.securityPrivKey, record.securityPrivKey + record.securityPrivKeyLen);
    }
    if (!authKey.empty()) {
        usm.authKeyKind = SUSMSecurityParams::MASTER_KEY;
        usm.authKey = authKey;
    }
    if (!privKey.empty()) {
        usm.privKeyKind = SUSMSecurityParams::MASTER_KEY;
        usm.privKey = privKey;
    }
    return true;
}

// The request goes out as an asynchronous one and this session's own select
// loop waits for it: net-snmp is called under the library lock, and the lock
// is free while the loop waits, so other threads' SNMP work goes on.
SSNMPRes::E SSNMPSession::sendSync(const SSNMPPDU& request, SSNMPPDU& response)
{
    if (!m_handle)
        return SSNMPRes::MISUSE;
    SSyncState state;
    const SSNMPRes::E sent = send(request, SyncCallback, &state, L"sendSync");
    if (sent != SSNMPRes::SUCCESS)
        return sent;
    // A loop of its own over this one handle, so only this session's sockets are served while
    // waiting.
    Inner::SSNMPReactorImpl loop;
    loop.handles.insert(m_handle);
    while (!state.done) {
        WinsockFdSet readSet;
        // The limit starts at one second each round, and prepare lowers it to the earliest
        // retransmit or expiry.
        uint32_t waitLimit = 1000;
        if (!loop.prepare(readSet, waitLimit))
            break;  // net-snmp dropped the request without an answer
        const int ready = Inner::SSNMPReactorImpl::wait(readSet, waitLimit);
        // After a time-out or a failed wait, process runs with no ready sockets and lets net-snmp
        // retransmit or expire requests.
        loop.process(ready > 0 ? &readSet : nullptr);
    }
    if (state.response) {
        response.adopt(state.response);
        return SSNMPRes::SUCCESS;
    }
    // The loop ended because prepare found nothing pending, yet no call-back reported an end.
    if (!state.done) {
        SNMP_LOG(L"[ERROR] SSNMPSession::sendSync response is NULL");
        return SSNMPRes::UNKNOWN;
    }
    if (state.error == SNMPERR_TIMEOUT) {
        SNMP_LOG(L"[ERROR] SSNMPSession::sendSync timeout");
        return SSNMPRes::TIMEOUT;
    }
    SNMP_LOG(L"[ERROR] SSNMPSession::sendSync error: %d, '%s'", state.error, snmp_api_errstring(state.error));
    return SSNMPRes::FromNetSnmpError(state.error);
}

SSNMPRes::E SSNMPSession::sendAsync(const SSNMPPDU& request, SSNMPCallback* callback)
{
    // A null callback is refused, because SessionCallback calls it unconditionally.
    if (!m_handle || !callback)
        return SSNMPRes::MISUSE;
    return send(request, SessionCallback, callback, L"sendAsync");
}

SSNMPRes::E SSNMPSession::send(const SSNMPPDU& request, LibraryCallback callback, void* data, const wchar_t* operation)
{
    const SSNMPRes::E checked = CheckRequest(request, operation);
    if (checked != SSNMPRes::SUCCESS)
        return checked;
    SMutexLocker locker(s_snmp_mutex);
    snmp_session* record = snmp_sess_session(m_handle);
    // The caller keeps its PDU. The clone passes to net-snmp when sent, or to m_waiting, and is
    // freed here on failure.
    snmp_pdu* clone = snmp_clone_pdu(request.get());
    if (!clone)
        return SSNMPRes::UNKNOWN;
    // An SNMPv3 session without an engine id first sends the discovery request. Only one is in
    // flight at a time, and every request sent meanwhile waits behind it.
    if (record->version == SNMP_VERSION_3 && record->securityEngineIDLen == 0) {
        if (!m_discovering) {
            snmp_pdu* engineIdRequest = EngineIdRequest();
            if (!engineIdRequest || !snmp_sess_async_send(m_handle, engineIdRequest, DiscoveryCallback, nullptr)) {
                // A discovery PDU that could not be built is reported as SNMPERR_MALLOC.
                const int code = engineIdRequest ? record->s_snmp_errno : SNMPERR_MALLOC;
                if (engineIdRequest)
                    snmp_free_pdu(engineIdRequest);
                snmp_free_pdu(clone);
                SNMP_LOG(L"[ERROR] SSNMPSession::%ls: engine id request error: %d, '%s'", operation, code,
                         snmp_api_errstring(code));
                return SSNMPRes::FromNetSnmpError(code);
            }
            m_discovering = true;
        }
        // SUCCESS means queued, not sent. The outcome reaches the callback when releaseWaiting
        // sends the request or fails it.
        m_waiting.push_back(SWaitingRequest{clone, callback, data});
        return SSNMPRes::SUCCESS;
    }
    if (snmp_sess_async_send(m_handle, clone, callback, data))
        return SSNMPRes::SUCCESS;
    const int code = record->s_snmp_errno;
    snmp_free_pdu(clone);
    SNMP_LOG(L"[ERROR] SSNMPSession::%ls error: %d, '%s'", operation, code, snmp_api_errstring(code));
    return SSNMPRes::FromNetSnmpError(code);
}

// The answer to the engine id's request, on the reactor's thread under the
// library lock. net-snmp has taken the engine id from the agent's report into
// the session (and the boots and time into its table of engines) before it
// calls; as after its own probe, the configured boots and time are set and
// the user's keys are localised to the engine.
int SSNMPSession::DiscoveryCallback(int operation, snmp_session* session, int, snmp_pdu* pdu, void*)
{
    auto* owner = static_cast<SSNMPSession*>(session->myvoid);
    if (!owner)
        return 1;  // the session is closing; it drops the waiting requests
    int error = SNMPERR_SUCCESS;
    if (operation == NETSNMP_CALLBACK_OP_TIMED_OUT) {
        error = SNMPERR_TIMEOUT;
    } else if (operation != NETSNMP_CALLBACK_OP_RECEIVED_MESSAGE || !pdu) {
        return 1;  // e.g. the security error that precedes a report
    } else if (session->securityEngineIDLen == 0) {
        // No engine id was learnt: a report gives SNMPERR_UNKNOWN_ENG_ID, anything else
        // SNMPERR_INVALID_MSG.
        error = pdu->command == SNMP_MSG_REPORT ? SNMPERR_UNKNOWN_ENG_ID : SNMPERR_INVALID_MSG;
    } else {
        // Boots and time are set only when the settings gave one of them.
        if (session->engineBoots || session->engineTime)
            set_enginetime(session->securityEngineID, static_cast<u_int>(session->securityEngineIDLen),
                           session->engineBoots, session->engineTime, TRUE);
        // Its error fails every waiting request, just as a missing engine id does.
        error = usm_create_user_from_session(session);
    }
    if (error != SNMPERR_SUCCESS)
        SNMP_LOG(L"[ERROR] SSNMPSession::DiscoveryCallback: no engine id from %ts: %d, '%s'",
                 owner->m_remote.toString().c_str(), error, snmp_api_errstring(error));
    // The waiting requests are sent, or failed with the error, whatever the outcome.
    owner->releaseWaiting(error);
    return 1;
}

void SSNMPSession::releaseWaiting(int error)
{
    m_discovering = false;
    // A call-back may send on this session again, and so queue anew.
    std::list<SWaitingRequest> waiting;
    // The list is swapped out, so a request queued by a call-back during the loop waits for the
    // next discovery rather than entering this loop.
    waiting.swap(m_waiting);
    snmp_session* record = snmp_sess_session(m_handle);
    for (const SWaitingRequest& request : waiting) {
        int failure = error;
        if (failure == SNMPERR_SUCCESS) {
            // A request that was sent now belongs to net-snmp, so the loop moves on without
            // freeing it.
            if (snmp_sess_async_send(m_handle, request.pdu, request.callback, request.data))
                continue;
            // A send failure with no errno recorded is given SNMPERR_GENERR, so it is never
            // reported as success.
            failure = record->s_snmp_errno != SNMPERR_SUCCESS ? record->s_snmp_errno : SNMPERR_GENERR;
            SNMP_LOG(L"[ERROR] SSNMPSession::releaseWaiting: send error: %d, '%s'", failure,
                     snmp_api_errstring(failure));
        }
        // The error goes into the record because both call-backs read it from s_snmp_errno for
        // kOperationDiscoveryFailed.
        record->s_snmp_errno = failure;
        // A discovery time-out ends each request as a time-out; e.g. sendSync then returns
        // TIMEOUT. Any other failure uses the layer's own operation.
        const int operation = failure == SNMPERR_TIMEOUT ? NETSNMP_CALLBACK_OP_TIMED_OUT : kOperationDiscoveryFailed;
        request.callback(operation, record, static_cast<int>(request.pdu->reqid), request.pdu, request.data);
        // The PDU is freed right after its call-back, which must not keep it.
        snmp_free_pdu(request.pdu);
    }
}

int SSNMPSession::SessionCallback(int operation, snmp_session* session, int requestId, snmp_pdu* pdu, void* userData)
{
    auto* owner = static_cast<SSNMPSession*>(session->myvoid);
    if (!owner)
        return 1;  // the session is closing
    SSNMPRes::E status;
    // A RESPONSE is success, a report is mapped from its report type, and any other PDU is
    // PROTOCOL_ERROR. In every one of these cases the PDU itself still reaches the callback.
    if (operation == NETSNMP_CALLBACK_OP_RECEIVED_MESSAGE && pdu) {
        if (pdu->command == SNMP_MSG_REPORT) {
            const int report = snmpv3_get_report_type(pdu);
            status = SSNMPRes::FromNetSnmpError(report);
            SNMP_LOG(L"[ERROR] SSNMPSession::SessionCallback error: %d, '%s'", report, snmp_api_errstring(report));
        } else if (pdu->command == SNMP_MSG_RESPONSE) {
            status = SSNMPRes::SUCCESS;
            SNMP_LOG(L"[SUCCESS] SSNMPSession::SessionCallback: response %d received", requestId);
        } else {
            status = SSNMPRes::PROTOCOL_ERROR;
            SNMP_LOG(L"[ERROR] SSNMPSession::SessionCallback error: expected RESPONSE-PDU but got %s-PDU",
                     snmp_pdu_type(pdu->command));
        }
    } else if (operation == NETSNMP_CALLBACK_OP_TIMED_OUT) {
        status = SSNMPRes::TIMEOUT;
        // Time-outs and failed discovery hand the callback an empty PDU.
        pdu = nullptr;
        SNMP_LOG(L"[ERROR] SSNMPSession::SessionCallback error: request %d timed out", requestId);
    } else if (operation == kOperationDiscoveryFailed) {
        const int error = session->s_snmp_errno;
        status = SSNMPRes::FromNetSnmpError(error);
        pdu = nullptr;
        SNMP_LOG(L"[ERROR] SSNMPSession::SessionCallback error: request %d not sent: %d, '%s'", requestId, error,
                 snmp_api_errstring(error));
    } else {
        // Other operations never reach the user's callback.
        return 1;
    }
    auto* callback = static_cast<SSNMPCallback*>(userData);
    const SSNMPPDU wrapped(pdu);
    // The user's call-back may build PDUs, send and open sessions.
    s_snmp_mutex.unlock();
    const bool finished = (*callback)(status, *owner, requestId, wrapped);
    s_snmp_mutex.lock();
    // The callback's verdict is passed back to net-snmp: finished returns 1 and anything else 0.
    return finished ? 1 : 0;
}

SSNMPRes::E SSNMPSession::Create(SSNMPSession& session, const SIPAddress& device,
                                 const SSharedPtr<SSNMPConfigStorage>& storage, uint32_t timeout, uint32_t retries,
                                 bool saveDefault)
{
    if (!storage) {
        HF_LOG(L"HF_SNMP_SDK2", Logger::LEVEL_ERROR, L"SSNMPSession::Create: configurator is Null!");
        return SSNMPRes::MISUSE;
    }
    SSNMPRes::E result;
    const unsigned version = storage->getVersion();
    switch (version) {
    case 0: {
        // Version 0 opens SNMPv1 with the community "public". The storage keeps no settings for
        // it.
        const SSNMPv1SessionSettings settings(L"public", timeout, retries);
        result =
            session.open(settings, SEndpoint(device, 0), SIPAddress(SNet::IPv4), device == SIPAddress::Broadcast());
        if (saveDefault) {
            // When asked, the defaults are saved even if the open failed; a failed save is only
            // logged.
            const SSNMPRes::E saved = storage->setSNMPSettings(settings);
            if (saved != SSNMPRes::SUCCESS)
                HF_LOG(L"HF_SNMP_SDK2", Logger::LEVEL_ERROR, L"SSNMPSession::Create: cannot save parameters, %ts!",
                       SSNMPRes::ToString(saved));
        }
        break;
    }
    case 1:
        result = CreateSessionT<SSNMPv1SessionSettings>(session, device, *storage, timeout, retries);
        break;
    case 2:
        result = CreateSessionT<SSNMPv2cSessionSettings>(session, device, *storage, timeout, retries);
        break;
    case 3:
        result = CreateSessionT<SSNMPv3USMSessionSettings>(session, device, *storage, timeout, retries);
        break;
    default:
        HF_LOG(L"HF_SNMP_SDK2", Logger::LEVEL_ERROR, L"SSNMPSession::Create: unsupported SNMP version %d!",
               static_cast<int>(version));
        // An unsupported version returns before any session is tried.
        return SSNMPRes::UNKNOWN;
    }
    if (result != SSNMPRes::SUCCESS)
        HF_LOG(L"HF_SNMP_SDK2", Logger::LEVEL_ERROR, L"SSNMPSession::Create: cannot open session, err = '%ts'!",
               SSNMPRes::ToString(result));
    else
        HF_LOG(L"HF_SNMP_SDK2", Logger::LEVEL_INFO, L"SSNMPSession::Create: SUCCESS!");
    return result;
}

SEndpoint SSNMPSession::getLocalEndpoint() const
{
    // The remote's family with port 0 is the answer when the session is closed, has no transport,
    // or its socket cannot be read.
    SEndpoint result(0, m_remote.family());
    if (!m_handle)
        return result;
    // The lock keeps the transport and its descriptor in place while the socket is borrowed.
    SMutexLocker locker(s_snmp_mutex);
    netsnmp_transport* transport = snmp_sess_transport(m_handle);
    if (!transport)
        return result;
    SDatagramSocket socket;
    socket.attach(transport->sock);
    SEndpoint local;
    if (socket.getLocalEndpoint(local) == SNetRes::SUCCESS)
        result = local;
    socket.detach();
    return result;
}

}  // namespace HalvernFramework::SNMPSDK2
