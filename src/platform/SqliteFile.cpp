/*
 * Opens a SQLite file, proves it usable, and then runs cached statements and transactions on it.
 * Opening goes through settings, integrity check, schema and the caller's load in that order, and
 * the first failing code decides between giving up and moving the file aside for one fresh try.
 * Afterwards callers get statements from a cache owned by the object, so those pointers are valid
 * for as long as it lives.
 */
#include "platform/SqliteFile.h"

#include "platform/Log.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <sys/stat.h>

namespace td {
namespace {

namespace fs = std::filesystem;

// Result codes that say the file's contents are not ours to read; everything else (busy,
// no memory, no permission, disk full) is a passing condition that never justifies moving it.
bool MeansDamaged(int rc) {
    // The low byte is the primary code, so extended codes are judged by their family: 779
    // (SQLITE_CORRUPT_INDEX) & 0xff is 11, SQLITE_CORRUPT.
    switch (rc & 0xff) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_FORMAT:
    // Covers SQL that does not fit the file, such as a load query naming a column its table lacks.
    case SQLITE_ERROR:
    case SQLITE_MISMATCH:
        return true;
    default:
        return false;
    }
}

// Negative, so it cannot collide with a SQLite result code. MeansDamaged does not recognise it,
// which is why Open tests for it separately.
constexpr int kDamagedIntegrity = -1;  // integrity_check answered something other than "ok"

// Appends exactly two digits for 0 to 99, so 7 becomes "07" and the time text keeps a fixed width.
void Put2(std::string& out, int v) {
    out += char('0' + v / 10 % 10);
    out += char('0' + v % 10);
}

// Local time as "YYYYMMDD-HHMMSS", for the name of a file moved aside.
std::string TimeText() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    std::string s = std::to_string(tm.tm_year + 1900);
    Put2(s, tm.tm_mon + 1);
    Put2(s, tm.tm_mday);
    s += '-';
    Put2(s, tm.tm_hour);
    Put2(s, tm.tm_min);
    Put2(s, tm.tm_sec);
    return s;
}

bool Exists(const std::string& p) {
    struct stat st;
    // lstat does not follow links, so a dangling symlink still counts as a name in use.
    return lstat(p.c_str(), &st) == 0;
}

int Integrity(sqlite3* db) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr);
    if (rc != SQLITE_OK) return rc;
    // A healthy database answers with the single row "ok"; otherwise the rows describe problems,
    // so the first row settles it.
    rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(st, 0);
        rc = text && std::strcmp(reinterpret_cast<const char*>(text), "ok") == 0 ? SQLITE_OK
                                                                                   : kDamagedIntegrity;
    }
    sqlite3_finalize(st);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

int Pragma(sqlite3* db, const char* sql) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    if (rc != SQLITE_OK) return rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {}
    sqlite3_finalize(st);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

std::string Describe(int rc) {
    return rc == kDamagedIntegrity ? std::string("integrity check failed") : std::string(sqlite3_errstr(rc));
}

void Say(Log* log, const std::string& line) {
    if (log) log->Write(line);
}

// Renames the file and its write-ahead log out of the way; the shared-memory index is
// derived data and is simply dropped. Returns the new name, or empty on failure.
std::string MoveAside(const std::string& path) {
    std::string base = path + ".damaged-" + TimeText();
    std::string aside = base;
    // Both target names must be free, since rename would replace an existing file. A second move
    // within the same second gets "-2", the next "-3".
    for (int n = 2; Exists(aside) || Exists(aside + "-wal"); ++n) aside = base + "-" + std::to_string(n);
    // A main file that is already gone is accepted, so that a log left without it is still moved.
    if (std::rename(path.c_str(), aside.c_str()) != 0 && errno != ENOENT) return {};
    std::string wal = path + "-wal";
    // A log left here would sit beside the fresh database under the very name SQLite looks for.
    if (Exists(wal) && std::rename(wal.c_str(), (aside + "-wal").c_str()) != 0) return {};
    std::remove((path + "-shm").c_str());
    return aside;
}

}  // namespace

std::unique_ptr<SqliteFile> SqliteFile::Open(const std::string& path, const char* schema,
                                             const std::function<int(SqliteFile&)>& load, Log* log) {
    std::error_code ec;
    fs::path parent = fs::path(path).parent_path();
    if (!parent.empty()) fs::create_directories(parent, ec);
    if (ec) {
        Say(log, "Store folder " + parent.string() + " cannot be created (" + ec.message() +
                     "); nothing will be saved");
        return nullptr;
    }
    // The second pass runs just once, on the fresh file, after the first pass has moved a damaged
    // one aside.
    for (int attempt = 0; attempt < 2; ++attempt) {
        sqlite3* db = nullptr;
        // SQLite does not read the contents yet, so damage shows up at the steps below. A failure
        // here leaves the file where it is.
        int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        if (rc != SQLITE_OK) {
            // A failed open usually still hands back a handle that must be closed; closing null
            // does nothing.
            sqlite3_close(db);
            Say(log, "Store " + path + " cannot be opened (" + Describe(rc) + "); nothing will be saved");
            return nullptr;
        }
        // Owns the connection from here on, so the later exits need no explicit close.
        std::unique_ptr<SqliteFile> file(new SqliteFile(db, path));
        // Short: a frame must not stall long on a second copy of the game holding the lock; a
        // commit that loses is retried with the next frame.
        sqlite3_busy_timeout(db, 250);
        rc = Pragma(db, "PRAGMA journal_mode=WAL");
        if (rc == SQLITE_OK) rc = Pragma(db, "PRAGMA synchronous=NORMAL");
        // Checked before the schema runs, so no table is created in a file that fails the check.
        if (rc == SQLITE_OK) rc = Integrity(db);
        if (rc == SQLITE_OK) rc = sqlite3_exec(db, schema, nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK) rc = load(*file);
        if (rc == SQLITE_OK) return file;
        // Finalizes the statements load may have cached and closes the connection before the file
        // is renamed.
        file.reset();
        if (!MeansDamaged(rc) && rc != kDamagedIntegrity) {
            Say(log, "Store " + path + " cannot be used (" + Describe(rc) + "); nothing will be saved");
            return nullptr;
        }
        if (attempt > 0) break;
        std::string aside = MoveAside(path);
        if (aside.empty()) {
            Say(log, "Store " + path + " is damaged (" + Describe(rc) +
                         ") and cannot be moved aside; nothing will be saved");
            return nullptr;
        }
        Say(log, "Store " + path + " is damaged (" + Describe(rc) + "); moved to " + aside +
                     ", starting empty");
    }
    Say(log, "Store " + path + " cannot be started; nothing will be saved");
    return nullptr;
}

SqliteFile::~SqliteFile() {
    // Statements go first: sqlite3_close refuses with SQLITE_BUSY while any is left, and the
    // connection would stay open.
    for (auto& [sql, st] : statements_) sqlite3_finalize(st);
    sqlite3_close(db_);
}

sqlite3_stmt* SqliteFile::Statement(const char* sql) {
    // The map hashes the pointer, not the characters, so equal text at another address is compiled
    // again.
    auto it = statements_.find(sql);
    if (it != statements_.end()) {
        sqlite3_reset(it->second);
        sqlite3_clear_bindings(it->second);
        return it->second;
    }
    sqlite3_stmt* st = nullptr;
    // A failed compile is not cached, so the next call tries again; callers read the reason from
    // sqlite3_errcode.
    if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr) != SQLITE_OK) {
        sqlite3_finalize(st);
        return nullptr;
    }
    statements_.emplace(sql, st);
    return st;
}

std::string SqliteFile::Text(sqlite3_stmt* st, int col) {
    // The pointer is fetched before the length, the order SQLite asks for. NULL and zero-length
    // values both give a null pointer and so an empty string.
    const void* p = sqlite3_column_blob(st, col);
    return p ? std::string(static_cast<const char*>(p), size_t(sqlite3_column_bytes(st, col))) : std::string();
}

int SqliteFile::Run(const char* sql) {
    sqlite3_stmt* st = Statement(sql);
    if (!st) return sqlite3_errcode(db_);
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {}
    // Ends the execution, so the cached statement does not keep a read or lock open.
    sqlite3_reset(st);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

int SqliteFile::Transaction(const std::function<int()>& body) {
    // Takes the write lock up front, so a busy database is reported before body has run.
    int rc = Run("BEGIN IMMEDIATE");
    if (rc != SQLITE_OK) return rc;
    rc = body();
    if (rc == SQLITE_OK) rc = Run("COMMIT");
    // A failed COMMIT can leave the transaction open, while some errors make SQLite roll back by
    // itself; autocommit tells which. The ROLLBACK result is dropped so that the caller sees the
    // first failure.
    if (rc != SQLITE_OK && !sqlite3_get_autocommit(db_)) Run("ROLLBACK");
    return rc;
}

}  // namespace td
