#include "engine/prefs/Prefs.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <limits>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include <pwd.h>
#include <sqlite3.h>
#include <unistd.h>

#include "engine/core/Log.h"
#include "engine/core/ScopedHook.h"
#include "engine/core/World.h"
#include "engine/platform/Storage.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

// The `kind` column: which alternative of Prefs::Value a row holds.
enum Kind : int { KindInt = 0, KindFloat = 1, KindText = 2 };

constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, kind INTEGER "
    "NOT NULL, value ANY) STRICT, WITHOUT ROWID";
constexpr const char* kUpsert = "INSERT INTO prefs(key,kind,value) VALUES(?1,?2,?3) "
                                "ON CONFLICT(key) DO UPDATE SET kind=excluded.kind, value=excluded.value";
// Stamped into the header of every store this game creates ("GSpf"); stores made before the
// stamp existed carry 0.
constexpr int32_t kApplicationId = 0x47537066;
// Another program holding the file (a second copy of the game) may delay a commit this long.
constexpr int kBusyTimeoutMs = 250;
const char* const kSidecars[] = {"-wal", "-shm", "-journal"};

std::string Quoted(std::string_view s) {
    return "'" + std::string(s) + "'";
}

bool Exists(const std::string& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

// "20240131-235959", local time.
std::string Timestamp() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}

bool IsCorruption(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_FORMAT;
}

} // namespace

namespace {

// Folds the write-ahead log back into the file on a worker thread. A checkpoint syncs the file
// to disk, which takes milliseconds: it must never land inside a frame. Commits go on while it
// runs (a passive checkpoint never blocks the writer).
class Checkpointer {
public:
    explicit Checkpointer(const std::string& path) {
        if (sqlite3_open_v2(path.c_str(), &_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) !=
            SQLITE_OK) {
            sqlite3_close(_db);
            _db = nullptr;
            return;
        }
        sqlite3_busy_timeout(_db, kBusyTimeoutMs);
        // A checkpoint does nothing until the connection has read the file and seen its log.
        if (sqlite3_exec(_db, "SELECT 1 FROM sqlite_schema LIMIT 1", nullptr, nullptr, nullptr) !=
            SQLITE_OK) {
            sqlite3_close(_db);
            _db = nullptr;
            return;
        }
        _thread = std::thread([this] { Run(); });
    }
    Checkpointer(const Checkpointer&) = delete;
    Checkpointer& operator=(const Checkpointer&) = delete;
    ~Checkpointer() {
        {
            std::lock_guard lock(_mutex);
            _stop = true;
        }
        _wake.notify_one();
        if (_thread.joinable()) _thread.join();
        sqlite3_close(_db);
    }

    bool Running() const { return _db != nullptr; }
    void Request() {
        {
            std::lock_guard lock(_mutex);
            _requested = true;
        }
        _wake.notify_one();
    }
    // The last checkpoint's error, once (main thread).
    std::string TakeError() {
        std::lock_guard lock(_mutex);
        return std::exchange(_error, {});
    }

private:
    void Run() {
        std::unique_lock lock(_mutex);
        for (;;) {
            _wake.wait(lock, [this] { return _stop || _requested; });
            if (_stop) return;
            _requested = false;
            lock.unlock();
            const int rc =
                sqlite3_wal_checkpoint_v2(_db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
            std::string error = rc == SQLITE_OK || rc == SQLITE_BUSY ? std::string() : sqlite3_errmsg(_db);
            lock.lock();
            if (!error.empty()) _error = std::move(error);
        }
    }

    sqlite3* _db = nullptr;
    std::thread _thread;
    std::mutex _mutex;
    std::condition_variable _wake;
    bool _requested = false;
    bool _stop = false;
    std::string _error;
};

// Write-ahead log pages after which a commit asks the worker for a checkpoint (SQLite's own
// default). The log starts again from its beginning only once a checkpoint has caught up
// between two commits, which needs idle time between frames.
constexpr int kCheckpointPages = 1000;
// Commits with no pause between them (a headless run saving every frame) never give the worker
// that chance: past this size the committing frame folds the log back itself, as SQLite would.
constexpr int kForcedCheckpointPages = 4 * kCheckpointPages;

int OnWalCommit(void* checkpointer, sqlite3* db, const char* name, int pages) {
    if (pages >= kForcedCheckpointPages)
        sqlite3_wal_checkpoint_v2(db, name, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    else if (pages >= kCheckpointPages)
        static_cast<Checkpointer*>(checkpointer)->Request();
    return SQLITE_OK;
}

} // namespace

// The open file: the connection and the statements prepared once for every commit.
struct Prefs::Db {
    sqlite3* db = nullptr;
    sqlite3_stmt* begin = nullptr;
    sqlite3_stmt* commit = nullptr;
    sqlite3_stmt* rollback = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* remove = nullptr;
    sqlite3_stmt* removeAll = nullptr;
    std::unique_ptr<Checkpointer> checkpointer;

    Db() = default;
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;
    ~Db() {
        // Its connection closes first, so closing ours (the last) folds in what is left of the log.
        checkpointer.reset();
        for (sqlite3_stmt* s : {begin, commit, rollback, upsert, remove, removeAll})
            sqlite3_finalize(s);
        sqlite3_close(db);
    }

    std::string Error() const { return db ? sqlite3_errmsg(db) : "out of memory"; }

    int Prepare(const char* sql, sqlite3_stmt** out) {
        return sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, out, nullptr);
    }

    // Steps a statement that returns no rows, then resets it for the next use.
    int Run(sqlite3_stmt* s) {
        int rc = sqlite3_step(s);
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
        return rc == SQLITE_DONE ? SQLITE_OK : rc;
    }

    // The first column of a one-off query's first row (PRAGMAs); rc tells errors apart.
    std::string QueryText(const char* sql, int& rc, int* rows = nullptr) {
        sqlite3_stmt* s = nullptr;
        std::string text;
        rc = sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
        int n = 0;
        while (rc == SQLITE_OK) {
            const int step = sqlite3_step(s);
            if (step == SQLITE_DONE) break;
            if (step != SQLITE_ROW) {
                rc = step;
                break;
            }
            if (n++ == 0) {
                const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
                text = t ? t : "";
            }
        }
        sqlite3_finalize(s);
        if (rows) *rows = n;
        return text;
    }
};

enum class Prefs::OpenResult { Ok, Unreadable, Failed };

namespace {

// Reads every row into `values`. Rows this build cannot read are skipped with a message.
int LoadRows(sqlite3* db, const std::string& path, std::map<std::string, Prefs::Value, std::less<>>& values) {
    sqlite3_stmt* s = nullptr;
    int rc = sqlite3_prepare_v2(db, "SELECT key, kind, value FROM prefs", -1, &s, nullptr);
    while (rc == SQLITE_OK) {
        const int step = sqlite3_step(s);
        if (step == SQLITE_DONE) break;
        if (step != SQLITE_ROW) {
            rc = step;
            break;
        }
        if (sqlite3_column_type(s, 0) != SQLITE_TEXT) {
            LogWarning("preferences: skipped a row of " + Quoted(path) + " whose key is not a text");
            continue;
        }
        std::string key(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)),
                        size_t(sqlite3_column_bytes(s, 0)));
        const sqlite3_int64 kind = sqlite3_column_int64(s, 1);
        const int type = sqlite3_column_type(s, 2);
        bool ok = true;
        if (sqlite3_column_type(s, 1) != SQLITE_INTEGER) {
            ok = false;
        } else if (kind == KindInt) {
            const sqlite3_int64 v = sqlite3_column_int64(s, 2);
            ok = type == SQLITE_INTEGER && v >= std::numeric_limits<int>::min() &&
                 v <= std::numeric_limits<int>::max();
            if (ok) values.insert_or_assign(std::move(key), int(v));
        } else if (kind == KindFloat) {
            // SQLite stores a NaN as NULL.
            ok = type == SQLITE_FLOAT || type == SQLITE_NULL;
            if (ok)
                values.insert_or_assign(std::move(key), type == SQLITE_NULL
                                                            ? std::numeric_limits<float>::quiet_NaN()
                                                            : float(sqlite3_column_double(s, 2)));
        } else if (kind == KindText) {
            ok = type == SQLITE_TEXT;
            if (ok)
                values.insert_or_assign(std::move(key),
                                        std::string(reinterpret_cast<const char*>(sqlite3_column_text(s, 2)),
                                                    size_t(sqlite3_column_bytes(s, 2))));
        } else {
            ok = false;
        }
        if (!ok)
            LogWarning("preferences: skipped " + Quoted(key) + " in " + Quoted(path) + ": unknown kind " +
                       std::to_string(kind) + " or a value that does not fit it");
    }
    sqlite3_finalize(s);
    return rc;
}

} // namespace

struct Prefs::FrameCommit {
    explicit FrameCommit(World& world)
        // Stays for the World's life; ~World runs it once more after the last OnDestroy.
        : hook(world, world.AddEndOfFrameCommit("Preferences", [this] { Run(); })) {}
    void Request(Prefs& p) {
        if (std::find(stores.begin(), stores.end(), &p) == stores.end()) stores.push_back(&p);
    }
    void Forget(Prefs& p) { std::erase(stores, &p); }
    void Run() {
        // Anything still uncommitted is due, so a commit that failed is tried again every frame.
        for (Prefs* p : stores)
            if (p->_saveRequested || p->HasUncommittedChanges()) p->Commit();
    }

    std::vector<Prefs*> stores;
    ScopedHook hook;
};

Prefs::Prefs() = default;

Prefs::~Prefs() {
    if (World* w = World::CurrentOrNull())
        if (FrameCommit* c = w->FindSystem<FrameCommit>()) c->Forget(*this);
    Close();
}

Prefs& Prefs::Get() {
    // Destroyed at exit, which commits what changed since the last save.
    static Prefs prefs;
    return prefs;
}

// ---------------------------------------------------------------------------------------------
// Values

std::optional<Prefs::Value> Prefs::Find(std::string_view key) const {
    auto it = _values.find(key);
    if (it == _values.end()) return std::nullopt;
    return it->second;
}

int Prefs::GetInt(std::string_view key, int def) const {
    auto it = _values.find(key);
    return it != _values.end() && std::holds_alternative<int>(it->second) ? std::get<int>(it->second) : def;
}
float Prefs::GetFloat(std::string_view key, float def) const {
    auto it = _values.find(key);
    return it != _values.end() && std::holds_alternative<float>(it->second) ? std::get<float>(it->second)
                                                                            : def;
}
std::string Prefs::GetString(std::string_view key, std::string_view def) const {
    auto it = _values.find(key);
    return it != _values.end() && std::holds_alternative<std::string>(it->second)
               ? std::get<std::string>(it->second)
               : std::string(def);
}

namespace {
bool SameValue(const Prefs::Value& a, const Prefs::Value& b) {
    if (a.index() != b.index()) return false;
    if (const float* f = std::get_if<float>(&a)) {
        // Bitwise: a NaN stays a NaN, and -0 is written as -0.
        return std::memcmp(f, &std::get<float>(b), sizeof(float)) == 0;
    }
    return a == b;
}
} // namespace

void Prefs::Store(std::string_view key, Value v) {
    auto it = _values.find(key);
    if (it != _values.end()) {
        if (SameValue(it->second, v)) return;
        it->second = std::move(v);
    } else {
        it = _values.emplace(std::string(key), std::move(v)).first;
    }
    MarkDirty(it->first);
    RequestCommitAtEndOfFrame();
}

void Prefs::MarkDirty(const std::string& key) {
    if (_dirty.find(key) != _dirty.end()) return;
    if (_spareDirty.empty()) {
        _dirty.insert(key);
        return;
    }
    auto node = std::move(_spareDirty.back());
    _spareDirty.pop_back();
    node.value().assign(key);
    _dirty.insert(std::move(node));
}

void Prefs::ClearDirty() {
    // A store rewrites a handful of keys over and over; a few spare nodes cover them.
    constexpr size_t kSpareLimit = 32;
    while (!_dirty.empty() && _spareDirty.size() < kSpareLimit)
        _spareDirty.push_back(_dirty.extract(_dirty.begin()));
    _dirty.clear();
}

void Prefs::SetInt(std::string_view key, int v) {
    Store(key, v);
}
void Prefs::SetFloat(std::string_view key, float v) {
    Store(key, v);
}
void Prefs::SetString(std::string_view key, std::string_view v) {
    // A text rewritten in place keeps its buffer: a value saved every frame allocates nothing.
    auto it = _values.find(key);
    if (it != _values.end())
        if (std::string* text = std::get_if<std::string>(&it->second)) {
            if (*text == v) return;
            text->assign(v);
            MarkDirty(it->first);
            RequestCommitAtEndOfFrame();
            return;
        }
    Store(key, std::string(v));
}

bool Prefs::HasKey(std::string_view key) const {
    return _values.find(key) != _values.end();
}

void Prefs::DeleteKey(std::string_view key) {
    auto it = _values.find(key);
    if (it == _values.end()) return;
    MarkDirty(it->first);
    _values.erase(it);
    RequestCommitAtEndOfFrame();
}

void Prefs::DeleteAll() {
    _values.clear();
    ClearDirty();
    _wipe = true;
    RequestCommitAtEndOfFrame();
}

// ---------------------------------------------------------------------------------------------
// Saving

void Prefs::Save() {
    _saveRequested = true;
    World* w = World::CurrentOrNull();
    if (w && w->InFrame()) {
        RequestCommitAtEndOfFrame();
        return;
    }
    Commit();
}

// Called on every change, so it stays a slot lookup and a search of a list of one or two.
void Prefs::RequestCommitAtEndOfFrame() {
    World* w = World::CurrentOrNull();
    if (w && w->InFrame()) w->System<FrameCommit>().Request(*this);
}

bool Prefs::CommitNow() {
    return Commit();
}

namespace {
bool OutOfSpace(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_FULL || primary == SQLITE_IOERR;
}
} // namespace

void Prefs::SubscribeBeforeCommit(Action write, Subscription& into) {
    into.Reset();
    _beforeCommit.push_back(write);
    into.Attach<&Prefs::UnsubscribeBeforeCommit>(*this, _beforeCommitAnchor, write);
}

void Prefs::UnsubscribeBeforeCommit(Action write) {
    auto it = std::find(_beforeCommit.begin(), _beforeCommit.end(), write);
    if (it != _beforeCommit.end()) _beforeCommit.erase(it);
}

bool Prefs::Commit() {
    // By index: a writer may unsubscribe another.
    for (size_t i = _beforeCommit.size(); i-- > 0;)
        if (i < _beforeCommit.size()) _beforeCommit[i]();
    _saveRequested = false;
    if (!HasUncommittedChanges()) return true;
    if (!_db) {
        ClearDirty();
        _wipe = false;
        return true;
    }
    Db& d = *_db;
    // Retries come every frame: waiting for a file another program holds would stall each one.
    if (_commitFailing) sqlite3_busy_timeout(d.db, 0);
    std::string error;
    int rc = WriteChanges(error);
    if (OutOfSpace(rc)) {
        // A log folded back and emptied gives its space to the next transaction, which may be
        // all a nearly full disk needs.
        sqlite3_wal_checkpoint_v2(d.db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
        rc = WriteChanges(error);
    }
    if (rc != SQLITE_OK) {
        if (!_commitFailing)
            LogError("preferences: could not save to " + Quoted(_path) + ": " + error +
                     "; the changes stay in memory and every frame retries them");
        _commitFailing = true;
        return false;
    }
    if (d.checkpointer) {
        if (std::string e = d.checkpointer->TakeError(); !e.empty())
            LogWarning("preferences: could not fold the log of " + Quoted(_path) + " into it: " + e);
    }
    if (_commitFailing) {
        sqlite3_busy_timeout(d.db, kBusyTimeoutMs);
        LogInfo("preferences: saving to " + Quoted(_path) + " works again");
    }
    _commitFailing = false;
    ClearDirty();
    _wipe = false;
    ++_commitCount;
    return true;
}

// One transaction with every changed key; rolled back when any step fails.
int Prefs::WriteChanges(std::string& error) {
    Db& d = *_db;
    int rc = d.Run(d.begin);
    if (rc == SQLITE_OK && _wipe) rc = d.Run(d.removeAll);
    for (auto k = _dirty.begin(); rc == SQLITE_OK && k != _dirty.end(); ++k) {
        const std::string& key = *k;
        auto it = _values.find(key);
        if (it == _values.end()) {
            sqlite3_bind_text64(d.remove, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
            rc = d.Run(d.remove);
            continue;
        }
        sqlite3_stmt* s = d.upsert;
        sqlite3_bind_text64(s, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
        const Value& v = it->second;
        if (const int* i = std::get_if<int>(&v)) {
            sqlite3_bind_int(s, 2, KindInt);
            sqlite3_bind_int64(s, 3, *i);
        } else if (const float* f = std::get_if<float>(&v)) {
            sqlite3_bind_int(s, 2, KindFloat);
            sqlite3_bind_double(s, 3, double(*f));
        } else {
            const std::string& t = std::get<std::string>(v);
            sqlite3_bind_int(s, 2, KindText);
            sqlite3_bind_text64(s, 3, t.data(), t.size(), SQLITE_STATIC, SQLITE_UTF8);
        }
        rc = d.Run(s);
    }
    if (rc == SQLITE_OK) rc = d.Run(d.commit);
    if (rc != SQLITE_OK) {
        error = d.Error(); // before the rollback replaces it
        if (!sqlite3_get_autocommit(d.db)) d.Run(d.rollback);
    }
    return rc;
}

// ---------------------------------------------------------------------------------------------
// The file

std::string Prefs::DefaultPath() {
    if (const char* p = std::getenv("GEARSTACK_PREFS"); p && *p) return p;
    // Relative XDG paths are invalid and must be ignored.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg == '/') return std::string(xdg) + "/gearstack/prefs.db";
    // SDL's per-app folder: the app's own storage on a phone, ~/.local/share/gearstack/ on
    // Linux. It would take a relative XDG_DATA_HOME, so not then.
    if (!xdg || !*xdg)
        if (const std::string folder = Storage::PrefFolder("gearstack"); !folder.empty())
            return folder + "prefs.db";
    std::string home;
    if (const char* h = std::getenv("HOME"); h && *h) {
        home = h;
    } else {
        passwd pw{};
        passwd* found = nullptr;
        char buf[4096];
        if (getpwuid_r(getuid(), &pw, buf, sizeof buf, &found) == 0 && found && found->pw_dir)
            home = found->pw_dir;
    }
    if (home.empty()) return {};
    return home + "/.local/share/gearstack/prefs.db";
}

bool Prefs::IsOpen() const {
    return _db != nullptr;
}

void Prefs::Close() {
    if (!_db) return;
    if (!Commit())
        LogError("preferences: closing " + Quoted(_path) + " without the changes since the last good save");
    _db.reset();
    _path.clear();
}

bool Prefs::CheckIntegrity() {
    if (!_db) return false;
    int rc = SQLITE_OK;
    int rows = 0;
    const std::string result = _db->QueryText("PRAGMA integrity_check", rc, &rows);
    return rc == SQLITE_OK && rows == 1 && result == "ok";
}

// Opens `path` and checks that it is a readable store, loading its rows. `reason` says why not.
Prefs::OpenResult Prefs::TryOpen(const std::string& path, std::string& reason) {
    auto& values = _values;
    auto d = std::make_unique<Db>();
    int rc = sqlite3_open_v2(path.c_str(), &d->db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        reason = d->Error();
        return OpenResult::Failed;
    }
    sqlite3_extended_result_codes(d->db, 1);
    // Until the file has passed its check, closing must not write to it.
    sqlite3_db_config(d->db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_db_config(d->db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_busy_timeout(d->db, kBusyTimeoutMs);

    auto fail = [&](int code, std::string what) {
        reason = std::move(what);
        return IsCorruption(code) ? OpenResult::Unreadable : OpenResult::Failed;
    };

    // SQLite falls back to reading a file it may not write; the store needs to write.
    if (sqlite3_db_readonly(d->db, "main") == 1) {
        reason = "the file or its folder is read-only";
        return OpenResult::Failed;
    }
    int rows = 0;
    const std::string check = d->QueryText("PRAGMA quick_check", rc, &rows);
    if (rc != SQLITE_OK) return fail(rc, d->Error());
    if (rows != 1 || check != "ok") {
        reason = "it fails its integrity check (" + check + ")";
        return OpenResult::Unreadable;
    }
    // Only a new file or one holding nothing but our table is ours: a healthy database of
    // another program must not be switched to our log or given our table.
    const std::string appId = d->QueryText("PRAGMA application_id", rc);
    if (rc != SQLITE_OK) return fail(rc, d->Error());
    if (appId != "0" && appId != std::to_string(kApplicationId)) {
        reason = "it is another program's database (application id " + appId + ")";
        return OpenResult::Unreadable;
    }
    const std::string foreign = d->QueryText("SELECT group_concat(type || ' ' || name, ', ') FROM "
                                             "sqlite_schema WHERE NOT (type='table' AND name='prefs')",
                                             rc);
    if (rc != SQLITE_OK) return fail(rc, d->Error());
    if (!foreign.empty()) {
        reason = "it is another program's database (it holds " + foreign + ")";
        return OpenResult::Unreadable;
    }
    int tables = 0;
    d->QueryText("SELECT name FROM sqlite_schema WHERE type='table' AND name='prefs'", rc, &tables);
    if (rc != SQLITE_OK) return fail(rc, d->Error());
    if (tables > 0) {
        rc = LoadRows(d->db, path, values);
        if (rc != SQLITE_OK) {
            values.clear();
            // A prefs table we cannot read is not ours, or damaged: either way not to be written over.
            reason = d->Error();
            return IsCorruption(rc) || (rc & 0xff) == SQLITE_ERROR ? OpenResult::Unreadable
                                                                   : OpenResult::Failed;
        }
    }

    const std::string mode = d->QueryText("PRAGMA journal_mode=WAL", rc);
    if (rc != SQLITE_OK) return fail(rc, d->Error());
    if (mode != "wal")
        LogWarning("preferences: " + Quoted(path) + " cannot use a write-ahead log (journal mode " + mode +
                   "); saves stay atomic but are slower");
    d->QueryText("PRAGMA synchronous=NORMAL", rc);
    if (rc != SQLITE_OK) return fail(rc, d->Error());
    if (tables == 0) {
        rc = sqlite3_exec(d->db, kCreateTable, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) return fail(rc, d->Error());
        // Marks the file as ours for whoever opens it next.
        const std::string mark = "PRAGMA application_id=" + std::to_string(kApplicationId);
        rc = sqlite3_exec(d->db, mark.c_str(), nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) return fail(rc, d->Error());
    }
    if ((rc = d->Prepare("BEGIN IMMEDIATE", &d->begin)) != SQLITE_OK ||
        (rc = d->Prepare("COMMIT", &d->commit)) != SQLITE_OK ||
        (rc = d->Prepare("ROLLBACK", &d->rollback)) != SQLITE_OK ||
        (rc = d->Prepare(kUpsert, &d->upsert)) != SQLITE_OK ||
        (rc = d->Prepare("DELETE FROM prefs WHERE key=?1", &d->remove)) != SQLITE_OK ||
        (rc = d->Prepare("DELETE FROM prefs", &d->removeAll)) != SQLITE_OK)
        return fail(rc, d->Error());
    // A healthy file: closing may fold the log back into it again.
    sqlite3_db_config(d->db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    if (mode == "wal") {
        d->checkpointer = std::make_unique<Checkpointer>(path);
        // Replaces SQLite's automatic checkpoint, which would run inside the committing frame.
        if (d->checkpointer->Running())
            sqlite3_wal_hook(d->db, OnWalCommit, d->checkpointer.get());
        else
            d->checkpointer.reset();
    }
    _db = std::move(d);
    return OpenResult::Ok;
}

namespace {

// "file:" URI of a path, for opening with query parameters.
std::string FileUri(const std::string& path) {
    std::string uri = "file:";
    for (const char c : path) {
        if (c == '%' || c == '?' || c == '#') {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", unsigned(static_cast<unsigned char>(c)));
            uri += hex;
        } else {
            uri += c;
        }
    }
    return uri;
}

} // namespace

// Reads the rows of `path` without writing anything beside it. A store in WAL mode is first
// read with its log (which needs its -shm file to exist or be creatable), else as the main
// file alone: that misses only commits a killed run left in the log.
bool Prefs::ReadWithoutWriting(const std::string& path, std::string& reason) {
    if (!Exists(path)) {
        reason = "there is no such file";
        return false;
    }
    for (const char* query : {"?mode=ro", "?mode=ro&immutable=1"}) {
        Db d;
        int rc = sqlite3_open_v2((FileUri(path) + query).c_str(), &d.db,
                                 SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc == SQLITE_OK) {
            sqlite3_extended_result_codes(d.db, 1);
            sqlite3_db_config(d.db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
            sqlite3_busy_timeout(d.db, kBusyTimeoutMs);
        }
        int rows = 0;
        const std::string check = rc == SQLITE_OK ? d.QueryText("PRAGMA quick_check", rc, &rows) : "";
        if (rc != SQLITE_OK) {
            reason = d.Error();
            continue;
        }
        if (rows != 1 || check != "ok") {
            reason = "it fails its integrity check (" + check + ")";
            return false;
        }
        const std::string appId = d.QueryText("PRAGMA application_id", rc);
        const std::string foreign = d.QueryText("SELECT group_concat(type || ' ' || name, ', ') FROM "
                                                "sqlite_schema WHERE NOT (type='table' AND name='prefs')",
                                                rc);
        if (rc != SQLITE_OK) {
            reason = d.Error();
            continue;
        }
        if ((appId != "0" && appId != std::to_string(kApplicationId)) || !foreign.empty()) {
            reason = "it is another program's database";
            return false;
        }
        int tables = 0;
        d.QueryText("SELECT name FROM sqlite_schema WHERE type='table' AND name='prefs'", rc, &tables);
        if (rc == SQLITE_OK && tables > 0) rc = LoadRows(d.db, path, _values);
        if (rc == SQLITE_OK) return true;
        _values.clear();
        reason = d.Error();
    }
    return false;
}

namespace {

// A name "<path>.<tag>-<time>[-n]" that neither a file nor its sidecars use.
std::string FreeAsideName(const std::string& path, const char* tag) {
    const std::string base = path + "." + tag + "-" + Timestamp();
    std::string aside = base;
    for (int n = 2;; ++n) {
        bool taken = Exists(aside);
        for (const char* s : kSidecars)
            taken = taken || Exists(aside + s);
        if (!taken) return aside;
        aside = base + "-" + std::to_string(n);
    }
}

// Copies `path`, then its log, byte for byte to a free "<path>.before-repair-<time>[-n]".
// In that order the copy is whole: a checkpoint running meanwhile only writes pages into the
// main file that the log still holds, and the log itself changes only with our own commits.
std::string CopyAside(const std::string& path, std::string& error) {
    const std::string aside = FreeAsideName(path, "before-repair");
    std::error_code ec;
    fs::copy_file(path, aside, ec);
    if (!ec && Exists(path + "-wal")) fs::copy_file(path + "-wal", aside + "-wal", ec);
    if (ec) {
        error = ec.message();
        fs::remove(aside, ec);
        fs::remove(aside + "-wal", ec);
        return {};
    }
    return aside;
}

// Renames `path` and its sidecar files to a free "<path>.unreadable-<time>[-n]". Returns the new
// name, or empty (with `error`) when the main file could not be moved.
std::string MoveAside(const std::string& path, std::string& error) {
    const std::string aside = FreeAsideName(path, "unreadable");
    std::error_code ec;
    fs::rename(path, aside, ec);
    if (ec) {
        error = ec.message();
        return {};
    }
    // The log belongs to the file it was written for: a new file beside a stale log would
    // replay it.
    for (const char* s : kSidecars) {
        if (!Exists(path + s)) continue;
        fs::rename(path + s, aside + s, ec);
        if (ec) {
            error = "moved the file to " + Quoted(aside) + " but not its " + Quoted(path + s) + ": " +
                    ec.message();
            return {};
        }
    }
    return aside;
}

} // namespace

bool Prefs::Open(const std::string& path) {
    Close();
    _values.clear();
    _dirty.clear();
    _wipe = false;
    _saveRequested = false;
    _commitFailing = false;
    _unavailable = false;
    _repairCopyTried = false;
    _repairCopy.clear();
    _movedAside.clear();
    if (path.empty()) {
        _unavailable = true;
        LogError("preferences: no file named; keeping them in memory only");
        return false;
    }
    const fs::path parent = fs::path(path).parent_path();
    std::error_code ec;
    if (!parent.empty()) fs::create_directories(parent, ec);
    if (ec) {
        _unavailable = true;
        LogError("preferences: cannot create the folder " + Quoted(parent.string()) + ": " + ec.message() +
                 "; keeping them in memory only");
        return false;
    }

    std::string reason;
    OpenResult result = TryOpen(path, reason);
    if (result == OpenResult::Unreadable) {
        std::string error;
        const std::string aside = MoveAside(path, error);
        if (aside.empty()) {
            LogError("preferences: " + Quoted(path) + " is not a readable preference store (" + reason +
                     ") and could not be moved aside (" + error +
                     "); keeping them in memory only and leaving the file untouched");
            _unavailable = true;
            return false;
        }
        _movedAside = aside;
        LogWarning("preferences: " + Quoted(path) + " is not a readable preference store (" + reason +
                   "); moved it to " + Quoted(aside) + " and starting from defaults");
        result = TryOpen(path, reason);
    }
    if (result != OpenResult::Ok) {
        _db.reset();
        _values.clear();
        _unavailable = true;
        std::string readReason;
        if (ReadWithoutWriting(path, readReason)) {
            LogError("preferences: cannot write to " + Quoted(path) + " (" + reason +
                     "); playing on with the " + std::to_string(_values.size()) +
                     " values read from it, which will not be saved");
            return false;
        }
        LogError("preferences: cannot open " + Quoted(path) + " (" + reason +
                 "); keeping them in memory only and leaving the file untouched");
        return false;
    }
    _path = path;
    return true;
}

Prefs::SaveStatus Prefs::Status() const {
    if (_unavailable) return SaveStatus::Unavailable;
    if (_commitFailing) return SaveStatus::Failing;
    return SaveStatus::Ok;
}

void Prefs::ReportUnsoundValue(std::string_view what) {
    std::string note;
    if (_db && !_repairCopyTried) {
        _repairCopyTried = true;
        std::string error;
        _repairCopy = CopyAside(_path, error);
        note = _repairCopy.empty() ? "; could not keep a copy of the store (" + error + ")"
                                   : "; the store as it was is kept in " + Quoted(_repairCopy);
    }
    LogError("preferences: " + std::string(what) + note);
}

} // namespace engine
