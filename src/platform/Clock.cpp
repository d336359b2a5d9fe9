#include "platform/Clock.h"

#include <cmath>
#include <cstdint>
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
    if (std::isnan(delta)) return;
    // Moves beyond the tick range saturate: converting such a double to 64 bits is undefined.
    constexpr double kTickRange = 18446744073709551616.0;  // 2^64
    const uint64_t steps = std::fabs(delta) >= kTickRange ? UINT64_MAX : uint64_t(std::fabs(delta));
    if (delta >= 0) {
        // A clock moved past the last tick stops there rather than wrapping to year 1.
        ticks_ = steps > UINT64_MAX - ticks_ ? UINT64_MAX : ticks_ + steps;
    } else {
        // A clock moved back past year 1 stops there rather than wrapping to the far future.
        ticks_ = steps > ticks_ ? 0 : ticks_ - steps;
    }
}

}  // namespace td
