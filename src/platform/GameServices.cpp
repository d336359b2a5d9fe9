/*
 * Keeps the best score per board and the highest percent per achievement in two maps, and copies
 * each improvement into SQLite with an upsert. The constructor opens the file with its schema and
 * a loader that fills the maps; from then on comparisons and listings use the maps, and the
 * database is only written. Completions run before the reporting call returns.
 */
#include "platform/GameServices.h"

#include "platform/Log.h"
#include "platform/SqliteFile.h"
#include "shared/Format.h"

#include <sqlite3.h>

#include <cmath>

namespace td {
namespace {

// Table names of their own, so the profile may share a file with the store without ever
// mixing with the game's keys.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS profile_scores(board TEXT PRIMARY KEY NOT NULL, score INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS profile_achievements(id TEXT PRIMARY KEY NOT NULL, percent REAL NOT NULL);";
constexpr const char* kSelectScores = "SELECT board, score FROM profile_scores";
constexpr const char* kSelectProgress = "SELECT id, percent FROM profile_achievements";
// Overwrites whatever is stored, so keeping the maximum depends on the caller comparing with its
// map first. Save binds ?1, the key; the callback it is given binds ?2.
constexpr const char* kUpsertScore =
    "INSERT INTO profile_scores(board, score) VALUES(?1, ?2) "
    "ON CONFLICT(board) DO UPDATE SET score = excluded.score";
constexpr const char* kUpsertProgress =
    "INSERT INTO profile_achievements(id, percent) VALUES(?1, ?2) "
    "ON CONFLICT(id) DO UPDATE SET percent = excluded.percent";

class LocalGameServices final : public GameServices {
public:
    LocalGameServices(const std::string& path, Log* log) : log_(log) {
        // Opened in the constructor body, not the initializer list: Load fills maps declared after
        // file_, and they exist only once the body starts.
        if (!path.empty())
            file_ = SqliteFile::Open(path, kSchema, [this](SqliteFile& f) { return Load(f); }, log);
    }

    void Initialize(const std::string&) override {}
    void Activate() override {}
    bool IsSignedIn() const override { return signedIn_; }
    void SignIn(std::function<void(bool)> done) override {
        signedIn_ = true;
        if (done) done(true);
    }
    void SignOut() override { signedIn_ = false; }

    void ReportProgress(const std::string& id, double percent, std::function<void(bool)> done) override {
        // NaN must not enter the map: every later comparison with it would be false, so that
        // achievement could never advance again.
        bool ok = std::isfinite(percent);
        if (ok) {
            // try_emplace leaves an existing entry alone. With 40 stored, a report of 25 writes
            // nothing and still completes with true, while 60 replaces it and is saved. The added
            // flag gets a first report of 0 saved too.
            auto [it, added] = progress_.try_emplace(id, percent);
            if (added || percent > it->second) {
                it->second = percent;
                ok = Save(kUpsertProgress, id, [&](sqlite3_stmt* st) { sqlite3_bind_double(st, 2, percent); });
            }
        }
        if (done) done(ok);
    }

    void ReportScore(int64_t score, const std::string& board, std::function<void(bool)> done) override {
        bool ok = true;
        // A board's first score counts even when it is zero or negative, because added is tested
        // before the comparison.
        auto [it, added] = scores_.try_emplace(board, score);
        if (added || score > it->second) {
            it->second = score;
            ok = Save(kUpsertScore, board, [&](sqlite3_stmt* st) { sqlite3_bind_int64(st, 2, score); });
        }
        if (done) done(ok);
    }

    void ShowAchievementsUI() override {
        Say("Achievements: " + std::to_string(progress_.size()) + " reported");
        for (const auto& [id, percent] : progress_) Say("  " + id + " " + ShortestText(percent) + "%");
    }
    void ShowLeaderboardUI() override {
        Say("Leaderboards: " + std::to_string(scores_.size()) + " boards");
        for (const auto& [board, score] : scores_) Say("  " + board + " " + std::to_string(score));
    }

private:
    // Returns an SQLite result code, SQLITE_OK only when both tables were read to the end. The
    // maps are emptied first, so a repeated call does not mix old rows with new ones.
    int Load(SqliteFile& f) {
        scores_.clear();
        progress_.clear();
        sqlite3_stmt* st = f.Statement(kSelectScores);
        if (!st) return sqlite3_errcode(f.db());
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) scores_[SqliteFile::Text(st, 0)] = sqlite3_column_int64(st, 1);
        // Reset before rc is examined, so the statement is not left in mid-read on the error path
        // either.
        sqlite3_reset(st);
        if (rc != SQLITE_DONE) return rc;
        st = f.Statement(kSelectProgress);
        if (!st) return sqlite3_errcode(f.db());
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) progress_[SqliteFile::Text(st, 0)] = sqlite3_column_double(st, 1);
        sqlite3_reset(st);
        return rc == SQLITE_DONE ? SQLITE_OK : rc;
    }

    template <class Bind>
    bool Save(const char* sql, const std::string& key, Bind bind) {
        // Without a file the maps are the whole profile, so there is no write that could fail.
        if (!file_) return true;
        sqlite3_stmt* st = file_->Statement(sql);
        if (!st) return false;
        // SQLITE_STATIC makes SQLite read the key's bytes in place, so key has to outlive the step
        // below. The next Save binds a new key before it steps.
        sqlite3_bind_text(st, 1, key.data(), int(key.size()), SQLITE_STATIC);
        bind(st);
        int rc = sqlite3_step(st);
        sqlite3_reset(st);
        if (rc != SQLITE_DONE) Say("Profile write failed (" + std::string(sqlite3_errstr(rc)) + ")");
        return rc == SQLITE_DONE;
    }

    void Say(const std::string& line) {
        if (log_) log_->Write(line);
    }

    Log* log_;
    std::unique_ptr<SqliteFile> file_;
    bool signedIn_ = false;
    std::map<std::string, int64_t> scores_;
    std::map<std::string, double> progress_;
};

}  // namespace

std::unique_ptr<GameServices> MakeLocalGameServices(const std::string& profilePath, Log* log) {
    return std::make_unique<LocalGameServices>(profilePath, log);
}

}  // namespace td
