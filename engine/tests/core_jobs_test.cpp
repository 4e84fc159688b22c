// The job table: entering, replacing and reading jobs, and their workers.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "engine/core/UpgradeJobTable.h"
#include "tessel/clock.h"
#include "win/event.h"
#include "win/handle.h"
#include "win/wait.h"

namespace {

std::unique_ptr<UpgradeJob> Job(const wchar_t* port, int status)
{
    auto job = std::make_unique<UpgradeJob>();
    job->ConnectionPort = port;
    job->status = status;
    return job;
}

// A worker that runs until the test lets it end.
class HeldWorkers {
public:
    HeldWorkers() : m_release(CreateEventW(nullptr, TRUE, FALSE, nullptr)) { s_current = this; }
    ~HeldWorkers()
    {
        Release();
        CloseHandle(m_release);
    }
    void Release() { SetEvent(m_release); }
    int Started() const { return m_started.load(); }

    static DWORD WINAPI Routine(LPVOID parameter)
    {
        auto* job = static_cast<UpgradeJob*>(parameter);
        job->SetStatus(kStatusDownloading, StatusText::Downloading);
        s_current->m_started.fetch_add(1);
        WaitForSingleObject(s_current->m_release, INFINITE);
        job->SetStatus(kStatusSucceeded, StatusText::Succeeded);
        return 0;
    }

private:
    static HeldWorkers* s_current;
    HANDLE m_release;
    std::atomic<int> m_started{0};
};

HeldWorkers* HeldWorkers::s_current = nullptr;

void WaitUntil(const std::function<bool()>& done)
{
    // At least a minute: long enough for a busy machine.
    for (int i = 0; i < 60000 && !done(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(done()) << "not within a minute";
}

}  // namespace

TEST(JobTable, KeysAreExactAndTheFirstJobOfAKeyStays)
{
    UpgradeJobTable table;
    auto first = Job(L"USB001", kStatusUpdateNeeded);
    EXPECT_TRUE(table.InsertUnique(first));
    EXPECT_EQ(first, nullptr) << "taken by the table";
    auto second = Job(L"USB001", kStatusSameFirmware);
    EXPECT_FALSE(table.InsertUnique(second));
    ASSERT_NE(second, nullptr) << "the caller keeps a job that was not entered";
    auto other = Job(L"usb001", kStatusLatestFirmware);
    EXPECT_TRUE(table.InsertUnique(other)) << "keys that differ in case are different jobs";

    int status = -1, main = -1, sub = -1;
    ASSERT_TRUE(table.ReadProgress(L"USB001", &status, &main, &sub));
    EXPECT_EQ(status, kStatusUpdateNeeded);
    EXPECT_EQ(main, 0);
    ASSERT_TRUE(table.ReadProgress(L"usb001", &status, &main, &sub));
    EXPECT_EQ(status, kStatusLatestFirmware);

    status = main = sub = -7;
    EXPECT_FALSE(table.ReadProgress(L"USB002", &status, &main, &sub));
    EXPECT_EQ(status, -7);
    EXPECT_EQ(main, -7);
    EXPECT_EQ(sub, -7);
    EXPECT_FALSE(table.StartWorker(L"USB002", HeldWorkers::Routine));
}

TEST(JobTable, ProgressIsTruncatedTowardZero)
{
    UpgradeJobTable table;
    auto job = Job(L"10.0.0.5", kStatusDownloading);
    UpgradeJob* kept = job.get();
    ASSERT_TRUE(table.Enter(std::move(job)));
    struct Case {
        float value;
        int percent;
    };
    const Case cases[] = {{99.9f, 99}, {0.5f, 0}, {100.0f, 100}, {-0.5f, 0}, {1e20f, 0}};
    for (const Case& c : cases) {
        kept->mainProgress = c.value;
        kept->subProgress = c.value;
        int status = 0, main = -1, sub = -1;
        ASSERT_TRUE(table.ReadProgress(L"10.0.0.5", &status, &main, &sub));
        EXPECT_EQ(main, c.percent) << c.value;
        EXPECT_EQ(sub, c.percent) << c.value;
    }
}

TEST(JobTable, ARunningJobIsKeptAndStartedOnce)
{
    HeldWorkers workers;
    UpgradeJobTable table;
    ASSERT_TRUE(table.Enter(Job(L"USB001", kStatusUpdateNeeded)));
    // A second initialisation of an idle job replaces it.
    ASSERT_TRUE(table.Enter(Job(L"USB001", kStatusSameFirmware)));
    int status = 0;
    ASSERT_TRUE(table.ReadProgress(L"USB001", &status, nullptr, nullptr));
    EXPECT_EQ(status, kStatusSameFirmware);

    ASSERT_TRUE(table.StartWorker(L"USB001", HeldWorkers::Routine));
    EXPECT_TRUE(table.IsWorkerRunning(L"USB001"));
    EXPECT_FALSE(table.StartWorker(L"USB001", HeldWorkers::Routine)) << "no second worker while one runs";
    WaitUntil([&] { return workers.Started() == 1; });
    // While the worker runs, a new initialisation does not take its place.
    EXPECT_FALSE(table.Enter(Job(L"USB001", kStatusLatestFirmware)));
    ASSERT_TRUE(table.ReadProgress(L"USB001", &status, nullptr, nullptr));
    EXPECT_EQ(status, kStatusDownloading);

    workers.Release();
    WaitUntil([&] { return !table.IsWorkerRunning(L"USB001"); });
    ASSERT_TRUE(table.ReadProgress(L"USB001", &status, nullptr, nullptr));
    EXPECT_EQ(status, kStatusSucceeded);
    EXPECT_EQ(workers.Started(), 1);
    // The job that ended may be replaced and its successor started.
    ASSERT_TRUE(table.Enter(Job(L"USB001", kStatusUpdateNeeded)));
    ASSERT_TRUE(table.StartWorker(L"USB001", HeldWorkers::Routine));
    WaitUntil([&] { return workers.Started() == 2; });
}

TEST(JobTable, UnloadWaitsForTheRunningWorkers)
{
    std::atomic<bool> ended{false};
    static std::atomic<bool>* s_ended = nullptr;
    s_ended = &ended;
    {
        UpgradeJobTable table;
        ASSERT_TRUE(table.Enter(Job(L"USB001", kStatusUpdateNeeded)));
        // A worker that ends when it is asked to stop.
        ASSERT_TRUE(table.StartWorker(L"USB001", [](LPVOID parameter) -> DWORD {
            auto* job = static_cast<UpgradeJob*>(parameter);
            while (!job->stopRequested.load())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            s_ended->store(true);
            return 0;
        }));
    }
    EXPECT_TRUE(ended.load()) << "the table went only after its worker";
}

// The table's end asks the workers to stop: a pause of a worker ends at once;
// a worker that does not see the request is waited for kStopWaitMs only and
// keeps its job, which it frees when it ends (once: ASan and its leak check
// watch that).
TEST(JobTable, UnloadEndsInBoundedTime)
{
    // The clock runs 1000 times faster: the table waits 30 ms in real time.
    tessel::platform::SetTimeScale(1000);
    static HANDLE s_release = nullptr;
    s_release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    struct Case {
        const char* name;
        LPTHREAD_START_ROUTINE worker;
        bool endsWithTheTable;
    };
    const Case cases[] = {
        {"pausing",
         [](LPVOID parameter) -> DWORD {
             static_cast<UpgradeJob*>(parameter)->Pause(3600000);
             return 0;
         },
         true},
        // Waits for the test (5 s at most), then writes its job.
        {"deaf",
         [](LPVOID parameter) -> DWORD {
             WaitForSingleObject(s_release, 5000000);
             static_cast<UpgradeJob*>(parameter)->SetStatus(kStatusSucceeded, StatusText::Succeeded);
             return 0;
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetEvent(s_release);
        auto job = Job(L"10.0.0.9", kStatusUpdateNeeded);
        UpgradeJob* kept = job.get();
        auto table = std::make_unique<UpgradeJobTable>();
        ASSERT_TRUE(table->Enter(std::move(job)));
        ASSERT_TRUE(table->StartWorker(L"10.0.0.9", c.worker));
        HANDLE worker = kept->threadHandle;
        const auto start = std::chrono::steady_clock::now();
        table.reset();
        const auto took = std::chrono::steady_clock::now() - start;
        // Its 30 ms with room for a busy machine; the deaf worker holds on for 5 s.
        EXPECT_LT(took, std::chrono::seconds(3)) << "the table's end waited for the worker";
        if (c.endsWithTheTable)
            continue;
        EXPECT_GE(took, std::chrono::milliseconds(25));
        // The job outlived the table: its worker still uses it, then frees
        // it, and the job's stop event goes with it.
        EXPECT_EQ(WaitForSingleObject(worker, 0), static_cast<DWORD>(WAIT_FAILED)) << "the table closed it";
        const HANDLE stop = kept->StopEvent();
        EXPECT_EQ(WaitForSingleObject(stop, 0), static_cast<DWORD>(WAIT_OBJECT_0));
        SetEvent(s_release);
        WaitUntil([&] { return WaitForSingleObject(stop, 0) == WAIT_FAILED; });
    }
    CloseHandle(s_release);
    tessel::platform::SetTimeScale(1);
}
