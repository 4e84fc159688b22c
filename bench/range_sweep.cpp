// The range search over a /24 (10.77.0.1 to 10.77.0.254) in a network
// namespace of the bench's own, over SNMPv1 and over SNMPv3 (authPriv, SHA
// and AES), timed beside its bound. Live hosts: snmpd in three test hosts and
// printer-sim in a fourth, each knowing the community and the v3 user; every
// other address is silent. The bound is what the search's own parameters
// allow: five requests in flight, each silent address waited for its 500 ms
// time-out split into three tries (166 ms each), so ceil(254 / 5) rounds of
// 3 x 166 ms. Runs are paired, v1 then v3, and the summary gives the median
// and the range of each and of the v3 / v1 and v3 / bound ratios.
// Built, not run by ctest. Usage: range_sweep [pairs, default 5]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "scout/framework/Cmn/DiscoverySDK/SNetDiscovery.h"
#include "scout/framework/Cmn/NetSDK/SIPAddressRange.h"
#include "scout/framework/Cmn/SNMPSDK2/SSNMPDiscoveryByIPRange.h"
#include "scout/framework/Cmn/SNMPSDK2/SSNMPOid.h"
#include "scout/framework/Cmn/SNMPSDK2/SSNMPSession.h"
#include "scout/framework/Cmn/SNMPSDK2/SSNMPSessionSettings.h"
#include "scout/framework/Cmn/SNMPSDK2/SSNMPValue.h"
#include "sim/harness/ChildProcess.h"
#include "sim/harness/PrinterSim.h"
#include "sim/harness/SnmpdAgent.h"
#include "sim/harness/TestNetwork.h"

using Clock = std::chrono::steady_clock;
using namespace HalvernFramework;
using namespace HalvernFramework::SNMPSDK2;
using DiscoverySDK::SNetDiscovery;
using DiscoverySDK::SSNMPv3Credentials;
using tessel::harness::ChildProcess;
using tessel::harness::SnmpdAgent;
using tessel::harness::TestHost;
using tessel::harness::TestNetwork;

namespace {

// The range search's parameters (SNetDiscovery's defaults).
const unsigned kTimeoutMs = 500;
// The search's 500 ms time-out is split over these tries; integer division makes each try 166 ms,
// not 166.67.
const unsigned kTries = 3;
const unsigned kAddresses = 254;
// printer-sim adds one more live host, so four addresses answer in all.
const unsigned kSnmpdHosts = 3;

// These three strings go into snmpd's createUser line, printer-sim's --v3-user argument, the
// sweep's credentials and the probe, so every use has to change together.
const char kUser[] = "shaaes";
const char kAuth[] = "shaaesAuth";
const char kPriv[] = "shaaesPriv";

// With five requests in flight: rounds = (254 + 4) / 5 = 51, and 51 x 3 x 166 ms = 25398 ms, so
// the bound is 25.398 s.
double BoundSeconds()
{
    const unsigned inFlight = SSNMPDiscoveryByIPRange::kRequestsInFlight;
    const unsigned rounds = (kAddresses + inFlight - 1) / inFlight;
    return rounds * kTries * (kTimeoutMs / kTries) / 1000.0;
}

// Each byte becomes one wchar_t, which holds only for ASCII text such as these addresses and
// credentials.
HFString Wide(const std::string& text)
{
    return HFString(std::wstring(text.begin(), text.end()).c_str());
}

// Turns each address the search reports back into a narrow string, one character at a time.
class Collect : public DiscoverySDK::ISNetForEachFunctor {
public:
    bool operator()(const Common::Net::SNetDeviceInfo& device) override
    {
        const std::wstring address(device.getIpAddress().c_str());
        found.push_back(std::string(address.begin(), address.end()));
        return false;
    }
    std::vector<std::string> found;
};

// SHA authentication and AES privacy, matching the createUser line given to snmpd.
SSNMPv3Credentials Credentials()
{
    return SSNMPv3Credentials(Wide(kUser), SSNMPv3Credentials::SHA, SSNMPv3Credentials::AES, Wide(kAuth), Wide(kPriv));
}

// One sweep; its seconds, with the printers it found.
double Sweep(uint32_t version, std::vector<std::string>& found)
{
    SNetDiscovery discovery(1, L"public", SNetDiscovery::PROTOCOL_IPV4);
    discovery.setSNMPVersion(version);
    discovery.setSNMPv3Settings(Credentials());
    NetSDK::SIPAddress first;
    NetSDK::SIPAddress last;
    NetSDK::SIPAddress::FromString(L"10.77.0.1", first);
    NetSDK::SIPAddress::FromString(L"10.77.0.254", last);
    Collect collect;
    // The clock starts after the discovery object and range are built, so only findDevicesByRange
    // is timed.
    const Clock::time_point start = Clock::now();
    discovery.findDevicesByRange(collect, NetSDK::SIPAddressRange(first, last), true, 0x1FB);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    // Copied out so the caller can check which addresses were reported.
    found = collect.found;
    return seconds;
}

// Every live host answers sysName.0 over both versions before the sweeps count.
bool HostAnswers(const std::string& address)
{
    NetSDK::SIPAddress ip;
    NetSDK::SIPAddress::FromString(Wide(address), ip);
    const NetSDK::SEndpoint remote(ip, 161);
    SSNMPOid oid;
    SSNMPOid::FromString(L"1.3.6.1.2.1.1.5.0", oid);
    // The same GET for sysName.0 is sent over both sessions.
    SSNMPPDU request(SSNMPPDU::GET);
    request.addVarBind(oid, SSNMPValue::makeNull());
    // One second and one retry per request, with the same user and keys as the sweep.
    SSNMPv3USMSessionSettings v3;
    v3.timeout = 1000;
    v3.retries = 1;
    v3.usm = SUSMSecurityParams(Wide(kUser), SUSMSecurityParams::HMAC_SHA_96, SUSMSecurityParams::CFB128_AES_128,
                                Wide(kAuth), Wide(kPriv));
    SSNMPSession v1Session;
    SSNMPSession v3Session;
    SSNMPPDU v1Answer;
    SSNMPPDU v3Answer;
    // The && chain stops at the first failure, so the v3 session opens only after v1 has answered.
    // The v3 answer must also have no error status and at least one varbind.
    return v1Session.open(SSNMPv1SessionSettings(L"public", 1000, 1), remote, NetSDK::SIPAddress(), false) ==
               SSNMPRes::SUCCESS &&
           v1Session.sendSync(request, v1Answer) == SSNMPRes::SUCCESS &&
           v3Session.open(v3, remote, NetSDK::SIPAddress(), false) == SSNMPRes::SUCCESS &&
           v3Session.sendSync(request, v3Answer) == SSNMPRes::SUCCESS &&
           v3Answer.getErrorStatus() == SSNMPPDU::NO_ERROR_STATUS && !v3Answer.getVarBinds().empty();
}

// Takes a copy, so sorting leaves the caller's order alone. With an even count it averages the
// middle two: {1, 2, 3, 4} gives 2.5.
double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Needs at least one value, because min_element and max_element are dereferenced.
void Summary(const char* name, const std::vector<double>& values)
{
    std::printf("%-14s median %7.3f  range %7.3f - %7.3f\n", name, Median(values),
                *std::min_element(values.begin(), values.end()), *std::max_element(values.begin(), values.end()));
}

}  // namespace

int main(int argc, char** argv)
{
    // Clamped to at least 1, so Summary and Median never get an empty vector.
    const int pairs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    std::string why;
    // Done before any host is added, so the hosts are created inside that namespace.
    if (!TestNetwork::EnterOwnNamespace(&why)) {
        std::fprintf(stderr, "no network of our own: %s\n", why.c_str());
        return 1;
    }
    if (!SnmpdAgent::Installed()) {
        std::fprintf(stderr, "snmpd is not installed\n");
        return 1;
    }
    TestNetwork network;
    // The agents live until main returns, which keeps the snmpd hosts running through every sweep.
    std::vector<SnmpdAgent> agents(kSnmpdHosts);
    std::vector<std::string> live;
    for (SnmpdAgent& agent : agents) {
        TestHost* host = network.AddHost(&why);
        tessel::harness::SnmpdOptions options;
        // Creates the v3 user with SHA and AES and gives it read-only access that requires
        // privacy.
        options.extraConfig = {std::string("createUser ") + kUser + " SHA " + kAuth + " AES " + kPriv,
                               std::string("rouser ") + kUser + " priv"};
        if (!host || !agent.Start(host, options, &why)) {
            std::fprintf(stderr, "snmpd host: %s\n", why.c_str());
            return 1;
        }
        live.push_back(host->IPv4());
    }
    TestHost* printerHost = network.AddHost(&why);
    ChildProcess printer;
    if (!printerHost || !tessel::harness::StartPrinterSim(
                            printer, {"--snmp", "--v3-user", std::string(kUser) + ":SHA:" + kAuth + ":AES:" + kPriv},
                            printerHost, {}, 60000)) {
        std::fprintf(stderr, "printer-sim host: %s\n", why.c_str());
        return 1;
    }
    live.push_back(printerHost->IPv4());
    // Any live host that fails to answer over both versions aborts with 1 before a sweep is timed.
    for (const std::string& address : live) {
        if (!HostAnswers(address)) {
            std::fprintf(stderr, "%s does not answer over SNMPv1 and SNMPv3\n", address.c_str());
            return 1;
        }
    }

    const double bound = BoundSeconds();
    std::printf("range search over 10.77.0.1-254: %zu live hosts (%s ... %s), bound %.3f s\n", live.size(),
                live.front().c_str(), live.back().c_str(), bound);
    std::vector<double> v1Runs;
    std::vector<double> v3Runs;
    std::vector<double> ratios;
    bool allFound = true;
    // Each pair runs v1 and then v3 back to back, so a ratio compares two runs taken close
    // together.
    for (int pair = 0; pair < pairs; ++pair) {
        std::vector<std::string> v1Found;
        std::vector<std::string> v3Found;
        const double v1 = Sweep(SNetDiscovery::SNMP_V1, v1Found);
        const double v3 = Sweep(SNetDiscovery::SNMP_V3, v3Found);
        // A pair counts as found only when each sweep reports exactly one address, the printer-sim
        // host's. The snmpd hosts must not show up in either list.
        const bool found = v1Found.size() == 1 && v3Found.size() == 1 && v1Found[0] == printerHost->IPv4() &&
                           v3Found[0] == printerHost->IPv4();
        allFound = allFound && found;
        v1Runs.push_back(v1);
        v3Runs.push_back(v3);
        ratios.push_back(v3 / v1);
        std::printf("pair %d: v1 %7.3f s (%.3f x bound)  v3 %7.3f s (%.3f x bound)  v3/v1 %.3f  printer %s\n", pair + 1,
                    v1, v1 / bound, v3, v3 / bound, v3 / v1, found ? "found by both" : "MISSED");
        // Flushed so each pair's line appears while later pairs are still running.
        std::fflush(stdout);
    }
    // Each run divided by the bound; 1.0 means the run took exactly as long as the bound.
    std::vector<double> v1Bound;
    std::vector<double> v3Bound;
    for (size_t i = 0; i < v1Runs.size(); ++i) {
        v1Bound.push_back(v1Runs[i] / bound);
        v3Bound.push_back(v3Runs[i] / bound);
    }
    std::printf("over %d pairs (seconds, ratios):\n", pairs);
    Summary("v1 s", v1Runs);
    Summary("v3 s", v3Runs);
    Summary("v1 / bound", v1Bound);
    Summary("v3 / bound", v3Bound);
    Summary("v3 / v1", ratios);
    // Returns 0 if every pair found the printer and 2 if any pair missed it; setup failures have
    // already returned 1.
    return allFound ? 0 : 2;
}
