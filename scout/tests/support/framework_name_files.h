// Name look-ups that never leave the files: the process gets a mount
// namespace of its own in which /etc/hosts holds the given lines and
// /etc/nsswitch.conf names only the files. Once per process.
#pragma once

#include <string>

namespace framework_test {

bool UseOwnNameFiles(const std::string& hosts, std::string* why);

}  // namespace framework_test
