// The in-process clipboard: formats, ownership of the global blocks, and one
// opener at a time.
#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "testing/window_log.h"
#include "win/bitmap.h"
#include "win/clipboard.h"
#include "win/error.h"
#include "win/globalmem.h"

namespace {

// Copies a wide string and its terminator into a new movable global block and returns it unlocked.
// The caller owns the block until SetClipboardData accepts it.
HGLOBAL Text(const wchar_t* text)
{
    size_t bytes = (std::wcslen(text) + 1) * sizeof(WCHAR);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes);
    std::memcpy(GlobalLock(block), text, bytes);
    GlobalUnlock(block);
    return block;
}

// TearDown opens, empties and closes the clipboard so one test's data never reaches the next; if
// the clipboard cannot be opened, it is left as it is.
class Clipboard : public WindowTest {
protected:
    void TearDown() override
    {
        if (OpenClipboard(nullptr)) {
            EmptyClipboard();
            CloseClipboard();
        }
        WindowTest::TearDown();
    }
};

}  // namespace

TEST_F(Clipboard, FormatsAndTheirBlocks)
{
    // Registered formats are 0xC000 or above, and names match without regard to case, so
    // registering the same name again returns the same number.
    UINT format = RegisterClipboardFormatW(L"Tessel Icon Set");
    EXPECT_GE(format, 0xC000u);
    EXPECT_EQ(RegisterClipboardFormatW(L"tessel icon set"), format) << "the same name without case";

    HWND window = log.Create(WS_POPUP, RECT{0, 0, 10, 10});
    SetLastError(0);
    // Fails because OpenClipboard was not called first.
    EXPECT_FALSE(SetClipboardData(CF_UNICODETEXT, Text(L"x"))) << "not open";
    EXPECT_EQ(GetLastError(), ERROR_CLIPBOARD_NOT_OPEN);
    // (The refused block stays the caller's.)

    ASSERT_TRUE(OpenClipboard(window));
    // EmptyClipboard makes the window passed to OpenClipboard the owner.
    ASSERT_TRUE(EmptyClipboard());
    EXPECT_EQ(GetClipboardOwner(), window);
    HGLOBAL first = Text(L"first");
    EXPECT_EQ(SetClipboardData(CF_UNICODETEXT, first), first);
    HGLOBAL second = Text(L"second");
    // Setting the same format again replaces the data and frees the block held before, so
    // GlobalSize of that handle is 0.
    EXPECT_EQ(SetClipboardData(CF_UNICODETEXT, second), second);
    SetLastError(0);
    EXPECT_EQ(GlobalSize(first), 0u) << "the replaced block was freed";

    // A 1x1, 32-bit BI_RGB header, followed by its 4 pixel bytes.
    BITMAPINFOHEADER header{sizeof(BITMAPINFOHEADER), 1, 1, 1, 32, BI_RGB, 4, 0, 0, 0, 0};
    HGLOBAL dib = GlobalAlloc(GMEM_MOVEABLE, sizeof(header) + 4);
    std::memcpy(GlobalLock(dib), &header, sizeof(header));
    GlobalUnlock(dib);
    EXPECT_TRUE(SetClipboardData(CF_DIB, dib));
    // Registering the name again returns the same format number.
    UINT custom = RegisterClipboardFormatW(L"Tessel Icon Set");
    EXPECT_TRUE(SetClipboardData(custom, Text(L"icons")));
    ASSERT_TRUE(CloseClipboard());

    for (UINT f : {static_cast<UINT>(CF_UNICODETEXT), static_cast<UINT>(CF_DIB), custom})
        EXPECT_TRUE(IsClipboardFormatAvailable(f)) << f;
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
    // Availability can be checked while the clipboard is closed, but reading the data returns
    // null.
    EXPECT_FALSE(GetClipboardData(CF_UNICODETEXT)) << "reading needs the clipboard open";

    ASSERT_TRUE(OpenClipboard(nullptr));
    HANDLE text = GetClipboardData(CF_UNICODETEXT);
    // GetClipboardData hands back the very block given to it, not a copy.
    ASSERT_EQ(text, second) << "the clipboard's own block";
    EXPECT_STREQ(static_cast<const WCHAR*>(GlobalLock(text)), L"second");
    GlobalUnlock(text);
    EXPECT_EQ(GlobalSize(GetClipboardData(CF_DIB)), sizeof(header) + 4);
    EXPECT_FALSE(GetClipboardData(CF_TEXT));
    EXPECT_TRUE(EmptyClipboard());
    EXPECT_EQ(GlobalSize(second), 0u) << "emptying frees the blocks";
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_UNICODETEXT));
    EXPECT_TRUE(CloseClipboard());
    // Closing a second time fails.
    EXPECT_FALSE(CloseClipboard());
}

TEST_F(Clipboard, OneOpenerAtATime)
{
    ASSERT_TRUE(OpenClipboard(nullptr));
    BOOL opened = TRUE;
    DWORD error = 0;
    // While the main thread holds the clipboard, another thread's open fails with
    // ERROR_ACCESS_DENIED.
    std::thread other([&] {
        opened = OpenClipboard(nullptr);
        error = GetLastError();
    });
    other.join();
    EXPECT_FALSE(opened);
    EXPECT_EQ(error, ERROR_ACCESS_DENIED);
    EXPECT_TRUE(CloseClipboard());
    // Once the main thread has closed it, another thread can open and close it.
    std::thread again([&] {
        opened = OpenClipboard(nullptr);
        if (opened)
            CloseClipboard();
    });
    again.join();
    EXPECT_TRUE(opened) << "free again once closed";
}
