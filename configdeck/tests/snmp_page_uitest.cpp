// The SNMP settings page on the real framework's record, driven by injected
// input: what it shows of the stored settings, the character filter of its
// four fields (typed and pasted), the rule that enables OK, "Show
// characters", the balloon hints, and the record it stores (read back and
// decrypted with OpenSSL), Cancel and the discovery page storing nothing.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/ConfigDeckHost.h"
#include "tessel/clock.h"
#include "tessel/debug.h"
#include "tessel/registry.h"
#include "tessel/ui.h"
#include "testing/golden.h"
#include "win/commctrl.h"
#include "win/dialog.h"
#include "win/input.h"
#include "win/listbox.h"
#include "win/registry.h"

using namespace tessel::platform;

namespace configdeck_test {
namespace {

constexpr int kV12Radio = 9018, kV3Radio = 9019;
constexpr int kCommunity = 9007, kUserName = 9020, kAuthPassword = 9021, kPrivPassword = 9024;
constexpr int kShowAuth = 9032, kShowPriv = 9035, kAlgorithm = 9023;
constexpr int kOk = 9040, kCancel = 9041;

const std::string kSingle = OptionDocument({{"dialogmode", "6"}});

// The selected algorithm by its item data (0 MD5, 1 SHA), checked against
// the text the combo box shows.
std::wstring ComboText(HWND combo)
{
    const LRESULT index = SendMessageW(combo, CB_GETCURSEL, 0, 0);
    if (index < 0)
        return L"";
    const LRESULT data = SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(index), 0);
    wchar_t shown[16] = {};
    GetWindowTextW(combo, shown, 16);
    const std::wstring name = data == 1 ? L"SHA" : data == 0 ? L"MD5" : L"?";
    return name == shown ? name : name + L" shown as " + shown;
}

class SnmpPage : public ConfigDeckHost {
protected:
    std::wstring Text(int id) { return WindowText(Item(id)); }
};

// What the page opens with, by the stored record and the option document.
TEST_F(SnmpPage, OpensWithTheStoredSettings)
{
    struct Case {
        const char* what;
        std::function<void()> store;
        std::string options;
        bool v3;
        std::wstring community;
        std::wstring user;
        std::wstring algorithm;
    };
    const Case cases[] = {
        {"stored community", [] { StoreNumber(L"SNMP", 1), StoreText(L"CommunityName", L"stored-c"); }, kSingle, false,
         L"stored-c", L"", L"MD5"},
        {"nothing stored, a community option", [] {},
         OptionDocument({{"dialogmode", "6"}, {"snmp_community_key", "x"}}), false, L"x", L"", L"MD5"},
        {"nothing stored, no option", [] {}, kSingle, false, L"Public", L"", L"MD5"},
        {"stored v3",
         [] {
             StoreNumber(L"SNMP", 3);
             StoreSecret(L"Auth_Username", "alice");
             StoreSecret(L"Auth_PW", "authpass1");
             StoreSecret(L"Privacy_PW", "privpass1");
             StoreNumber(L"Auth_Algorithm", 1);
             StoreNumber(L"Privacy_Algorithm", 0);
         },
         kSingle, true, L"Public", L"alice", L"SHA"},
        {"stored v2", [] { StoreNumber(L"SNMP", 2), StoreText(L"CommunityName", L"two"); }, kSingle, false, L"two", L"",
         L"MD5"},
        {"wrong types", [] { StoreText(L"SNMP", L"3"), StoreNumber(L"CommunityName", 7); }, kSingle, false, L"Public",
         L"", L"MD5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        registry.reset();
        registry = std::make_unique<tessel::harness::TempRegistry>();
        c.store();
        Then([&] {
            EXPECT_EQ(Checked(kV3Radio), c.v3);
            EXPECT_EQ(Checked(kV12Radio), !c.v3);
            EXPECT_EQ(Text(kCommunity), c.community);
            EXPECT_EQ(Text(kUserName), c.user);
            EXPECT_EQ(ComboText(Item(kAlgorithm)), c.algorithm);
            EXPECT_EQ(Enabled(kCommunity), !c.v3);
            for (int id : {kUserName, kAuthPassword, kPrivPassword, kAlgorithm, kShowAuth, kShowPriv, 9029, 9030, 9031,
                           9033, 9037, 9036, 9034, 9038})
                EXPECT_EQ(Enabled(id), c.v3) << id;
            EXPECT_EQ(Enabled(9028), !c.v3);
            if (c.v3) {
                EXPECT_EQ(Text(kAuthPassword), L"authpass1");
                EXPECT_EQ(Text(kPrivPassword), L"privpass1");
                EXPECT_TRUE(Enabled(kOk));
            }
            InjectKeyPress(VK_ESCAPE);
        });
        EXPECT_EQ(Show("EN", c.options.c_str()), 0);
    }
}

// Stored version 2 opens on SNMPv1/v2; saving stores version 1.
TEST_F(SnmpPage, StoredVersionTwoIsSavedAsOne)
{
    StoreNumber(L"SNMP", 2);
    StoreText(L"CommunityName", L"two");
    Then([] { Click(kOk); });
    EXPECT_EQ(Show("EN", kSingle.c_str()), 0);
    EXPECT_EQ(RecordNumber(L"SNMP"), 1);
    EXPECT_EQ(RecordText(L"CommunityName"), L"two");
}

// A space, typed or pasted, beeps and goes nowhere, in each of the four
// fields; the rest of the text goes in.
TEST_F(SnmpPage, NoFieldTakesASpace)
{
    std::vector<std::wstring> texts;
    size_t beeps = 0;
    auto tryField = [&](int id) {
        Then([=] { TypeInto(id, L"a b"); });
        Then([=] { PasteInto(id, L"c d"); });
        Then([&, id] {
            texts.push_back(WindowText(Item(id)));
            beeps = MessageBeeps().size();
        });
    };
    tryField(kCommunity);
    Then([] { Click(kV3Radio); });
    for (int id : {kUserName, kAuthPassword, kPrivPassword})
        tryField(id);
    Then([] { Click(kCancel); });
    EXPECT_EQ(Show("EN", kSingle.c_str()), 0);
    EXPECT_EQ(texts, (std::vector<std::wstring>{L"abcd", L"abcd", L"abcd", L"abcd"}));
    EXPECT_EQ(beeps, 8u) << "one beep for each space";
}

// SNMPv3's OK wants a user name and two passwords of 8 characters or more.
TEST_F(SnmpPage, VersionThreeNeedsAUserAndEightCharacterPasswords)
{
    std::vector<bool> enabled;
    Then([] { Click(kV3Radio); });
    Then([&] { enabled.push_back(Enabled(kOk)); });
    Then([] { TypeInto(kUserName, L"u"); });
    Then([] { TypeInto(kAuthPassword, L"1234567"); });
    Then([] { TypeInto(kPrivPassword, L"12345678"); });
    Then([&] { enabled.push_back(Enabled(kOk)); });
    Then([] { TypeInto(kAuthPassword, L"12345678"); });
    Then([&] { enabled.push_back(Enabled(kOk)); });
    Then([] { TypeInto(kUserName, L""); });
    Then([&] { enabled.push_back(Enabled(kOk)); });
    Then([] { Click(kV12Radio); });
    Then([&] {
        enabled.push_back(Enabled(kOk));  // the community "Public" is there
        Click(kCancel);
    });
    EXPECT_EQ(Show("EN", kSingle.c_str()), 0);
    EXPECT_EQ(enabled, (std::vector<bool>{false, false, true, false, true}));
    EXPECT_EQ(RecordNumber(L"SNMP"), -1) << "Cancel stores nothing";
}

// "Show characters" shows its own password and no other.
TEST_F(SnmpPage, ShowCharactersRevealsOnlyItsOwnPassword)
{
    std::vector<std::pair<wchar_t, wchar_t>> seen;
    auto look = [&] {
        seen.emplace_back(static_cast<wchar_t>(SendMessageW(Item(kAuthPassword), EM_GETPASSWORDCHAR, 0, 0)),
                          static_cast<wchar_t>(SendMessageW(Item(kPrivPassword), EM_GETPASSWORDCHAR, 0, 0)));
    };
    Then([] { Click(kV3Radio); });
    Then(look);
    Then([] { Click(kShowAuth); });
    Then(look);
    Then([] { Click(kShowPriv); });
    Then(look);
    Then([] { Click(kShowAuth); });
    Then([&] {
        look();
        Click(kCancel);
    });
    EXPECT_EQ(Show("EN", kSingle.c_str()), 0);
    using P = std::pair<wchar_t, wchar_t>;
    EXPECT_EQ(seen, (std::vector<P>{P{L'*', L'*'}, P{0, L'*'}, P{0, 0}, P{L'*', 0}}));
}

// The record as the page stores it, read back and decrypted with OpenSSL.
TEST_F(SnmpPage, StoresTheRecordOnOk)
{
    Then([] { TypeInto(kCommunity, L"first"); });
    Then([] { Click(kOk); });
    EXPECT_EQ(Show("EN", kSingle.c_str()), 0);
    EXPECT_EQ(RecordNumber(L"SNMP"), 1);
    EXPECT_EQ(RecordText(L"CommunityName"), L"first");

    Then([] { Click(kV3Radio); });
    Then([] { TypeInto(kUserName, L"b"); });
    Then([] { PasteInto(kUserName, L"\u00F6b"); });  // not typed: outside the US keyboard
    Then([] { TypeInto(kAuthPassword, L"Auth-pass1"); });
    Then([] { TypeInto(kPrivPassword, L"Priv-pass2"); });
    Then([] {
        SetFocus(Item(kAlgorithm));
        InjectKeyPress(VK_DOWN);  // "SHA"
    });
    Then([] {
        EXPECT_EQ(ComboText(Item(kAlgorithm)), L"SHA");
        Click(kOk);
    });
    EXPECT_EQ(Show("EN", kSingle.c_str()), 0);
    EXPECT_EQ(RecordNumber(L"SNMP"), 3);
    EXPECT_EQ(RecordNumber(L"Auth_Algorithm"), 1);
    EXPECT_EQ(RecordNumber(L"Privacy_Algorithm"), 0);
    EXPECT_EQ(RecordSecret(L"Auth_Username"), std::string("b\xC3\xB6"
                                                          "b",
                                                          4) +
                                                  '\0');
    EXPECT_EQ(RecordSecret(L"Auth_PW"), std::string("Auth-pass1") + '\0');
    EXPECT_EQ(RecordSecret(L"Privacy_PW"), std::string("Priv-pass2") + '\0');
    EXPECT_EQ(RecordText(L"CommunityName"), L"first") << "the community stays";

    // Reopened, the page shows the stored user.
    Then([] {
        EXPECT_TRUE(Checked(kV3Radio));
        EXPECT_EQ(WindowText(Item(kUserName)), L"b\u00F6b");
        EXPECT_EQ(ComboText(Item(kAlgorithm)), L"SHA");
        InjectKeyPress(VK_ESCAPE);
    });
    EXPECT_EQ(Show("EN", kSingle.c_str()), 0);
}

// A stored secret cut short reads as absent, and the secrets stored after it
// read as stored: the page shows them, and OK with the missing one typed
// again keeps them.
TEST_F(SnmpPage, ADamagedSecretLeavesTheOthersAsStored)
{
    // Keeps the first bytes of a stored value.
    const auto cut = [](const wchar_t* name, size_t keep) {
        HKEY key = nullptr;
        ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, RecordKey().c_str(), 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
        BYTE data[256] = {};
        DWORD type = 0, size = sizeof data;
        ASSERT_EQ(RegQueryValueExW(key, name, nullptr, &type, data, &size), ERROR_SUCCESS);
        ASSERT_LT(keep, size);
        EXPECT_EQ(RegSetValueExW(key, name, 0, type, data, static_cast<DWORD>(keep)), ERROR_SUCCESS);
        RegCloseKey(key);
    };
    const struct {
        const wchar_t* damaged;
        size_t keep;  // of the 16 bytes each secret takes
        const wchar_t* user;
        const wchar_t* auth;
        const wchar_t* priv;
    } cases[] = {
        {L"Auth_Username", 15, L"", L"authpass1", L"privpass1"},
        {L"Auth_Username", 1, L"", L"authpass1", L"privpass1"},
        {L"Auth_PW", 15, L"alice", L"", L"privpass1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.damaged << " cut to " << c.keep << " bytes");
        registry.reset();
        registry = std::make_unique<tessel::harness::TempRegistry>();
        StoreNumber(L"SNMP", 3);
        StoreSecret(L"Auth_Username", "alice");
        StoreSecret(L"Auth_PW", "authpass1");
        StoreSecret(L"Privacy_PW", "privpass1");
        cut(c.damaged, c.keep);
        Then([&] {
            EXPECT_TRUE(Checked(kV3Radio));
            EXPECT_EQ(Text(kUserName), c.user);
            EXPECT_EQ(Text(kAuthPassword), c.auth);
            EXPECT_EQ(Text(kPrivPassword), c.priv);
            if (Text(kUserName).empty())
                TypeInto(kUserName, L"alice");
            if (Text(kAuthPassword).empty())
                TypeInto(kAuthPassword, L"authpass1");
        });
        Then([] { Click(kOk); });
        EXPECT_EQ(Show("EN", kSingle.c_str()), 0);
        EXPECT_EQ(RecordSecret(L"Auth_Username"), std::string("alice") + '\0');
        EXPECT_EQ(RecordSecret(L"Auth_PW"), std::string("authpass1") + '\0');
        EXPECT_EQ(RecordSecret(L"Privacy_PW"), std::string("privpass1") + '\0') << "nothing is stored empty";
    }
}

// Hovering the empty user-name field shows its balloon after the tool
// tip's delay, below the pointer; the picture (the test font draws boxes of
// the text's length) holds the sheet of mode 7 with SNMPv3 chosen and the
// balloon.
TEST_F(SnmpPage, TheEmptyUserNameHasABalloon)
{
    VirtualClock clock;
    clock.Install();
    HWND before = nullptr;
    HWND after = nullptr;
    RECT edit{};
    RECT balloon{};
    HBITMAP screen = nullptr;
    Then([] { Click(kV3Radio); });
    Then([&] {
        GetWindowRect(Item(kUserName), &edit);
        InjectMouseMove(edit.left + 10, (edit.top + edit.bottom) / 2);
    });
    Then([&] {
        before = ShownToolTip();
        clock.Advance(600);
    });
    Then([&] {
        after = ShownToolTip();
        if (after)
            GetWindowRect(after, &balloon);
        UpdateWindow(Sheet());
        screen = SnapshotScreen();
        Click(kCancel);
    });
    const std::string both = OptionDocument({{"dialogmode", "7"}});
    EXPECT_EQ(Show("EN", both.c_str()), 0);
    clock.Uninstall();
    EXPECT_EQ(before, nullptr);
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(balloon.top, (edit.top + edit.bottom) / 2) << "the stem at the pointer";
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(PictureLooksLike(screen, "snmp_page_balloon"));
    DeleteObject(screen);
}

// Cancel and the discovery page store nothing; the discovery boxes start
// unticked at every opening.
TEST_F(SnmpPage, CancelAndTheDiscoveryPageStoreNothing)
{
    const std::string both = OptionDocument({{"dialogmode", "8"}});
    std::vector<bool> ticked;
    Then([] {
        for (int id : {9022, 9025, 9026, 9027})
            Click(id);
    });
    Then([&] {
        for (int id : {9022, 9025, 9026, 9027})
            ticked.push_back(Checked(id));
        Click(IDOK);
    });
    EXPECT_EQ(Show("EN", both.c_str()), 0);
    Then([&] {
        for (int id : {9022, 9025, 9026, 9027})
            ticked.push_back(Checked(id));
        Click(IDCANCEL);
    });
    EXPECT_EQ(Show("EN", both.c_str()), 0);
    EXPECT_EQ(ticked, (std::vector<bool>{true, true, true, true, false, false, false, false}));

    Then([] { TypeInto(kCommunity, L"never"); });
    Then([] { Click(kCancel); });
    EXPECT_EQ(Show("EN", kSingle.c_str()), 0);
    EXPECT_EQ(RecordNumber(L"SNMP"), -1);
    EXPECT_EQ(RecordText(L"CommunityName"), L"<missing>");
}

}  // namespace
}  // namespace configdeck_test

namespace configdeck_test {
namespace {

// Makes the test's registry refuse every write (as a read-only database
// would; the tests run as root, where a file's mode does not stop a
// writer): reads still work.
void RefuseRegistryWrites(const std::string& path)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    std::string sql;
    for (const char* table : {"reg_keys", "reg_values"}) {
        for (const char* change : {"INSERT", "UPDATE", "DELETE"}) {
            sql += std::string("CREATE TRIGGER refuse_") + change + "_" + table + " BEFORE " + change + " ON " + table +
                   " BEGIN SELECT RAISE(ABORT, 'read-only'); END;";
        }
    }
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// A registry that takes no writes: with the record's key missing the page
// opens on its defaults; with it present it shows what is stored. OK closes
// the sheet either way, GetConfigurationUI returns 0, and the debugger
// output tells that nothing was stored.
TEST_F(SnmpPage, ARegistryThatTakesNoWrites)
{
    for (bool stored : {false, true}) {
        SCOPED_TRACE(stored ? "record present" : "record missing");
        registry.reset();
        registry = std::make_unique<tessel::harness::TempRegistry>();
        if (stored) {
            StoreNumber(L"SNMP", 1);
            StoreText(L"CommunityName", L"kept");
        } else {
            RecordExists();  // the database is made
        }
        RefuseRegistryWrites(registry->Path());
        tessel::platform::SetRegistryDatabase(registry->Path().c_str());  // opened again, with the triggers
        DebugOutputCapture debugger;
        std::wstring shown;
        Then([&] {
            shown = WindowText(Item(kCommunity));
            TypeInto(kCommunity, L"changed");
        });
        Then([] { Click(kOk); });
        EXPECT_EQ(Show("EN", kSingle.c_str()), 0);
        EXPECT_EQ(GetActiveWindow(), nullptr) << "the sheet closed";
        EXPECT_EQ(shown, stored ? L"kept" : L"Public");
        EXPECT_EQ(RecordText(L"CommunityName"), stored ? L"kept" : L"<missing>");
        const std::wstring expected =
            std::wstring(L"ConfigDeck: the SNMP settings of vendor 'Halvern' were not stored ") +
            (stored ? L"(result 6)\n" : L"(result -1)\n");
        const std::vector<std::wstring> lines = debugger.Messages();
        EXPECT_NE(std::find(lines.begin(), lines.end(), expected), lines.end());
    }
}

}  // namespace
}  // namespace configdeck_test
