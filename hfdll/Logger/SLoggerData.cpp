/*
 * Builds one module's logger settings. The constructor finds the host executable's folder and sets
 * the log file path beside it. It then reads two things from Debug.ini in that folder: the
 * module's mode under [Modules], keyed by the tag converted to the ANSI code page, and the three
 * [Format] flags. An exception while reading puts every setting back to silent. The module name is
 * kept only when the mode is nonzero, so an empty name marks a logger that writes nowhere.
 */
#include "hfdll/Logger/SLoggerData.h"

#include <string>
#include <vector>

#include "hfdll/HFStringConversion.h"
#include "hfdll/Logger/TPreferencesStorage.h"
#include "win/codepage.h"
#include "win/module.h"
#include "win/path.h"

namespace HalvernFramework {
namespace Logger {

namespace {

// Room for the executable's path; this platform's paths may be longer than MAX_PATH.
const DWORD kPathRoom = 4096;

// The executable's folder with its trailing separator, in the ANSI code
// page; empty when the path cannot be had whole.
std::string executableFolder()
{
    // A heap buffer, because the path may be longer than MAX_PATH.
    std::vector<char> path(kPathRoom);
    const DWORD length = GetModuleFileNameA(nullptr, path.data(), kPathRoom);
    // The returned length excludes the terminator, and a value equal to the buffer size means the
    // path was cut short, so both that and zero give an empty folder.
    if (length == 0 || length >= kPathRoom)
        return std::string();
    const std::string text(path.data(), length);
    // Keeping the separator lets file names be appended directly: "C:\App\host.exe" gives
    // "C:\App\".
    const size_t separator = tessel::platform::FindLastPathSeparator(std::string_view(text));
    return separator == std::string::npos ? std::string() : text.substr(0, separator + 1);
}

void ansiToWide(const std::string& text, Inner::THFString<wchar_t>& out)
{
    // The first call only measures. A zero count, from empty text or a failed conversion, leaves
    // out as it was.
    const int count = MultiByteToWideChar(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0);
    if (count <= 0)
        return;
    std::vector<wchar_t> wide(count);
    MultiByteToWideChar(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), wide.data(), count);
    out.assign(wide.data(), static_cast<unsigned>(count));
}

}  // namespace

const char* SLoggerData::modulesSection()
{
    return "Modules";
}
const char* SLoggerData::formatSection()
{
    return "Format";
}
const char* SLoggerData::showTimeKey()
{
    return "ShowTime";
}
const char* SLoggerData::showModuleKey()
{
    return "ShowModule";
}
const char* SLoggerData::showThreadKey()
{
    return "ShowThread";
}

// Everything starts off and silent, so any early return from readSettings leaves a logger that
// writes nowhere.
SLoggerData::SLoggerData(const wchar_t* module) : m_mode(0), m_showTime(false), m_showModule(false), m_showThread(false)
{
    try {
        readSettings(module);
    } catch (...) {
        // A logger that cannot read its settings stays silent.
        m_mode = 0;
        m_showTime = m_showModule = m_showThread = false;
    }
    // An unused module keeps an empty name, which is how getModuleName tells the two cases apart.
    if (m_mode != 0)
        m_moduleName.assign(module);
}

void SLoggerData::readSettings(const wchar_t* module)
{
    const std::string folder = executableFolder();
    // Without a folder there is neither a log file name nor a settings file, so the defaults
    // stand.
    if (folder.empty())
        return;
    ansiToWide(folder + "HFTest.log", m_logFileName);

    TPreferencesStorage<char> settings((folder + "Debug.ini").c_str());
    Inner::THFString<char> key;
    // If the tag cannot be converted, the mode stays 0, but the format flags are still read.
    if (HFStringConversion::Wide2AString(key, module)) {
        int mode = 0;
        if (settings.getInt(modulesSection(), &key[0], &mode))
            m_mode = static_cast<uint32_t>(mode);
    }
    int flag = 0;
    if (settings.getInt(formatSection(), showTimeKey(), &flag))
        m_showTime = flag != 0;
    flag = 0;
    if (settings.getInt(formatSection(), showModuleKey(), &flag))
        m_showModule = flag != 0;
    flag = 0;
    if (settings.getInt(formatSection(), showThreadKey(), &flag))
        m_showThread = flag != 0;
}

}  // namespace Logger
}  // namespace HalvernFramework
