/*
 * Tests the layer's mutex: recursive ownership by one thread, the rules for release, abandonment
 * when the owning thread or process ends, named mutexes within the process, and names shared
 * across processes. WaitOnOtherThread and ReleaseOnOtherThread each run one call on a fresh
 * std::thread and join it. The call is therefore made by a thread that owns nothing and that has
 * ended by the time the result returns. The cross-process tests start a child in "mutex-peer"
 * mode, which answers commands through MutexPeer. CrossProcessMutex points XDG_RUNTIME_DIR at a
 * fresh temporary folder for each test.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "sim/harness/ChildProcess.h"
#include "win/event.h"
#include "win/handle.h"
#include "win/mutex.h"
#include "win/thread.h"
#include "win/wtext.h"

using Child = tessel::harness::ChildProcess;

namespace {

DWORD WaitOnOtherThread(HANDLE handle, DWORD ms)
{
    DWORD result = WAIT_FAILED;
    // The thread has ended by the time this returns, so a successful wait leaves the mutex
    // abandoned by that thread. The named-mutex test relies on this.
    std::thread([&] { result = WaitForSingleObject(handle, ms); }).join();
    return result;
}

DWORD ReleaseOnOtherThread(HANDLE mutex)
{
    DWORD error = 0;
    std::thread([&] {
        SetLastError(0);
        if (!ReleaseMutex(mutex))
            error = GetLastError();
    }).join();
    return error;
}

}  // namespace

TEST(Mutex, OwnerMayTakeItAgainAndMustReleaseAsOften)
{
    HANDLE mutex = CreateMutexW(nullptr, TRUE, nullptr);
    ASSERT_NE(mutex, nullptr);
    // Created owned, then taken twice more by the same thread, so the count is three. Another
    // thread can neither wait on it nor release it.
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(mutex, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(WaitOnOtherThread(mutex, 0), WAIT_TIMEOUT);
    EXPECT_EQ(ReleaseOnOtherThread(mutex), ERROR_NOT_OWNER);
    // Each release lowers the count by one and only the third frees the mutex, so a fourth release
    // fails with ERROR_NOT_OWNER.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(WaitOnOtherThread(mutex, 0), WAIT_TIMEOUT) << "still owned after " << i << " releases";
        EXPECT_TRUE(ReleaseMutex(mutex));
    }
    SetLastError(0);
    EXPECT_FALSE(ReleaseMutex(mutex));
    EXPECT_EQ(GetLastError(), ERROR_NOT_OWNER);
    EXPECT_EQ(WaitOnOtherThread(mutex, 0), WAIT_OBJECT_0);
    CloseHandle(mutex);

    HANDLE event = CreateEventW(nullptr, TRUE, TRUE, nullptr);
    SetLastError(0);
    // ReleaseMutex on an event handle fails with ERROR_INVALID_HANDLE.
    EXPECT_FALSE(ReleaseMutex(event));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    CloseHandle(event);
}

TEST(Mutex, EndedOwnerAbandonsIt)
{
    HANDLE mutex = CreateMutexW(nullptr, FALSE, nullptr);
    HANDLE other = CreateEventW(nullptr, TRUE, TRUE, nullptr);
    HANDLE both[] = {other, mutex};

    // Thread of the layer: abandoned before its handle is signalled.
    static HANDLE s_mutex;
    // CreateThread takes a plain function pointer, so the lambda cannot capture and the handle
    // reaches it through a static.
    s_mutex = mutex;
    HANDLE thread = CreateThread(
        nullptr, 0, [](LPVOID) -> DWORD { return WaitForSingleObject(s_mutex, 0); }, nullptr, 0, nullptr);
    ASSERT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    DWORD code = 0;
    GetExitCodeThread(thread, &code);
    EXPECT_EQ(code, WAIT_OBJECT_0);
    CloseHandle(thread);
    // The layer's thread took the mutex and exited still holding it. Waiting for all of the
    // signalled event and the mutex reports WAIT_ABANDONED_0 plus the mutex's index, 1, and makes
    // this thread the owner.
    EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 0), WAIT_ABANDONED_0 + 1);
    EXPECT_TRUE(ReleaseMutex(mutex)) << "an abandoned mutex is owned by the thread that took it";
    // The repeated wait is recursive and reports plain success, so two releases are needed.
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0) << "reported once";
    EXPECT_TRUE(ReleaseMutex(mutex));

    // Any other thread, and a waiter that is already blocked.
    HANDLE owned = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE finish = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // The owner takes the mutex, signals owned, and exits still holding it once finish is set. The
    // waiter gets the mutex only after that exit, so its wait reports WAIT_ABANDONED.
    std::thread owner([&] {
        WaitForSingleObject(mutex, INFINITE);
        SetEvent(owned);
        WaitForSingleObject(finish, INFINITE);
    });
    WaitForSingleObject(owned, INFINITE);
    DWORD result = WAIT_FAILED;
    std::thread waiter([&] {
        result = WaitForSingleObject(mutex, INFINITE);
        ReleaseMutex(mutex);
    });
    SetEvent(finish);
    owner.join();
    waiter.join();
    EXPECT_EQ(result, WAIT_ABANDONED);

    for (HANDLE h : {mutex, other, owned, finish})
        CloseHandle(h);
}

TEST(Mutex, NamedMutexIsOneObjectPerName)
{
    // The process id in the name keeps test processes that run at the same time apart.
    std::wstring name = L"mutex_test.in_process." + std::to_wstring(getpid());
    HANDLE first = CreateMutexW(nullptr, TRUE, name.c_str());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    // The narrow name reaches the same object, which shows in ERROR_ALREADY_EXISTS. The first
    // handle's initial ownership is kept.
    HANDLE second = CreateMutexA(nullptr, FALSE, tessel::platform::WideToUtf8(name).c_str());
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    HANDLE opened = OpenMutexW(SYNCHRONIZE, FALSE, name.c_str());
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(WaitOnOtherThread(second, 0), WAIT_TIMEOUT) << "owned through the first handle";
    // Release through a different handle works because ownership belongs to the thread, not to the
    // handle.
    EXPECT_TRUE(ReleaseMutex(opened));
    EXPECT_EQ(WaitOnOtherThread(first, 0), WAIT_OBJECT_0);
    // The other thread acquired the mutex through first and then ended, so this wait finds it
    // abandoned and takes ownership.
    EXPECT_EQ(WaitForSingleObject(second, 0), WAIT_ABANDONED) << "the other thread ended owning it";
    EXPECT_TRUE(ReleaseMutex(first));

    // A name held by a mutex cannot be reused for an event; the call fails with
    // ERROR_INVALID_HANDLE.
    EXPECT_EQ(CreateEventW(nullptr, TRUE, FALSE, name.c_str()), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);

    for (HANDLE h : {first, second, opened})
        CloseHandle(h);
    SetLastError(0);
    // With every handle closed the name is gone: opening it fails with ERROR_FILE_NOT_FOUND, and
    // creating it reports a new object.
    EXPECT_EQ(OpenMutexW(SYNCHRONIZE, FALSE, name.c_str()), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    HANDLE again = CreateMutexW(nullptr, FALSE, name.c_str());
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS) << "the name went with its last handle";
    CloseHandle(again);
}

// The other process of the cross-process tests. It takes commands on its
// input: "create <owner 0|1>", "wait <ms>", "release", "close", and reports
// each result as a number.
namespace {

// An empty command from the parent ends the loop with exit code 0. A create reports GetLastError,
// so 0 means a new name and ERROR_ALREADY_EXISTS an existing one, or 0xFFFFFFFF when creation
// failed. command[7] is the owner digit that follows "create ".
int MutexPeer()
{
    std::wstring name = tessel::platform::Utf8ToWide(getenv("MUTEX_TEST_NAME"));
    HANDLE mutex = nullptr;
    for (;;) {
        std::string command = tessel::harness::HearFromParent();
        if (command.empty())
            return 0;
        if (command.rfind("create ", 0) == 0) {
            mutex = CreateMutexW(nullptr, command[7] == '1', name.c_str());
            tessel::harness::TellParent(std::to_string(mutex ? GetLastError() : 0xFFFFFFFFu));
        } else if (command.rfind("wait ", 0) == 0) {
            tessel::harness::TellParent(std::to_string(WaitForSingleObject(mutex, std::stoul(command.substr(5)))));
        } else if (command == "release") {
            tessel::harness::TellParent(std::to_string(ReleaseMutex(mutex)));
        } else if (command == "close") {
            tessel::harness::TellParent(std::to_string(CloseHandle(mutex)));
        }
    }
}

// Registers MutexPeer under the mode name that Peer passes to Child. The bool is kept only so that
// the call runs during static initialisation.
const bool kPeer = tessel::harness::RegisterChildMode("mutex-peer", MutexPeer);

class CrossProcessMutex : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/mutex_test.XXXXXX";
        // mkdtemp replaces the XXXXXX in place, so pattern then holds the new folder's path.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        runtime = pattern;
        // An unset variable is saved as empty, and TearDown unsets it when the saved value is
        // empty. A variable that was set to empty therefore ends up unset.
        previous = getenv("XDG_RUNTIME_DIR") ? getenv("XDG_RUNTIME_DIR") : "";
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        name = L"TESSELAPP";
    }

    void TearDown() override
    {
        if (previous.empty())
            unsetenv("XDG_RUNTIME_DIR");
        else
            setenv("XDG_RUNTIME_DIR", previous.c_str(), 1);
        EXPECT_EQ(system(("rm -rf " + runtime).c_str()), 0);
    }

    Child Peer() { return Child("mutex-peer", {"MUTEX_TEST_NAME=" + tessel::platform::WideToUtf8(name)}); }

    std::string Ask(Child& peer, const std::string& command)
    {
        peer.Tell(command);
        return peer.Hear();
    }

    std::string runtime;
    std::string previous;
    std::wstring name;
};

}  // namespace

TEST_F(CrossProcessMutex, SecondInstanceSeesTheNameOnlyWhileTheFirstHasItOpen)
{
    Child first = Peer();
    ASSERT_TRUE(first.Started());
    EXPECT_EQ(Ask(first, "create 1"), "0");

    HANDLE mine = CreateMutexW(nullptr, TRUE, name.c_str());
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_EQ(WaitForSingleObject(mine, 0), WAIT_TIMEOUT) << "not the owner: initialOwner is ignored";
    CloseHandle(mine);

    EXPECT_EQ(Ask(first, "close"), "1");
    mine = CreateMutexW(nullptr, TRUE, name.c_str());
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);

    Child second = Peer();
    // Once this process has re-created the name, a second child sees ERROR_ALREADY_EXISTS.
    EXPECT_EQ(Ask(second, "create 1"), std::to_string(ERROR_ALREADY_EXISTS));
    CloseHandle(mine);
}

TEST_F(CrossProcessMutex, KilledHolderLeavesNoTrace)
{
    Child holder = Peer();
    EXPECT_EQ(Ask(holder, "create 1"), "0");
    HANDLE mine = CreateMutexW(nullptr, FALSE, name.c_str());
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_EQ(WaitForSingleObject(mine, 30), WAIT_TIMEOUT);
    holder.Kill();
    // The exit status of a child killed by a signal is 128 plus the signal number.
    EXPECT_EQ(holder.Wait(tessel::harness::kChildWaitMs), 128 + SIGKILL);
    EXPECT_EQ(WaitForSingleObject(mine, 10000), WAIT_ABANDONED) << "its owner died holding it";
    EXPECT_TRUE(ReleaseMutex(mine));
    CloseHandle(mine);

    Child next = Peer();
    // The killed holder's name does not outlive it once this process has closed its handle, so the
    // next child creates it afresh.
    EXPECT_EQ(Ask(next, "create 1"), "0") << "the name ended with the killed process";
    EXPECT_EQ(Ask(next, "wait 0"), std::to_string(WAIT_OBJECT_0)) << "a fresh name is not abandoned";
    next.Kill();
    next.Wait(tessel::harness::kChildWaitMs);
    mine = CreateMutexW(nullptr, FALSE, name.c_str());
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    CloseHandle(mine);
}

TEST_F(CrossProcessMutex, OwnershipPassesBetweenProcesses)
{
    HANDLE mine = CreateMutexW(nullptr, TRUE, name.c_str());
    Child peer = Peer();
    EXPECT_EQ(Ask(peer, "create 1"), std::to_string(ERROR_ALREADY_EXISTS));
    EXPECT_EQ(Ask(peer, "wait 50"), std::to_string(WAIT_TIMEOUT));
    // Tell without Hear leaves the peer blocked in a 10-second wait. The release here wakes it
    // with WAIT_OBJECT_0, after which this process cannot take the mutex.
    peer.Tell("wait 10000");
    EXPECT_TRUE(ReleaseMutex(mine));
    EXPECT_EQ(peer.Hear(), std::to_string(WAIT_OBJECT_0));
    EXPECT_EQ(WaitForSingleObject(mine, 0), WAIT_TIMEOUT);
    EXPECT_EQ(Ask(peer, "release"), "1");
    EXPECT_EQ(WaitForSingleObject(mine, 10000), WAIT_OBJECT_0) << "a clean release is not abandoned";
    EXPECT_EQ(Ask(peer, "wait 0"), std::to_string(WAIT_TIMEOUT));
    EXPECT_TRUE(ReleaseMutex(mine));
    CloseHandle(mine);
}

TEST_F(CrossProcessMutex, RuntimeFolderOthersCanWriteIsRefused)
{
    // A runtime/tessel folder that others can write makes named creation fail with
    // ERROR_ACCESS_DENIED, while an unnamed mutex is still created.
    ASSERT_EQ(mkdir((runtime + "/tessel").c_str(), 0700), 0);
    ASSERT_EQ(chmod((runtime + "/tessel").c_str(), 0777), 0);
    SetLastError(0);
    EXPECT_EQ(CreateMutexW(nullptr, FALSE, name.c_str()), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    HANDLE unnamed = CreateMutexW(nullptr, FALSE, nullptr);
    EXPECT_NE(unnamed, nullptr) << "unnamed mutexes need no folder";
    CloseHandle(unnamed);
}
