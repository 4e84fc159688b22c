// printer-sim: runs simulated printers until it is told to stop (SIGINT or
// SIGTERM). Prints "ready" on standard output once every face is up.
//
//   printer-sim [--usb-socket PATH] [--printers N] [--model TEXT]
//               [--serial TEXT] [--firmware TEXT] [--device-id TEXT]
//               [--vid HEX] [--pid HEX] [--composite]
//
// --usb-socket defaults to TESSEL_USB_SIM; without either there is no USB side.
// With several printers, the second and later serial numbers get "-2", "-3", ...
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "sim/model/PrinterModel.h"
#include "sim/printer-sim/UsbService.h"

using tessel::sim::PrinterModel;
using tessel::sim::PrinterUsbFace;

namespace {

int Usage(const char* message)
{
    std::fprintf(stderr, "printer-sim: %s\n", message);
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    const char* env = std::getenv("TESSEL_USB_SIM");
    std::string socketPath = env ? env : "";
    unsigned count = 1;
    PrinterModel::Identity identity;
    PrinterUsbFace::Options options;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        const char* v = nullptr;
        if (arg == "--composite") {
            options.composite = true;
            continue;
        }
        if (!(v = value()))
            return Usage(("missing value after " + arg).c_str());
        if (arg == "--usb-socket")
            socketPath = v;
        else if (arg == "--printers")
            count = static_cast<unsigned>(std::strtoul(v, nullptr, 10));
        else if (arg == "--model")
            identity.model = v;
        else if (arg == "--serial")
            identity.serialNumber = v;
        else if (arg == "--firmware")
            identity.firmwareVersion = v;
        else if (arg == "--device-id")
            identity.deviceId = v;
        else if (arg == "--vid")
            identity.usbVendorId = static_cast<uint16_t>(std::strtoul(v, nullptr, 16));
        else if (arg == "--pid")
            identity.usbProductId = static_cast<uint16_t>(std::strtoul(v, nullptr, 16));
        else
            return Usage(("unknown option " + arg).c_str());
    }
    if (count == 0 || count > 127)
        return Usage("--printers takes 1 to 127");

    // Block the stop signals before any thread starts, so that sigwait below gets them.
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);

    std::vector<std::shared_ptr<PrinterModel>> models;
    for (unsigned n = 1; n <= count; ++n) {
        PrinterModel::Identity own = identity;
        if (n > 1)
            own.serialNumber += "-" + std::to_string(n);
        models.push_back(std::make_shared<PrinterModel>(own));
    }
    auto usb = std::make_unique<tessel::sim::UsbService>();
    if (!socketPath.empty() && !usb->Start(socketPath, models, options)) {
        std::fprintf(stderr, "printer-sim: cannot serve USB on %s\n", socketPath.c_str());
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    int signal = 0;
    sigwait(&stop, &signal);
    return 0;
}
