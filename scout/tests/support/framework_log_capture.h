// Sends the framework's log records to a file of a temporary folder, one
// record a line: level|category|file|function|line|message.
#pragma once

#include <string>
#include <vector>

namespace framework_test {

class LogCapture {
public:
    // Every category at TRACE, unless a level name ("INFO", "OFF") is given.
    explicit LogCapture(const std::string& rootLevel = "TRACE");
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    struct Record {
        std::string level, category, file, function, line, message;
    };
    std::vector<Record> records() const;
    // Records whose message contains the text.
    std::vector<Record> matching(const std::string& text) const;

    const std::string& folder() const { return m_folder; }
    const std::string& logFile() const { return m_logFile; }
    // Writes a configuration file into the folder and returns its path.
    std::string writeConfiguration(const std::string& name, const std::string& text) const;

private:
    std::string m_folder;
    std::string m_logFile;
};

}  // namespace framework_test
