// Cost of one amount text per ladder form, next to snprintf("%.2f") on the same values as the
// yardstick (snprintf appears here only).
#include "shared/Format.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <string>

namespace {

using td::Ladder;

// One value per rung, so every form pays for its whole ladder.
constexpr std::array<double, 8> kValues = {0, 7.25, 842.5, 12345.678, 4.5e6, 7.77e9, 1.234e15, 5.5e20};

// Each name must be one LadderByName knows, because registration dereferences its result without a
// check.
constexpr const char* kForms[] = {"whole",        "one-decimal", "tap-damage",      "health",   "damage-gain",
                                  "base-damage",  "offer",       "offline-gold",    "to-thousands",
                                  "offline-exp",  "millions-spaced", "millions",    "millions-2", "progress",
                                  "percent"};

void Snprintf(benchmark::State& state) {
    // The longest text comes from 5.5e20: 21 digits, a point and two decimals make 24 characters,
    // so nothing is cut off.
    char buf[512];
    size_t i = 0;
    for (auto _ : state) {
        std::snprintf(buf, sizeof buf, "%.2f", kValues[i++ % kValues.size()]);
        benchmark::DoNotOptimize(buf);
    }
}
BENCHMARK(Snprintf);

// snprintf into a std::string, since every form returns one.
void SnprintfString(benchmark::State& state) {
    size_t i = 0;
    for (auto _ : state) {
        char buf[512];
        const int n = std::snprintf(buf, sizeof buf, "%.2f", kValues[i++ % kValues.size()]);
        // snprintf returns the length without the terminator, so the string is built without a
        // second scan for its end.
        std::string text(buf, static_cast<size_t>(n));
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(SnprintfString);

void Form(benchmark::State& state, Ladder form) {
    size_t i = 0;
    for (auto _ : state) {
        std::string text = td::Format(form, kValues[i++ % kValues.size()]);
        benchmark::DoNotOptimize(text);
    }
}

// Casts inside the loop so that Format is called with a float argument. The value loses precision
// first: 12345.678 becomes about 12345.6777. Even 5.5e20 stays well within a float's range.
void FormFloat(benchmark::State& state, Ladder form) {
    size_t i = 0;
    for (auto _ : state) {
        std::string text = td::Format(form, static_cast<float>(kValues[i++ % kValues.size()]));
        benchmark::DoNotOptimize(text);
    }
}

void PatternTwoDecimals(benchmark::State& state) {
    size_t i = 0;
    for (auto _ : state) {
        std::string text = td::Pattern(kValues[i++ % kValues.size()], "0.00");
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(PatternTwoDecimals);

void GeneralTextGold(benchmark::State& state) {
    size_t i = 0;
    for (auto _ : state) {
        std::string text = td::GeneralText(kValues[i++ % kValues.size()]);
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(GeneralTextGold);

// Initialising this constant runs the lambda before main, which is how benchmarks named from a
// table get registered; the BENCHMARK macro needs a fixed function for each. Since this is static
// initialisation, LadderByName must not rely on globals of another source file that are themselves
// set up at run time, as their order is not fixed.
const int kRegistered = [] {
    for (const char* name : kForms) {
        const Ladder form = *td::LadderByName(name);
        benchmark::RegisterBenchmark((std::string("Form/") + name).c_str(), Form, form);
    }
    // Only two forms are repeated with float input, for comparison with "Form/whole" and
    // "Form/millions-spaced".
    benchmark::RegisterBenchmark("FormFloat/whole", FormFloat, Ladder::Whole);
    benchmark::RegisterBenchmark("FormFloat/millions-spaced", FormFloat, Ladder::MillionsSpaced);
    return 0;
}();

}  // namespace
