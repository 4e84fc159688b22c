// The test interface reachable from outside the process: when
// TESSEL_UI_CHANNEL names a Unix socket (a path, or a bare name in the
// runtime folder), a thread of its own serves a line protocol there, one
// client at a time, to the user alone; the socket goes at exit. While the
// variable is unset nothing of it exists.
//
// A request is one line of words; a word with spaces is quoted ("…", with
// \" \\ \n \t escapes). An answer is zero or more lines, then "ok", or one
// line "error <why>":
//   windows                 "window" lines: each top-level window in z-order
//                           followed by its children, depth first; after a
//                           control's line its rows as it last painted them
//                           ("row" lines, tessel/shown.h)
//   boxes                   "box" lines: the message boxes shown so far
//   snapshot <file> [hwnd]  the screen, or one window with its frame, as PNG
//   click <x> <y> [left|right|middle]
//   key <key>[+<key>...]    pressed in order, released in reverse; a key is a
//                           name (alt, f4, enter, a...), or a number (0x73)
//   text "<text>"           the keys that type it
//   idle [ms]               once every window thread has waited in its queue
//                           with nothing to do for 100 ms (at most ms, 10000)
//
// Answers read the window manager's tables under its lock and never run a
// window procedure, hook or timer procedure; input goes in through the
// injection calls the X11 presenter uses, as a mouse and keyboard would.
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tessel/shown.h"
#include "tessel/ui.h"
#include "win/wtext.h"
#include "window_manager.h"

namespace tessel::platform::user {

namespace {

// A buffered partial line longer than this ends the session with an error.
constexpr size_t kChannelLineLimit = 64 * 1024;
// How long ChannelWrite waits for the client to take more bytes before giving up on it.
constexpr int kChannelWriteMs = 5000;
// Quiet must hold on consecutive checks for this long before idle answers ok.
constexpr int kIdleQuietMs = 100;
constexpr int kIdleDefaultMs = 10000;
// Largest limit an idle request may ask for; a larger one gets an error answer.
constexpr int kIdleLimitMs = 120000;

// Shared by the constructor, the serving thread and StopChannel. stopping is read without the
// lock. running and ended, under lock, tell StopChannel that the thread has returned.
struct ChannelState {
    std::string path;
    pid_t owner = 0;  // the process that made the socket (a fork's exit leaves it alone)
    int listener = -1;
    // StopChannel writes one byte to wakeWrite so that a poll blocked on wakeRead returns.
    int wakeRead = -1;
    int wakeWrite = -1;
    std::atomic<bool> stopping{false};
    std::mutex lock;
    std::condition_variable ended;
    bool running = false;
};

// Set once at start and never freed; it stays null while the variable is unset or setup failed.
ChannelState* TheChannel = nullptr;

// Converts to UTF-8 and then escapes byte by byte. Bytes 0x80 and above pass through untouched, so
// multibyte characters survive. Other control bytes become \xNN. Example: a tab followed by A
// gives "\tA" in quotes.
std::string ChannelQuote(const std::wstring& text)
{
    std::string utf8 = WideToUtf8(text);
    std::string out = "\"";
    for (unsigned char c : utf8) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20) {
                char hex[8];
                std::snprintf(hex, sizeof(hex), "\\x%02x", c);
                out += hex;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    return out + "\"";
}

// The words of a request; nullopt for an unterminated quote or a bad escape.
std::optional<std::vector<std::string>> ChannelWords(const std::string& line)
{
    // Spaces and tabs separate words. A quoted word may hold them and may be empty, so text "a b"
    // gives two words, text and a b. A quote inside a bare word is kept as a literal character.
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
        if (line[i] == ' ' || line[i] == '\t') {
            ++i;
            continue;
        }
        std::string word;
        if (line[i] == '"') {
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char c = line[i++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                if (c != '\\') {
                    word += c;
                    continue;
                }
                if (i >= line.size())
                    return std::nullopt;
                char e = line[i++];
                if (e == 'n')
                    word += '\n';
                else if (e == 't')
                    word += '\t';
                else if (e == 'r')
                    word += '\r';
                else if (e == '"' || e == '\\')
                    word += e;
                else
                    return std::nullopt;
            }
            if (!closed)
                return std::nullopt;
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t')
                word += line[i++];
        }
        words.push_back(word);
    }
    return words;
}

// strtoll in base 0 reads 0x73 as hex and a leading 0 as octal. False for an empty word, an
// out-of-range value or trailing characters such as 12px.
bool ChannelNumber(const std::string& word, long long* value)
{
    if (word.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    *value = std::strtoll(word.c_str(), &end, 0);
    return errno == 0 && end && *end == '\0';
}

// Prints the handle's bits in hex, so the snapshot command can read the same text back through
// ChannelNumber.
std::string ChannelHandle(HWND handle)
{
    char text[32];
    std::snprintf(text, sizeof(text), "0x%llx", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(handle)));
    return text;
}

// One window and then its children; with the lock held.
void DescribeWindowLocked(const Window& window, HWND focus, std::string& out)
{
    // id is printed only for child windows; top-level windows show 0. The rect is in screen
    // coordinates.
    const RECT r = WindowScreenRect(window);
    char numbers[160];
    std::snprintf(numbers, sizeof(numbers), " id=%llu rect=%ld,%ld,%ld,%ld visible=%d enabled=%d focused=%d\n",
                  static_cast<unsigned long long>(window.Child() ? window.id : 0), static_cast<long>(r.left),
                  static_cast<long>(r.top), static_cast<long>(r.right), static_cast<long>(r.bottom),
                  IsVisibleLocked(window) ? 1 : 0, (window.style & WS_DISABLED) ? 0 : 1,
                  window.handle == focus ? 1 : 0);
    // numbers is built first but appended last, after style, and it already ends the line with its
    // newline.
    out += "window " + ChannelHandle(window.handle) + " parent=" + ChannelHandle(window.parent) +
           " owner=" + ChannelHandle(window.owner) + " class=" + ChannelQuote(window.cls ? window.cls->name : L"") +
           " text=" + ChannelQuote(window.text);
    char style[48];
    std::snprintf(style, sizeof(style), " style=0x%08lx", static_cast<unsigned long>(window.style));
    out += style;
    out += numbers;
    // A row's cells are joined with tabs, which ChannelQuote then writes as \t.
    for (size_t i = 0; i < window.shownRows.size(); ++i) {
        const ShownRow& row = window.shownRows[i];
        std::wstring cells;
        for (size_t c = 0; c < row.cells.size(); ++c)
            cells += (c ? L"\t" : L"") + row.cells[c];
        out += "row " + ChannelHandle(window.handle) + " " + std::to_string(i) +
               " checked=" + (row.checked ? "1" : "0") + " selected=" + (row.selected ? "1" : "0") +
               " cells=" + ChannelQuote(cells) + "\n";
    }
    // Recursing right after each window's own line gives depth-first order. Children no longer in
    // the table are skipped.
    for (HWND child : window.children) {
        if (std::shared_ptr<Window> w = FindWindowLocked(child))
            DescribeWindowLocked(*w, focus, out);
    }
}

// Holds the lock for the whole walk, so one answer sees a single state of the tree. Top-level
// windows come in the desktop's child order.
std::string ChannelWindows()
{
    std::string out;
    WmGuard guard(WmLock());
    const HWND focus = Input().focus;
    for (HWND top : Desktop().children) {
        if (std::shared_ptr<Window> w = FindWindowLocked(top))
            DescribeWindowLocked(*w, focus, out);
    }
    return out + "ok\n";
}

// One line per recorded message box, with owner handle, quoted caption and text, and type in hex.
std::string ChannelBoxes()
{
    std::string out;
    for (const MessageBoxRecord& box : MessageBoxes()) {
        char type[32];
        std::snprintf(type, sizeof(type), " type=0x%x", box.type);
        out += "box owner=" + ChannelHandle(box.owner) + " caption=" + ChannelQuote(box.caption) +
               " text=" + ChannelQuote(box.text) + type + "\n";
    }
    return out + "ok\n";
}

// Names are matched case-insensitively first. Next, a single letter or digit maps to its uppercase
// character. Then f1 to f24 maps to VK_F1 onward, and last a number from 1 to 255. Example: F4
// lowers to f4 and gives VK_F1 + 3.
bool KeyByName(const std::string& name, BYTE* key)
{
    static const std::pair<const char*, BYTE> names[] = {
        {"alt", VK_MENU},      {"menu", VK_MENU},     {"ctrl", VK_CONTROL}, {"control", VK_CONTROL},
        {"shift", VK_SHIFT},   {"tab", VK_TAB},       {"enter", VK_RETURN}, {"return", VK_RETURN},
        {"esc", VK_ESCAPE},    {"escape", VK_ESCAPE}, {"space", VK_SPACE},  {"backspace", VK_BACK},
        {"delete", VK_DELETE}, {"insert", VK_INSERT}, {"left", VK_LEFT},    {"right", VK_RIGHT},
        {"up", VK_UP},         {"down", VK_DOWN},     {"home", VK_HOME},    {"end", VK_END},
        {"pageup", VK_PRIOR},  {"pagedown", VK_NEXT},
    };
    std::string lower;
    for (char c : name)
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const auto& [n, vk] : names) {
        if (lower == n) {
            *key = vk;
            return true;
        }
    }
    if (lower.size() == 1 && std::isalnum(static_cast<unsigned char>(lower[0]))) {
        *key = static_cast<BYTE>(std::toupper(static_cast<unsigned char>(lower[0])));
        return true;
    }
    // The second character must be a digit, so f alone was already taken as a letter. f0 and f25
    // fail the range check here and then fail the number case too.
    if (lower.size() >= 2 && lower[0] == 'f' && std::isdigit(static_cast<unsigned char>(lower[1]))) {
        long long n;
        if (ChannelNumber(lower.substr(1), &n) && n >= 1 && n <= 24) {
            *key = static_cast<BYTE>(VK_F1 + n - 1);
            return true;
        }
    }
    long long n;
    // The original spelling is parsed, so 0x73 gives 115.
    if (ChannelNumber(name, &n) && n > 0 && n < 256) {
        *key = static_cast<BYTE>(n);
        return true;
    }
    return false;
}

// The threads that own windows wait in their queues with nothing to do;
// with the lock held.
bool QuietLocked()
{
    // Gathers each thread that owns a window, leaving out the desktop. Queues that are missing or
    // no longer alive are skipped.
    std::set<DWORD> threads;
    for (const std::shared_ptr<Window>& window : AllWindows()) {
        if (window.get() != &Desktop())
            threads.insert(window->threadId);
    }
    for (DWORD thread : threads) {
        std::shared_ptr<ThreadQueue> queue = QueueOfLocked(thread);
        if (!queue || !queue->alive)
            continue;
        // A thread counts as busy unless it is waiting with no sent, posted or input messages, no
        // idle steps, no pending quit and no window to paint.
        if (!queue->waiting || !queue->incoming.empty() || !queue->posted.empty() || !queue->input.empty() ||
            !queue->idleSteps.empty() || queue->quit || FindPaintWindow(thread, nullptr))
            return false;
    }
    return true;
}

// Checks every 10 ms, taking the lock only for each check. Any busy check restarts the count, and
// reaching the deadline or stopping gives the error answer. With limit 0 the deadline has passed
// at the first check, so the answer is always the error.
std::string ChannelIdle(long long limitMs, const std::atomic<bool>& stopping)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(limitMs);
    auto quietSince = Clock::now();
    bool quiet = false;
    while (!stopping) {
        bool now;
        {
            WmGuard guard(WmLock());
            now = QuietLocked();
        }
        if (!now) {
            quiet = false;
        } else if (!quiet) {
            quiet = true;
            quietSince = Clock::now();
        } else if (Clock::now() - quietSince >= std::chrono::milliseconds(kIdleQuietMs)) {
            return "ok\n";
        }
        if (Clock::now() >= deadline)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return "error not idle within " + std::to_string(limitMs) + " ms\n";
}

// Dispatches on the first word, which is case-sensitive, together with the word count. Each branch
// returns a whole answer that ends in ok or is one error line.
std::string ChannelAnswer(const std::string& line, const std::atomic<bool>& stopping)
{
    std::optional<std::vector<std::string>> parsed = ChannelWords(line);
    if (!parsed)
        return "error malformed line: an unterminated quote or an unknown escape\n";
    const std::vector<std::string>& words = *parsed;
    if (words.empty())
        return "error empty line\n";
    const std::string& verb = words[0];
    const size_t count = words.size();
    if (verb == "windows" && count == 1)
        return ChannelWindows();
    if (verb == "boxes" && count == 1)
        return ChannelBoxes();
    if (verb == "snapshot" && (count == 2 || count == 3)) {
        const std::wstring path = Utf8ToWide(words[1]);
        bool saved;
        if (count == 3) {
            long long handle;
            if (!ChannelNumber(words[2], &handle))
                return "error snapshot: the window is a number (a handle of windows)\n";
            // The number is cast straight to an HWND; the 0x form printed by the windows answer
            // parses back here.
            saved = SaveWindowPng(reinterpret_cast<HWND>(static_cast<uintptr_t>(handle)), path);
        } else {
            saved = SaveScreenPng(path);
        }
        return saved ? "ok\n" : "error snapshot: cannot save " + words[1] + "\n";
    }
    if (verb == "click" && (count == 3 || count == 4)) {
        long long x, y;
        if (!ChannelNumber(words[1], &x) || !ChannelNumber(words[2], &y))
            return "error click: x and y are numbers\n";
        // Bounds are checked against the current screen size; x equal to ScreenWidth() is already
        // off the screen.
        if (x < 0 || y < 0 || x >= ScreenWidth() || y >= ScreenHeight())
            return "error click: the point lies off the screen\n";
        MouseButton button = MouseButton::Left;
        if (count == 4) {
            if (words[3] == "right")
                button = MouseButton::Right;
            else if (words[3] == "middle")
                button = MouseButton::Middle;
            else if (words[3] != "left")
                return "error click: the button is left, right or middle\n";
        }
        // The pointer moves first, so the press and release land at the given point.
        InjectMouseMove(static_cast<int>(x), static_cast<int>(y));
        InjectMouseButton(button, true);
        InjectMouseButton(button, false);
        return "ok\n";
    }
    if (verb == "key" && count == 2) {
        std::vector<BYTE> keys;
        // Splits on '+'. ctrl+shift+a presses ctrl, shift and a, then releases a, shift and ctrl.
        // An empty part, as in ctrl+, fails in KeyByName, and no key is injected unless every part
        // resolves.
        size_t start = 0;
        for (;;) {
            const size_t plus = words[1].find('+', start);
            BYTE key;
            if (!KeyByName(words[1].substr(start, plus == std::string::npos ? std::string::npos : plus - start), &key))
                return "error key: unknown key in " + words[1] + "\n";
            keys.push_back(key);
            if (plus == std::string::npos)
                break;
            start = plus + 1;
        }
        for (BYTE key : keys)
            InjectKey(key, true);
        for (auto it = keys.rbegin(); it != keys.rend(); ++it)
            InjectKey(*it, false);
        return "ok\n";
    }
    if (verb == "text" && count == 2) {
        InjectText(Utf8ToWide(words[1]));
        return "ok\n";
    }
    // count is at least 1 here, so only an optional limit may follow.
    if (verb == "idle" && count <= 2) {
        long long limit = kIdleDefaultMs;
        if (count == 2 && (!ChannelNumber(words[1], &limit) || limit < 0 || limit > kIdleLimitMs))
            return "error idle: the limit is 0 to " + std::to_string(kIdleLimitMs) + " ms\n";
        return ChannelIdle(limit, stopping);
    }
    // Reached by a known verb with the wrong word count, such as click 10.
    static const char* verbs[] = {"windows", "boxes", "snapshot", "click", "key", "text", "idle"};
    for (const char* known : verbs) {
        if (verb == known)
            return "error " + verb + ": wrong number of words\n";
    }
    return "error unknown command: " + verb + "\n";
}

// Writes all of it; false when the client is gone or takes nothing for
// kChannelWriteMs.
bool ChannelWrite(int fd, const std::string& text)
{
    // poll waits up to kChannelWriteMs for room to write. MSG_NOSIGNAL turns a vanished peer into
    // a send error instead of a SIGPIPE. Partial sends resume from done.
    size_t done = 0;
    while (done < text.size()) {
        pollfd p{fd, POLLOUT, 0};
        if (poll(&p, 1, kChannelWriteMs) <= 0)
            return false;
        const ssize_t n = send(fd, text.data() + done, text.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Takes a connection: the user's own, or closed.
int ChannelAccept(int listener)
{
    // SO_PEERCRED gives the credentials of the connecting process. Any uid other than this
    // process's effective uid is closed at once.
    const int fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0)
        return -1;
    ucred peer{};
    socklen_t size = sizeof(peer);
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.uid != geteuid()) {
        close(fd);
        return -1;
    }
    return fd;
}

// One poll watches the client, the listener (to turn other clients away) and the wake pipe. Lines
// are answered in order, and each answer is fully written before the next line is parsed. A long
// request therefore delays the next look at the wake pipe.
void ServeClient(ChannelState& channel, int client)
{
    std::string pending;
    for (;;) {
        pollfd fds[3] = {{client, POLLIN, 0}, {channel.listener, POLLIN, 0}, {channel.wakeRead, POLLIN, 0}};
        if (poll(fds, 3, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        // An event on the wake pipe, or the stopping flag, ends the session at once, even with
        // whole lines still buffered.
        if (fds[2].revents || channel.stopping)
            return;
        // The client first: one that has gone leaves the next connection
        // to be served.
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            char buffer[4096];
            const ssize_t n = recv(client, buffer, sizeof(buffer), 0);
            // 0 means the client closed. EINTR is simply retried at the next poll.
            if (n == 0 || (n < 0 && errno != EINTR))
                return;
            if (n > 0)
                pending.append(buffer, static_cast<size_t>(n));
        }
        if (fds[1].revents & POLLIN) {
            // One client at a time: another is told so and let go.
            const int other = ChannelAccept(channel.listener);
            if (other >= 0) {
                ChannelWrite(other, "error busy: another client is connected\n");
                close(other);
            }
        }
        size_t end;
        while ((end = pending.find('\n')) != std::string::npos) {
            std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            // A trailing carriage return is dropped, so clients that send CRLF line ends are
            // served the same way.
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (!ChannelWrite(client, ChannelAnswer(line, channel.stopping)))
                return;
        }
        // Checked after all complete lines have been answered, so only an unfinished line over the
        // limit ends the session.
        if (pending.size() > kChannelLineLimit) {
            ChannelWrite(client, "error malformed line: longer than 65536 bytes\n");
            return;
        }
    }
}

// Serves connections one after another until stopping. On return it clears running under the lock
// and notifies ended, which is what StopChannel waits for.
void ServeChannel(ChannelState* channel)
{
    while (!channel->stopping) {
        pollfd fds[2] = {{channel->listener, POLLIN, 0}, {channel->wakeRead, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (fds[1].revents || channel->stopping)
            break;
        if (!(fds[0].revents & POLLIN))
            continue;
        const int client = ChannelAccept(channel->listener);
        if (client < 0)
            continue;
        ServeClient(*channel, client);
        // ServeClient never closes the client socket itself; it is closed here on every path.
        close(client);
    }
    std::lock_guard<std::mutex> guard(channel->lock);
    channel->running = false;
    channel->ended.notify_all();
}

// The socket's path: the variable's value, or a bare name in the runtime
// folder (made private to the user when it is not there).
std::string ChannelPath(const std::string& value)
{
    // A value containing any slash is used as given. Otherwise the name goes in
    // XDG_RUNTIME_DIR/tessel when that variable is absolute, or else in /tmp/tessel-<uid>.
    if (value.find('/') != std::string::npos)
        return value;
    const char* xdg = std::getenv("XDG_RUNTIME_DIR");
    const std::string folder =
        xdg && xdg[0] == '/' ? std::string(xdg) + "/tessel" : "/tmp/tessel-" + std::to_string(getuid());
    // An existing folder is accepted only if lstat shows a real directory, not a symlink, owned by
    // this uid with no group or other permission bits. Any failure returns an empty path.
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return std::string();
    struct stat info {};
    if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid() ||
        (info.st_mode & 077) != 0)
        return std::string();
    return folder + "/" + value;
}

// Registered with atexit. A forked child has a different pid and leaves the socket alone. It waits
// at most 2 seconds for the thread and removes the socket file even if the thread has not ended.
void StopChannel()
{
    ChannelState* channel = TheChannel;
    if (!channel || channel->owner != getpid())
        return;
    channel->stopping = true;
    if (write(channel->wakeWrite, "x", 1) < 0) {
        // The flag alone stops it at its next look.
    }
    {
        std::unique_lock<std::mutex> guard(channel->lock);
        channel->ended.wait_for(guard, std::chrono::seconds(2), [&] { return !channel->running; });
    }
    unlink(channel->path.c_str());
}

void ChannelFails(const std::string& path, const char* why)
{
    std::fprintf(stderr, "tessel: no UI channel at %s: %s\n", path.c_str(), why);
}

// Runs as a load-time constructor. Setup failures print one line to stderr and leave TheChannel
// null; a failed pipe2 returns without a message.
__attribute__((constructor)) void StartUiChannel()
{
    const char* value = std::getenv("TESSEL_UI_CHANNEL");
    if (!value || !*value)
        return;
    const std::string path = ChannelPath(value);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The memcpy below copies size + 1 bytes, so the path must be strictly shorter than sun_path
    // to keep its terminating zero.
    if (path.empty() || path.size() >= sizeof(address.sun_path)) {
        ChannelFails(value, path.empty() ? "the runtime folder is not the user's own" : "the path is too long");
        return;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener < 0)
        return ChannelFails(path, std::strerror(errno));
    // A socket that somebody serves stays theirs; a stale one goes.
    struct stat info {};
    // The probe connects only to an existing socket file. A refused connection means the socket is
    // stale, so it is unlinked; a file that is not a socket is never removed.
    if (lstat(path.c_str(), &info) == 0) {
        const int probe = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const bool served = probe >= 0 && S_ISSOCK(info.st_mode) &&
                            connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
        if (probe >= 0)
            close(probe);
        if (served || !S_ISSOCK(info.st_mode)) {
            close(listener);
            return ChannelFails(path, served ? "another process serves it" : "something else lies there");
        }
        unlink(path.c_str());
    }
    // The socket file takes the socket's mode: the user's alone.
    fchmod(listener, 0600);
    // The chmod after bind sets the file's mode whatever the umask gave it. Listen backlog is 4
    // pending connections.
    if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || chmod(path.c_str(), 0600) != 0 ||
        listen(listener, 4) != 0) {
        ChannelFails(path, std::strerror(errno));
        close(listener);
        return;
    }
    int wake[2];
    if (pipe2(wake, O_CLOEXEC) != 0) {
        close(listener);
        unlink(path.c_str());
        return;
    }
    // All fields, including running, are set before TheChannel is published and the thread starts.
    // StopChannel's wait therefore never sees running false before the thread has begun.
    auto* channel = new ChannelState;
    channel->path = path;
    channel->owner = getpid();
    channel->listener = listener;
    channel->wakeRead = wake[0];
    channel->wakeWrite = wake[1];
    channel->running = true;
    TheChannel = channel;
    std::thread(ServeChannel, channel).detach();
    std::atexit(StopChannel);
}

}  // namespace

// True only in the process that made the socket, and only until StopChannel sets stopping.
bool UiChannelServes()
{
    ChannelState* channel = TheChannel;
    return channel && channel->owner == getpid() && !channel->stopping;
}

}  // namespace tessel::platform::user

namespace tessel::platform {

// Stores a control's rows under the lock for the windows answer. Rows given for an unknown handle
// are dropped.
void PublishShownRows(HWND handle, std::vector<ShownRow> rows)
{
    user::WmGuard guard(user::WmLock());
    if (std::shared_ptr<user::Window> window = user::FindWindowLocked(handle))
        window->shownRows = std::move(rows);
}

std::vector<ShownRow> ShownRows(HWND handle)
{
    user::WmGuard guard(user::WmLock());
    std::shared_ptr<user::Window> window = user::FindWindowLocked(handle);
    // Returns a copy taken under the lock, or an empty list for an unknown handle.
    return window ? window->shownRows : std::vector<ShownRow>();
}

}  // namespace tessel::platform
