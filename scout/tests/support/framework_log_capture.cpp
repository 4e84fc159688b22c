/*
 * Points the framework's logger at a file in a fresh temporary folder so tests can read back what
 * was logged. The constructor writes a log4cplus configuration whose pattern puts level, category,
 * file, function, line and message on one '|'-separated line. records re-reads that file on each
 * call and splits it, and matching filters those records by message. The destructor switches
 * logging off before the folder is removed.
 */
#include "support/framework_log_capture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "scout/framework/Cmn/Common/SLogger.h"

namespace framework_test {

namespace {

// Each char becomes one wide character, which carries the ASCII paths built here unchanged.
HalvernFramework::HFString Wide(const std::string& text)
{
    return HalvernFramework::HFString(std::wstring(text.begin(), text.end()).c_str());
}

}  // namespace

LogCapture::LogCapture(const std::string& rootLevel)
{
    char pattern[] = "/tmp/framework-log-XXXXXX";
    // mkdtemp replaces the XXXXXX in place and creates the folder under that unique name.
    m_folder = mkdtemp(pattern);
    m_logFile = m_folder + "/records.log";
    const std::string configuration = writeConfiguration(
        "capture.cfg", "log4cplus.rootLogger=" + rootLevel +
                           ", Capture\n"
                           "log4cplus.appender.Capture=log4cplus::FileAppender\n"
                           "log4cplus.appender.Capture.File=" +
                           m_logFile +
                           "\n"
                           "log4cplus.appender.Capture.layout=log4cplus::PatternLayout\n"
                           "log4cplus.appender.Capture.layout.ConversionPattern=%p|%c|%F|%M|%L|%m%n\n");
    HalvernFramework::Logger::ConfigureFromFile(Wide(configuration));
}

LogCapture::~LogCapture()
{
    // Back to no appender at all, so nothing writes into the removed folder.
    HalvernFramework::Logger::ConfigureFromFile(Wide(writeConfiguration("off.cfg", "log4cplus.rootLogger=OFF\n")));
    std::filesystem::remove_all(m_folder);
}

std::string LogCapture::writeConfiguration(const std::string& name, const std::string& text) const
{
    const std::string path = m_folder + "/" + name;
    std::ofstream(path) << text;
    return path;
}

std::vector<LogCapture::Record> LogCapture::records() const
{
    std::vector<Record> result;
    std::ifstream file(m_logFile);
    std::string line;
    // Only the first five '|' split fields, so a message that itself holds '|' stays whole:
    // "INFO|net|a.cpp|f|12|x|y" gives the message "x|y".
    while (std::getline(file, line)) {
        std::vector<std::string> fields;
        std::stringstream stream(line);
        std::string field;
        while (fields.size() < 5 && std::getline(stream, field, '|'))
            fields.push_back(field);
        std::getline(stream, field);
        fields.push_back(field);
        // Lines that do not yield six fields are skipped.
        if (fields.size() == 6)
            result.push_back(Record{fields[0], fields[1], fields[2], fields[3], fields[4], fields[5]});
    }
    return result;
}

std::vector<LogCapture::Record> LogCapture::matching(const std::string& text) const
{
    std::vector<Record> result;
    for (const Record& record : records())
        if (record.message.find(text) != std::string::npos)
            result.push_back(record);
    return result;
}

}  // namespace framework_test
