/*
 * Tests per-thread last-error state, HRESULT mapping and the handle table. KernelObject subclasses
 * are registered for a HANDLE, looked up by type, kept alive by shared_ptr past CloseHandle, and
 * rejected with ERROR_INVALID_HANDLE once stale, unknown or of the wrong type. Probe counts its
 * destructions through an int the caller owns.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <thread>

#include "tessel/handle.h"
#include "win/handle.h"

using namespace tessel::platform;

namespace {

struct Probe : KernelObject {
    explicit Probe(int* destroyed) : destroyed(destroyed) {}
    // Increments the caller's counter, so tests see exactly when the object dies.
    ~Probe() override { ++*destroyed; }
    int* destroyed;
};

// A second type, used to check that LookupHandleAs<Probe> refuses objects that are not Probes.
struct Other : KernelObject {};

}  // namespace

TEST(LastError, IsPerThread)
{
    SetLastError(ERROR_ACCESS_DENIED);
    DWORD seen = 0;
    // A new thread starts at ERROR_SUCCESS, and its own SetLastError does not reach the main
    // thread.
    std::thread([&] {
        seen = GetLastError();
        SetLastError(ERROR_BUSY);
    }).join();
    EXPECT_EQ(seen, ERROR_SUCCESS);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

TEST(HResult, FromWin32)
{
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_SUCCESS), S_OK);
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED), E_ACCESSDENIED);
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_INVALID_PARAMETER), E_INVALIDARG);
    EXPECT_TRUE(FAILED(E_FAIL));
    EXPECT_TRUE(SUCCEEDED(S_FALSE));
}

TEST(Handles, SurviveHexTextRoundTrip)
{
    int destroyed = 0;
    HANDLE h = RegisterHandle(std::make_shared<Probe>(&destroyed));
    ASSERT_NE(h, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);

    char text[16];
    // The cast keeps 32 bits, so this passes only when handle values fit in 32 bits and survive
    // hex text unchanged.
    snprintf(text, sizeof text, "%X", static_cast<unsigned>(reinterpret_cast<uintptr_t>(h)));
    HANDLE back = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(strtoul(text, nullptr, 16)));
    EXPECT_EQ(back, h);
    EXPECT_NE(LookupHandleAs<Probe>(back), nullptr);

    EXPECT_TRUE(CloseHandle(h));
    // Closing the only handle, with no other shared_ptr held, destroys the object exactly once.
    EXPECT_EQ(destroyed, 1);
}

TEST(Handles, StaleForeignAndWrongTypeIdsFail)
{
    int destroyed = 0;
    HANDLE h = RegisterHandle(std::make_shared<Probe>(&destroyed));
    ASSERT_TRUE(CloseHandle(h));

    SetLastError(0);
    EXPECT_FALSE(CloseHandle(h));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);

    SetLastError(0);
    EXPECT_EQ(LookupHandle(reinterpret_cast<HANDLE>(0x12345678)), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);

    HANDLE other = RegisterHandle(std::make_shared<Other>());
    SetLastError(0);
    EXPECT_EQ(LookupHandleAs<Probe>(other), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    CloseHandle(other);

    EXPECT_NE(RegisterHandle(std::make_shared<Other>()), h) << "ids are not reused";
}

TEST(Handles, ObjectOutlivesCloseWhileInUse)
{
    int destroyed = 0;
    HANDLE h = RegisterHandle(std::make_shared<Probe>(&destroyed));
    // The shared_ptr returned by the lookup keeps the Probe alive after the handle is closed.
    std::shared_ptr<Probe> inUse = LookupHandleAs<Probe>(h);
    size_t open = OpenHandleCount();
    ASSERT_TRUE(CloseHandle(h));
    // The open count drops at close even though the object still lives.
    EXPECT_EQ(OpenHandleCount(), open - 1);
    EXPECT_EQ(destroyed, 0);
    inUse.reset();
    EXPECT_EQ(destroyed, 1);
}

TEST(Handles, ClosingPseudoHandlesIsHarmless)
{
    size_t open = OpenHandleCount();
    // -1 and -2 are pseudo handles: closing them returns TRUE and leaves the open count unchanged.
    EXPECT_TRUE(CloseHandle(reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1))));
    EXPECT_TRUE(CloseHandle(reinterpret_cast<HANDLE>(static_cast<intptr_t>(-2))));
    EXPECT_EQ(OpenHandleCount(), open);
}
