#include "platform/Random.h"

#include <algorithm>

namespace td {

// Draws are made from the raw 64-bit output rather than through the standard distributions,
// whose results differ between standard libraries: a seed gives the same game everywhere.
int Random::Range(int lo, int hi) {
    if (hi <= lo) return lo;
    if (!forcedInts_.empty()) {
        int v = forcedInts_.front();
        forcedInts_.pop_front();
        return std::clamp(v, lo, hi - 1);
    }
    uint64_t span = uint64_t(int64_t(hi) - int64_t(lo));
    // Rejection keeps every value equally likely.
    uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    uint64_t r;
    do {
        r = gen_();
    } while (r >= limit);
    return int(int64_t(lo) + int64_t(r % span));
}

float Random::Range(float lo, float hi) {
    float a = std::min(lo, hi), b = std::max(lo, hi);
    if (!forcedFloats_.empty()) {
        float v = forcedFloats_.front();
        forcedFloats_.pop_front();
        return std::clamp(v, a, b);
    }
    // 24 random bits over 2^24 - 1 steps, so both 0 and 1 can come out.
    float u = float(gen_() >> 40) / float((1u << 24) - 1);
    return std::clamp(lo + (hi - lo) * u, a, b);
}

void Random::PushInts(std::initializer_list<int> values) {
    forcedInts_.insert(forcedInts_.end(), values.begin(), values.end());
}

void Random::PushFloats(std::initializer_list<float> values) {
    forcedFloats_.insert(forcedFloats_.end(), values.begin(), values.end());
}

}  // namespace td
