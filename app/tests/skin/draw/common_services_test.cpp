// The toolkit's common services: module handles and versions, the
// compressed memory file, the menu-sound player, the accessibility base and
// the monitor layout.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "app/skin/draw/SKAccessible.h"
#include "app/skin/draw/SKMenuSoundPlayer.h"
#include "app/skin/draw/SKModuleHandle.h"
#include "app/skin/draw/SKMonitorLayout.h"
#include "app/skin/draw/SKSkinLock.h"
#include "app/skin/draw/SKZipMemFile.h"
#include "support/SkinTestSupport.h"
#include "tessel/modulefault.h"
#include "tessel/sound.h"
#include "testing/temp_folder.h"
#include "win/mmsystem.h"
#include "win/sysmetrics.h"

namespace {

using tessel::platform::PlayedSound;

// A found module is only looked at; a loaded one is given back.
TEST(SkinModuleHandle, FoundModulesStayLoadedModulesAreFreed)
{
    const std::wstring path = skintest::TestLibraryPath("SkinTestTheme");
    HMODULE ours = LoadLibraryW(path.c_str());
    ASSERT_NE(ours, nullptr);
    {
        CSKModuleHandle found;
        ASSERT_TRUE(found.GetLoaded(path.c_str()));
        EXPECT_EQ(found.GetKind(), CSKModuleHandle::kFound);
        EXPECT_EQ(found.GetHandle(), ours);
        // On a found module, FreeModule only resets the object: the kind goes back to kNone and
        // the name is cleared, while the library's load count is left alone.
        EXPECT_TRUE(found.FreeModule());
        EXPECT_EQ(found.GetKind(), CSKModuleHandle::kNone);
        EXPECT_TRUE(found.GetName().empty());
    }
    EXPECT_EQ(GetModuleHandleW(path.c_str()), ours) << "a found module is not freed";
    // The test's own LoadLibraryW is now the only reference, so this unloads the library; the next
    // block needs it unloaded, or Init would find it rather than load it.
    ASSERT_TRUE(FreeLibrary(ours));
    ASSERT_EQ(GetModuleHandleW(path.c_str()), nullptr);

    {
        CSKModuleHandle loaded(path.c_str());  // not loaded yet: Init loads it
        EXPECT_EQ(loaded.GetKind(), CSKModuleHandle::kLoaded);
        EXPECT_NE(GetModuleHandleW(path.c_str()), nullptr);
    }
    EXPECT_EQ(GetModuleHandleW(path.c_str()), nullptr) << "a loaded module is freed with its object";

    // A library that cannot be loaded leaves the object at kNone with version 0.
    CSKModuleHandle none;
    EXPECT_FALSE(none.Init(L"NoSuchLibrary.dll"));
    EXPECT_EQ(none.GetKind(), CSKModuleHandle::kNone);
    EXPECT_EQ(none.GetVersion(), 0u);
    // A non-null placeholder, so the check below shows GetProcAddress writes nullptr into the out
    // pointer when it finds nothing.
    void* function = &none;
    EXPECT_FALSE(none.GetProcAddress(&function, "DllGetVersion"));
    EXPECT_EQ(function, nullptr);
}

// The version comes from DllGetVersion; a floor above it hides every entry point.
TEST(SkinModuleHandle, VersionFloorOfEntryPoints)
{
    CSKModuleHandle module(skintest::TestLibraryPath("SkinTestTheme").c_str());
    ASSERT_NE(module.GetHandle(), nullptr);
    // The version packs the major number in the high word and the minor in the low one: 0x5 and
    // 0x52, that is 5.82.
    EXPECT_EQ(module.GetVersion(), 0x50052u) << "5.82";
    struct Case {
        DWORD minimum;
        bool found;
    } cases[] = {{0, true}, {0x50052, true}, {0x50051, true}, {0x50053, false}, {0x60000, false}};
    for (const Case& c : cases) {
        // Reset to non-null each pass, so a refusal is seen to clear the pointer.
        void* function = &module;
        EXPECT_EQ(module.GetProcAddress(&function, "IsThemeActive", c.minimum), c.found ? TRUE : FALSE) << c.minimum;
        EXPECT_EQ(function != nullptr, c.found) << "cleared when refused: " << c.minimum;
    }

    // The common controls report 6.10; unreadable, they count as 4.0.
    EXPECT_EQ(SKCommonControlsVersion(), 0x6000Au);
    // While this object lives, DllGetVersion is not found, so the read falls back to 0x40000,
    // which is 4.0 packed as above.
    tessel::platform::ModuleFault noVersion(nullptr, "DllGetVersion");
    EXPECT_EQ(SKReadCommonControlsVersion(), 0x40000u);
}

// A repeating "abc" pattern compresses very well, which is why 5000 bytes must store in under 100.
std::vector<BYTE> Bytes(size_t count)
{
    std::vector<BYTE> bytes(count);
    for (size_t i = 0; i < count; ++i)
        bytes[i] = BYTE('a' + i % 3);
    return bytes;
}

// Reads the whole file from its start; Read is skipped on an empty file, where data() may be null.
std::vector<BYTE> Contents(CMemFile& file)
{
    std::vector<BYTE> bytes(size_t(file.GetLength()));
    file.SeekToBegin();
    if (!bytes.empty())
        file.Read(bytes.data(), UINT(bytes.size()));
    return bytes;
}

// The stored form and back: compressed from 20 bytes on, plain below; a
// short "ZIP!" is plain data.
TEST(SkinZipMemFile, RoundTripsAndThresholds)
{
    // The counts straddle the threshold: 19 stays plain and 20 is compressed, while 0 covers an
    // empty file.
    for (size_t count : {0, 11, 19, 20, 5000}) {
        SCOPED_TRACE(count);
        std::vector<BYTE> original = Bytes(count);
        CSKZipMemFile file;
        if (count)
            file.Write(original.data(), UINT(count));
        BYTE* stored = nullptr;
        UINT size = 0;
        file.DetachCompressed(&stored, &size);
        EXPECT_EQ(file.GetLength(), 0u) << "detached";
        ASSERT_TRUE(stored || count == 0) << "an empty file has no bytes to hand out";
        // The compressed form is the tag "ZIP!", then the original length in four bytes, then the
        // stream, so anything shorter than 8 bytes cannot be one.
        const bool compressed = size >= 8 && std::memcmp(stored, "ZIP!", 4) == 0;
        EXPECT_EQ(compressed, count > 19);
        if (compressed) {
            // The length field is little-endian, so 5000 is read back from bytes 4 to 7 as 0x88,
            // 0x13, 0, 0.
            EXPECT_EQ(UINT(stored[4] | stored[5] << 8 | stored[6] << 16 | stored[7] << 24), count);
            if (count == 5000)
                EXPECT_LT(size, 100u);
        } else {
            EXPECT_EQ(size, count);
        }
        CSKZipMemFile back;
        ASSERT_TRUE(back.AttachCompressed(stored, size, TRUE));
        EXPECT_EQ(Contents(back), original);
        // The attached file grows like any other.
        back.SeekToEnd();
        back.Write("xyz", 3);
        EXPECT_EQ(back.GetLength(), count + 3);
    }

    // Eleven bytes is below the 20 from which files are compressed, so the tag and its length of 3
    // are kept as plain data.
    BYTE shortZip[11] = {'Z', 'I', 'P', '!', 3, 0, 0, 0, 1, 2, 3};
    CSKZipMemFile plain(shortZip, 11);
    EXPECT_EQ(Contents(plain), std::vector<BYTE>(shortZip, shortZip + 11));
}

// Compressed bytes that do not give exactly the stored size are refused:
// nothing is attached and the caller keeps the buffer.
TEST(SkinZipMemFile, CorruptStoredFormsAttachNothing)
{
    CSKZipMemFile source;
    std::vector<BYTE> original = Bytes(200);
    source.Write(original.data(), 200);
    BYTE* stored = nullptr;
    UINT size = 0;
    source.DetachCompressed(&stored, &size);
    // The stream must reach past byte 13 and be longer than five bytes, so the damage and
    // truncation below fall inside the stream and not in the 8-byte header.
    ASSERT_GT(size, 20u);
    std::vector<BYTE> good(stored, stored + size);
    std::free(stored);

    // Only the length field is rewritten, little-endian, so the stream itself is still intact.
    auto withSize = [&](UINT value) {
        std::vector<BYTE> bytes = good;
        for (int i = 0; i < 4; ++i)
            bytes[4 + i] = BYTE(value >> (8 * i));
        return bytes;
    };
    struct Case {
        const char* what;
        std::vector<BYTE> bytes;
    } cases[] = {
        {"a huge size field", withSize(0xFFFFFFF0u)},
        {"more than the bytes can hold", withSize((size - 8) * 1032 + 1)},
        {"a stream one byte short of its size", withSize(201)},
        {"a stream longer than its size", withSize(199)},
        {"a truncated stream", std::vector<BYTE>(good.begin(), good.end() - 5)},
        {"a damaged stream",
         [&] {
             std::vector<BYTE> bytes = good;
             // Flips two bytes of the stream body past the header.
             bytes[12] ^= 0xFF;
             bytes[13] ^= 0xFF;
             return bytes;
         }()},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        CSKZipMemFile file;
        // Each vector still owns its bytes after the refusal; no case may leave anything attached.
        EXPECT_FALSE(file.AttachCompressed(c.bytes.data(), UINT(c.bytes.size()), TRUE));
        EXPECT_EQ(file.GetLength(), 0u);
    }

    // A whole file read and attached.
    TempFolder temp;
    temp.Write("stored.bin", std::string(good.begin(), good.end()));
    CSKZipMemFile fromFile;
    // Reads the stored form from disk and attaches it as AttachCompressed would.
    ASSERT_TRUE(fromFile.OpenCompressedFile(temp.Path(L"stored.bin").c_str()));
    EXPECT_EQ(Contents(fromFile), original);
    temp.Write("broken.bin", std::string(good.begin(), good.end() - 5));
    EXPECT_FALSE(fromFile.OpenCompressedFile(temp.Path(L"broken.bin").c_str()));
    // A missing file fails like a corrupt one.
    EXPECT_FALSE(fromFile.OpenCompressedFile(temp.Path(L"missing.bin").c_str()));
}

// Waits (at most five seconds) until the player has played the sounds.
std::vector<PlayedSound> AwaitSounds(size_t count)
{
    // Up to 500 polls 10 ms apart; TakePlayedSounds drains what it returns, so the results build
    // up across polls.
    std::vector<PlayedSound> played;
    for (int i = 0; i < 500 && played.size() < count; ++i) {
        std::vector<PlayedSound> more = tessel::platform::TakePlayedSounds();
        played.insert(played.end(), more.begin(), more.end());
        if (played.size() < count)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return played;
}

// Without a sound device no thread starts; with one, the thread plays what
// it is handed and Stop ends it by request and join, at once.
TEST(SkinMenuSoundPlayer, PlaysOnItsThreadAndStopsByJoin)
{
    // Drains sounds left by earlier tests so the checks below start from nothing.
    tessel::platform::TakePlayedSounds();
    {
        CSKMenuSoundPlayer silent;
        silent.Play(CSKMenuSoundPlayer::kMenuPopup);
        EXPECT_FALSE(silent.IsRunning());
    }
    EXPECT_TRUE(tessel::platform::TakePlayedSounds().empty());

    // With one output device, Play now starts the thread.
    tessel::platform::SetWaveOutDeviceCount(1);
    {
        CSKMenuSoundPlayer player;
        // While the player is disabled, Play starts no thread, even with a device.
        player.SetEnabled(FALSE);
        player.Play(CSKMenuSoundPlayer::kMenuCommand);
        EXPECT_FALSE(player.IsRunning()) << "disabled";
        player.SetEnabled(TRUE);

        // The flags make the thread play each sound by its alias name, give up if the device is
        // busy, and play no default sound in place of a missing one.
        const DWORD flags = SND_ALIAS | SND_NOWAIT | SND_NODEFAULT;
        player.Play(CSKMenuSoundPlayer::kMenuCommand);
        EXPECT_TRUE(player.IsRunning());
        EXPECT_EQ(AwaitSounds(1), (std::vector<PlayedSound>{{L"MenuCommand", flags}}));
        player.Play(CSKMenuSoundPlayer::kMenuPopup);
        EXPECT_EQ(AwaitSounds(1), (std::vector<PlayedSound>{{L"MenuPopup", flags}}));

        const auto start = std::chrono::steady_clock::now();
        player.Stop();
        // Stop sends its request and joins the thread, so it returns long before the ten waits
        // would run out.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(900)) << "within the ten waits";
        EXPECT_FALSE(player.IsRunning());
        // Stopping purges whatever is playing, with an empty name and SND_PURGE.
        EXPECT_EQ(tessel::platform::TakePlayedSounds(), (std::vector<PlayedSound>{{L"", SND_PURGE}}));
        player.Stop();  // nothing to stop

        // Play after a Stop starts a fresh thread; leaving the block must stop it again.
        player.Play(CSKMenuSoundPlayer::kMenuPopup);  // starts again; the destructor stops it
        EXPECT_TRUE(player.IsRunning());
    }
    tessel::platform::SetWaveOutDeviceCount(0);
    tessel::platform::TakePlayedSounds();

    // The lock is re-entrant on its thread.
    CSKSkinLock lock;
    CSKSkinLockScope outer(lock);
    // Taking the lock a second time on the same thread must not block; the scopes let go in
    // reverse order.
    CSKSkinLockScope inner(lock);
}

// A child index from the VARIANT kinds a client may send.
TEST(SkinAccessible, ChildIndexOfEveryVariantKind)
{
    // Zero-initialised, so every pointer member stays null unless set below.
    auto variant = [](VARTYPE type) {
        VARIANT v{};
        v.vt = type;
        return v;
    };
    LONG four = 4;
    SHORT minusFive = -5;
    VARIANT i2 = variant(VT_I2);
    i2.iVal = -1;
    VARIANT i4 = variant(VT_I4);
    i4.lVal = 7;
    VARIANT text = variant(VT_BSTR);
    VARIANT byLong = variant(VT_BYREF | VT_I4);
    byLong.plVal = &four;
    // Its plVal stays null, which must give -1 and not a dereference.
    VARIANT byNullLong = variant(VT_BYREF | VT_I4);
    VARIANT byShort = variant(VT_BYREF | VT_I2);
    byShort.piVal = &minusFive;
    VARIANT toI2 = variant(VT_BYREF | VT_VARIANT);
    toI2.pvarVal = &i2;
    VARIANT toI4 = variant(VT_BYREF | VT_VARIANT);
    toI4.pvarVal = &i4;
    VARIANT toText = variant(VT_BYREF | VT_VARIANT);
    toText.pvarVal = &text;
    VARIANT toNull = variant(VT_BYREF | VT_VARIANT);
    VARIANT toReference = variant(VT_BYREF | VT_VARIANT);
    // The variant points at itself: GetChildIndex must stop following the reference, and it
    // returns -1.
    toReference.pvarVal = &toReference;
    // VT_EMPTY stands for the object itself, child 0.
    VARIANT empty = variant(VT_EMPTY);
    struct Case {
        const char* what;
        const VARIANT* child;
        LONG index;
    } cases[] = {
        {"null", nullptr, -1},
        {"VT_EMPTY", &empty, 0},
        {"VT_I4", &i4, 7},
        {"VT_I2 -1, sign-extended", &i2, -1},
        {"VT_BSTR", &text, -1},
        {"VT_BYREF|VT_I4", &byLong, 4},
        {"VT_BYREF|VT_I4 null", &byNullLong, -1},
        {"VT_BYREF|VT_I2", &byShort, -5},
        {"VT_BYREF|VT_VARIANT of VT_I2 -1", &toI2, -1},
        {"VT_BYREF|VT_VARIANT of VT_I4", &toI4, 7},
        {"VT_BYREF|VT_VARIANT of VT_BSTR", &toText, -1},
        {"VT_BYREF|VT_VARIANT null", &toNull, -1},
        {"VT_BYREF|VT_VARIANT of itself", &toReference, -1},
    };
    // -1 is both the refusal value and a real VT_I2 value, so those two cases cannot be told apart
    // by the result.
    for (const Case& c : cases)
        EXPECT_EQ(CSKAccessible::GetChildIndex(c.child), c.index) << c.what;
}

// The interface reaches the virtual operations and counts on the owner;
// without the accessibility library its calls fail and events go nowhere.
TEST(SkinAccessible, InterfaceForwardsAndLibraryFallbacks)
{
    struct Named : CSKAccessible {
        // The owner carries the reference count; the destructor gives back the reference made by
        // new.
        CCmdTarget* owner = new CCmdTarget;
        ~Named() override { owner->InternalRelease(); }
        HRESULT GetAccessibleName(VARIANT child, BSTR* name) override
        {
            *name = SysAllocString(child.lVal == 1 ? L"first" : L"other");
            return S_OK;
        }
        CCmdTarget* GetAccessibleOwner() override { return owner; }
    } named;

    // The interface forwards to the virtual members, so get_accName reaches the override above.
    IAccessible* accessible = named.GetInterface();
    VARIANT first{};
    first.vt = VT_I4;
    first.lVal = 1;
    BSTR name = nullptr;
    ASSERT_EQ(accessible->get_accName(first, &name), S_OK);
    EXPECT_EQ(std::wstring(name), L"first");
    SysFreeString(name);
    VARIANT answer{};
    // Members not overridden answer S_FALSE or E_NOTIMPL, as the checks below show.
    EXPECT_EQ(accessible->get_accFocus(&answer), S_FALSE);
    EXPECT_EQ(accessible->get_accSelection(&answer), S_FALSE);
    EXPECT_EQ(accessible->get_accRole(first, &answer), E_NOTIMPL);
    EXPECT_EQ(accessible->accDoDefaultAction(first), E_NOTIMPL);
    UINT count = 0;
    EXPECT_EQ(accessible->GetTypeInfoCount(&count), E_NOTIMPL);

    void* again = nullptr;
    ASSERT_EQ(accessible->QueryInterface(IID_IAccessible, &again), S_OK);
    EXPECT_EQ(again, accessible);
    // A successful query adds its reference on the owner, so releasing it brings the count back to
    // 1.
    EXPECT_EQ(accessible->Release(), 1u) << "the query's reference was the owner's";
    EXPECT_EQ(accessible->AddRef(), 2u);
    EXPECT_EQ(accessible->Release(), 1u);
    EXPECT_EQ(accessible->QueryInterface(IID_ISupportErrorInfo, &again), E_NOINTERFACE);

    // "oleacc.dll" is absent, and user has no NotifyWinEvent.
    named.NotifyWinEvent(EVENT_OBJECT_REORDER, nullptr, OBJID_WINDOW, CHILDID_SELF);
    void* object = &named;
    // With no accessibility library, the call fails with E_FAIL.
    EXPECT_EQ(named.AccessibleObjectFromWindow(nullptr, OBJID_WINDOW, IID_IAccessible, &object), E_FAIL);
    EXPECT_EQ(named.LresultFromObject(IID_IAccessible, 0, nullptr), LRESULT(E_FAIL));
}

// One monitor, the screen, whose work area is the screen; without the
// monitor functions every area is the primary screen's.
TEST(SkinMonitorLayout, ScreenAndWorkAreas)
{
    const RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    RECT work{};
    // The work area the layout's answers must match.
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
    auto same = [](const RECT& a, const RECT& b) {
        return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    };

    // The shared layout, made before any fault, so it has the monitor functions.
    CSKMonitorLayout* layout = SKGetMonitorLayout();
    ASSERT_TRUE(layout->HasMonitorFunctions());
    // (10,10) lies on the primary monitor; MONITOR_DEFAULTTONULL would give null for a point off
    // every monitor.
    HMONITOR monitor = MonitorFromPoint(POINT{10, 10}, MONITOR_DEFAULTTONULL);
    MONITORINFO info{};
    EXPECT_TRUE(layout->GetMonitorInfo(monitor, &info));
    // GetMonitorInfo sets cbSize itself before asking.
    EXPECT_EQ(info.cbSize, sizeof(MONITORINFO));
    EXPECT_FALSE(layout->GetMonitorInfo(nullptr, &info));
    EXPECT_TRUE(same(layout->GetScreenArea(monitor), screen));
    EXPECT_TRUE(same(layout->GetWorkArea(POINT{10, 10}), work));
    EXPECT_TRUE(same(layout->GetScreenArea(RECT{5, 5, 50, 50}), screen));
    // A point on no monitor falls back to the primary screen's work area.
    EXPECT_TRUE(same(layout->GetWorkArea(POINT{5000, 5000}), work)) << "off the screen: the primary values";
    EXPECT_TRUE(same(layout->GetWorkAreaAtCursor(), work));

    // While this object lives, MonitorFromRect is not found; the layout made after it reports no
    // monitor functions, so every answer is the primary screen's.
    tessel::platform::ModuleFault noMonitors(nullptr, "MonitorFromRect");
    CSKMonitorLayout without;
    EXPECT_FALSE(without.HasMonitorFunctions());
    EXPECT_FALSE(without.GetMonitorInfo(monitor, &info));
    EXPECT_TRUE(same(without.GetScreenArea(POINT{10, 10}), screen));
    EXPECT_TRUE(same(without.GetScreenArea(HWND(nullptr)), screen));
    EXPECT_TRUE(same(without.GetWorkArea(RECT{5, 5, 50, 50}), work));
}

}  // namespace
