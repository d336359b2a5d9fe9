#pragma once
// The device's local clock: ticks of 100 ns since 0001-01-01 00:00, local time.
#include <cstdint>
#include <memory>

namespace td {

class Clock {
public:
    virtual ~Clock() = default;
    virtual uint64_t NowTicks() const = 0;
};

// Reads the system's wall clock in local time.
std::unique_ptr<Clock> MakeSystemClock();

// A clock tests and the runner set and move by hand.
class FakeClock : public Clock {
public:
    explicit FakeClock(uint64_t ticks) : ticks_(ticks) {}
    uint64_t NowTicks() const override { return ticks_; }
    void Set(uint64_t ticks) { ticks_ = ticks; }
    // Moves by a signed number of seconds (ticks are rounded to the nearest 100 ns).
    void AdvanceSeconds(double seconds);

private:
    uint64_t ticks_;
};

constexpr uint64_t kTicksPerSecond = 10'000'000ULL;

}  // namespace td
