#pragma once
// Analytics event logger.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace td {

class Analytics {
public:
    virtual ~Analytics() = default;
    // Asynchronous start-up check; done runs later on the main thread (from PumpCallbacks).
    virtual void CheckDependencies(std::function<void(bool available)> done) = 0;
    virtual void SetCollectionEnabled(bool on) = 0;
    virtual void LogEvent(const std::string& name) = 0;
    // Runs pending completions; the engine calls it once per frame.
    virtual void PumpCallbacks() = 0;
};

class Clock;

// Desktop form: appends {"event": NAME, "ticks": N} lines to a JSON-lines file while
// collection is on (it starts off, as the game switches it on after the check). ticks come
// from clock, or from the system clock when none is given.
std::unique_ptr<Analytics> MakeFileAnalytics(const std::string& path, const Clock* clock = nullptr);

class RecordingAnalytics : public Analytics {
public:
    void CheckDependencies(std::function<void(bool)> done) override { pending.push_back(std::move(done)); }
    void SetCollectionEnabled(bool on) override { enabled = on; }
    void LogEvent(const std::string& name) override { events.push_back(name); }
    void PumpCallbacks() override {
        auto p = std::move(pending);
        pending.clear();
        for (auto& f : p) if (f) f(available);
    }
    bool enabled = false, available = true;
    std::vector<std::string> events;
    std::vector<std::function<void(bool)>> pending;
};

}  // namespace td
