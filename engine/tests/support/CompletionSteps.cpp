/*
 * Times a test step on the tick clock and drives the download acknowledgement and then the status
 * poll, checking the announced duration, status and message of the job in between.
 */
#include "support/CompletionSteps.h"

#include <gtest/gtest.h>

#include "engine/core/UpdateCompletion.h"
#include "win/clock.h"

double ClockSeconds(const std::function<void()>& step)
{
    const ULONGLONG start = GetTickCount64();
    step();
    return static_cast<double>(GetTickCount64() - start) / 1000.0;
}

int AckAndPoll(UpgradeJob& job, int duration)
{
    int accepted = 0, announced = -1;
    EXPECT_EQ(WaitForDownloadAck(&accepted, &announced, &job), 1);
    EXPECT_EQ(announced, duration);
    EXPECT_EQ(job.status.load(), kStatusUnderWay);
    EXPECT_STREQ(job.Message(), L"Download completed...Updating in printer.");
    int ok = 1;
    PollFWUpdateStatus(&ok, &announced, &job);
    return ok;
}
