// The real USB devices, through libusb: the tree is taken again at each
// device listing, and transfers run asynchronously on libusb's event thread.
#include <libusb.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <thread>

#include "usb/backends.h"
#include "win/error.h"
#include "win/usbioctl.h"

namespace tessel::platform::usb {

namespace {

// Root hubs are given this many ports when libusb does not say.
constexpr BYTE kDefaultPorts = 15;

// Maps the return codes of libusb's direct calls (open, claim, submit) to Windows errors. Every
// code not listed becomes ERROR_GEN_FAILURE.
DWORD ErrorOfLibusb(int error)
{
    switch (error) {
    case LIBUSB_SUCCESS:
        return ERROR_SUCCESS;
    case LIBUSB_ERROR_ACCESS:
        return ERROR_ACCESS_DENIED;
    case LIBUSB_ERROR_BUSY:
        return ERROR_BUSY;
    case LIBUSB_ERROR_TIMEOUT:
        return ERROR_SEM_TIMEOUT;
    case LIBUSB_ERROR_OVERFLOW:
        return ERROR_BUFFER_OVERFLOW;
    case LIBUSB_ERROR_NOT_FOUND:
        return ERROR_FILE_NOT_FOUND;
    case LIBUSB_ERROR_NO_MEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    case LIBUSB_ERROR_NO_DEVICE:
        return ERROR_DEVICE_NOT_CONNECTED;
    default:
        return ERROR_GEN_FAILURE;  // a stall, an I/O error
    }
}

// Maps a completed transfer's status. A cancelled transfer gets ERROR_OPERATION_ABORTED, the error
// CancelIo leaves on a request.
DWORD ErrorOfStatus(libusb_transfer_status status)
{
    switch (status) {
    case LIBUSB_TRANSFER_COMPLETED:
        return ERROR_SUCCESS;
    case LIBUSB_TRANSFER_CANCELLED:
        return ERROR_OPERATION_ABORTED;
    case LIBUSB_TRANSFER_TIMED_OUT:
        return ERROR_SEM_TIMEOUT;
    case LIBUSB_TRANSFER_OVERFLOW:
        return ERROR_BUFFER_OVERFLOW;
    case LIBUSB_TRANSFER_NO_DEVICE:
        return ERROR_DEVICE_NOT_CONNECTED;
    default:
        return ERROR_GEN_FAILURE;
    }
}

// Holds the one libusb context of the process and the flag that keeps it to a single event thread.
struct Context {
    libusb_context* usb = nullptr;
    std::once_flag eventThread;

    void StartEvents()
    {
        // The event thread starts with the first submission and is never stopped. Each wait is
        // bounded at 200 ms, and the loop then waits again.
        std::call_once(eventThread, [this] {
            std::thread([usb = this->usb] {
                for (;;) {
                    timeval tv{0, 200000};
                    libusb_handle_events_timeout_completed(usb, &tv, nullptr);
                }
            }).detach();
        });
    }
};

// Stands for one libusb device. It is shared so that each submitted Job can keep it alive until
// libusb calls back.
class LibusbFunction : public UsbFunction, public std::enable_shared_from_this<LibusbFunction> {
public:
    // The reference taken here is dropped in the destructor. This keeps the device valid after
    // Scan frees the device list.
    LibusbFunction(Context& context, libusb_device* device) : context_(context), device_(libusb_ref_device(device))
    {
        libusb_device_descriptor d{};
        libusb_get_device_descriptor(device, &d);
        const BYTE* raw = reinterpret_cast<const BYTE*>(&d);
        descriptor_.assign(raw, raw + sizeof(USB_DEVICE_DESCRIPTOR));
        libusb_config_descriptor* config = nullptr;
        // The active configuration is preferred, then configuration 0. If both fail, config_ stays
        // empty and printerInterface_ stays 0.
        if (libusb_get_active_config_descriptor(device, &config) == LIBUSB_SUCCESS ||
            libusb_get_config_descriptor(device, 0, &config) == LIBUSB_SUCCESS) {
            config_ = Flatten(*config);
            // Only alternate setting 0 is checked. When several interfaces are of the printer
            // class, the last one wins.
            for (int i = 0; i < config->bNumInterfaces; ++i) {
                const libusb_interface& iface = config->interface[i];
                if (iface.num_altsetting > 0 && iface.altsetting[0].bInterfaceClass == USB_DEVICE_CLASS_PRINTER)
                    printerInterface_ = iface.altsetting[0].bInterfaceNumber;
            }
            libusb_free_config_descriptor(config);
        }
    }

    ~LibusbFunction() override
    {
        // The handle exists only once a transfer has opened it, and the interface is released only
        // if it was claimed.
        if (handle_) {
            if (claimed_)
                libusb_release_interface(handle_, printerInterface_);
            libusb_close(handle_);
        }
        libusb_unref_device(device_);
    }

    std::vector<BYTE> DeviceDescriptor() override { return descriptor_; }
    std::vector<BYTE> ConfigurationDescriptor() override { return config_; }

    // Read with a handle of its own: a device is kept open only once it is used.
    std::wstring SerialNumber() override
    {
        libusb_device_handle* handle = nullptr;
        // Byte 16 of a device descriptor is iSerialNumber, and 0 there means no serial string. A
        // handle of its own is opened and closed here.
        if (descriptor_[16] == 0 || libusb_open(device_, &handle) != LIBUSB_SUCCESS)
            return {};
        unsigned char text[256] = {};
        int n = libusb_get_string_descriptor_ascii(handle, descriptor_[16], text, sizeof text);
        libusb_close(handle);
        // Each ASCII byte becomes one wide character.
        return n > 0 ? std::wstring(text, text + n) : std::wstring();
    }

    void Submit(const std::shared_ptr<Transfer>& transfer) override
    {
        if (gone_) {
            // A device that vanished stays gone for this node's handles; a
            // device plugged again is a new node after the next listing.
            transfer->Complete(ERROR_DEVICE_NOT_CONNECTED);
            return;
        }
        DWORD error = Open();
        // A control transfer needs only an open handle. A bulk transfer also needs the printer
        // interface claimed.
        if (error == ERROR_SUCCESS && transfer->Type() != TransferType::Control)
            error = Claim();
        if (error != ERROR_SUCCESS) {
            Note(error);
            transfer->Complete(error);
            return;
        }
        libusb_transfer* t = libusb_alloc_transfer(0);
        // The Job lives on the heap until Done deletes it, or until a failed submit below does.
        auto* job = new Job{transfer, {}, nullptr};
        if (transfer->Type() == TransferType::Control) {
            const SetupPacket& s = transfer->Setup();
            // The buffer holds the 8-byte setup packet followed by s.length bytes, and any OUT
            // data is copied in after the setup.
            job->buffer.resize(LIBUSB_CONTROL_SETUP_SIZE + s.length);
            libusb_fill_control_setup(job->buffer.data(), s.requestType, s.request, s.value, s.index, s.length);
            std::copy(transfer->OutData().begin(), transfer->OutData().end(),
                      job->buffer.begin() + LIBUSB_CONTROL_SETUP_SIZE);
            // A libusb time-out of 0 means no limit, so any time limit on the request comes from
            // outside this class.
            libusb_fill_control_transfer(t, handle_, job->buffer.data(), &Done, job, 0);
        } else if (transfer->Type() == TransferType::BulkOut) {
            // Bulk OUT sends a copy, so libusb never points into the Transfer's own data.
            job->buffer = transfer->OutData();
            libusb_fill_bulk_transfer(t, handle_, transfer->Endpoint(), job->buffer.data(),
                                      static_cast<int>(job->buffer.size()), &Done, job, 0);
        } else {
            job->buffer.resize(transfer->InLength());
            libusb_fill_bulk_transfer(t, handle_, transfer->Endpoint(), job->buffer.data(),
                                      static_cast<int>(job->buffer.size()), &Done, job, 0);
        }
        {
            std::lock_guard<std::mutex> guard(lock_);
            // The transfer is registered before it is submitted, so Cancel can find it as soon as
            // libusb might call back. Done's Forget removes it.
            running_[transfer.get()] = t;
        }
        job->owner = shared_from_this();
        // The event thread must run before submission, or the completion would have no thread to
        // call Done.
        context_.StartEvents();
        int result = libusb_submit_transfer(t);
        // Submission failed, so Done will never run. Everything is undone here, and the transfer
        // is completed with the mapped error.
        if (result != LIBUSB_SUCCESS) {
            Forget(transfer.get());
            delete job;
            libusb_free_transfer(t);
            Note(ErrorOfLibusb(result));
            transfer->Complete(ErrorOfLibusb(result));
        }
    }

    void Detached() override { gone_ = true; }

    // A transfer that has already completed is no longer in running_, so cancelling it does
    // nothing.
    void Cancel(const std::shared_ptr<Transfer>& transfer) override
    {
        std::lock_guard<std::mutex> guard(lock_);
        auto it = running_.find(transfer.get());
        if (it != running_.end())
            libusb_cancel_transfer(it->second);  // its callback answers the transfer
    }

private:
    struct Job {
        std::shared_ptr<Transfer> transfer;
        std::vector<BYTE> buffer;
        std::shared_ptr<LibusbFunction> owner;  // kept while libusb holds the transfer
    };

    // Runs on the event thread. It forgets the transfer first so that a later Cancel cannot reach
    // the libusb transfer freed below.
    static void LIBUSB_CALL Done(libusb_transfer* t)
    {
        auto* job = static_cast<Job*>(t->user_data);
        job->owner->Forget(job->transfer.get());
        DWORD error = ErrorOfStatus(t->status);
        job->owner->Note(error);
        if (job->transfer->Type() == TransferType::Control) {
            // The control data follows the setup packet. actual_length counts only data bytes, and
            // they are returned only for an IN request.
            BYTE* data = libusb_control_transfer_get_data(t);
            job->transfer->Complete(error, job->transfer->IsIn() ? std::vector<BYTE>(data, data + t->actual_length)
                                                                 : std::vector<BYTE>());
        } else if (job->transfer->Type() == TransferType::BulkIn) {
            // Only the bytes read are returned: a 512-byte buffer that got 64 gives 64 bytes.
            job->transfer->Complete(error,
                                    std::vector<BYTE>(job->buffer.begin(), job->buffer.begin() + t->actual_length));
        } else {
            job->transfer->CompleteOut(error, static_cast<DWORD>(t->actual_length));
        }
        // The Job's owner reference goes with it and may be the last one to the function.
        delete job;
        libusb_free_transfer(t);
    }

    // Only a vanished device is remembered. After that, every later Submit fails at once without
    // touching libusb.
    void Note(DWORD error)
    {
        if (error == ERROR_DEVICE_NOT_CONNECTED)
            gone_ = true;
    }

    void Forget(Transfer* transfer)
    {
        std::lock_guard<std::mutex> guard(lock_);
        running_.erase(transfer);
    }

    // A failed open leaves handle_ null, so the next Submit tries again.
    DWORD Open()
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (handle_)
            return ERROR_SUCCESS;
        return ErrorOfLibusb(libusb_open(device_, &handle_));
    }

    DWORD Claim()
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (claimed_)
            return ERROR_SUCCESS;
        // Detaching a bound kernel driver lets the claim succeed where the system has bound one. A
        // failed claim is tried again on the next bulk transfer.
        libusb_set_auto_detach_kernel_driver(handle_, 1);
        int result = libusb_claim_interface(handle_, printerInterface_);
        claimed_ = result == LIBUSB_SUCCESS;
        return ErrorOfLibusb(result);
    }

    // Rebuilds configuration descriptor bytes from libusb's parsed form: the header, then each
    // alternate setting followed by its endpoints. Class-specific extra bytes are left out.
    static std::vector<BYTE> Flatten(const libusb_config_descriptor& c)
    {
        std::vector<BYTE> d{9,
                            USB_CONFIGURATION_DESCRIPTOR_TYPE,
                            0,
                            0,
                            c.bNumInterfaces,
                            c.bConfigurationValue,
                            c.iConfiguration,
                            c.bmAttributes,
                            c.MaxPower};
        for (int i = 0; i < c.bNumInterfaces; ++i) {
            for (int a = 0; a < c.interface[i].num_altsetting; ++a) {
                const libusb_interface_descriptor& s = c.interface[i].altsetting[a];
                d.insert(d.end(),
                         {9, USB_INTERFACE_DESCRIPTOR_TYPE, s.bInterfaceNumber, s.bAlternateSetting, s.bNumEndpoints,
                          s.bInterfaceClass, s.bInterfaceSubClass, s.bInterfaceProtocol, s.iInterface});
                for (int e = 0; e < s.bNumEndpoints; ++e) {
                    const libusb_endpoint_descriptor& ep = s.endpoint[e];
                    d.insert(d.end(), {7, USB_ENDPOINT_DESCRIPTOR_TYPE, ep.bEndpointAddress, ep.bmAttributes,
                                       static_cast<BYTE>(ep.wMaxPacketSize & 0xFF),
                                       static_cast<BYTE>(ep.wMaxPacketSize >> 8), ep.bInterval});
                }
            }
        }
        // wTotalLength is filled in last, little-endian. One interface with two endpoints gives 9
        // + 9 + 14 = 32, so byte 2 is 32 and byte 3 is 0.
        d[2] = static_cast<BYTE>(d.size() & 0xFF);
        d[3] = static_cast<BYTE>(d.size() >> 8);
        return d;
    }

    Context& context_;
    libusb_device* device_;
    std::vector<BYTE> descriptor_;
    std::vector<BYTE> config_;
    int printerInterface_ = 0;
    std::mutex lock_;
    libusb_device_handle* handle_ = nullptr;
    bool claimed_ = false;
    std::atomic<bool> gone_{false};
    // Maps each submitted Transfer to its libusb transfer for Cancel, guarded by lock_.
    std::map<Transfer*, libusb_transfer*> running_;
};

// Keeps the tree in step with what libusb sees, keyed by bus and port path.
class Scanner {
public:
    Scanner(Context& context, Tree& tree) : context_(context), tree_(tree) {}

    // Runs one listing under lock_. Each non-root device is keyed by bus and port path, nodes
    // whose path is gone are unplugged, and new paths are added parents first.
    void Scan()
    {
        std::lock_guard<std::mutex> guard(lock_);
        libusb_device** list = nullptr;
        ssize_t count = libusb_get_device_list(context_.usb, &list);
        if (count < 0)
            return;
        struct Seen {
            std::vector<BYTE> key;  // bus, then the port path
            libusb_device* device;
        };
        std::vector<Seen> seen;
        for (ssize_t i = 0; i < count; ++i) {
            uint8_t ports[8];
            // A negative result, including a path deeper than 8 ports, is skipped along with root
            // hubs.
            int depth = libusb_get_port_numbers(list[i], ports, sizeof ports);
            if (depth <= 0)
                continue;  // a root hub: it is the bus itself
            // Bus 2 with ports 1 and 3 gives the key {2,1,3}, whose parent key is {2,1}.
            std::vector<BYTE> key{libusb_get_bus_number(list[i])};
            key.insert(key.end(), ports, ports + depth);
            seen.push_back({key, list[i]});
        }
        // Hubs before what hangs on them.
        std::sort(seen.begin(), seen.end(), [](const Seen& a, const Seen& b) { return a.key < b.key; });
        for (auto it = nodes_.begin(); it != nodes_.end();) {
            bool present = std::any_of(seen.begin(), seen.end(), [&](const Seen& s) { return s.key == it->first; });
            // A bus key of one byte is never unplugged, even when no device is seen on it.
            if (!present && it->first.size() > 1) {
                tree_.Unplug(it->second);
                it = nodes_.erase(it);
            } else {
                ++it;
            }
        }
        for (const Seen& s : seen) {
            // A path that is already known keeps its node and function.
            if (nodes_.count(s.key))
                continue;
            std::vector<BYTE> parentKey(s.key.begin(), s.key.end() - 1);
            NodeId parent = Parent(parentKey);
            // A device whose parent has no node, for example a hub the tree refused, is skipped.
            if (!parent)
                continue;
            auto function = std::make_shared<LibusbFunction>(context_, s.device);
            // Byte 4 of the device descriptor is bDeviceClass.
            bool hub = function->DeviceDescriptor()[4] == USB_DEVICE_CLASS_HUB;
            NodeId node = hub ? tree_.AddHub(parent, s.key.back(), kDefaultPorts, function)
                              : tree_.Plug(parent, s.key.back(), function);
            // A refused node is not recorded, so its path is tried again at the next listing.
            if (node)
                nodes_[s.key] = node;
        }
        // Unref of 1 releases every device that no LibusbFunction has taken a reference to.
        libusb_free_device_list(list, 1);
    }

private:
    // Gives the node of a known key. A one-byte bus key that is not yet known creates its root hub
    // the first time it is asked for.
    NodeId Parent(const std::vector<BYTE>& key)
    {
        auto it = nodes_.find(key);
        if (it != nodes_.end())
            return it->second;
        if (key.size() != 1)
            return 0;
        NodeId root = tree_.AddRootHub(kDefaultPorts);
        nodes_[key] = root;
        return root;
    }

    Context& context_;
    Tree& tree_;  // the tree owns the scanner
    std::mutex lock_;
    std::map<std::vector<BYTE>, NodeId> nodes_;
};

}  // namespace

// Builds a Tree whose refresher lists libusb's devices. If libusb cannot start, the tree gets no
// refresher, and the next call tries libusb_init again because usb is reset to null.
std::shared_ptr<Tree> LibusbTree()
{
    auto tree = std::make_shared<Tree>();
    static Context* context = new Context;  // lives with the process, as libusb's own state does
    if (!context->usb && libusb_init(&context->usb) != LIBUSB_SUCCESS) {
        context->usb = nullptr;
        return tree;
    }
    auto scanner = std::make_shared<Scanner>(*context, *tree);
    // The refresher holds the scanner by shared pointer, so the scanner lives as long as the tree
    // keeps its refresher.
    tree->refresher = [scanner] { scanner->Scan(); };
    return tree;
}

}  // namespace tessel::platform::usb
