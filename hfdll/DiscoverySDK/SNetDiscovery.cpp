/*
 * Finds network devices by sending one SNMP GET for the info OIDs chosen by the mask, to the IPv4
 * limited broadcast and/or the IPv6 all-nodes address, or to a single address in findDeviceByIP.
 * search gathers the answers, rewrites each answer's addresses, wraps it in an SDiscoveryHost,
 * skips hosts that do not conform to m_what and hands each remaining description to an SStep. The
 * public searches differ only in their step: collect, match an etalon, ask a search functor or
 * tell a for-each functor. The community, protocol and async timeout are read at each call, so
 * setters take effect on the next search.
 */
#include "hfdll/DiscoverySDK/SNetDiscovery.h"

#include "hfdll/Common/Net/SNetDeviceInfo.h"
#include "hfdll/Common/SReport.h"
#include "hfdll/DiscoverySDK/SDiscoveryHost.h"
#include "hfdll/NetSDK/SIPAddress.h"
#include "hfdll/SNMPSDK/SSNMP.h"

namespace HalvernFramework::DiscoverySDK {

using Common::Net::SNetDeviceInfo;
using NetSDK::SIPAddress;
using SNMPSDK::SSNMP;
using SNMPSDK::SSNMPHost;
using SNMPSDK::SSNMPOidDesc;
typedef SNetDiscovery::String String;

namespace {

// Default SNMP community, used until setCommunity or a community constructor replaces it.
const wchar_t* const kPublic = L"public";
const unsigned long kSyncTimeout = 3000;
// Default wait in milliseconds for every request made here, both the broadcasts and the
// single-address query.
const unsigned long kAsyncTimeout = 500;

// An empty etalon field matches anything; others must be equal exactly.
bool FieldMatches(const String& etalon, const String& candidate)
{
    return etalon.isEmpty() || etalon.compare(candidate) == ECompareResult::EQUAL;
}

}  // namespace

// What one search operation does with each conforming device.
class SNetDiscovery::SStep {
public:
    virtual ~SStep() {}
    // The requests are done: the operation may start its result.
    virtual void begin() {}
    // True ends the search.
    virtual bool take(const SNetDeviceInfo& info) = 0;
};

// Defaults are every kind (ALL), community "public", both protocols (IPv4 first) and the two
// default time-outs. Every other constructor delegates here and then overrides only the fields it
// is given.
SNetDiscovery::SNetDiscovery()
    : m_what(SWhatDiscover::ALL), m_community(kPublic), m_protocol(PROTOCOL_BOTH), m_syncTimeout(kSyncTimeout),
      m_asyncTimeout(kAsyncTimeout)
{
}

SNetDiscovery::SNetDiscovery(unsigned long what, Protocol protocol) : SNetDiscovery()
{
    m_what = what;
    m_protocol = protocol;
}

SNetDiscovery::SNetDiscovery(const SWhatDiscover& what) : SNetDiscovery()
{
    m_what = what.getWhatDiscover();
}

SNetDiscovery::SNetDiscovery(const SWhatDiscover& what, Protocol protocol)
    : SNetDiscovery(what.getWhatDiscover(), protocol)
{
}

SNetDiscovery::SNetDiscovery(const wchar_t* community) : SNetDiscovery()
{
    setCommunity(community);
}

SNetDiscovery::SNetDiscovery(const wchar_t* community, Protocol protocol) : SNetDiscovery(community)
{
    m_protocol = protocol;
}

SNetDiscovery::SNetDiscovery(unsigned long what, const wchar_t* community) : SNetDiscovery(community)
{
    m_what = what;
}

SNetDiscovery::SNetDiscovery(unsigned long what, const wchar_t* community, Protocol protocol)
    : SNetDiscovery(what, community)
{
    m_protocol = protocol;
}

SNetDiscovery::SNetDiscovery(const SWhatDiscover& what, const wchar_t* community)
    : SNetDiscovery(what.getWhatDiscover(), community)
{
}

SNetDiscovery::SNetDiscovery(const SWhatDiscover& what, const wchar_t* community, Protocol protocol)
    : SNetDiscovery(what.getWhatDiscover(), community, protocol)
{
}

SNetDiscovery::~SNetDiscovery() = default;

void SNetDiscovery::setCommunity(const wchar_t* community)
{
    // A null pointer is treated like an empty text, and both clear the community. For example,
    // SNetDiscovery(nullptr) ends with an empty community, not "public".
    if (String::isNullOrEmpty(community))
        m_community.clear();
    else
        m_community.assign(community);
}

void SNetDiscovery::setCommunity(const String& community)
{
    m_community = community;
}

// A link-local IPv6 agent address is first copied aside as the link-local address. When both the
// agent and the local interface addresses are IPv6, the local one is then applied with
// stickIPv6Address. The result is stored back as text.
void SNetDiscovery::fixAddresses(SSNMPHost& answer)
{
    SIPAddress address;
    // If the agent address does not parse, answer is left exactly as received.
    if (!SIPAddress::FromString(answer.getIpAddress(), address))
        return;
    if (address.family() == NetSDK::SNet::IPv6 && address.isLinkLocal())
        answer.setLinkLocalIpAddress(answer.getIpAddress());
    SIPAddress local;
    // If the local address does not parse, the link-local copy may already be set, but the agent
    // address keeps its received text.
    if (!SIPAddress::FromString(answer.getLocalIpAddress(), local))
        return;
    if (address.family() == NetSDK::SNet::IPv6 && local.family() == NetSDK::SNet::IPv6)
        address.stickIPv6Address(local);
    // This also runs for IPv4 answers, storing the parsed address's toString(false) form.
    answer.setIpAddress(address.toString(false));
}

// Returns true only when step.take ended the search. A sweep that runs to the end returns false,
// and so does a failed request when only that protocol was chosen.
bool SNetDiscovery::search(bool matchByAddressOnly, unsigned long mask, SStep& step)
{
    std::vector<SSNMPOidDesc> list;
    SDiscoveryHost::MakeInfoOidList(mask, list);
    SSNMP client(m_community, SSNMP::ALL_INTERFACES);
    std::vector<SSNMPHost> answers;
    // With PROTOCOL_BOTH a failed IPv4 request is not fatal: the IPv6 request still runs into the
    // same answers vector, and whatever it holds goes through one loop.
    if (m_protocol == PROTOCOL_IPV4 || m_protocol == PROTOCOL_BOTH) {
        const bool answered = client.requestAsync(true, L"255.255.255.255", SSNMP::GET, list, answers,
                                                  matchByAddressOnly, m_asyncTimeout);
        if (!answered && m_protocol == PROTOCOL_IPV4)
            return false;
    }
    if (m_protocol == PROTOCOL_IPV6 || m_protocol == PROTOCOL_BOTH) {
        const bool answered =
            client.requestAsync(true, L"ff02::1", SSNMP::GET, list, answers, matchByAddressOnly, m_asyncTimeout);
        if (!answered && m_protocol == PROTOCOL_IPV6)
            return false;
    }
    // begin runs only after the requests. An early false return therefore skips it, so getDevices
    // keeps the previous contents of its out vector in that case.
    step.begin();
    for (SSNMPHost& answer : answers) {
        fixAddresses(answer);
        SDiscoveryHost host(answer, m_community, m_asyncTimeout);
        // isConform and fillInfo get the same mask that chose the OIDs. Answers that do not
        // conform are skipped without a report.
        if (!host.isConform(SWhatDiscover(m_what), mask))
            continue;
        SNetDeviceInfo info;
        host.fillInfo(info, mask);
        // The first true from take stops the loop; the remaining answers are neither checked nor
        // passed on.
        if (step.take(info))
            return true;
    }
    return false;
}

// Collects the conforming devices in answer order. Returning nothing, an empty out cannot tell "no
// devices" from "no answers".
void SNetDiscovery::getDevices(std::vector<SNetDeviceInfo>& out, bool matchByAddressOnly, unsigned long mask)
{
    struct SCollect : SStep {
        explicit SCollect(std::vector<SNetDeviceInfo>& out) : out(out) {}
        void begin() override { out.clear(); }
        bool take(const SNetDeviceInfo& info) override
        {
            out.push_back(info);
            return false;
        }
        std::vector<SNetDeviceInfo>& out;
    } step(out);
    search(matchByAddressOnly, mask, step);
}

// Always matches by address only. The first candidate equal to the etalon overwrites etalon with
// its full description and returns true; otherwise etalon stays unchanged.
bool SNetDiscovery::findDevice(SNetDeviceInfo& etalon, unsigned long mask)
{
    struct SMatch : SStep {
        explicit SMatch(SNetDeviceInfo& etalon) : etalon(etalon) {}
        bool take(const SNetDeviceInfo& info) override
        {
            if (!isInfoEqual2Etalon(etalon, info))
                return false;
            etalon = info;
            return true;
        }
        SNetDeviceInfo& etalon;
    } step(etalon);
    return search(true, mask, step);
}

// Stops at the first conforming device for which f returns true, and returns that result.
bool SNetDiscovery::findDevice(ISNetSearchFunctor& f, unsigned long mask)
{
    struct SAsk : SStep {
        explicit SAsk(ISNetSearchFunctor& f) : f(f) {}
        bool take(const SNetDeviceInfo& info) override { return f(info); }
        ISNetSearchFunctor& f;
    } step(f);
    return search(true, mask, step);
}

// f is called for each conforming device. Its result is not consulted, because take always returns
// false.
void SNetDiscovery::forEachDevice(ISNetForEachFunctor& f, bool matchByAddressOnly, unsigned long mask)
{
    struct STell : SStep {
        explicit STell(ISNetForEachFunctor& f) : f(f) {}
        bool take(const SNetDeviceInfo& info) override
        {
            f(info);
            return false;
        }
        ISNetForEachFunctor& f;
    } step(f);
    search(matchByAddressOnly, mask, step);
}

// Sends one GET to the given address, with the first argument false, unlike the broadcasts. Each
// failure is reported and returns false, leaving out untouched. A null ip is sent as an empty
// text.
bool SNetDiscovery::findDeviceByIP(const wchar_t* ip, SNetDeviceInfo& out, unsigned long mask)
{
    std::vector<SSNMPOidDesc> list;
    SDiscoveryHost::MakeInfoOidList(mask, list);
    SSNMP client(m_community, SSNMP::ALL_INTERFACES);
    std::vector<SSNMPHost> answers;
    const wchar_t* text = ip ? ip : L"";
    if (!client.requestAsync(false, text, SSNMP::GET, list, answers, true, m_asyncTimeout)) {
        Inner::Report(kDiscoveryReportModule, L"SNetDiscovery::findDeviceByIP: can't find device by ip '%ts'", text);
        return false;
    }
    if (answers.empty()) {
        Inner::Report(kDiscoveryReportModule, L"SNetDiscovery::findDeviceByIP: can't get OIDs from ip '%ts'", text);
        return false;
    }
    // Only the first answer is used, even when more than one came back.
    SSNMPHost& answer = answers.front();
    fixAddresses(answer);
    SDiscoveryHost host(answer, m_community, m_asyncTimeout);
    if (!host.isConform(SWhatDiscover(m_what), mask)) {
        Inner::Report(kDiscoveryReportModule, L"SNetDiscovery::findDeviceByIP: device is not conform to what_discover");
        return false;
    }
    host.fillInfo(out, mask);
    return true;
}

// An etalon with an IP address is matched on it; only when that is empty does the link-local
// address decide, and if both are empty this part passes. Each remaining field is a wildcard when
// empty, so an all-empty etalon matches the first conforming device.
bool SNetDiscovery::isInfoEqual2Etalon(const SNetDeviceInfo& etalon, const SNetDeviceInfo& candidate)
{
    if (!etalon.getIpAddress().isEmpty()) {
        if (!FieldMatches(etalon.getIpAddress(), candidate.getIpAddress()))
            return false;
    } else if (!FieldMatches(etalon.getLinkLocalIpAddress(), candidate.getLinkLocalIpAddress())) {
        return false;
    }
    return FieldMatches(etalon.getLocalIpAddress(), candidate.getLocalIpAddress()) &&
           FieldMatches(etalon.getDns(), candidate.getDns()) &&
           FieldMatches(etalon.getModelName(), candidate.getModelName()) &&
           FieldMatches(etalon.getVendorName(), candidate.getVendorName()) &&
           FieldMatches(etalon.getSerialNumber(), candidate.getSerialNumber()) &&
           FieldMatches(etalon.getDescription(), candidate.getDescription()) &&
           FieldMatches(etalon.getDeviceId(), candidate.getDeviceId()) &&
           FieldMatches(etalon.getSysLocation(), candidate.getSysLocation()) &&
           FieldMatches(etalon.getMacAddress(), candidate.getMacAddress());
}

}  // namespace HalvernFramework::DiscoverySDK
