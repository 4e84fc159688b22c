/*
 * Puts the test process, or a forked child, into a network namespace of its own and builds a
 * bridged network of test hosts there by running the ip tool through ChildProcess. Enter does the
 * namespace switch: unshare, plus a user namespace with uid and gid maps when not root, then it
 * raises loopback. EnterOwnNamespace runs Enter at most once per process under a lock and keeps
 * the outcome in file-level state, which InOwnNamespace and AddHost read. AddHost requires that
 * state and builds the bridge once. It then starts a holder process whose network namespace
 * becomes the host, joins it to the bridge with a veth pair, and configures the host's side
 * through the namespace descriptor.
 */
#include "sim/harness/TestNetwork.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tessel::harness {

namespace {

// Guards g_entered and g_enterFailure, which hold the single outcome of Enter shared by
// EnterOwnNamespace and InOwnNamespace.
std::mutex g_enterLock;
int g_entered = -1;  // -1 not tried, 0 failed, 1 in our own namespace
std::string g_enterFailure;

// Opens an existing file without O_CREAT and writes the whole text in one write call; a short
// write counts as failure.
bool WriteFile(const char* path, const std::string& text)
{
    int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    return ok;
}

// Counts the entries of /proc/self/task other than dot entries, one per thread; it gives 0 when
// the directory cannot be opened, which Enter then treats as single-threaded.
unsigned CountThreads()
{
    unsigned n = 0;
    if (DIR* d = ::opendir("/proc/self/task")) {
        while (dirent* e = ::readdir(d))
            if (e->d_name[0] != '.')
                ++n;
        ::closedir(d);
    }
    return n;
}

// Reads the loopback interface's flags and writes them back with IFF_UP added, so the other flags
// are kept; why gets the errno text of the failing step.
bool LoopbackUp(std::string* why)
{
    int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (s < 0) {
        *why = std::string("socket: ") + std::strerror(errno);
        return false;
    }
    ifreq req{};
    std::strcpy(req.ifr_name, "lo");
    bool ok = ::ioctl(s, SIOCGIFFLAGS, &req) == 0;
    if (ok) {
        req.ifr_flags = static_cast<short>(req.ifr_flags | IFF_UP);
        ok = ::ioctl(s, SIOCSIFFLAGS, &req) == 0;
    }
    if (!ok)
        *why = std::string("bringing lo up: ") + std::strerror(errno);
    ::close(s);
    return ok;
}

bool Enter(std::string* why)
{
    if (::geteuid() == 0) {
        // Root needs no user namespace of its own for a network namespace.
        if (::unshare(CLONE_NEWNET) != 0) {
            *why = std::string("unshare(CLONE_NEWNET): ") + std::strerror(errno);
            return false;
        }
    } else {
        // unshare with CLONE_NEWUSER is refused in a multithreaded process, so the thread count is
        // checked first to give a clearer reason.
        if (CountThreads() > 1) {
            *why = "the test process already runs several threads; a user namespace needs one";
            return false;
        }
        // Read before unshare, because inside the new user namespace these ids are unmapped until
        // the map files are written.
        uid_t uid = ::getuid();
        gid_t gid = ::getgid();
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0) {
            *why = std::string("unshare(CLONE_NEWUSER | CLONE_NEWNET): ") + std::strerror(errno);
            return false;
        }
        // An unprivileged process must deny setgroups before it may write gid_map; this result is
        // not checked, and a failure shows up in the gid_map write below.
        WriteFile("/proc/self/setgroups", "deny");
        // Maps id 0 inside the namespace to the caller's real id outside, one id each; e.g. uid
        // 1000 writes "0 1000 1".
        if (!WriteFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1\n") ||
            !WriteFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1\n")) {
            *why = "cannot map the user into its namespace";
            return false;
        }
    }
    return LoopbackUp(why);
}

// Joins the arguments with single spaces for error messages; e.g. {"ip", "link", "del", "br0"}
// gives "ip link del br0".
std::string Join(const std::vector<std::string>& argv)
{
    std::string text;
    for (auto& a : argv)
        text += (text.empty() ? "" : " ") + a;
    return text;
}

}  // namespace

// Any nonzero exit code counts as failure; when why is given, it gets the command line, the code
// and the collected output.
bool RunCommand(const std::vector<std::string>& argv, int netnsFd, std::string* why)
{
    std::string output;
    int code = RunToEnd(argv, netnsFd, kChildWaitMs, &output);
    if (code == 0)
        return true;
    if (why)
        *why = Join(argv) + " failed (" + std::to_string(code) + "): " + output;
    return false;
}

int RunInOwnNetwork(int (*body)())
{
    // Flushes stdio before the fork so that buffered output is not written twice, once by each
    // process.
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0)
        return kNoOwnNetwork;
    if (pid == 0) {
        std::string why;
        // Any failure to make the namespace or its loopback default route exits with
        // kNoOwnNetwork, so the parent reports that instead of a result of body.
        if (!Enter(&why) || !RunCommand({"ip", "route", "add", "default", "dev", "lo"}, -1, &why))
            ::_exit(kNoOwnNetwork);
        // The child leaves through _exit, so it runs none of the copied process's destructors or
        // atexit handlers; the flush first keeps what body printed.
        const int result = body();
        std::fflush(nullptr);
        ::_exit(result);
    }
    int status = 0;
    // Retries waitpid only when a signal interrupted it.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A child killed by a signal gives -1; otherwise the exit code passes through, including
    // kNoOwnNetwork.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool TestNetwork::EnterOwnNamespace(std::string* why)
{
    std::lock_guard<std::mutex> lock(g_enterLock);
    // Only the first call runs Enter; later calls reuse the stored result and reason.
    if (g_entered < 0) {
        g_entered = Enter(&g_enterFailure) ? 1 : 0;
    }
    if (g_entered == 0 && why)
        *why = "network namespaces unavailable: " + g_enterFailure;
    return g_entered == 1;
}

bool TestNetwork::InOwnNamespace()
{
    std::lock_guard<std::mutex> lock(g_enterLock);
    return g_entered == 1;
}

std::string TestNetwork::UnservedDisplay()
{
    std::string sockets;
    // The whole socket list is read before the search, so each candidate number is checked against
    // one snapshot.
    if (FILE* listed = std::fopen("/proc/net/unix", "r")) {
        char chunk[4096];
        for (size_t got; (got = std::fread(chunk, 1, sizeof(chunk), listed)) > 0;)
            sockets.append(chunk, got);
        std::fclose(listed);
    }
    // From 90 upward, the first number with neither a socket file on disk nor a matching abstract
    // socket wins; e.g. if X90 exists, :91 is tried next. The loop only ends by returning.
    for (int number = 90;; ++number) {
        const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
        // Abstract sockets appear in the list as "@" plus the path at the end of a line, so the
        // match includes the leading space and the newline.
        if (::access(path.c_str(), F_OK) != 0 && sockets.find(" @" + path + "\n") == std::string::npos)
            return ":" + std::to_string(number);
    }
}

TestHost::~TestHost()
{
    // Stopping the holder ends the namespace's last process; the descriptor closed next is its
    // other reference.
    m_holder.Stop();
    if (m_nsFd >= 0)
        ::close(m_nsFd);
}

bool TestHost::Spawn(ChildProcess& child, const std::vector<std::string>& argv,
                     const std::vector<std::string>& env) const
{
    return child.Start(argv, env, m_nsFd);
}

int TestHost::Run(const std::vector<std::string>& argv, std::string* output) const
{
    return RunToEnd(argv, m_nsFd, kChildWaitMs, output);
}

TestNetwork::~TestNetwork()
{
    // Clearing the hosts first destroys each TestHost, stopping its holder, before the bridge is
    // deleted.
    m_hosts.clear();  // their veth ends go with their namespaces
    if (m_bridgeUp)
        RunCommand({"ip", "link", "del", "br0"}, -1, nullptr);
}

// Steps run in order and stop at the first failure; m_bridgeUp is set only after all of them
// succeed, so a later call starts again from the first step.
bool TestNetwork::SetUpBridge(std::string* why)
{
    if (m_bridgeUp)
        return true;
    // forward_delay 0 lets bridge ports forward at once. addrgenmode none and nodad keep the
    // kernel from generating or probing addresses, so only the listed ones exist and they are
    // usable immediately.
    std::vector<std::vector<std::string>> steps = {
        {"ip", "link", "add", "br0", "type", "bridge", "forward_delay", "0"},
        {"ip", "link", "set", "br0", "addrgenmode", "none"},
        {"ip", "addr", "add", "10.77.0.1/24", "dev", "br0"},
        {"ip", "addr", "add", "fd77::1/64", "dev", "br0", "nodad"},
        {"ip", "addr", "add", "fe80::1/64", "dev", "br0", "nodad"},
        {"ip", "link", "set", "br0", "up"},
        {"ip", "route", "add", "default", "dev", "br0"},
        {"ip", "-6", "route", "add", "default", "dev", "br0"},
    };
    for (auto& step : steps)
        if (!RunCommand(step, -1, why))
            return false;
    m_bridgeUp = true;
    return true;
}

TestHost* TestNetwork::AddHost(std::string* why)
{
    std::string reason;
    // Points why at a local string when the caller passed null, so the steps below can always
    // write a reason.
    if (!why)
        why = &reason;
    if (!InOwnNamespace()) {
        *why = "the test has not entered a network namespace of its own";
        return nullptr;
    }
    if (!SetUpBridge(why))
        return nullptr;
    std::unique_ptr<TestHost> host(new TestHost());
    // Host numbers start at 1 and the address suffix is n+1, leaving suffix 1 to the bridge; e.g.
    // the third host gets n=3 and suffix 4 in each family.
    unsigned n = static_cast<unsigned>(m_hosts.size()) + 1;
    host->m_number = n;
    host->m_ipv4 = "10.77.0." + std::to_string(n + 1);
    host->m_ipv6 = "fd77::" + std::to_string(n + 1);
    host->m_linkLocal = "fe80::" + std::to_string(n + 1);
    // The holder unshares its network before it prints ready, so once the line arrives
    // /proc/<pid>/ns/net names the new namespace; exec keeps the pid for sleep.
    if (!host->m_holder.Start({"unshare", "-n", "--", "sh", "-c", "echo ready; exec sleep 100000"}) ||
        !host->m_holder.WaitForLine("ready", kChildWaitMs)) {
        *why = "cannot start the namespace of a test host";
        return nullptr;
    }
    std::string nsPath = "/proc/" + std::to_string(host->m_holder.Pid()) + "/ns/net";
    // This descriptor is what RunCommand, Spawn and Run use to act inside the host.
    host->m_nsFd = ::open(nsPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (host->m_nsFd < 0) {
        *why = "cannot open " + nsPath;
        return nullptr;
    }
    // The bridge end is named tv<n> in the test's namespace, and its peer is created directly as
    // eth0 inside the holder's namespace, which is chosen by pid.
    std::string port = "tv" + std::to_string(n);
    std::string pid = std::to_string(host->m_holder.Pid());
    std::vector<std::vector<std::string>> outside = {
        {"ip", "link", "add", port, "type", "veth", "peer", "name", "eth0", "netns", pid},
        {"ip", "link", "set", port, "addrgenmode", "none"},
        {"ip", "link", "set", port, "master", "br0"},
        {"ip", "link", "set", port, "up"},
    };
    for (auto& step : outside)
        if (!RunCommand(step, -1, why))
            return nullptr;
    // These steps run inside the host through its descriptor; loopback is raised too because a new
    // network namespace starts with it down.
    std::vector<std::vector<std::string>> inside = {
        {"ip", "link", "set", "lo", "up"},
        {"ip", "link", "set", "eth0", "addrgenmode", "none"},
        {"ip", "addr", "add", host->m_ipv4 + "/24", "dev", "eth0"},
        {"ip", "addr", "add", host->m_ipv6 + "/64", "dev", "eth0", "nodad"},
        {"ip", "addr", "add", host->m_linkLocal + "/64", "dev", "eth0", "nodad"},
        {"ip", "link", "set", "eth0", "up"},
    };
    for (auto& step : inside)
        if (!RunCommand(step, host->m_nsFd, why))
            return nullptr;
    // Only a fully configured host is kept; on any earlier return the unique_ptr destroys it,
    // which stops its holder.
    m_hosts.push_back(std::move(host));
    return m_hosts.back().get();
}

}  // namespace tessel::harness
