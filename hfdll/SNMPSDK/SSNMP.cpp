/*
 * Runs SNMP GET and GETNEXT requests through the net-snmp wrapper classes. Each SSNMP object holds
 * its own reference on the shared SSNMPApp initialization, taken in init and dropped in deinit. A
 * request first checks initialization, resolves the target host to one address and picks the local
 * interfaces to send from. Then, for each interface, it builds a host, a session, a PDU with null
 * values for the wanted OIDs, and a request. Asynchronous requests report each answering host to
 * an ISSNMPFunctor, such as SSNMPGetAllHostFunctor, which collects distinct hosts; synchronous
 * ones fill an OidValueMap.
 */
#include "hfdll/SNMPSDK/SSNMP.h"

#include "hfdll/Common/SReport.h"
#include "hfdll/NetSDK/SIPAddress.h"
#include "hfdll/NetSDK/SNetInterface.h"
#include "hfdll/NetSDK/SResolver.h"
#include "hfdll/SNMPSDK/SSNMPApp.h"
#include "hfdll/SNMPSDK/SSNMPOid.h"
#include "hfdll/SNMPSDK/SSNMPPDU.h"
#include "hfdll/SNMPSDK/SSNMPRequest.h"
#include "hfdll/SNMPSDK/SSNMPSession.h"

namespace HalvernFramework::SNMPSDK {

using NetSDK::SIPAddress;
using NetSDK::SNetInterface;
typedef Inner::THFString<wchar_t> WString;

namespace {

const wchar_t* const kPublic = L"public";
const unsigned long kSessionTimeout = 3000;

// An empty string yields a literal empty text, so format arguments never index an empty string.
const wchar_t* Text(const WString& text)
{
    return text.isEmpty() ? L"" : &text[0];
}

SSNMPPDU::Type PduType(SSNMP::RequestType type)
{
    // Maps the request kind to the PDU tag: GET to 0xA0 and GETNEXT to 0xA1; anything else is
    // logged and sent as GET.
    switch (type) {
    case SSNMP::GET:
        return 0xA0;
    case SSNMP::GETNEXT:
        return 0xA1;
    default:
        Inner::Report(kSnmpReportModule,
                      L"[ERROR] SSNMPRequestType2PDU: unsupported snmp request type (%d), GET will be performed",
                      static_cast<int>(type));
        return 0xA0;
    }
}

// Frees a PDU that was never handed to net-snmp, on every way out.
class SPDUCloser {
public:
    explicit SPDUCloser(SSNMPPDU& pdu) : m_pdu(pdu) {}
    ~SPDUCloser() { m_pdu.close(); }

private:
    SSNMPPDU& m_pdu;
};

std::vector<SSNMPOid> MakeOids(const std::vector<SSNMPOidDesc>& descs)
{
    // An OID name that cannot be built throws SSNMPOid::CreateFailedException, which requestAsync
    // and requestSync catch.
    std::vector<SSNMPOid> oids;
    for (const SSNMPOidDesc& desc : descs)
        oids.push_back(SSNMPOid(desc.getName()));
    return oids;
}

// IPv6 link-local and loopback addresses go; the others lose their scope.
void FilterInterfaces(std::vector<SNetInterface>& interfaces)
{
    std::vector<SNetInterface> kept;
    for (const SNetInterface& item : interfaces) {
        SIPAddress address = item.address();
        if (address.family() == NetSDK::SNet::IPv6) {
            if (address.isLinkLocal() || address.isLoopback())
                continue;
            // Scope is cleared on the remaining IPv6 addresses; each kept entry is rebuilt from
            // its address and mask only.
            address.setScopeId(0);
        }
        kept.push_back(SNetInterface(address, item.netMask()));
    }
    interfaces.swap(kept);
}

}  // namespace

// Every constructor ends in init, so each object takes a reference on net-snmp as it is built.
SSNMP::SSNMP() : m_interfaceUsing(DEFAULT_INTERFACE), m_community(kPublic), m_ownsInitialization(false)
{
    init();
}

SSNMP::SSNMP(InterfaceUsing interfaceUsing)
    : m_interfaceUsing(interfaceUsing), m_community(kPublic), m_ownsInitialization(false)
{
    init();
}

SSNMP::SSNMP(const WString& community)
    : m_interfaceUsing(DEFAULT_INTERFACE), m_community(community), m_ownsInitialization(false)
{
    init();
}

SSNMP::SSNMP(const WString& community, InterfaceUsing interfaceUsing)
    : m_interfaceUsing(interfaceUsing), m_community(community), m_ownsInitialization(false)
{
    init();
}

SSNMP::SSNMP(const WString& localIpAddress, const WString& community)
    : m_interfaceUsing(DEFAULT_INTERFACE), m_localIpAddress(localIpAddress), m_community(community),
      m_ownsInitialization(false)
{
    init();
}

SSNMP::SSNMP(InterfaceUsing interfaceUsing, const WString& localIpAddress)
    : m_interfaceUsing(interfaceUsing), m_localIpAddress(localIpAddress), m_community(kPublic),
      m_ownsInitialization(false)
{
    init();
}

SSNMP::SSNMP(InterfaceUsing interfaceUsing, const WString& localIpAddress, const WString& community)
    : m_interfaceUsing(interfaceUsing), m_localIpAddress(localIpAddress), m_community(community),
      m_ownsInitialization(false)
{
    init();
}

SSNMP::~SSNMP()
{
    // Releases only the reference this object took in init.
    deinit();
}

bool SSNMP::Initialize()
{
    // Static counterparts of init and deinit, for use before any SSNMP object exists, as the
    // warning in init asks for use in several threads.
    return SSNMPApp::Initialize(WString(SSNMPApp::m_default_name));
}

bool SSNMP::Deinitialize()
{
    return SSNMPApp::Deinitialize();
}

bool SSNMP::IsInitialized()
{
    return SSNMPApp::IsInitialized();
}

bool SSNMP::init()
{
    // The warning fires when no earlier Initialize call is in place; the object then starts
    // net-snmp itself.
    if (!SSNMPApp::IsInitialized()) {
        Inner::Report(kSnmpReportModule, L"WARNING! SNMP has been initialized for using in single thread!");
        Inner::Report(kSnmpReportModule,
                      L"WARNING! For using SNMP in several threads, initialization should be invoked "
                      L"before first SSNMP object creating.");
    }
    // Every client holds its own reference, so that destroying one never
    // stops net-snmp under the others.
    m_ownsInitialization = SSNMPApp::Initialize(WString(SSNMPApp::m_default_name));
    return m_ownsInitialization;
}

bool SSNMP::deinit()
{
    // A failed or already released initialization gives true without calling Deinitialize, so
    // deinit releases at most once per successful init.
    if (!m_ownsInitialization)
        return true;
    m_ownsInitialization = false;
    return SSNMPApp::Deinitialize();
}

namespace {

// The local interfaces a request goes out from; an unspecified address
// stands for the default route. False when the listing failed.
bool ChooseInterfaces(SSNMP::InterfaceUsing use, const WString& localIpAddress, bool allFamilies,
                      NetSDK::SNet::Family family, const wchar_t* operation, std::vector<SNetInterface>& out)
{
    out.clear();
    switch (use) {
    case SSNMP::LOCAL_IP_ADDRESS: {
        SIPAddress address;
        // An empty or unparsable local address falls back to the default interface.
        if (!localIpAddress.isEmpty() && SIPAddress::FromString(localIpAddress, address)) {
            address.setScopeId(0);
            // The chosen address goes out with its scope cleared and a default mask.
            out.push_back(SNetInterface(address, SIPAddress()));
            return true;
        }
        out.push_back(SNetInterface());
        return true;
    }
    case SSNMP::DEFAULT_INTERFACE:
        out.push_back(SNetInterface());
        return true;
    case SSNMP::ALL_INTERFACES: {
        // allFamilies lists the interfaces of every family; otherwise only those of the target's
        // family are listed.
        const NetSDK::SNetRes::E result =
            allFamilies ? SNetInterface::GetLocalInterfaces(out) : SNetInterface::GetLocalInterfaces(family, out);
        if (result != NetSDK::SNetRes::SUCCESS) {
            Inner::Report(kSnmpReportModule, L"SSNMP::%ts: can't GetLocalInterfacesFiltered", operation);
            out.clear();
            return false;
        }
        FilterInterfaces(out);
        // The default interface is placed first, ahead of the filtered local ones, so a request
        // goes out by the default route before the others.
        out.insert(out.begin(), SNetInterface());
        return true;
    }
    default:
        return true;  // nothing to send from
    }
}

bool ResolveTarget(const wchar_t* host, const wchar_t* operation, SIPAddress& target)
{
    NetSDK::SResolver resolver;
    NetSDK::SHostEntry entry;
    // A null host is passed on as an empty text.
    const WString text(host ? host : L"");
    if (resolver.resolveHostSingle(text, entry) != NetSDK::SNetRes::SUCCESS) {
        Inner::Report(kSnmpReportModule, L"SSNMP::%ts: can't convert '%ts' 2 IP", operation, Text(text));
        return false;
    }
    // The one entry resolveHostSingle returns supplies the address; its port and scope are
    // dropped.
    target = entry.endpoint().address();
    target.setScopeId(0);
    return true;
}

// What both kinds of request do first: a started net-snmp, the target's
// address and the local interfaces to send from.
bool Prepare(const wchar_t* operation, const wchar_t* host, SSNMP::InterfaceUsing use, const WString& localIpAddress,
             bool allFamilies, SIPAddress& target, std::vector<SNetInterface>& interfaces)
{
    if (!SSNMP::IsInitialized()) {
        Inner::Report(kSnmpReportModule, L"SSNMP::%ts: We MUST init smnp before using", operation);
        return false;
    }
    // Resolution comes before interface choice because the target's family decides which
    // interfaces are listed when not all families are wanted.
    return ResolveTarget(host, operation, target) &&
           ChooseInterfaces(use, localIpAddress, allFamilies, target.family(), operation, interfaces);
}

}  // namespace

bool SSNMP::requestAsync(bool broadcast, const wchar_t* host, RequestType type, const std::vector<SSNMPOidDesc>& descs,
                         ISSNMPFunctor& functor, unsigned long timeout)
{
    SIPAddress target;
    std::vector<SNetInterface> interfaces;
    // Passes allFamilies as false, so with ALL_INTERFACES only interfaces of the target's family
    // are tried.
    if (!Prepare(L"requestAsync", host, m_interfaceUsing, m_localIpAddress, false, target, interfaces))
        return false;

    const bool linkLocalTarget = target.family() == NetSDK::SNet::IPv6 && target.isLinkLocal();
    bool sent = false;
    for (const SNetInterface& item : interfaces) {
        const SIPAddress& local = item.address();
        // For a link-local IPv6 target, stickIPv6Address is applied with each specified IPv6 local
        // address before the target text is built; target keeps the change into later iterations.
        if (linkLocalTarget && local.family() == NetSDK::SNet::IPv6 && !local.isUnspecified())
            target.stickIPv6Address(local);
        // An unspecified local address is passed on as an empty text.
        const WString localText = local.isUnspecified() ? WString() : local.toString(false);
        const WString targetText = target.toString(false);
        try {
            SSNMPHost agent(targetText, localText);
            // The session uses the fixed kSessionTimeout; the caller's timeout goes to
            // executeAsync.
            SSNMPSession session(agent, functor, descs, m_community, kSessionTimeout);
            const std::vector<SSNMPOid> oids = MakeOids(descs);
            SSNMPPDU pdu(session, PduType(type));
            SPDUCloser closer(pdu);
            for (const SSNMPOid& oid : oids)
                pdu.addNullValue(oid);
            Inner::Report(kSnmpReportModule, L"SSNMP::requestAsync: send request to '%ts' from '%ts', broadcast: %ts",
                          Text(targetText), Text(localText), broadcast ? L"YES" : L"NO");
            SSNMPRequest request(session, broadcast ? SSNMPRequest::REQUEST_BROADCAST : SSNMPRequest::REQUEST_ASYNC);
            // One interface that sends is enough to set sent; failures on the other interfaces are
            // ignored.
            if (request.executeAsync(pdu, timeout))
                sent = true;
        } catch (const SSNMPSession::CreateFailedException&) {
            Inner::Report(kSnmpReportModule, L"SSNMP::requestAsync: ERROR: SSNMPSession::CreateFailedException");
            return false;
        } catch (const SSNMPOid::CreateFailedException&) {
            Inner::Report(kSnmpReportModule, L"SSNMP::requestAsync: ERROR: SSNMPOid::CreateFailedException");
            return false;
        } catch (const SSNMPPDU::CreateFailedException&) {
            Inner::Report(kSnmpReportModule, L"SSNMP::requestAsync: ERROR: SSNMPPDU::CreateFailedException");
            return false;
        } catch (const SSNMPRequest::CreateFailedException&) {
            Inner::Report(kSnmpReportModule, L"SSNMP::requestAsync: ERROR: SSNMPRequest::CreateFailedException");
            return false;
        }
    }
    // Success also needs the functor's execute call count to be non-zero.
    return sent && functor.getExecuteCallCount() != 0;
}

bool SSNMP::requestAsync(bool broadcast, const wchar_t* host, const std::vector<SSNMPOidDesc>& descs,
                         ISSNMPFunctor& functor, unsigned long timeout)
{
    return requestAsync(broadcast, host, GET, descs, functor, timeout);
}

bool SSNMP::requestAsync(bool broadcast, const wchar_t* host, RequestType type, const std::vector<SSNMPOidDesc>& descs,
                         std::vector<SSNMPHost>& hosts, bool matchByAddressOnly, unsigned long timeout)
{
    // Collects answering hosts into hosts through SSNMPGetAllHostFunctor; the vector is not
    // cleared, so earlier entries take part in matching.
    SSNMPGetAllHostFunctor functor(hosts, matchByAddressOnly);
    return requestAsync(broadcast, host, type, descs, functor, timeout);
}

bool SSNMP::requestAsync(bool broadcast, const wchar_t* host, const std::vector<SSNMPOidDesc>& descs,
                         std::vector<SSNMPHost>& hosts, bool matchByAddressOnly, unsigned long timeout)
{
    return requestAsync(broadcast, host, GET, descs, hosts, matchByAddressOnly, timeout);
}

bool SSNMP::requestSync(const wchar_t* host, RequestType type, const std::vector<SSNMPOidDesc>& descs, OidValueMap& out,
                        unsigned long timeout)
{
    SIPAddress target;
    std::vector<SNetInterface> interfaces;
    // allFamilies is true: with ALL_INTERFACES every local family is tried, unlike in
    // requestAsync.
    if (!Prepare(L"requestSync", host, m_interfaceUsing, m_localIpAddress, true, target, interfaces))
        return false;

    bool answered = false;
    for (const SNetInterface& item : interfaces) {
        const SIPAddress& local = item.address();
        const WString localText = local.isUnspecified() ? WString() : local.toString(false);
        try {
            SSNMPHost agent(target.toString(false), localText);
            // Here the caller's timeout goes to the session itself.
            SSNMPSession session(agent, descs, m_community, timeout);
            const std::vector<SSNMPOid> oids = MakeOids(descs);
            SSNMPPDU pdu(session, PduType(type));
            SPDUCloser closer(pdu);
            for (const SSNMPOid& oid : oids)
                pdu.addNullValue(oid);
            SSNMPRequest request(session, SSNMPRequest::REQUEST_SYNC);
            // Answers from every interface accumulate in out; answered is set when any request
            // completes with an answer.
            if (request.executeSync(pdu, out) && request.isAnswered())
                answered = true;
        } catch (...) {
            return false;
        }
    }
    // Entries the caller left in the map do not count as an answer.
    return answered && !out.empty();
}

bool SSNMP::requestSync(const wchar_t* host, const std::vector<SSNMPOidDesc>& descs, OidValueMap& out,
                        unsigned long timeout)
{
    return requestSync(host, GET, descs, out, timeout);
}

SSNMPGetAllHostFunctor::SSNMPGetAllHostFunctor(std::vector<SSNMPHost>& hosts, bool matchByAddressOnly)
    : m_hosts(hosts), m_matchByAddressOnly(matchByAddressOnly)
{
}

SSNMPGetAllHostFunctor::~SSNMPGetAllHostFunctor() = default;

bool SSNMPGetAllHostFunctor::operator()(const SSNMPHost& host)
{
    // A host counts as known when its address matches, and its local address too unless
    // m_matchByAddressOnly is set.
    for (SSNMPHost& known : m_hosts) {
        if (known.getIpAddress().compare(host.getIpAddress()) != 0)
            continue;
        if (!m_matchByAddressOnly && known.getLocalIpAddress().compare(host.getLocalIpAddress()) != 0)
            continue;
        // A known host without a local address takes the new one's, so a match by address alone
        // can still fill it in.
        if (known.getLocalIpAddress().isEmpty() && !host.getLocalIpAddress().isEmpty())
            known.setLocalIpAddress(host.getLocalIpAddress());
        // Returns false in both cases: for a host already known and for a new one.
        return false;
    }
    // New hosts are appended in the order their answers arrive.
    m_hosts.push_back(host);
    return false;
}

}  // namespace HalvernFramework::SNMPSDK
