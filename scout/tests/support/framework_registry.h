// A registry database of the test's own in a temporary folder, used from
// construction to destruction (children started meanwhile get it through
// TESSEL_REGISTRY).
#pragma once

#include <string>

namespace framework_test {

class TempRegistry {
public:
    TempRegistry();
    ~TempRegistry();
    TempRegistry(const TempRegistry&) = delete;
    TempRegistry& operator=(const TempRegistry&) = delete;

    const std::string& path() const { return m_path; }
    // "TESSEL_REGISTRY=<path>", for a child's environment.
    std::string environment() const { return "TESSEL_REGISTRY=" + m_path; }

private:
    std::string m_folder;
    std::string m_path;
};

}  // namespace framework_test
