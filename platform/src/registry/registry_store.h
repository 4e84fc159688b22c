// The registry's database: one SQLite file shared by every process that uses
// the registry. The calls of win/registry.h run each of their steps as one
// transaction through RegistryStore::Run and see the keys and values through
// RegistryDb. Names cross this interface as UTF-16 code units.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <unordered_map>
#include <vector>

#include "win/types.h"

struct sqlite3;
struct sqlite3_stmt;

namespace tessel::platform {

// The prepared statements of one connection, by their SQL, kept for the next
// use: a query costs its parse once per connection, not once per call. A
// statement in use is lent out once; a second use of the same SQL meanwhile
// (a query inside another's loop) gets one of its own. Used under the store's
// lock only, like the connection.
class StatementCache {
public:
    StatementCache() = default;
    StatementCache(const StatementCache&) = delete;
    StatementCache& operator=(const StatementCache&) = delete;
    ~StatementCache() { Forget(); }

    // The statement for sql, reset and unbound, or null with *rc set. *cached
    // tells whether it goes back with Return (else the caller finalizes it).
    sqlite3_stmt* Take(sqlite3* connection, const char* sql, int* rc, bool* cached);
    // Back from use: reset, bindings cleared, free for the next Take.
    void Return(sqlite3_stmt* stmt);
    // Finalizes every statement (before its connection closes).
    void Finalize();
    // Drops them unfinalized: a connection inherited over fork() is the parent's.
    void Forget();

private:
    struct Entry {
        sqlite3_stmt* stmt = nullptr;
        bool lent = false;
    };
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view sql) const { return std::hash<std::string_view>()(sql); }
    };
    std::unordered_map<std::string, Entry, Hash, std::equal_to<>> entries_;
};

// The name as compared: each UTF-16 code unit upper-cased (see win/registry.h).
std::wstring FoldRegistryName(std::wstring_view name);

struct RegistryValue {
    std::wstring name;
    DWORD type = 0;
    std::string data;   // text types as UTF-16LE
    int64_t place = 0;  // the value's place in the enumeration (its rowid)
};

struct RegistrySubkey {
    std::wstring name;
    std::wstring className;
    int64_t written = 0;  // FILETIME ticks
    std::string folded;   // the name as the enumeration orders it
};

struct RegistryKeyInfo {
    std::wstring className;
    int64_t written = 0;
    DWORD subkeys = 0;
    DWORD maxSubkeyName = 0;  // code units
    DWORD maxSubkeyClass = 0;
    DWORD values = 0;
    DWORD maxValueName = 0;
    DWORD maxTextUnits = 0;    // longest text value, in code units
    DWORD maxBinaryBytes = 0;  // longest value of another type, in bytes
};

// One transaction's view of the keys and values. A database failure is kept
// (the first one) and makes the later steps do nothing; Run then rolls back
// and either repeats the transaction or reports the failure.
class RegistryDb {
public:
    // Keys that always exist and cannot be deleted.
    static constexpr int64_t kLocalMachine = 1;
    static constexpr int64_t kCurrentUser = 2;
    static constexpr int64_t kUsers = 3;
    static constexpr int64_t kSoftware = 4;  // HKEY_LOCAL_MACHINE\SOFTWARE
    static constexpr int64_t kClasses = 5;   // ...\SOFTWARE\Classes, HKEY_CLASSES_ROOT
    static bool IsFixed(int64_t id) { return id >= kLocalMachine && id <= kClasses; }

    RegistryDb(sqlite3* connection, uint64_t generation, StatementCache* statements = nullptr, uint32_t opening = 0)
        : connection_(connection), generation_(generation), statements_(statements), opening_(opening)
    {
    }

    // Changes with every switch of the database file; handles remember it.
    uint64_t Generation() const { return generation_; }

    bool KeyExists(int64_t id);
    int64_t FindChild(int64_t parent, std::wstring_view name);  // 0 when missing
    int64_t AddChild(int64_t parent, std::wstring_view name, std::wstring_view className);
    // The key reached from root through names, each a child of the one
    // before, with the missing ones added when create is set; 0 when one is
    // missing (or cannot be added).
    template <class Names> int64_t FindPath(int64_t root, const Names& names, bool create)
    {
        int64_t key = root;
        for (const auto& name : names) {
            int64_t child = FindChild(key, name);
            if (!child && create)
                child = AddChild(key, name, L"");
            if (!child)
                return 0;
            key = child;
        }
        return key;
    }
    int64_t ChildCount(int64_t id);
    // Deletes the key with its values and everything below it.
    void DeleteKey(int64_t id);
    // Deletes the key's values and subkeys, keeping the key.
    void ClearKey(int64_t id);
    bool ChildAt(int64_t id, DWORD index, RegistrySubkey& out);
    // The subkey that follows the one named folded in the enumeration.
    bool ChildAfter(int64_t id, const std::string& folded, RegistrySubkey& out);

    bool GetValue(int64_t id, std::wstring_view name, RegistryValue& out);
    void SetValue(int64_t id, std::wstring_view name, DWORD type, const std::string& data);
    bool DeleteValue(int64_t id, std::wstring_view name);
    bool ValueAt(int64_t id, DWORD index, RegistryValue& out);
    // The places of the key's values in the order of the enumeration, and
    // the value at one of them.
    std::vector<int64_t> ValuePlaces(int64_t id);
    bool ValueByPlace(int64_t id, int64_t place, RegistryValue& out);

    // Changes whenever the database file changes, by this connection or any
    // other, this process's or another's, and when the connection is opened
    // anew; the same number means the same keys and values.
    uint64_t DataVersion();

    bool Info(int64_t id, RegistryKeyInfo& out);

    int Failure() const { return rc_; }
    void Fail(int rc)
    {
        if (rc_ == 0)
            rc_ = rc;
    }
    sqlite3* Connection() const { return connection_; }
    // The connection's kept statements; null: each is prepared for its use.
    StatementCache* Statements() const { return statements_; }

private:
    void Touch(int64_t id);

    sqlite3* connection_;
    uint64_t generation_;
    StatementCache* statements_;
    uint32_t opening_;  // which opening of the store's connection
    int rc_ = 0;
};

class RegistryStore {
public:
    static RegistryStore& Instance();

    // Runs body as one transaction: a write transaction when write is set,
    // committed only when body answers ERROR_SUCCESS. A busy database is waited
    // for and the transaction repeated, so body must not change anything
    // outside the database. Answers body's result or the database failure.
    // dataVersion, when given, gets the database's data version as this
    // transaction left it (RegistryDb::DataVersion of the next transaction
    // answers the same while nothing else has changed the database).
    LONG Run(bool write, const std::function<LONG(RegistryDb&)>& body, uint64_t* dataVersion = nullptr);

    // Null or empty: TESSEL_REGISTRY or the default path.
    void SetPath(const char* path);

private:
    RegistryStore() = default;
    // fork(): SQLite's state must not cross into the child, so the connection
    // is closed first (once any running transaction is done) and opened again
    // on each side by the next call.
    static void BeforeFork();
    static void AfterFork();
    int EnsureOpen();
    void Close();

    std::mutex lock_;  // one transaction at a time in this process
    std::string explicitPath_;
    sqlite3* connection_ = nullptr;
    StatementCache statements_;  // connection_'s
    uint32_t openings_ = 0;      // of a connection in this process, counted
    pid_t owner_ = 0;
    uint64_t generation_ = 1;
    // Connections inherited over a fork() that bypassed BeforeFork belong to
    // the parent; they are left alone.
    std::vector<sqlite3*> inherited_;
};

}  // namespace tessel::platform
