// What this process writes to its standard error while the object exists
// (into a temporary file in place of the test's standard error).
#pragma once

#include <string>

namespace tessel::harness {

class StderrCapture {
public:
    StderrCapture();
    ~StderrCapture();  // standard error goes back to where it went before
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

    // Everything written so far.
    std::string Text() const;

private:
    std::string m_path;
    int m_saved = -1;
};

}  // namespace tessel::harness
