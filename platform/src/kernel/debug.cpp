/*
 * Routes debug output to every live DebugOutputCapture, and to stderr when TESSEL_DEBUG_OUTPUT is
 * "1" or when the text is a notice. Each capture registers its message list with one process-wide
 * sink when constructed and removes it when destroyed. Every read or change of those lists happens
 * under the sink's lock.
 */
#include "win/debug.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "posix/edge.h"
#include "tessel/debug.h"
#include "win/wtext.h"

namespace tessel::platform {

struct DebugOutputCapture::State {
    std::vector<std::wstring> messages;
};

namespace {

struct Sink {
    std::mutex lock;
    std::vector<DebugOutputCapture::State*> captures;
    std::once_flag stderrChecked;
    bool toStderr = false;
};

Sink& TheSink()
{
    static Sink* sink = new Sink;  // output may come from static destructors
    return *sink;
}

// The environment flag is read only once per process, so later changes to it are not seen. Stderr
// lines get a newline if they lack one and are flushed at once.
void Send(std::wstring_view text, bool toStderr = false)
{
    Sink& sink = TheSink();
    std::call_once(sink.stderrChecked, [&sink] {
        std::optional<std::string> flag = ReadEnvironment("TESSEL_DEBUG_OUTPUT");
        sink.toStderr = flag && *flag == "1";
    });
    std::lock_guard<std::mutex> guard(sink.lock);
    for (DebugOutputCapture::State* capture : sink.captures)
        capture->messages.emplace_back(text);
    if (sink.toStderr || toStderr) {
        std::string line = WideToUtf8(text);
        if (line.empty() || line.back() != '\n')
            line += '\n';
        fwrite(line.data(), 1, line.size(), stderr);
        fflush(stderr);
    }
}

}  // namespace

DebugOutputCapture::DebugOutputCapture() : state_(new State)
{
    Sink& sink = TheSink();
    std::lock_guard<std::mutex> guard(sink.lock);
    sink.captures.push_back(state_);
}

DebugOutputCapture::~DebugOutputCapture()
{
    {
        Sink& sink = TheSink();
        std::lock_guard<std::mutex> guard(sink.lock);
        sink.captures.erase(std::remove(sink.captures.begin(), sink.captures.end(), state_), sink.captures.end());
    }
    delete state_;
}

// Folds a notice into one line: "a\r\nb\n" loses its trailing break and becomes "a  b". The result
// always goes to stderr.
void NoticeOnStderr(std::wstring_view text)
{
    std::wstring line(text);
    while (!line.empty() && (line.back() == L'\n' || line.back() == L'\r'))
        line.pop_back();
    std::replace(line.begin(), line.end(), L'\r', L' ');
    std::replace(line.begin(), line.end(), L'\n', L' ');
    Send(line, true);
}

// Returns a copy taken under the sink's lock, since Send may append at the same time.
std::vector<std::wstring> DebugOutputCapture::Messages() const
{
    std::lock_guard<std::mutex> guard(TheSink().lock);
    return state_->messages;
}

void DebugOutputCapture::Clear()
{
    std::lock_guard<std::mutex> guard(TheSink().lock);
    state_->messages.clear();
}

}  // namespace tessel::platform

void OutputDebugStringW(LPCWSTR text)
{
    if (text)
        tessel::platform::Send(text);
}

void OutputDebugStringA(LPCSTR text)
{
    if (text)
        tessel::platform::Send(tessel::platform::Utf8ToWide(text));
}
