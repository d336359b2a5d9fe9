#include "platform/Clock.h"

#include <cmath>
#include <ctime>

namespace td {
namespace {

// 0001-01-01 to 1970-01-01 in ticks.
constexpr uint64_t kUnixEpochTicks = 621'355'968'000'000'000ULL;

class SystemClock final : public Clock {
public:
    uint64_t NowTicks() const override {
        timespec ts{};
        clock_gettime(CLOCK_REALTIME, &ts);
        std::tm tm{};
        localtime_r(&ts.tv_sec, &tm);
        int64_t localSeconds = int64_t(ts.tv_sec) + int64_t(tm.tm_gmtoff);
        return kUnixEpochTicks + uint64_t(localSeconds * int64_t(kTicksPerSecond)) + uint64_t(ts.tv_nsec / 100);
    }
};

}  // namespace

std::unique_ptr<Clock> MakeSystemClock() { return std::make_unique<SystemClock>(); }

void FakeClock::AdvanceSeconds(double seconds) {
    double delta = std::round(seconds * double(kTicksPerSecond));
    if (delta >= 0) {
        ticks_ += uint64_t(delta);
    } else {
        // A clock moved back past year 1 stops there rather than wrapping to the far future.
        uint64_t back = uint64_t(-delta);
        ticks_ = back > ticks_ ? 0 : ticks_ - back;
    }
}

}  // namespace td
