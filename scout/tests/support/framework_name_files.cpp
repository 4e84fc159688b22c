/*
 * Gives the process a private mount namespace and bind-mounts a generated hosts file, and an
 * nsswitch.conf naming only files, over the ones in /etc, so name look-ups answer from the given
 * lines. It returns false with the reason in why when the namespace or a bind cannot be made.
 */
#include "support/framework_name_files.h"

#include <sched.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace framework_test {

bool UseOwnNameFiles(const std::string& hosts, std::string* why)
{
    char pattern[] = "/tmp/framework-names-XXXXXX";
    const std::string folder = mkdtemp(pattern);
    // unshare needs CAP_SYS_ADMIN; remounting / as recursively private keeps the bind mounts below
    // from reaching the parent namespace.
    if (::unshare(CLONE_NEWNS) != 0 || ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        *why = std::string("no mount namespace of our own: ") + std::strerror(errno);
        return false;
    }
    std::ofstream(folder + "/hosts") << hosts;
    std::ofstream(folder + "/nsswitch.conf") << "hosts: files\n";
    for (const char* name : {"hosts", "nsswitch.conf"}) {
        const std::string source = folder + "/" + name;
        const std::string target = std::string("/etc/") + name;
        if (::mount(source.c_str(), target.c_str(), nullptr, MS_BIND, nullptr) != 0) {
            *why = "cannot bind " + source + ": " + std::strerror(errno);
            return false;
        }
    }
    std::filesystem::remove_all(folder);  // the mounts keep the files
    return true;
}

}  // namespace framework_test
