#include "platform/Analytics.h"

#include "platform/Clock.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>

namespace td {
namespace {

class FileAnalytics final : public Analytics {
public:
    FileAnalytics(const std::string& path, const Clock* clock) : path_(path), clock_(clock) {
        if (!clock_) {
            ownClock_ = MakeSystemClock();
            clock_ = ownClock_.get();
        }
    }

    // Nothing to wait for on the desktop, but the answer still arrives on a later frame, as
    // the game expects of this check.
    void CheckDependencies(std::function<void(bool)> done) override { pending_.push_back(std::move(done)); }
    void SetCollectionEnabled(bool on) override { enabled_ = on; }

    void LogEvent(const std::string& name) override {
        if (!enabled_ || path_.empty()) return;
        if (!out_.is_open()) {
            std::error_code ec;
            std::filesystem::path parent = std::filesystem::path(path_).parent_path();
            if (!parent.empty()) std::filesystem::create_directories(parent, ec);
            out_.open(path_, std::ios::binary | std::ios::app);
            if (!out_) return;
        }
        nlohmann::json line = {{"event", name}, {"ticks", clock_->NowTicks()}};
        // Invalid UTF-8 in a name is replaced rather than thrown on.
        out_ << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
        out_.flush();
    }

    void PumpCallbacks() override {
        auto due = std::move(pending_);
        pending_.clear();
        for (auto& f : due)
            if (f) f(true);
    }

private:
    std::string path_;
    const Clock* clock_;
    std::unique_ptr<Clock> ownClock_;
    std::ofstream out_;
    bool enabled_ = false;
    std::vector<std::function<void(bool)>> pending_;
};

}  // namespace

std::unique_ptr<Analytics> MakeFileAnalytics(const std::string& path, const Clock* clock) {
    return std::make_unique<FileAnalytics>(path, clock);
}

}  // namespace td
