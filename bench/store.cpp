// Cost of the SQLite store: the end-of-frame commit, and opening a full save.
#include "platform/Prefs.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <stdlib.h>
#include <string>
#include <vector>

namespace {

struct TempStore {
    TempStore() {
        char pattern[] = "/tmp/tapdelve-bench-XXXXXX";
        dir = mkdtemp(pattern) ? pattern : "/tmp";
        path = dir + "/store.db";
    }
    ~TempStore() {
        std::error_code ec;
        if (dir != "/tmp") std::filesystem::remove_all(dir, ec);
    }
    std::string dir, path;
};

std::vector<std::string> Keys(int n, const char* stem) {
    std::vector<std::string> keys;
    for (int i = 0; i < n; ++i) keys.push_back(stem + std::to_string(i));
    return keys;
}

// A frame that wrote n keys (Floats and Ints, as the periodic saves do), then its commit.
void BM_CommitFrame(benchmark::State& state) {
    TempStore tmp;
    auto prefs = td::MakeSqlitePrefs(tmp.path);
    auto keys = Keys(int(state.range(0)), "Item");
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        for (size_t i = 0; i < keys.size(); ++i) {
            if (i % 2) prefs->SetFloat(keys[i], float(frame) * 1.5f);
            else prefs->SetInt(keys[i], frame);
        }
        prefs->CommitFrame();
    }
    state.SetLabel(std::to_string(state.range(0)) + " keys per frame");
}
BENCHMARK(BM_CommitFrame)->Arg(40)->Arg(1)->Unit(benchmark::kMicrosecond);

// A frame that wrote nothing: the common case, which must cost next to nothing.
void BM_CommitEmptyFrame(benchmark::State& state) {
    TempStore tmp;
    auto prefs = td::MakeSqlitePrefs(tmp.path);
    for (auto _ : state) prefs->CommitFrame();
}
BENCHMARK(BM_CommitEmptyFrame);

// Opening a save of a long game (a few thousand keys): integrity check and load into memory.
void BM_OpenStore(benchmark::State& state) {
    TempStore tmp;
    {
        auto prefs = td::MakeSqlitePrefs(tmp.path);
        for (const auto& k : Keys(int(state.range(0)), "Key")) prefs->SetString(k, "638712345678901234");
        prefs->Flush();
    }
    for (auto _ : state) benchmark::DoNotOptimize(td::MakeSqlitePrefs(tmp.path));
    state.SetLabel(std::to_string(state.range(0)) + " keys");
}
BENCHMARK(BM_OpenStore)->Arg(2000)->Unit(benchmark::kMicrosecond);

}  // namespace
