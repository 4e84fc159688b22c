// printer-sim: runs a simulated printer's faces until it is told to stop.
// Web face options:
//   --http-port N          serve HTTP on 127.0.0.1:N (0: any free port)
//   --https-port N         serve HTTPS; --cert FILE --key FILE, else a fresh self-signed certificate
//   --ipv6                 bind ::1 instead of 127.0.0.1
//   --web-user U --web-password P   Basic authorization on every page
//   --answer PATH=STATUS[:BODY]     scripted answer
//   --redirect PATH=STATUS:LOCATION scripted redirect
//   --drop-upload-after N  close the connection after N body bytes of an upload
//   --upload-dir DIR       write each received file there under its part's file name
//   --bind-any             serve the web pages and the raw port on every address
//                          (in a test host), not only on loopback
// USB face options:
//   --usb-socket PATH      serve the printers' USB side on this Unix socket
//                          (default: TESSEL_USB_SIM; without either there is none)
//   --printers N           that many printers on the USB side; the second and
//                          later serial numbers get "-2", "-3", ...
//   --model TEXT --serial TEXT --firmware TEXT --device-id TEXT
//   --vid HEX --pid HEX    the printers' identity
//   --composite            a vendor interface before the printing interface
//   --still-image          multifunction printers: a still-image interface after the printing interface
//   --keep-usb-bytes N     each face keeps the first N bytes it receives (default 0)
// Both faces:
//   --power-save           the printers start in micro power save (woken over USB)
//   --up-seconds S         the printers have been on for S seconds already
// Firmware update (every printer; printer-sim prints "event <what>" lines as
// they happen, see PrinterUpdate.h):
//   --rom FILE             the image the printers take: its length and SHA-256
//   --new-firmware V       the version after a good update
//   --id-markers TEXT      fields added to the made device ID ("PIC;BDN;")
//   --recovery             the printers start in recovery mode
//   --auth-key HEX         the 16-byte key of the "$PIC" frame (32 hex digits)
//   --device-timeout S --announce-seconds S --install-seconds S --restart-seconds S
//   --fault silence|flash-error|recovery|endless-restart|wrong-version
//   --raw-port N           take PJL on TCP port N (0: none, the default)
// SNMP face options (the first printer; run printer-sim in a network namespace
// of its own, as it listens on UDP 161 of every address):
//   --snmp                 serve SNMPv1, v2c and v3
//   --snmp-listen SPEC     net-snmp transports to listen on (default udp:161,udp6:161)
//   --v3-user NAME:MD5|SHA:AUTHPASS[:DES|AES:PRIVPASS]   an SNMPv3 user (authNoPriv
//                          without the privacy part, else authPriv); may be repeated
//   --community TEXT --mac XX:XX:XX:XX:XX:XX --location TEXT --manufacturer TEXT
//   --sys-descr TEXT --sys-name TEXT --sys-contact TEXT --if-number N
//   --old-model TEXT --service-person TEXT   the identity older printers show
//   --snmp-value OID=TEXT  one more octet-string object (replacing one of that OID);
//                          OID=hex:00FF... gives its bytes in hex
//   --snmp-drop OID        an object the agent does not serve
//   --ext-device-id TEXT   the maker's extended device ID object
//   --status-byte HEX      the maker's status byte (bit 0 ready, 1 warning, 2 error; default 01)
//   --no-private-serial    no serial number under the maker's own arc
//   --snmp-silent          take requests but never answer
//   --snmp-delay MS        a slow printer: each answer leaves MS milliseconds
//                          after its request came (the agent serves nothing meanwhile)
//   --snmp-delay-object OID  only answers to requests for objects under OID wait;
//                          may be repeated
//   --snmp-trace           print "snmp get OID" (or "snmp getnext OID") for each
//                          requested object as its request comes
//   --ip-address A.B.C.D   the address the printer reports as its own (default:
//                          the first IPv4 address of an interface other than loopback,
//                          else 127.0.0.1)
// Broadcast probe (the first printer):
//   --probe                answer the maker's probe on UDP port 6000
//   --probe-port N         on that port instead
//   --gateway A.B.C.D      the gateway the probe's reply names
// Prints "http PORT" and "https PORT" once listening, then "ready" once every
// face is up, then waits for SIGINT or SIGTERM.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <unistd.h>

#include "sim/model/PrinterModel.h"
#include "sim/model/PrinterUpdate.h"
#include "sim/printer-sim/ProbeService.h"
#include "sim/printer-sim/RawPortService.h"
#include "sim/printer-sim/SnmpService.h"
#include "sim/printer-sim/UsbService.h"
#include "sim/web/WebServer.h"

using namespace tessel::sim;

namespace {

volatile std::sig_atomic_t gStop = 0;

void OnSignal(int)
{
    gStop = 1;
}

bool ReadFile(const std::string& path, std::string* out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream text;
    text << in.rdbuf();
    *out = text.str();
    return true;
}

// The first IPv4 address of an interface that is up, other than loopback.
std::string OwnIPv4Address()
{
    std::string found = "127.0.0.1";
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return found;
    for (const ifaddrs* item = list; item; item = item->ifa_next) {
        if (item->ifa_addr && item->ifa_addr->sa_family == AF_INET && (item->ifa_flags & IFF_UP) &&
            !(item->ifa_flags & IFF_LOOPBACK)) {
            char text[INET_ADDRSTRLEN] = {};
            inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(item->ifa_addr)->sin_addr, text, sizeof text);
            found = text;
            break;
        }
    }
    freeifaddrs(list);
    return found;
}

int Usage(const char* why)
{
    fprintf(stderr, "printer-sim: %s\n", why);
    return 2;
}

bool ParseHex(const std::string& text, std::string* bytes)
{
    bytes->clear();
    if (text.size() % 2)
        return false;
    for (size_t i = 0; i < text.size(); i += 2) {
        char* end = nullptr;
        const std::string pair = text.substr(i, 2);
        const long b = strtol(pair.c_str(), &end, 16);
        if (*end)
            return false;
        bytes->push_back(static_cast<char>(b));
    }
    return true;
}

bool ParseFault(const std::string& text, UpdateSettings::Fault* fault)
{
    using Fault = UpdateSettings::Fault;
    static const std::pair<const char*, Fault> kFaults[] = {{"silence", Fault::Silence},
                                                            {"flash-error", Fault::FlashError},
                                                            {"recovery", Fault::Recovery},
                                                            {"endless-restart", Fault::EndlessRestart},
                                                            {"wrong-version", Fault::WrongVersion}};
    for (const auto& [name, value] : kFaults) {
        if (text == name) {
            *fault = value;
            return true;
        }
    }
    return false;
}

// A file part written to a folder as it arrives.
class FileSink : public WebUploadSink {
public:
    explicit FileSink(const std::string& path) : m_out(path, std::ios::binary) {}
    void Data(const char* data, size_t size) override { m_out.write(data, static_cast<std::streamsize>(size)); }
    void End(bool) override { m_out.close(); }

private:
    std::ofstream m_out;
};

// An upload's file part handed to the printer's firmware update.
class FirmwareSink : public WebUploadSink {
public:
    explicit FirmwareSink(std::shared_ptr<PrinterUpdate> update) : m_update(std::move(update)) {}
    void Data(const char* data, size_t size) override { m_update->UploadData(data, size); }
    void End(bool complete) override { m_update->EndUpload(complete); }

private:
    std::shared_ptr<PrinterUpdate> m_update;
};

unsigned Seconds(const std::string& text)
{
    return static_cast<unsigned>(strtoul(text.c_str(), nullptr, 10));
}

}  // namespace

int main(int argc, char** argv)
{
    WebServerOptions base;
    int httpPort = -1, httpsPort = -1;
    std::string certFile, keyFile, uploadDir;
    std::vector<std::pair<std::string, WebAnswer>> answers;
    const char* usbEnv = getenv("TESSEL_USB_SIM");
    std::string usbSocket = usbEnv ? usbEnv : "";
    unsigned printers = 1;
    PrinterModel::Identity identity;
    PrinterUsbFace::Options usbOptions;
    SnmpOptions snmp;
    bool powerSave = false;
    unsigned long long upSeconds = 0;
    int probePort = -1;
    std::string ipAddress, gateway = "0.0.0.0";
    UpdateSettings update;
    std::string romPath;
    int rawPort = 0;
    size_t keepUsbBytes = 0;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : std::string(); };
        if (arg == "--http-port") {
            httpPort = atoi(value().c_str());
        } else if (arg == "--https-port") {
            httpsPort = atoi(value().c_str());
        } else if (arg == "--cert") {
            certFile = value();
        } else if (arg == "--key") {
            keyFile = value();
        } else if (arg == "--ipv6") {
            base.ipv6 = true;
        } else if (arg == "--web-user") {
            base.userName = value();
        } else if (arg == "--web-password") {
            base.password = value();
        } else if (arg == "--drop-upload-after") {
            base.dropUploadAfter = strtoull(value().c_str(), nullptr, 10);
        } else if (arg == "--upload-dir") {
            uploadDir = value();
        } else if (arg == "--answer" || arg == "--redirect") {
            std::string answerText = value();
            size_t eq = answerText.find('=');
            if (eq == std::string::npos)
                return Usage("--answer and --redirect take PATH=STATUS:...");
            std::string rest = answerText.substr(eq + 1);
            size_t colon = rest.find(':');
            int status = atoi(rest.substr(0, colon).c_str());
            std::string tail = colon == std::string::npos ? std::string() : rest.substr(colon + 1);
            WebAnswer answer = arg == "--redirect" ? WebAnswer::Redirect(status, tail) : WebAnswer{status, {}, tail};
            answers.emplace_back(answerText.substr(0, eq), answer);
        } else if (arg == "--usb-socket") {
            usbSocket = value();
        } else if (arg == "--printers") {
            printers = static_cast<unsigned>(strtoul(value().c_str(), nullptr, 10));
        } else if (arg == "--model") {
            identity.model = value();
        } else if (arg == "--serial") {
            identity.serialNumber = value();
        } else if (arg == "--firmware") {
            identity.firmwareVersion = value();
        } else if (arg == "--device-id") {
            identity.deviceId = value();
        } else if (arg == "--vid") {
            identity.usbVendorId = static_cast<uint16_t>(strtoul(value().c_str(), nullptr, 16));
        } else if (arg == "--pid") {
            identity.usbProductId = static_cast<uint16_t>(strtoul(value().c_str(), nullptr, 16));
        } else if (arg == "--composite") {
            usbOptions.composite = true;
        } else if (arg == "--still-image") {
            usbOptions.stillImage = true;
        } else if (arg == "--power-save") {
            powerSave = true;
        } else if (arg == "--up-seconds") {
            upSeconds = strtoull(value().c_str(), nullptr, 10);
        } else if (arg == "--probe") {
            probePort = 6000;
        } else if (arg == "--probe-port") {
            probePort = atoi(value().c_str());
        } else if (arg == "--ip-address") {
            ipAddress = value();
        } else if (arg == "--gateway") {
            gateway = value();
        } else if (arg == "--bind-any") {
            base.anyAddress = true;
        } else if (arg == "--keep-usb-bytes") {
            keepUsbBytes = strtoull(value().c_str(), nullptr, 10);
        } else if (arg == "--rom") {
            romPath = value();
        } else if (arg == "--new-firmware") {
            update.newVersion = value();
        } else if (arg == "--id-markers") {
            identity.deviceIdMarkers = value();
        } else if (arg == "--recovery") {
            update.recoveryMode = true;
        } else if (arg == "--auth-key") {
            if (!ParseHex(value(), &update.authKey) || update.authKey.size() != 16)
                return Usage("--auth-key takes 32 hex digits");
        } else if (arg == "--device-timeout") {
            update.deviceTimeout = Seconds(value());
        } else if (arg == "--announce-seconds") {
            update.announcedSeconds = Seconds(value());
        } else if (arg == "--install-seconds") {
            update.installSeconds = Seconds(value());
        } else if (arg == "--restart-seconds") {
            update.restartSeconds = Seconds(value());
        } else if (arg == "--fault") {
            if (!ParseFault(value(), &update.fault))
                return Usage("unknown --fault");
        } else if (arg == "--raw-port") {
            rawPort = atoi(value().c_str());
        } else if (TakeSnmpFlag(arg, snmp)) {
        } else if (int taken = TakeSnmpOption(arg, i + 1 < argc ? argv[i + 1] : "", snmp, identity); taken != 0) {
            if (taken < 0 || i + 1 >= argc)
                return Usage(("bad or missing value after " + arg).c_str());
            ++i;
        } else {
            return Usage(("unknown option " + arg).c_str());
        }
    }
    if (printers == 0 || printers > 127)
        return Usage("--printers takes 1 to 127");
    if (httpPort < 0 && httpsPort < 0)
        httpPort = 0;
    if (!romPath.empty() && !update.DescribeImage(romPath))
        return Usage(("cannot read --rom " + romPath).c_str());

    std::vector<std::shared_ptr<PrinterModel>> models;
    for (unsigned n = 1; n <= printers; ++n) {
        PrinterModel::Identity own = identity;
        if (n > 1)
            own.serialNumber += "-" + std::to_string(n);
        models.push_back(std::make_shared<PrinterModel>(own));
        models.back()->SetPowerSave(powerSave);
        models.back()->SetUpTime(upSeconds * 1000);
        models.back()->SetStatusByte(snmp.statusByte);
        std::shared_ptr<PrinterUpdate> machine = models.back()->EnableUpdates(update);
        machine->OnEvent([n](const std::string& event) {
            printf("event %u %s\n", n, event.c_str());
            fflush(stdout);
        });
    }
    const std::shared_ptr<PrinterUpdate> firstUpdate = models.front()->Update();

    RawPortService rawService;  // before the web servers, which wait for it
    std::vector<std::unique_ptr<WebServer>> servers;
    auto start = [&](int port, bool tls) -> bool {
        WebServerOptions options = base;
        options.port = static_cast<uint16_t>(port);
        if (tls) {
            std::string error;
            if (!certFile.empty() || !keyFile.empty()) {
                if (!ReadFile(certFile, &options.certificatePem) || !ReadFile(keyFile, &options.privateKeyPem))
                    return Usage("cannot read --cert or --key") == 0;
            } else if (!MakeSelfSignedCertificate(base.ipv6 ? "::1" : "127.0.0.1", &options.certificatePem,
                                                  &options.privateKeyPem, 30, &error)) {
                return Usage(error.c_str()) == 0;
            }
        }
        auto server = std::make_unique<WebServer>(options);
        // The upload page takes the firmware (or, with --upload-dir, files).
        server->SetAnswer(options.uploadPath,
                          WebAnswer{200,
                                    {{"Content-Type", "text/html"}},
                                    "<html><body><form method=\"post\" enctype=\"multipart/form-data\">"
                                    "<input type=\"file\" name=\"file_download\"></form></body></html>"});
        for (const auto& [path, answer] : answers)
            server->SetAnswer(path, answer);
        server->OnUploadFile(
            [dir = uploadDir, firstUpdate, &rawService](const std::string& fileName) -> std::unique_ptr<WebUploadSink> {
                if (!dir.empty())
                    return std::make_unique<FileSink>(dir + "/" + fileName.substr(fileName.find_last_of("/\\") + 1));
                // The upgrade command the host sent on the raw port first is taken first.
                rawService.Settle(2000);
                if (firstUpdate->BeginUpload())
                    return std::make_unique<FirmwareSink>(firstUpdate);
                return nullptr;
            });
        server->SetAvailability([firstUpdate] { return !firstUpdate->Silent(); });
        std::string error;
        if (!server->Start(&error))
            return Usage(error.c_str()) == 0;
        printf("%s %u\n", tls ? "https" : "http", server->Port());
        servers.push_back(std::move(server));
        return true;
    };
    if (httpPort >= 0 && !start(httpPort, false))
        return 1;
    if (httpsPort >= 0 && !start(httpsPort, true))
        return 1;

    std::string why;
    UsbService usb;
    if (!usbSocket.empty() && !usb.Start(usbSocket, models, usbOptions, keepUsbBytes)) {
        Usage(("cannot serve USB on " + usbSocket).c_str());
        return 1;
    }
    if (ipAddress.empty())
        ipAddress = OwnIPv4Address();
    snmp.identity.ipAddress = ipAddress;
    if (rawPort > 0 && !rawService.Start(firstUpdate, static_cast<uint16_t>(rawPort), base.anyAddress, &why)) {
        Usage(why.c_str());
        return 1;
    }
    SnmpService snmpService;
    if (snmp.enabled && !snmpService.Start(models.front(), snmp, &why)) {
        Usage(("cannot serve SNMP: " + why).c_str());
        return 1;
    }
    ProbeService probe;
    if (probePort >= 0) {
        const PrinterNetIdentity& net = snmp.identity;
        ProbeIdentity own{net.sysName.empty() ? identity.model : net.sysName,
                          net.sysDescr.empty() ? identity.model + " network printer" : net.sysDescr, ipAddress,
                          gateway};
        if (!probe.Start(own, probePort, &why)) {
            Usage(("cannot answer the probe: " + why).c_str());
            return 1;
        }
    }
    printf("ready\n");
    fflush(stdout);

    signal(SIGINT, OnSignal);
    signal(SIGTERM, OnSignal);
    while (!gStop) {
        for (const auto& model : models)
            model->Update()->Tick();
        usleep(5 * 1000);
    }
    return 0;
}
