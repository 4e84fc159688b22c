/*
 * Moves the process into a private network namespace, first directly and, when that is refused,
 * together with a new user namespace that maps the caller's user and group ids to root. It then
 * brings the loopback interface up. Function-local statics keep the result and reason of the
 * single attempt, so later calls return them unchanged.
 */
#include "support/OwnNetwork.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

bool WriteFile(const char* path, const std::string& text)
{
    std::ofstream file(path);
    file << text;
    return static_cast<bool>(file.flush());
}

bool LoopbackUp(std::string* why)
{
    const int s = socket(AF_INET, SOCK_DGRAM, 0);
    if (s < 0) {
        *why = std::string("socket: ") + strerror(errno);
        return false;
    }
    ifreq request{};
    strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    bool ok = ioctl(s, SIOCGIFFLAGS, &request) == 0;
    // The current flags are read first and IFF_UP is added to them, so setting the flags does not
    // clear the others.
    request.ifr_flags = static_cast<short>(request.ifr_flags | IFF_UP);
    ok = ok && ioctl(s, SIOCSIFFLAGS, &request) == 0;
    if (!ok)
        *why = std::string("bringing lo up: ") + strerror(errno);
    close(s);
    return ok;
}

bool Enter(std::string* why)
{
    if (unshare(CLONE_NEWNET) != 0) {
        // Without the right to do it directly, as "unshare -rn" does.
        const uid_t uid = getuid();
        const gid_t gid = getgid();
        if (unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0) {
            *why = std::string("unshare: ") + strerror(errno);
            return false;
        }
        // An unprivileged process must deny setgroups before it may write gid_map; the result of
        // this write is not checked.
        WriteFile("/proc/self/setgroups", "deny");
        if (!WriteFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1\n") ||
            !WriteFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1\n")) {
            *why = "cannot map the user into the new namespace";
            return false;
        }
    }
    return LoopbackUp(why);
}

}  // namespace

bool EnterOwnNetwork(std::string* why)
{
    static std::string reason;
    // A static initializer runs Enter at most once, even with concurrent callers.
    static const bool entered = Enter(&reason);
    if (why)
        *why = reason;
    return entered;
}
