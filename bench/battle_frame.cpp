// One headless frame of the battle scene (hub updates, HUD texts, the monster, the hero),
// reported beside an empty scene's frame from the same run. Target: under 20 us.
#include "engine/Engine.h"

#include <benchmark/benchmark.h>

#include <functional>

namespace {

void RunFrames(benchmark::State& state, const std::function<void(td::World&)>& load) {
    td::TestServices ts;
    td::World world(ts.services);
    load(world);
    world.StartPending();
    for (int i = 0; i < 120; ++i) world.Frame(1.0 / 60);  // past start-up work
    for (auto _ : state) world.Frame(1.0 / 60);
}

void BM_EmptyFrame(benchmark::State& state) {
    auto def = td::ParseScene(R"({ "objects": [] })", "empty.json");
    RunFrames(state, [&](td::World& w) { w.LoadSceneNow(*def); });
}
BENCHMARK(BM_EmptyFrame);

void BM_BattleFrame(benchmark::State& state) {
    RunFrames(state, [](td::World& w) { w.LoadSceneNow("battle"); });
}
BENCHMARK(BM_BattleFrame);

}  // namespace
