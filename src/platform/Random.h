#pragma once
// The one seeded random source of the game.
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <random>

namespace td {

class Random {
public:
    explicit Random(uint64_t seed = 1) : gen_(seed) {}
    void Seed(uint64_t seed) { gen_.seed(seed); }
    // [lo, hi): returns lo when the range is empty (and then draws nothing).
    int Range(int lo, int hi);
    // [lo, hi], both ends included.
    float Range(float lo, float hi);
    // Tests can force the next draws (consumed first, in order, before the generator). A forced
    // value outside the asked range is clamped into it.
    void PushInts(std::initializer_list<int> values);
    void PushFloats(std::initializer_list<float> values);

private:
    std::mt19937_64 gen_;
    std::deque<int> forcedInts_;
    std::deque<float> forcedFloats_;
};

}  // namespace td
