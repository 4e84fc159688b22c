// A client of a program's UI channel (TESSEL_UI_CHANNEL, served by the
// windowing layer in the program): what its windows show, its message
// boxes, snapshots, injected input and its idle moments, read from outside
// the process. Every call ends within its time-out.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "win/rect.h"

// A row a control showed when it last painted (a list view's).
struct ChannelRow {
    std::vector<std::string> cells;  // by column
    bool checked = false;
    bool selected = false;
};

// One line of the answer to "windows", with the rows that follow it.
struct ChannelWindow {
    uint64_t handle = 0;
    uint64_t parent = 0;  // 0 for a top-level window
    uint64_t owner = 0;
    std::string className;
    std::string text;
    unsigned long style = 0;
    long long id = 0;
    RECT rect{};  // screen coordinates
    bool visible = false;
    bool enabled = false;
    bool focused = false;
    std::vector<ChannelRow> rows;

    int CenterX() const { return (rect.left + rect.right) / 2; }
    int CenterY() const { return (rect.top + rect.bottom) / 2; }
};

// One line of the answer to "boxes".
struct ChannelBox {
    uint64_t owner = 0;
    std::string caption;
    std::string text;
    unsigned type = 0;
};

class UiChannel {
public:
    UiChannel() = default;
    ~UiChannel();
    UiChannel(const UiChannel&) = delete;
    UiChannel& operator=(const UiChannel&) = delete;

    // Connects to the socket, waiting up to timeoutMs for it to be served.
    bool Connect(const std::string& path, int timeoutMs = 30000);
    void Close();
    bool Connected() const { return fd_ >= 0; }

    // One request and its answer: the lines before "ok" go to lines; false
    // on an "error" line (kept in LastError) or when the answer does not
    // come within timeoutMs.
    bool Ask(const std::string& request, std::vector<std::string>* lines = nullptr, int timeoutMs = 30000);
    const std::string& LastError() const { return error_; }

    std::vector<ChannelWindow> Windows();
    std::vector<ChannelBox> Boxes();
    // The first window (z-order, parents before children) the test accepts;
    // polled every 50 ms until timeoutMs.
    std::optional<ChannelWindow> WaitForWindow(const std::function<bool(const ChannelWindow&)>& wanted,
                                               int timeoutMs = 30000);
    // Waits until no window is accepted.
    bool WaitUntilGone(const std::function<bool(const ChannelWindow&)>& wanted, int timeoutMs = 30000);

    // A word of a request, quoted.
    static std::string Quote(const std::string& text);
    static bool ParseWindow(const std::string& line, ChannelWindow* window);
    static bool ParseBox(const std::string& line, ChannelBox* box);
    // A "row" line: the window it belongs to and the row.
    static bool ParseRow(const std::string& line, uint64_t* window, ChannelRow* row);

private:
    bool ReadLine(std::string& line, int timeoutMs);

    int fd_ = -1;
    std::string pending_;
    std::string error_;
};

// A visible window of the class (and text, when given).
std::function<bool(const ChannelWindow&)> VisibleWindow(const std::string& className, const std::string& text = "");
