// ui-channel: one request to a program's UI channel, and its answer.
//   ui-channel [--socket PATH] [--wait MS] REQUEST WORD...
// The socket is PATH, else the one TESSEL_UI_CHANNEL names (a bare name
// lies in the runtime folder, as the program puts it there). The words are
// joined with spaces; a word with a space or a quote is sent quoted, so
//   ui-channel text "Hello world"
// types both words. The answer's lines are printed without the closing "ok";
// an "error" line goes to stderr. --wait waits that long for the socket to
// be served (default 5000 ms). Exit code: 0 ok, 1 an error answer, 2 usage
// or no channel.
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

constexpr int kAnswerMs = 130000;  // longer than the longest idle request

int Usage()
{
    std::fprintf(stderr, "usage: ui-channel [--socket PATH] [--wait MS] REQUEST [WORD...]\n"
                         "requests: windows | boxes | snapshot FILE.png [HWND] | click X Y [left|right|middle]\n"
                         "          | key KEY[+KEY...] | text TEXT | idle [MS]\n");
    return 2;
}

std::string SocketPath(const char* given)
{
    std::string value = given ? given : "";
    if (value.empty()) {
        const char* variable = std::getenv("TESSEL_UI_CHANNEL");
        value = variable ? variable : "";
    }
    if (value.empty() || value.find('/') != std::string::npos)
        return value;
    const char* xdg = std::getenv("XDG_RUNTIME_DIR");
    return (xdg && xdg[0] == '/' ? std::string(xdg) + "/tessel" : "/tmp/tessel-" + std::to_string(getuid())) + "/" +
           value;
}

std::string Word(const std::string& word)
{
    if (!word.empty() && word.find_first_of(" \t\"\\\n") == std::string::npos)
        return word;
    std::string out = "\"";
    for (char c : word) {
        if (c == '\n') {
            out += "\\n";
            continue;
        }
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

}  // namespace

int main(int argc, char** argv)
{
    const char* socketOption = nullptr;
    int waitMs = 5000;
    int i = 1;
    for (; i < argc && argv[i][0] == '-' && argv[i][1] == '-'; i += 2) {
        if (i + 1 >= argc)
            return Usage();
        if (std::strcmp(argv[i], "--socket") == 0)
            socketOption = argv[i + 1];
        else if (std::strcmp(argv[i], "--wait") == 0)
            waitMs = std::atoi(argv[i + 1]);
        else
            return Usage();
    }
    if (i >= argc)
        return Usage();
    std::string request;
    for (int w = i; w < argc; ++w)
        request += (w > i ? " " : "") + (w == i ? std::string(argv[w]) : Word(argv[w]));
    const std::string path = SocketPath(socketOption);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof(address.sun_path)) {
        std::fprintf(stderr, "ui-channel: no socket (--socket PATH or TESSEL_UI_CHANNEL)\n");
        return 2;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    int fd = -1;
    for (;;) {
        fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0)
            break;
        if (fd >= 0)
            close(fd);
        fd = -1;
        if (std::chrono::steady_clock::now() >= deadline) {
            std::fprintf(stderr, "ui-channel: nothing serves %s\n", path.c_str());
            return 2;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    request += "\n";
    if (send(fd, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size())) {
        std::fprintf(stderr, "ui-channel: cannot send to %s\n", path.c_str());
        return 2;
    }
    std::string pending;
    const auto answerDeadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kAnswerMs);
    for (;;) {
        size_t end;
        while ((end = pending.find('\n')) != std::string::npos) {
            const std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            if (line == "ok")
                return 0;
            if (line.rfind("error", 0) == 0) {
                std::fprintf(stderr, "%s\n", line.c_str());
                return 1;
            }
            std::printf("%s\n", line.c_str());
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(answerDeadline - std::chrono::steady_clock::now());
        pollfd p{fd, POLLIN, 0};
        if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) {
            std::fprintf(stderr, "ui-channel: no answer\n");
            return 2;
        }
        char buffer[4096];
        const ssize_t n = recv(fd, buffer, sizeof(buffer), 0);
        if (n <= 0) {
            std::fprintf(stderr, "ui-channel: the channel closed without an answer\n");
            return 2;
        }
        pending.append(buffer, static_cast<size_t>(n));
    }
}
