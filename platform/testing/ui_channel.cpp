/*
 * Speaks a line-based request and answer protocol over a Unix stream socket to a process that
 * reports its windows and message boxes. Connect retries until the server listens. Ask sends one
 * request line and gathers the lines that come back until an "ok" line or a line starting with
 * "error". Bytes read past a line's end wait in pending_ for the next ReadLine. Windows and Boxes
 * parse those lines with SplitAnswer into plain records, and the Wait helpers poll Windows until a
 * predicate holds or stops holding. A failed Ask leaves its reason in error_.
 */
#include "testing/ui_channel.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <thread>

namespace {

using ChannelClock = std::chrono::steady_clock;

// Clamps an expired deadline to 0 rather than a negative count, because poll treats a negative
// timeout as waiting forever.
int MsLeft(ChannelClock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - ChannelClock::now()).count();
    return left < 0 ? 0 : static_cast<int>(left);
}

// The words of an answer line: the first ones bare, then name=value pairs
// whose value may be quoted; false on a broken quote.
bool SplitAnswer(const std::string& line, std::vector<std::string>* bare, std::map<std::string, std::string>* named)
{
    // Trace: `window 0x10 class=Button text="a b"` gives bare {"window", "0x10"} and named {class:
    // "Button", text: "a b"}. A word without '=' goes to bare wherever it appears, not only at the
    // front.
    size_t i = 0;
    while (i < line.size()) {
        if (line[i] == ' ') {
            ++i;
            continue;
        }
        std::string name;
        while (i < line.size() && line[i] != ' ' && line[i] != '=')
            name += line[i++];
        if (i >= line.size() || line[i] != '=') {
            bare->push_back(name);
            continue;
        }
        ++i;
        // When a name appears twice, the later value replaces the earlier one in the map.
        std::string value;
        if (i < line.size() && line[i] == '"') {
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char c = line[i++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                if (c != '\\') {
                    value += c;
                    continue;
                }
                // A backslash that ends the line has nothing to escape, so the whole answer is
                // rejected.
                if (i >= line.size())
                    return false;
                char e = line[i++];
                if (e == 'n')
                    value += '\n';
                else if (e == 't')
                    value += '\t';
                else if (e == 'r')
                    value += '\r';
                else if (e == 'x' && i + 1 < line.size()) {
                    // Two hex digits after \x become one character; when fewer than two characters
                    // follow, this branch is skipped and the x is kept as itself.
                    value += static_cast<char>(std::strtol(line.substr(i, 2).c_str(), nullptr, 16));
                    i += 2;
                } else
                    value += e;
            }
            if (!closed)
                return false;
        } else {
            // An unquoted value runs to the next space, so a value holding a space must come
            // quoted.
            while (i < line.size() && line[i] != ' ')
                value += line[i++];
        }
        (*named)[name] = value;
    }
    return true;
}

uint64_t HandleOf(const std::string& text)
{
    // Base 0 reads "0x1f" as hex, a leading 0 as octal and anything else as decimal. An empty or
    // unparsable text gives 0, which is how a missing parent or owner reads.
    return std::strtoull(text.c_str(), nullptr, 0);
}

}  // namespace

UiChannel::~UiChannel()
{
    Close();
}

bool UiChannel::Connect(const std::string& path, int timeoutMs)
{
    // Dropping any earlier connection here also discards its half-read bytes.
    Close();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path needs room for the terminating NUL that the memcpy below copies, so a path exactly
    // as long as the array is refused.
    if (path.size() >= sizeof(address.sun_path))
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const auto deadline = ChannelClock::now() + std::chrono::milliseconds(timeoutMs);
    // The server may not be listening yet, so a refused connect is retried every 20 ms with a
    // fresh socket until the deadline passes. A timeout of 0 gives exactly one try.
    for (;;) {
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0) {
            fd_ = fd;
            return true;
        }
        if (fd >= 0)
            close(fd);
        if (MsLeft(deadline) == 0)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

void UiChannel::Close()
{
    if (fd_ >= 0)
        close(fd_);
    fd_ = -1;
    // Clearing pending_ keeps a partial line from a closed connection out of the next one.
    pending_.clear();
}

bool UiChannel::ReadLine(std::string& line, int timeoutMs)
{
    const auto deadline = ChannelClock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // A complete line already buffered is returned without touching the socket. The '\n' is
        // removed, but a '\r' before it stays in the line.
        const size_t end = pending_.find('\n');
        if (end != std::string::npos) {
            line = pending_.substr(0, end);
            pending_.erase(0, end + 1);
            return true;
        }
        pollfd p{fd_, POLLIN, 0};
        // The wait uses what is left of the whole deadline, so repeated partial reads cannot
        // stretch the total timeout.
        if (fd_ < 0 || poll(&p, 1, MsLeft(deadline)) <= 0)
            return false;
        char buffer[4096];
        const ssize_t n = recv(fd_, buffer, sizeof(buffer), 0);
        // recv returning 0 means the peer closed the stream, and a line left unfinished in
        // pending_ is then never returned.
        if (n <= 0)
            return false;
        pending_.append(buffer, static_cast<size_t>(n));
    }
}

bool UiChannel::Ask(const std::string& request, std::vector<std::string>* lines, int timeoutMs)
{
    // error_ is emptied on entry, so after any call an empty error_ means that call succeeded;
    // WaitUntilGone relies on this.
    error_.clear();
    if (lines)
        lines->clear();
    if (fd_ < 0) {
        error_ = "not connected";
        return false;
    }
    const std::string text = request + "\n";
    // MSG_NOSIGNAL turns a write to a closed peer into a failed send instead of a SIGPIPE. A short
    // send counts as failure too.
    if (send(fd_, text.data(), text.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(text.size())) {
        // A server that refuses the connection writes its reason and closes
        // it, possibly before the request is sent: the reason is still there
        // to read.
        std::string reason;
        if (ReadLine(reason, std::min(timeoutMs, 1000)) && reason.rfind("error", 0) == 0)
            error_ = reason;
        else
            error_ = "the request cannot be sent";
        return false;
    }
    // One deadline covers every answer line, not each line separately.
    const auto deadline = ChannelClock::now() + std::chrono::milliseconds(timeoutMs);
    std::string line;
    for (;;) {
        if (!ReadLine(line, MsLeft(deadline))) {
            error_ = "no answer to \"" + request + "\"";
            return false;
        }
        // The terminator lines are never added to lines; only the data lines before them are.
        if (line == "ok")
            return true;
        if (line.rfind("error", 0) == 0) {
            error_ = line;
            return false;
        }
        if (lines)
            lines->push_back(line);
    }
}

bool UiChannel::ParseWindow(const std::string& line, ChannelWindow* window)
{
    std::vector<std::string> bare;
    std::map<std::string, std::string> named;
    // Expects exactly two bare words, "window" and the handle. A missing named field reads as
    // empty, so it becomes 0 or "", but a rect that does not yield four integers rejects the line.
    if (!SplitAnswer(line, &bare, &named) || bare.size() != 2 || bare[0] != "window")
        return false;
    window->handle = HandleOf(bare[1]);
    window->parent = HandleOf(named["parent"]);
    window->owner = HandleOf(named["owner"]);
    window->className = named["class"];
    window->text = named["text"];
    window->style = std::strtoul(named["style"].c_str(), nullptr, 0);
    window->id = std::strtoll(named["id"].c_str(), nullptr, 0);
    int r[4] = {};
    if (std::sscanf(named["rect"].c_str(), "%d,%d,%d,%d", &r[0], &r[1], &r[2], &r[3]) != 4)
        return false;
    window->rect = RECT{r[0], r[1], r[2], r[3]};
    window->visible = named["visible"] == "1";
    window->enabled = named["enabled"] == "1";
    window->focused = named["focused"] == "1";
    return true;
}

bool UiChannel::ParseBox(const std::string& line, ChannelBox* box)
{
    std::vector<std::string> bare;
    std::map<std::string, std::string> named;
    if (!SplitAnswer(line, &bare, &named) || bare.size() != 1 || bare[0] != "box")
        return false;
    box->owner = HandleOf(named["owner"]);
    box->caption = named["caption"];
    box->text = named["text"];
    box->type = static_cast<unsigned>(std::strtoul(named["type"].c_str(), nullptr, 0));
    return true;
}

bool UiChannel::ParseRow(const std::string& line, uint64_t* window, ChannelRow* row)
{
    std::vector<std::string> bare;
    std::map<std::string, std::string> named;
    // Needs three bare words, "row", the handle of the window it belongs to, and one more word
    // that is not read here.
    if (!SplitAnswer(line, &bare, &named) || bare.size() != 3 || bare[0] != "row")
        return false;
    *window = HandleOf(bare[1]);
    row->checked = named["checked"] == "1";
    row->selected = named["selected"] == "1";
    row->cells.clear();
    const std::string& cells = named["cells"];
    size_t start = 0;
    // Cells are separated by tabs: "a\tb" gives {"a","b"}, an empty field gives one empty cell,
    // and a trailing tab gives a trailing empty cell.
    for (;;) {
        const size_t tab = cells.find('\t', start);
        row->cells.push_back(cells.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos)
            break;
        start = tab + 1;
    }
    return true;
}

std::vector<ChannelWindow> UiChannel::Windows()
{
    std::vector<std::string> lines;
    std::vector<ChannelWindow> windows;
    if (!Ask("windows", &lines))
        return windows;
    for (const std::string& line : lines) {
        ChannelWindow window;
        ChannelRow row;
        uint64_t owner = 0;
        // A row line attaches only to the window line just before it and only when the handles
        // match. Rows that come before any window, or that name another window, are dropped.
        if (ParseWindow(line, &window))
            windows.push_back(window);
        else if (ParseRow(line, &owner, &row) && !windows.empty() && windows.back().handle == owner)
            windows.back().rows.push_back(row);
    }
    return windows;
}

std::vector<ChannelBox> UiChannel::Boxes()
{
    std::vector<std::string> lines;
    std::vector<ChannelBox> boxes;
    if (!Ask("boxes", &lines))
        return boxes;
    for (const std::string& line : lines) {
        ChannelBox box;
        if (ParseBox(line, &box))
            boxes.push_back(box);
    }
    return boxes;
}

std::optional<ChannelWindow> UiChannel::WaitForWindow(const std::function<bool(const ChannelWindow&)>& wanted,
                                                      int timeoutMs)
{
    const auto deadline = ChannelClock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // Polls the full window list every 50 ms. It gives up early once the channel has been
        // closed, since then no answer can ever arrive.
        for (const ChannelWindow& window : Windows()) {
            if (wanted(window))
                return window;
        }
        if (MsLeft(deadline) == 0 || fd_ < 0)
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

bool UiChannel::WaitUntilGone(const std::function<bool(const ChannelWindow&)>& wanted, int timeoutMs)
{
    const auto deadline = ChannelClock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        bool seen = false;
        for (const ChannelWindow& window : Windows())
            seen = seen || wanted(window);
        // A failed Windows() returns an empty list, which would look like "gone". The error_ check
        // keeps a broken channel from counting as success.
        if (!seen && error_.empty())
            return true;
        if (MsLeft(deadline) == 0 || fd_ < 0)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

std::string UiChannel::Quote(const std::string& text)
{
    // Produces the quoted form SplitAnswer reads: a"b becomes "a\"b", and newline and tab become
    // \n and \t. Other bytes, including \r, pass through unchanged.
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        if (c == '\n')
            out += "\\n";
        else if (c == '\t')
            out += "\\t";
        else
            out += c;
    }
    return out + "\"";
}

std::function<bool(const ChannelWindow&)> VisibleWindow(const std::string& className, const std::string& text)
{
    return [=](const ChannelWindow& window) {
        // The names are captured by value, so the predicate outlives its arguments. An empty text
        // matches a window with any text.
        return window.visible && window.className == className && (text.empty() || window.text == text);
    };
}
