// The steps after a download as the tests drive them.
#pragma once

#include <functional>

#include "engine/core/UpgradeJob.h"

// The seconds a step takes on the process clock (scaled when the clock is).
double ClockSeconds(const std::function<void()>& step);
// The acknowledgement, which must accept with the duration, then the polling
// as the worker runs it; the poll's *ok.
int AckAndPoll(UpgradeJob& job, int duration);
