#pragma once

// Helpers shared by the preference store's tests: a temporary folder, a log capture, and a raw
// SQLite connection that checks the file independently of the store.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <sqlite3.h>
#include <sys/mount.h>
#include <unistd.h>

#include "engine/core/Log.h"
#include "tests/common/LogCapture.h"
#include "tests/common/TempDir.h"

namespace prefs_test {

namespace fs = std::filesystem;

// The prefs tests' folders carry their own prefix.
class TempDir : public engine::testing::TempDir {
public:
    TempDir() : engine::testing::TempDir("gs-prefs") {}
};

// A small tmpfs of its own, to fill up or make read-only. Mounting needs root; without it
// Mounted() is false and the test skips.
class SmallDisk {
public:
    explicit SmallDisk(size_t bytes) {
        const std::string options = "size=" + std::to_string(bytes);
        _mounted = geteuid() == 0 && mount("tmpfs", _dir.Path().c_str(), "tmpfs", 0, options.c_str()) == 0;
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    ~SmallDisk() {
        if (_mounted) umount2(_dir.Path().c_str(), MNT_DETACH);
    }
    bool Mounted() const { return _mounted; }
    std::string File(std::string_view name) const { return _dir.File(name); }
    bool MakeReadOnly() {
        return mount(nullptr, _dir.Path().c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }
    // Writes a filler file until the disk refuses more; returns its size.
    size_t Fill() {
        const std::string filler = File("filler");
        FILE* f = std::fopen(filler.c_str(), "ab");
        if (!f) return 0;
        std::setvbuf(f, nullptr, _IONBF, 0);
        static const std::vector<char> block(512, 'x');
        size_t written = 0;
        while (std::fwrite(block.data(), 1, block.size(), f) == block.size())
            written += block.size();
        std::fclose(f);
        return written;
    }
    void FreeSpace() { fs::remove(File("filler")); }

private:
    TempDir _dir;
    bool _mounted = false;
};

using engine::testing::LogCapture;

inline std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

inline void WriteBytes(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

// A second, independent connection to a store's file.
class RawDb {
public:
    // `keepLog`: closing leaves the write-ahead log as it is instead of folding it back.
    explicit RawDb(const std::string& path, bool keepLog = false) {
        if (sqlite3_open_v2(path.c_str(), &_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            const std::string error = sqlite3_errmsg(_db);
            sqlite3_close(_db);
            throw std::runtime_error("cannot open " + path + ": " + error);
        }
        if (keepLog) sqlite3_db_config(_db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    }
    RawDb(const RawDb&) = delete;
    RawDb& operator=(const RawDb&) = delete;
    ~RawDb() { sqlite3_close(_db); }

    // Runs SQL written by the test itself (never built from stored values).
    int Exec(const char* sql) { return sqlite3_exec(_db, sql, nullptr, nullptr, nullptr); }

    // The first column of every row, as text ("" for NULL).
    std::vector<std::string> Column(const char* sql) {
        std::vector<std::string> out;
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(_db, sql, -1, &s, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string("query failed: ") + sqlite3_errmsg(_db));
        int rc;
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
            const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
            out.emplace_back(t ? std::string(t, size_t(sqlite3_column_bytes(s, 0))) : std::string());
        }
        sqlite3_finalize(s);
        if (rc != SQLITE_DONE) throw std::runtime_error(std::string("query failed: ") + sqlite3_errmsg(_db));
        return out;
    }

    bool IntegrityOk() {
        const auto rows = Column("PRAGMA integrity_check");
        return rows.size() == 1 && rows[0] == "ok";
    }

private:
    sqlite3* _db = nullptr;
};

} // namespace prefs_test
