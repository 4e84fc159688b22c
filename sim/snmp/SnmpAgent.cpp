/*
 * Serves a PrinterSnmpFace's objects through a net-snmp master agent running on a thread of its
 * own. Start claims the single agent slot of the process, starts Run, and polls m_state until Run
 * reports 1 (serving) or -1 (failed, with m_failure set). Run copies the face's network identity
 * into the globals that Handler and SilenceCheck read, keeps net-snmp away from outside
 * configuration and saved state, and registers one read-only handler, the communities and the v3
 * users. It then loops over select, read and timeouts until Stop sets m_stop and joins the thread,
 * which frees the slot.
 */
#include "sim/snmp/SnmpAgent.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <sys/select.h>
#include <thread>
#include <vector>

#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>
#include <net-snmp/agent/net-snmp-agent-includes.h>
#include <net-snmp/agent/agent_callbacks.h>

#include "win/netsnmp.h"

namespace tessel::sim {

namespace {

// One name passed to init_agent, init_snmp and snmp_shutdown alike.
const char* const kAppName = "printer-sim";

// One agent per process: net-snmp's agent keeps its registrations globally.
std::mutex g_agentLock;
// Read and written only under g_agentLock, so two Starts cannot both claim the agent.
bool g_agentRunning = false;
// The face of the running agent, for the silence check (net-snmp frees the
// client data of its call-backs, so the face cannot travel there).
std::atomic<PrinterSnmpFace*> g_face{nullptr};
// The running agent's request observer and reply delay, set before it
// serves and read on its thread only.
const std::function<void(const std::string&)>* g_observer = nullptr;
unsigned g_replyDelayMs = 0;
// Prefixes of the objects whose answers wait; while it is empty and g_replyDelayMs is set, every
// answer waits.
std::vector<SnmpOid> g_slowObjects;

std::string DottedOid(const oid* name, size_t length)
{
    std::string text;
    for (size_t i = 0; i < length; ++i)
        text += (i ? "." : "") + std::to_string(name[i]);
    return text;
}

// Whether the answer to a request for this object waits.
bool IsSlowObject(const SnmpOid& name)
{
    if (g_replyDelayMs == 0)
        return false;
    if (g_slowObjects.empty())
        return true;
    for (const SnmpOid& slow : g_slowObjects) {
        // A prefix match: a slow 1.3.6.1.2.1.25 matches a request for 1.3.6.1.2.1.25.3.2.1 but not
        // one for 1.3.6.1.2.1.2.
        if (name.size() >= slow.size() && std::equal(slow.begin(), slow.end(), name.begin()))
            return true;
    }
    return false;
}

// Answers one batch of requests from a single snapshot of the face's objects, so every variable in
// one packet sees the same values.
int Handler(netsnmp_mib_handler* handler, netsnmp_handler_registration*, netsnmp_agent_request_info* info,
            netsnmp_request_info* requests)
{
    auto* face = static_cast<PrinterSnmpFace*>(handler->myvoid);
    std::map<SnmpOid, SnmpValue> objects = face->Objects();
    bool slow = false;
    for (netsnmp_request_info* request = requests; request; request = request->next) {
        if (request->processed)
            continue;
        netsnmp_variable_list* var = request->requestvb;
        SnmpOid name(var->name, var->name + var->name_length);
        if (g_observer && (info->mode == MODE_GET || info->mode == MODE_GETNEXT))
            (*g_observer)((info->mode == MODE_GET ? "get " : "getnext ") + DottedOid(var->name, var->name_length));
        // Collected over the whole batch, so a packet with several slow objects still sleeps only
        // once.
        slow = slow || IsSlowObject(name);
        auto found = objects.end();
        if (info->mode == MODE_GET) {
            found = objects.find(name);
            if (found == objects.end()) {
                netsnmp_set_request_error(info, request, SNMP_NOSUCHOBJECT);
                continue;
            }
        } else if (info->mode == MODE_GETNEXT) {
            // The first object whose key sorts after the requested name; the name itself need not
            // exist.
            found = objects.upper_bound(name);
            if (found == objects.end())
                continue;  // the agent goes on past our objects
            std::vector<oid> next(found->first.begin(), found->first.end());
            snmp_set_var_objid(var, next.data(), next.size());
        } else {
            netsnmp_set_request_error(info, request, SNMP_ERR_NOTWRITABLE);
            continue;
        }
        const SnmpValue& value = found->second;
        switch (value.type) {
        case SnmpValue::Integer: {
            long n = static_cast<long>(value.number);
            snmp_set_var_typed_value(var, ASN_INTEGER, &n, sizeof n);
            break;
        }
        case SnmpValue::TimeTicks: {
            u_long n = static_cast<u_long>(value.number);
            snmp_set_var_typed_value(var, ASN_TIMETICKS, &n, sizeof n);
            break;
        }
        case SnmpValue::ObjectId: {
            std::vector<oid> o(value.oid.begin(), value.oid.end());
            // The length is given in bytes, not in arcs.
            snmp_set_var_typed_value(var, ASN_OBJECT_ID, o.data(), o.size() * sizeof(oid));
            break;
        }
        case SnmpValue::OctetString:
            snmp_set_var_typed_value(var, ASN_OCTET_STR, value.bytes.data(), value.bytes.size());
            break;
        }
    }
    // A slow printer: the answer leaves late (and the agent serves nothing
    // meanwhile, as a busy printer would not).
    if (slow)
        std::this_thread::sleep_for(std::chrono::milliseconds(g_replyDelayMs));
    return SNMP_ERR_NOERROR;
}

// Silence (the fault, or a restart): every request is dropped as if its
// community were wrong.
int SilenceCheck(int, int, void* serverArgument, void*)
{
    auto* view = static_cast<view_parameters*>(serverArgument);
    // Read once, so the face cannot be cleared between the null test and the Silent call.
    PrinterSnmpFace* face = g_face;
    // With no running face every request is refused as well.
    if (!face || face->Silent())
        view->errorcode = VACM_NOSECNAME;
    return SNMP_ERR_NOERROR;
}

}  // namespace

SnmpAgent::SnmpAgent(std::shared_ptr<PrinterSnmpFace> face) : m_face(std::move(face))
{
}

SnmpAgent::~SnmpAgent()
{
    Stop();
}

bool SnmpAgent::Start(const std::string& persistentDir, std::string* why)
{
    {
        std::lock_guard<std::mutex> guard(g_agentLock);
        if (g_agentRunning) {
            if (why)
                *why = "an SNMP agent already runs in this process";
            return false;
        }
        g_agentRunning = true;
    }
    ::setenv("MIBS", "", 1);
    m_stop = false;
    m_state = 0;
    m_thread = std::thread([this, persistentDir] { Run(persistentDir); });
    // Run stores 1 once it serves and -1 when it gives up; both end the polling, which looks every
    // 5 ms.
    while (m_state == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (m_state < 0) {
        // Run has already returned on failure, so the join does not block.
        m_thread.join();
        if (why)
            *why = m_failure;
        std::lock_guard<std::mutex> guard(g_agentLock);
        g_agentRunning = false;
        return false;
    }
    return true;
}

void SnmpAgent::Stop()
{
    // Does nothing when the agent never started or was already stopped, which makes the
    // destructor's call harmless.
    if (!m_thread.joinable())
        return;
    m_stop = true;
    m_thread.join();
    // The slot is freed only after the join, so a new agent never starts while the old thread is
    // still shutting net-snmp down.
    std::lock_guard<std::mutex> guard(g_agentLock);
    g_agentRunning = false;
}

void SnmpAgent::Run(const std::string& persistentDir)
{
    PrinterNetIdentity identity = m_face->NetIdentity();
    g_face = m_face.get();
    // Points at the member itself, so it stays valid only while this agent lives; it is cleared on
    // both exits of Run.
    g_observer = m_observer ? &m_observer : nullptr;
    g_replyDelayMs = identity.replyDelayMs;
    g_slowObjects.clear();
    for (const std::string& text : identity.slowObjects) {
        SnmpOid slow;
        if (PrinterSnmpFace::ParseOid(text, slow))
            g_slowObjects.push_back(slow);
    }
    // Never the machine's or the user's configuration, MIBs or saved state.
    set_persistent_directory(persistentDir.c_str());
    netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DONT_READ_CONFIGS, 1);
    netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DONT_PERSIST_STATE, 1);
    netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DISABLE_PERSISTENT_LOAD, 1);
    netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DISABLE_PERSISTENT_SAVE, 1);
    // Alarms then fire only from run_alarms in the loop below, not from a signal.
    netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_ALARM_DONT_USE_SIG, 1);
    // Role 0 makes this process the master agent that listens itself.
    netsnmp_ds_set_boolean(NETSNMP_DS_APPLICATION_ID, NETSNMP_DS_AGENT_ROLE, 0);
    netsnmp_ds_set_string(NETSNMP_DS_APPLICATION_ID, NETSNMP_DS_AGENT_PORTS, identity.listen.c_str());
    if (!::getenv("PRINTER_SIM_SNMP_LOG"))
        tessel::platform::RouteNetSnmpLog();  // off standard error
    if (const char* tokens = ::getenv("PRINTER_SIM_SNMP_LOG")) {
        // Diagnostics: net-snmp's log on standard error, with its debug
        // output for the given tokens ("ALL" for everything).
        snmp_enable_stderrlog();
        if (*tokens) {
            debug_register_tokens(tokens);
            snmp_set_do_debugging(1);
        }
    }

    init_agent(kAppName);
    static const oid root[] = {1, 3, 6, 1};
    netsnmp_handler_registration* registration =
        netsnmp_create_handler_registration("printer", Handler, root, OID_LENGTH(root), HANDLER_CAN_RONLY);
    bool ok = registration != nullptr;
    if (ok) {
        // The face is ours, not net-snmp's to free.
        registration->handler->myvoid = m_face.get();
        registration->handler->data_free = nullptr;
        ok = netsnmp_register_handler(registration) == MIB_REGISTERED_OK;
    }
    // SNMPv1 and v2c with the face's community see every object.
    for (const char* token : {"rocommunity", "rocommunity6"}) {
        // A community of public gives the line rocommunity "public" default, readable from any
        // source.
        std::string line = std::string(token) + " \"" + identity.community + "\" default";
        netsnmp_config(line.data());
    }
    // SNMPv3 users see every object at their own security level.
    for (const SnmpV3User& user : identity.v3Users) {
        // A user reader with SHA and AES gives createUser reader SHA "auth" AES "priv" and rouser
        // reader priv; without the privacy part the level is auth.
        std::string create = "createUser " + user.name + " " + user.authProtocol + " \"" + user.authPassphrase + "\"";
        if (!user.privProtocol.empty())
            create += " " + user.privProtocol + " \"" + user.privPassphrase + "\"";
        std::string access = "rouser " + user.name + (user.privProtocol.empty() ? " auth" : " priv");
        netsnmp_config(create.data());
        netsnmp_config(access.data());
    }
    init_snmp(kAppName);
    snmp_register_callback(SNMP_CALLBACK_APPLICATION, SNMPD_CALLBACK_ACM_CHECK_INITIAL, SilenceCheck, nullptr);
    if (!ok || init_master_agent() != 0) {
        m_failure = ok ? "cannot listen on " + identity.listen : "cannot register the printer's objects";
        snmp_shutdown(kAppName);
        shutdown_agent();
        g_face = nullptr;
        g_observer = nullptr;
        // Set last, after m_failure, because Start reads m_failure as soon as it sees -1.
        m_state = -1;
        return;
    }
    m_state = 1;
    while (!m_stop) {
        int maxFd = 0;
        int block = 0;
        fd_set readers;
        FD_ZERO(&readers);
        timeval timeout{0, 100000};
        // Fills the sockets to watch and net-snmp's own next timeout; block set means it has no
        // timeout pending.
        snmp_select_info(&maxFd, &readers, &timeout, &block);
        if (block || timeout.tv_sec > 0 || timeout.tv_usec > 100000)
            timeout = {0, 100000};  // look at the stop flag often
        int n = ::select(maxFd, &readers, nullptr, nullptr, &timeout);
        // A negative result, such as an interrupted select, neither reads nor runs timeouts.
        if (n > 0)
            snmp_read(&readers);
        else if (n == 0)
            snmp_timeout();
        run_alarms();
        // Finishes requests that were held back for later processing.
        netsnmp_check_outstanding_agent_requests();
    }
    snmp_shutdown(kAppName);
    shutdown_agent();
    // Cleared after shutdown so that SilenceCheck treats any later request as silenced.
    g_face = nullptr;
    g_observer = nullptr;
}

}  // namespace tessel::sim
