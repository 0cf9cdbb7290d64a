#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/core/Delegate.h"
#include "engine/core/Subscription.h"

namespace engine {

// The key-value preference store: integers, floats and texts by key. Values live in memory;
// Save() asks for the changed keys to reach disk at the end of the current frame.
// Without an open file the store is memory-only (tests, headless runs that ask for it).
//
// On disk the store is an SQLite database in WAL mode. All keys changed since the last commit
// go to disk in one transaction, so a killed process leaves the file as it was after some
// earlier commit: it loses at most the changes since then, and the file is never corrupted.
// Main thread only (a worker thread of its own folds the log back into the file between frames).
class Prefs {
public:
    Prefs();
    Prefs(const Prefs&) = delete;
    Prefs& operator=(const Prefs&) = delete;
    // Closes the file, committing every changed key (the process-wide store does so at exit).
    ~Prefs();

    // The process-wide store.
    static Prefs& Get();

    int GetInt(std::string_view key, int defaultValue = 0) const;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
    // Setting a key to the value and kind it already holds changes nothing. A change made inside
    // a running frame reaches disk at the end of that frame, with or without Save().
    void SetInt(std::string_view key, int value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);
    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();
    // Asks for the changed keys (set or deleted since the last commit) to reach disk. Inside a
    // running frame they are committed once, at the end of that frame, however often Save() is
    // called; outside a frame (no World, or between World::Step calls) they are committed now.
    // A commit that fails is retried at the end of every later frame until it succeeds.
    void Save();

    // --- Values written at commit time ---
    // `write` runs at the start of every commit: the end of a frame, CommitNow (the app going to
    // the background), Close and exit. An owner that keeps a value in memory and changes it many
    // times a frame marks it changed, calls Save() and writes it from `write`, so the value is
    // written once per commit and every commit carries its latest form. Writers run newest
    // first; one stays until `into` goes.
    void SubscribeBeforeCommit(Action write, Subscription& into);

    using Value = std::variant<int, float, std::string>;
    std::optional<Value> Find(std::string_view key) const;

    // --- The file ---
    // The file to use when the command line names none: $GEARSTACK_PREFS if set, else
    // $XDG_DATA_HOME/gearstack/prefs.db (an absolute XDG_DATA_HOME), else prefs.db in SDL's
    // per-app preference folder (~/.local/share/gearstack/ on Linux, the app's internal storage
    // on Android; SDL creates it), else ~/.local/share/gearstack/prefs.db. Empty when no home
    // directory is known.
    static std::string DefaultPath();
    // Closes any open file (committing it), creates missing directories, opens `path` and
    // replaces the values in memory with the file's. A file that is not a readable preference
    // store is renamed aside ("<path>.unreadable-<time>", with its -wal and -shm files), which
    // is logged, and the store starts empty in a new file. Returns false when the file cannot be
    // opened for writing (a read-only folder, a full disk): the values it holds are then read
    // if they can be, the store keeps them in memory only, the file is left untouched and
    // Status() is Unavailable.
    bool Open(const std::string& path);
    // Commits every changed key, then closes the file; the values stay in memory.
    void Close();
    bool IsOpen() const;
    // The open file, or empty.
    const std::string& Path() const { return _path; }
    // Where the last Open moved an unreadable file, or empty.
    const std::string& MovedAsidePath() const { return _movedAside; }

    // Commits the changed keys now, in or out of a frame. Returns false when the commit failed;
    // the keys then stay changed and the next commit retries them. True when nothing was due
    // or the store is memory-only.
    bool CommitNow();
    // Transactions committed to disk since the process started (tests, benchmarks).
    uint64_t CommitCount() const { return _commitCount; }
    // Whether keys changed since the last commit.
    bool HasUncommittedChanges() const { return _wipe || !_dirty.empty(); }
    // Runs SQLite's full integrity check on the open file; false when closed or damaged.
    bool CheckIntegrity();

    // Whether changes reach disk.
    enum class SaveStatus {
        Ok,          // they do, or the store was never given a file
        Failing,     // the last commit failed (a full disk); changes stay pending, retried every frame
        Unavailable, // the last Open could not get a writable file: changes stay in memory
    };
    SaveStatus Status() const;

    // --- Values that make no sense ---
    // Logs `what` (the key, the value found and the value used instead) as an error. The first
    // report for an open file copies it byte for byte, with its log, to
    // "<path>.before-repair-<time>" so that what was stored can be looked at later; the caller
    // then replaces the value, which reaches disk no earlier than the end of the frame.
    void ReportUnsoundValue(std::string_view what);
    // Where the first report copied the open file, or empty.
    const std::string& RepairCopyPath() const { return _repairCopy; }

private:
    struct Db;
    enum class OpenResult;
    // The World system that commits, after each frame's deferred destruction, the stores saved
    // during the frame.
    struct FrameCommit;

    void Store(std::string_view key, Value v);
    void MarkDirty(const std::string& key);
    void ClearDirty();
    void UnsubscribeBeforeCommit(Action write);
    void RequestCommitAtEndOfFrame();
    bool Commit();
    OpenResult TryOpen(const std::string& path, std::string& reason);
    bool ReadWithoutWriting(const std::string& path, std::string& reason);
    int WriteChanges(std::string& error);

    std::map<std::string, Value, std::less<>> _values;
    // Keys set or deleted since the last commit; a key missing from _values is deleted on disk.
    std::set<std::string, std::less<>> _dirty;
    // Nodes of _dirty kept from earlier commits, so that marking the same keys every frame
    // allocates nothing.
    std::vector<std::set<std::string, std::less<>>::node_type> _spareDirty;
    std::vector<Action> _beforeCommit;
    SubscriptionAnchor _beforeCommitAnchor;
    // DeleteAll since the last commit: the whole table goes first.
    bool _wipe = false;
    bool _saveRequested = false;

    std::unique_ptr<Db> _db;
    std::string _path;
    std::string _movedAside;
    uint64_t _commitCount = 0;
    bool _commitFailing = false;
    bool _unavailable = false;
    // A copy was attempted for the open file (once, even when it failed).
    bool _repairCopyTried = false;
    std::string _repairCopy;
};

} // namespace engine
