// Schema (user_version 1):
//
//   reg_keys(id INTEGER PRIMARY KEY AUTOINCREMENT,
//            parent  -> reg_keys(id), null for a root, deleted with it,
//            folded  the name upper-cased (win/registry.h), unique per parent,
//            name    the name as created,
//            class   the class given at creation,
//            written last write time, FILETIME ticks)
//   reg_values(key -> reg_keys(id), deleted with it,
//              folded, name (as for keys; the default value has the empty name),
//              type, data BLOB; text types as UTF-16LE with the terminators the
//              writer gave; PRIMARY KEY (key, folded); rowid order = order of creation)
//
// Ids are never reused (AUTOINCREMENT), so a handle to a deleted key can never
// reach a key created later. Ids 1 to 5 are the roots and the keys behind
// HKEY_CLASSES_ROOT (RegistryDb::kLocalMachine ...).
#include "registry/registry_store.h"
#include "tessel/registry.h"

#include <sqlite3.h>

#include <sys/utsname.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <pthread.h>
#include <random>
#include <thread>
#include <unistd.h>

#include "posix/edge.h"
#include "win/codepage.h"
#include "win/error.h"
#include "win/registry.h"
#include "win/wtext.h"

namespace tessel::platform {

namespace {

// SQLite's busy handler waits up to this long per statement before reporting SQLITE_BUSY. Run then
// retries until kBusyDeadline.
constexpr int kBusyTimeoutMs = 2000;

// The VM steps of every statement in the process, across threads and connections, read through
// RegistryStepsTaken.
std::atomic<uint64_t> gStepsTaken{0};
// How long Run keeps retrying a busy or locked database before it returns an error.
constexpr auto kBusyDeadline = std::chrono::seconds(30);

// Names are stored folded by the user-locale table of the code-page layer, a
// fixed table that no locale setting changes, so stored names stay comparable.
wchar_t FoldUnit(wchar_t c)
{
    return static_cast<wchar_t>(crt::towupper(static_cast<wint_t>(c), CrtLocale::User));
}

int64_t Now()
{
    using namespace std::chrono;
    constexpr int64_t kUnixEpochTicks = 116444736000000000LL;  // 1970-01-01 in FILETIME ticks
    // 100-nanosecond ticks. Example: one second after the Unix epoch gives 10,000,000 plus
    // kUnixEpochTicks.
    return duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count() / 100 + kUnixEpochTicks;
}

std::string Utf8(std::wstring_view name)
{
    // Names are bound and compared as UTF-8 text.
    return WideToUtf8(name);
}

// One prepared statement; binds in order, steps, reads columns. Does nothing
// once the transaction has failed.
class Statement {
public:
    Statement(RegistryDb& db, const char* sql) : db_(db)
    {
        // Once a statement of the transaction has failed, later ones are never prepared and all
        // their calls do nothing.
        if (db_.Failure() != SQLITE_OK)
            return;
        int rc = SQLITE_OK;
        // RegistryDbs made by Run share the connection's cache. The one in SeedMachineValues has
        // none and prepares each statement afresh.
        if (StatementCache* cache = db_.Statements())
            stmt_ = cache->Take(db_.Connection(), sql, &rc, &cached_);
        else
            rc = sqlite3_prepare_v2(db_.Connection(), sql, -1, &stmt_, nullptr);
        if (rc != SQLITE_OK)
            db_.Fail(rc);
    }
    ~Statement()
    {
        if (!stmt_)
            return;
        // The count since the statement's last use.
        gStepsTaken += static_cast<uint64_t>(sqlite3_stmt_status(stmt_, SQLITE_STMTSTATUS_VM_STEP, 1));
        if (cached_)
            db_.Statements()->Return(stmt_);
        else
            sqlite3_finalize(stmt_);
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& Bind(int64_t value)
    {
        // bound_ numbers the parameters from 1 in call order. Binding is skipped when there is no
        // statement.
        Check(stmt_ ? sqlite3_bind_int64(stmt_, ++bound_, value) : SQLITE_OK);
        return *this;
    }
    Statement& Bind(const std::string& text)
    {
        // SQLITE_TRANSIENT makes SQLite copy the bytes, so temporaries such as Utf8(...) may end
        // before the step.
        Check(stmt_ ? sqlite3_bind_text(stmt_, ++bound_, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT)
                    : SQLITE_OK);
        return *this;
    }
    Statement& BindBlob(const std::string& bytes)
    {
        // A non-null pointer keeps an empty blob from becoming NULL.
        Check(stmt_ ? sqlite3_bind_blob(stmt_, ++bound_, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT)
                    : SQLITE_OK);
        return *this;
    }

    // True while there is a row.
    bool Step()
    {
        // After a failure every read sees "no row", so callers take the failure path without
        // testing Failure.
        if (!stmt_ || db_.Failure() != SQLITE_OK)
            return false;
        int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW)
            return true;
        // Any result other than a row or done, such as a constraint error from a duplicate name,
        // fails the whole transaction.
        if (rc != SQLITE_DONE)
            db_.Fail(rc);
        return false;
    }

    // Column readers are only meaningful after Step returned true.
    int64_t Int(int column) { return sqlite3_column_int64(stmt_, column); }
    std::wstring Text(int column)
    {
        const unsigned char* text = sqlite3_column_text(stmt_, column);
        int size = sqlite3_column_bytes(stmt_, column);
        // A NULL column gives the empty string.
        return text ? Utf8ToWide(std::string_view(reinterpret_cast<const char*>(text), size)) : std::wstring();
    }
    std::string Blob(int column)
    {
        const void* data = sqlite3_column_blob(stmt_, column);
        int size = sqlite3_column_bytes(stmt_, column);
        return data ? std::string(static_cast<const char*>(data), size) : std::string();
    }

private:
    void Check(int rc)
    {
        if (rc != SQLITE_OK)
            db_.Fail(rc);
    }

    RegistryDb& db_;
    sqlite3_stmt* stmt_ = nullptr;
    bool cached_ = false;
    int bound_ = 0;
};

int Exec(sqlite3* connection, const char* sql)
{
    // Runs a script of one or more statements with no row callback.
    return sqlite3_exec(connection, sql, nullptr, nullptr, nullptr);
}

// One statement without rows, kept prepared (a transaction's begin and end).
int ExecKept(StatementCache& statements, sqlite3* connection, const char* sql)
{
    int rc = SQLITE_OK;
    bool cached = false;
    // A transaction's begin and end go through the cache, so they are not prepared again for every
    // call.
    sqlite3_stmt* stmt = statements.Take(connection, sql, &rc, &cached);
    if (!stmt)
        return rc;
    rc = sqlite3_step(stmt);
    // Only a failing step is an error here.
    if (rc == SQLITE_DONE || rc == SQLITE_ROW)
        rc = SQLITE_OK;
    if (cached)
        statements.Return(stmt);
    else
        sqlite3_finalize(stmt);
    return rc;
}

bool IsBusy(int rc)
{
    // Extended codes are reduced to their primary code by the low byte, so SQLITE_BUSY_SNAPSHOT
    // also counts as busy.
    rc &= 0xFF;
    return rc == SQLITE_BUSY || rc == SQLITE_LOCKED;
}

LONG ToError(int rc)
{
    // Every code not listed here becomes ERROR_REGISTRY_IO_FAILED.
    switch (rc & 0xFF) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
        return ERROR_BADDB;
    case SQLITE_NOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    case SQLITE_READONLY:
    case SQLITE_PERM:
        return ERROR_ACCESS_DENIED;
    default:
        return ERROR_REGISTRY_IO_FAILED;
    }
}

std::string DefaultPath()
{
    // A non-empty TESSEL_REGISTRY wins. Otherwise the file is tessel/registry.db under the data
    // home folder, or under /tmp/.local/share when that folder is empty.
    std::optional<std::string> named = ReadEnvironment("TESSEL_REGISTRY");
    if (named && !named->empty())
        return *named;
    const std::wstring data = DataHomeFolder();
    return (data.empty() ? std::string("/tmp/.local/share") : WideToUtf8(data)) + "/tessel/registry.db";
}

// Run when user_version is below 1, inside BEGIN IMMEDIATE. IF NOT EXISTS and INSERT OR IGNORE
// make a second run harmless, and the fixed rows take ids 1 to 5.
const char* const kSchema = R"(
CREATE TABLE IF NOT EXISTS reg_keys (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    parent INTEGER REFERENCES reg_keys(id) ON DELETE CASCADE,
    folded TEXT NOT NULL,
    name TEXT NOT NULL,
    class TEXT NOT NULL DEFAULT '',
    written INTEGER NOT NULL DEFAULT 0);
CREATE UNIQUE INDEX IF NOT EXISTS reg_keys_by_name ON reg_keys(parent, folded);
CREATE TABLE IF NOT EXISTS reg_values (
    key INTEGER NOT NULL REFERENCES reg_keys(id) ON DELETE CASCADE,
    folded TEXT NOT NULL,
    name TEXT NOT NULL,
    type INTEGER NOT NULL,
    data BLOB NOT NULL,
    PRIMARY KEY (key, folded));
INSERT OR IGNORE INTO reg_keys(id, parent, folded, name) VALUES
    (1, NULL, 'HKEY_LOCAL_MACHINE', 'HKEY_LOCAL_MACHINE'),
    (2, NULL, 'HKEY_CURRENT_USER', 'HKEY_CURRENT_USER'),
    (3, NULL, 'HKEY_USERS', 'HKEY_USERS'),
    (4, 1, 'SOFTWARE', 'SOFTWARE'),
    (5, 4, 'CLASSES', 'Classes');
PRAGMA user_version = 1;
)";

// The first processor as the original names it ("Intel64 Family 6 Model 158
// Stepping 10"), from the kernel's processor list.
std::wstring ProcessorIdentifier()
{
    std::ifstream info("/proc/cpuinfo");
    std::string line, vendor, family = "0", model = "0", stepping = "0";
    while (std::getline(info, line)) {
        const size_t colon = line.find(':');
        // A line without a colon is the blank line between processors; once a vendor was seen, it
        // ends the first block.
        if (colon == std::string::npos) {
            if (!vendor.empty())
                break;  // the first processor's block has ended
            continue;
        }
        std::string key = line.substr(0, colon);
        // Trims the tab before the colon, as in "cpu family\t:".
        key.erase(key.find_last_not_of(" \t") + 1);
        std::string value = line.substr(colon + 1);
        value.erase(0, value.find_first_not_of(" \t"));
        if (key == "vendor_id")
            vendor = value;
        else if (key == "cpu family")
            family = value;
        else if (key == "model")
            model = value;
        else if (key == "stepping")
            stepping = value;
    }
    std::string architecture;
    // Two known vendor strings name the architecture; any other uses uname's machine field.
    // Missing fields stay "0".
    if (vendor == "GenuineIntel")
        architecture = "Intel64";
    else if (vendor == "AuthenticAMD")
        architecture = "AMD64";
    else {
        utsname machine{};
        architecture = uname(&machine) == 0 ? machine.machine : "unknown";
    }
    const std::string text = architecture + " Family " + family + " Model " + model + " Stepping " + stepping;
    // Widened byte by byte.
    return std::wstring(text.begin(), text.end());
}

// The values the layer answers from the machine itself: written when a
// database is opened without them. A busy database is left for the next open.
void SeedMachineValues(sqlite3* connection, uint64_t generation)
{
    if (Exec(connection, "BEGIN IMMEDIATE") != SQLITE_OK)
        return;
    // No cache: each statement here is prepared and finalized on the spot.
    RegistryDb db(connection, generation);
    int64_t id = RegistryDb::kLocalMachine;
    // The path is made level by level, and existing levels are reused.
    for (const wchar_t* name : {L"HARDWARE", L"DESCRIPTION", L"System", L"CentralProcessor", L"0"}) {
        int64_t child = db.FindChild(id, name);
        if (!child)
            child = db.AddChild(id, name, L"");
        id = child;
        // AddChild gives 0 on failure, which stops the walk before a value is written.
        if (!id)
            break;
    }
    RegistryValue existing;
    // Written only when missing, so a value already stored stays.
    if (id && !db.GetValue(id, L"Identifier", existing)) {
        // The terminator is stored with the text, in the same little-endian layout as StoredText.
        const std::wstring text = ProcessorIdentifier() + L'\0';
        std::string bytes;
        for (wchar_t unit : text) {
            bytes += static_cast<char>(unit & 0xFF);
            bytes += static_cast<char>((unit >> 8) & 0xFF);
        }
        db.SetValue(id, L"Identifier", REG_SZ, bytes);
    }
    // Any failure rolls back the whole seeding, keys included.
    Exec(connection, db.Failure() == SQLITE_OK ? "COMMIT" : "ROLLBACK");
}

}  // namespace

std::wstring FoldRegistryName(std::wstring_view name)
{
    // Each unit is folded alone, so the length never changes: "Software" becomes "SOFTWARE".
    std::wstring folded(name);
    for (wchar_t& c : folded)
        c = FoldUnit(c);
    return folded;
}

// ---- StatementCache

sqlite3_stmt* StatementCache::Take(sqlite3* connection, const char* sql, int* rc, bool* cached)
{
    *rc = SQLITE_OK;
    *cached = false;
    // Entries are keyed by the SQL text.
    auto found = entries_.find(std::string_view(sql));
    if (found != entries_.end() && !found->second.lent) {
        found->second.lent = true;
        *cached = true;
        return found->second.stmt;
    }
    sqlite3_stmt* stmt = nullptr;
    // If the entry exists but is lent, as in nested use of the same SQL, an unkept statement is
    // prepared and the caller finalizes it. A first use is prepared as persistent and kept.
    const int flags = found == entries_.end() ? SQLITE_PREPARE_PERSISTENT : 0;
    *rc = sqlite3_prepare_v3(connection, sql, -1, static_cast<unsigned>(flags), &stmt, nullptr);
    if (*rc != SQLITE_OK) {
        // Finalizing a null statement is harmless in SQLite.
        sqlite3_finalize(stmt);
        return nullptr;
    }
    if (found == entries_.end() && stmt) {
        entries_.emplace(sql, Entry{stmt, true});
        *cached = true;
    }
    return stmt;
}

void StatementCache::Return(sqlite3_stmt* stmt)
{
    // The error of a failed step was taken when it happened.
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    // A linear search by pointer. An unkept statement finds no entry and is left to the caller.
    for (auto& [sql, entry] : entries_) {
        (void)sql;
        if (entry.stmt == stmt) {
            entry.lent = false;
            return;
        }
    }
}

void StatementCache::Finalize()
{
    for (auto& [sql, entry] : entries_) {
        (void)sql;
        // Done between transactions under the store's lock, when no entry is lent.
        sqlite3_finalize(entry.stmt);
    }
    entries_.clear();
}

void StatementCache::Forget()
{
    // Drops the entries without finalizing them. Close uses this for a connection owned by another
    // process.
    entries_.clear();
}

// ---- RegistryDb

bool RegistryDb::KeyExists(int64_t id)
{
    Statement s(*this, "SELECT 1 FROM reg_keys WHERE id = ?");
    return s.Bind(id).Step();
}

int64_t RegistryDb::FindChild(int64_t parent, std::wstring_view name)
{
    Statement s(*this, "SELECT id FROM reg_keys WHERE parent = ? AND folded = ?");
    // Returns 0 when the child is missing or the transaction has failed.
    return s.Bind(parent).Bind(Utf8(FoldRegistryName(name))).Step() ? s.Int(0) : 0;
}

int64_t RegistryDb::AddChild(int64_t parent, std::wstring_view name, std::wstring_view className)
{
    Statement s(*this, "INSERT INTO reg_keys(parent, folded, name, class, written) VALUES (?, ?, ?, ?, ?)");
    // A second child with the same folded name violates the unique index and fails the
    // transaction.
    s.Bind(parent).Bind(Utf8(FoldRegistryName(name))).Bind(Utf8(name)).Bind(Utf8(className)).Bind(Now()).Step();
    Touch(parent);
    // Touch's UPDATE leaves SQLite's last insert rowid alone, so this is still the new key's id.
    return Failure() == SQLITE_OK ? sqlite3_last_insert_rowid(connection_) : 0;
}

int64_t RegistryDb::ChildCount(int64_t id)
{
    Statement s(*this, "SELECT count(*) FROM reg_keys WHERE parent = ?");
    return s.Bind(id).Step() ? s.Int(0) : 0;
}

void RegistryDb::DeleteKey(int64_t id)
{
    Statement parent(*this, "SELECT parent FROM reg_keys WHERE id = ?");
    // Read before the delete. A root has a NULL parent, which reads as 0, so no parent is touched.
    int64_t parentId = parent.Bind(id).Step() ? parent.Int(0) : 0;
    Statement s(*this, "DELETE FROM reg_keys WHERE id = ?");  // the rest goes by cascade
    // The cascade needs foreign_keys ON, which EnsureOpen sets on every connection.
    s.Bind(id).Step();
    if (parentId)
        Touch(parentId);
}

void RegistryDb::ClearKey(int64_t id)
{
    // Subkeys go with their subtrees by cascade, then the key's own values; the key itself stays.
    Statement keys(*this, "DELETE FROM reg_keys WHERE parent = ?");
    keys.Bind(id).Step();
    Statement values(*this, "DELETE FROM reg_values WHERE key = ?");
    values.Bind(id).Step();
    Touch(id);
}

namespace {

bool ReadSubkey(Statement& s, RegistrySubkey& out)
{
    if (!s.Step())
        return false;
    out.name = s.Text(0);
    out.className = s.Text(1);
    out.written = s.Int(2);
    // Kept as bytes for ChildAfter's comparison, which uses the same order as ORDER BY folded.
    out.folded = s.Blob(3);
    return true;
}

bool ReadValueRow(Statement& s, RegistryValue& out)
{
    if (!s.Step())
        return false;
    out.name = s.Text(0);
    out.type = static_cast<DWORD>(s.Int(1));
    out.data = s.Blob(2);
    // The rowid that ValueByPlace later looks up.
    out.place = s.Int(3);
    return true;
}

}  // namespace

bool RegistryDb::ChildAt(int64_t id, DWORD index, RegistrySubkey& out)
{
    // The index walks the rows before it: RegEnumKeyEx goes through
    // ChildAfter while it counts up one by one.
    Statement s(*this, "SELECT name, class, written, folded FROM reg_keys WHERE parent = ? "
                       "ORDER BY folded LIMIT 1 OFFSET ?");
    s.Bind(id).Bind(static_cast<int64_t>(index));
    return ReadSubkey(s, out);
}

bool RegistryDb::ChildAfter(int64_t id, const std::string& folded, RegistrySubkey& out)
{
    Statement s(*this, "SELECT name, class, written, folded FROM reg_keys WHERE parent = ? AND folded > ? "
                       "ORDER BY folded LIMIT 1");
    s.Bind(id).Bind(folded);
    return ReadSubkey(s, out);
}

bool RegistryDb::GetValue(int64_t id, std::wstring_view name, RegistryValue& out)
{
    Statement s(*this, "SELECT name, type, data FROM reg_values WHERE key = ? AND folded = ?");
    if (!s.Bind(id).Bind(Utf8(FoldRegistryName(name))).Step())
        return false;
    out.name = s.Text(0);
    out.type = static_cast<DWORD>(s.Int(1));
    // place is left as it was; only enumeration fills it.
    out.data = s.Blob(2);
    return true;
}

void RegistryDb::SetValue(int64_t id, std::wstring_view name, DWORD type, const std::string& data)
{
    // An upsert keeps the row, and so the value's place in the enumeration.
    Statement s(*this, "INSERT INTO reg_values(key, folded, name, type, data) VALUES (?, ?, ?, ?, ?) "
                       "ON CONFLICT(key, folded) DO UPDATE SET type = excluded.type, data = excluded.data");
    // On conflict only type and data change, so the name keeps the spelling it was created with.
    s.Bind(id)
        .Bind(Utf8(FoldRegistryName(name)))
        .Bind(Utf8(name))
        .Bind(static_cast<int64_t>(type))
        .BindBlob(data)
        .Step();
    Touch(id);
}

bool RegistryDb::DeleteValue(int64_t id, std::wstring_view name)
{
    Statement s(*this, "DELETE FROM reg_values WHERE key = ? AND folded = ?");
    s.Bind(id).Bind(Utf8(FoldRegistryName(name))).Step();
    // No changed row means no such value, and then the key's write time is not touched.
    if (Failure() != SQLITE_OK || sqlite3_changes(connection_) == 0)
        return false;
    Touch(id);
    return true;
}

bool RegistryDb::ValueAt(int64_t id, DWORD index, RegistryValue& out)
{
    // rowid order is creation order, so an updated value keeps its place.
    Statement s(*this, "SELECT name, type, data, rowid FROM reg_values WHERE key = ? ORDER BY rowid LIMIT 1 OFFSET ?");
    s.Bind(id).Bind(static_cast<int64_t>(index));
    return ReadValueRow(s, out);
}

std::vector<int64_t> RegistryDb::ValuePlaces(int64_t id)
{
    std::vector<int64_t> places;
    Statement s(*this, "SELECT rowid FROM reg_values WHERE key = ? ORDER BY rowid");
    s.Bind(id);
    while (s.Step())
        places.push_back(s.Int(0));
    return places;
}

bool RegistryDb::ValueByPlace(int64_t id, int64_t place, RegistryValue& out)
{
    Statement s(*this, "SELECT name, type, data, rowid FROM reg_values WHERE rowid = ? AND key = ?");
    // Both rowid and key must match, so a place read for another key never matches.
    s.Bind(place).Bind(id);
    return ReadValueRow(s, out);
}

uint64_t RegistryDb::DataVersion()
{
    unsigned int version = 0;
    // SQLite's data version changes when the database content changes.
    int rc = sqlite3_file_control(connection_, "main", SQLITE_FCNTL_DATA_VERSION, &version);
    if (rc != SQLITE_OK)
        Fail(rc);
    // The engine counts per connection: a connection opened anew counts afresh.
    return (static_cast<uint64_t>(opening_) << 32) | version;
}

bool RegistryDb::Info(int64_t id, RegistryKeyInfo& out)
{
    Statement key(*this, "SELECT class, written FROM reg_keys WHERE id = ?");
    if (!key.Bind(id).Step())
        return false;
    // Reset only once the key is known to exist.
    out = RegistryKeyInfo();
    out.className = key.Text(0);
    out.written = key.Int(1);

    Statement subkeys(*this, "SELECT name, class FROM reg_keys WHERE parent = ?");
    subkeys.Bind(id);
    while (subkeys.Step()) {
        ++out.subkeys;
        // Lengths are counted in wide characters, as the name decodes.
        out.maxSubkeyName = std::max(out.maxSubkeyName, static_cast<DWORD>(subkeys.Text(0).size()));
        out.maxSubkeyClass = std::max(out.maxSubkeyClass, static_cast<DWORD>(subkeys.Text(1).size()));
    }

    Statement values(*this, "SELECT name, type, length(data) FROM reg_values WHERE key = ?");
    values.Bind(id);
    while (values.Step()) {
        ++out.values;
        out.maxValueName = std::max(out.maxValueName, static_cast<DWORD>(values.Text(0).size()));
        DWORD type = static_cast<DWORD>(values.Int(1));
        DWORD bytes = static_cast<DWORD>(values.Int(2));
        // Text is sized in units (bytes / 2) and all else in bytes; RegQueryInfoKeyW turns both
        // into the caller's byte count.
        if (type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ)
            out.maxTextUnits = std::max(out.maxTextUnits, bytes / 2);
        else
            out.maxBinaryBytes = std::max(out.maxBinaryBytes, bytes);
    }
    // A failure while counting makes the whole answer false.
    return Failure() == SQLITE_OK;
}

void RegistryDb::Touch(int64_t id)
{
    Statement s(*this, "UPDATE reg_keys SET written = ? WHERE id = ?");
    s.Bind(Now()).Bind(id).Step();
}

uint64_t RegistryStepsTaken()
{
    return gStepsTaken.load();
}

// ---- RegistryStore

RegistryStore& RegistryStore::Instance()
{
    static RegistryStore* store = [] {
        // The fork handlers are registered once, with the first use of the store.
        pthread_atfork(&BeforeFork, &AfterFork, &AfterFork);
        return new RegistryStore;  // outlives static destructors of other modules
    }();
    return *store;
}

void RegistryStore::BeforeFork()
{
    RegistryStore& store = Instance();
    // The lock is held across fork, so no transaction is under way when the process splits. The
    // parent's connection is closed first and reopened by the next call.
    store.lock_.lock();
    store.Close();
}

void RegistryStore::AfterFork()
{
    // Runs in both parent and child, releasing the lock BeforeFork took.
    Instance().lock_.unlock();
}

void RegistryStore::SetPath(const char* path)
{
    std::lock_guard<std::mutex> guard(lock_);
    // Closes before the switch, and the generation bump makes CheckKey reject handles from the old
    // file. An empty path means DefaultPath.
    Close();
    explicitPath_ = path ? path : "";
    ++generation_;
}

void RegistryStore::Close()
{
    // Only the process that opened the connection finalizes and closes it. An inherited connection
    // is kept in inherited_, and its cached statements are dropped without being finalized.
    if (connection_ && owner_ == ::getpid()) {
        statements_.Finalize();
        sqlite3_close_v2(connection_);
    } else if (connection_) {
        statements_.Forget();
        inherited_.push_back(connection_);
    }
    connection_ = nullptr;
}

int RegistryStore::EnsureOpen()
{
    if (connection_ && owner_ != ::getpid())
        Close();  // a forked child opens its own
    if (connection_)
        return SQLITE_OK;

    std::string path = explicitPath_.empty() ? DefaultPath() : explicitPath_;
    // The database's folder, made with its parents; a failure shows when the file is opened.
    const size_t slash = path.rfind('/');
    // slash > 0, so a file at the top level, like "/x.db", makes no folder.
    if (slash != std::string::npos && slash > 0)
        CreateFolderLevels(path.substr(0, slash), 0700);
    sqlite3* connection = nullptr;
    // NOMUTEX because every use of the connection happens under lock_.
    int rc = sqlite3_open_v2(path.c_str(), &connection,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_busy_timeout(connection, kBusyTimeoutMs);
        // WAL lets readers and one writer of several processes work at once;
        // NORMAL sync keeps every commit whole when a process dies.
        rc = Exec(connection, "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL; PRAGMA foreign_keys = ON;");
    }
    if (rc == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        rc = sqlite3_prepare_v2(connection, "PRAGMA user_version", -1, &stmt, nullptr);
        // A new file reads as version 0 and gets the schema.
        int version = rc == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int(stmt, 0) : 0;
        sqlite3_finalize(stmt);
        if (rc == SQLITE_OK && version < 1) {
            rc = Exec(connection, "BEGIN IMMEDIATE");
            if (rc == SQLITE_OK) {
                rc = Exec(connection, kSchema);
                // Commits after a good script, otherwise rolls back. The schema's error takes
                // precedence over the end's.
                int end = Exec(connection, rc == SQLITE_OK ? "COMMIT" : "ROLLBACK");
                if (rc == SQLITE_OK)
                    rc = end;
                // A failed COMMIT can leave the transaction open; it is rolled back so the
                // connection is closed cleanly.
                if (!sqlite3_get_autocommit(connection))
                    Exec(connection, "ROLLBACK");
            }
        }
    }
    if (rc != SQLITE_OK) {
        sqlite3_close_v2(connection);
        return rc;
    }
    connection_ = connection;
    // Counted, so that DataVersion never matches a number from an earlier connection.
    ++openings_;
    owner_ = ::getpid();
    // Seeding runs outside Run's retry loop, and its failures are ignored.
    SeedMachineValues(connection_, generation_);
    return SQLITE_OK;
}

LONG RegistryStore::Run(bool write, const std::function<LONG(RegistryDb&)>& body, uint64_t* dataVersion)
{
    // One transaction at a time per process; threads wait here.
    std::lock_guard<std::mutex> guard(lock_);
    auto deadline = std::chrono::steady_clock::now() + kBusyDeadline;
    // Seeded by the process id, so processes that hit a busy database together sleep for different
    // times.
    std::minstd_rand jitter(static_cast<unsigned>(::getpid()));
    for (;;) {
        int rc = EnsureOpen();
        if (rc == SQLITE_OK) {
            // A write begins IMMEDIATE and takes the write lock at once, so a busy database is met
            // before the body runs.
            rc = ExecKept(statements_, connection_, write ? "BEGIN IMMEDIATE" : "BEGIN");
            if (rc == SQLITE_OK) {
                RegistryDb db(connection_, generation_, &statements_, openings_);
                LONG result = body(db);
                // A failed statement overrides the body's result. A non-success result from a
                // sound body rolls back and is still returned.
                rc = db.Failure();
                if (rc == SQLITE_OK)
                    rc = ExecKept(statements_, connection_, result == ERROR_SUCCESS ? "COMMIT" : "ROLLBACK");
                if (rc == SQLITE_OK && dataVersion) {
                    // Taken at once, under the lock: the engine counts this
                    // connection's commit here and another's only when the
                    // next transaction begins.
                    RegistryDb after(connection_, generation_, nullptr, openings_);
                    *dataVersion = after.DataVersion();
                    if (after.Failure() != SQLITE_OK)
                        *dataVersion = 0;  // matches no transaction's
                }
                if (rc == SQLITE_OK)
                    return result;
                // After a failed COMMIT or ROLLBACK, an open transaction is rolled back before any
                // retry.
                if (!sqlite3_get_autocommit(connection_))
                    Exec(connection_, "ROLLBACK");
            }
        }
        if (IsBusy(rc) && std::chrono::steady_clock::now() < deadline) {
            // Sleeps 1 to 20 ms, then reopens if needed and runs the body again from the start.
            std::this_thread::sleep_for(std::chrono::milliseconds(1 + jitter() % 20));
            continue;
        }
        // Other errors close the connection for a fresh open. A constraint error, such as a
        // duplicate name, keeps it.
        if (!IsBusy(rc) && connection_ && (rc & 0xFF) != SQLITE_CONSTRAINT)
            Close();  // opened afresh by the next call
        return ToError(rc);
    }
}

}  // namespace tessel::platform
