// Requests over net-snmp's single-session interface, one session per
// request, and the start of net-snmp.
#include "SNMPManager.h"

#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>

#include <mutex>
#include <netdb.h>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "win/netsnmp.h"

namespace {

constexpr const char* kAppName = "vorsnmp";

// Guards the count of users and the start.
std::shared_mutex lifetime;
// SNMPStartup constructions minus SNMPCleanup constructions, never below zero; get refuses to work
// while it is zero.
int users = 0;
bool started = false;
// net-snmp is built without its own locks: its session and request counters
// are touched under this one. The wait for an answer runs outside it.
std::mutex sessions;

// Once per process: net-snmp leaks its MIB token table at every start after
// a shutdown, and the library's users bracket each request with a startup
// and a cleanup, so net-snmp stays up from its first start on.
void Start()
{
    // exchange returns the old flag, so only the first call starts net-snmp; callers hold lifetime
    // exclusively.
    if (!std::exchange(started, true))
        tessel::platform::StartNetSnmp(kAppName);
}

// A value as the agent sent it.
class WireValue : public SNMPDataType {
public:
    // Takes net-snmp's ASN type code as its syntax tag and fills the one payload field that type
    // uses.
    explicit WireValue(const netsnmp_variable_list& v) : SNMPDataType(v.type)
    {
        switch (v.type) {
        case ASN_INTEGER:
            if (v.val.integer)
                number_ = static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(*v.val.integer)));
            break;
        case ASN_COUNTER:
        case ASN_GAUGE:
        case ASN_TIMETICKS:
            if (v.val.integer)
                number_ = static_cast<uint32_t>(*v.val.integer);
            break;
        case ASN_COUNTER64:
            if (v.val.counter64)
                number_ = (static_cast<uint64_t>(v.val.counter64->high) << 32) | (v.val.counter64->low & 0xFFFFFFFFu);
            break;
        case ASN_OBJECT_ID:
            // val_len counts bytes, so dividing by sizeof(oid) gives the arc count; each arc is
            // narrowed to 32 bits.
            for (size_t i = 0; v.val.objid && i < v.val_len / sizeof(oid); ++i)
                subIds_.push_back(static_cast<uint32_t>(v.val.objid[i]));
            break;
        default:  // octet strings, IP addresses, opaque data
            // A null or zero-length string leaves bytes_ empty.
            if (v.val.string && v.val_len)
                bytes_.assign(reinterpret_cast<const char*>(v.val.string), v.val_len);
            break;
        }
    }
};

// "name" or "name:port" of letters, digits, '-' and '.'.
bool SplitHost(std::string_view text, std::string& host, std::string& port)
{
    // Only "udp:" is stripped; the port is checked here only for 1..5 digits and defaults to
    // "161", and the final NetworkAddress parse rejects 0 or values above 65535.
    if (text.substr(0, 4) == "udp:")
        text.remove_prefix(4);
    size_t colon = text.find(':');
    host = text.substr(0, colon);
    port = colon == std::string_view::npos ? "161" : std::string(text.substr(colon + 1));
    return !host.empty() &&
           host.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-.") ==
               std::string::npos &&
           !port.empty() && port.size() <= 5 && port.find_first_not_of("0123456789") == std::string::npos;
}

// The agent's transport address, a host name resolved to its first address.
NetworkAddress Agent(const std::string& text)
{
    NetworkAddress address(text.c_str());
    std::string host, port;
    // Numeric addresses are used as parsed; a name lookup is tried only when that parse fails and
    // the text has the host[:port] shape.
    if (address.isValid() || !SplitHost(text, host, port))
        return address;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    // With AF_UNSPEC the first result may be IPv4 or IPv6, and any lookup failure returns the
    // invalid address.
    if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found)
        return address;
    char numeric[NI_MAXHOST] = {};
    bool ipv6 = found->ai_family == AF_INET6;
    bool named =
        getnameinfo(found->ai_addr, found->ai_addrlen, numeric, sizeof numeric, nullptr, 0, NI_NUMERICHOST) == 0;
    freeaddrinfo(found);
    if (!named)
        return address;
    std::string resolved = ipv6 ? "[" + std::string(numeric) + "]:" + port : std::string(numeric) + ":" + port;
    return NetworkAddress(resolved.c_str());
}

}  // namespace

SNMPStartup::SNMPStartup()
{
    std::unique_lock<std::shared_mutex> guard(lifetime);
    // Only the step from zero users calls Start, and Start itself acts only once per process.
    if (users++ == 0)
        Start();
}

int SNMPStartup::getUseCount()
{
    std::shared_lock<std::shared_mutex> guard(lifetime);
    return users;
}

SNMPCleanup::SNMPCleanup()
{
    std::unique_lock<std::shared_mutex> guard(lifetime);
    // Clamped at zero, and net-snmp is never shut down here.
    if (users > 0)
        --users;
}

SNMPManager::SNMPManager() = default;

SNMPManager::~SNMPManager() = default;

int SNMPManager::get(ReqRespPDU& pdu, Target& target)
{
    // Errors and values are cleared first, so every early return leaves no stale results from an
    // earlier call.
    pdu.errorStatus_ = 0;
    pdu.errorIndex_ = 0;
    for (VarBind& binding : pdu.bindings_)
        binding.setValue(SNMPDataType());
    // Checks run in this order: not started, no bindings, an invalid OID, then an unusable
    // address.
    if (SNMPStartup::getUseCount() == 0)
        return SNMP_RESULT_NOT_STARTED;
    if (pdu.bindings_.empty())
        return SNMP_RESULT_BAD_REQUEST;
    for (const VarBind& binding : pdu.bindings_) {
        if (!binding.getOID().isValid())
            return SNMP_RESULT_BAD_REQUEST;
    }
    // The target's address is resolved again on every call.
    NetworkAddress agent = Agent(target.getAgentAddress());
    std::string peer = agent.toTransportString();
    if (peer.empty())
        return SNMP_RESULT_BAD_ADDRESS;
    std::string community = target.getReadCommunity();

    // settings points into peer and community, locals that stay alive until after the session is
    // closed.
    netsnmp_session settings;
    void* session = nullptr;
    netsnmp_pdu* request = nullptr;
    {
        std::lock_guard<std::mutex> guard(sessions);
        snmp_sess_init(&settings);
        settings.peername = peer.data();
        // IPv6 agents are asked with SNMPv2c, IPv4 agents with SNMPv1.
        settings.version = agent.isIPv6() ? SNMP_VERSION_2c : SNMP_VERSION_1;
        settings.community = reinterpret_cast<u_char*>(community.data());
        settings.community_len = community.size();
        // net-snmp counts timeouts in microseconds, so 3 seconds becomes 3000000.
        settings.timeout = static_cast<long>(target.getTimeout()) * 1000000L;
        settings.retries = target.getRetryCount();
        session = snmp_sess_open(&settings);
        // The guard releases the mutex on this return, and no request exists yet to free.
        if (!session)
            return SNMP_RESULT_BAD_ADDRESS;
        request = snmp_pdu_create(SNMP_MSG_GET);
        for (const VarBind& binding : pdu.bindings_) {
            const OID& name = binding.getOID();
            // Arcs are widened into net-snmp's oid type, one by one.
            std::vector<oid> ids(name.size());
            for (size_t i = 0; i < ids.size(); ++i)
                ids[i] = name[i];
            snmp_add_null_var(request, ids.data(), ids.size());
        }
    }
    netsnmp_pdu* response = nullptr;
    int status = snmp_sess_synch_response(session, request, &response);  // frees the request
    // The default covers a send error and a success that carries no response.
    int result = SNMP_RESULT_SEND_FAILED;
    if (status == STAT_SUCCESS && response) {
        if (response->errstat == SNMP_ERR_NOERROR) {
            size_t i = 0;
            // Answers fill bindings in order: extra answers are ignored, and missing ones leave
            // the remaining bindings NULL.
            for (netsnmp_variable_list* v = response->variables; v && i < pdu.bindings_.size();
                 v = v->next_variable, ++i)
                pdu.bindings_[i].setValue(WireValue(*v));
            result = SNMP_RESULT_SUCCESS;
        } else {
            pdu.errorStatus_ = static_cast<int>(response->errstat);
            pdu.errorIndex_ = static_cast<int>(response->errindex);
            // An agent error status is itself the result code, which errorToString looks up in its
            // table.
            result = pdu.errorStatus_;
        }
    } else if (status == STAT_TIMEOUT) {
        result = SNMP_RESULT_TIMEOUT;
    }
    if (response)
        snmp_free_pdu(response);
    // Closing touches net-snmp's session state, so it takes the same mutex.
    std::lock_guard<std::mutex> guard(sessions);
    snmp_sess_close(session);
    return result;
}

const char* SNMPManager::errorToString(int code)
{
    // Indexed by the agent's error-status value, so code 2 reads noSuchName.
    static const char* const agentErrors[] = {
        "Success",
        "Agent error: tooBig",
        "Agent error: noSuchName",
        "Agent error: badValue",
        "Agent error: readOnly",
        "Agent error: genErr",
        "Agent error: noAccess",
        "Agent error: wrongType",
        "Agent error: wrongLength",
        "Agent error: wrongEncoding",
        "Agent error: wrongValue",
        "Agent error: noCreation",
        "Agent error: inconsistentValue",
        "Agent error: resourceUnavailable",
        "Agent error: commitFailed",
        "Agent error: undoFailed",
        "Agent error: authorizationError",
        "Agent error: notWritable",
        "Agent error: inconsistentName",
    };
    switch (code) {
    case SNMP_RESULT_TIMEOUT:
        return "Timeout: no answer from the agent";
    case SNMP_RESULT_BAD_ADDRESS:
        return "Bad agent address";
    case SNMP_RESULT_NOT_STARTED:
        return "The SNMP library is not started";
    case SNMP_RESULT_SEND_FAILED:
        return "The request could not be sent";
    case SNMP_RESULT_BAD_REQUEST:
        return "Bad request: no bindings or an invalid OID";
    default:
        // Any code that is neither a library result nor within the table reads "Unknown error".
        if (code >= 0 && code < static_cast<int>(std::size(agentErrors)))
            return agentErrors[code];
        return "Unknown error";
    }
}
