// The engine's exports, loaded and bound by name as TesselApp does, and the
// library's dynamic symbol table.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <atomic>
#include <cstdio>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/TesselDLL.h"
#include "engine/core/UpgradeJob.h"

namespace {

const std::set<std::string> kExports = {
    "INITFWUPGRADE",       "STARTFWUPGRADE", "GETFWPROGRESS", "GETLASTERRORSTRING",    "CheckNWTWSlogin",
    "IsEnableEWSPassword", "Encrypt",        "Decrypt",       "MakeUniquePrinterList", "InsertToUniquePrinterList",
};

class Engine : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // RTLD_NOW binds every undefined symbol while loading, so a dependency the library lacks
        // fails here with dlerror's reason rather than at a later call; RTLD_LOCAL keeps its
        // symbols out of the global namespace.
        s_module = dlopen(TESSELDLL_PATH, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(s_module, nullptr) << dlerror();
    }
    static void TearDownTestSuite()
    {
        // When dlopen failed, s_module is null and dlclose is skipped.
        if (s_module)
            dlclose(s_module);
        s_module = nullptr;
    }

    // Uses EXPECT rather than ASSERT because gtest's fatal assertions only compile in functions
    // returning void; a missing name yields a null pointer, which each test then stops on with
    // ASSERT_TRUE.
    template <class Function> static Function Bind(const char* name)
    {
        void* entry = dlsym(s_module, name);
        EXPECT_NE(entry, nullptr) << name;
        return reinterpret_cast<Function>(entry);
    }

    // One load serves every test of the suite, so jobs entered by one test stay in the library's
    // table for the next; each test therefore uses a key of its own.
    static void* s_module;
};

void* Engine::s_module = nullptr;

// A job as INITFWUPGRADE enters it, with a key of its own.
UpgradeJob* NewJob(const wchar_t* port)
{
    // Allocated with new because a successful insert takes the job over; a rejected one stays with
    // the caller to delete.
    auto* job = new UpgradeJob;
    job->ConnectionPort = port;
    return job;
}

}  // namespace

TEST(EngineLibrary, ExportsExactlyItsTenFunctions)
{
    // With --defined-only, nm -D lists only symbols the library defines, one per line as address,
    // type letter and name.
    const std::string command = std::string("nm -D --defined-only ") + TESSELDLL_PATH;
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::set<std::string> exported;
    char line[1024];
    while (fgets(line, sizeof line, pipe)) {
        // The widths 63, 7 and 899 leave room for each buffer's terminator; a line with fewer than
        // three fields is skipped.
        char address[64], type[8], name[900];
        if (sscanf(line, "%63s %7s %899s", address, type, name) == 3)
            exported.insert(name);
    }
    // pclose gives nm's exit status, so a missing nm or unreadable library fails here instead of
    // comparing an empty set.
    ASSERT_EQ(pclose(pipe), 0) << command;
    // Set equality: an extra exported symbol fails as surely as a missing one.
    EXPECT_EQ(exported, kExports);
}

TEST_F(Engine, ProgressAndStartOfUnknownAndEnteredJobs)
{
    const auto progress = Bind<GETFWPROGRESS_FN>("GETFWPROGRESS");
    const auto start = Bind<STARTFWUPGRADE_FN>("STARTFWUPGRADE");
    const auto insert = Bind<InsertToUniquePrinterList_FN>("InsertToUniquePrinterList");
    const auto makeList = Bind<MakeUniquePrinterList_FN>("MakeUniquePrinterList");
    ASSERT_TRUE(progress && start && insert && makeList);

    int status = -3, main = -3, sub = -3;
    EXPECT_EQ(progress(&status, L"USB009", &main, &sub), 0);
    EXPECT_EQ(status, -3);
    EXPECT_EQ(main, -3);
    EXPECT_EQ(sub, -3);
    status = 0;
    EXPECT_EQ(start(L"config.xml", L"USB009", L"USB007", 1, &status), 1);
    EXPECT_EQ(status, 19) << "reported for a key without a job too";
    EXPECT_EQ(makeList(), 1);

    UpgradeJob* job = NewJob(L"USB003");
    job->mainProgress = 99.9f;
    job->subProgress = 0.5f;
    EXPECT_EQ(insert(job), 1);
    UpgradeJob* again = NewJob(L"USB003");
    // A second job under an existing key is refused with 0, and the table keeps the first.
    EXPECT_EQ(insert(again), 0);
    delete again;  // not entered: still the caller's
    ASSERT_EQ(progress(&status, L"USB003", &main, &sub), 1);
    EXPECT_EQ(status, 28) << "a new job";
    EXPECT_EQ(main, 99);
    EXPECT_EQ(sub, 0);
    // Only the case differs from USB003, yet the lookup fails.
    EXPECT_EQ(progress(&status, L"usb003", &main, &sub), 0) << "keys compare with case";
    EXPECT_EQ(start(L"", L"USB003", L"", 0, &status), 1);
    EXPECT_EQ(status, 19);
}

TEST_F(Engine, LastErrorBeforeAnyInitialisation)
{
    const auto lastError = Bind<GETLASTERRORSTRING_FN>("GETLASTERRORSTRING");
    ASSERT_TRUE(lastError);
    // Before any initialisation the code becomes 0 and the caller's message is left as it was.
    int code = -1;
    CString message = L"caller's text";
    EXPECT_EQ(lastError(&code, &message, L""), 1);
    EXPECT_EQ(code, 0);
    EXPECT_STREQ(message, L"caller's text");
}

TEST_F(Engine, EncryptAndDecryptAreBase64)
{
    const auto encrypt = Bind<Encrypt_FN>("Encrypt");
    const auto decrypt = Bind<Decrypt_FN>("Decrypt");
    ASSERT_TRUE(encrypt && decrypt);
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"", L""},
        {L"ab", L"YWI="},
        {L"admin:secret", L"YWUkaM59x0YpbvG0"},
        {L"Pa\u00dfw\u00f6rt", L"UGHDn3fDtnJ0"},  // the bytes of the ANSI code page (UTF-8)
    };
    for (const auto& [plain, encoded] : cases) {
        // Prefilled so the test shows that the output replaces the old text rather than appending
        // to it.
        CString out = L"old";
        EXPECT_EQ(encrypt(plain, &out), 1);
        EXPECT_STREQ(out, encoded);
        CString back = L"old";
        EXPECT_EQ(decrypt(encoded, &back), 1);
        EXPECT_STREQ(back, plain);
    }
    CString back = L"old";
    // Decoding returns 1 even for malformed input, which it reports only by an empty result.
    EXPECT_EQ(decrypt(L"YWI", &back), 1);
    EXPECT_STREQ(back, L"ab") << "without its padding";
    EXPECT_EQ(decrypt(L"YWJj=", &back), 1);
    EXPECT_STREQ(back, L"") << "malformed";
    // Any length: far beyond the 765 bytes of a fixed buffer.
    const CString longText(L'x', 5000);
    CString encoded, decoded;
    EXPECT_EQ(encrypt(longText, &encoded), 1);
    EXPECT_EQ(encoded.GetLength(), 6668);
    EXPECT_EQ(decrypt(encoded, &decoded), 1);
    EXPECT_STREQ(decoded, longText);
}

TEST_F(Engine, ProgressWhileTheJobIsUpdated)
{
    const auto progress = Bind<GETFWPROGRESS_FN>("GETFWPROGRESS");
    const auto insert = Bind<InsertToUniquePrinterList_FN>("InsertToUniquePrinterList");
    ASSERT_TRUE(progress && insert);
    UpgradeJob* job = NewJob(L"10.77.0.9");
    ASSERT_EQ(insert(job), 1);
    // The job stays in the table: this thread updates it as a worker would.
    std::atomic<bool> stop{false};
    // main runs from 0.75 to 99.75, which truncates to 0..99, and sub from 99 down to 0, so any
    // percentage outside 0..99 can only be a torn read.
    std::thread worker([&] {
        for (int i = 0; !stop.load(); i = (i + 1) % 100) {
            job->mainProgress = static_cast<float>(i) + 0.75f;
            job->subProgress = static_cast<float>(99 - i);
            job->SetStatus(i % 2 ? 14 : 15, i % 2 ? L"Downloading in progress....Please Wait"
                                                  : L"Download completed...Updating in printer.");
        }
    });
    std::vector<std::thread> pollers;
    std::atomic<int> bad{0};
    for (int n = 0; n < 4; ++n) {
        pollers.emplace_back([&] {
            for (int k = 0; k < 20000; ++k) {
                int status = 0, main = -1, sub = -1;
                // A poll counts as bad if it finds no job, reads a percentage out of range, or
                // sees a status other than the job's initial 28 or the worker's 14 and 15.
                if (!progress(&status, L"10.77.0.9", &main, &sub) || main < 0 || main > 99 || sub < 0 || sub > 99 ||
                    (status != 28 && status != 14 && status != 15))
                    bad.fetch_add(1);
                // Both texts the worker sets begin with "Download", so a message read mid-update
                // that begins otherwise counts as bad.
                const CString message = job->Message();
                if (!message.IsEmpty() && message.Find(L"Download") != 0)
                    bad.fetch_add(1);
            }
        });
    }
    for (std::thread& poller : pollers)
        poller.join();
    // Stopped only after every poller has ended, so the worker writes during all 80000 polls.
    stop = true;
    worker.join();
    EXPECT_EQ(bad.load(), 0);
}
