#pragma once
// The game-services platform: sign-in, achievements, leaderboards.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace td {

class GameServices {
public:
    virtual ~GameServices() = default;
    virtual void Initialize(const std::string& clientConfig) = 0;
    virtual void Activate() = 0;
    virtual bool IsSignedIn() const = 0;
    virtual void SignIn(std::function<void(bool ok)> done) = 0;
    virtual void SignOut() = 0;
    virtual void ReportProgress(const std::string& achievementId, double percent,
                                std::function<void(bool ok)> done = {}) = 0;
    virtual void ReportScore(int64_t score, const std::string& leaderboardId,
                             std::function<void(bool ok)> done = {}) = 0;
    virtual void ShowAchievementsUI() = 0;
    virtual void ShowLeaderboardUI() = 0;
};

class Log;

// Desktop form: a local profile. Sign-in always succeeds; the best score per board and the
// highest progress per achievement are kept in tables of their own in the SQLite file at
// profilePath (which may be the store's file), never among the game's keys. An empty path
// keeps them in memory. The two screens are written to log.
std::unique_ptr<GameServices> MakeLocalGameServices(const std::string& profilePath, Log* log = nullptr);

// Records every call, for tests.
class RecordingGameServices : public GameServices {
public:
    struct Score { int64_t score; std::string board; };
    struct Progress { std::string id; double percent; };
    void Initialize(const std::string&) override { initialized = true; }
    void Activate() override { activated = true; }
    bool IsSignedIn() const override { return signedIn; }
    void SignIn(std::function<void(bool)> done) override {
        signedIn = signInResult;
        if (done) done(signInResult);
    }
    void SignOut() override { signedIn = false; }
    void ReportProgress(const std::string& id, double percent, std::function<void(bool)> done) override {
        progress.push_back({id, percent});
        if (done) done(true);
    }
    void ReportScore(int64_t score, const std::string& board, std::function<void(bool)> done) override {
        scores.push_back({score, board});
        if (done) done(true);
    }
    void ShowAchievementsUI() override { ++achievementScreens; }
    void ShowLeaderboardUI() override { ++leaderboardScreens; }

    bool initialized = false, activated = false, signedIn = false, signInResult = true;
    std::vector<Score> scores;
    std::vector<Progress> progress;
    int achievementScreens = 0, leaderboardScreens = 0;
};

}  // namespace td
