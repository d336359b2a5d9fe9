#pragma once
// The headless runner: the game without a window, driven by one command per line.
// Scenario scripts run through tapdelve-run; tests create a Runner in-process.
#include "engine/Engine.h"

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <stdexcept>
#include <string>

namespace td {

// A malformed line, an unknown command, a missing target or a malformed value. The message
// names no line; Run adds "line N: ".
class RunnerError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// 2026-01-01 12:00:00 local.
uint64_t DefaultRunnerClock();

struct RunnerOptions {
    std::string storePath;                   // empty: an in-memory store
    uint64_t seed = 1;
    uint64_t clockTicks = DefaultRunnerClock();
    std::string dataDir;                     // empty: the game's data/
};

class Runner {
public:
    explicit Runner(RunnerOptions options = {});
    ~Runner();
    Runner(const Runner&) = delete;
    Runner& operator=(const Runner&) = delete;

    // Runs every line of the script, writing prints to out (flushed per line) and errors to
    // err. Returns 0, or 2 after the first failing line. The store is flushed at the end.
    int Run(std::istream& script, std::ostream& out, std::ostream& err);

    // Runs one line and returns what it printed (each printed line ends in '\n'; blank and
    // comment lines print nothing). Throws RunnerError, or SceneError from `load`.
    std::string Execute(const std::string& line);
    // Execute("print " + what) without the line end: Print("pref Gold") -> "int 3".
    std::string Print(const std::string& what);

    bool quitted() const { return quitted_; }  // `quit` ran; later lines are ignored by Run
    void Flush();                              // commits the store

    World& world() { return *world_; }
    Services& services() { return *services_; }
    Prefs& prefs() { return *prefs_; }
    FakeClock& clock() { return clock_; }
    Random& random() { return random_; }
    const RunnerOptions& options() const { return options_; }
    // The recording services behind an in-memory run (null for the desktop forms of --store).
    RecordingAnalytics* recordedAnalytics() const { return recAnalytics_; }
    RecordingLinks* recordedLinks() const { return recLinks_; }
    RecordingNotifications* recordedNotifications() const { return recNotifications_; }

    static constexpr double kFrameTime = 1.0 / 60.0;
    // Runs n frames of kFrameTime, moving the clock along.
    void Frames(int n);

private:
    struct Commands;
    friend struct Commands;

    RunnerOptions options_;
    std::unique_ptr<Prefs> prefs_;
    FakeClock clock_;
    Random random_;
    Localization loc_;
    std::unique_ptr<GameServices> games_;
    std::unique_ptr<Analytics> analytics_;
    std::unique_ptr<Links> links_;
    std::unique_ptr<Notifications> notifications_;
    StderrLog log_;
    RecordingAnalytics* recAnalytics_ = nullptr;
    RecordingLinks* recLinks_ = nullptr;
    RecordingNotifications* recNotifications_ = nullptr;
    std::unique_ptr<Services> services_;
    std::unique_ptr<World> world_;
    uint64_t framesRun_ = 0;  // the clock moves by exact sixtieths of a second
    bool quitted_ = false;
};

}  // namespace td
