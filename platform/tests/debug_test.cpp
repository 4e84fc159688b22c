/*
 * Checks OutputDebugString capture and stderr output. Every DebugOutputCapture in scope records
 * each message from any thread, including nested captures. A null message is dropped. Setting
 * TESSEL_DEBUG_OUTPUT to "1" echoes messages to stderr with a line feed, while "0" keeps stderr
 * quiet; each case runs in a fresh process.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>
#include <vector>

#include "tessel/debug.h"
#include "win/debug.h"

using namespace tessel::platform;

TEST(DebugOutput, CapturesEveryCallFromEveryThread)
{
    DebugOutputCapture capture;
    OutputDebugStringW(L"wide text\r");
    OutputDebugStringA("gr\xC3\xBC\xC3\x9F\n");  // UTF-8 "grüß"
    // A null message is not recorded, which is why the count below is 402: two messages plus 4 ×
    // 100 from the threads.
    OutputDebugStringW(nullptr);

    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([] {
            for (int i = 0; i < 100; ++i)
                OutputDebugStringW(L"x");
        });
    for (auto& thread : threads)
        thread.join();

    std::vector<std::wstring> messages = capture.Messages();
    ASSERT_EQ(messages.size(), 402u);
    EXPECT_EQ(messages[0], L"wide text\r") << "kept as sent";
    EXPECT_EQ(messages[1], L"gr\u00FC\u00DF\n");

    {
        // While the inner capture exists, both captures receive each message; the inner one sees
        // only what was sent after it started.
        DebugOutputCapture inner;
        OutputDebugStringW(L"both");
        EXPECT_EQ(inner.Messages(), std::vector<std::wstring>{L"both"});
    }
    // After Clear, the outer capture holds only messages sent later.
    capture.Clear();
    OutputDebugStringW(L"after");
    EXPECT_EQ(capture.Messages(), std::vector<std::wstring>{L"after"});
}

TEST(DebugOutput, GoesToStderrWhenAsked)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process reads the environment anew
    EXPECT_EXIT(
        {
            setenv("TESSEL_DEBUG_OUTPUT", "1", 1);
            OutputDebugStringW(L"to the console");
            exit(0);
        },
        testing::ExitedWithCode(0), "to the console\n");
    // With "0", stderr must hold exactly "end", so nothing was written for the hidden message.
    EXPECT_EXIT(
        {
            setenv("TESSEL_DEBUG_OUTPUT", "0", 1);
            OutputDebugStringW(L"hidden");
            fprintf(stderr, "end");
            exit(0);
        },
        testing::ExitedWithCode(0), "^end$");
}
