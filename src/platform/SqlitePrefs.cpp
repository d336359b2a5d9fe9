/*
 * Backs the in-memory map with a SQLite table. The constructor fills the map from the table, reads
 * are then served from the map, and writes change the map and note the key. A commit turns the
 * noted keys into rows by looking up their current values, so several writes to one key cost one
 * statement. Without a usable file the same object works from memory and commits do nothing.
 */
#include "platform/MirrorPrefs.h"
#include "platform/Log.h"
#include "platform/SqliteFile.h"

#include <sqlite3.h>

#include <limits>
#include <unordered_set>

namespace td {
namespace {

// Stored type of a row; the value column has no affinity, so SQLite keeps what it is given.
enum StoredType : int { kInt = 0, kFloat = 1, kString = 2 };

// The type column holds the StoredType numbers, so renumbering them would misread existing files.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS prefs("
    "key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value) WITHOUT ROWID";
constexpr const char* kSelectAll = "SELECT key, type, value FROM prefs";
// Type and value are replaced together, so a key that changes type cannot keep a stale tag.
constexpr const char* kUpsert =
    "INSERT INTO prefs(key, type, value) VALUES(?1, ?2, ?3) "
    "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value";
constexpr const char* kDeleteOne = "DELETE FROM prefs WHERE key = ?1";
constexpr const char* kDeleteAll = "DELETE FROM prefs";

// Writes go to the mirror at once; the keys a frame touched are written out together, as one
// transaction, when the frame ends.
class SqlitePrefs final : public MirrorPrefs {
public:
    SqlitePrefs(const std::string& path, Log* log) : log_(log) {
        // Load runs before file_ is assigned and must use the file it is handed. It fills values_
        // directly, so loaded keys are not marked as touched.
        file_ = SqliteFile::Open(path, kSchema, [this](SqliteFile& f) { return Load(f); }, log);
    }
    // Runs while this class's members are still alive, so the last pending writes get one more
    // commit attempt.
    ~SqlitePrefs() override { Flush(); }

    void CommitFrame() override { Commit(); }
    void Flush() override { Commit(); }

protected:
    void Touched(const std::string& key) override {
        // Without a file nothing would ever empty the set, so keys are not collected.
        if (file_) touched_.insert(key);
    }
    void Cleared() override {
        if (!file_) return;
        clearAll_ = true;
        // Earlier keys no longer matter because the whole table goes. Set a, DeleteAll, set b
        // commits as one delete of everything and one upsert of b.
        touched_.clear();
    }

private:
    int Load(SqliteFile& f) {
        // Open may call this again on a fresh file after a damaged one, and rows read before the
        // failure must not survive.
        values_.clear();
        sqlite3_stmt* st = f.Statement(kSelectAll);
        if (!st) return sqlite3_errcode(f.db());
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            std::string key = SqliteFile::Text(st, 0);
            int type = sqlite3_column_int(st, 1);
            bool null = sqlite3_column_type(st, 2) == SQLITE_NULL;
            if (type == kInt) {
                // Read as 64 bits so that the range test sees the real number: 2147483648 is
                // skipped rather than wrapped to a negative value.
                sqlite3_int64 v = sqlite3_column_int64(st, 2);
                if (!null && v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max())
                    values_.insert_or_assign(std::move(key), int32_t(v));
            } else if (type == kFloat) {
                // SQLite keeps a NaN as NULL; it comes back as NaN so that it still reads as missing.
                float v = null ? std::numeric_limits<float>::quiet_NaN() : float(sqlite3_column_double(st, 2));
                values_.insert_or_assign(std::move(key), v);
            } else if (type == kString) {
                values_.insert_or_assign(std::move(key), SqliteFile::Text(st, 2));
            }
        }
        sqlite3_reset(st);
        return rc == SQLITE_DONE ? SQLITE_OK : rc;
    }

    int WriteKey(const std::string& key) {
        auto it = values_.find(key);
        // The map decides the statement: a key set and then deleted in the same frame is absent
        // here and becomes a delete.
        sqlite3_stmt* st = file_->Statement(it == values_.end() ? kDeleteOne : kUpsert);
        if (!st) return sqlite3_errcode(file_->db());
        // SQLITE_STATIC makes no copy, so the key and the string value must stay unchanged until
        // the step below has run.
        sqlite3_bind_text(st, 1, key.data(), int(key.size()), SQLITE_STATIC);
        if (it != values_.end()) {
            const Value& v = it->second;
            if (auto* i = std::get_if<int32_t>(&v)) {
                sqlite3_bind_int(st, 2, kInt);
                sqlite3_bind_int(st, 3, *i);
            } else if (auto* f = std::get_if<float>(&v)) {
                sqlite3_bind_int(st, 2, kFloat);
                sqlite3_bind_double(st, 3, *f);
            } else {
                const std::string& s = std::get<std::string>(v);
                sqlite3_bind_int(st, 2, kString);
                sqlite3_bind_text(st, 3, s.data(), int(s.size()), SQLITE_STATIC);
            }
        }
        int rc = sqlite3_step(st);
        sqlite3_reset(st);
        return rc == SQLITE_DONE ? SQLITE_OK : rc;
    }

    void Commit() {
        if (!file_ || (!clearAll_ && touched_.empty())) return;
        int rc = file_->Transaction([this] {
            if (clearAll_) {
                // Comes before the upserts, or it would wipe the rows written after the DeleteAll.
                if (int rc = file_->Run(kDeleteAll); rc != SQLITE_OK) return rc;
            }
            for (const std::string& key : touched_) {
                if (int rc = WriteKey(key); rc != SQLITE_OK) return rc;
            }
            return int(SQLITE_OK);
        });
        if (rc == SQLITE_OK) {
            // Pending state is dropped only after COMMIT succeeded; a rollback leaves it all in
            // place for another attempt.
            clearAll_ = false;
            touched_.clear();
            failing_ = false;
        } else if (!failing_) {
            // The writes stay pending and go out with the next frame's.
            failing_ = true;
            if (log_) log_->Write("Store commit failed (" + std::string(sqlite3_errstr(rc)) + "); will retry");
        }
    }

    Log* log_;
    std::unique_ptr<SqliteFile> file_;
    std::unordered_set<std::string> touched_;
    bool clearAll_ = false;
    // Set by the first failed commit and reset by the next success, so a run of failures logs one
    // line.
    bool failing_ = false;
};

}  // namespace

std::unique_ptr<Prefs> MakeSqlitePrefs(const std::string& path, Log* log) {
    return std::make_unique<SqlitePrefs>(path, log);
}

}  // namespace td
