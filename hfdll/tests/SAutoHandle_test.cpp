/*
 * Checks the scope-bound holders for platform handles and addrinfo lists. Empty holders must close
 * nothing, owned handles must be closed on scope exit, reset and reassignment, and a move must
 * pass ownership without closing twice. Handles come from the platform's handle table, so whether
 * one is still open is read from that table.
 */
#include <gtest/gtest.h>

#include <memory>

#include "hfdll/Common/SAutoHandle.h"
#include "tessel/handle.h"
#include "win/error.h"

using HalvernFramework::SAutoAddrInfo;
using HalvernFramework::SAutoEventHandle;
using HalvernFramework::SAutoFileHandle;

namespace {

// A real handle of the platform's table; the object goes when it is closed.
HANDLE OpenTestHandle()
{
    return tessel::platform::RegisterHandle(std::make_shared<tessel::platform::KernelObject>());
}

bool IsOpen(HANDLE handle)
{
    // A handle counts as open while the table still maps it to an object.
    return tessel::platform::LookupHandle(handle) != nullptr;
}

}  // namespace

TEST(SAutoHandle, EmptyHoldersCloseNothing)
{
    const size_t open = tessel::platform::OpenHandleCount();
    // The last error is cleared first so that the check after the block treats any change to it as
    // a close attempt on an empty handle.
    SetLastError(ERROR_SUCCESS);
    {
        // Each empty form is covered: INVALID_HANDLE_VALUE for file holders, nullptr for event
        // holders, and a default-built file holder, which holds INVALID_HANDLE_VALUE.
        SAutoFileHandle file(INVALID_HANDLE_VALUE);
        SAutoEventHandle event(nullptr);
        SAutoFileHandle defaultFile;
        EXPECT_EQ(defaultFile.get(), INVALID_HANDLE_VALUE);
        SAutoAddrInfo list;
    }
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS)) << "a close was attempted";
    EXPECT_EQ(tessel::platform::OpenHandleCount(), open);
}

TEST(SAutoHandle, ReleasesOnScopeExitAndOnReset)
{
    HANDLE scoped = OpenTestHandle();
    {
        SAutoEventHandle event(scoped);
        EXPECT_TRUE(IsOpen(scoped));
    }
    EXPECT_FALSE(IsOpen(scoped));

    SAutoFileHandle file(OpenTestHandle());
    const HANDLE held = file.get();
    file.reset();
    EXPECT_FALSE(IsOpen(held));
    EXPECT_EQ(file.get(), INVALID_HANDLE_VALUE);

    addrinfo hints = {};
    hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    ASSERT_EQ(getaddrinfo("127.0.0.1", "9100", &hints, &found), 0);
    SAutoAddrInfo list(found);  // LeakSanitizer reports the list if it is not freed
    EXPECT_EQ(list.get(), found);
}

TEST(SAutoHandle, TransferMovesOwnershipWithoutDuplicating)
{
    HANDLE first = OpenTestHandle();
    HANDLE second = OpenTestHandle();
    SAutoFileHandle longLived(first);

    // The creating call's result arrives in a temporary holder.
    longLived = SAutoFileHandle(second);
    EXPECT_FALSE(IsOpen(first));
    EXPECT_TRUE(IsOpen(second));
    EXPECT_EQ(longLived.get(), second);

    SAutoFileHandle other;
    other = std::move(longLived);
    EXPECT_EQ(longLived.get(), INVALID_HANDLE_VALUE);
    EXPECT_EQ(other.get(), second);
    // A self-move leaves the handle held and open.
    other = std::move(other);
    EXPECT_TRUE(IsOpen(second));

    // An empty holder transferred in releases what was owned.
    other = SAutoFileHandle();
    EXPECT_FALSE(IsOpen(second));
    EXPECT_EQ(other.get(), INVALID_HANDLE_VALUE);
}
