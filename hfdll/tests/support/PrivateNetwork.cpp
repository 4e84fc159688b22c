/*
 * Forks a child that enters new user and network namespaces, maps the caller to root inside them,
 * brings loopback up with a default route over it, runs the body and passes its exit status back
 * to the parent.
 */
#include "support/PrivateNetwork.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

bool WriteFile(const char* path, const std::string& text)
{
    const int fd = open(path, O_WRONLY);
    if (fd < 0)
        return false;
    const bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    return ok;
}

}  // namespace

int RunInPrivateNetwork(int (*body)())
{
    const uid_t uid = getuid();
    const gid_t gid = getgid();
    const pid_t pid = fork();
    if (pid < 0)
        return kNoPrivateNetwork;
    if (pid == 0) {
        if (unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0)
            _exit(kNoPrivateNetwork);
        // An unprivileged process must deny setgroups before it may write its gid_map.
        WriteFile("/proc/self/setgroups", "deny");
        if (!WriteFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1\n") ||
            !WriteFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1\n"))
            _exit(kNoPrivateNetwork);
        if (std::system("ip link set lo up && ip route add default dev lo") != 0)
            _exit(kNoPrivateNetwork);
        // _exit skips stdio flushing, so buffered output is flushed here first.
        std::fflush(nullptr);
        _exit(body());
    }
    int status = 0;
    // A child ended by a signal gives -1; otherwise only the low 8 bits of the body's result come
    // back.
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}
